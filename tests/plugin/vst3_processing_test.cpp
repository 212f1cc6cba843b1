// The audio processor interface in front of the framework's wrapper, against
// a stand-in wrapper that records what each call brings: how a block longer
// than announced is cut, which parameter changes each slice carries, where
// the changes the plug-in reports land, what an unannounced or absurd length
// becomes.

#include "plugin/Vst3Processing.h"

#include <pluginterfaces/vst/ivstcomponent.h>
#include <pluginterfaces/vst/ivstparameterchanges.h>

#include "tests/engine/realtime/allocation_counter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <limits>
#include <vector>

namespace {

using namespace Steinberg;

constexpr int maxPoints = 64;

// A host's queue, on fixed storage: the plug-in's side is watched for
// allocations, and the host's own objects take part in its calls.
class HostQueue final : public Vst::IParamValueQueue {
public:
    Vst::ParamID id = 0;
    std::array<std::pair<int32, Vst::ParamValue>, maxPoints> points{};
    std::array<bool, maxPoints> failing{};  // points a careless host cannot give
    int32 count = 0;

    Vst::ParamID PLUGIN_API getParameterId() override { return id; }
    int32 PLUGIN_API getPointCount() override { return count; }
    tresult PLUGIN_API getPoint(int32 index, int32& offset, Vst::ParamValue& value) override {
        if (index < 0 || index >= count || failing[static_cast<size_t>(index)]) return kInvalidArgument;
        offset = points[static_cast<size_t>(index)].first;
        value = points[static_cast<size_t>(index)].second;
        return kResultOk;
    }
    tresult PLUGIN_API addPoint(int32 offset, Vst::ParamValue value, int32& index) override {
        if (count == maxPoints) return kResultFalse;
        index = count;
        points[static_cast<size_t>(count++)] = {offset, value};
        return kResultOk;
    }
    tresult PLUGIN_API queryInterface(const TUID, void** obj) override {
        *obj = nullptr;
        return kNoInterface;
    }
    uint32 PLUGIN_API addRef() override { return 1; }
    uint32 PLUGIN_API release() override { return 1; }
};

class HostChanges final : public Vst::IParameterChanges {
public:
    std::array<HostQueue, 72> queues;
    int32 count = 0;

    // A queue with points (offset, value), for input changes.
    void add(Vst::ParamID id, std::initializer_list<std::pair<int32, Vst::ParamValue>> points) {
        int32 index = 0, point = 0;
        auto* queue = addParameterData(id, index);
        for (const auto& [offset, value] : points) queue->addPoint(offset, value, point);
    }

    int32 PLUGIN_API getParameterCount() override { return count; }
    Vst::IParamValueQueue* PLUGIN_API getParameterData(int32 index) override {
        return index >= 0 && index < count ? &queues[static_cast<size_t>(index)] : nullptr;
    }
    Vst::IParamValueQueue* PLUGIN_API addParameterData(const Vst::ParamID& id, int32& index) override {
        for (int32 i = 0; i < count; ++i)
            if (queues[static_cast<size_t>(i)].id == id) {
                index = i;
                return &queues[static_cast<size_t>(i)];
            }
        if (count == static_cast<int32>(queues.size())) return nullptr;
        index = count;
        queues[static_cast<size_t>(count)].id = id;
        return &queues[static_cast<size_t>(count++)];
    }
    tresult PLUGIN_API queryInterface(const TUID, void** obj) override {
        *obj = nullptr;
        return kNoInterface;
    }
    uint32 PLUGIN_API addRef() override { return 1; }
    uint32 PLUGIN_API release() override { return 1; }
};

// What one call of the wrapper's process brought.
struct Call {
    int32 samples = 0;
    int32 inputBuses = 0, outputBuses = 0;      // as the call counted them
    int32 outputChannels = 0;                   // of its first output bus
    float firstInput = 0.0f;                    // the slice's first input sample
    int64 projectTime = 0, continuousTime = 0;  // its process context's, when it has one
    int32 changes = 0;                          // (id, offset, value) below
    std::array<std::tuple<Vst::ParamID, int32, Vst::ParamValue>, maxPoints> points{};
    // What the framework's wrapper applies: each queue's last point, when given.
    int32 appliedCount = 0;
    std::array<std::pair<Vst::ParamID, Vst::ParamValue>, 80> applied{};
};

// The component side of the wrapper's object, as far as its buses go: one
// audio bus each way.
class Component final : public Vst::IComponent {
public:
    int32 PLUGIN_API getBusCount(Vst::MediaType type, Vst::BusDirection) override {
        return type == Vst::kAudio ? 1 : 0;
    }
    tresult PLUGIN_API initialize(FUnknown*) override { return kResultOk; }
    tresult PLUGIN_API terminate() override { return kResultOk; }
    tresult PLUGIN_API getControllerClassId(TUID) override { return kNotImplemented; }
    tresult PLUGIN_API setIoMode(Vst::IoMode) override { return kNotImplemented; }
    tresult PLUGIN_API getBusInfo(Vst::MediaType, Vst::BusDirection, int32, Vst::BusInfo&) override {
        return kNotImplemented;
    }
    tresult PLUGIN_API getRoutingInfo(Vst::RoutingInfo&, Vst::RoutingInfo&) override { return kNotImplemented; }
    tresult PLUGIN_API activateBus(Vst::MediaType, Vst::BusDirection, int32, TBool) override { return kResultOk; }
    tresult PLUGIN_API setActive(TBool) override { return kResultOk; }
    tresult PLUGIN_API setState(IBStream*) override { return kNotImplemented; }
    tresult PLUGIN_API getState(IBStream*) override { return kNotImplemented; }
    tresult PLUGIN_API queryInterface(const TUID, void** obj) override {
        *obj = nullptr;
        return kNoInterface;
    }
    uint32 PLUGIN_API addRef() override { return 1; }
    uint32 PLUGIN_API release() override { return 1; }
};

// Stands in for the framework's wrapper, which the processor hands over as
// its play head. Each call reports a change of parameter 99 at its own
// offset 0, as the wrapper reports the changes made since its last block.
class Wrapper final : public juce::AudioPlayHead, public Vst::IAudioProcessor {
public:
    std::array<Call, 160> calls{};
    int32 callCount = 0;
    int32 setUpWith = -1;  // the largest block the wrapper was set up with
    int32 arrangementsPassed = 0;
    Component component;  // what the wrapper's object answers for its buses

    juce::Optional<PositionInfo> getPosition() const override { return {}; }

    tresult PLUGIN_API process(Vst::ProcessData& data) override {
        auto& call = calls[static_cast<size_t>(callCount++)];
        call = {};
        call.samples = data.numSamples;
        // Every bus counted is read, as the framework's wrapper reads them.
        call.inputBuses = data.numInputs;
        call.outputBuses = data.numOutputs;
        if (data.numOutputs > 0) call.outputChannels = data.outputs[0].numChannels;
        if (data.numSamples > 0 && data.numInputs > 0 && data.inputs[0].numChannels > 0)
            call.firstInput = data.inputs[0].channelBuffers32[0][0];
        if (data.processContext != nullptr) {
            call.projectTime = data.processContext->projectTimeSamples;
            call.continuousTime = data.processContext->continousTimeSamples;
        }
        if (auto* changes = data.inputParameterChanges)
            for (int32 i = 0; i < changes->getParameterCount(); ++i) {
                auto* queue = changes->getParameterData(i);
                int32 last = 0;
                Vst::ParamValue lastValue = 0.0;
                if (queue->getPoint(queue->getPointCount() - 1, last, lastValue) == kResultOk)
                    call.applied[static_cast<size_t>(call.appliedCount++)] = {queue->getParameterId(), lastValue};
                for (int32 p = 0; p < queue->getPointCount() && call.changes < maxPoints; ++p) {
                    int32 offset = 0;
                    Vst::ParamValue value = 0.0;
                    queue->getPoint(p, offset, value);
                    call.points[static_cast<size_t>(call.changes++)] = {queue->getParameterId(), offset, value};
                }
            }
        if (auto* changes = data.outputParameterChanges) {
            int32 index = 0, point = 0;
            if (auto* queue = changes->addParameterData(99, index)) queue->addPoint(0, callCount, point);
        }
        return kResultOk;
    }
    tresult PLUGIN_API setupProcessing(Vst::ProcessSetup& setup) override {
        setUpWith = setup.maxSamplesPerBlock;
        return kResultOk;
    }

    tresult PLUGIN_API setBusArrangements(Vst::SpeakerArrangement*, int32, Vst::SpeakerArrangement*, int32) override {
        ++arrangementsPassed;
        return kResultOk;
    }
    tresult PLUGIN_API getBusArrangement(Vst::BusDirection, int32, Vst::SpeakerArrangement&) override {
        return kResultOk;
    }
    tresult PLUGIN_API canProcessSampleSize(int32) override { return kResultOk; }
    uint32 PLUGIN_API getLatencySamples() override { return 0; }
    tresult PLUGIN_API setProcessing(TBool) override { return kResultOk; }
    uint32 PLUGIN_API getTailSamples() override { return 0; }
    tresult PLUGIN_API queryInterface(const TUID iid, void** obj) override {
        if (FUnknownPrivate::iidEqual(iid, Vst::IComponent_iid)) {
            *obj = static_cast<Vst::IComponent*>(&component);
            return kResultOk;
        }
        *obj = nullptr;
        return kNoInterface;
    }
    uint32 PLUGIN_API addRef() override { return 1; }
    uint32 PLUGIN_API release() override { return 1; }
};

// A stereo block of `samples`, each sample its own index, and the processing
// object in front of `wrapper`, set up for blocks of `announced`.
struct Bench {
    Bench(int32 announced, int32 samples) : input(2, std::vector<float>(static_cast<size_t>(samples))) {
        for (auto& channel : input)
            for (size_t n = 0; n < channel.size(); ++n) channel[n] = static_cast<float>(n);
        output = input;
        processing.attach(&wrapper);
        Vst::ProcessSetup setup{};
        setup.maxSamplesPerBlock = announced;
        setup.sampleRate = 48000.0;
        processing.setupProcessing(setup);
        for (int c = 0; c < 2; ++c) {
            inPointers[static_cast<size_t>(c)] = input[static_cast<size_t>(c)].data();
            outPointers[static_cast<size_t>(c)] = output[static_cast<size_t>(c)].data();
        }
        inBus.numChannels = outBus.numChannels = 2;
        inBus.channelBuffers32 = inPointers.data();
        outBus.channelBuffers32 = outPointers.data();
        data.symbolicSampleSize = Vst::kSample32;
        data.numSamples = samples;
        data.numInputs = data.numOutputs = 1;
        data.inputs = &inBus;
        data.outputs = &outBus;
        data.inputParameterChanges = &in;
        data.outputParameterChanges = &out;
    }

    tresult process() { return processing.process(data); }

    Wrapper wrapper;
    Vst3Processing processing{[](double) {}};
    std::vector<std::vector<float>> input, output;
    std::array<float*, 2> inPointers{}, outPointers{};
    Vst::AudioBusBuffers inBus{}, outBus{};
    HostChanges in, out;
    Vst::ProcessData data{};
};

using Point = std::tuple<Vst::ParamID, int32, Vst::ParamValue>;

// The calls the wrapper got: length, first input sample and the points carried.
struct Seen {
    int32 samples;
    float firstInput;
    std::vector<Point> points;
    bool operator==(const Seen&) const = default;
};
std::vector<Seen> seen(const Wrapper& w) {
    std::vector<Seen> calls;
    for (int32 c = 0; c < w.callCount; ++c) {
        const auto& call = w.calls[static_cast<size_t>(c)];
        calls.push_back({call.samples, call.samples > 0 ? call.firstInput : -1.0f,
                         std::vector<Point>(call.points.begin(), call.points.begin() + call.changes)});
    }
    return calls;
}
void PrintTo(const Seen& s, std::ostream* os) {
    *os << "{" << s.samples << " from " << s.firstInput << ":";
    for (const auto& [id, offset, value] : s.points) *os << " " << id << "@" << offset << "=" << value;
    *os << "}";
}

// Each change acts at the engine's first group start at or after its
// offset: the block is cut there (the wrapper applies a slice's changes at
// its start), never finer than a group, at the announced length too, and
// changes due after the block's last group start come once it is through,
// in a call without audio. Every point counts, not only a queue's last.
// The points the plug-in reports land where their slice starts; nothing is
// allocated. Before, a block as long as announced went through whole, every
// change heard from its first sample, and only each queue's last point.
TEST(Vst3Processing, ChangesActAtTheGroupStartAfterThem) {
    struct Case {
        const char* name;
        int32 announced, samples, groupStart;  // groupStart: where the engine's first group starts
        std::vector<std::pair<Vst::ParamID, std::vector<std::pair<int32, Vst::ParamValue>>>> changes;
        std::vector<Seen> expected;
        Vst::ParamID exact = Vst::kNoParamId;  // the parameter that acts at its own sample
    };
    const std::vector<Case> cases = {
        {"groups with the block",
         512,
         2000,
         0,
         {{1, {{0, 0.1}, {511, 0.2}, {512, 0.3}, {1999, 0.4}}}, {2, {{1100, 0.5}, {1200, 0.6}}}},
         {{512, 0.0f, {{1, 0, 0.1}}},
          {512, 512.0f, {{1, 0, 0.2}, {1, 0, 0.3}}},
          {96, 1024.0f, {}},
          {96, 1120.0f, {{2, 0, 0.5}}},
          {512, 1216.0f, {{2, 0, 0.6}}},
          {272, 1728.0f, {}},
          {0, -1.0f, {{1, 0, 0.4}}}}},
        {"three steps in a block as long as announced",
         4096,
         4096,
         0,
         {{3, {{500, 0.2}, {1800, 0.5}, {3500, 0.9}}}},
         {{512, 0.0f, {}},
          {1312, 512.0f, {{3, 0, 0.2}}},
          {1696, 1824.0f, {{3, 0, 0.5}}},
          {576, 3520.0f, {{3, 0, 0.9}}}}},
        {"groups starting inside the block",
         512,
         100,
         5,
         {{1, {{0, 0.1}, {5, 0.2}, {6, 0.3}, {60, 0.4}, {99, 0.5}}}},
         {{5, 0.0f, {}},
          {32, 5.0f, {{1, 0, 0.1}, {1, 0, 0.2}}},
          {32, 37.0f, {{1, 0, 0.3}}},
          {31, 69.0f, {{1, 0, 0.4}}},
          {0, -1.0f, {{1, 0, 0.5}}}}},
        {"a block shorter than a group", 512, 10, 20, {{1, {{3, 0.7}}}}, {{10, 0.0f, {}}, {0, -1.0f, {{1, 0, 0.7}}}}},
        {"bypass at its own sample",
         512,
         512,
         0,
         {{9, {{100, 1.0}, {300, 0.0}}}, {1, {{100, 0.5}}}},
         {{100, 0.0f, {}}, {28, 100.0f, {{9, 0, 1.0}}}, {172, 128.0f, {{1, 0, 0.5}}}, {212, 300.0f, {{9, 0, 0.0}}}},
         9},
        {"values sent again ride with the point before",
         512,
         128,
         0,
         {{1, {{3, 0.5}, {4, 0.5}, {5, 0.5}, {40, 0.7}}}, {9, {{10, 0.0}, {11, 0.0}, {20, 1.0}, {30, 1.0}}}},
         {{10, 0.0f, {}},
          {10, 10.0f, {{9, 0, 0.0}, {9, 0, 0.0}}},
          {12, 20.0f, {{9, 0, 1.0}, {9, 0, 1.0}}},
          {32, 32.0f, {{1, 0, 0.5}, {1, 0, 0.5}, {1, 0, 0.5}}},
          {64, 64.0f, {{1, 0, 0.7}}}},
         9},
        {"all at the first group start",
         512,
         512,
         0,
         {{1, {{0, 0.1}}}, {2, {{0, 0.2}}}},
         {{512, 0.0f, {{1, 0, 0.1}, {2, 0, 0.2}}}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Bench bench(c.announced, c.samples);
        const int32 groupStart = c.groupStart;
        Vst3Processing processing{[](double) {}, [groupStart] { return groupStart; }, c.exact};
        processing.attach(&bench.wrapper);
        Vst::ProcessSetup setup{};
        setup.maxSamplesPerBlock = c.announced;
        setup.sampleRate = 48000.0;
        processing.setupProcessing(setup);
        for (const auto& [id, points] : c.changes) {
            int32 index = 0, point = 0;
            auto* queue = bench.in.addParameterData(id, index);
            for (const auto& [offset, value] : points) queue->addPoint(offset, value, point);
        }
        const vntl::test::AllocationProbe probe;
        ASSERT_EQ(processing.process(bench.data), kResultOk);
        EXPECT_EQ(probe.allocations(), 0u);
        EXPECT_EQ(seen(bench.wrapper), c.expected);

        // Reports: one per call with audio, where its slice starts.
        std::vector<int32> starts;
        for (int32 at = 0; const auto& call : c.expected)
            if (call.samples > 0) {
                starts.push_back(at);
                at += call.samples;
            }
        const auto& reported = bench.out.queues[0];
        std::vector<int32> reportedAt;
        for (int32 p = 0; p < reported.count; ++p) reportedAt.push_back(reported.points[static_cast<size_t>(p)].first);
        EXPECT_EQ(reportedAt, starts);
    }
}

// A host sending a point at every sample of a long block, as the
// validator's automation tests do: one slice per group, no more, each with
// the points due at its start.
TEST(Vst3Processing, APointAtEverySampleCutsOncePerGroup) {
    constexpr int32 samples = 4096, group = 32;
    // Its own queue: the stand-in's hold 64 points.
    class EverySample final : public Vst::IParamValueQueue {
    public:
        Vst::ParamID PLUGIN_API getParameterId() override { return 7; }
        int32 PLUGIN_API getPointCount() override { return samples; }
        tresult PLUGIN_API getPoint(int32 index, int32& offset, Vst::ParamValue& value) override {
            if (index < 0 || index >= samples) return kInvalidArgument;
            offset = index;
            value = index;
            return kResultOk;
        }
        tresult PLUGIN_API addPoint(int32, Vst::ParamValue, int32&) override { return kResultFalse; }
        tresult PLUGIN_API queryInterface(const TUID, void** obj) override {
            *obj = nullptr;
            return kNoInterface;
        }
        uint32 PLUGIN_API addRef() override { return 1; }
        uint32 PLUGIN_API release() override { return 1; }
    };
    class OneQueue final : public Vst::IParameterChanges {
    public:
        EverySample queue;
        int32 PLUGIN_API getParameterCount() override { return 1; }
        Vst::IParamValueQueue* PLUGIN_API getParameterData(int32 index) override {
            return index == 0 ? &queue : nullptr;
        }
        Vst::IParamValueQueue* PLUGIN_API addParameterData(const Vst::ParamID&, int32&) override { return nullptr; }
        tresult PLUGIN_API queryInterface(const TUID, void** obj) override {
            *obj = nullptr;
            return kNoInterface;
        }
        uint32 PLUGIN_API addRef() override { return 1; }
        uint32 PLUGIN_API release() override { return 1; }
    } changes;
    Bench bench(samples, samples);
    bench.data.inputParameterChanges = &changes;
    const vntl::test::AllocationProbe probe;
    ASSERT_EQ(bench.process(), kResultOk);
    EXPECT_EQ(probe.allocations(), 0u);

    const auto& w = bench.wrapper;
    constexpr int32 groups = samples / group;
    ASSERT_EQ(w.callCount, groups + 1);  // and the points after the last group start, once through
    for (int32 c = 0; c <= groups; ++c) {
        SCOPED_TRACE(c);
        const auto& call = w.calls[static_cast<size_t>(c)];
        EXPECT_EQ(call.samples, c < groups ? group : 0);
        // Group c starts at 32 c and takes the points after the last start up to it.
        const int32 first = c == 0 ? 0 : group * (c - 1) + 1, last = std::min(group * c, samples - 1);
        ASSERT_EQ(call.changes, last - first + 1);
        EXPECT_EQ(std::get<2>(call.points[0]), first);
        EXPECT_EQ(std::get<2>(call.points[static_cast<size_t>(call.changes - 1)]), last);
    }
}

// Each slice is timed where it starts; a time at the end of its range goes
// round, as the host's own count would, where the sum overflowed.
TEST(Vst3Processing, EachSliceIsTimedWhereItStarts) {
    constexpr int64 largest = std::numeric_limits<int64>::max();
    Bench bench(512, 1500);
    Vst::ProcessContext context{};
    context.projectTimeSamples = 1000;
    context.continousTimeSamples = largest - 600;
    bench.data.processContext = &context;
    ASSERT_EQ(bench.process(), kResultOk);
    ASSERT_EQ(bench.wrapper.callCount, 3);
    const int64 projectTimes[] = {1000, 1512, 2024};
    const int64 continuousTimes[] = {largest - 600, largest - 88, std::numeric_limits<int64>::min() + 423};
    for (size_t c = 0; c < 3; ++c) {
        EXPECT_EQ(bench.wrapper.calls[c].projectTime, projectTimes[c]) << c;
        EXPECT_EQ(bench.wrapper.calls[c].continuousTime, continuousTimes[c]) << c;
    }
}

// Points a careless host sends out of order or outside the block each come
// once, in the host's order: one going back in time with the points before
// it, those before the block at its start, those past it after it.
TEST(Vst3Processing, PointsOutOfOrderOrOutsideTheBlockComeOnce) {
    Bench bench(512, 1024);
    bench.in.add(1, {{-7, 0.1}, {700, 0.2}, {100, 0.3}, {5000, 0.4}});
    ASSERT_EQ(bench.process(), kResultOk);
    const std::vector<Seen> expected = {{512, 0.0f, {{1, 0, 0.1}}},
                                        {192, 512.0f, {}},
                                        {320, 704.0f, {{1, 0, 0.2}, {1, 0, 0.3}}},
                                        {0, -1.0f, {{1, 0, 0.4}}}};
    EXPECT_EQ(seen(bench.wrapper), expected);
}

using Applied = std::vector<std::pair<Vst::ParamID, Vst::ParamValue>>;

// What the wrapper applied in each of its calls.
std::vector<Applied> applied(const Wrapper& w) {
    std::vector<Applied> calls;
    for (int32 c = 0; c < w.callCount; ++c) {
        const auto& call = w.calls[static_cast<size_t>(c)];
        calls.emplace_back(call.applied.begin(), call.applied.begin() + call.appliedCount);
    }
    return calls;
}

// Points a careless host cannot give (its getPoint fails): each goes with the
// point before it, but never ends what a slice carries, since the framework
// applies a queue's last point only, and nothing when that one fails. Before,
// the value given just before such a point was lost, in a long block as in
// one whose changes are all due at its start or a call without audio; and a
// failing first point let
// the next one pass for a repeat of a value from another block (or another
// parameter's), applied at the block's start, before its offset.
TEST(Vst3Processing, APointTheHostCannotGiveLosesNoOther) {
    struct Point {
        int32 offset;
        Vst::ParamValue value;
        bool fails = false;
    };
    struct Case {
        const char* name;
        int32 samples;
        std::vector<Point> points;  // of parameter 1
        std::vector<Applied> expected;
        tresult result = kResultOk;
    };
    const std::vector<Case> cases = {
        {"after a point in a long block",
         4096,
         {{100, 0.8}, {110, 0.1, true}, {3000, 0.3}},
         {{}, {{1, 0.8}}, {{1, 0.3}}}},
        {"after a point due at the start", 512, {{0, 0.3}, {5, 0.9, true}}, {{{1, 0.3}}}},
        {"first, before a point with the value of another block",
         4096,
         {{0, 0.0, true}, {1000, 0.4}},
         {{}, {{1, 0.4}}}},
        {"in a call without audio", 0, {{0, 0.3}, {5, 0.9, true}}, {{{1, 0.3}}}},
        {"in a block of negative length", -5, {{0, 0.3}, {5, 0.9, true}}, {{{1, 0.3}}}, kInvalidArgument},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Bench bench(4096, std::max(c.samples, 0));
        // A block before, leaving 0.4 as another parameter's last value.
        bench.in.add(2, {{0, 0.4}});
        ASSERT_EQ(bench.process(), kResultOk);
        bench.data.numSamples = c.samples;
        bench.wrapper.callCount = 0;
        auto& queue = bench.in.queues[0];
        queue = {};
        queue.id = 1;
        for (const auto& point : c.points) {
            queue.points[static_cast<size_t>(queue.count)] = {point.offset, point.value};
            queue.failing[static_cast<size_t>(queue.count++)] = point.fails;
        }
        ASSERT_EQ(bench.process(), c.result);
        EXPECT_EQ(applied(bench.wrapper), c.expected);
    }
}

// Queues past those whose points are placed (a host sending more queues than
// the plug-in has parameters, for ids it does not know or one per point) go
// with the block's first slice as the host gave them, each applied once.
// Before, they were lost whenever the block was cut.
TEST(Vst3Processing, QueuesPastThoseItPlacesAreKept) {
    constexpr int32 queues = 70;
    Bench bench(4096, 4096);
    bench.in.add(1, {{1000, 0.5}});  // cuts the block
    for (Vst::ParamID id = 2; id <= queues; ++id) bench.in.add(id, {{0, id / 100.0}});
    ASSERT_EQ(bench.process(), kResultOk);
    Applied all;
    for (const auto& call : applied(bench.wrapper)) all.insert(all.end(), call.begin(), call.end());
    std::sort(all.begin(), all.end());
    Applied expected = {{1, 0.5}};
    for (Vst::ParamID id = 2; id <= queues; ++id) expected.emplace_back(id, id / 100.0);
    EXPECT_EQ(all, expected);
    // The first slice carries every queue due at its start, those past the placed ones included.
    EXPECT_EQ(bench.wrapper.calls[0].appliedCount, queues - 1);
}

// The wrapper reads every block as the sample size it was set up with: a
// long block whose own field says otherwise (64-bit, or a careless host's
// garbage) is cut all the same. Before, it passed uncut and overran the
// wrapper's buffers.
TEST(Vst3Processing, ABlockClaimingAnotherSampleSizeIsCutAllTheSame) {
    for (const int32 claimed : {int32{Vst::kSample64}, int32{7}}) {
        SCOPED_TRACE(claimed);
        Bench bench(512, 1024);
        bench.data.symbolicSampleSize = claimed;
        ASSERT_EQ(bench.process(), kResultOk);
        const auto& w = bench.wrapper;
        ASSERT_EQ(w.callCount, 2);
        EXPECT_EQ(w.calls[1].samples, 512);
        EXPECT_EQ(w.calls[1].firstInput, 512.0f);
    }
}

// The wrapper was called once, without audio, with the block's one change.
void expectChangesAlone(const Bench& bench, double value) {
    const auto& w = bench.wrapper;
    ASSERT_EQ(w.callCount, 1);
    EXPECT_EQ(w.calls[0].samples, 0);
    ASSERT_EQ(w.calls[0].changes, 1);
    EXPECT_EQ(std::get<2>(w.calls[0].points[0]), value);
}

// A block of a layout too wide to cut is silenced, and its parameter changes
// still reach the wrapper, in a call without audio. Before, they were lost.
TEST(Vst3Processing, ASilencedBlockKeepsItsChanges) {
    Bench bench(512, 1024);
    bench.in.add(1, {{900, 0.7}});
    std::array<float*, 9> wide{};
    for (auto& channel : wide) channel = bench.outPointers[0];
    bench.outBus.numChannels = 9;
    bench.outBus.channelBuffers32 = wide.data();
    ASSERT_EQ(bench.process(), kResultOk);
    expectChangesAlone(bench, 0.7);
    EXPECT_TRUE(std::all_of(bench.output[0].begin(), bench.output[0].end(), [](float x) { return x == 0.0f; }));
}

// A block of negative length reaches the wrapper as its changes alone and is
// refused. Before, the wrapper copied it with a size that wrapped round and
// corrupted the host's memory.
TEST(Vst3Processing, ANegativeLengthIsRefusedAndKeepsItsChanges) {
    for (const int32 length : {-5, std::numeric_limits<int32>::min()}) {
        SCOPED_TRACE(length);
        Bench bench(512, 64);
        bench.data.numSamples = length;
        bench.in.add(1, {{0, 0.7}});
        EXPECT_EQ(bench.process(), kInvalidArgument);
        expectChangesAlone(bench, 0.7);
    }
}

// A host that announces no length: the wrapper is set up for its own 1024,
// and longer blocks are cut at that. Before, the wrapper was set up for 0
// samples (or less) and blocks were cut in slices of one sample.
TEST(Vst3Processing, NoLengthAnnouncedIsTheWrappersOwn) {
    for (const int32 announced : {0, -5}) {
        SCOPED_TRACE(announced);
        Bench bench(announced, 3000);
        EXPECT_EQ(bench.wrapper.setUpWith, 1024);
        ASSERT_EQ(bench.process(), kResultOk);
        ASSERT_EQ(bench.wrapper.callCount, 3);
        EXPECT_EQ(bench.wrapper.calls[2].samples, 952);
    }
}

// A host that announces an absurd length: the wrapper is set up for 65,536
// samples, and longer blocks are cut at that. Before, the wrapper was set up
// for the announced length and failed to allocate its buffers.
TEST(Vst3Processing, AnAbsurdLengthAnnouncedIsCapped) {
    for (const int32 announced : {std::numeric_limits<int32>::max(), int32{1000000000}}) {
        SCOPED_TRACE(announced);
        Bench bench(announced, 70000);
        EXPECT_EQ(bench.wrapper.setUpWith, 65536);
        ASSERT_EQ(bench.process(), kResultOk);
        ASSERT_EQ(bench.wrapper.callCount, 2);
        EXPECT_EQ(bench.wrapper.calls[1].samples, 70000 - 65536);
    }
}

// Buses a careless host counts but does not give (a null array, a count
// below zero) reach the wrapper as none, the block's changes with them; the
// other way's buses go through. Before, the wrapper read them through a null
// or wild pointer and the host crashed.
TEST(Vst3Processing, BusesCountedButNotGivenAreNone) {
    struct Case {
        int32 inputs, outputs;  // the counts the host gives
        bool inputsGiven, outputsGiven;
        int32 inputsSeen, outputsSeen;  // what the wrapper sees
    };
    for (const auto& c : std::vector<Case>{{1, 1, false, true, 0, 1},
                                           {1, 1, true, false, 1, 0},
                                           {-1, 1, true, true, 0, 1},
                                           {1, -3, true, true, 1, 0},
                                           {1, 1, false, false, 0, 0}})
        for (const int32 samples : {512, 0}) {
            SCOPED_TRACE(testing::Message() << c.inputs << " " << c.outputs << " " << c.inputsGiven << " "
                                            << c.outputsGiven << " samples " << samples);
            Bench bench(512, 512);
            bench.data.numSamples = samples;
            bench.data.numInputs = c.inputs;
            bench.data.numOutputs = c.outputs;
            if (!c.inputsGiven) bench.data.inputs = nullptr;
            if (!c.outputsGiven) bench.data.outputs = nullptr;
            bench.in.add(1, {{0, 0.7}});
            EXPECT_EQ(bench.process(), kResultOk);
            const auto& w = bench.wrapper;
            ASSERT_EQ(w.callCount, 1);
            EXPECT_EQ(w.calls[0].inputBuses, c.inputsSeen);
            EXPECT_EQ(w.calls[0].outputBuses, c.outputsSeen);
            EXPECT_EQ(w.calls[0].outputChannels, c.outputsSeen > 0 ? 2 : 0);
            ASSERT_EQ(w.calls[0].changes, 1);
            EXPECT_EQ(std::get<2>(w.calls[0].points[0]), 0.7);
        }
}

// Bus arrangements the wrapper would read through a null pointer, or answer
// "false" for (which is the interface's kResultOk) when they name more buses
// than the plug-in has, are refused before they reach it; one the plug-in
// can have is the wrapper's to answer. Before, the first crashed the host and
// the others were taken as accepted.
TEST(Vst3Processing, ArrangementsThePluginCannotHaveAreRefused) {
    Vst::SpeakerArrangement one[] = {Vst::SpeakerArr::kStereo};
    Vst::SpeakerArrangement two[] = {Vst::SpeakerArr::kStereo, Vst::SpeakerArr::kStereo};
    struct Case {
        Vst::SpeakerArrangement* ins;
        int32 numIns;
        Vst::SpeakerArrangement* outs;
        int32 numOuts;
        tresult expected;
        bool passed;  // reached the wrapper
    };
    const std::vector<Case> cases = {{nullptr, 1, one, 1, kInvalidArgument, false},
                                     {one, 1, nullptr, 1, kInvalidArgument, false},
                                     {one, -1, one, 1, kInvalidArgument, false},
                                     {one, 1, one, -1, kInvalidArgument, false},
                                     {two, 2, one, 1, kResultFalse, false},
                                     {one, 1, two, 2, kResultFalse, false},
                                     {one, 1, one, 1, kResultOk, true},
                                     {nullptr, 0, one, 1, kResultOk, true}};
    for (size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(i);
        const auto& c = cases[i];
        Bench bench(512, 512);
        EXPECT_EQ(bench.processing.setBusArrangements(c.ins, c.numIns, c.outs, c.numOuts), c.expected);
        EXPECT_EQ(bench.wrapper.arrangementsPassed, c.passed ? 1 : 0);
    }
}

}  // namespace
