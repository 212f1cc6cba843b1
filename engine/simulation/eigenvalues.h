#pragma once

// All eigenvalues of a small real square matrix (balancing, reduction to
// Hessenberg form, Francis double-shift QR), for the resonance candidates of
// the switch-position frequency search. Allocates: not for the audio thread.

#include <complex>
#include <span>
#include <vector>

namespace vntl {

// `matrix` holds n x n entries, row-major; it is not modified. The result has
// one entry per eigenvalue in the order of the Hessenberg diagonal; a complex
// pair comes as neighbours, negative imaginary part first. Empty when there
// are no eigenvalues to give: bad dimensions, a non-finite entry, or no
// convergence within 60 iterations for one eigenvalue.
std::vector<std::complex<double>> eigenvalues(std::span<const double> matrix, int n);

}  // namespace vntl
