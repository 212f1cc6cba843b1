/*
 * Runs audio through a chain of half-band stages to the oversampled rate and back. `design` picks
 * the mode, which `up`, `down` and `measureLatency` all branch on, so it has to run before them.
 * In x4 the way down mirrors the way up, and both directions borrow the `halfway` buffer, whose
 * content matters only within one pass of a loop.
 */
#include "engine/dsp/resampler.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <numbers>

namespace vntl {

namespace {

constexpr double attenuationDb = 80.0;      // stopband of every stage
constexpr double passbandEdgeHz = 20000.0;  // every stage is flat up to here
constexpr int latencyImpulseLength = 4096;  // samples of the impulse the latency is measured with
constexpr double latencyProbeHz[] = {999.0, 1001.0};

double transitionWidth(double stageRate) {
    // The distance from 20 kHz to a quarter of the stage's rate, as a fraction of that rate. At 96
    // kHz it is 0.25 - 0.2083 = 0.0417. At 64 kHz the difference is negative, and the clamp gives
    // 0.01.
    return std::clamp(0.25 - passbandEdgeHz / stageRate, 0.01, 0.24);
}

}  // namespace

void Resampler::design(double hostRate) {
    oversamplingMode = hostRate <= 50000.0 ? 2 : hostRate <= 100000.0 ? 1 : 0;
    // Each width is taken at the higher rate of its stage. For a 48 kHz host the first is 0.0417
    // and the second, at 192 kHz, 0.1458.
    const double firstWidth = transitionWidth(2.0 * hostRate);
    const double secondWidth = transitionWidth(4.0 * hostRate);
    for (int c = 0; c < 2; ++c) {
        up2x[c].design(firstWidth, attenuationDb);
        down2x[c].design(firstWidth, attenuationDb);
        up4x[c].design(secondWidth, attenuationDb);
        down4x[c].design(secondWidth, attenuationDb);
    }
}

void Resampler::reset() noexcept {
    for (auto* stages : {&up2x, &up4x, &down4x, &down2x})
        for (Halfband& stage : *stages) stage.reset();
}

void Resampler::scaleDownMemory(double ratio) noexcept {
    // Input history, output history and held sample scale together. Leaving one out would mix two
    // loudness levels in the same filter.
    for (auto* stages : {&down4x, &down2x}) {
        for (Halfband& stage : *stages) {
            for (double& v : stage.downInput) v *= ratio;
            for (double& v : stage.downOutput) v *= ratio;
            stage.downHeld *= ratio;
        }
    }
}

// From the phase step between two close frequencies of the impulse response.
int Resampler::measureLatency(double hostRate) const {
    if (oversamplingMode == 0) return 0;
    // Working on copies leaves the running stages untouched. They are reset because copied memory
    // would ring into the impulse response.
    Halfband up2 = up2x[0], up4 = up4x[0], down4 = down4x[0], down2 = down2x[0];
    for (Halfband* stage : {&up2, &up4, &down4, &down2}) stage->reset();
    std::complex<double> spectrum[2];
    for (int i = 0; i < latencyImpulseLength; ++i) {
        const double x = i == 0 ? 1.0 : 0.0;
        double y;
        const auto [a, b] = up2.upsample(x);
        if (oversamplingMode == 1) {
            y = down2.downsample(a, b);
        } else {
            const auto [u0, u1] = up4.upsample(a);
            const auto [u2, u3] = up4.upsample(b);
            // The earlier pair first: the decimator keeps its second sample.
            const double first = down4.downsample(u0, u1);
            const double second = down4.downsample(u2, u3);
            y = down2.downsample(first, second);
        }
        // Adds this sample's term to the Fourier sum at each of the two probe frequencies.
        for (int f = 0; f < 2; ++f) {
            const double theta = -2.0 * std::numbers::pi * latencyProbeHz[f] * i / hostRate;
            spectrum[f] += y * std::complex<double>(std::cos(theta), std::sin(theta));
        }
    }
    // Dividing the spectra leaves only their phase difference. The probes are 2 Hz apart, or 4 pi
    // / hostRate radians per sample, so at 48 kHz a phase of -0.002618 means 10 samples.
    const double phi = std::arg(spectrum[1] / spectrum[0]);
    // A spectrum of zero makes the quotient NaN, which `lround` cannot turn into a meaningful
    // number.
    if (std::isnan(phi)) return 0;
    return std::max(0L, std::lround(-phi * hostRate / (4.0 * std::numbers::pi)));
}

void Resampler::up(int lanes, const LanePair* in, LanePair* out, int count) noexcept {
    switch (oversamplingMode) {
        case 0:
            std::copy_n(in, count, out);
            break;
        case 1:
            upsampleLanes(up2x[0], up2x[1], lanes, in, out, count);
            break;
        default:
            for (int done = 0; done < count; done += stretch) {
                // `halfway` holds 128 pairs, the doubled form of 64 host samples, so longer blocks
                // are cut up: 150 samples go as 64, 64 and 22.
                const int n = std::min(stretch, count - done);
                upsampleLanes(up2x[0], up2x[1], lanes, in + done, halfway.data(), n);
                upsampleLanes(up4x[0], up4x[1], lanes, halfway.data(), out + 4 * done, 2 * n);
            }
            break;
    }
}

void Resampler::down(int lanes, const LanePair* in, LanePair* out, int count) noexcept {
    switch (oversamplingMode) {
        case 0:
            std::copy_n(in, count, out);
            break;
        case 1:
            downsampleLanes(down2x[0], down2x[1], lanes, in, out, count);
            break;
        default:
            for (int done = 0; done < count; done += stretch) {
                const int n = std::min(stretch, count - done);
                // The count is in output pairs: 4n pairs come in, 2n land in `halfway`, and n go
                // out.
                downsampleLanes(down4x[0], down4x[1], lanes, in + 4 * done, halfway.data(), 2 * n);
                downsampleLanes(down2x[0], down2x[1], lanes, halfway.data(), out + done, n);
            }
            break;
    }
}

}  // namespace vntl
