/*
 * Checks the path from a schematic to output samples: compileNetwork reduces the circuit,
 * stateSpaceMatrices builds the continuous A, B, C and D for given knobs, discretise maps them to
 * a sample rate, and stepStateSpace runs them one sample at a time. Continuous responses are
 * compared with closed forms or a direct nodal solution, discrete ones with the continuous
 * response at a warped frequency. Each step reads the state left by the one before, so the tests
 * that run samples start from a zeroed StateVector. The remaining tests cover refusals, silent
 * outputs and extreme values.
 */
#include "engine/simulation/state_space.h"

#include "tests/engine/test_circuits.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <numbers>

namespace vntl {
namespace {

using test::CircuitBuilder;
using test::Complex;
using test::continuousModel;
using test::modelTransfer;
using test::setupWith;

constexpr double noLoad = std::numeric_limits<double>::infinity();
constexpr double nan = std::numeric_limits<double>::quiet_NaN();
constexpr double inf = std::numeric_limits<double>::infinity();
constexpr double leak = 1e-12;  // siemens, on every node in service
const double frequencies[] = {10.0, 100.0, 1000.0, 5000.0, 20000.0};

// The Laplace variable on the imaginary axis: jw(f) * c is the admittance of a capacitor and 1 /
// (jw(f) * l) that of an inductor.
Complex jw(double hz) {
    return {0.0, 2.0 * std::numbers::pi * hz};
}

// The error is measured on the complex difference, so phase counts as well as size. A NaN fails,
// because the comparison is then false, and an expected value of 0 would demand an exact match.
void expectClose(Complex actual, Complex expected, double relative, const std::string& what) {
    EXPECT_LE(std::abs(actual - expected), relative * std::abs(expected))
        << what << ": " << actual << " instead of " << expected;
}

// Two nodes a (driven through ya from the unit source) and b, coupled by yab.
Complex twoNodeOutput(Complex ya, Complex yaa, Complex yab, Complex ybb) {
    // (yaa) Va - yab Vb = ya ; -yab Va + ybb Vb = 0
    const Complex det = yaa * ybb - yab * yab;
    // Cramer's rule for Vb. yaa and ybb must be the full sums at their nodes, with ya, yab and the
    // leak included, while yab is passed as a positive coupling.
    return ya * yab / det;
}

// One circuit with its source and load resistances and the output it should give for a unit
// source. The lambdas capture the component values of the test by reference, so a case must not
// outlive them.
struct ClosedForm {
    const char* name;
    std::function<Schematic()> build;
    double source;
    double load;
    std::function<Complex(double hz)> transfer;
};

TEST(StateSpaceMatrices, AgreesWithClosedFormsIncludingTheNodeLeak) {
    const double r = 1000.0, c = 100e-9, l = 0.1, rs = 600.0, rl = 10000.0, dcr = 235.0;
    const ClosedForm cases[] = {
        {"RC low-pass",
         [&] {
             CircuitBuilder b;
             b.resistor("R1", "in", "out", r);
             b.capacitor("C1", "out", "gnd", c);
             return b.schematic();
         },
         0.0, noLoad, [&](double f) { return (1 / r) / (1 / r + jw(f) * c + leak); }},
        {"RC low-pass between source and load",
         [&] {
             CircuitBuilder b;
             b.resistor("R1", "in", "out", r);
             b.capacitor("C1", "out", "gnd", c);
             return b.schematic();
         },
         rs, rl,
         [&](double f) {
             // With a source resistance the input is a free node: the source feeds it through 1 /
             // rs, and the node gets a leak of its own.
             const Complex vin_out =
                 twoNodeOutput(1 / rs, 1 / rs + 1 / r + leak, 1 / r, 1 / r + jw(f) * c + 1 / rl + leak);
             return vin_out;
         }},
        {"CR high-pass",
         [&] {
             CircuitBuilder b;
             b.capacitor("C1", "in", "out", c);
             b.resistor("R1", "out", "gnd", r);
             return b.schematic();
         },
         0.0, noLoad, [&](double f) { return jw(f) * c / (jw(f) * c + 1 / r + leak); }},
        {"RL divider, winding resistance behind a leaking node",
         [&] {
             CircuitBuilder b;
             b.resistor("R1", "in", "out", r);
             b.inductor("L1", "out", "gnd", l, dcr);
             return b.schematic();
         },
         0.0, noLoad,
         [&](double f) {
             // The inductor and its winding resistance meet at a hidden node. The leak there lies
             // in parallel with dcr, hence 1 / dcr + leak in series with the coil.
             const Complex branch = 1.0 / (jw(f) * l + 1.0 / (1 / dcr + leak));
             return (1 / r) / (1 / r + branch + leak);
         }},
        {"series RLC, folded as L then R",
         [&] {
             CircuitBuilder b;
             b.resistor("R1", "in", "a", r);
             b.inductor("L1", "a", "out", l);
             b.capacitor("C1", "out", "gnd", c);
             return b.schematic();
         },
         0.0, noLoad,
         [&](double f) {
             // R1 is drawn first, but the reduced chain has the coil next to the source. The
             // middle node's leak thus sits between L and R, so yl drives node a and 1 / r couples
             // it to the output.
             const Complex yl = 1.0 / (jw(f) * l);
             return twoNodeOutput(yl, yl + 1 / r + leak, 1 / r, 1 / r + jw(f) * c + leak);
         }},
        {"capacitive divider, whose low end only the leak sets",
         [&] {
             CircuitBuilder b;
             b.capacitor("C1", "in", "out", c);
             // The output node sees c + 2c, so well above the leak's corner it takes a third of
             // the input node's voltage.
             b.capacitor("C2", "out", "gnd", 2 * c);
             return b.schematic();
         },
         rs, noLoad,
         [&](double f) { return twoNodeOutput(1 / rs, 1 / rs + jw(f) * c + leak, jw(f) * c, jw(f) * 3.0 * c + leak); }},
    };
    for (const ClosedForm& cf : cases) {
        const Schematic s = cf.build();
        const FixedStateSpace model = continuousModel(s, setupWith(s, cf.source, cf.load));
        ASSERT_GE(model.order, 1) << cf.name;
        // The tolerance is tight enough to notice the leak. At 10 Hz the divider's 300 nF amount
        // to 1.9e-5 S, so leaving out 1e-12 S there would shift the result by about 5e-8.
        for (double f : frequencies) expectClose(modelTransfer(model, f), cf.transfer(f), 1e-9, cf.name);
    }
}

TEST(StateSpaceMatrices, LeakSetsTheCapacitiveDividerAtVeryLowFrequency) {
    CircuitBuilder b;
    b.capacitor("C1", "in", "out", 100e-9);
    b.capacitor("C2", "out", "gnd", 200e-9);
    const Schematic& s = b.schematic();
    // A high source resistance keeps the model's two time constants within
    // reach of each other (30 s and 3e5 s), so that double precision resolves both.
    const double rs = 1e8;
    const FixedStateSpace model = continuousModel(s, setupWith(s, rs, noLoad));
    // The leak's corner lies near 1e-12 S / 300 nF / 2 pi = 0.5 uHz; look below it.
    for (double f : {1e-7, 1e-3}) {
        const Complex c1 = jw(f) * 100e-9;
        // 3.0 * c1 is the admittance of both capacitors together, 100 nF + 200 nF, as seen from
        // the output node.
        const Complex expected = twoNodeOutput(1 / rs, 1 / rs + c1 + leak, c1, 3.0 * c1 + leak);
        expectClose(modelTransfer(model, f), expected, 1e-9, "leak corner");
    }
    const Complex c1 = jw(1e-7) * 100e-9;
    // Guards the reference itself: at 1e-7 Hz it comes to about 0.06, so the leak really dominates
    // there and the comparison above is not a plain 1/3 divider.
    EXPECT_LT(std::abs(twoNodeOutput(1 / rs, 1 / rs + c1 + leak, c1, 3.0 * c1 + leak)), 0.9 / 3.0);  // 1/3 without it
}

TEST(StateSpaceMatrices, RcLadderAgreesWithNodalSolution) {
    CircuitBuilder b;
    const char* nodes[] = {"in", "n1", "n2", "out"};
    for (int k = 0; k < 3; ++k) {
        // The values differ from stage to stage (1, 2 and 3 kilohms, with 47 nF divided by 1, 2
        // and 3), so a mix-up between stages changes the response.
        b.resistor("R" + std::to_string(k + 1), nodes[k], nodes[k + 1], 1000.0 * (k + 1));
        b.capacitor("C" + std::to_string(k + 1), nodes[k + 1], "gnd", 47e-9 / (k + 1));
    }
    const Schematic& s = b.schematic();
    // No capacitor hangs on the input node, so even the ideal source closes no capacitor loop and
    // the order is 3 both times.
    for (double source : {0.0, 600.0}) {
        const vntl::Setup setup = setupWith(s, source, 47000.0);
        const FixedStateSpace model = continuousModel(s, setup);
        ASSERT_EQ(model.order, 3);
        for (double f : frequencies)
            expectClose(modelTransfer(model, f), test::nodalTransfer(s, setup, f, leak), 1e-9, "ladder");
    }
}

TEST(StateSpaceMatrices, PotDividerAtRotationsAndTapers) {
    const double rp = 10000.0, rl = 47000.0;
    CircuitBuilder b;
    b.pot("P1", "in", "out", "gnd", rp, Taper::Lin, 3);
    const Schematic& s = b.schematic();
    vntl::Setup setup = setupWith(s, 0.0, rl);
    for (Taper taper : {Taper::Lin, Taper::Log10A, Taper::RevLog10A}) {
        setup.tapers[0] = taper;
        // The taper must be set before this call, since stateSpaceMatrices later receives only the
        // network and the knobs. Rotations need no new compilation: one network serves the whole
        // inner loop.
        const auto network = compileNetwork(s, setup);
        ASSERT_TRUE(network->ok);
        for (double x : {-0.5, 0.0, 0.1, 0.3, 0.5, 0.8, 1.0, 1.7, nan}) {
            setup.knobs[3] = x;
            const double law = taperLaw(taper, x);
            // r1 lies between input and wiper, r2 between wiper and ground. At rotation 0 r1 is
            // held at 1 ohm and r2 is 10000, so the output is nearly the whole input; at 1 it
            // falls to about 1e-4.
            const double r1 = std::max(1.0, law * rp), r2 = std::max(1.0, (1 - law) * rp);
            const double expected = (1 / r1) / (1 / r1 + 1 / r2 + 1 / rl + leak);
            FixedStateSpace model;
            StateSpaceWork work{};
            ASSERT_TRUE(stateSpaceMatrices(*network, setup.knobs, work, model));
            // Without capacitors or inductors there is no state, and D alone carries the response.
            EXPECT_EQ(model.order, 0);
            EXPECT_NEAR(model.D, expected, 1e-9 * expected) << static_cast<int>(taper) << " at " << x;
        }
    }
}

TEST(StateSpaceMatrices, KitAgreesWithNodalSolution) {
    const Schematic kit = test::equaliserKit();
    vntl::Setup setup = defaultSetup(kit);
    setup.source = 600.0;
    const std::array<double, 6> knobSets[] = {{0, 0, 0, 0.5, 0.5, 0}, {1, 0.3, 0.2, 1, 0, 0}, {0.4, 1, 1, 0, 1, 0}};
    for (const auto& knobs : knobSets) {
        // The step of 5 visits only the end positions 1 and 6.
        for (int position = 1; position <= 6; position += 5) {
            setup.knobs = knobs;
            // The third row gets the opposite end from the others, 6 when they are at 1, so a
            // mix-up of rows would show.
            setup.switches = {position, position, 7 - position, position, 1};
            const FixedStateSpace model = continuousModel(kit, setup);
            ASSERT_EQ(model.order, 5);
            // The leaks sit where the folded chains put them, so the reference
            // (leaks on the described nodes) agrees to their size only: about
            // 1e-12 S times the highest node impedance, some 1e-7 at 10 Hz.
            for (double f : frequencies)
                expectClose(modelTransfer(model, f), test::nodalTransfer(kit, setup, f, leak), 1e-6, "kit");
        }
    }
}

// The wire merges out with ground, so nothing may reach the output: C and D are exactly 0. The RC
// part still has its state and a nonzero A, so silence does not come from dropping the circuit.
TEST(StateSpaceMatrices, SilentWhenTheOutputIsOnGround) {
    CircuitBuilder b;
    b.resistor("R1", "in", "a", 1000);
    b.capacitor("C1", "a", "gnd", 1e-7);
    b.wire("w", "out", "gnd");
    const Schematic& s = b.schematic();
    const FixedStateSpace model = continuousModel(s, setupWith(s, 0.0, noLoad));
    ASSERT_EQ(model.order, 1);
    EXPECT_EQ(model.C[0], 0.0);
    EXPECT_EQ(model.D, 0.0);
    EXPECT_NE(model.A[0][0], 0.0);
}

// A state's key is twice its component index, plus 1 for a capacitor. It thus names the component
// rather than the state's rank, and changes when a switch engages another one. At position 2 the
// keys are 18, 23, 35, 47 and 59.
TEST(StateSpaceMatrices, StateKeysFollowTheComponents) {
    const Schematic kit = test::equaliserKit();
    vntl::Setup setup = defaultSetup(kit);
    for (int position : {2, 5}) {
        setup.switches = {position, position, position, position, 1};
        const FixedStateSpace model = continuousModel(kit, setup);
        ASSERT_EQ(model.order, 5);
        // L1 (component 9) first, then the engaged capacitor of each row, by component index.
        const int expected[] = {2 * 9, 2 * (9 + position) + 1, 2 * (15 + position) + 1, 2 * (21 + position) + 1,
                                2 * (27 + position) + 1};
        for (int j = 0; j < 5; ++j) EXPECT_EQ(model.stateKey[static_cast<size_t>(j)], expected[j]) << j;
    }
}

TEST(StateSpaceMatrices, RefusesWhatCannotBeSimulated) {
    StateSpaceWork work{};
    FixedStateSpace model;
    CompiledNetwork refused;  // a fresh record is a refusal
    EXPECT_FALSE(stateSpaceMatrices(refused, {}, work, model));

    CircuitBuilder b;
    b.resistor("R1", "in", "out", 1000);
    b.capacitor("C1", "out", "gnd", 1e-320);  // 1/C overflows
    const Schematic& s = b.schematic();
    const auto network = compileNetwork(s, setupWith(s, 0.0, noLoad));
    // The compiler accepts this tiny capacitor. The failure comes only when the matrices are
    // computed, and buildSimModel must report it with its own message.
    ASSERT_TRUE(network->ok);
    EXPECT_FALSE(stateSpaceMatrices(*network, {}, work, model));
    const SimModel sim = buildSimModel(s, setupWith(s, 0.0, noLoad));
    EXPECT_FALSE(sim.ok);
    EXPECT_EQ(sim.message, "Le circuit est singulier : il ne peut pas être simulé dans cet état.");
}

TEST(SolveFixedLinear, ZeroFirstColumnFails) {
    double m[] = {0, 1, 0, 2};
    double r[] = {1, 1};
    // Both rows have 0 in the first column, so no pivot exists even after swapping rows.
    EXPECT_FALSE(solveFixedLinear(m, r, 2, 1));
    // A system of size 0 has nothing to solve and counts as solved.
    EXPECT_TRUE(solveFixedLinear(m, r, 0, 1));
}

TEST(BuildSimModel, PassesTheCompilersRefusalOrCopiesTheModel) {
    CircuitBuilder b;
    b.resistor("R1", "in", "out", 1000);
    b.capacitor("C1", "out", "gnd", 1e-7);
    b.capacitor("C2", "in", "gnd", 1e-7);
    const Schematic& s = b.schematic();
    // C2 lies directly across the ideal source, so the compiler refuses the loop, and its message
    // must come through unchanged. The 600 ohms used below give C2 its own state, hence order 2.
    const SimModel refused = buildSimModel(s, setupWith(s, 0.0, noLoad));
    EXPECT_FALSE(refused.ok);
    EXPECT_EQ(refused.message, compileNetwork(s, setupWith(s, 0.0, noLoad))->message);

    const SimModel sim = buildSimModel(s, setupWith(s, 600.0, noLoad));
    ASSERT_TRUE(sim.ok);
    EXPECT_TRUE(sim.message.empty());
    const FixedStateSpace fixed = continuousModel(s, setupWith(s, 600.0, noLoad));
    ASSERT_EQ(sim.model.order, 2);
    ASSERT_EQ(sim.model.A.size(), 4u);
    for (size_t j = 0; j < 2; ++j) {
        // SimModel stores A as one row-major vector, so row j starts at j * order. Equality is
        // exact because the values are copied, not recomputed.
        for (size_t k = 0; k < 2; ++k) EXPECT_EQ(sim.model.A[j * 2 + k], fixed.A[j][k]);
        EXPECT_EQ(sim.model.B[j], fixed.B[j]);
        EXPECT_EQ(sim.model.C[j], fixed.C[j]);
    }
    EXPECT_EQ(sim.model.D, fixed.D);
}

// H(z) of the discrete model: y = D x + C s, (zI - Ad) s = Bd (1 + z) x.
Complex discreteTransfer(const FixedStateSpace& m, double hz, double rate) {
    const size_t n = static_cast<size_t>(m.order);
    // z is one sample of advance at this frequency. The factor 1 + z below comes from each state
    // update taking the sum of the present and the previous input.
    const Complex z = std::exp(Complex(0.0, 2.0 * std::numbers::pi * hz / rate));
    std::vector<Complex> a(n * n);
    std::vector<Complex> b(n);
    for (size_t j = 0; j < n; ++j) {
        for (size_t k = 0; k < n; ++k) a[j * n + k] = (j == k ? z : Complex(0.0)) - m.A[j][k];
        b[j] = m.B[j] * (1.0 + z);
    }
    // The solution replaces b, which holds the states for a unit input from here on.
    test::solveComplex(a, b, n);
    Complex h = m.D;
    for (size_t j = 0; j < n; ++j) h += m.C[j] * b[j];
    return h;
}

Schematic seriesRlc() {
    CircuitBuilder b;
    b.resistor("R1", "in", "a", 220);
    b.inductor("L1", "a", "out", 0.1, 50);
    b.capacitor("C1", "out", "gnd", 100e-9);
    return b.schematic();
}

TEST(Discretise, BilinearMapOfTheContinuousResponse) {
    const Schematic s = seriesRlc();
    const FixedStateSpace continuous = continuousModel(s, setupWith(s, 600.0, 10000.0));
    ASSERT_EQ(continuous.order, 2);
    for (double rate : {44100.0, 96000.0, 192000.0}) {
        FixedStateSpace discrete;
        ASSERT_TRUE(discretise(continuous, rate, discrete));
        EXPECT_EQ(discrete.order, 2);
        EXPECT_EQ(discrete.stateKey, continuous.stateKey);
        for (double f : frequencies) {
            // The bilinear map bends the frequency axis, so the discrete response at f equals the
            // continuous one at this higher frequency: 20000 Hz at a rate of 44100 corresponds to
            // about 95.4 kHz. The test frequencies stay below half the rate, where the tangent is
            // finite and positive.
            const double warped = rate / std::numbers::pi * std::tan(std::numbers::pi * f / rate);
            expectClose(discreteTransfer(discrete, f, rate), modelTransfer(continuous, warped), 1e-9, "bilinear");
        }
    }
}

TEST(StepStateSpace, SteadyStateSineFollowsTheDiscreteResponse) {
    CircuitBuilder b;
    b.resistor("R1", "in", "out", 1000);
    b.capacitor("C1", "out", "gnd", 100e-9);
    const Schematic& s = b.schematic();
    const FixedStateSpace continuous = continuousModel(s, setupWith(s, 0.0, noLoad));
    const double rate = 48000.0, f = 2000.0;
    FixedStateSpace discrete;
    ASSERT_TRUE(discretise(continuous, rate, discrete));
    const Complex h = discreteTransfer(discrete, f, rate);
    StateVector state{};
    // 2000 Hz at 48000 samples per second is pi / 12 per sample, or 24 samples a period.
    const double w = 2.0 * std::numbers::pi * f / rate;
    double worst = 0.0;
    for (int t = 0; t < 4000; ++t) {
        const double y = stepStateSpace(discrete, state, std::cos(w * t));
        // In steady state a cosine comes out scaled by |h| and shifted by arg(h), so the whole
        // waveform is compared, phase included.
        if (t >= 2000)  // the transient (time constant under 5 samples) is long gone
            worst = std::max(worst, std::abs(y - std::abs(h) * std::cos(w * t + std::arg(h))));
    }
    EXPECT_LT(worst, 1e-9);
}

TEST(StepStateSpace, OrderZeroIsAConstantRatio) {
    FixedStateSpace model;
    // Only D is set: a fresh model has order 0, so each output is D times the input, 0.25 * 2 =
    // 0.5, whatever came before.
    model.D = 0.25;
    StateVector state{};
    EXPECT_EQ(stepStateSpace(model, state, 2.0), 0.5);
    EXPECT_EQ(stepStateSpace(model, state, 2.0), 0.5);
    EXPECT_EQ(state[maxStates], 2.0);  // the previous input travels with the states
}

TEST(Discretise, BadRatesGiveASilentModel) {
    const Schematic s = seriesRlc();
    const FixedStateSpace continuous = continuousModel(s, setupWith(s, 0.0, noLoad));
    // A rate must be finite and above 0. On refusal the output model has order 0 and D = 0, so a
    // caller that steps it anyway gets zeros.
    for (double rate : {0.0, -48000.0, nan, inf}) {
        FixedStateSpace discrete;
        EXPECT_FALSE(discretise(continuous, rate, discrete)) << rate;
        EXPECT_EQ(discrete.order, 0);
        EXPECT_EQ(discrete.D, 0.0);
        StateVector state{};
        EXPECT_EQ(stepStateSpace(discrete, state, 1.0), 0.0);
    }
    FixedStateSpace huge;
    // Only the size is unusual here: a very high finite rate is still accepted.
    EXPECT_TRUE(discretise(continuous, 1e12, huge));
}

// Whatever the source and load, a network is refused or its model is finite.
TEST(StateSpaceMatrices, ExtremeSourceAndLoadNeverGiveNaN) {
    const Schematic s = seriesRlc();
    const double extremes[] = {1e-320, 1e-300, 1e-6, 1e6, 1e300, inf, nan, -1.0, 0.0};
    StateSpaceWork work{};
    for (double source : extremes) {
        for (double load : extremes) {
            const auto network = compileNetwork(s, setupWith(s, source, load));
            // A refusal is a valid outcome for any of these pairs; only networks that get through
            // must give finite numbers.
            if (!network->ok) continue;
            FixedStateSpace continuous;
            if (!stateSpaceMatrices(*network, {}, work, continuous)) continue;
            FixedStateSpace discrete;
            // The result is not checked, so a model that could not be discretised is stepped all
            // the same and must stay finite too.
            discretise(continuous, 48000.0, discrete);
            StateVector state{};
            for (int t = 0; t < 64; ++t) {
                // A unit impulse followed by zeros lets the circuit ring on its own, so a growing
                // or undefined state has 64 steps to show.
                const double y = stepStateSpace(discrete, state, t == 0 ? 1.0 : 0.0);
                ASSERT_TRUE(std::isfinite(y)) << source << " / " << load;
            }
            // The whole vector is checked, including the slot for the previous input, as a bad
            // value could sit in a state without reaching the output yet.
            for (double x : state) ASSERT_TRUE(std::isfinite(x)) << source << " / " << load;
        }
    }
}

}  // namespace
}  // namespace vntl
