// The frequency worker under a real second thread. The tests of its slots
// replace the computation by one the test holds and releases, so that what
// is computed, and when, does not depend on timing. Meant for
// ThreadSanitizer too (the FrequencyWorker tests).

#include "ui/views/FrequencyWorker.h"

#include "engine/simulation/control_effect.h"
#include "engine/simulation/switch_frequency.h"
#include "plugin/VantrelProcessor.h"

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

namespace {

// Returns null when no id matches, so a test asserts the result before using it. The returned
// pointer shares ownership and keeps the schematic alive once the list is gone.
std::shared_ptr<const vntl::Schematic> builtin(const std::string& id) {
    for (const auto& s : VantrelProcessor::loadBuiltinSchematics())
        if (s->id == id) return s;
    return nullptr;
}

// --- computePositionFrequencies --------------------------------------------------------

TEST(PositionFrequencies, OneListPerSwitchSlotAndOneFlagPerControl) {
    const auto kit = builtin("vantrel-kit");
    ASSERT_NE(kit, nullptr);
    auto setup = vntl::defaultSetup(*kit);
    setup.knobs[0] = 0.7;  // the frequencies keep the knobs at their defaults all the same
    const auto result = computePositionFrequencies(*kit, setup);

    ASSERT_EQ(result.positions.size(), 5u);
    EXPECT_EQ(result.effective, vntl::effectiveControls(*kit, setup));
    for (int slot = 0; slot < 5; ++slot) {
        const auto& list = result.positions[static_cast<size_t>(slot)];
        // A negative control means that no switch sits in this slot. Its list must still be there,
        // only empty, so that an index into positions stays a slot number.
        const int control = kit->controlForSwitchSlot(slot);
        if (control < 0) {
            EXPECT_TRUE(list.empty()) << "slot " << slot << " has no switch";
            continue;
        }
        ASSERT_EQ(static_cast<int>(list.size()), kit->controls[static_cast<size_t>(control)].positionCount);
        // Positions count from 1 and the list from 0: position 1 is list[0]. The values are
        // compared exactly, since the list must hold the same double that a single call gives.
        for (int p = 1; p <= static_cast<int>(list.size()); ++p) {
            EXPECT_EQ(list[static_cast<size_t>(p - 1)], vntl::switchPositionFrequency(*kit, setup, slot, p))
                << "slot " << slot << " position " << p;
            EXPECT_GT(list[static_cast<size_t>(p - 1)], 0.0);
        }
    }
}

TEST(PositionFrequencies, SchematicWithoutSwitchesGivesFiveEmptyLists) {
    vntl::Schematic none;
    const auto result = computePositionFrequencies(none, vntl::defaultSetup(none));
    EXPECT_EQ(result.positions, std::vector<std::vector<double>>(5));
    EXPECT_TRUE(result.effective.empty());
}

// A stop request is seen before each switch position: the computation gives
// up at once, with nothing to show.
TEST(PositionFrequencies, GivesUpBetweenPositionsWhenAskedToStop) {
    const auto kit = builtin("vantrel-kit");
    const auto setup = vntl::defaultSetup(*kit);
    // With stopAt 1 the first question is already answered with a stop, before any position; with
    // 2 one position goes by first, with 5 four. As asked ends equal to stopAt, nobody asks again
    // after the stop.
    for (const int stopAt : {1, 2, 5}) {
        int asked = 0;
        const auto result = computePositionFrequencies(*kit, setup, [&] { return ++asked >= stopAt; });
        EXPECT_FALSE(result.has_value()) << stopAt;
        EXPECT_EQ(asked, stopAt) << "no position computed after the stop";
    }
    // This predicate counts its calls and stays false, so the computation runs to its end. More
    // than five questions for five slots shows that it asks per position and not just per slot.
    int asked = 0;
    EXPECT_TRUE(computePositionFrequencies(*kit, setup, [&] { return ++asked < 0; }).has_value());
    EXPECT_GT(asked, 5);
}

// --- the worker's slots ------------------------------------------------------------------

// A computation that the test drives: it records the request it was given
// (the Setup's source carries the request id), says it started, and finishes
// only when released or asked to stop.
class HeldComputation {
public:
    // The function returned captures this, so the HeldComputation must outlive the worker that
    // runs it. The tests declare it before the worker for that reason: locals are destroyed in
    // reverse order.
    ui::FrequencyWorker::Computation function() {
        return [this](const vntl::Schematic&, const vntl::Setup& setup,
                      const StopCheck& stop) -> std::optional<PositionFrequencies> {
            const int id = static_cast<int>(setup.source);
            std::unique_lock<std::mutex> held(mutex);
            started.push_back(id);
            changed.notify_all();
            // Both counts only grow, so the nth computation waits for the nth release. The first
            // start makes 1 and waits while released is 0; one release lets it through, and the
            // second start makes 2 and waits again.
            while (released < static_cast<int>(started.size())) {
                if (stop()) {
                    ++stopped;
                    return std::nullopt;
                }
                // A stop request does not notify this condition variable, so the wait ends after 2
                // ms at the latest and the loop asks again. The mutex is free meanwhile, which
                // lets release() and startedIds() in.
                changed.wait_for(held, std::chrono::milliseconds(2));
            }
            PositionFrequencies out;
            out.positions = {{static_cast<double>(id)}, {}, {}, {}, {}};
            return out;
        };
    }
    // Counts the starts since construction, not since the call: waiting for 2 returns at once when
    // two computations have already started.
    void waitUntilStarted(size_t count) {
        std::unique_lock<std::mutex> held(mutex);
        changed.wait(held, [&] { return started.size() >= count; });
    }
    void release() {
        const std::lock_guard<std::mutex> held(mutex);
        ++released;
        changed.notify_all();
    }
    std::vector<int> startedIds() {
        const std::lock_guard<std::mutex> held(mutex);
        return started;
    }

    // Atomic because the tests read it without taking the mutex.
    std::atomic<int> stopped{0};

private:
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<int> started;
    int released = 0;
};

vntl::Setup tagged(int id) {
    vntl::Setup setup;
    setup.source = id;
    return setup;
}

// Polls as the editor's timer would.
std::optional<FrequencyResult> waitForResult(ui::FrequencyWorker& worker) {
    // About five seconds at least, then nothing: a missing answer fails the test instead of
    // hanging it.
    for (int i = 0; i < 5000; ++i) {
        if (auto result = worker.takeResult()) return result;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return std::nullopt;
}

TEST(FrequencyWorker, OnlyTheNewestWaitingRequestIsComputed) {
    const auto schematic = std::make_shared<const vntl::Schematic>();
    HeldComputation computation;
    ui::FrequencyWorker worker(computation.function());
    worker.startThread(juce::Thread::Priority::low);
    EXPECT_FALSE(worker.takeResult().has_value());
    EXPECT_TRUE(worker.caughtUp()) << "nothing asked yet";

    // The id travels twice: in the Setup, where the held computation reads it, and as the
    // request's own id, which comes back with the result. A mix-up of the two would show.
    worker.post(schematic, tagged(4), 4);
    computation.waitUntilStarted(1);
    EXPECT_FALSE(worker.caughtUp()) << "computing";
    for (const int id : {5, 6, 7}) worker.post(schematic, tagged(id), id);
    computation.release();  // 4 finishes; 7 starts at once, without waiting for a wake-up
    // The second start also tells that result 4 is stored, since one thread does both in turn.
    // That is why takeResult() below needs no polling.
    computation.waitUntilStarted(2);

    // Result 4 is stale: the editor, whose newest id is 7, drops it.
    auto first = worker.takeResult();
    ASSERT_TRUE(first.has_value());
    EXPECT_EQ(first->id, 4);
    EXPECT_EQ(first->frequencies.positions[0], std::vector<double>{4.0});
    EXPECT_FALSE(worker.takeResult().has_value()) << "taken once";
    EXPECT_FALSE(worker.caughtUp()) << "7 is still to answer";

    computation.release();
    // No further start follows to signal that 7 is stored, so this result has to be polled for.
    const auto second = waitForResult(worker);
    ASSERT_TRUE(second.has_value());
    EXPECT_TRUE(worker.caughtUp());
    EXPECT_EQ(second->id, 7);
    EXPECT_EQ(second->frequencies.positions[0], std::vector<double>{7.0});
    EXPECT_EQ(computation.startedIds(), (std::vector<int>{4, 7}));
}

TEST(FrequencyWorker, AnUncollectedResultIsReplacedByTheNext) {
    const auto schematic = std::make_shared<const vntl::Schematic>();
    HeldComputation computation;
    ui::FrequencyWorker worker(computation.function());
    worker.startThread(juce::Thread::Priority::low);
    worker.post(schematic, tagged(1), 1);
    computation.waitUntilStarted(1);
    worker.post(schematic, tagged(2), 2);
    computation.release();
    computation.waitUntilStarted(2);
    worker.post(schematic, tagged(3), 3);
    computation.release();
    // 3 started, so 2 was stored before: over 1, which nobody collected.
    computation.waitUntilStarted(3);
    const auto result = worker.takeResult();
    ASSERT_TRUE(result.has_value());
    EXPECT_EQ(result->id, 2);
    EXPECT_FALSE(worker.takeResult().has_value());
    // Lets 3 finish by itself; otherwise the stop request at the worker's destruction would have
    // to end it.
    computation.release();
}

TEST(FrequencyWorker, StopsPromptlyWhateverItIsDoing) {
    struct Case {
        const char* name;
        bool start;
        int requests;  // posted before the destruction
    };
    const Case cases[] = {
        {"never started", false, 1},
        {"asleep", true, 0},
        {"computing, with a request waiting", true, 2},
    };
    for (const auto& c : cases) {
        auto schematic = std::make_shared<const vntl::Schematic>();
        HeldComputation computation;
        {
            // Never released: the computation ends only by the stop request.
            ui::FrequencyWorker worker(computation.function());
            if (c.start) worker.startThread(juce::Thread::Priority::low);
            for (int id = 1; id <= c.requests; ++id) worker.post(schematic, tagged(id), id);
            // Makes the destruction fall within a running computation. Without a thread or a
            // request nothing would ever start, and this wait would not return.
            if (c.start && c.requests > 0) computation.waitUntilStarted(1);
        }
        // Two requests still give one start and one stop: either 2 replaced 1 before the thread
        // took it, or 1 was computing and 2 was dropped while it waited.
        EXPECT_EQ(computation.stopped.load(), c.start && c.requests > 0 ? 1 : 0) << c.name;
        EXPECT_EQ(computation.startedIds().size(), c.start && c.requests > 0 ? 1u : 0u) << c.name;
        // Nothing of the worker keeps the schematic alive.
        EXPECT_EQ(schematic.use_count(), 1) << c.name;
    }
}

TEST(FrequencyWorker, ComputesTheKitAndLetsItGoWhenStoppedMidway) {
    const auto kit = builtin("vantrel-kit");
    ASSERT_NE(kit, nullptr);
    const auto setup = vntl::defaultSetup(*kit);
    {
        // Built without a computation of its own, the worker runs the real one, so its answer can
        // be compared with a direct call.
        ui::FrequencyWorker worker;
        worker.startThread(juce::Thread::Priority::low);
        worker.post(kit, setup, 1);
        const auto result = waitForResult(worker);
        ASSERT_TRUE(result.has_value());
        EXPECT_EQ(result->id, 1);
        EXPECT_EQ(result->frequencies.positions, computePositionFrequencies(*kit, setup).positions);
    }
    // Declared outside the scope below because the worker's thread writes to it until the worker
    // is destroyed.
    std::atomic<bool> started{false};
    {
        ui::FrequencyWorker worker([&](const vntl::Schematic& s, const vntl::Setup& u, const StopCheck& stop) {
            started = true;
            return computePositionFrequencies(s, u, stop);
        });
        worker.startThread(juce::Thread::Priority::low);
        worker.post(kit, setup, 2);
        while (!started) std::this_thread::yield();
    }
    // The worker ended with a request in progress. A count of 1 shows that neither its thread nor
    // its slots still hold the kit.
    EXPECT_EQ(kit.use_count(), 1);
}

TEST(FrequencyWorker, ARequestWithoutSchematicIsAnsweredEmpty) {
    ui::FrequencyWorker worker;
    worker.startThread(juce::Thread::Priority::low);
    // A null schematic must still give an answer with its id, or whoever polls for request 3 would
    // wait in vain.
    worker.post(nullptr, vntl::Setup{}, 3);
    const auto result = waitForResult(worker);
    ASSERT_TRUE(result.has_value());
    EXPECT_EQ(result->id, 3);
    EXPECT_EQ(result->frequencies.positions, std::vector<std::vector<double>>(5));
}

}  // namespace
