#pragma once

// The filter engine's oversampler: per channel, half-band stages from the host
// rate to twice it and on to four times, and back, both channels at once
// through the stereo kernels. Four times up to 50 kHz, twice up to 100 kHz,
// once above: at the usual host rates (44.1 to 192 kHz) the model runs at
// 176.4 kHz or more.

#include "engine/dsp/filter_kernel.h"
#include "engine/dsp/halfband.h"

#include <array>

namespace vntl {

class Resampler {
public:
    // Chooses the oversampling for the host rate (Hz) and designs every stage:
    // each stage's passband ends at 20 kHz, 80 dB below in its stopband. All
    // four stages are designed whatever the oversampling. Allocates:
    // preparation only.
    void design(double hostRate);

    // Clears every stage's memory. Allocates nothing.
    void reset() noexcept;

    // Scales the memory of the way down, as if what went down so far had been
    // `ratio` times as loud. Allocates nothing.
    void scaleDownMemory(double ratio) noexcept;

    int mode() const noexcept { return oversamplingMode; }  // 0: x1, 1: x2, 2: x4
    int factor() const noexcept { return 1 << oversamplingMode; }

    // Delay of the chain in host samples: its group delay at 1 kHz, measured
    // on fresh copies of channel 0's stages.
    int measureLatency(double hostRate) const;

    // audio thread: `count` host samples of `in` to factor() x `count`
    // oversampled samples of `out`, and back. `lanes` is 1 or 2, as for the
    // kernels.
    void up(int lanes, const LanePair* in, LanePair* out, int count) noexcept;
    void down(int lanes, const LanePair* in, LanePair* out, int count) noexcept;

    std::array<Halfband, 2> up2x, up4x, down4x, down2x;  // per channel

private:
    int oversamplingMode = 2;
    // Between the two stages of x4, a stretch of this many host samples at a time.
    static constexpr int stretch = 64;
    std::array<LanePair, 2 * stretch> halfway{};
};

}  // namespace vntl
