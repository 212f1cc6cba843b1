#include "engine/simulation/modal_form.h"

#include "engine/simulation/eigenvalues.h"
#include "engine/simulation/linear_solve.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstddef>
#include <limits>

namespace vntl {

namespace {

// ||V|| ||V^-1|| (infinity norms): how much the rounding of the modes can be
// magnified on the way to the output. Below this the modal steps stay within
// 1e-10 of the model's own.
constexpr double maxCondition = 1e6;
// ||A V - V P|| against ||A|| ||V||: eigenvectors as good as the arithmetic
// allows give a few units of rounding here.
constexpr double maxResidual = 1e-11;
// The modes' output, against the model's own, may be off by this much of the
// largest response (see expectedError).
constexpr double maxRelativeError = 1e-10;

constexpr std::size_t largest = maxStates;
using Square = std::array<std::array<double, largest>, largest>;

double rowSumNorm(const Square& m, std::size_t n) noexcept {
    double norm = 0.0;
    for (std::size_t i = 0; i < n; ++i) {
        double sum = 0.0;
        for (std::size_t j = 0; j < n; ++j) sum += std::abs(m[i][j]);
        norm = std::max(norm, sum);
    }
    return norm;
}

// LU with partial pivoting of the n x n row-major `a`, in place. A pivot
// smaller than `tiny` becomes `tiny`: A - pI is singular at an exact pole,
// and inverse iteration wants the nearly singular system.
template <class T>
void factor(std::array<T, largest * largest>& a, std::size_t n, std::array<std::size_t, largest>& pivot,
            double tiny) noexcept {
    for (std::size_t k = 0; k < n; ++k) {
        std::size_t best = k;
        for (std::size_t r = k + 1; r < n; ++r)
            if (std::abs(a[r * n + k]) > std::abs(a[best * n + k])) best = r;
        pivot[k] = best;
        if (best != k)
            for (std::size_t j = 0; j < n; ++j) std::swap(a[k * n + j], a[best * n + j]);
        if (!(std::abs(a[k * n + k]) >= tiny)) a[k * n + k] = tiny;
        for (std::size_t r = k + 1; r < n; ++r) {
            const T f = a[r * n + k] / a[k * n + k];
            a[r * n + k] = f;
            for (std::size_t j = k + 1; j < n; ++j) a[r * n + j] -= f * a[k * n + j];
        }
    }
}

template <class T>
void solveFactored(const std::array<T, largest * largest>& a, std::size_t n,
                   const std::array<std::size_t, largest>& pivot, std::array<T, largest>& x) noexcept {
    for (std::size_t k = 0; k < n; ++k) {
        std::swap(x[k], x[pivot[k]]);
        for (std::size_t r = k + 1; r < n; ++r) x[r] -= a[r * n + k] * x[k];
    }
    for (std::size_t k = n; k-- > 0;) {
        T sum = x[k];
        for (std::size_t j = k + 1; j < n; ++j) sum -= a[k * n + j] * x[j];
        x[k] = sum / a[k * n + k];
    }
}

// The eigenvector of `pole` by inverse iteration, scaled so that its
// largest entry is 1. Two rounds: the first from a vector of ones, the
// second from its result.
template <class T>
bool eigenvector(const Square& matrix, std::size_t n, T pole, double norm, std::array<T, largest>& x) noexcept {
    std::array<T, largest * largest> a;
    for (std::size_t i = 0; i < n; ++i)
        for (std::size_t j = 0; j < n; ++j) a[i * n + j] = matrix[i][j] - (i == j ? pole : T(0.0));
    std::array<std::size_t, largest> pivot{};
    factor(a, n, pivot, std::numeric_limits<double>::epsilon() * std::max(norm, std::numeric_limits<double>::min()));
    std::fill_n(x.begin(), n, T(1.0));
    for (int round = 0; round < 2; ++round) {
        solveFactored(a, n, pivot, x);
        std::size_t top = 0;
        for (std::size_t i = 1; i < n; ++i)
            if (std::abs(x[i]) > std::abs(x[top])) top = i;
        if (!(std::abs(x[top]) > 0.0) || !std::isfinite(std::abs(x[top]))) return false;
        const T scale = x[top];
        for (std::size_t i = 0; i < n; ++i) x[i] /= scale;
    }
    return true;
}

// V^-1, all entries finite.
bool invert(const Square& v, std::size_t n, Square& inverse) noexcept {
    std::array<double, largest * largest> lhs;
    std::array<double, largest * largest> rhs{};
    for (std::size_t i = 0; i < n; ++i) {
        for (std::size_t j = 0; j < n; ++j) lhs[i * n + j] = v[i][j];
        rhs[i * n + i] = 1.0;
    }
    if (!gaussSolve(lhs.data(), rhs.data(), static_cast<int>(n), static_cast<int>(n))) return false;
    for (std::size_t i = 0; i < n; ++i) {
        for (std::size_t j = 0; j < n; ++j) {
            inverse[i][j] = rhs[i * n + j];
            if (!std::isfinite(inverse[i][j])) return false;
        }
    }
    return true;
}

// The response at z of one mode (a pair: from its first state), and the
// distance from z to its pole.
struct ModeTerm {
    std::complex<double> value;
    double distance;
};

ModeTerm modeTerm(const ModalForm& f, std::size_t k, std::complex<double> z) noexcept {
    if (k < static_cast<std::size_t>(f.realPoles)) {
        const std::complex<double> gap = z - f.pole[k];
        return {f.C[k] / gap, std::abs(gap)};
    }
    // (z - re) X1 - im X2 = 1, im X1 + (z - re) X2 = 0
    const std::complex<double> gap = z - f.pole[k];
    const double im = f.pole[k + 1];
    const std::complex<double> det = gap * gap + im * im;
    const std::complex<double> x1 = gap / det;
    const std::complex<double> x2 = -im / det;
    return {f.C[k] * x1 + f.C[k + 1] * x2,
            std::min(std::abs(gap - std::complex<double>(0.0, im)), std::abs(gap + std::complex<double>(0.0, im)))};
}

// A mode's coefficients and pole carry relative errors of about the
// rounding unit times the mode's own condition (the sizes of its right and
// left eigenvectors against their product), its pole against the size of A;
// at a frequency the mode's term passes them on in proportion to its size,
// the pole's the more the nearer the pole. Where the terms of the modes are
// large and cancel (resonances close to the unit circle, a notch between
// two poles), that is much more than the output's own size. Estimated at
// 0 Hz, at half the rate and at each pole's frequency (where its term
// peaks), against the largest response met there.
double expectedError(const ModalForm& f, const std::array<double, largest>& condition, double norm) noexcept {
    const auto n = static_cast<std::size_t>(f.order);
    const auto reals = static_cast<std::size_t>(f.realPoles);
    double largestResponse = std::abs(f.D);
    double largestError = 0.0;
    auto probe = [&](std::complex<double> z) {
        std::complex<double> response = f.D;
        double error = 0.0;
        for (std::size_t k = 0; k < n; k += k < reals ? 1 : 2) {
            const ModeTerm term = modeTerm(f, k, z);
            response += term.value;
            error += std::abs(term.value) * condition[k] * (1.0 + norm / term.distance);
        }
        largestResponse = std::max(largestResponse, std::abs(response));
        largestError = std::max(largestError, error);
    };
    probe(1.0);
    probe(-1.0);
    for (std::size_t k = 0; k < n; k += k < reals ? 1 : 2) {
        const double angle =
            k < reals ? std::arg(std::complex<double>(f.pole[k])) : std::atan2(f.pole[k + 1], f.pole[k]);
        probe(std::polar(1.0, angle));
    }
    return std::numeric_limits<double>::epsilon() * largestError / largestResponse;
}

}  // namespace

bool makeModalForm(const FixedStateSpace& model, ModalForm& out) noexcept {
    const int order = model.order;
    out.order = order;
    out.realPoles = 0;
    out.pairs = 0;
    out.D = model.D;
    if (order < 0 || order > maxStates || order > maxFixedEigenOrder) return false;
    if (order == 0) return std::isfinite(model.D);
    const auto n = static_cast<std::size_t>(order);

    std::array<double, largest> re{}, im{};
    // The balanced model, S^-1 A S, S^-1 B, C S, is what everything below
    // works on: the states of a circuit differ in size by orders of
    // magnitude (volts against amperes through small parts); balanced, every
    // entry of an eigenvector is found to the same relative accuracy.
    Square a{};
    std::array<double, largest> scale;
    if (!fixedEigenvalues(&model.A[0][0], order, maxStates, re.data(), im.data(), &a[0][0], scale.data()))
        return false;
    std::size_t reals = 0;
    std::size_t pairs = 0;
    for (std::size_t i = 0; i < n; ++i) {
        if (im[i] == 0.0) ++reals;
        if (im[i] > 0.0) ++pairs;
    }
    if (reals + 2 * pairs != n) return false;

    const double norm = rowSumNorm(a, n);
    Square v{};
    std::size_t real = 0;
    std::size_t pair = reals;
    for (std::size_t i = 0; i < n; ++i) {
        if (im[i] == 0.0) {
            std::array<double, largest> x;
            if (!eigenvector(a, n, re[i], norm, x)) return false;
            for (std::size_t r = 0; r < n; ++r) v[r][real] = x[r];
            out.pole[real++] = re[i];
        } else if (im[i] > 0.0) {
            std::array<std::complex<double>, largest> x;
            if (!eigenvector(a, n, std::complex<double>(re[i], im[i]), norm, x)) return false;
            for (std::size_t r = 0; r < n; ++r) {
                v[r][pair] = x[r].real();
                v[r][pair + 1] = x[r].imag();
            }
            out.pole[pair] = re[i];
            out.pole[pair + 1] = im[i];
            pair += 2;
        }
    }
    out.realPoles = static_cast<int>(reals);
    out.pairs = static_cast<int>(pairs);

    // A V - V P, column by column.
    double residual = 0.0;
    for (std::size_t k = 0; k < n; ++k) {
        const bool first = k >= reals && (k - reals) % 2 == 0;
        const bool second = k >= reals && !first;
        for (std::size_t r = 0; r < n; ++r) {
            double av = 0.0;
            for (std::size_t j = 0; j < n; ++j) av += a[r][j] * v[j][k];
            double vp;
            if (first)
                vp = out.pole[k] * v[r][k] - out.pole[k + 1] * v[r][k + 1];
            else if (second)
                vp = out.pole[k] * v[r][k - 1] + out.pole[k - 1] * v[r][k];
            else
                vp = out.pole[k] * v[r][k];
            residual = std::max(residual, std::abs(av - vp));
        }
    }
    if (!(residual <= maxResidual * norm * rowSumNorm(v, n))) return false;

    // Each mode's share of the input, then each eigenvector scaled by it, so
    // that the input enters every mode with weight 1: a real mode's by its
    // share, a pair's (x as complex) by its share b1 - j b2.
    Square w{};
    if (!invert(v, n, w)) return false;
    std::array<double, largest> share{};
    for (std::size_t i = 0; i < n; ++i)
        for (std::size_t j = 0; j < n; ++j) share[i] += w[i][j] * (model.B[j] / scale[j]);
    for (std::size_t k = 0; k < reals; ++k)
        for (std::size_t r = 0; r < n; ++r) v[r][k] *= share[k];
    for (std::size_t k = reals; k < n; k += 2) {
        const std::complex<double> input(share[k], -share[k + 1]);
        for (std::size_t r = 0; r < n; ++r) {
            const std::complex<double> x = input * std::complex<double>(v[r][k], v[r][k + 1]);
            v[r][k] = x.real();
            v[r][k + 1] = x.imag();
        }
    }
    // A mode the input does not reach (a share of 0) leaves V singular here.
    if (!invert(v, n, w)) return false;
    if (!(rowSumNorm(v, n) * rowSumNorm(w, n) <= maxCondition)) return false;  // NaN fails too
    // Each mode's condition: its column of V against its row of V^-1 (a pair's two of each).
    std::array<double, largest> condition{};
    for (std::size_t k = 0; k < n; k += k < reals ? 1 : 2) {
        const std::size_t width = k < reals ? 1 : 2;
        double column = 0.0;
        double row = 0.0;
        for (std::size_t i = 0; i < n; ++i) {
            for (std::size_t j = k; j < k + width; ++j) {
                column = std::max(column, std::abs(v[i][j]));
                row += std::abs(w[j][i]);
            }
        }
        condition[k] = column * row;
    }

    for (std::size_t i = 0; i < n; ++i) {
        double c = 0.0;
        for (std::size_t j = 0; j < n; ++j) c += model.C[j] * scale[j] * v[j][i];
        out.C[i] = c;
        if (!std::isfinite(c)) return false;
        for (std::size_t j = 0; j < n; ++j) {
            out.fromModes[i][j] = scale[i] * v[i][j];
            out.toModes[i][j] = w[i][j] / scale[j];
        }
    }
    return std::isfinite(model.D) && expectedError(out, condition, norm) <= maxRelativeError;
}

namespace {

// One basis to the other by the form's matrix; the previous input, kept after
// the states, goes along as it is.
template <class Matrix>
void changeBasis(const Matrix& matrix, int order, const StateVector& from, StateVector& to) noexcept {
    const auto n = static_cast<std::size_t>(std::clamp(order, 0, maxStates));
    for (std::size_t i = 0; i < n; ++i) {
        double sum = 0.0;
        for (std::size_t j = 0; j < n; ++j) sum += matrix[i][j] * from[j];
        to[i] = sum;
    }
    to[maxStates] = from[maxStates];
}

}  // namespace

void toModes(const ModalForm& form, const StateVector& physical, StateVector& modal) noexcept {
    changeBasis(form.toModes, form.order, physical, modal);
}

void fromModes(const ModalForm& form, const StateVector& modal, StateVector& physical) noexcept {
    changeBasis(form.fromModes, form.order, modal, physical);
}

}  // namespace vntl
