/*
 * Builds state-space matrices from a compiled network, discretises them and steps the result, and
 * shows that this path allocates nothing and is declared noexcept. The network, work area and both
 * matrix sets are allocated before the probe starts. The last test shows that the probe does
 * notice an allocation, without which a count of zero would prove nothing.
 */
#include "engine/simulation/state_space.h"

#include "tests/engine/realtime/allocation_counter.h"
#include "tests/engine/test_circuits.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <utility>

namespace vntl {
namespace {

static_assert(noexcept(stateSpaceMatrices(std::declval<const CompiledNetwork&>(),
                                          std::declval<const std::array<double, knobSlotCount>&>(),
                                          std::declval<StateSpaceWork&>(), std::declval<FixedStateSpace&>())));
static_assert(noexcept(discretise(FixedStateSpace{}, 1.0, std::declval<FixedStateSpace&>())));
static_assert(noexcept(stepStateSpace(FixedStateSpace{}, std::declval<StateVector&>(), 1.0)));

TEST(StateSpaceRealtime, BuildDiscretiseAndStepAllocateNothing) {
    const Schematic kit = test::equaliserKit();
    vntl::Setup setup = defaultSetup(kit);
    setup.source = 600.0;
    const auto network = compileNetwork(kit, setup);  // message thread: allocates freely
    ASSERT_TRUE(network->ok);
    auto work = std::make_unique<StateSpaceWork>();
    auto continuous = std::make_unique<FixedStateSpace>();
    auto discrete = std::make_unique<FixedStateSpace>();
    StateVector state{};

    const test::AllocationProbe probe;
    double sum = 0.0;
    bool ok = true;
    for (int rebuild = 0; rebuild < 32; ++rebuild) {
        std::array<double, knobSlotCount> knobs{};
        // The rotations run from 0 / 31 = 0 to 31 / 31 = 1, so both end stops are built.
        knobs.fill(rebuild / 31.0);
        ok = ok && stateSpaceMatrices(*network, knobs, *work, *continuous);
        ok = ok && discretise(*continuous, 192000.0, *discrete);
        // Each rebuild gets a unit impulse, while the state carries over from the previous
        // matrices.
        for (int t = 0; t < 32; ++t) sum += stepStateSpace(*discrete, state, t == 0 ? 1.0 : 0.0);
    }
    // Read before the assertions, so that nothing they allocate is counted.
    const std::size_t allocations = probe.allocations();

    EXPECT_TRUE(ok);
    EXPECT_TRUE(std::isfinite(sum));
    EXPECT_EQ(discrete->order, 5);
    EXPECT_EQ(allocations, 0u);
}

TEST(StateSpaceRealtime, TheCounterSeesAllocations) {
    const test::AllocationProbe probe;
    auto p = std::make_unique<int>(1);
    EXPECT_EQ(probe.allocations(), 1u);
}

}  // namespace
}  // namespace vntl
