#pragma once

// A host's parameter changes for blocks made straight through a plug-in's
// VST3 audio processor interface, and that interface found behind JUCE's
// hosting: for the headless host's direct blocks and the benchmarks.

#include <juce_audio_processors/juce_audio_processors.h>

#include <pluginterfaces/vst/ivstaudioprocessor.h>
#include <pluginterfaces/vst/ivstcomponent.h>
#include <pluginterfaces/vst/ivstparameterchanges.h>

#include <memory>
#include <stdexcept>
#include <utility>
#include <vector>

namespace host {

// Stack or member objects of their users: never counted.
template <typename Interface>
inline Steinberg::tresult answer(Interface* self, const Steinberg::TUID asked, const Steinberg::TUID own, void** obj) {
    if (Steinberg::FUnknownPrivate::iidEqual(asked, own) ||
        Steinberg::FUnknownPrivate::iidEqual(asked, Steinberg::FUnknown_iid)) {
        *obj = self;
        return Steinberg::kResultOk;
    }
    *obj = nullptr;
    return Steinberg::kNoInterface;
}

class Queue final : public Steinberg::Vst::IParamValueQueue {
public:
    explicit Queue(Steinberg::Vst::ParamID parameter) : id(parameter) {}

    Steinberg::Vst::ParamID PLUGIN_API getParameterId() override { return id; }
    Steinberg::int32 PLUGIN_API getPointCount() override {
        return claimed >= 0 ? claimed : static_cast<Steinberg::int32>(points.size());
    }
    Steinberg::tresult PLUGIN_API getPoint(Steinberg::int32 index, Steinberg::int32& offset,
                                           Steinberg::Vst::ParamValue& value) override {
        ++asked;
        if (index < 0 || index >= static_cast<Steinberg::int32>(points.size())) return Steinberg::kInvalidArgument;
        offset = points[static_cast<size_t>(index)].first;
        value = points[static_cast<size_t>(index)].second;
        return Steinberg::kResultOk;
    }
    Steinberg::tresult PLUGIN_API addPoint(Steinberg::int32 offset, Steinberg::Vst::ParamValue value,
                                           Steinberg::int32& index) override {
        index = getPointCount();
        points.emplace_back(offset, value);
        return Steinberg::kResultOk;
    }
    Steinberg::tresult PLUGIN_API queryInterface(const Steinberg::TUID iid, void** obj) override {
        return answer<Steinberg::Vst::IParamValueQueue>(this, iid, Steinberg::Vst::IParamValueQueue_iid, obj);
    }
    Steinberg::uint32 PLUGIN_API addRef() override { return 1; }
    Steinberg::uint32 PLUGIN_API release() override { return 1; }

    const Steinberg::Vst::ParamID id;
    std::vector<std::pair<Steinberg::int32, Steinberg::Vst::ParamValue>> points;
    // A careless host's count, when it claims more points than it gives (-1: none).
    Steinberg::int32 claimed = -1;
    long long asked = 0;  // points the plug-in asked for
};

class Changes final : public Steinberg::Vst::IParameterChanges {
public:
    Steinberg::int32 PLUGIN_API getParameterCount() override {
        return claimed >= 0 ? claimed : static_cast<Steinberg::int32>(queues.size());
    }
    Steinberg::Vst::IParamValueQueue* PLUGIN_API getParameterData(Steinberg::int32 index) override {
        ++asked;
        return index >= 0 && index < static_cast<Steinberg::int32>(queues.size())
                   ? queues[static_cast<size_t>(index)].get()
                   : nullptr;
    }
    Steinberg::Vst::IParamValueQueue* PLUGIN_API addParameterData(const Steinberg::Vst::ParamID& id,
                                                                  Steinberg::int32& index) override {
        for (size_t i = 0; i < queues.size(); ++i)
            if (queues[i]->id == id) {
                index = static_cast<Steinberg::int32>(i);
                return queues[i].get();
            }
        index = static_cast<Steinberg::int32>(queues.size());
        queues.push_back(std::make_unique<Queue>(id));
        return queues.back().get();
    }
    Steinberg::tresult PLUGIN_API queryInterface(const Steinberg::TUID iid, void** obj) override {
        return answer<Steinberg::Vst::IParameterChanges>(this, iid, Steinberg::Vst::IParameterChanges_iid, obj);
    }
    Steinberg::uint32 PLUGIN_API addRef() override { return 1; }
    Steinberg::uint32 PLUGIN_API release() override { return 1; }

    std::vector<std::unique_ptr<Queue>> queues;
    // A careless host's count, when it claims more queues than it gives (-1: none).
    Steinberg::int32 claimed = -1;
    long long asked = 0;  // queues the plug-in asked for
};

// The plug-in's VST3 audio processor interface, counted: the caller releases
// it. Throws std::runtime_error for a plug-in that has none.
inline Steinberg::Vst::IAudioProcessor* audioProcessorOf(juce::AudioPluginInstance& plugin) {
    struct ComponentFinder : juce::ExtensionsVisitor {
        void visitVST3Client(const VST3Client& client) override { component = client.getIComponentPtr(); }
        Steinberg::Vst::IComponent* component = nullptr;
    } finder;
    plugin.getExtensions(finder);
    if (finder.component == nullptr) throw std::runtime_error("the plug-in is no VST3 component");
    Steinberg::Vst::IAudioProcessor* processor = nullptr;
    if (finder.component->queryInterface(Steinberg::Vst::IAudioProcessor_iid, reinterpret_cast<void**>(&processor)) !=
            Steinberg::kResultOk ||
        processor == nullptr)
        throw std::runtime_error("the plug-in has no VST3 audio processor interface");
    return processor;
}

}  // namespace host
