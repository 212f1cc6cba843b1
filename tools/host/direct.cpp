// Blocks made straight through the plug-in's VST3 audio processor interface,
// past JUCE's hosting, which puts every parameter change at a block's first
// sample: here each change comes at the sample offset the test gives, as
// hosts with sample-accurate automation send them, and the changes the
// plug-in reports come back with theirs.

#include "host.h"
#include "vst3_changes.h"

#include <stdexcept>

namespace host {
namespace {

using namespace Steinberg;

// The id comes as decimal text and goes through a 64-bit integer because VST3 ids are unsigned
// 32-bit: 3000000000 is past the largest signed int, 2147483647, but survives this path. A
// parameter that is not a hosted one has no such id, hence the throw.
Vst::ParamID vst3Id(juce::AudioProcessorParameter& parameter) {
    auto* hosted = dynamic_cast<juce::HostedAudioProcessorParameter*>(&parameter);
    if (hosted == nullptr) throw std::runtime_error("a parameter without a VST3 id");
    return static_cast<Vst::ParamID>(hosted->getParameterID().getLargeIntValue());
}

}  // namespace

OffsetChange offsetChange(juce::AudioPluginInstance& plugin, int offset, const juce::String& name, double value) {
    auto& parameter = findParameter(plugin, name);
    return {offset, static_cast<juce::uint32>(vst3Id(parameter)), value};
}

juce::String parameterNameOf(juce::AudioPluginInstance& plugin, juce::uint32 id) {
    // The scan goes through `vst3Id`, so a parameter without an id that comes before the match
    // throws instead of being skipped.
    for (auto* p : plugin.getParameters())
        if (vst3Id(*p) == id) return p->getName(1024);
    // An id that no parameter has comes back as its decimal text.
    return juce::String(id);
}

std::vector<OffsetChange> processDirect(juce::AudioPluginInstance& plugin, juce::AudioBuffer<float>& audio,
                                        const std::vector<OffsetChange>& changes, bool buses, Claims* claims) {
    auto* processor = audioProcessorOf(plugin);

    Changes input, output;
    // Points go in as `changes` lists them; offsets are neither sorted here nor checked against
    // the block's length.
    for (const auto& change : changes) {
        int32 index = 0, point = 0;
        input.addParameterData(change.id, index)->addPoint(change.offset, change.value, point);
    }
    // The claims come after the real points, on the same queues object. `addParameterData` is used
    // here for the index it writes, through which the queue's `claimed` count is set beside its
    // real points.
    if (claims != nullptr) {
        for (const auto& [id, count] : claims->points) {
            int32 index = 0;
            input.addParameterData(id, index);
            input.queues.at(static_cast<size_t>(index))->claimed = count;
        }
        input.claimed = claims->queues;
    }
    // Both buffers get the larger of the two channel counts, while each bus below states its own.
    // With 1 input and 2 outputs both hold 2 channels, and the input bus announces 1. Input
    // channels that `audio` lacks stay silent.
    const int channels = juce::jmax(plugin.getTotalNumInputChannels(), plugin.getTotalNumOutputChannels());
    juce::AudioBuffer<float> in(channels, audio.getNumSamples());
    in.clear();
    for (int ch = 0; ch < juce::jmin(channels, audio.getNumChannels()); ++ch)
        in.copyFrom(ch, 0, audio, ch, 0, audio.getNumSamples());
    juce::AudioBuffer<float> out(channels, audio.getNumSamples());
    out.clear();
    // The buses hold bare pointers into these vectors, and the vectors into the buffers, so all
    // four must stay alive and unresized until `process` returns.
    std::vector<float*> inChannels(in.getArrayOfWritePointers(), in.getArrayOfWritePointers() + channels);
    std::vector<float*> outChannels(out.getArrayOfWritePointers(), out.getArrayOfWritePointers() + channels);
    Vst::AudioBusBuffers inBus{}, outBus{};
    inBus.numChannels = plugin.getTotalNumInputChannels();
    inBus.channelBuffers32 = inChannels.data();
    outBus.numChannels = plugin.getTotalNumOutputChannels();
    outBus.channelBuffers32 = outChannels.data();
    Vst::ProcessData data{};
    data.processMode = plugin.isNonRealtime() ? Vst::kOffline : Vst::kRealtime;
    data.symbolicSampleSize = Vst::kSample32;
    data.numSamples = audio.getNumSamples();
    // A call without buses still passes the length of `audio` as its sample count. The plug-in
    // then gets no pointer to `out`, which stays cleared, so the copy back leaves silence in
    // `audio`.
    data.numInputs = buses ? 1 : 0;
    data.numOutputs = buses ? 1 : 0;
    data.inputs = buses ? &inBus : nullptr;
    data.outputs = buses ? &outBus : nullptr;
    data.inputParameterChanges = &input;
    data.outputParameterChanges = &output;
    const tresult result = processor->process(data);
    // Released before the result is looked at, so that a refusal does not leak the reference.
    processor->release();
    // The counts are added to what `claims` already holds, so one object can total several blocks,
    // and a refused block counts too.
    if (claims != nullptr) {
        claims->queuesAsked += input.asked;
        for (const auto& queue : input.queues) claims->pointsAsked += queue->asked;
    }
    if (result != kResultOk) throw std::runtime_error("the plug-in refused the block");

    for (int ch = 0; ch < juce::jmin(channels, audio.getNumChannels()); ++ch)
        audio.copyFrom(ch, 0, out, ch, 0, audio.getNumSamples());
    // The list is grouped by queue, not sorted by time: points at 0 and 64 in the first queue and
    // 32 in the second come back as 0, 64, 32.
    std::vector<OffsetChange> reported;
    for (const auto& queue : output.queues)
        for (const auto& [offset, value] : queue->points)
            reported.push_back({offset, static_cast<juce::uint32>(queue->id), value});
    return reported;
}

// Sample size and processing mode are chosen as in `processDirect`, so setup and blocks agree as
// long as the plug-in's realtime mode does not change in between. A refusal is returned as false,
// not thrown.
bool setupProcessing(juce::AudioPluginInstance& plugin, double rate, int maxBlock) {
    auto* processor = audioProcessorOf(plugin);
    Vst::ProcessSetup setup{};
    setup.processMode = plugin.isNonRealtime() ? Vst::kOffline : Vst::kRealtime;
    setup.symbolicSampleSize = Vst::kSample32;
    setup.maxSamplesPerBlock = maxBlock;
    setup.sampleRate = rate;
    const tresult result = processor->setupProcessing(setup);
    processor->release();
    return result == kResultOk;
}

void setActive(juce::AudioPluginInstance& plugin, bool on) {
    // `setActive` belongs to `IComponent`, not to the audio processor interface, so the component
    // is queried from the processor. A successful query carries a reference of its own, which is
    // why the processor can be released before the component is used.
    auto* processor = audioProcessorOf(plugin);
    Vst::IComponent* component = nullptr;
    const tresult found = processor->queryInterface(Vst::IComponent_iid, reinterpret_cast<void**>(&component));
    processor->release();
    if (found != kResultOk || component == nullptr) throw std::runtime_error("the plug-in is no VST3 component");
    const tresult result = component->setActive(on ? 1 : 0);
    component->release();
    if (result != kResultOk) throw std::runtime_error("the plug-in refused setActive");
}

int vst3Latency(juce::AudioPluginInstance& plugin) {
    auto* processor = audioProcessorOf(plugin);
    const auto latency = processor->getLatencySamples();
    processor->release();
    return static_cast<int>(latency);
}

void setProcessing(juce::AudioPluginInstance& plugin, bool on) {
    auto* processor = audioProcessorOf(plugin);
    // Anything but `kResultOk` counts as a refusal, `kNotImplemented` included.
    const tresult result = processor->setProcessing(on ? 1 : 0);
    processor->release();
    if (result != kResultOk) throw std::runtime_error("the plug-in refused setProcessing");
}

}  // namespace host
