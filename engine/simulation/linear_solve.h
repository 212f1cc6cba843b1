#pragma once

// Gaussian elimination with partial pivoting, in place on row-major arrays:
// a is n x n, b is n x m and receives the solution. Used for the resistive
// reduction (real), the frequency response (complex) and, allocation-free, on
// the audio thread (real, fixed arrays). False when a pivot is zero or NaN.

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstddef>
#include <limits>
#include <utility>
#include <vector>

namespace vntl {

namespace linear_solve_detail {

inline double magnitude(double x) noexcept {
    return std::abs(x);
}
inline double magnitude(std::complex<double> x) noexcept {
    return std::hypot(x.real(), x.imag());
}

inline bool isZero(double x) noexcept {
    return x == 0.0;
}
inline bool isZero(std::complex<double> x) noexcept {
    return x.real() == 0.0 && x.imag() == 0.0;
}

inline double quotient(double n, double d) noexcept {
    return n / d;
}

// Smith's complex division: scales by the divisor's larger part so that the
// intermediate products neither overflow nor underflow needlessly.
inline std::complex<double> quotient(std::complex<double> n, std::complex<double> d) noexcept {
    constexpr double nan = std::numeric_limits<double>::quiet_NaN();
    const double a = n.real(), b = n.imag(), c = d.real(), e = d.imag();
    if (std::isnan(c) || std::isnan(e)) return {nan, nan};
    if (std::abs(c) >= std::abs(e)) {
        const double r = e / c;
        const double den = c + e * r;
        if (den == 0.0 || std::isnan(den)) return {nan, nan};
        return {(a + b * r) / den, (b - a * r) / den};
    }
    const double r = c / e;
    const double den = e + c * r;
    if (den == 0.0 || std::isnan(den)) return {nan, nan};
    return {(a * r + b) / den, (b * r - a) / den};
}

}  // namespace linear_solve_detail

template <typename T>
bool gaussSolve(T* a, T* b, int n, int m) noexcept {
    using namespace linear_solve_detail;
    const auto N = static_cast<size_t>(std::max(n, 0));
    const auto M = static_cast<size_t>(std::max(m, 0));
    for (size_t i = 0; i < N; ++i) {
        size_t pivot = i;
        double best = magnitude(a[i * N + i]);
        for (size_t r = i + 1; r < N; ++r) {
            const double candidate = magnitude(a[r * N + i]);
            if (candidate > best) {
                best = candidate;
                pivot = r;
            }
        }
        if (!(best > 0.0)) return false;  // zero or NaN
        if (pivot != i) {
            for (size_t k = 0; k < N; ++k) std::swap(a[i * N + k], a[pivot * N + k]);
            for (size_t k = 0; k < M; ++k) std::swap(b[i * M + k], b[pivot * M + k]);
        }
        for (size_t j = i + 1; j < N; ++j) {
            const T f = quotient(a[j * N + i], a[i * N + i]);
            if (isZero(f)) continue;
            for (size_t k = i; k < N; ++k) a[j * N + k] -= f * a[i * N + k];
            for (size_t k = 0; k < M; ++k) b[j * M + k] -= f * b[i * M + k];
        }
    }
    for (size_t i = N; i-- > 0;) {
        for (size_t c = 0; c < M; ++c) {
            T sum = b[i * M + c];
            for (size_t k = i + 1; k < N; ++k) sum -= a[i * N + k] * b[k * M + c];
            b[i * M + c] = quotient(sum, a[i * N + i]);
        }
    }
    return true;
}

// The same on whole vectors (A n x n, B n x m, row-major): B holds X, A is
// destroyed.
inline bool solveLinear(std::vector<double>& a, std::vector<double>& b, int n, int m) noexcept {
    return gaussSolve(a.data(), b.data(), n, m);
}
inline bool solveComplexLinear(std::vector<std::complex<double>>& a, std::vector<std::complex<double>>& b, int n,
                               int m) noexcept {
    return gaussSolve(a.data(), b.data(), n, m);
}

}  // namespace vntl
