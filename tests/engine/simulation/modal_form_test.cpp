#include "engine/simulation/modal_form.h"

#include "tests/engine/test_circuits.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace vntl {
namespace {

// The discrete model of a schematic in its described state at `rate`.
FixedStateSpace discrete(const Schematic& s, const Setup& setup, double rate) {
    const FixedStateSpace continuous = test::continuousModel(s, setup);
    FixedStateSpace model;
    EXPECT_TRUE(discretise(continuous, rate, model));
    return model;
}

FixedStateSpace fromRows(const std::vector<std::vector<double>>& a, const std::vector<double>& b,
                         const std::vector<double>& c, double d) {
    FixedStateSpace m;
    m.order = static_cast<int>(a.size());
    for (std::size_t j = 0; j < a.size(); ++j) {
        for (std::size_t k = 0; k < a.size(); ++k) m.A[j][k] = a[j][k];
        m.B[j] = b[j];
        m.C[j] = c[j];
    }
    m.D = d;
    return m;
}

// One step of the form written out plainly: each real pole and each pair's
// rotation, the input entering with weight 1 (a pair: its first state).
double modalStep(const ModalForm& f, StateVector& z, double u) {
    const double w = u + z[maxStates];
    for (int j = 0; j < f.realPoles; ++j)
        z[static_cast<std::size_t>(j)] = f.pole[static_cast<std::size_t>(j)] * z[static_cast<std::size_t>(j)] + w;
    for (int k = f.realPoles; k < f.order; k += 2) {
        const auto i = static_cast<std::size_t>(k);
        const double z1 = z[i], z2 = z[i + 1];
        z[i] = f.pole[i] * z1 + f.pole[i + 1] * z2 + w;
        z[i + 1] = f.pole[i] * z2 - f.pole[i + 1] * z1;
    }
    z[maxStates] = u;
    double y = f.D * u;
    for (int j = 0; j < f.order; ++j) y += f.C[static_cast<std::size_t>(j)] * z[static_cast<std::size_t>(j)];
    return y;
}

// Every circuit the plug-in ships, and the largest model the engine runs, at
// the rates its models run at: the modal steps give the model's output from
// any starting state, and the two coordinate changes undo each other.
TEST(ModalForm, ShippedCircuitsStepAsTheirModels) {
    struct Case {
        std::string name;
        Schematic schematic;
        vntl::Setup setup;
    };
    std::vector<Case> cases;
    for (const auto& builtin : loadBuiltinSchematics())
        cases.push_back({builtin.schematic.id, builtin.schematic, defaultSetup(builtin.schematic)});
    const Schematic ladder = test::lcLadder();
    cases.push_back({"ladder", ladder, test::setupWith(ladder, 600.0, 10000.0)});
    for (const Case& c : cases) {
        for (const double rate : {176400.0, 192000.0}) {
            SCOPED_TRACE(c.name + " at " + std::to_string(rate));
            const FixedStateSpace model = discrete(c.schematic, c.setup, rate);
            ModalForm form;
            ASSERT_TRUE(makeModalForm(model, form));
            ASSERT_EQ(form.realPoles + 2 * form.pairs, model.order);

            std::mt19937 random(3);
            std::uniform_real_distribution<double> uniform(-1.0, 1.0);
            StateVector s{}, z{}, back{};
            for (int j = 0; j < model.order; ++j) s[static_cast<std::size_t>(j)] = uniform(random);
            s[maxStates] = 0.25;
            toModes(form, s, z);
            fromModes(form, z, back);
            for (std::size_t j = 0; j <= maxStates; ++j) EXPECT_NEAR(back[j], s[j], 1e-12) << "state " << j;

            double worst = 0.0;
            for (int t = 0; t < 20000; ++t) {
                const double u = uniform(random);
                worst = std::max(worst, std::abs(stepStateSpace(model, s, u) - modalStep(form, z, u)));
            }
            EXPECT_LT(worst, 1e-9);
        }
    }
}

// Models whose modes cannot be used safely have no modal form; the caller
// keeps stepping them as they are.
TEST(ModalForm, UnsafeModelsHaveNone) {
    constexpr double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        const char* name;
        FixedStateSpace model;
    };
    const Case cases[] = {
        {"defective: one eigenvector for a double pole", fromRows({{0.9, 1.0}, {0.0, 0.9}}, {1, 1}, {1, 0}, 0.0)},
        {"near-coincident poles with nearly parallel eigenvectors",
         fromRows({{0.9, 1.0}, {0.0, 0.9 + 1e-9}}, {1, 1}, {1, 1}, 0.0)},
        {"a double pole of two identical sections", fromRows({{0.5, 0.0}, {0.0, 0.5}}, {1, 1}, {1, 1}, 0.0)},
        {"a mode the input does not reach", fromRows({{0.5, 0.0}, {0.0, 0.9}}, {1, 0}, {1, 1}, 0.0)},
        {"a value that is no number", fromRows({{0.5, nan}, {0.0, 0.9}}, {1, 1}, {1, 1}, 0.0)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ModalForm form;
        EXPECT_FALSE(makeModalForm(c.model, form));
    }

    FixedStateSpace divider;
    divider.D = 0.5;
    ModalForm form;
    ASSERT_TRUE(makeModalForm(divider, form));  // no state: D alone
    StateVector z{};
    EXPECT_EQ(modalStep(form, z, 0.8), 0.4);
}

}  // namespace
}  // namespace vntl
