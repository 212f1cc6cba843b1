/*
 * Checks three results derived from a circuit: its coarse level curve, the gain that compensates
 * its loss, and the flags telling which controls have an effect. Small circuits are built on the
 * spot and compared with closed forms, the built-in schematics with a nodal solution, and the
 * kit's flags with listed expectations. A negative value in a Setup makes a circuit refused, and
 * each of the three functions has its own answer to that: an empty list, 0 dB, or every flag set.
 */
#include "engine/simulation/control_effect.h"

#include "engine/model/builtin_schematics.h"
#include "engine/simulation/frequency_response.h"
#include "tests/engine/test_circuits.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <map>
#include <numbers>

namespace vntl {
namespace {

using test::CircuitBuilder;
using test::Complex;
using test::setupWith;

constexpr double noLoad = std::numeric_limits<double>::infinity();
// The expected formulas must include this: without it the 1000 / 1000 ohm divider would be off by
// about 4e-9 dB, more than the 1e-9 its test allows.
constexpr double leak = 1e-12;  // siemens

// Multiplied by a capacitance this gives the capacitor's admittance at that frequency.
Complex jw(double hz) {
    return {0.0, 2.0 * std::numbers::pi * hz};
}

// The corner lies near 1592 Hz, so levels from 20 Hz to 20 kHz cover both the flat and the falling
// part.
Schematic lowPass() {
    CircuitBuilder b;
    b.resistor("R1", "in", "out", 1000.0);
    b.capacitor("C1", "out", "gnd", 100e-9);
    return b.schematic();
}

TEST(CoarseResponse, ThirtyOnePointsTenPerDecadeWithAFloor) {
    const Schematic s = lowPass();
    const std::vector<double> levels = coarseResponse(s, setupWith(s, 0.0, noLoad));
    ASSERT_EQ(levels.size(), 31u);
    for (size_t i = 0; i < levels.size(); ++i) {
        // Index 0 is 20 Hz, index 10 is 200 Hz and index 30 is 20 kHz.
        const double f = 20.0 * std::pow(10.0, static_cast<double>(i) / 10.0);
        // With a source of 0 ohms the input node sits at the unit voltage, so the output is R1's
        // admittance over the sum of all admittances at the output node.
        const Complex h = 1e-3 / (1e-3 + jw(f) * 100e-9 + leak);
        EXPECT_NEAR(levels[i], 20.0 * std::log10(std::abs(h)), 1e-8) << f;
    }

    CircuitBuilder silent;  // the output joined to nothing: -300 dB, not -400
    silent.resistor("R1", "in", "a", 1000.0);
    silent.node("out");
    const std::vector<double> floor = coarseResponse(silent.schematic(), setupWith(silent.schematic(), 0.0, noLoad));
    EXPECT_EQ(floor, std::vector<double>(31, -300.0));

    vntl::Setup refused = setupWith(s, 0.0, noLoad);
    refused.values[0] = -1.0;
    // A refused circuit gives no levels at all, which keeps it distinct from a silent one with 31
    // floor values.
    EXPECT_TRUE(coarseResponse(s, refused).empty());
}

TEST(CompensationGain, MakesUpTheLossAtOneKilohertzWithinItsLimits) {
    const double f0 = 1000.0, henries = 0.1;
    // The resonance condition solved for the capacitance: with 0.1 H at 1 kHz it gives about 253
    // nF.
    const double farads = 1.0 / (std::pow(2.0 * std::numbers::pi * f0, 2.0) * henries);
    struct Case {
        const char* name;
        std::function<Schematic()> build;
        double knob;  // the Setup's rotation of knob slot 0
        bool refused;
        double expected;
    };
    // The resistances are captured by value, because the returned function runs after this call
    // has ended.
    const auto divider = [](double upper, double lower) {
        return [=] {
            CircuitBuilder b;
            b.resistor("R1", "in", "out", upper);
            b.resistor("R2", "out", "gnd", lower);
            return b.schematic();
        };
    };
    // The gain is the negated level, so a loss comes out positive: 9000 over 1000 ohms passes a
    // tenth and needs +20 dB.
    const auto dividerGain = [](double upper, double lower) {
        return -20.0 * std::log10((1 / upper) / (1 / upper + 1 / lower + leak));
    };
    const Case cases[] = {
        {"-6 dB divider", divider(1000.0, 1000.0), 0.0, false, dividerGain(1000.0, 1000.0)},
        {"-20 dB divider", divider(9000.0, 1000.0), 0.0, false, dividerGain(9000.0, 1000.0)},
        {"-60 dB divider: the upper limit", divider(1e6, 1000.0), 0.0, false, 48.0},
        {"pot divider, measured at its default rotation 0.5, not the Setup's",
         [] {
             CircuitBuilder b;
             // The default of 0.5 splits the track into two halves of 5000 ohms, about 6 dB of
             // loss; the Setup's 0.9 must not change that.
             b.pot("P1", "in", "out", "gnd", 10000.0, Taper::Lin, 0, 0.5);
             return b.schematic();
         },
         0.9, false, dividerGain(5000.0, 5000.0)},
        {"+40 dB resonance: the lower limit",
         [&] {
             CircuitBuilder b;
             // At resonance the inductor's reactance is about 628 ohms, 100 times this resistance,
             // so the output rises by 40 dB and the wanted -40 dB stops at the limit of -24.
             b.resistor("R1", "in", "a", 6.28);
             b.inductor("L1", "a", "out", henries);
             b.capacitor("C1", "out", "gnd", farads);
             return b.schematic();
         },
         0.0, false, -24.0},
        {"output joined to nothing",
         [] {
             CircuitBuilder b;
             b.resistor("R1", "in", "a", 1000.0);
             b.node("out");
             return b.schematic();
         },
         0.0, false, 48.0},
        {"refused circuit", divider(1000.0, 1000.0), 0.0, true, 0.0},
    };
    for (const Case& c : cases) {
        const Schematic s = c.build();
        vntl::Setup setup = setupWith(s, 0.0, noLoad);
        setup.knobs[0] = c.knob;
        // This divider would get about 6 dB if it were accepted; refused, it gets 0 dB and not one
        // of the limits.
        if (c.refused) setup.values[0] = -1.0;
        EXPECT_NEAR(compensationGain(s, setup), c.expected, 1e-9) << c.name;
    }
}

// In its described state every built-in needs each of its controls, and its
// compensation makes up exactly the loss of the independent nodal solution.
TEST(CompensationGain, EveryBuiltinInItsDescribedState) {
    for (const SchematicLoadResult& builtin : loadBuiltinSchematics()) {
        ASSERT_TRUE(builtin.ok) << builtin.message;
        const Schematic& s = builtin.schematic;
        const vntl::Setup setup = defaultSetup(s);
        EXPECT_EQ(effectiveControls(s, setup), std::vector<bool>(s.controls.size(), true)) << s.id;
        const double level = 20.0 * std::log10(std::abs(test::nodalTransfer(s, setup, 1000.0, leak)));
        // An error of 1e-5 dB is about 1e-6 of the amplitude. The check also needs each built-in's
        // loss to lie within the gain limits, since a clamped gain would not match.
        EXPECT_NEAR(compensationGain(s, setup), -level, 1e-5) << s.id;
    }
}

// Flags by parameter name, the kit's controls being in their own order.
std::map<std::string, bool> flagsOf(const Schematic& s, const vntl::Setup& setup) {
    // The flags come in the order of the schematic's controls, which the loop below relies on to
    // pair them with names.
    const std::vector<bool> flags = effectiveControls(s, setup);
    EXPECT_EQ(flags.size(), s.controls.size());
    std::map<std::string, bool> named;
    // Bounded by both sizes, because a failed EXPECT_EQ above does not stop the function.
    for (size_t i = 0; i < flags.size() && i < s.controls.size(); ++i) named[s.controls[i].parameter] = flags[i];
    return named;
}

TEST(EffectiveControls, KitControlsInEditStates) {
    const Schematic kit = test::equaliserKit();
    const auto wire = [&](const char* id) { return static_cast<size_t>(kit.wireIndex(id)); };
    struct Case {
        const char* name;
        std::function<void(vntl::Setup&)> edit;
        // Parameters whose flag must be false; all other controls of the kit must be true.
        std::vector<std::string> ineffective;
    };
    const Case cases[] = {
        // WIDTH alone does nothing with the mid LEVEL centred: it shows when
        // LEVEL is at an extreme.
        {"as described", [](vntl::Setup&) {}, {}},
        // Without the mid branch its width pot and header are out of service;
        // the mid level pot then only loads the ideal source.
        {"mid branch open", [&](vntl::Setup& s) { s.openWires[wire("w-mid")] = true; }, {"knob3", "knob4", "switch3"}},
        // J7-2 shorts the atten pot and the atten capacitors.
        {"J7-2 closed", [&](vntl::Setup& s) { s.openWires[wire("j7-2")] = false; }, {"knob2", "switch2"}},
        {"every high position disabled", [](vntl::Setup& s) { s.disabled[3].assign(6, true); }, {"switch4"}},
        {"refused: every control counts", [](vntl::Setup& s) { s.values[0] = -1.0; }, {}},
    };
    for (const Case& c : cases) {
        vntl::Setup setup = defaultSetup(kit);
        c.edit(setup);
        std::map<std::string, bool> expected;
        for (const Control& control : kit.controls) expected[control.parameter] = true;
        // A misspelt parameter would add an entry that the kit's own flags lack, so the comparison
        // fails instead of passing unnoticed.
        for (const std::string& p : c.ineffective) expected[p] = false;
        EXPECT_EQ(flagsOf(kit, setup), expected) << c.name;
    }
}

TEST(EffectiveControls, SwitchContactsWiredThroughClosedWiresOnly) {
    // Position 1 of J1 reaches C1 through wire w1, position 2 reaches C2
    // through w2, which starts open.
    CircuitBuilder b;
    b.resistor("R1", "in", "out", 1000.0);
    b.switchPart("J1", "out", {"k1", "k2"}, 0);
    // The final true describes the wire as open, which is the state used when a Setup carries no
    // wire bits.
    b.wire("w1", "k1", "c1", true);
    b.capacitor("C1", "c1", "gnd", 100e-9);
    b.wire("w2", "k2", "c2", true);
    b.capacitor("C2", "c2", "gnd", 47e-9);
    const Schematic& s = b.schematic();
    vntl::Setup setup = setupWith(s, 0.0, noLoad);
    EXPECT_EQ(effectiveControls(s, setup), std::vector<bool>{false});
    // With w1 closed, position 1 adds 100 nF while position 2 still ends at an open wire, so
    // moving the switch changes the response.
    setup.openWires = {false, true};
    EXPECT_EQ(effectiveControls(s, setup), std::vector<bool>{true});
    setup.disabled[0] = {true, false};  // only the position behind the open wire left
    EXPECT_EQ(effectiveControls(s, setup), std::vector<bool>{false});
    setup.openWires.clear();  // no bits: each wire as described, both open
    setup.disabled[0].clear();
    EXPECT_EQ(effectiveControls(s, setup), std::vector<bool>{false});
}

}  // namespace
}  // namespace vntl
