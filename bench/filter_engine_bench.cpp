#include "engine/model/builtin_schematics.h"
#include "engine/dsp/filter_engine.h"
#include "engine/simulation/network_compiler.h"

#include "tests/engine/test_circuits.h"

#include <benchmark/benchmark.h>

#include <array>
#include <chrono>
#include <cmath>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

namespace {

constexpr int blockSize = 512;  // host samples per process call
constexpr int stereo = 2;
constexpr double sweepSeconds = 2.0;  // one knob from 0 to 1 and back

// The built-in equaliser kit in its described state.
std::unique_ptr<vntl::CompiledNetwork> kitNetwork() {
    const std::vector<vntl::SchematicLoadResult> builtins = vntl::loadBuiltinSchematics();
    const vntl::Schematic& kit = builtins.front().schematic;
    return vntl::compileNetwork(kit, vntl::defaultSetup(kit));
}

// The largest model the engine runs: an LC ladder of eight sections behind a
// variable resistor, sixteen states.
std::unique_ptr<vntl::CompiledNetwork> ladderNetwork() {
    vntl::test::CircuitBuilder b;
    b.pot("P1", "in", "n0", "n0", 10000, vntl::Taper::Lin, 0, 0.5);
    const auto name = [](char prefix, int i) { return std::string(1, prefix).append(std::to_string(i)); };
    for (int i = 0; i < 8; ++i) {
        const std::string to = i == 7 ? std::string("out") : name('n', i + 1);
        b.inductor(name('L', i + 1), name('n', i), to, 0.01 * (i + 1), 10.0);
        b.capacitor(name('C', i + 1), to, "gnd", 47e-9 * (i + 1));
    }
    const vntl::Schematic& s = b.schematic();
    return vntl::compileNetwork(s, vntl::test::setupWith(s, 600.0, 10000.0));
}

// What a conventional equaliser of the same order costs: three
// direct-form-II-transposed biquads per channel at the oversampled rate.
class BiquadCascade {
public:
    explicit BiquadCascade(double rate) {
        const double centresHz[] = {100.0, 1000.0, 8000.0};
        for (std::size_t i = 0; i < sections.size(); ++i) sections[i] = peaking(centresHz[i], 0.7, 6.0, rate);
    }

    // Each host sample held for `factor` oversampled steps.
    void process(float* samples, int count, int factor) noexcept {
        for (int t = 0; t < count; ++t) {
            double y = 0.0;
            for (int i = 0; i < factor; ++i) {
                double u = samples[t];
                for (Section& s : sections) u = s.step(u);
                y = u;
            }
            samples[t] = static_cast<float>(y);
        }
    }

private:
    struct Section {
        double b0 = 1, b1 = 0, b2 = 0, a1 = 0, a2 = 0;
        double z1 = 0, z2 = 0;

        double step(double x) noexcept {
            const double y = b0 * x + z1;
            z1 = b1 * x - a1 * y + z2;
            z2 = b2 * x - a2 * y;
            return y;
        }
    };

    static Section peaking(double hz, double q, double gainDb, double rate) {
        const double a = std::pow(10.0, gainDb / 40.0);
        const double w = 2.0 * std::numbers::pi * hz / rate;
        const double alpha = std::sin(w) / (2.0 * q);
        const double a0 = 1.0 + alpha / a;
        Section s;
        s.b0 = (1.0 + alpha * a) / a0;
        s.b1 = -2.0 * std::cos(w) / a0;
        s.b2 = (1.0 - alpha * a) / a0;
        s.a1 = s.b1;
        s.a2 = (1.0 - alpha / a) / a0;
        return s;
    }

    std::array<Section, 3> sections;
};

enum class Circuit { Kit, Ladder };

// Times the engine on stereo blocks and, interleaved with it, the reference
// cascade on the same blocks; the reported time is the engine's.
void run(benchmark::State& state, Circuit circuit, bool sweep) {
    const double rate = static_cast<double>(state.range(0));
    auto engine = std::make_unique<vntl::FilterEngine>();
    engine->knobTarget[0].exchange(0.5);
    engine->prepare(rate, stereo);
    auto network = circuit == Circuit::Kit ? kitNetwork() : ladderNetwork();
    if (!network->ok) {
        state.SkipWithError("the network was refused");
        return;
    }
    const int order = static_cast<int>(network->reactive.size());
    const int potBranches = static_cast<int>(network->potBranches.size());
    engine->publishModel(std::move(network));
    const int factor = rate <= 50000.0 ? 4 : rate <= 100000.0 ? 2 : 1;
    std::array<BiquadCascade, stereo> reference{BiquadCascade(rate * factor), BiquadCascade(rate * factor)};

    std::array<std::vector<float>, stereo> buffer;
    std::array<float*, stereo> channels{};
    for (int c = 0; c < stereo; ++c) {
        buffer[c].resize(blockSize);
        channels[c] = buffer[c].data();
    }
    long long position = 0;
    auto fill = [&] {
        for (int c = 0; c < stereo; ++c)
            for (int t = 0; t < blockSize; ++t)
                buffer[c][t] =
                    static_cast<float>(0.25 * std::sin(2.0 * std::numbers::pi * 997.0 * (position + t) / rate + c));
        position += blockSize;
    };
    auto moveKnob = [&] {
        if (!sweep) return;
        const double phase = std::fmod(position / (rate * sweepSeconds), 1.0);
        engine->knobTarget[0].exchange(phase < 0.5 ? 2.0 * phase : 2.0 - 2.0 * phase);
    };
    // Past the adoption and the 20 ms fade-in of the processed signal.
    for (int warm = 0; warm < 16; ++warm) {
        fill();
        engine->process(channels.data(), stereo, blockSize);
    }

    using Clock = std::chrono::steady_clock;
    double engineSeconds = 0.0;
    double referenceSeconds = 0.0;
    for (auto _ : state) {
        fill();
        moveKnob();
        const auto start = Clock::now();
        engine->process(channels.data(), stereo, blockSize);
        const auto engineDone = Clock::now();
        benchmark::DoNotOptimize(buffer[0].data());
        benchmark::DoNotOptimize(buffer[1].data());
        fill();
        const auto referenceStart = Clock::now();
        for (int c = 0; c < stereo; ++c) reference[c].process(channels[c], blockSize, factor);
        const auto referenceDone = Clock::now();
        benchmark::DoNotOptimize(buffer[0].data());
        benchmark::DoNotOptimize(buffer[1].data());
        benchmark::ClobberMemory();

        const double seconds = std::chrono::duration<double>(engineDone - start).count();
        engineSeconds += seconds;
        referenceSeconds += std::chrono::duration<double>(referenceDone - referenceStart).count();
        state.SetIterationTime(seconds);
    }
    const double frames = static_cast<double>(state.iterations()) * blockSize;
    state.counters["order"] = order;
    state.counters["pot_branches"] = potBranches;
    state.counters["ns_per_frame"] = 1e9 * engineSeconds / frames;
    state.counters["ref_ns_per_frame"] = 1e9 * referenceSeconds / frames;
    state.counters["ratio"] = engineSeconds / referenceSeconds;
    state.counters["realtime_factor"] = frames / rate / engineSeconds;
}

void kitStill(benchmark::State& state) {
    run(state, Circuit::Kit, false);
}
void kitSweeping(benchmark::State& state) {
    run(state, Circuit::Kit, true);
}
void sixteenStatesSweeping(benchmark::State& state) {
    run(state, Circuit::Ladder, true);
}

BENCHMARK(kitStill)->Arg(44100)->Arg(48000)->Arg(96000)->Arg(192000)->UseManualTime();
BENCHMARK(kitSweeping)->Arg(44100)->Arg(48000)->Arg(96000)->Arg(192000)->UseManualTime();
BENCHMARK(sixteenStatesSweeping)->Arg(44100)->Arg(48000)->Arg(96000)->Arg(192000)->UseManualTime();

}  // namespace
