#include "engine/dsp/halfband.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>
#include <vector>

namespace vntl {
namespace {

constexpr double pi = std::numbers::pi;
constexpr double attenuationDb = 80.0;

// The widths the filter engine designs with: passband to 20 kHz, transition
// centred on a quarter of the stage's higher rate.
double firstStageWidth(double hostRate) {
    return std::clamp(0.25 - 20000.0 / (2.0 * hostRate), 0.01, 0.24);
}
double secondStageWidth(double hostRate) {
    return std::clamp(0.25 - 20000.0 / (4.0 * hostRate), 0.01, 0.24);
}

// Amplitude of the sinusoid of `cyclesPerSample` that best fits `y` (least
// squares on cosine and sine), independent of the window length.
double sineAmplitude(const std::vector<double>& y, double cyclesPerSample) {
    double cc = 0, ss = 0, cs = 0, yc = 0, ys = 0;
    for (std::size_t n = 0; n < y.size(); ++n) {
        const double c = std::cos(2 * pi * cyclesPerSample * static_cast<double>(n));
        const double s = std::sin(2 * pi * cyclesPerSample * static_cast<double>(n));
        cc += c * c, ss += s * s, cs += c * s, yc += y[n] * c, ys += y[n] * s;
    }
    const double det = cc * ss - cs * cs;
    return std::hypot((yc * ss - ys * cs) / det, (ys * cc - yc * cs) / det);
}

TEST(HalfbandDesign, CoefficientsMatchReferenceValues) {
    const std::vector<double> wide = designHalfband(0.24, attenuationDb);
    ASSERT_EQ(wide.size(), 3u);
    EXPECT_NEAR(wide[0], 0.072113, 5e-7);
    EXPECT_NEAR(wide[1], 0.290350, 5e-7);
    EXPECT_NEAR(wide[2], 0.689012, 5e-7);

    // The 48 kHz first stage: 0.25 - 20000 / 96000 is exactly 1/24.
    const std::vector<double> narrow = designHalfband(1.0 / 24.0, attenuationDb);
    ASSERT_EQ(narrow.size(), 7u);
    EXPECT_NEAR(narrow.front(), 0.050661, 5e-7);
    EXPECT_NEAR(narrow.back(), 0.941513, 5e-7);
}

// Every width the engine can use: the coefficient count, coefficients rising
// inside (0, 1), and the attenuation measured through the decimator over the
// whole stopband (from a quarter of the rate plus half the width to the Nyquist rate).
TEST(HalfbandDesign, OrderAndStopbandForEngineWidths) {
    struct Case {
        double width;
        std::size_t count;
    };
    const Case cases[] = {
        {0.01, 10},                    // clamp, host rates below 41666.7 Hz
        {firstStageWidth(44100), 8},   // 0.0232
        {firstStageWidth(48000), 7},   // 1/24
        {secondStageWidth(44100), 4},  // 0.1366
        {secondStageWidth(48000), 4},  // 0.1458, also 96 kHz first stage
        {0.24, 3},                     // clamp
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.width);
        const std::vector<double> coefficients = designHalfband(c.width, attenuationDb);
        ASSERT_EQ(coefficients.size(), c.count);
        EXPECT_GT(coefficients.front(), 0.0);
        EXPECT_LT(coefficients.back(), 1.0);
        EXPECT_TRUE(std::is_sorted(coefficients.begin(), coefficients.end()));

        const double edge = 0.25 + c.width / 2.0;  // cycles per input sample of the decimator
        double worstDb = -1000.0;
        for (int step = 0; step <= 40; ++step) {
            const double f = edge + (0.495 - edge) * step / 40.0;
            Halfband stage;
            stage.design(c.width, attenuationDb);
            constexpr int settle = 2048;
            constexpr int measured = 2048;
            std::vector<double> out;
            for (int n = 0; n < settle + measured; ++n) {
                const double y = stage.downsample(std::cos(2 * pi * f * 2 * n), std::cos(2 * pi * f * (2 * n + 1)));
                if (n >= settle) out.push_back(y);
            }
            // The decimated tone folds to 1 - 2f cycles per output sample.
            worstDb = std::max(worstDb, 20.0 * std::log10(sineAmplitude(out, 1.0 - 2.0 * f)));
        }
        EXPECT_LE(worstDb, -attenuationDb);
    }
}

// The engine's x4 chain at the host rates that use it: host rate to 2x to 4x
// and back, measured with steady sines up to 20 kHz.
TEST(Halfband, EngineChainIsFlatTo20kHz) {
    for (const double hostRate : {44100.0, 48000.0}) {
        SCOPED_TRACE(hostRate);
        Halfband up2x, up4x, down4x, down2x;
        up2x.design(firstStageWidth(hostRate), attenuationDb);
        down2x.design(firstStageWidth(hostRate), attenuationDb);
        up4x.design(secondStageWidth(hostRate), attenuationDb);
        down4x.design(secondStageWidth(hostRate), attenuationDb);

        double worstDb = 0.0;
        double worstHz = 0.0;
        for (double hz = 20.0; hz <= 20000.0; hz += (hz < 1000.0 ? 20.0 : 500.0)) {
            for (Halfband* stage : {&up2x, &up4x, &down4x, &down2x}) stage->reset();
            constexpr int settle = 4096;
            constexpr int measured = 8192;
            std::vector<double> out;
            for (int n = 0; n < settle + measured; ++n) {
                const auto [a, b] = up2x.upsample(std::sin(2 * pi * hz * n / hostRate));
                const auto [u0, u1] = up4x.upsample(a);
                const auto [u2, u3] = up4x.upsample(b);
                // Decimate in time order: the earlier pair first.
                const double first = down4x.downsample(u0, u1);
                const double second = down4x.downsample(u2, u3);
                const double y = down2x.downsample(first, second);
                if (n >= settle) out.push_back(y);
            }
            const double db = 20.0 * std::log10(sineAmplitude(out, hz / hostRate));
            if (std::abs(db) > std::abs(worstDb)) worstDb = db, worstHz = hz;
        }
        EXPECT_LT(std::abs(worstDb), 0.01) << "at " << worstHz << " Hz";
    }
}

TEST(Halfband, ImpulseThroughUpAndDownKeepsUnityGain) {
    Halfband up, down;
    up.design(1.0 / 24.0, attenuationDb);
    down.design(1.0 / 24.0, attenuationDb);
    std::vector<double> out;
    for (int n = 0; n < 4096; ++n) {
        const auto [a, b] = up.upsample(n == 0 ? 1.0 : 0.0);
        out.push_back(down.downsample(a, b));
    }
    const auto peak =
        std::max_element(out.begin(), out.end(), [](double x, double y) { return std::abs(x) < std::abs(y); });
    EXPECT_EQ(peak - out.begin(), 4);
    double sum = 0.0;
    for (double y : out) sum += y;
    EXPECT_NEAR(sum, 1.0, 1e-9);
}

// A non-finite sample poisons the recursive state for good; reset must bring
// the stage back to exactly a freshly designed one, in both directions.
TEST(Halfband, ResetClearsStatePoisonedByNaN) {
    Halfband used, fresh;
    used.design(1.0 / 24.0, attenuationDb);
    fresh.design(1.0 / 24.0, attenuationDb);

    const double nan = std::numeric_limits<double>::quiet_NaN();
    used.upsample(nan);
    used.downsample(0.5, nan);
    used.downsample(nan, 0.25);
    for (int n = 0; n < 100; ++n) used.downsample(0.0, 0.0), used.upsample(0.0);
    EXPECT_TRUE(std::isnan(used.upsample(0.0).first));
    EXPECT_TRUE(std::isnan(used.downsample(0.0, 0.0)));

    used.reset();
    EXPECT_EQ(used.coefficients, fresh.coefficients);
    for (int n = 0; n < 64; ++n) {
        const double x = std::sin(0.3 * n) + (n == 5 ? 1.0 : 0.0);
        EXPECT_EQ(used.upsample(x), fresh.upsample(x));
        EXPECT_EQ(used.downsample(x, -x), fresh.downsample(x, -x));
    }
}

TEST(Halfband, StageWithoutCoefficientsPassesAndAverages) {
    Halfband stage;
    EXPECT_EQ(stage.upsample(0.75), std::make_pair(0.75, 0.75));
    EXPECT_EQ(stage.downsample(1.0, 3.0), 0.5);  // (1 + held 0) / 2
    EXPECT_EQ(stage.downsample(5.0, 7.0), 4.0);  // (5 + held 3) / 2
}

}  // namespace
}  // namespace vntl
