#pragma once

// One 2:1 resampling stage of the oversampler: a polyphase IIR half-band
// filter of two branches of cascaded first-order allpass sections, usable as
// an interpolator (one sample in, two out) or a decimator (two in, one out).

#include <utility>
#include <vector>

namespace vntl {

// Allpass coefficients of an elliptic half-band filter. `transitionWidth` is a
// fraction of the stage's higher sample rate (below 0.25), centred on a
// quarter of that rate; `attenuationDb` is the stopband attenuation. The
// coefficients come out increasing between 0 and 1; even-indexed ones belong
// to branch 0, odd-indexed ones to branch 1. Message thread (preparation).
std::vector<double> designHalfband(double transitionWidth, double attenuationDb);

class Halfband {
public:
    // Stores the design, sizes and zeroes the state. Allocates: preparation only.
    void design(double transitionWidth, double attenuationDb);

    // Clears all state; the coefficients stay. Allocates nothing.
    void reset() noexcept;

    // audio thread: one input sample to two output samples (earlier first).
    std::pair<double, double> upsample(double x) noexcept;

    // audio thread: two input samples (`first` the earlier) to one output sample.
    double downsample(double first, double second) noexcept;

    std::vector<double> coefficients;
    // Interpolator and decimator keep separate state so that the two
    // directions never disturb each other; per section, previous in and out.
    std::vector<double> upInput;
    std::vector<double> upOutput;
    std::vector<double> downInput;
    std::vector<double> downOutput;
    double downHeld = 0.0;  // the decimator's second sample of the previous pair
};

}  // namespace vntl
