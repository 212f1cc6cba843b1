/*
 * Runs four Halfband stages as an up and down sampling chain and shows that processing and reset
 * allocate nothing and that the calls are noexcept.
 */
#include "engine/dsp/halfband.h"

#include "tests/engine/realtime/allocation_counter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <utility>

namespace vntl {
namespace {

static_assert(noexcept(std::declval<Halfband&>().upsample(0.0)));
static_assert(noexcept(std::declval<Halfband&>().downsample(0.0, 0.0)));
static_assert(noexcept(std::declval<Halfband&>().reset()));

// The x4 chain of one channel at 48 kHz, run and reset as the audio thread does.
TEST(HalfbandRealtime, ProcessingAndResetAllocateNothing) {
    Halfband up2x, up4x, down4x, down2x;
    up2x.design(1.0 / 24.0, 80.0);  // preparation: allocates freely
    down2x.design(1.0 / 24.0, 80.0);
    // 20000 / 192000 is 0.104, which leaves about 0.146; the same formula at 96000 gives the 1/24
    // of the outer pair.
    up4x.design(0.25 - 20000.0 / 192000.0, 80.0);
    down4x.design(0.25 - 20000.0 / 192000.0, 80.0);

    const test::AllocationProbe probe;
    double sum = 0.0;
    for (int n = 0; n < 4096; ++n) {
        const auto [a, b] = up2x.upsample(std::sin(0.05 * n));
        const auto [u0, u1] = up4x.upsample(a);
        // Each outer output feeds the inner stage in time order, so one input becomes four
        // samples.
        const auto [u2, u3] = up4x.upsample(b);
        const double first = down4x.downsample(u0, u1);
        const double second = down4x.downsample(u2, u3);
        sum += down2x.downsample(first, second);
        if (n % 1024 == 1023)
            for (Halfband* stage : {&up2x, &up4x, &down4x, &down2x}) stage->reset();
    }
    const std::size_t allocations = probe.allocations();

    // A single NaN or infinite output would keep the sum non-finite.
    EXPECT_TRUE(std::isfinite(sum));
    EXPECT_EQ(allocations, 0u);
}

}  // namespace
}  // namespace vntl
