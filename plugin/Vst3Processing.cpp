#include "plugin/Vst3Processing.h"

#include "engine/dsp/filter_engine.h"

#include <pluginterfaces/vst/ivstcomponent.h>

#include <algorithm>

using namespace Steinberg;

Vst3Processing::Vst3Processing(std::function<void(double)> onRate, std::function<int()> onGroup,
                               Vst::ParamID exactParameter, std::function<double()> onActive)
    : rateSet(std::move(onRate)),
      groupStart(std::move(onGroup)),
      exact(exactParameter),
      activeRate(std::move(onActive)) {}

void Vst3Processing::attach(juce::AudioPlayHead* playHead) {
    wrapped = dynamic_cast<Vst::IAudioProcessor*>(playHead);
}

tresult Vst3Processing::query(const TUID iid, void** obj) {
    if (wrapped == nullptr || !FUnknownPrivate::iidEqual(iid, Vst::IAudioProcessor_iid)) {
        *obj = nullptr;
        return kNoInterface;
    }
    addRef();
    *obj = static_cast<Vst::IAudioProcessor*>(this);
    return kResultOk;
}

// Every other interface, and the object's identity, are the component's.
tresult PLUGIN_API Vst3Processing::queryInterface(const TUID iid, void** obj) {
    if (query(iid, obj) == kResultOk) return kResultOk;
    return wrapped != nullptr ? wrapped->queryInterface(iid, obj) : kNoInterface;
}

uint32 PLUGIN_API Vst3Processing::addRef() {
    return wrapped != nullptr ? wrapped->addRef() : 1;
}

// May destroy the component, and this object with it: nothing after.
uint32 PLUGIN_API Vst3Processing::release() {
    return wrapped != nullptr ? wrapped->release() : 1;
}

// The component's count of audio buses one way, or -1 when it cannot say.
static int32 audioBusCount(Vst::IAudioProcessor* processor, Vst::BusDirection direction) {
    Vst::IComponent* component = nullptr;
    if (processor->queryInterface(Vst::IComponent_iid, reinterpret_cast<void**>(&component)) != kResultOk ||
        component == nullptr)
        return -1;
    const int32 count = component->getBusCount(Vst::kAudio, direction);
    component->release();
    return count;
}

tresult PLUGIN_API Vst3Processing::setBusArrangements(Vst::SpeakerArrangement* ins, int32 numIns,
                                                      Vst::SpeakerArrangement* outs, int32 numOuts) {
    // Arrangements the wrapper would read through a null pointer, or answer
    // "false", which is the interface's kResultOk, for a count of buses the
    // plug-in has not: refused here.
    if (numIns < 0 || numOuts < 0 || (numIns > 0 && ins == nullptr) || (numOuts > 0 && outs == nullptr))
        return kInvalidArgument;
    const int32 inBuses = audioBusCount(wrapped, Vst::kInput), outBuses = audioBusCount(wrapped, Vst::kOutput);
    if ((inBuses >= 0 && numIns > inBuses) || (outBuses >= 0 && numOuts > outBuses)) return kResultFalse;
    return wrapped->setBusArrangements(ins, numIns, outs, numOuts);
}

tresult PLUGIN_API Vst3Processing::getBusArrangement(Vst::BusDirection dir, int32 index, Vst::SpeakerArrangement& arr) {
    return wrapped->getBusArrangement(dir, index, arr);
}

tresult PLUGIN_API Vst3Processing::canProcessSampleSize(int32 symbolicSampleSize) {
    return wrapped->canProcessSampleSize(symbolicSampleSize);
}

uint32 PLUGIN_API Vst3Processing::getLatencySamples() {
    return wrapped->getLatencySamples();
}

tresult PLUGIN_API Vst3Processing::setupProcessing(Vst::ProcessSetup& setup) {
    // No announced length is no length at all: the wrapper would size its
    // buffers for none and every block would overrun them. An absurd one
    // (2^31 - 1) would have it allocate gigabytes, and fail: longer blocks go
    // through in slices instead.
    Vst::ProcessSetup given = setup;
    // Hosts set processing up while the plug-in is inactive. Another rate
    // while it is active would be half taken: the wrapper and the latency
    // reported at the new one, the audio still processed at the old.
    const double running = activeRate ? activeRate() : 0.0;
    if (running > 0.0 && given.sampleRate != running) return kResultFalse;
    if (given.maxSamplesPerBlock <= 0) given.maxSamplesPerBlock = defaultMaxBlock;
    given.maxSamplesPerBlock = std::min(given.maxSamplesPerBlock, mostMaxBlock);
    const tresult result = wrapped->setupProcessing(given);
    if (result == kResultOk) {
        maxBlock.store(given.maxSamplesPerBlock);
        sampleSize.store(given.symbolicSampleSize);
        rateSet(given.sampleRate);
    }
    return result;
}

tresult PLUGIN_API Vst3Processing::setProcessing(TBool state) {
    return wrapped->setProcessing(state);
}

uint32 PLUGIN_API Vst3Processing::getTailSamples() {
    return wrapped->getTailSamples();
}

bool Vst3Processing::fits(const Vst::AudioBusBuffers* buses, int32 count) {
    if (count < 0 || count > maxBuses || (count > 0 && buses == nullptr)) return false;
    return std::all_of(buses, buses + count, [](const Vst::AudioBusBuffers& bus) {
        return bus.numChannels >= 0 && bus.numChannels <= maxChannels;
    });
}

void Vst3Processing::point(const Vst::AudioBusBuffers* buses, int32 count, Slices& slices, int32 offset) {
    for (int32 b = 0; b < count; ++b) {
        const auto& bus = buses[b];
        auto& slice = slices.buses[static_cast<size_t>(b)];
        slice = bus;
        if (bus.channelBuffers32 == nullptr) continue;
        auto& channels = slices.channels[static_cast<size_t>(b)];
        for (int32 c = 0; c < bus.numChannels; ++c)
            channels[static_cast<size_t>(c)] =
                bus.channelBuffers32[c] != nullptr ? bus.channelBuffers32[c] + offset : nullptr;
        slice.channelBuffers32 = channels.data();
    }
}

// The block's parameter changes without its audio: the wrapper takes a call
// without audio as changes alone.
tresult Vst3Processing::changesAlone(Vst::ProcessData& data) {
    Vst::ProcessData changesOnly = data;
    changesOnly.numSamples = 0;
    changesOnly.numInputs = changesOnly.numOutputs = 0;
    changesOnly.inputs = changesOnly.outputs = nullptr;
    if (data.inputParameterChanges != nullptr) {
        // All of them, as selected for a call without audio.
        inputChanges.begin(data.inputParameterChanges, 0, 0, vntl::filterGroupLength, exact);
        inputChanges.select(0);
        changesOnly.inputParameterChanges = &inputChanges;
    }
    return wrapped->process(changesOnly);
}

// A sample time `by` samples on.
static int64 later(int64 time, int32 by) {
    return static_cast<int64>(static_cast<uint64>(time) + static_cast<uint64>(static_cast<int64>(by)));
}

// Audio thread: allocates nothing, takes no lock.
tresult PLUGIN_API Vst3Processing::process(Vst::ProcessData& data) {
    if (data.numInputs < 0 || data.numOutputs < 0 || (data.numInputs > 0 && data.inputs == nullptr) ||
        (data.numOutputs > 0 && data.outputs == nullptr)) {
        // Buses counted but not given are none: the wrapper would read them
        // through a null or wild pointer. The block goes on with the others.
        Vst::ProcessData given = data;
        if (given.numInputs < 0 || given.inputs == nullptr) given.numInputs = 0;
        if (given.numOutputs < 0 || given.outputs == nullptr) given.numOutputs = 0;
        return process(given);
    }
    if (data.numSamples < 0) {
        // No audio in a block of negative length: the wrapper would copy it
        // with a size that wraps round, over the host's memory. Its changes
        // still count.
        changesAlone(data);
        return kInvalidArgument;
    }
    const int32 limit = maxBlock.load();
    // The block's own sample size is not the wrapper's guide but the set-up
    // one: a long block that claims another would pass uncut and overrun it.
    if (sampleSize.load() != Vst::kSample32) return wrapped->process(data);
    inputChanges.begin(data.inputParameterChanges, data.numSamples, groupStart ? groupStart() : 0,
                       vntl::filterGroupLength, exact);
    inputChanges.select(0);
    if (data.numSamples <= limit && !inputChanges.waiting()) {
        // Every change due at the start (all of them, in a call without
        // audio), or none: the block goes through whole, its changes as
        // selected (without the points the host cannot give at their ends).
        Vst::ProcessData whole = data;
        if (data.inputParameterChanges != nullptr) whole.inputParameterChanges = &inputChanges;
        return wrapped->process(whole);
    }
    if (!fits(data.inputs, data.numInputs) || !fits(data.outputs, data.numOutputs)) {
        // Too many buses or channels to cut: silence rather than a write past
        // the wrapper's buffers. The plug-in has no such layout. The block's
        // parameter changes still count.
        const tresult result = changesAlone(data);
        if (data.outputs != nullptr)
            for (int32 b = 0; b < data.numOutputs; ++b)
                if (data.outputs[b].channelBuffers32 != nullptr)
                    for (int32 c = 0; c < data.outputs[b].numChannels; ++c)
                        if (data.outputs[b].channelBuffers32[c] != nullptr)
                            std::fill_n(data.outputs[b].channelBuffers32[c], data.numSamples, 0.0f);
        return result;
    }

    // The block goes through in slices that start where changes are due (the
    // wrapper applies a slice's at its start) and hold no more than the
    // wrapper's buffers; events arrive with the first slice.
    Vst::ProcessData slice = data;
    slice.inputs = inputs.buses.data();
    slice.outputs = outputs.buses.data();
    outputChanges.begin(data.outputParameterChanges);
    if (data.inputParameterChanges != nullptr) slice.inputParameterChanges = &inputChanges;
    if (data.outputParameterChanges != nullptr) slice.outputParameterChanges = &outputChanges;
    auto timedAt = [&](int32 offset) {
        if (data.processContext == nullptr) return;
        // Counted on as the host's own count would go, round past the end of
        // its range rather than into undefined arithmetic.
        context = *data.processContext;
        context.projectTimeSamples = later(context.projectTimeSamples, offset);
        context.continousTimeSamples = later(context.continousTimeSamples, offset);
        slice.processContext = &context;
    };
    for (int32 done = 0; done < data.numSamples; done += slice.numSamples) {
        if (done > 0) inputChanges.select(done);
        slice.numSamples = std::min({limit, data.numSamples - done, inputChanges.nextDue() - done});
        outputChanges.select(done);
        point(data.inputs, data.numInputs, inputs, done);
        point(data.outputs, data.numOutputs, outputs, done);
        timedAt(done);
        continuing = done > 0;
        const tresult result = wrapped->process(slice);
        continuing = false;
        if (result != kResultOk) return result;
        slice.inputEvents = nullptr;
    }

    // Changes due after the block wait for the next group, in the next
    // block: applied once this one is through, they reach the engine there.
    // What the plug-in reports meanwhile goes with the next block's first
    // slice.
    inputChanges.select(data.numSamples);
    if (inputChanges.getParameterCount() == 0) return kResultOk;
    slice.numSamples = 0;
    slice.numInputs = slice.numOutputs = 0;
    slice.inputs = slice.outputs = nullptr;
    slice.outputParameterChanges = nullptr;
    timedAt(data.numSamples);
    return wrapped->process(slice);
}
