// What a host's automation costs: the built bundle, loaded with JUCE's VST3
// hosting as a DAW loads it, plays stereo blocks at 48 kHz in real time
// through its VST3 audio processor interface, the framework's wrapper
// included. The plug-in acts on every point where it falls, so a point at
// every sample cuts each block once per control group of the engine.
//
// - `knobEverySample`: the kit's BOOST swept by the host (0 to 1 and back in
//   2 s) with a point at every sample. Interleaved on the same blocks, two
//   more instances get the same sweep with a point at every group start
//   (what the engine reads of it: `over_per_group` is the cost of the other
//   points) and with one point per block, as a host without sample-accurate
//   automation sends it (`over_per_block`: what following the knob where the
//   host draws it costs, the engine's glide included).
// - `everyParameterEverySample`: the same, with every other parameter also
//   sent at every sample (at every group start for the second instance), at
//   the value it holds.

#include "tools/host/vst3_changes.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <benchmark/benchmark.h>

#include <array>
#include <chrono>
#include <cmath>
#include <functional>
#include <numbers>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using namespace Steinberg;

constexpr double rate = 48000.0;
constexpr int largestBlock = 4096;
constexpr double sweepSeconds = 2.0;
const char* const identifiers[] = {"knob1",   "knob2",   "knob3",   "knob4",   "knob5", "knob6", "switch1",
                                   "switch2", "switch3", "switch4", "switch5", "gain",  "bypass"};

// The VST3 id the framework's client gives a parameter of this identifier.
Vst::ParamID vst3Id(const char* identifier) {
    return static_cast<Vst::ParamID>(juce::String(identifier).hashCode()) & 0x7fffffffu;
}

// One instance of the plug-in, active, with its stereo buffers.
class Player {
public:
    Player() {
        juce::VST3PluginFormat format;
        juce::OwnedArray<juce::PluginDescription> types;
        format.findAllTypesForFile(types, VANTREL_BUNDLE);
        if (types.isEmpty()) throw std::runtime_error("no plug-in in " VANTREL_BUNDLE);
        juce::String error;
        plugin = format.createInstanceFromDescription(*types[0], rate, largestBlock, error);
        if (plugin == nullptr) throw std::runtime_error(error.toStdString());
        plugin->enableAllBuses();
        plugin->prepareToPlay(rate, largestBlock);
        processor = host::audioProcessorOf(*plugin);
        for (int c = 0; c < 2; ++c) {
            in[static_cast<size_t>(c)].resize(largestBlock);
            out[static_cast<size_t>(c)].resize(largestBlock);
            inPointers[static_cast<size_t>(c)] = in[static_cast<size_t>(c)].data();
            outPointers[static_cast<size_t>(c)] = out[static_cast<size_t>(c)].data();
        }
    }
    ~Player() { processor->release(); }
    Player(const Player&) = delete;
    Player& operator=(const Player&) = delete;

    // The plug-in's value of a parameter, normalised.
    double value(const char* identifier) const {
        for (auto* p : plugin->getParameters())
            if (auto* hosted = dynamic_cast<juce::HostedAudioProcessorParameter*>(p))
                if (hosted->getParameterID() == juce::String(vst3Id(identifier))) return p->getValue();
        throw std::runtime_error(std::string("no parameter ") + identifier);
    }

    // One block of a 997 Hz sine from `position`; the seconds it took.
    double play(long long position, int samples, host::Changes& changes) {
        for (int c = 0; c < 2; ++c)
            for (int t = 0; t < samples; ++t)
                in[static_cast<size_t>(c)][static_cast<size_t>(t)] =
                    static_cast<float>(0.25 * std::sin(2.0 * std::numbers::pi * 997.0 * (position + t) / rate + c));
        Vst::AudioBusBuffers inBus{}, outBus{};
        inBus.numChannels = outBus.numChannels = 2;
        inBus.channelBuffers32 = inPointers.data();
        outBus.channelBuffers32 = outPointers.data();
        Vst::ProcessData data{};
        data.processMode = Vst::kRealtime;
        data.symbolicSampleSize = Vst::kSample32;
        data.numSamples = samples;
        data.numInputs = data.numOutputs = 1;
        data.inputs = &inBus;
        data.outputs = &outBus;
        data.inputParameterChanges = &changes;
        using Clock = std::chrono::steady_clock;
        const auto start = Clock::now();
        processor->process(data);
        const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
        benchmark::DoNotOptimize(out[0].data());
        return seconds;
    }

private:
    std::unique_ptr<juce::AudioPluginInstance> plugin;
    Vst::IAudioProcessor* processor = nullptr;
    std::array<std::vector<float>, 2> in, out;
    std::array<float*, 2> inPointers{}, outPointers{};
};

double sweep(long long sample) {
    const double phase = std::fmod(sample / (rate * sweepSeconds), 1.0);
    return phase < 0.5 ? 2.0 * phase : 2.0 - 2.0 * phase;
}

// A queue of `identifier` with a point at every `step` samples of the block.
void points(host::Changes& changes, const char* identifier, int samples, int step,
            const std::function<double(int)>& valueAt) {
    int32 index = 0;
    auto* queue = static_cast<host::Queue*>(changes.addParameterData(vst3Id(identifier), index));
    queue->points.clear();
    for (int t = 0; t < samples; t += step) queue->points.emplace_back(t, valueAt(t));
}

void run(benchmark::State& state, bool everyParameter) {
    const int block = static_cast<int>(state.range(0));
    constexpr int group = 32;  // host samples between the engine's reads of its knobs
    Player perSample, perGroup, perBlock;
    std::vector<double> held;
    for (const char* identifier : identifiers) held.push_back(perSample.value(identifier));
    host::Changes samplePoints, groupPoints, blockPoints;
    long long position = 0;
    double sampleSeconds = 0.0, groupSeconds = 0.0, blockSeconds = 0.0;
    for (auto _ : state) {
        const auto sweepAt = [&](int t) { return sweep(position + t); };
        points(samplePoints, "knob1", block, 1, sweepAt);
        points(groupPoints, "knob1", block, group, sweepAt);
        points(blockPoints, "knob1", 1, 1, sweepAt);
        if (everyParameter)
            for (size_t p = 1; p < std::size(identifiers); ++p) {
                points(samplePoints, identifiers[p], block, 1, [&](int) { return held[p]; });
                points(groupPoints, identifiers[p], block, group, [&](int) { return held[p]; });
            }
        const double seconds = perSample.play(position, block, samplePoints);
        groupSeconds += perGroup.play(position, block, groupPoints);
        blockSeconds += perBlock.play(position, block, blockPoints);
        benchmark::ClobberMemory();
        sampleSeconds += seconds;
        state.SetIterationTime(seconds);
        position += block;
    }
    const double frames = static_cast<double>(state.iterations()) * block;
    state.counters["ns_per_frame"] = 1e9 * sampleSeconds / frames;
    state.counters["per_group_ns_per_frame"] = 1e9 * groupSeconds / frames;
    state.counters["per_block_ns_per_frame"] = 1e9 * blockSeconds / frames;
    state.counters["over_per_group"] = sampleSeconds / groupSeconds;
    state.counters["over_per_block"] = sampleSeconds / blockSeconds;
}

void knobEverySample(benchmark::State& state) {
    run(state, false);
}
void everyParameterEverySample(benchmark::State& state) {
    run(state, true);
}

BENCHMARK(knobEverySample)->Arg(512)->Arg(4096)->UseManualTime();
BENCHMARK(everyParameterEverySample)->Arg(512)->Arg(4096)->UseManualTime();

}  // namespace
