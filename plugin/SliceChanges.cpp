#include "plugin/SliceChanges.h"

#include <algorithm>

using namespace Steinberg;

namespace {

// These objects are members of the processing object and never counted.
template <typename Interface>
tresult answer(Interface* self, const TUID asked, const TUID own, void** obj) {
    // `self` as the interface asked for: the object's one base.
    if (FUnknownPrivate::iidEqual(asked, own) || FUnknownPrivate::iidEqual(asked, FUnknown_iid)) {
        *obj = self;
        return kResultOk;
    }
    *obj = nullptr;
    return kNoInterface;
}

}  // namespace

tresult PLUGIN_API UncountedChanges::queryInterface(const TUID iid, void** obj) {
    return answer<Vst::IParameterChanges>(this, iid, Vst::IParameterChanges_iid, obj);
}

tresult PLUGIN_API SliceQueue::queryInterface(const TUID iid, void** obj) {
    return answer<Vst::IParamValueQueue>(this, iid, Vst::IParamValueQueue_iid, obj);
}

// ---- Input ------------------------------------------------------------------

void SliceInputChanges::begin(Vst::IParameterChanges* hostChanges) {
    host = hostChanges;
    queueCount = host != nullptr ? std::clamp(host->getParameterCount(), int32{0}, maxQueues) : 0;
    std::fill_n(given.begin(), queueCount, 0);
    presented = 0;
}

void SliceInputChanges::select(int32 start, int32 length, bool last) {
    presented = 0;
    for (int32 i = 0; i < queueCount; ++i) {
        auto* queue = host->getParameterData(i);
        if (queue == nullptr) continue;
        const int32 points = queue->getPointCount();
        const int32 first = given[static_cast<size_t>(i)];
        int32 end = first;
        for (; end < points; ++end) {
            int32 offset = 0;
            Vst::ParamValue value = 0.0;
            // A point the host cannot give goes with this slice, and fails again there.
            if (!last && queue->getPoint(end, offset, value) == kResultOk && offset >= start + length) break;
        }
        given[static_cast<size_t>(i)] = end;
        if (end > first) {
            auto& q = queues[static_cast<size_t>(presented++)];
            q.host = queue;
            q.first = first;
            q.count = end - first;
            q.start = start;
            q.length = std::max(length, int32{1});
        }
    }
}

Vst::IParamValueQueue* PLUGIN_API SliceInputChanges::getParameterData(int32 index) {
    return index >= 0 && index < presented ? &queues[static_cast<size_t>(index)] : nullptr;
}

Vst::IParamValueQueue* PLUGIN_API SliceInputChanges::addParameterData(const Vst::ParamID&, int32& index) {
    index = -1;
    return nullptr;
}

tresult PLUGIN_API SliceInputChanges::Queue::getPoint(int32 index, int32& sampleOffset, Vst::ParamValue& value) {
    if (index < 0 || index >= count) return kInvalidArgument;
    const tresult result = host->getPoint(first + index, sampleOffset, value);
    // Points before the slice (a host going back in time) come at its start,
    // those past the block's end at its last sample.
    if (result == kResultOk) sampleOffset = std::clamp(sampleOffset - start, int32{0}, length - 1);
    return result;
}

tresult PLUGIN_API SliceInputChanges::Queue::addPoint(int32, Vst::ParamValue, int32& index) {
    index = -1;
    return kResultFalse;
}

// ---- Output -----------------------------------------------------------------

void SliceOutputChanges::begin(Vst::IParameterChanges* hostChanges) {
    host = hostChanges;
    start = 0;
    used = 0;
}

int32 PLUGIN_API SliceOutputChanges::getParameterCount() {
    return host != nullptr ? host->getParameterCount() : 0;
}

Vst::IParamValueQueue* PLUGIN_API SliceOutputChanges::getParameterData(int32 index) {
    return host != nullptr ? through(host->getParameterData(index)) : nullptr;
}

Vst::IParamValueQueue* PLUGIN_API SliceOutputChanges::addParameterData(const Vst::ParamID& id, int32& index) {
    return host != nullptr ? through(host->addParameterData(id, index)) : nullptr;
}

Vst::IParamValueQueue* SliceOutputChanges::through(Vst::IParamValueQueue* queue) {
    if (queue == nullptr) return nullptr;
    const auto held =
        std::find_if(queues.begin(), queues.begin() + used, [&](const Queue& q) { return q.host == queue; });
    if (held != queues.begin() + used) return &*held;
    if (used == maxQueues) return queue;
    auto& q = queues[static_cast<size_t>(used++)];
    q.host = queue;
    q.start = &start;
    return &q;
}

tresult PLUGIN_API SliceOutputChanges::Queue::getPoint(int32 index, int32& sampleOffset, Vst::ParamValue& value) {
    const tresult result = host->getPoint(index, sampleOffset, value);
    if (result == kResultOk) sampleOffset -= *start;
    return result;
}

tresult PLUGIN_API SliceOutputChanges::Queue::addPoint(int32 sampleOffset, Vst::ParamValue value, int32& index) {
    return host->addPoint(sampleOffset + *start, value, index);
}
