#include "engine/simulation/eigenvalues.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <limits>
#include <random>
#include <vector>

namespace vntl {
namespace {

using Complex = std::complex<double>;

// Companion matrix (row-major) of the monic polynomial with these roots;
// complex roots must come with their conjugates so the coefficients are real.
std::vector<double> companion(const std::vector<Complex>& roots) {
    std::vector<Complex> poly{1.0};  // highest power first
    for (const Complex& root : roots) {
        poly.push_back(0.0);
        for (std::size_t k = poly.size() - 1; k > 0; --k) poly[k] -= root * poly[k - 1];
    }
    const std::size_t n = roots.size();
    std::vector<double> m(n * n, 0.0);
    for (std::size_t j = 0; j < n; ++j) m[j] = -poly[j + 1].real();
    for (std::size_t i = 1; i < n; ++i) m[i * n + i - 1] = 1.0;
    return m;
}

// Every computed value matches a distinct expected root within `tolerance`
// relative to the root's size (at least 1), and complex values come as
// adjacent conjugate pairs, negative imaginary part first.
void expectEigenvalues(const std::vector<Complex>& computed, std::vector<Complex> expected, double tolerance) {
    ASSERT_EQ(computed.size(), expected.size());
    for (std::size_t i = 0; i < computed.size(); ++i) {
        const Complex& value = computed[i];
        if (value.imag() < 0.0) {
            ASSERT_LT(i + 1, computed.size());
            EXPECT_EQ(computed[i + 1], std::conj(value)) << "pair at " << i;
        } else if (value.imag() > 0.0) {
            ASSERT_GT(i, 0u);
            EXPECT_EQ(computed[i - 1], std::conj(value)) << "pair at " << i;
        }
        const auto nearest = std::min_element(
            expected.begin(), expected.end(),
            [&](const Complex& a, const Complex& b) { return std::abs(a - value) < std::abs(b - value); });
        EXPECT_LE(std::abs(*nearest - value), tolerance * std::max(1.0, std::abs(*nearest)))
            << "computed " << value << " nearest " << *nearest;
        expected.erase(nearest);
    }
}

TEST(Eigenvalues, SmallMatricesInDiagonalOrder) {
    struct Case {
        const char* name;
        int n;
        std::vector<double> matrix;
        std::vector<Complex> expected;  // exactly, in this order
    };
    const Case cases[] = {
        {"single", 1, {-5.0}, {{-5.0, 0.0}}},
        {"rotation pair", 2, {0.0, 1.0, -4.0, 0.0}, {{0.0, -2.0}, {0.0, 2.0}}},
        {"diagonal", 4, {3, 0, 0, 0, 0, -1, 0, 0, 0, 0, 7, 0, 0, 0, 0, 0.5}, {3.0, -1.0, 7.0, 0.5}},
        {"upper triangular", 4, {2, 5, -1, 8, 0, -3, 4, 1e3, 0, 0, 0.25, -6, 0, 0, 0, 9}, {2.0, -3.0, 0.25, 9.0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(eigenvalues(c.matrix, c.n), c.expected);
    }
}

TEST(Eigenvalues, BadInputGivesEmptyResult) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    EXPECT_TRUE(eigenvalues(std::vector<double>{1, 2, nan, 4}, 2).empty());
    EXPECT_TRUE(eigenvalues(std::vector<double>{1, 2, 3, -inf}, 2).empty());
    EXPECT_TRUE(eigenvalues(std::vector<double>{1, 2, 3}, 2).empty());
    EXPECT_TRUE(eigenvalues(std::vector<double>{1, 2, 3, 4, 5}, 2).empty());
    EXPECT_TRUE(eigenvalues(std::vector<double>{}, 0).empty());
    EXPECT_TRUE(eigenvalues(std::vector<double>{1}, -1).empty());
}

TEST(Eigenvalues, CompanionMatricesOfKnownRoots) {
    struct Case {
        const char* name;
        std::vector<Complex> roots;
    };
    std::vector<Case> cases = {
        {"real pair", {-1.0, -3.0}},
        {"complex pair", {{1.0, 2.0}, {1.0, -2.0}}},
        {"decades apart", {-1.0, -10.0, -100.0, -1000.0}},
        {"mixed", {{-0.5, 3.0}, {-0.5, -3.0}, -2.0, {-1.0, 0.5}, {-1.0, -0.5}, 4.0}},
    };

    // Seeded random root sets of every order up to 16, a random share of them
    // in conjugate pairs, kept apart so that each root is well conditioned.
    std::mt19937 generator(20240611);
    const auto uniform = [&](double low, double high) { return low + (high - low) * (generator() / 4294967296.0); };
    for (int order = 1; order <= 16; ++order) {
        std::vector<Complex> roots;
        while (static_cast<int>(roots.size()) < order) {
            const bool pair = order - static_cast<int>(roots.size()) >= 2 && uniform(0.0, 1.0) < 0.6;
            const Complex root(uniform(-2.0, 1.0), pair ? uniform(0.2, 2.0) : 0.0);
            const bool crowded =
                std::any_of(roots.begin(), roots.end(), [&](const Complex& r) { return std::abs(r - root) < 0.3; });
            if (crowded) continue;
            roots.push_back(root);
            if (pair) roots.push_back(std::conj(root));
        }
        cases.push_back({"random", roots});
    }

    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.name << ", order " << c.roots.size());
        const int n = static_cast<int>(c.roots.size());
        expectEigenvalues(eigenvalues(companion(c.roots), n), c.roots, 1e-9);
    }
}

// A matrix on which the double-shift iteration with these exceptional shifts
// cycles: it gives up after 60 iterations, also when another block of the
// matrix has already produced an eigenvalue.
TEST(Eigenvalues, NoConvergenceGivesEmptyResult) {
    constexpr double eta = 1e-14;
    const std::vector<double> cycling = {0, 1, 0, 0, 1, 0, eta, 0, 0, -eta, 0, 1, 0, 0, 1, 0};
    EXPECT_TRUE(eigenvalues(cycling, 4).empty());

    std::vector<double> withRealRoot(25, 0.0);
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            withRealRoot[static_cast<std::size_t>(i * 5 + j)] = cycling[static_cast<std::size_t>(i * 4 + j)];
    withRealRoot[24] = -5.0;  // deflates first, from the bottom
    EXPECT_TRUE(eigenvalues(withRealRoot, 5).empty());
}

// The audio thread's form gives the same values in the same order, reads a
// matrix out of a wider array, and answers no where the other gives none.
TEST(Eigenvalues, FixedFormGivesTheSameValues) {
    constexpr double eta = 1e-14;
    const std::vector<double> cycling = {0, 1, 0, 0, 1, 0, eta, 0, 0, -eta, 0, 1, 0, 0, 1, 0};
    const std::vector<std::vector<double>> matrices = {
        companion({{-0.5, 3.0}, {-0.5, -3.0}, -2.0, {-1.0, 0.5}, {-1.0, -0.5}, 4.0}),
        {0.0, 1.0, -4.0, 0.0},
        {1, 2, std::numeric_limits<double>::quiet_NaN(), 4},
        cycling,
    };
    for (const auto& matrix : matrices) {
        const int n = static_cast<int>(std::lround(std::sqrt(static_cast<double>(matrix.size()))));
        SCOPED_TRACE(n);
        std::vector<double> wide(static_cast<std::size_t>(n * maxFixedEigenOrder), -7.0);  // rows 16 apart
        for (int i = 0; i < n; ++i)
            for (int j = 0; j < n; ++j)
                wide[static_cast<std::size_t>(i * maxFixedEigenOrder + j)] =
                    matrix[static_cast<std::size_t>(i * n + j)];
        std::vector<double> re(static_cast<std::size_t>(n)), im(static_cast<std::size_t>(n));
        const bool found = fixedEigenvalues(wide.data(), n, maxFixedEigenOrder, re.data(), im.data());
        const auto expected = eigenvalues(matrix, n);
        ASSERT_EQ(found, !expected.empty());
        for (std::size_t i = 0; i < expected.size(); ++i) EXPECT_EQ(Complex(re[i], im[i]), expected[i]) << i;
    }
    constexpr int tooLarge = maxFixedEigenOrder + 1;
    const std::vector<double> identity = [] {
        std::vector<double> m(static_cast<std::size_t>(tooLarge * tooLarge), 0.0);
        for (int i = 0; i < tooLarge; ++i) m[static_cast<std::size_t>(i * tooLarge + i)] = 1.0;
        return m;
    }();
    std::vector<double> re(tooLarge), im(tooLarge);
    EXPECT_FALSE(fixedEigenvalues(identity.data(), tooLarge, tooLarge, re.data(), im.data()));
}

}  // namespace
}  // namespace vntl
