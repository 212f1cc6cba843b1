/*
 * Checks the frequency grid, the response curve over a list of frequencies, and the transfer of a
 * state-space model at a single frequency. Small circuits are compared with closed forms and the
 * kit with a nodal solution, both as complex numbers, so that level and phase are judged together.
 * The remaining tests fix the edge cases: phase unwrapping, silent outputs, refused circuits and
 * points without a solution. A refused circuit fails the whole curve with a message, whereas a
 * single point without a solution only gets -400 dB and a NaN phase.
 */
#include "engine/simulation/frequency_response.h"

#include "engine/simulation/network_compiler.h"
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
using test::setupWith;

constexpr double noLoad = std::numeric_limits<double>::infinity();
constexpr double nan = std::numeric_limits<double>::quiet_NaN();
constexpr double leak = 1e-12;  // siemens, on every node in service

Complex jw(double hz) {
    return {0.0, 2.0 * std::numbers::pi * hz};
}

// The unit source drives node a through ya; a and b are coupled by yab.
Complex twoNodeOutput(Complex ya, Complex yaa, Complex yab, Complex ybb) {
    // From the two node equations yaa * Va - yab * Vb = ya and ybb * Vb = yab * Va, solved for Vb.
    // Here yaa and ybb are the sums of all admittances at their node, yab included.
    return ya * yab / (yaa * ybb - yab * yab);
}

// The result is the principal value, between -180 and 180, not an unwrapped phase.
double degrees(Complex h) {
    return std::arg(h) * 180.0 / std::numbers::pi;
}

// The curve's level and phase against an expected transfer, relative on the
// complex value; the phase only modulo 360 (it is unwrapped).
void expectCurveMatches(const ResponseCurve& curve, const std::function<Complex(double)>& expected,
                        const std::string& what, double relative = 1e-9) {
    // A failed ASSERT leaves only this helper; the calling test carries on with its next case.
    ASSERT_TRUE(curve.ok) << what << ": " << curve.message;
    for (size_t i = 0; i < curve.frequencies.size(); ++i) {
        const Complex h = expected(curve.frequencies[i]);
        // Turning level and phase back into a complex number removes whole turns: -20 dB at -270
        // degrees and at 90 degrees give the same value.
        const Complex actual =
            std::polar(std::pow(10.0, curve.magnitudeDb[i] / 20.0), curve.phaseDeg[i] * std::numbers::pi / 180.0);
        // The bound scales with the expected value, so a deep stopband is checked as strictly as
        // the passband.
        ASSERT_LE(std::abs(actual - h), relative * std::abs(h)) << what << " at " << curve.frequencies[i] << " Hz";
    }
}

TEST(ResponseGrid, FiveHundredTwelveLogSpacedPointsFromTenHertzToThirtyKilohertz) {
    const std::vector<double>& grid = responseGrid();
    ASSERT_EQ(grid.size(), 512u);
    // Both ends must be exact, not just within rounding of the logarithmic formula.
    EXPECT_EQ(grid.front(), 10.0);
    EXPECT_EQ(grid.back(), 30000.0);
    // 512 points make 511 intervals over a ratio of 30000 / 10 = 3000, a step of about 1.0158.
    const double step = std::pow(3000.0, 1.0 / 511.0);
    for (size_t i = 1; i < grid.size(); ++i) ASSERT_NEAR(grid[i] / grid[i - 1], step, 1e-12) << i;
    // Repeated calls return the same object, so references to the grid can be held and compared.
    EXPECT_EQ(&responseGrid(), &grid);
    EXPECT_EQ(makeResponseGrid(), grid);
}

TEST(ResponseCurve, AgreesWithClosedFormsIncludingLeakAndTrackFloor) {
    const double r = 1000.0, c = 100e-9, l = 0.1, rs = 600.0, rl = 10000.0, rp = 10000.0;
    struct Case {
        const char* name;
        std::function<Schematic()> build;
        double source;
        double load;
        double rotation;  // of the knob on slot 0, when there is one
        std::function<Complex(double)> transfer;
    };
    const Case cases[] = {
        {"RC low-pass between source and load",
         [&] {
             CircuitBuilder b;
             b.resistor("R1", "in", "out", r);
             b.capacitor("C1", "out", "gnd", c);
             return b.schematic();
         },
         rs, rl, 0.0,
         [&](double f) {
             // The source resistance feeds node a and R1 couples it to the output, where the
             // capacitor, the load and the leak meet.
             return twoNodeOutput(1 / rs, 1 / rs + 1 / r + leak, 1 / r, 1 / r + jw(f) * c + 1 / rl + leak);
         }},
        {"pot at zero, its upper track held at 1 ohm",
         [&] {
             CircuitBuilder b;
             // At rotation 0 the upper track would be 0 ohms; the floor makes it 1 ohm, hence the
             // conductance 1.0 in the formula, while the lower track keeps the full 10000 ohms.
             b.pot("P1", "in", "out", "gnd", rp, Taper::Lin, 0);
             b.capacitor("C1", "out", "gnd", c);
             return b.schematic();
         },
         0.0, noLoad, 0.0, [&](double f) { return 1.0 / (1.0 + 1 / rp + jw(f) * c + leak); }},
        {"pot at 0.3, a plain divider",
         [&] {
             CircuitBuilder b;
             b.pot("P1", "in", "out", "gnd", rp, Taper::Lin, 0);
             b.capacitor("C1", "out", "gnd", c);
             return b.schematic();
         },
         0.0, noLoad, 0.3,
         [&](double f) {
             // Rotation 0.3 puts 3000 ohms above the wiper and 7000 below, so the low-frequency
             // output is about 0.7.
             const double g1 = 1 / (0.3 * rp), g2 = 1 / (0.7 * rp);
             return g1 / (g1 + g2 + jw(f) * c + leak);
         }},
        {"third-order ladder, whose phase leaves -180..180",
         [&] {
             CircuitBuilder b;
             b.resistor("R1", "in", "a", r);
             b.capacitor("C1", "a", "gnd", c);
             b.inductor("L1", "a", "out", l);
             b.capacitor("C2", "out", "gnd", c);
             return b.schematic();
         },
         0.0, rl, 0.0,
         [&](double f) {
             // The inductor couples the two nodes. Its admittance has no finite value at 0 Hz,
             // which the grid avoids by starting at 10 Hz.
             const Complex yl = 1.0 / (jw(f) * l);
             // With an ideal source, R1 itself takes the role of the admittance that drives node
             // a.
             return twoNodeOutput(1 / r, 1 / r + jw(f) * c + yl + leak, yl, yl + jw(f) * c + 1 / rl + leak);
         }},
    };
    for (const Case& cs : cases) {
        const Schematic s = cs.build();
        vntl::Setup setup = setupWith(s, cs.source, cs.load);
        // Set for every case, though only the circuits with a pot respond to it.
        setup.knobs[0] = cs.rotation;
        const ResponseCurve curve = responseCurve(s, setup, responseGrid());
        ASSERT_EQ(curve.frequencies, responseGrid()) << cs.name;
        expectCurveMatches(curve, cs.transfer, cs.name);
    }
}

TEST(ResponseCurve, PhaseIsUnwrappedAlongTheList) {
    CircuitBuilder b;
    b.resistor("R1", "in", "a", 1000.0);
    b.capacitor("C1", "a", "gnd", 100e-9);
    b.inductor("L1", "a", "out", 0.1);
    b.capacitor("C2", "out", "gnd", 100e-9);
    const Schematic& s = b.schematic();
    const ResponseCurve curve = responseCurve(s, setupWith(s, 0.0, 10000.0), responseGrid());
    ASSERT_TRUE(curve.ok);
    EXPECT_NEAR(curve.phaseDeg.front(), 0.0, 5.0);
    for (size_t i = 1; i < curve.phaseDeg.size(); ++i)
        ASSERT_LE(std::abs(curve.phaseDeg[i] - curve.phaseDeg[i - 1]), 180.0) << i;
    // A raw phase could not go below -180, so this holds only if the turn was unwrapped.
    EXPECT_LT(curve.phaseDeg.back(), -240.0);  // heading for -270

    // A point that cannot be computed leaves the phase continuous across it,
    // even where the raw phase wraps right after it.
    size_t wrap = 1;
    while (wrap < curve.phaseDeg.size() && curve.phaseDeg[wrap] > -180.0) ++wrap;
    // The search must have found a point at or below -180, otherwise the hole would not sit at the
    // wrap and the check below would prove little.
    ASSERT_LT(wrap, curve.phaseDeg.size());
    std::vector<double> holed = responseGrid();
    // The NaN frequency goes in just before the first point past -180, so unwrapping has to reach
    // back over it to the last valid phase.
    holed.insert(holed.begin() + static_cast<std::ptrdiff_t>(wrap), nan);
    const ResponseCurve across = responseCurve(s, setupWith(s, 0.0, 10000.0), holed);
    ASSERT_TRUE(across.ok);
    EXPECT_EQ(across.magnitudeDb[wrap], -400.0);
    EXPECT_TRUE(std::isnan(across.phaseDeg[wrap]));
    for (size_t i = 0; i < curve.phaseDeg.size(); ++i) {
        // Points from the hole onwards moved up by one: with the hole at 300, point 299 stays and
        // point 300 is found at 301.
        const size_t j = i < wrap ? i : i + 1;
        ASSERT_DOUBLE_EQ(across.phaseDeg[j], curve.phaseDeg[i]) << i;
    }
}

TEST(ResponseCurve, FlatSilentAndRefusedNetworks) {
    {
        CircuitBuilder b;  // a divider: no states, D = 1/3 less the leak
        b.resistor("R1", "in", "out", 2000.0);
        b.resistor("R2", "out", "gnd", 1000.0);
        const Schematic& s = b.schematic();
        const ResponseCurve curve = responseCurve(s, setupWith(s, 0.0, noLoad), responseGrid());
        expectCurveMatches(
            curve, [](double) { return Complex(1 / 2000.0 / (1 / 2000.0 + 1 / 1000.0 + leak)); }, "divider");
        // Without states the transfer is a positive real number, so the phase is exactly zero and
        // not merely small.
        for (double phase : curve.phaseDeg) ASSERT_EQ(phase, 0.0);
    }
    {
        CircuitBuilder b;  // the output joined to nothing
        b.resistor("R1", "in", "a", 1000.0);
        b.capacitor("C1", "a", "gnd", 100e-9);
        b.node("out");
        const Schematic& s = b.schematic();
        const ResponseCurve curve = responseCurve(s, setupWith(s, 0.0, noLoad), responseGrid());
        // A silent output is a valid result: the curve is ok and each point sits at the floor.
        ASSERT_TRUE(curve.ok) << curve.message;
        ASSERT_EQ(curve.magnitudeDb.size(), 512u);
        for (double level : curve.magnitudeDb) ASSERT_EQ(level, -400.0);
    }
    {
        CircuitBuilder b;
        b.resistor("R1", "in", "out", 1000.0);
        b.capacitor("C1", "out", "gnd", 100e-9);
        const Schematic& s = b.schematic();
        vntl::Setup setup = setupWith(s, 0.0, noLoad);
        setup.values[0] = -5.0;
        const ResponseCurve curve = responseCurve(s, setup, responseGrid());
        EXPECT_FALSE(curve.ok);
        // The curve passes on the compiler's own message unchanged.
        EXPECT_EQ(curve.message, compileNetwork(s, setup)->message);
        EXPECT_FALSE(curve.message.empty());
        EXPECT_TRUE(curve.frequencies.empty() && curve.magnitudeDb.empty() && curve.phaseDeg.empty());
    }
}

TEST(ResponseCurve, KitAgreesWithNodalSolution) {
    const Schematic kit = test::equaliserKit();
    vntl::Setup setup = defaultSetup(kit);
    setup.source = 600.0;
    setup.load = 47000.0;
    // The two settings include rotations at both end stops, where the track floor comes into play.
    for (const auto& knobs :
         {std::array<double, 6>{0, 0, 0, 0.5, 0.5, 0}, std::array<double, 6>{1, 0.3, 0.2, 1, 0, 0}}) {
        setup.knobs = knobs;
        const ResponseCurve curve = responseCurve(kit, setup, responseGrid());
        // The compiler folds chains and their leaks with them: the reference,
        // leaking on every described node, agrees to about 1e-7 only.
        expectCurveMatches(
            curve, [&](double f) { return test::nodalTransfer(kit, setup, f, leak); }, "kit", 1e-6);
    }
}

TEST(TransferAt, OrderZeroFailedSolveAndMismatchedModel) {
    StateSpace flat;
    flat.D = -0.5;
    // With order 0 there are no matrices to solve, and D alone is the transfer at this frequency.
    EXPECT_EQ(transferAt(flat, 1000.0), Complex(-0.5, 0.0));

    StateSpace integrator;  // dx/dt = u, y = x: no solution at 0 Hz
    integrator.order = 1;
    integrator.A = {0.0};
    integrator.B = {1.0};
    integrator.C = {1.0};
    // At 0 Hz the matrix jw - A is 0 - 0 and cannot be inverted; the result is NaN, which levelDb
    // turns into the floor.
    EXPECT_TRUE(std::isnan(transferAt(integrator, 0.0).real()));
    EXPECT_EQ(levelDb(transferAt(integrator, 0.0)), -400.0);
    const Complex h = transferAt(integrator, 1.0);
    EXPECT_NEAR(std::abs(h - 1.0 / jw(1.0)), 0.0, 1e-15);

    // The order still says one state, so an empty C no longer fits the model and must give NaN.
    integrator.C.clear();
    EXPECT_TRUE(std::isnan(transferAt(integrator, 1.0).real()));

    EXPECT_EQ(levelDb({0.0, 0.0}), -400.0);
    EXPECT_EQ(levelDb({nan, 0.0}), -400.0);
    // Only the magnitude counts: |-10j| is 10, which is 20 dB.
    EXPECT_DOUBLE_EQ(levelDb({0.0, -10.0}), 20.0);
    // A negative real transfer is an inversion. The sign of its zero imaginary part matters, since
    // -0.0 would give -180.
    EXPECT_NEAR(degrees(transferAt(flat, 1.0)), 180.0, 0.0);
}

}  // namespace
}  // namespace vntl
