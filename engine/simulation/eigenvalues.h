#pragma once

// All eigenvalues of a small real square matrix (balancing, reduction to
// Hessenberg form, Francis double-shift QR), for the resonance candidates of
// the switch-position frequency search and for the modes of the audio path's
// models.

#include <complex>
#include <span>
#include <vector>

namespace vntl {

// `matrix` holds n x n entries, row-major; it is not modified. The result has
// one entry per eigenvalue in the order of the Hessenberg diagonal; a complex
// pair comes as neighbours, negative imaginary part first. Empty when there
// are no eigenvalues to give: bad dimensions, a non-finite entry, or no
// convergence within 60 iterations for one eigenvalue.
// Allocates: not for the audio thread.
std::vector<std::complex<double>> eigenvalues(std::span<const double> matrix, int n);

// The same values in the same order without allocating, for the audio
// thread: n at most maxFixedEigenOrder, rows `rowStride` entries apart; `re`
// and `im` receive n values each. False where eigenvalues gives no values.
constexpr int maxFixedEigenOrder = 16;
bool fixedEigenvalues(const double* matrix, int n, int rowStride, double* re, double* im) noexcept;

// The same, and the balanced matrix the values were sought in, for a caller
// that goes on to the eigenvectors: `balanced` (rows `rowStride` apart)
// receives S^-1 A S and `scale` the n powers of two on the diagonal of S.
bool fixedEigenvalues(const double* matrix, int n, int rowStride, double* re, double* im, double* balanced,
                      double* scale) noexcept;

}  // namespace vntl
