/*
 * Checks how compileNetwork turns a drawn schematic and a setup into a reduced network: its ports,
 * the conductance matrix left between them, and the refusals with their messages. The tests draw a
 * circuit with CircuitBuilder, add a source and a load through setupWith, and compare the outcome
 * with values worked out by hand or with the size limits. The limits are tried on both sides, so a
 * change in what counts as a state or a port shows up here.
 */
#include "engine/simulation/network_reduction.h"

#include "tests/engine/test_circuits.h"

#include <gtest/gtest.h>

#include <limits>

namespace vntl {
namespace {

using test::CircuitBuilder;
using test::setupWith;

// An infinite load resistance leaves the output open, as its conductance 1/inf is exactly 0.
constexpr double noLoad = std::numeric_limits<double>::infinity();

TEST(ReduceNetwork, SeriesResistorsReduceToTheTwoPortExample) {
    const double r = 1000.0;
    const double rl = 10000.0;
    // Both passes put 1000 ohms between in and out. The split one adds the node mid, which counts
    // in nodeCount but must not remain as a port.
    for (bool split : {false, true}) {
        CircuitBuilder b;
        if (split) {
            b.resistor("R1", "in", "mid", 400.0);
            b.resistor("R2", "mid", "out", 600.0);
        } else {
            b.resistor("R1", "in", "out", r);
        }
        const Schematic& s = b.schematic();
        const auto network = compileNetwork(s, setupWith(s, 0.0, rl));
        ASSERT_TRUE(network->ok) << network->message;
        EXPECT_EQ(network->portCount, 2);
        EXPECT_EQ(network->nodeCount, split ? 3 : 2);
        EXPECT_EQ(network->inputPort, 0);
        EXPECT_EQ(network->outputPort, 1);
        EXPECT_EQ(network->outputGain, 1.0);
        // Row-major nodal matrix: each diagonal entry sums what touches the port, each other entry
        // is minus the coupling. The output entry is 0.001 + 0.0001 + 1e-12.
        const std::vector<double> expected = {1 / r + 1e-12, -1 / r, -1 / r, 1 / r + 1 / rl + 1e-12};
        ASSERT_EQ(network->conductance.size(), 4u);
        // A leak kept on mid would add 0.6 * 1e-12 to the input entry, far above 1e-18, so this
        // also shows that the series pair folds without one.
        for (size_t i = 0; i < 4; ++i) EXPECT_NEAR(network->conductance[i], expected[i], 1e-18) << i;
    }
}

TEST(ReduceNetwork, InternalNodesAreEliminated) {
    // A T of resistors between two ports reduces to its exact two-port.
    CircuitBuilder b;
    b.resistor("R1", "in", "t", 100.0);
    b.resistor("R2", "t", "out", 200.0);
    b.resistor("R3", "t", "gnd", 300.0);
    const Schematic& s = b.schematic();
    const auto network = compileNetwork(s, setupWith(s, 0.0, 1000.0));
    ASSERT_TRUE(network->ok);
    ASSERT_EQ(network->portCount, 2);
    const double g1 = 1 / 100.0, g2 = 1 / 200.0, g3 = 1 / 300.0, gl = 1 / 1000.0, leak = 1e-12;
    // Eliminating t subtracts gi * gj / gt from each entry. The first becomes 0.01 - 0.0001 /
    // 0.018333 = 0.004545, which is 1/220: R1 plus R2 parallel to R3.
    const double gt = g1 + g2 + g3 + leak;
    const std::vector<double> expected = {g1 + leak - g1 * g1 / gt, -g1 * g2 / gt, -g1 * g2 / gt,
                                          g2 + gl + leak - g2 * g2 / gt};
    for (size_t i = 0; i < 4; ++i) EXPECT_NEAR(network->conductance[i], expected[i], 1e-15) << i;
}

// n parallel RC branches from the input; one of them may hold two capacitors
// in series, which fold into one state.
Schematic rcBranches(int branches, bool foldedPair) {
    CircuitBuilder b;
    b.resistor("R0", "in", "out", 1000);
    for (int k = 1; k <= branches; ++k) {
        const std::string n = "n" + std::to_string(k);
        b.resistor("R" + std::to_string(k), "in", n, 1000);
        // With foldedPair, C1 stops at m and CX goes on to ground, so the two act as one capacitor
        // of 5e-8 F.
        b.capacitor("C" + std::to_string(k), n, k == 1 && foldedPair ? "m" : "gnd", 1e-7);
    }
    if (foldedPair) b.capacitor("CX", "m", "gnd", 1e-7);
    return b.schematic();
}

TEST(ReduceNetwork, SixteenStatesAtMost) {
    struct Case {
        int branches;
        bool foldedPair;
        bool ok;
    };
    // The last case draws 17 capacitors yet passes, so the limit applies after folding.
    for (const Case c : {Case{16, false, true}, Case{17, false, false}, Case{16, true, true}}) {
        const Schematic s = rcBranches(c.branches, c.foldedPair);
        const auto network = compileNetwork(s, setupWith(s, 0.0, noLoad));
        EXPECT_EQ(network->ok, c.ok) << c.branches;
        if (c.ok)
            EXPECT_EQ(network->reactive.size(), 16u);
        else
            EXPECT_EQ(network->message, "Trop d'éléments réactifs en service à la fois : 17, pour 16 au plus.");
    }
}

TEST(ReduceNetwork, CapacitorAcrossAnIdealSourceIsALoop) {
    CircuitBuilder b;
    b.resistor("R1", "in", "out", 1000);
    b.resistor("R2", "out", "gnd", 1000);
    b.capacitor("C1", "in", "gnd", 1e-7);
    const Schematic& s = b.schematic();
    // An ideal source fixes the voltage across C1, which leaves it no state of its own. The 600
    // ohms below free the input node, and the same schematic compiles.
    const auto ideal = compileNetwork(s, setupWith(s, 0.0, noLoad));
    EXPECT_FALSE(ideal->ok);
    EXPECT_EQ(ideal->message,
              "Le composant C1 ferme une boucle formée seulement de condensateurs et de la source : ce cas n'est "
              "pas simulé.");
    EXPECT_TRUE(compileNetwork(s, setupWith(s, 600.0, noLoad))->ok);
}

TEST(ReduceNetwork, SixtyFourPortsAtMost) {
    // Each wiper stays a port beside in and out: 62 pots give 64 ports, 63 give 65.
    for (int pots : {62, 63}) {
        CircuitBuilder b;
        b.resistor("R0", "in", "out", 1000);
        for (int k = 1; k <= pots; ++k) {
            const std::string n = "p" + std::to_string(k);
            b.pot("P" + std::to_string(k), "in", n, "gnd", 1e4, Taper::Lin, k % 6);
            // This third branch on the wiper keeps the two halves of the pot from being a plain
            // series chain.
            b.resistor("R" + std::to_string(k), n, "gnd", 1000);
        }
        const Schematic& s = b.schematic();
        const auto network = compileNetwork(s, setupWith(s, 0.0, 1e4));  // the loaded output is a port
        if (pots == 62) {
            ASSERT_TRUE(network->ok);
            EXPECT_EQ(network->portCount, 64);
            // Each pot gives two branches, one on either side of its wiper.
            EXPECT_EQ(network->potBranches.size(), 124u);
        } else {
            EXPECT_FALSE(network->ok);
            EXPECT_EQ(network->message, "Trop de bornes après réduction : 65, pour 64 au plus.");
        }
    }
}
}  // namespace
}  // namespace vntl
