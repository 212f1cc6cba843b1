#include "engine/simulation/eigenvalues.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <utility>

namespace vntl {

namespace {

constexpr int maxIterations = 60;  // per eigenvalue or pair, then give up

// 1-based square matrix over storage of (n + 1) x (n + 1) entries, row and
// column 0 unused, so the loops read like the classic formulation they come from.
class Matrix {
public:
    Matrix(double* entries, int n) : n(n), entries(entries) {}
    double& operator()(int i, int j) { return entries[static_cast<std::size_t>(i * (n + 1) + j)]; }

private:
    int n;
    double* entries;
};

double withSignOf(double magnitude, double sign) {
    return sign >= 0.0 ? std::abs(magnitude) : -std::abs(magnitude);
}

// Scales row i by 1 / f and column i by f, powers of 2 chosen so that each
// row and column have comparable norms, which makes the eigenvalues better
// conditioned; the scaling rounds nothing. `scale`, where given (1-based),
// receives the product of each index's factors.
void balance(Matrix& a, int n, double* scale = nullptr) {
    constexpr double radix = 2.0;
    constexpr double radixSquared = radix * radix;
    if (scale != nullptr) std::fill_n(scale + 1, n, 1.0);
    bool changed = true;
    while (changed) {
        changed = false;
        for (int i = 1; i <= n; ++i) {
            double c = 0.0;
            double r = 0.0;
            for (int j = 1; j <= n; ++j) {
                if (j == i) continue;
                c += std::abs(a(j, i));
                r += std::abs(a(i, j));
            }
            // Norms that overflow would keep the scaling loops below running for ever.
            if (c == 0.0 || r == 0.0 || !std::isfinite(c) || !std::isfinite(r)) continue;
            double f = 1.0;
            const double s = c + r;
            while (c < r / radix && std::isfinite(c)) c *= radixSquared, f *= radix;
            while (c > r * radix && std::isfinite(c)) c /= radixSquared, f /= radix;
            if ((c + r) / f < 0.95 * s) {
                changed = true;
                if (scale != nullptr) scale[i] *= f;
                const double g = 1.0 / f;
                for (int j = 1; j <= n; ++j) a(i, j) *= g;
                for (int j = 1; j <= n; ++j) a(j, i) *= f;
            }
        }
    }
}

// Reduction to upper Hessenberg form by elimination with partial pivoting.
void toHessenberg(Matrix& a, int n) {
    for (int m = 2; m < n; ++m) {
        double x = 0.0;
        int i = m;
        for (int j = m; j <= n; ++j) {
            if (std::abs(a(j, m - 1)) > std::abs(x)) {
                x = a(j, m - 1);
                i = j;
            }
        }
        if (i != m) {
            for (int j = m - 1; j <= n; ++j) std::swap(a(i, j), a(m, j));
            for (int j = 1; j <= n; ++j) std::swap(a(j, i), a(j, m));
        }
        if (x != 0.0) {
            for (i = m + 1; i <= n; ++i) {
                double y = a(i, m - 1);
                if (y == 0.0) continue;
                y /= x;
                a(i, m - 1) = y;
                for (int j = m; j <= n; ++j) a(i, j) -= y * a(m, j);
                for (int j = 1; j <= n; ++j) a(j, m) += y * a(j, i);
            }
        }
    }
    // The multipliers left below the subdiagonal are not part of the result.
    for (int i = 3; i <= n; ++i)
        for (int j = 1; j < i - 1; ++j) a(i, j) = 0.0;
}

// Francis double-shift QR on the Hessenberg matrix; false when one deflation
// takes more than the allowed iterations.
bool hessenbergQr(Matrix& a, int n, double* wr, double* wi) {
    double anorm = 0.0;
    for (int i = 1; i <= n; ++i)
        for (int j = std::max(i - 1, 1); j <= n; ++j) anorm += std::abs(a(i, j));

    int nn = n;
    double t = 0.0;  // accumulated exceptional shifts
    double p = 0.0, q = 0.0, r = 0.0, s = 0.0, w = 0.0, x = 0.0, y = 0.0, z = 0.0;
    while (nn >= 1) {
        int its = 0;
        int l = 1;
        do {
            // Look for a negligible subdiagonal element to split the matrix at.
            for (l = nn; l >= 2; --l) {
                s = std::abs(a(l - 1, l - 1)) + std::abs(a(l, l));
                if (s == 0.0) s = anorm;
                if (std::abs(a(l, l - 1)) + s == s) {
                    a(l, l - 1) = 0.0;
                    break;
                }
            }
            x = a(nn, nn);
            if (l == nn) {  // one real root
                wr[nn] = x + t;
                wi[nn] = 0.0;
                --nn;
                break;
            }
            y = a(nn - 1, nn - 1);
            w = a(nn, nn - 1) * a(nn - 1, nn);
            if (l == nn - 1) {  // a pair of roots from the trailing 2 x 2 block
                p = 0.5 * (y - x);
                q = p * p + w;
                z = std::sqrt(std::abs(q));
                x += t;
                if (q >= 0.0) {
                    z = p + withSignOf(z, p);
                    wr[nn - 1] = wr[nn] = x + z;
                    if (z != 0.0) wr[nn] = x - w / z;
                    wi[nn - 1] = wi[nn] = 0.0;
                } else {
                    wr[nn - 1] = wr[nn] = x + p;
                    wi[nn - 1] = -z;
                    wi[nn] = z;
                }
                nn -= 2;
                break;
            }
            if (its == maxIterations) return false;
            if (its == 10 || its == 20 || its == 40) {  // exceptional shift against cycling
                t += x;
                for (int i = 1; i <= nn; ++i) a(i, i) -= x;
                s = std::abs(a(nn, nn - 1)) + std::abs(a(nn - 1, nn - 2));
                x = y = 0.75 * s;
                w = -0.4375 * s * s;
            }
            ++its;

            // Start the double-shift step where two consecutive subdiagonal elements are small.
            int m = nn - 2;
            for (; m >= l; --m) {
                z = a(m, m);
                r = x - z;
                s = y - z;
                p = (r * s - w) / a(m + 1, m) + a(m, m + 1);
                q = a(m + 1, m + 1) - z - r - s;
                r = a(m + 2, m + 1);
                s = std::abs(p) + std::abs(q) + std::abs(r);
                p /= s;
                q /= s;
                r /= s;
                if (m == l) break;
                const double u = std::abs(a(m, m - 1)) * (std::abs(q) + std::abs(r));
                const double v = std::abs(p) * (std::abs(a(m - 1, m - 1)) + std::abs(z) + std::abs(a(m + 1, m + 1)));
                if (u + v == v) break;
            }
            for (int i = m + 2; i <= nn; ++i) {
                a(i, i - 2) = 0.0;
                if (i != m + 2) a(i, i - 3) = 0.0;
            }

            // Chase the bulge down with Householder reflections.
            for (int k = m; k <= nn - 1; ++k) {
                if (k != m) {
                    p = a(k, k - 1);
                    q = a(k + 1, k - 1);
                    r = 0.0;
                    if (k != nn - 1) r = a(k + 2, k - 1);
                    x = std::abs(p) + std::abs(q) + std::abs(r);
                    if (x != 0.0) {
                        p /= x;
                        q /= x;
                        r /= x;
                    }
                }
                s = withSignOf(std::sqrt(p * p + q * q + r * r), p);
                if (s == 0.0) continue;
                if (k == m) {
                    if (l != m) a(k, k - 1) = -a(k, k - 1);
                } else {
                    a(k, k - 1) = -s * x;
                }
                p += s;
                x = p / s;
                y = q / s;
                z = r / s;
                q /= p;
                r /= p;
                for (int j = k; j <= nn; ++j) {
                    p = a(k, j) + q * a(k + 1, j);
                    if (k != nn - 1) {
                        p += r * a(k + 2, j);
                        a(k + 2, j) -= p * z;
                    }
                    a(k + 1, j) -= p * y;
                    a(k, j) -= p * x;
                }
                const int last = std::min(nn, k + 3);
                for (int i = l; i <= last; ++i) {
                    p = x * a(i, k) + y * a(i, k + 1);
                    if (k != nn - 1) {
                        p += z * a(i, k + 2);
                        a(i, k + 2) -= p * r;
                    }
                    a(i, k + 1) -= p * q;
                    a(i, k) -= p;
                }
            }
        } while (l < nn - 1);
    }
    return true;
}

// The last two stages on the balanced 1-based copy in `entries`; `wr` and
// `wi` receive the values at positions 1 to n.
bool solveBalanced(double* entries, int n, double* wr, double* wi) noexcept {
    Matrix a(entries, n);
    toHessenberg(a, n);
    if (!hessenbergQr(a, n, wr, wi)) return false;
    // Entries near the overflow limit can still turn the arithmetic into
    // infinities or NaN; such values are no eigenvalues to hand on.
    for (int i = 1; i <= n; ++i)
        if (!std::isfinite(wr[i]) || !std::isfinite(wi[i])) return false;
    return true;
}

// The 1-based copy of a row-major matrix; false when an entry is not finite.
bool copyIn(const double* matrix, int n, int rowStride, double* entries) noexcept {
    Matrix a(entries, n);
    for (int i = 1; i <= n; ++i) {
        for (int j = 1; j <= n; ++j) {
            const double v = matrix[static_cast<std::size_t>((i - 1) * rowStride + (j - 1))];
            if (!std::isfinite(v)) return false;
            a(i, j) = v;
        }
    }
    return true;
}

}  // namespace

std::vector<std::complex<double>> eigenvalues(std::span<const double> matrix, int n) {
    if (n <= 0 || matrix.size() != static_cast<std::size_t>(n) * static_cast<std::size_t>(n)) return {};
    const auto size = static_cast<std::size_t>(n + 1);
    std::vector<double> entries(size * size, 0.0);
    if (!copyIn(matrix.data(), n, n, entries.data())) return {};
    std::vector<double> wr(size, 0.0);
    std::vector<double> wi(size, 0.0);
    Matrix a(entries.data(), n);
    balance(a, n);
    if (!solveBalanced(entries.data(), n, wr.data(), wi.data())) return {};

    std::vector<std::complex<double>> result;
    result.reserve(static_cast<std::size_t>(n));
    for (std::size_t i = 1; i < size; ++i) result.emplace_back(wr[i], wi[i]);
    return result;
}

bool fixedEigenvalues(const double* matrix, int n, int rowStride, double* re, double* im) noexcept {
    return fixedEigenvalues(matrix, n, rowStride, re, im, nullptr, nullptr);
}

bool fixedEigenvalues(const double* matrix, int n, int rowStride, double* re, double* im, double* balanced,
                      double* scale) noexcept {
    if (n <= 0 || n > maxFixedEigenOrder || rowStride < n) return false;
    constexpr auto size = static_cast<std::size_t>(maxFixedEigenOrder + 1);
    std::array<double, size * size> entries{};
    if (!copyIn(matrix, n, rowStride, entries.data())) return false;
    Matrix a(entries.data(), n);
    std::array<double, size> factors{};
    balance(a, n, factors.data());
    if (balanced != nullptr && scale != nullptr) {
        for (int i = 0; i < n; ++i) {
            scale[i] = factors[static_cast<std::size_t>(i + 1)];
            for (int j = 0; j < n; ++j) balanced[i * rowStride + j] = a(i + 1, j + 1);
        }
    }
    std::array<double, size> wr{};
    std::array<double, size> wi{};
    if (!solveBalanced(entries.data(), n, wr.data(), wi.data())) return false;
    for (int i = 0; i < n; ++i) {
        re[i] = wr[static_cast<std::size_t>(i + 1)];
        im[i] = wi[static_cast<std::size_t>(i + 1)];
    }
    return true;
}

}  // namespace vntl
