#pragma once

// Second stage of the network compiler: the checks that the state-space
// formulation needs, and the reduction of the resistive network onto the
// ports. Also the dense solvers that the simulation shares.

#include "network_compiler.h"

#include <complex>
#include <vector>

namespace vntl {

// False after writing a refusal into the network; true with it filled and ok.
bool reduceNetwork(const Schematic& schematic, const NetworkGraph& graph, CompiledNetwork& network);

// Solves A X = B in place (A n x n, B n x m, row-major) by Gaussian
// elimination with partial pivoting: B holds X, A is destroyed. False when a
// pivot is zero or not a number.
bool solveLinear(std::vector<double>& a, std::vector<double>& b, int n, int m);
bool solveComplexLinear(std::vector<std::complex<double>>& a, std::vector<std::complex<double>>& b, int n, int m);

}  // namespace vntl
