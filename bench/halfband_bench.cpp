/*
 * Times a 4x resampling round trip on stereo blocks of 32 to 4096 frames: each channel runs
 * through its own Chain of four half-band stages, and the result overwrites the buffer that feeds
 * the next iteration.
 */
#include "engine/dsp/halfband.h"

#include <benchmark/benchmark.h>

#include <array>
#include <cmath>
#include <cstddef>
#include <vector>

namespace {

constexpr double hostRate = 48000.0;  // Hz; runs the x4 path
constexpr double attenuationDb = 80.0;
constexpr int stereo = 2;

// The filter engine's resampling chain for one channel, without the model
// step: host rate to 2x to 4x and back, sample by sample.
struct Chain {
    vntl::Halfband up2x, up4x, down4x, down2x;

    Chain() {
        // Widths are fractions of a stage's higher rate, from 20 kHz up to a quarter of it: 0.25 -
        // 20000/96000 = 0.042 for the 2x stages, a wider 0.25 - 20000/192000 = 0.146 for the 4x
        // ones.
        const double firstWidth = 0.25 - 20000.0 / (2.0 * hostRate);
        const double secondWidth = 0.25 - 20000.0 / (4.0 * hostRate);
        up2x.design(firstWidth, attenuationDb);
        down2x.design(firstWidth, attenuationDb);
        up4x.design(secondWidth, attenuationDb);
        down4x.design(secondWidth, attenuationDb);
    }

    double process(double x) noexcept {
        const auto [a, b] = up2x.upsample(x);
        // Both 2x samples use the same up4x, a before b, to keep its input in time order.
        const auto [u0, u1] = up4x.upsample(a);
        const auto [u2, u3] = up4x.upsample(b);
        const double first = down4x.downsample(u0, u1);
        const double second = down4x.downsample(u2, u3);
        return down2x.downsample(first, second);
    }
};

void stereoChain4x(benchmark::State& state) {
    const auto blockSize = static_cast<std::size_t>(state.range(0));
    std::array<std::vector<float>, stereo> buffer;
    for (int c = 0; c < stereo; ++c) {
        buffer[c].resize(blockSize);
        for (std::size_t i = 0; i < blockSize; ++i)
            buffer[c][i] = static_cast<float>(0.5 * std::sin(0.01 * static_cast<double>(i) + c));
    }
    std::array<Chain, stereo> chains;

    for (auto _ : state) {
        for (int c = 0; c < stereo; ++c) {
            for (float& sample : buffer[c]) sample = static_cast<float>(chains[c].process(sample));
            benchmark::DoNotOptimize(buffer[c].data());
        }
        benchmark::ClobberMemory();
    }
    // A frame counts once for both channels: a block of 32 adds 32 items, though 64 samples are
    // processed.
    state.SetItemsProcessed(state.iterations() * static_cast<long long>(blockSize));  // host sample frames
}
BENCHMARK(stereoChain4x)->Arg(32)->Arg(128)->Arg(512)->Arg(4096);

}  // namespace
