/*
 * Checks the dense real and complex solvers on systems small enough to work out by hand. Matrices
 * and right-hand sides are flat row-major vectors, a successful call leaves the solution where the
 * right-hand side was, and the returned flag tells a solved system from a refused one.
 */
#include "engine/simulation/linear_solve.h"

#include <gtest/gtest.h>

#include <complex>
#include <limits>
#include <vector>

namespace vntl {
namespace {

TEST(SolveLinear, PivotsAndRefusals) {
    std::vector<double> a = {0, 2, 4, 1};  // zero first pivot: row 1 comes up
    std::vector<double> b = {2, 6};
    ASSERT_TRUE(solveLinear(a, b, 2, 1));
    EXPECT_NEAR(b[0], 1.25, 1e-15);  // 4x + y = 6, 2y = 2
    EXPECT_NEAR(b[1], 1.0, 1e-15);

    // Equal rows: elimination leaves 2 - 1 * 2 = 0 as the second pivot.
    std::vector<double> singular = {1, 2, 1, 2};
    std::vector<double> rhs = {1, 1};
    EXPECT_FALSE(solveLinear(singular, rhs, 2, 1));

    std::vector<double> nanPivot = {std::numeric_limits<double>::quiet_NaN()};
    std::vector<double> one = {1};
    EXPECT_FALSE(solveLinear(nanPivot, one, 1, 1));

    // A system without unknowns counts as solved, not as singular.
    std::vector<double> empty;
    std::vector<double> none;
    EXPECT_TRUE(solveLinear(empty, none, 0, 0));
}

TEST(SolveComplexLinear, DiagonalDividesElementWise) {
    using C = std::complex<double>;
    // Row 0 is divided by i and row 1 by 2, in both columns: (3 + 4i) / i = 4 - 3i.
    std::vector<C> a = {C(0, 1), 0, 0, 2};
    std::vector<C> b = {C(3, 4), C(1, 0), C(2, -2), C(0, 6)};  // two columns
    ASSERT_TRUE(solveComplexLinear(a, b, 2, 2));
    const C expected[] = {C(4, -3), C(0, -1), C(1, -1), C(0, 3)};
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_NEAR(b[i].real(), expected[i].real(), 1e-15) << i;
        EXPECT_NEAR(b[i].imag(), expected[i].imag(), 1e-15) << i;
    }
    std::vector<C> singular = {C(1, 1), C(2, 0), C(1, 1), C(2, 0)};
    std::vector<C> rhs = {1, 1};
    EXPECT_FALSE(solveComplexLinear(singular, rhs, 2, 1));
}

}  // namespace
}  // namespace vntl
