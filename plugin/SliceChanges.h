#pragma once

// The host's parameter changes as one slice of a block cut in slices sees
// them (Vst3Processing): the input points due at the slice's start, the
// first group start of the engine at or after their offsets; and output
// points stamped at their place in the whole block. Both stand in front of the host's own objects and
// copy no point; they live as long as the processing object, so the audio
// thread allocates nothing.

#include <pluginterfaces/vst/ivstparameterchanges.h>

#include <array>

// What the changes and queues below share: they answer for their one
// interface, and are never counted.
class UncountedChanges : public Steinberg::Vst::IParameterChanges {
public:
    Steinberg::tresult PLUGIN_API queryInterface(const Steinberg::TUID iid, void** obj) override;
    Steinberg::uint32 PLUGIN_API addRef() override { return 1; }
    Steinberg::uint32 PLUGIN_API release() override { return 1; }
};

// A host queue as a slice sees it.
class SliceQueue : public Steinberg::Vst::IParamValueQueue {
public:
    Steinberg::Vst::IParamValueQueue* host = nullptr;

    Steinberg::Vst::ParamID PLUGIN_API getParameterId() override { return host->getParameterId(); }
    Steinberg::tresult PLUGIN_API queryInterface(const Steinberg::TUID iid, void** obj) override;
    Steinberg::uint32 PLUGIN_API addRef() override { return 1; }
    Steinberg::uint32 PLUGIN_API release() override { return 1; }
};

class SliceInputChanges final : public UncountedChanges {
public:
    // Queues whose points are placed. A host sends one per parameter it
    // changes, and the plug-in has thirteen; queues past this many go with
    // the first slice as the host gave them, each heard from the block's
    // start with its last value, as the framework's wrapper alone would.
    static constexpr Steinberg::int32 maxQueues = 64;
    // A block of n samples holds at most one point per sample of a queue,
    // and a queue per parameter: of a host's counts, no more than n and this
    // margin are read (a careless host's 2^31 - 1 points would hold the
    // audio thread for seconds), queues past those placed included.
    static constexpr Steinberg::int32 countMargin = 128;

    // Audio thread, before the first slice: the host's changes (null for
    // none) for a block of `length` samples whose engine starts a control
    // group at `firstGroup`, and every `groupLength` samples after it. Each
    // point is due at the first group start at or after its offset, where
    // the engine first reads what it sets, but those of parameter `exact`,
    // which the engine reads at every sample: at their offset. A point going
    // back in time is due where the points before it are, one past the
    // block's end after it, and one repeating the value before it with the
    // point before it. A point the host cannot give goes with the one
    // before it but never ends a slice's queue: the framework's wrapper
    // reads only a queue's last point, and would lose those before it.
    void begin(Steinberg::Vst::IParameterChanges* hostChanges, Steinberg::int32 length, Steinberg::int32 firstGroup,
               Steinberg::int32 groupLength, Steinberg::Vst::ParamID exact);
    // The offset of the first point not selected yet, the block's length
    // when the others are due after it.
    Steinberg::int32 nextDue() const;
    // Points are left to select.
    bool waiting() const;
    // Selects the points due at `start`, where the framework applies them
    // (a slice's changes come at its start); the last selection, with
    // `start` at the block's length, takes those due after the block.
    void select(Steinberg::int32 start);

    Steinberg::int32 PLUGIN_API getParameterCount() override { return presented + overflow; }
    Steinberg::Vst::IParamValueQueue* PLUGIN_API getParameterData(Steinberg::int32 index) override;
    // The slice's changes are the host's: nothing is added to them.
    Steinberg::Vst::IParamValueQueue* PLUGIN_API addParameterData(const Steinberg::Vst::ParamID&,
                                                                  Steinberg::int32& index) override;

private:
    // Points first .. first + count - 1 of a host queue, all at the slice's start.
    class Queue final : public SliceQueue {
    public:
        Steinberg::int32 first = 0, count = 0;

        Steinberg::int32 PLUGIN_API getPointCount() override { return count; }
        Steinberg::tresult PLUGIN_API getPoint(Steinberg::int32 index, Steinberg::int32& sampleOffset,
                                               Steinberg::Vst::ParamValue& value) override;
        Steinberg::tresult PLUGIN_API addPoint(Steinberg::int32, Steinberg::Vst::ParamValue,
                                               Steinberg::int32& index) override;
    };
    // Where the host queue i's point at its cursor is due.
    struct Cursor {
        Steinberg::Vst::IParamValueQueue* queue = nullptr;
        Steinberg::int32 next = 0, points = 0;
        bool exact = false;                      // due at the offsets themselves
        bool given = false;                      // point `next` was read
        Steinberg::int32 reach = 0;              // the latest offset of the points read
        Steinberg::Vst::ParamValue value = 0.0;  // of the last point read in this block, NaN before
        Steinberg::int64 due = 0;                // of point `next`; past every offset when none is left
    };
    void read(Cursor& cursor) const;

    Steinberg::Vst::IParameterChanges* host = nullptr;
    Steinberg::int32 hostQueues = 0;  // the host's count
    Steinberg::int32 queueCount = 0;  // host queues read, at most maxQueues
    Steinberg::int32 overflow = 0;    // host queues past those, presented with the slice
    Steinberg::int32 length = 0, firstGroup = 0, groupLength = 1;
    std::array<Cursor, maxQueues> cursors{};
    std::array<Queue, maxQueues> queues;  // the slice's, those with points only
    Steinberg::int32 presented = 0;
    bool overflowShown = false;  // the queues past maxQueues went with a slice
};

class SliceOutputChanges final : public UncountedChanges {
public:
    // Host queues written through in one block; past this many a queue is
    // handed over as it is, its points stamped at the block's start.
    static constexpr Steinberg::int32 maxQueues = 64;

    // Audio thread, before the first slice: the host's changes to fill,
    // null for none.
    void begin(Steinberg::Vst::IParameterChanges* hostChanges);
    // Where in the block the slice starts.
    void select(Steinberg::int32 pieceStart) { start = pieceStart; }

    Steinberg::int32 PLUGIN_API getParameterCount() override;
    Steinberg::Vst::IParamValueQueue* PLUGIN_API getParameterData(Steinberg::int32 index) override;
    Steinberg::Vst::IParamValueQueue* PLUGIN_API addParameterData(const Steinberg::Vst::ParamID& id,
                                                                  Steinberg::int32& index) override;

private:
    // A host queue whose offsets are the slice's.
    class Queue final : public SliceQueue {
    public:
        const Steinberg::int32* start = nullptr;

        Steinberg::int32 PLUGIN_API getPointCount() override { return host->getPointCount(); }
        Steinberg::tresult PLUGIN_API getPoint(Steinberg::int32 index, Steinberg::int32& sampleOffset,
                                               Steinberg::Vst::ParamValue& value) override;
        Steinberg::tresult PLUGIN_API addPoint(Steinberg::int32 sampleOffset, Steinberg::Vst::ParamValue value,
                                               Steinberg::int32& index) override;
    };

    Steinberg::Vst::IParamValueQueue* through(Steinberg::Vst::IParamValueQueue* queue);

    Steinberg::Vst::IParameterChanges* host = nullptr;
    Steinberg::int32 start = 0;
    std::array<Queue, maxQueues> queues;
    Steinberg::int32 used = 0;
};
