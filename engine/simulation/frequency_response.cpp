/*
 * Evaluates a linear state-space model at one frequency by solving (j omega I - A) x = B and
 * forming C x + D, and turns a list of such values into level and unwrapped phase. responseCurve
 * builds the model once, then calls transferAt in list order, since the unwrapping carries its
 * offset from point to point. A failed point travels as NaN, which ends up as the floor level and
 * a NaN phase.
 */
#include "engine/simulation/frequency_response.h"

#include "engine/simulation/linear_solve.h"

#include <cmath>
#include <limits>
#include <numbers>

namespace vntl {

namespace {

constexpr int responseGridSize = 512;
constexpr double responseGridLowHz = 10.0;
constexpr double responseGridSpan = 3000.0;  // ratio of the last frequency to the first

// One NaN part is enough: with a zero beside it, both hypot and atan2 return NaN, so level and
// phase need no separate error flag.
const std::complex<double> failedTransfer{std::numeric_limits<double>::quiet_NaN(), 0.0};

}  // namespace

std::complex<double> transferAt(const StateSpace& model, double frequencyHz) {
    using Complex = std::complex<double>;
    if (model.order <= 0) return {model.D, 0.0};
    const auto n = static_cast<size_t>(model.order);
    if (model.A.size() != n * n || model.B.size() != n || model.C.size() != n) return failedTransfer;

    const double omega = 2.0 * std::numbers::pi * frequencyHz;
    std::vector<Complex> m(n * n);
    std::vector<Complex> x(n);
    for (size_t i = 0; i < n; ++i) {
        // Only the diagonal has an imaginary part: a one-state model with A = -5 gives the entry 5
        // + j omega.
        for (size_t k = 0; k < n; ++k) m[i * n + k] = Complex(-model.A[i * n + k], i == k ? omega : 0.0);
        x[i] = Complex(model.B[i], 0.0);
    }
    if (!solveComplexLinear(m, x, model.order, 1)) return failedTransfer;

    double re = model.D;
    double im = 0.0;
    for (size_t i = 0; i < n; ++i) {
        const Complex term = model.C[i] * x[i];
        re += term.real();
        im += term.imag();
    }
    // A near-zero pivot can overflow: such a point is as unusable as a failed solve.
    if (!std::isfinite(re) || !std::isfinite(im)) return failedTransfer;
    return {re, im};
}

double levelDb(std::complex<double> h) {
    const double magnitude = std::hypot(h.real(), h.imag());
    // The comparison is false for NaN as well as for 0, so log10 receives neither.
    return magnitude > 0.0 ? 20.0 * std::log10(magnitude) : zeroLevelDb;
}

std::vector<double> makeResponseGrid() {
    std::vector<double> grid(responseGridSize);
    // The cast matters: integer division would give exponent 0 for every point but the last.
    for (int i = 0; i < responseGridSize; ++i)
        grid[static_cast<size_t>(i)] =
            responseGridLowHz * std::pow(responseGridSpan, static_cast<double>(i) / (responseGridSize - 1));
    return grid;
}

const std::vector<double>& responseGrid() {
    static const std::vector<double> grid = makeResponseGrid();
    return grid;
}

ResponseCurve responseCurve(const Schematic& schematic, const Setup& setup, const std::vector<double>& frequencies) {
    ResponseCurve curve;
    const SimModel sim = buildSimModel(schematic, setup);
    if (!sim.ok) {
        curve.message = sim.message;
        return curve;
    }
    curve.frequencies.reserve(frequencies.size());
    curve.magnitudeDb.reserve(frequencies.size());
    curve.phaseDeg.reserve(frequencies.size());

    // The offset keeps each phase within 180 degrees of the last one that
    // could be computed, so a failed point does not leave a 360-degree step.
    double offset = 0.0;
    double previous = 0.0;
    bool havePrevious = false;
    for (const double f : frequencies) {
        const std::complex<double> h = transferAt(sim.model, f);
        const double raw = std::atan2(h.imag(), h.real()) * 180.0 / std::numbers::pi;
        double phase = std::numeric_limits<double>::quiet_NaN();
        // With previous = 170 and raw = -175, the difference of -345 raises offset to 360 and
        // phase becomes 185. A NaN point leaves both offset and previous untouched.
        if (std::isfinite(raw)) {
            if (havePrevious) {
                while (raw + offset - previous > 180.0) offset -= 360.0;
                while (raw + offset - previous < -180.0) offset += 360.0;
            }
            phase = raw + offset;
            previous = phase;
            havePrevious = true;
        }
        curve.frequencies.push_back(f);
        curve.magnitudeDb.push_back(levelDb(h));
        curve.phaseDeg.push_back(phase);
    }
    curve.ok = true;
    return curve;
}

}  // namespace vntl
