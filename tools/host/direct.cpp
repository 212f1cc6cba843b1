// Blocks made straight through the plug-in's VST3 audio processor interface,
// past JUCE's hosting, which puts every parameter change at a block's first
// sample: here each change comes at the sample offset the test gives, as
// hosts with sample-accurate automation send them, and the changes the
// plug-in reports come back with theirs.

#include "host.h"

#include <pluginterfaces/vst/ivstaudioprocessor.h>
#include <pluginterfaces/vst/ivstcomponent.h>
#include <pluginterfaces/vst/ivstparameterchanges.h>

#include <memory>
#include <stdexcept>

namespace host {
namespace {

using namespace Steinberg;

// Stack or member objects of this file: never counted.
template <typename Interface>
tresult answer(Interface* self, const TUID asked, const TUID own, void** obj) {
    if (FUnknownPrivate::iidEqual(asked, own) || FUnknownPrivate::iidEqual(asked, FUnknown_iid)) {
        *obj = self;
        return kResultOk;
    }
    *obj = nullptr;
    return kNoInterface;
}

class Queue final : public Vst::IParamValueQueue {
public:
    explicit Queue(Vst::ParamID parameter) : id(parameter) {}

    Vst::ParamID PLUGIN_API getParameterId() override { return id; }
    int32 PLUGIN_API getPointCount() override { return static_cast<int32>(points.size()); }
    tresult PLUGIN_API getPoint(int32 index, int32& offset, Vst::ParamValue& value) override {
        if (index < 0 || index >= getPointCount()) return kInvalidArgument;
        offset = points[static_cast<size_t>(index)].first;
        value = points[static_cast<size_t>(index)].second;
        return kResultOk;
    }
    tresult PLUGIN_API addPoint(int32 offset, Vst::ParamValue value, int32& index) override {
        index = getPointCount();
        points.emplace_back(offset, value);
        return kResultOk;
    }
    tresult PLUGIN_API queryInterface(const TUID iid, void** obj) override {
        return answer<Vst::IParamValueQueue>(this, iid, Vst::IParamValueQueue_iid, obj);
    }
    uint32 PLUGIN_API addRef() override { return 1; }
    uint32 PLUGIN_API release() override { return 1; }

    const Vst::ParamID id;
    std::vector<std::pair<int32, Vst::ParamValue>> points;
};

class Changes final : public Vst::IParameterChanges {
public:
    int32 PLUGIN_API getParameterCount() override { return static_cast<int32>(queues.size()); }
    Vst::IParamValueQueue* PLUGIN_API getParameterData(int32 index) override {
        return index >= 0 && index < getParameterCount() ? queues[static_cast<size_t>(index)].get() : nullptr;
    }
    Vst::IParamValueQueue* PLUGIN_API addParameterData(const Vst::ParamID& id, int32& index) override {
        for (size_t i = 0; i < queues.size(); ++i)
            if (queues[i]->id == id) {
                index = static_cast<int32>(i);
                return queues[i].get();
            }
        index = getParameterCount();
        queues.push_back(std::make_unique<Queue>(id));
        return queues.back().get();
    }
    tresult PLUGIN_API queryInterface(const TUID iid, void** obj) override {
        return answer<Vst::IParameterChanges>(this, iid, Vst::IParameterChanges_iid, obj);
    }
    uint32 PLUGIN_API addRef() override { return 1; }
    uint32 PLUGIN_API release() override { return 1; }

    std::vector<std::unique_ptr<Queue>> queues;
};

struct ComponentFinder : juce::ExtensionsVisitor {
    void visitVST3Client(const VST3Client& client) override { component = client.getIComponentPtr(); }
    Vst::IComponent* component = nullptr;
};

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
    for (auto* p : plugin.getParameters())
        if (vst3Id(*p) == id) return p->getName(1024);
    return juce::String(id);
}

std::vector<OffsetChange> processDirect(juce::AudioPluginInstance& plugin, juce::AudioBuffer<float>& audio,
                                        const std::vector<OffsetChange>& changes) {
    ComponentFinder finder;
    plugin.getExtensions(finder);
    if (finder.component == nullptr) throw std::runtime_error("the plug-in is no VST3 component");
    Vst::IAudioProcessor* processor = nullptr;
    if (finder.component->queryInterface(Vst::IAudioProcessor_iid, reinterpret_cast<void**>(&processor)) != kResultOk ||
        processor == nullptr)
        throw std::runtime_error("the plug-in has no VST3 audio processor interface");

    Changes input, output;
    for (const auto& change : changes) {
        int32 index = 0, point = 0;
        input.addParameterData(change.id, index)->addPoint(change.offset, change.value, point);
    }
    const int channels = juce::jmax(plugin.getTotalNumInputChannels(), plugin.getTotalNumOutputChannels());
    juce::AudioBuffer<float> in(channels, audio.getNumSamples());
    in.clear();
    for (int ch = 0; ch < juce::jmin(channels, audio.getNumChannels()); ++ch)
        in.copyFrom(ch, 0, audio, ch, 0, audio.getNumSamples());
    juce::AudioBuffer<float> out(channels, audio.getNumSamples());
    out.clear();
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
    data.numInputs = 1;
    data.numOutputs = 1;
    data.inputs = &inBus;
    data.outputs = &outBus;
    data.inputParameterChanges = &input;
    data.outputParameterChanges = &output;
    const tresult result = processor->process(data);
    processor->release();
    if (result != kResultOk) throw std::runtime_error("the plug-in refused the block");

    for (int ch = 0; ch < juce::jmin(channels, audio.getNumChannels()); ++ch)
        audio.copyFrom(ch, 0, out, ch, 0, audio.getNumSamples());
    std::vector<OffsetChange> reported;
    for (const auto& queue : output.queues)
        for (const auto& [offset, value] : queue->points)
            reported.push_back({offset, static_cast<juce::uint32>(queue->id), value});
    return reported;
}

}  // namespace host
