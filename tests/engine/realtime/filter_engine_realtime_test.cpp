#include "engine/dsp/filter_engine.h"

#include "tests/engine/realtime/allocation_counter.h"
#include "tests/engine/test_circuits.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <limits>
#include <memory>
#include <thread>
#include <utility>
#include <vector>

namespace vntl {
namespace {

static_assert(noexcept(std::declval<FilterEngine&>().process(nullptr, 0, 0)));
static_assert(std::atomic<double>::is_always_lock_free);
static_assert(std::atomic<CompiledNetwork*>::is_always_lock_free);

constexpr int blockSize = 256;

// The kit at a few settings, with one refusal among them: what the message
// thread would compile while the user works.
std::vector<std::unique_ptr<CompiledNetwork>> someNetworks(const Schematic& kit, int count) {
    std::vector<std::unique_ptr<CompiledNetwork>> networks;
    for (int n = 0; n < count; ++n) {
        vntl::Setup setup = test::setupWith(kit, 600.0, 10000.0);
        setup.values[3] *= 1.0 + 0.1 * n;                             // R4
        setup.switches[static_cast<std::size_t>(n % 4)] = 1 + n % 6;  // a switch moves
        auto network = compileNetwork(kit, setup);
        if (n % 5 == 4) network->ok = false;  // refused
        networks.push_back(std::move(network));
    }
    return networks;
}

struct Block {
    std::vector<float> left, right;
    float* pointers[2];

    Block() : left(blockSize), right(blockSize), pointers{left.data(), right.data()} {}

    void fill(int n) {
        for (int i = 0; i < blockSize; ++i) {
            left[static_cast<std::size_t>(i)] = static_cast<float>(0.3 * std::sin(0.01 * (n * blockSize + i)));
            right[static_cast<std::size_t>(i)] = -left[static_cast<std::size_t>(i)];
        }
    }
};

// Processing with knobs, gain and bypass moving (non-finite values among
// them, and in the audio), adoption of accepted and refused networks, some
// with their own knobs and gain, the host's resets (which may come on the
// audio thread), and the message thread's release, all without one allocation.
TEST(FilterEngineRealtime, ProcessingAndAdoptionAllocateNothing) {
    const Schematic kit = test::equaliserKit();
    auto networks = someNetworks(kit, 24);
    auto engine = std::make_unique<FilterEngine>();
    engine->prepare(48000.0, 2);
    Block block;
    const double nan = std::numeric_limits<double>::quiet_NaN();

    const test::AllocationProbe probe;
    bool finite = true;
    for (int n = 0; n < 400; ++n) {
        if (n % 16 == 0 && !networks.empty()) {
            if (n % 32 == 0)
                engine->publishModel(std::move(networks.back()));
            else
                engine->publishModel(std::move(networks.back()), {0.1, 0.2, 0.3, 0.4, 0.5, 0.6}, -3.0 + n % 9);
            networks.pop_back();
        }
        if (n % 64 == 63) engine->freeRetiredModels();
        if (n % 90 == 89) engine->reset();
        engine->knobTarget[static_cast<std::size_t>(n % knobSlotCount)].exchange(n % 7 == 0 ? nan : (n % 10) / 9.0);
        engine->gainDb.exchange(n % 50 == 0 ? nan : -6.0 + n % 12);
        engine->bypass.exchange(n % 100 > 90);
        block.fill(n);
        if (n % 37 == 36) block.right[static_cast<std::size_t>(n % blockSize)] = static_cast<float>(nan);
        engine->process(block.pointers, 2, blockSize);
        for (float y : block.left) finite = finite && std::isfinite(y);
    }
    const std::size_t allocations = probe.allocations();

    EXPECT_TRUE(finite);
    EXPECT_EQ(allocations, 0u);
}

// A publisher replaces networks as fast as it can while the audio thread
// processes; run under ThreadSanitizer and AddressSanitizer. Every block
// allocated in the scenario is freed by its end, exactly once.
TEST(FilterEngineRealtime, HandOffSurvivesARacingPublisher) {
    const Schematic kit = test::equaliserKit();
    const auto prototypes = someNetworks(kit, 10);
    const std::size_t liveBefore = test::allocationCount() - test::deallocationCount();
    {
        auto engine = std::make_unique<FilterEngine>();
        engine->prepare(48000.0, 2);
        std::atomic<bool> stop{false};
        std::atomic<int> published{0};

        // Message thread: compiles (here: copies), publishes, frees the retired
        // networks now and then, and reads the switch positions.
        std::thread publisher([&] {
            int n = 0;
            while (!stop.load()) {
                engine->publishModel(
                    std::make_unique<CompiledNetwork>(*prototypes[static_cast<std::size_t>(n) % prototypes.size()]));
                if (n % 8 == 0) engine->freeRetiredModels();
                if (engine->modelSwitchPositions()[0] < 0) break;
                ++n;
                published.store(n);
            }
        });

        // Audio thread: the test's own.
        Block block;
        bool finite = true;
        const auto start = std::chrono::steady_clock::now();
        for (int n = 0;
             published.load() < 2000 || std::chrono::steady_clock::now() - start < std::chrono::milliseconds(200);
             ++n) {
            engine->knobTarget[3].exchange((n % 100) / 99.0);
            block.fill(n);
            engine->process(block.pointers, 2, blockSize);
            for (float y : block.right) finite = finite && std::isfinite(y);
        }
        stop.store(true);
        publisher.join();
        EXPECT_TRUE(finite);
        EXPECT_GE(published.load(), 2000);
        engine->freeRetiredModels();
    }  // the engine frees what it still holds
    EXPECT_EQ(test::allocationCount() - test::deallocationCount(), liveBefore);
}

}  // namespace
}  // namespace vntl
