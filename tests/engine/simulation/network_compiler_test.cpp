/*
 * Checks how a schematic and a Setup become a network ready to simulate, or a refusal with a
 * French message. Small circuits are built by hand, their Setup is altered (values, open wires,
 * switch positions, source and load), and the compiled result is read back: which parts carry
 * signal, where the output attaches, how series parts fold, and which limits refuse a circuit. Two
 * tests stop at the graph stage, buildNetworkGraph, to see its elements directly. The last two run
 * the full equaliser kit, by default and through its switch settings.
 */
#include "engine/simulation/network_compiler.h"

#include "engine/simulation/network_reduction.h"
#include "tests/engine/test_circuits.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace vntl {
namespace {

using test::CircuitBuilder;
using test::setupWith;

// An infinite load resistance stands for an open output: no load element is added to the graph.
constexpr double noLoad = std::numeric_limits<double>::infinity();
constexpr double nan = std::numeric_limits<double>::quiet_NaN();

// The expected in-service mask: `count` parts, true at the listed component indices. The indices
// are not checked, so each must be below `count`.
std::vector<bool> bitsOf(size_t count, std::initializer_list<int> set) {
    std::vector<bool> bits(count, false);
    for (int i : set) bits[static_cast<size_t>(i)] = true;
    return bits;
}

// Every refusal behind its own openable wire (or value), all present at the
// start: taking them away one by one must meet them in the documented order.
TEST(CompileNetwork, RefusalsComeInTheirOrder) {
    // The defects hang on `in` as separate branches, so opening the wire of one leaves the others
    // untouched. A new refusal needs its branch here and its entry in `steps` at the place where
    // the compiler checks for it.
    CircuitBuilder b;
    b.resistor("R0", "in", "out", 1000);
    const int shortWire = b.wire("short", "in", "gnd");
    const int tracksWire = b.wire("w-tracks", "in", "t0");
    // Five pots end to end from t0 to ground. Their wipers are wired to nothing else, so both
    // tracks of each pot are in series: ten in one branch, where eight fit.
    for (int k = 1; k <= 5; ++k)
        b.pot("PT" + std::to_string(k), "t" + std::to_string(k - 1), "tw" + std::to_string(k),
              k == 5 ? "gnd" : "t" + std::to_string(k), 1e4, Taper::Lin, 0);
    const int reactiveWire = b.wire("w-rc", "in", "hub");
    // Each capacitor has its own resistor to the hub, so the 17 are not simply in parallel and
    // stay separate states. With CA, CB, LA, LB and LC below, that makes the 22 of the message;
    // opening w-rc leaves 5, under the limit of 16.
    for (int k = 1; k <= 17; ++k) {
        b.resistor("RH" + std::to_string(k), "hub", "h" + std::to_string(k), 1000);
        b.capacitor("CH" + std::to_string(k), "h" + std::to_string(k), "gnd", 1e-7);
    }
    const int loopWire = b.wire("w-loop", "in", "qa");
    // Two capacitors across the same two nodes form a loop by themselves. Their voltages are bound
    // to be equal, so they cannot be two independent states; the message names CB, the one that
    // closes the loop.
    b.capacitor("CA", "qa", "q", 1e-7);
    b.capacitor("CB", "qa", "q", 1e-7);
    b.resistor("RQ", "q", "gnd", 1000);
    const int cutWire = b.wire("w-cut", "in", "xa");
    // Only inductors meet at x, so their three currents must sum to zero and cannot be independent
    // states. A resistor from x to ground would lift the refusal and spoil this step.
    b.inductor("LA", "xa", "x", 0.1);
    b.inductor("LB", "x", "gnd", 0.1);
    b.inductor("LC", "x", "gnd", 0.1);
    const int portsWire = b.wire("w-ports", "in", "pa");
    // At each wiper node two tracks and a resistor meet, so it cannot be folded away as a point
    // between two series parts. The 63 wiper nodes account for all but two of the 65 terminals in
    // the message.
    for (int k = 1; k <= 63; ++k) {
        b.pot("PP" + std::to_string(k), "pa", "p" + std::to_string(k), "gnd", 1e4, Taper::Lin, 1);
        b.resistor("RP" + std::to_string(k), "p" + std::to_string(k), "gnd", 1000);
    }
    const int singularWire = b.wire("w-singular", "in", "sa");
    b.resistor("RS1", "sa", "s1", 1000);
    b.resistor("RS2", "s1", "gnd", 1000);
    // 1e-320 is positive and finite, so it passes the check on values that refuses R0 first; but 1
    // / 1e-320 is above the largest double, about 1.8e308, and becomes infinite. The fault
    // therefore shows only once the resistive part is solved.
    b.resistor("RS3", "s1", "s2", 1e-320);  // its conductance overflows
    b.resistor("RS4", "s2", "gnd", 1000);
    b.resistor("RS5", "s2", "out", 1000);
    const Schematic& s = b.schematic();
    // The source resistance must be 0 here: with any other, the wire from `in` to ground would be
    // a legal circuit and the second step would not be refused.
    vntl::Setup setup = setupWith(s, 0.0, 1e4);
    setup.values[0] = nan;

    // The wire to open once its message has been seen; -1 for the first step, which is cured by
    // giving R0 a proper value instead.
    const std::pair<int, std::string> steps[] = {
        {-1, "La valeur du composant R0 n'est pas un nombre positif fini : ce cas n'est pas simulé."},
        {shortWire, "L'entrée est reliée directement à la masse : la source idéale est en court-circuit."},
        {tracksWire, "Trop de pistes de potentiomètres en série dans une même branche."},
        {reactiveWire, "Trop d'éléments réactifs en service à la fois : 22, pour 16 au plus."},
        {loopWire,
         "Le composant CB ferme une boucle formée seulement de condensateurs et de la source : ce cas "
         "n'est pas simulé."},
        {cutWire, "La self LA forme avec d'autres selfs une coupure du circuit : ce cas n'est pas simulé."},
        {portsWire, "Trop de bornes après réduction : 65, pour 64 au plus."},
        {singularWire, "La partie résistive du circuit est singulière."},
    };
    // Each pass compiles first and removes its defect afterwards, so the message met is that of
    // the earliest check still failing, with all the later defects still in place.
    for (const auto& [wire, message] : steps) {
        std::unique_ptr<CompiledNetwork> network;
        ASSERT_NO_THROW(network = compileNetwork(s, setup));
        EXPECT_FALSE(network->ok);
        EXPECT_EQ(network->message, message);
        if (wire >= 0) setup.openWires[static_cast<size_t>(wire)] = true;
        setup.values[0] = 1000;
    }
    // With all seven wires open, R0 and the 10 kilohm load remain: a plain divider that compiles.
    const auto network = compileNetwork(s, setup);
    EXPECT_TRUE(network->ok) << network->message;
    EXPECT_TRUE(network->message.empty());
}

TEST(CompileNetwork, RefusedNetworkCarriesSwitchPositions) {
    CircuitBuilder b;
    // The switch sits in slot 2 and starts at position 3, the output. Slots without a switch
    // report 0, hence {0, 0, 1, 0, 0} once it is moved to position 1.
    b.switchPart("S1", "in", {"gnd", "", "out"}, 2, 3);
    b.resistor("R1", "out", "gnd", 1000);
    const Schematic& s = b.schematic();
    vntl::Setup setup = setupWith(s, 0.0, noLoad);
    setup.switches[2] = 1;  // the input straight to ground
    const auto network = compileNetwork(s, setup);
    EXPECT_FALSE(network->ok);
    EXPECT_EQ(network->switchPositions, (std::array<int, 5>{0, 0, 1, 0, 0}));
    // The same short is now accepted: 10 ohms stand between the ideal source and ground, so the
    // current is finite.
    setup.source = 10.0;  // the source now drives its own resistance
    EXPECT_TRUE(compileNetwork(s, setup)->ok);
}

// A plain loop of four nodes is one block: every part on it carries signal.
TEST(CompileNetwork, FourNodeRingIsOneBlock) {
    // The source closes the ring from ground back to `in`. Without extra parts it has the nodes
    // in, n1, out and gnd; each extra resistor adds one, up to seven.
    for (int extra = 0; extra <= 3; ++extra) {
        CircuitBuilder b;
        b.resistor("R1", "in", "n1", 1000);
        std::string last = "n1";
        for (int k = 0; k < extra; ++k) {
            const std::string next = "m" + std::to_string(k);
            b.resistor("RX" + std::to_string(k), last, next, 1000);
            last = next;
        }
        b.resistor("R2", last, "out", 1000);
        b.resistor("R3", "out", "gnd", 1000);
        const Schematic& s = b.schematic();
        const auto network = compileNetwork(s, setupWith(s, 0.0, noLoad));
        ASSERT_TRUE(network->ok) << network->message;
        EXPECT_EQ(network->inService, std::vector<bool>(s.components.size(), true)) << extra;
        EXPECT_EQ(network->outputGain, 1.0);
    }
}

// In service means lying on a closed loop with the source. R4 qualifies although it cannot affect
// the output, while R5 does not although the output hangs on it: without a load it carries no
// current, so the output simply has the voltage of node a.
TEST(CompileNetwork, PartsOutsideTheSourcesBlockAreOutOfService) {
    CircuitBuilder b;
    b.resistor("R1", "in", "a", 1000);    // 0
    b.resistor("R2", "a", "gnd", 1000);   // 1
    b.resistor("R3", "a", "dead", 1000);  // 2: a dead end
    b.resistor("R4", "in", "gnd", 1000);  // 3: parallel to the source
    b.capacitor("C1", "x", "x", 1e-7);    // 4: shorted on one node
    b.resistor("R5", "a", "out", 1000);   // 5: the output hangs on it
    b.resistor("R6", "p", "q", 1000);     // 6: an island
    b.resistor("R7", "q", "p", 1000);     // 7
    const Schematic& s = b.schematic();
    const auto network = compileNetwork(s, setupWith(s, 0.0, noLoad));
    ASSERT_TRUE(network->ok);
    EXPECT_EQ(network->inService, bitsOf(8, {0, 1, 3}));
    EXPECT_FALSE(network->outputFloating);
    EXPECT_GE(network->outputPort, 0);  // the attachment, node a, is a port
    EXPECT_EQ(network->outputGain, 1.0);
}

// Both cases give a silent output with no port and gain 0; only outputFloating tells an output
// tied to ground from one tied to nothing.
TEST(CompileNetwork, OutputOnGroundOrFloating) {
    struct Case {
        bool grounded;
        bool floating;
    };
    for (const Case c : {Case{true, false}, Case{false, true}}) {
        CircuitBuilder b;
        b.resistor("R1", "in", "gnd", 1000);
        if (c.grounded) b.wire("w", "out", "gnd");
        const Schematic& s = b.schematic();
        const auto network = compileNetwork(s, setupWith(s, 0.0, noLoad));
        ASSERT_TRUE(network->ok);
        EXPECT_EQ(network->outputFloating, c.floating);
        EXPECT_EQ(network->outputPort, -1);
        EXPECT_EQ(network->outputGain, 0.0);
    }
}

// R1 is on no closed loop, so no current flows and there is no drop across it or the source
// resistance. The output is the input's port at gain 1, whether the source has 0 or 600 ohms.
TEST(CompileNetwork, InputOnlyToTheOutputAttachesToTheSource) {
    for (double source : {0.0, 600.0}) {
        CircuitBuilder b;
        b.resistor("R1", "in", "out", 1000);
        const Schematic& s = b.schematic();
        const auto network = compileNetwork(s, setupWith(s, source, noLoad));
        ASSERT_TRUE(network->ok);
        EXPECT_EQ(network->inService, std::vector<bool>{false});
        EXPECT_EQ(network->outputPort, network->inputPort);
        EXPECT_EQ(network->outputGain, 1.0);
    }
}

TEST(BuildNetworkGraph, FoldsAnInductorWithItsWindingResistance) {
    CircuitBuilder b;
    b.resistor("R1", "in", "out", 1000);
    b.inductor("L1", "out", "gnd", 0.1, 235);
    const Schematic& s = b.schematic();
    CompiledNetwork network;
    NetworkGraph graph;
    ASSERT_TRUE(buildNetworkGraph(s, setupWith(s, 0.0, noLoad), network, graph));
    // R1, L1, its winding resistance, the source; then the folded pair.
    ASSERT_EQ(graph.elements.size(), 6u);
    // Folding appends the new pair and marks the originals, elements 1 and 2, out of service
    // rather than erasing them, so the earlier indices stay valid.
    EXPECT_EQ(graph.elementInService, (std::vector<bool>{true, false, false, true, true, true}));
    const NetElement& l = graph.elements[4];
    const NetElement& r = graph.elements[5];
    EXPECT_EQ(l.kind, NetElementKind::Inductor);
    EXPECT_EQ(l.value, 0.1);
    EXPECT_EQ(r.kind, NetElementKind::Resistive);
    EXPECT_EQ(r.value, 235.0);
    EXPECT_EQ(l.b, r.a);
    EXPECT_EQ(l.b, graph.nodeCount - 1);  // a new node between them
    // The folded resistance still belongs to component 1, L1, as a winding resistance has no
    // component of its own.
    EXPECT_EQ(r.component, 1);
}

TEST(CompileNetwork, SeriesCapacitorsFoldIntoOneState) {
    CircuitBuilder b;
    b.resistor("R1", "in", "out", 1000);
    b.resistor("R2", "out", "gnd", 1000);
    b.capacitor("C1", "out", "m", 100e-9);  // component 2
    b.capacitor("C2", "m", "gnd", 100e-9);  // component 3
    const Schematic& s = b.schematic();
    const auto network = compileNetwork(s, setupWith(s, 0.0, noLoad));
    ASSERT_TRUE(network->ok);
    ASSERT_EQ(network->reactive.size(), 1u);
    // Two equal capacitors in series halve: 100 nF and 100 nF give 50 nF. The merged state takes
    // its key from C1, component 2: 2 * 2 + 1 = 5.
    EXPECT_NEAR(network->reactive[0].value, 50e-9, 1e-22);
    EXPECT_EQ(network->reactive[0].stateKey, 2 * 2 + 1);
    EXPECT_TRUE(network->reactive[0].isCapacitor);
}

TEST(CompileNetwork, EightTracksInOneBranchFitANinthDoesNot) {
    // Four pots in series give exactly the eight tracks allowed. A pot adds two at a time, so the
    // refused case has ten.
    for (int pots : {4, 5}) {
        CircuitBuilder b;
        b.resistor("R1", "in", "out", 1000);
        for (int k = 1; k <= pots; ++k)
            b.pot("P" + std::to_string(k), "t" + std::to_string(k - 1), "w" + std::to_string(k),
                  k == pots ? "gnd" : "t" + std::to_string(k), 1e4, Taper::Lin, k % 6);
        b.wire("w", "out", "t0");
        const Schematic& s = b.schematic();
        const auto network = compileNetwork(s, setupWith(s, 0.0, noLoad));
        EXPECT_EQ(network->ok, pots == 4) << network->message;
        if (network->ok) {
            ASSERT_EQ(network->potBranches.size(), 1u);
            EXPECT_EQ(network->potBranches[0].trackCount, 8);
        }
    }
}

TEST(CompileNetwork, VariableResistorKeepsOnlyItsReversedTrack) {
    CircuitBuilder b;
    // One end and the wiper share the node `in`, which shorts the first track. What remains runs
    // from the wiper to the other end, the track marked as reversed; losing that mark would make
    // the knob work backwards.
    b.pot("P1", "in", "in", "out", 1e4, Taper::Lin, 0);
    b.resistor("R1", "out", "gnd", 1e4);
    const Schematic& s = b.schematic();
    const auto network = compileNetwork(s, setupWith(s, 0.0, noLoad));
    ASSERT_TRUE(network->ok);
    ASSERT_EQ(network->potBranches.size(), 1u);
    EXPECT_TRUE(network->potBranches[0].tracks[0].reversed);
}

TEST(CompileNetwork, UnconnectedSwitchPositionConnectsNothing) {
    CircuitBuilder b;
    b.resistor("R1", "in", "out", 1000);
    b.switchPart("S1", "out", {"c", ""}, 0, 1);
    b.resistor("R2", "c", "gnd", 1000);
    const Schematic& s = b.schematic();
    vntl::Setup setup = setupWith(s, 0.0, noLoad);
    // The switch itself, component 1, is not marked in service even when its position carries the
    // signal; only the resistors are.
    EXPECT_EQ(compileNetwork(s, setup)->inService, bitsOf(3, {0, 2}));
    // With position 2 open, R1 leads only to an unloaded output, so nothing is on a closed loop.
    setup.switches[0] = 2;
    EXPECT_EQ(compileNetwork(s, setup)->inService, bitsOf(3, {}));
}

TEST(CompileNetwork, BadValuesAreRefusedWithTheirReference) {
    const double bad[] = {nan, INFINITY, -INFINITY, 0.0, -1.0};
    for (const ComponentKind kind :
         {ComponentKind::Resistor, ComponentKind::Capacitor, ComponentKind::Inductor, ComponentKind::Pot}) {
        for (double value : bad) {
            CircuitBuilder b;
            b.resistor("R1", "in", "out", 1000);
            if (kind == ComponentKind::Pot)
                b.pot("X9", "out", "w", "gnd", 1e4, Taper::Lin, 0);
            else if (kind == ComponentKind::Resistor)
                b.resistor("X9", "out", "gnd", 1e3);
            else if (kind == ComponentKind::Capacitor)
                b.capacitor("X9", "out", "gnd", 1e-7);
            else
                b.inductor("X9", "out", "gnd", 0.1);
            const Schematic& s = b.schematic();
            vntl::Setup setup = setupWith(s, 0.0, noLoad);
            // The part is built with a good value and the Setup overrides it: X9 is component 1 in
            // all four kinds. The refusal must come as a message, not as an exception.
            setup.values[1] = value;
            std::unique_ptr<CompiledNetwork> network;
            ASSERT_NO_THROW(network = compileNetwork(s, setup));
            EXPECT_FALSE(network->ok);
            EXPECT_EQ(network->message,
                      "La valeur du composant X9 n'est pas un nombre positif fini : ce cas n'est pas simulé.");
        }
    }
}

TEST(CompileNetwork, WindingResistanceOfEveryKind) {
    CircuitBuilder b;
    b.resistor("R1", "in", "out", 1000);
    b.inductor("L1", "out", "gnd", 0.1, 0.0);
    const Schematic& s = b.schematic();
    vntl::Setup setup = setupWith(s, 0.0, noLoad);
    // NaN, negative and zero all mean that there is no winding resistance, unlike a component
    // value, where each of them is refused. Infinity is the one refused below.
    for (double dcr : {nan, -5.0, 0.0}) {  // no winding resistance
        setup.dcr[1] = dcr;
        const auto network = compileNetwork(s, setup);
        ASSERT_TRUE(network->ok);
        EXPECT_EQ(network->nodeCount, 2);
    }
    setup.dcr[1] = INFINITY;
    const auto network = compileNetwork(s, setup);
    EXPECT_FALSE(network->ok);
    EXPECT_EQ(network->message,
              "La résistance de fil de la self L1 n'est pas un nombre fini : ce cas n'est pas simulé.");
}

TEST(CompileNetwork, SourceAndLoadExtremes) {
    CircuitBuilder b;
    b.resistor("R1", "in", "out", 1000);
    b.resistor("R2", "out", "gnd", 1000);
    const Schematic& s = b.schematic();
    struct Case {
        double source;
        double load;
        bool idealSource;
        bool loaded;
    };
    // A source resistance that is zero, negative or NaN makes the source ideal; an infinite one
    // still counts as a resistance. A load of zero, negative, NaN or infinity is left out, so zero
    // ohms here means no load and not a short.
    const Case cases[] = {
        {0.0, noLoad, true, false},  {-3.0, 0.0, true, false},  {nan, nan, true, false},
        {600.0, -1.0, false, false}, {600.0, 1e4, false, true}, {INFINITY, 1e4, false, true},
    };
    for (const Case& c : cases) {
        CompiledNetwork network;
        NetworkGraph graph;
        ASSERT_TRUE(buildNetworkGraph(s, setupWith(s, c.source, c.load), network, graph));
        const NetElement& source = graph.elements[static_cast<size_t>(graph.sourceElement)];
        EXPECT_EQ(source.kind, NetElementKind::Source);
        // An ideal source drives the input node directly. With a resistance, the source sits on
        // another node and the resistance leads from there to the input.
        EXPECT_EQ(source.a == 0, c.idealSource) << c.source;  // node 0 is the input
        // Elements that belong to no component have a negative index. The source resistance is one
        // too, but it does not end on ground, so the sum counts the load alone.
        int loads = 0;
        for (const NetElement& e : graph.elements)
            loads += e.component < 0 && e.kind == NetElementKind::Resistive && e.b == graph.groundNode;
        EXPECT_EQ(loads, c.loaded ? 1 : 0) << c.load;
    }
}

TEST(UnionFind, FirstRootJoinsTheSecond) {
    // The direction of joining is fixed: 0 goes under 1, then 2 goes under the root of 0, which is
    // 1. Uniting 2 and 1 again returns false because they already share that root.
    UnionFind sets(4);
    EXPECT_TRUE(sets.unite(0, 1));
    EXPECT_EQ(sets.find(0), 1);
    EXPECT_TRUE(sets.unite(2, 0));
    EXPECT_EQ(sets.find(2), 1);
    EXPECT_FALSE(sets.unite(2, 1));
    EXPECT_EQ(sets.find(3), 3);
}

// The kit as described: in service exactly the parts its default Setup engages.
TEST(CompileNetwork, KitInServiceFollowsWiresAndSwitches) {
    const Schematic kit = test::equaliserKit();
    ASSERT_EQ(kit.components.size(), 38u);
    const vntl::Setup setup = defaultSetup(kit);
    const auto r = [&](const char* id) { return kit.componentIndex(id); };
    auto expected = [&](std::initializer_list<const char*> ids) {
        std::vector<bool> bits(kit.components.size(), false);
        for (const char* id : ids) bits[static_cast<size_t>(r(id))] = true;
        return bits;
    };
    // Position 3 on all four switches picks one capacitor each: c3, c9, c15 and c21. With the
    // inductor l1 they make the five reactive states.
    const auto all = {"r1", "r2", "r3", "r4", "p1", "p2", "p5", "p3", "p4", "l1", "c3", "c9", "c15", "c21"};
    {
        const auto network = compileNetwork(kit, setup);
        ASSERT_TRUE(network->ok) << network->message;
        EXPECT_EQ(network->inService, expected(all));
        EXPECT_EQ(network->reactive.size(), 5u);
        EXPECT_EQ(network->switchPositions, (std::array<int, 5>{3, 3, 3, 3, 0}));
    }
    {
        vntl::Setup midOpen = setup;
        // Cutting the mid branch takes out p2, l1 and c3 together, as they have no other way to
        // the signal.
        midOpen.openWires[static_cast<size_t>(kit.wireIndex("w-mid"))] = true;
        const auto network = compileNetwork(kit, midOpen);
        ASSERT_TRUE(network->ok);
        EXPECT_EQ(network->inService, expected({"r1", "r2", "r3", "r4", "p1", "p5", "p3", "p4", "c9", "c15", "c21"}));
    }
    {
        vntl::Setup attenShorted = setup;
        // False closes this wire, which bypasses the branch of p3 and c15: shorted parts are out
        // of service just as cut ones are.
        attenShorted.openWires[static_cast<size_t>(kit.wireIndex("j7-2"))] = false;
        const auto network = compileNetwork(kit, attenShorted);
        ASSERT_TRUE(network->ok);
        EXPECT_EQ(network->inService,
                  expected({"r1", "r2", "r3", "r4", "p1", "p2", "p5", "p4", "l1", "c3", "c9", "c21"}));
    }
}

TEST(CompileNetwork, KitCompilesAtEverySwitchSetting) {
    const Schematic kit = test::equaliserKit();
    vntl::Setup setup = defaultSetup(kit);
    for (bool linked : {true, false}) {
        setup.linkStates[0] = linked;
        for (int boost = 1; boost <= 6; ++boost)
            for (int mid = 1; mid <= 6; ++mid)
                for (int high = 1; high <= 6; ++high) {
                    // 7 - boost differs from boost at all six positions, so the two link states
                    // can be told apart: with boost at 2, slot 1 asks for 5 and reports 2 when
                    // linked, 5 when not. The last slot asks for 1 but reports 0.
                    setup.switches = {boost, 7 - boost, mid, high, 1};
                    const auto network = compileNetwork(kit, setup);
                    ASSERT_TRUE(network->ok) << network->message;
                    const int atten = linked ? boost : 7 - boost;
                    EXPECT_EQ(network->switchPositions, (std::array<int, 5>{boost, atten, mid, high, 0}));
                    const auto c = [&](int n) {
                        return network->inService[static_cast<size_t>(kit.componentIndex("c" + std::to_string(n)))];
                    };
                    // Each switch has its own run of six capacitors. Unlinked, with boost 2, mid 3
                    // and high 4, the parts expected are c3, c10, c17 and c20.
                    EXPECT_TRUE(c(mid) && c(6 + high) && c(12 + atten) && c(18 + boost));
                    EXPECT_EQ(network->reactive.size(), 5u);
                }
    }
}

}  // namespace
}  // namespace vntl
