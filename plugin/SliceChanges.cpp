#include "plugin/SliceChanges.h"

#include <algorithm>
#include <limits>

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

namespace {
constexpr int64 never = std::numeric_limits<int64>::max();
}

void SliceInputChanges::begin(Vst::IParameterChanges* hostChanges, int32 blockLength, int32 firstGroupStart,
                              int32 groupSamples, Vst::ParamID exact) {
    length = std::max(blockLength, int32{0});
    firstGroup = std::max(firstGroupStart, int32{0});
    groupLength = std::max(groupSamples, int32{1});
    host = hostChanges;
    const auto believable =
        static_cast<int32>(std::min<int64>(int64{length} + countMargin, std::numeric_limits<int32>::max()));
    hostQueues = hostChanges != nullptr ? std::clamp(hostChanges->getParameterCount(), int32{0}, believable) : 0;
    queueCount = std::min(hostQueues, maxQueues);
    for (int32 i = 0; i < queueCount; ++i) {
        auto& cursor = cursors[static_cast<size_t>(i)];
        cursor.queue = hostChanges->getParameterData(i);
        cursor.next = 0;
        cursor.points = cursor.queue != nullptr ? std::clamp(cursor.queue->getPointCount(), int32{0}, believable) : 0;
        cursor.reach = 0;
        // No value repeats one of another block, or of the queue this cursor read before.
        cursor.value = std::numeric_limits<Vst::ParamValue>::quiet_NaN();
        cursor.exact = cursor.queue != nullptr && cursor.queue->getParameterId() == exact;
        read(cursor);
    }
    presented = overflow = 0;
    overflowShown = false;
}

// A point is due at the first group start at or after the latest offset
// read so far; one that repeats the value of the point before it changes
// nothing and rides with it, so that a host resending a value at every
// sample costs no cut. A point the host cannot give is due with the one
// before it.
void SliceInputChanges::read(Cursor& cursor) const {
    if (cursor.next >= cursor.points) {
        cursor.due = never;
        return;
    }
    const bool first = cursor.next == 0;
    const int64 before = cursor.due;
    int32 offset = 0;
    Vst::ParamValue value = 0.0;
    cursor.given = cursor.queue->getPoint(cursor.next, offset, value) == kResultOk;
    if (cursor.given) {
        if (value == cursor.value) return;
        cursor.value = value;
        cursor.reach = std::max(cursor.reach, std::min(offset, length));
    }
    if (cursor.exact) {
        cursor.due = cursor.reach;
    } else if (!first && cursor.reach <= before) {
        cursor.due = before;  // in the group of the point before
    } else {
        // In 64 bits: past the end of a block near the largest length.
        const int64 from = cursor.reach - static_cast<int64>(firstGroup);
        cursor.due = firstGroup + (from <= 0 ? 0 : (from + groupLength - 1) / groupLength * groupLength);
    }
}

int32 SliceInputChanges::nextDue() const {
    int64 due = length;
    for (int32 i = 0; i < queueCount; ++i) due = std::min(due, cursors[static_cast<size_t>(i)].due);
    return static_cast<int32>(due);
}

bool SliceInputChanges::waiting() const {
    return std::any_of(cursors.begin(), cursors.begin() + queueCount,
                       [](const Cursor& cursor) { return cursor.next < cursor.points; });
}

void SliceInputChanges::select(int32 start) {
    presented = 0;
    for (int32 i = 0; i < queueCount; ++i) {
        auto& cursor = cursors[static_cast<size_t>(i)];
        const int32 first = cursor.next;
        int32 last = -1;  // the last point selected that the host gives
        while (cursor.next < cursor.points && (cursor.due <= start || start >= length)) {
            if (cursor.given) last = cursor.next;
            ++cursor.next;
            read(cursor);
        }
        // Up to the last point given: the framework applies a queue's last
        // point, and none at all when the host cannot give it.
        if (last >= first) {
            auto& q = queues[static_cast<size_t>(presented++)];
            q.host = cursor.queue;
            q.first = first;
            q.count = last - first + 1;
        }
    }
    overflow = overflowShown ? 0 : hostQueues - queueCount;
    overflowShown = true;
}

Vst::IParamValueQueue* PLUGIN_API SliceInputChanges::getParameterData(int32 index) {
    if (index >= 0 && index < presented) return &queues[static_cast<size_t>(index)];
    if (index >= presented && index < presented + overflow)
        return host->getParameterData(maxQueues + index - presented);
    return nullptr;
}

Vst::IParamValueQueue* PLUGIN_API SliceInputChanges::addParameterData(const Vst::ParamID&, int32& index) {
    index = -1;
    return nullptr;
}

tresult PLUGIN_API SliceInputChanges::Queue::getPoint(int32 index, int32& sampleOffset, Vst::ParamValue& value) {
    if (index < 0 || index >= count) return kInvalidArgument;
    const tresult result = host->getPoint(first + index, sampleOffset, value);
    if (result == kResultOk) sampleOffset = 0;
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
