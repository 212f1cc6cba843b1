#include "engine/dsp/halfband.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

namespace vntl {

namespace {

// Terms of the nome series below this no longer change a double result.
constexpr double seriesTolerance = 1e-30;

// Runs one allpass section (a + z^-1) / (1 + a z^-1) on `value` in place.
inline void allpass(double a, double& value, double& previousInput, double& previousOutput) noexcept {
    const double y = a * (value - previousOutput) + previousInput;
    previousInput = value;
    previousOutput = y;
    value = y;
}

// Even sections feed branch 0, odd ones branch 1; each branch is the cascade
// of its own sections, so walking them in order is enough.
inline void runBranches(const std::vector<double>& coefficients, std::vector<double>& inputs,
                        std::vector<double>& outputs, double& branch0, double& branch1) noexcept {
    const std::size_t n = coefficients.size();
    std::size_t i = 0;
    for (; i + 1 < n; i += 2) {
        allpass(coefficients[i], branch0, inputs[i], outputs[i]);
        allpass(coefficients[i + 1], branch1, inputs[i + 1], outputs[i + 1]);
    }
    if (i < n) allpass(coefficients[i], branch0, inputs[i], outputs[i]);
}

// The order N of the filter: odd, at least 3.
int filterOrder(double attenuationDb, double nome) {
    double a = std::pow(10.0, -attenuationDb / 10.0);
    a = a / (1.0 - a);
    const double g = std::ceil(std::log(a * a / 16.0) / std::log(nome));
    // A degenerate width or attenuation leaves no usable order: fall back to the smallest filter.
    if (!(g >= 0.0 && g < static_cast<double>(std::numeric_limits<int>::max() - 1))) return 3;
    int order = static_cast<int>(g);
    if (order % 2 == 0) ++order;
    return std::max(order, 3);
}

}  // namespace

std::vector<double> designHalfband(double transitionWidth, double attenuationDb) {
    constexpr double pi = std::numbers::pi;
    const double t = std::tan((1.0 - 2.0 * transitionWidth) * pi / 4.0);
    const double k = t * t;
    const double kPrime = std::pow(1.0 - k * k, 0.25);
    const double e = 0.5 * (1.0 - kPrime) / (1.0 + kPrime);
    const double e4 = e * e * e * e;
    const double q = e * (1.0 + e4 * (2.0 + e4 * (15.0 + 150.0 * e4)));

    const int order = filterOrder(attenuationDb, q);
    const int count = (order - 1) / 2;
    std::vector<double> coefficients(static_cast<std::size_t>(count));
    for (int c = 1; c <= count; ++c) {
        // Series stop after the first negligible term; written as "greater than"
        // so that a NaN term ends them too.
        double num = 0.0;
        double term = 0.0;
        int r = 0;
        do {
            const double sign = (r % 2 == 0) ? 1.0 : -1.0;
            term = sign * std::pow(q, static_cast<double>(r) * (r + 1)) * std::sin((2 * r + 1) * c * pi / order);
            num += term;
            ++r;
        } while (std::abs(term) > seriesTolerance);
        num *= std::pow(q, 0.25);

        double den = 0.5;
        int s = 1;
        do {
            const double sign = (s % 2 == 0) ? 1.0 : -1.0;
            term = sign * std::pow(q, static_cast<double>(s) * s) * std::cos(2.0 * c * s * pi / order);
            den += term;
            ++s;
        } while (std::abs(term) > seriesTolerance);

        const double ratio = num / den;
        const double ww = ratio * ratio;
        const double x = std::sqrt((1.0 - ww / k) * (1.0 - ww * k)) / (1.0 + ww);
        coefficients[static_cast<std::size_t>(c - 1)] = (1.0 - x) / (1.0 + x);
    }
    return coefficients;
}

void Halfband::design(double transitionWidth, double attenuationDb) {
    coefficients = designHalfband(transitionWidth, attenuationDb);
    const std::size_t n = coefficients.size();
    upInput.assign(n, 0.0);
    upOutput.assign(n, 0.0);
    downInput.assign(n, 0.0);
    downOutput.assign(n, 0.0);
    downHeld = 0.0;
}

void Halfband::reset() noexcept {
    // The arrays already have the coefficient count (design sized them), so
    // filling them never allocates.
    std::fill(upInput.begin(), upInput.end(), 0.0);
    std::fill(upOutput.begin(), upOutput.end(), 0.0);
    std::fill(downInput.begin(), downInput.end(), 0.0);
    std::fill(downOutput.begin(), downOutput.end(), 0.0);
    downHeld = 0.0;
}

std::pair<double, double> Halfband::upsample(double x) noexcept {
    double branch0 = x;
    double branch1 = x;
    runBranches(coefficients, upInput, upOutput, branch0, branch1);
    return {branch0, branch1};
}

double Halfband::downsample(double first, double second) noexcept {
    double branch0 = first;
    double branch1 = downHeld;
    downHeld = second;
    runBranches(coefficients, downInput, downOutput, branch0, branch1);
    return 0.5 * (branch0 + branch1);
}

}  // namespace vntl
