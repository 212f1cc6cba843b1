#include "engine/simulation/switch_frequency.h"

#include "engine/model/builtin_schematics.h"
#include "engine/simulation/frequency_response.h"
#include "tests/engine/test_circuits.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <functional>
#include <limits>
#include <numbers>

namespace vntl {
namespace {

using test::CircuitBuilder;
using test::Complex;

constexpr double noLoad = std::numeric_limits<double>::infinity();
constexpr double leak = 1e-12;  // siemens

Complex jw(double hz) {
    return {0.0, 2.0 * std::numbers::pi * hz};
}

double db(Complex h) {
    return 20.0 * std::log10(std::abs(h));
}

FrequencyDef definition(FrequencyMethod method, std::vector<std::pair<int, double>> settings = {},
                        double reference = 0.0) {
    FrequencyDef f;
    f.method = method;
    f.settings = std::move(settings);
    f.reference = reference;
    return f;
}

void define(Schematic& s, int switchSlot, FrequencyDef f) {
    s.controls[static_cast<size_t>(s.controlForSwitchSlot(switchSlot))].frequency = std::move(f);
}

// A series L-C-rheostat branch from the output to ground, behind a small
// series resistor from the ideal source; switch J1 (slot 0) connects the
// branch at position 1 and leaves it off at position 2. The rheostat P1
// (knob slot 0) is 1 ohm at rotation 0 (a deep notch at the LC resonance)
// and 100 kilohm at 1 (hardly any).
Schematic notch(double henries, double farads, double defaultRotation) {
    CircuitBuilder b;
    b.resistor("R1", "in", "out", 10.0);
    b.switchPart("J1", "out", {"x", ""}, 0);
    b.inductor("L1", "x", "a", henries);
    b.capacitor("C1", "a", "m", farads);
    b.pot("P1", "m", "gnd", "gnd", 1e5, Taper::Lin, 0, defaultRotation);
    return b.schematic();
}

// The position asked for is measured, whatever the Setup's knobs, so
// test with knobs away from their defaults.
vntl::Setup offDefaultSetup(const Schematic& s) {
    vntl::Setup setup = test::setupWith(s, 0.0, noLoad);
    setup.knobs = {0.37, 0.81, 0.12, 0.93, 0.05, 0.66};
    return setup;
}

TEST(SearchGrid, FiveHundredSixteenPointsFromHalfAHertzToTwoHundredMegahertz) {
    const std::vector<double> grid = makeSearchGrid();
    ASSERT_EQ(grid.size(), 516u);
    EXPECT_EQ(grid.front(), 0.5);
    EXPECT_EQ(grid.back(), 2e8);
    for (size_t i = 1; i < grid.size(); ++i) ASSERT_NEAR(grid[i] / grid[i - 1], std::pow(4e8, 1.0 / 515), 1e-12);
}

// The effect of a series resonance is extreme exactly at the resonance.
// Placed midway between two search-grid points, it is found by refining
// around the circuits' poles, not at a grid point.
TEST(SwitchPositionFrequency, PeakAndDipOfAResonanceBetweenGridPoints) {
    const std::vector<double> grid = makeSearchGrid();
    const double f0 = std::sqrt(grid[197] * grid[198]);  // near 1 kHz
    const double henries = 0.1;
    const double farads = 1.0 / (std::pow(2.0 * std::numbers::pi * f0, 2.0) * henries);
    struct Case {
        const char* name;
        FrequencyMethod method;
        double defaultRotation;
        double measuredRotation;
        double expected;  // 0: no frequency
    };
    const Case cases[] = {
        {"dip: the notch deepened", FrequencyMethod::Dip, 1.0, 0.0, f0},
        {"peak: the notch made shallow", FrequencyMethod::Peak, 0.0, 1.0, f0},
        {"peak sought where the effect only dips", FrequencyMethod::Peak, 1.0, 0.0, 0.0},
        {"settings that change nothing", FrequencyMethod::Peak, 1.0, 1.0, 0.0},
    };
    for (const Case& c : cases) {
        Schematic s = notch(henries, farads, c.defaultRotation);
        define(s, 0, definition(c.method, {{s.componentIndex("P1"), c.measuredRotation}}));
        const double f = switchPositionFrequency(s, offDefaultSetup(s), 0, 1);
        if (c.expected == 0.0) {
            EXPECT_EQ(f, 0.0) << c.name;
            continue;
        }
        EXPECT_NEAR(f / f0, 1.0, 1e-7) << c.name;
        const auto nearest = std::min_element(grid.begin(), grid.end(), [&](double a, double b) {
            return std::abs(std::log(a / f)) < std::abs(std::log(b / f));
        });
        EXPECT_GT(std::abs(std::log(*nearest / f)), 0.01) << c.name;
        // Position 2 leaves the branch out: no effect at all.
        EXPECT_EQ(switchPositionFrequency(s, offDefaultSetup(s), 0, 2), 0.0) << c.name;
    }
}

// R1 from the ideal source to the output, then C1 (or L1) and a rheostat to
// ground: a shelf whose size the rheostat sets. Its level difference in
// closed form, leak aside, gives the crossing by bisection.
TEST(SwitchPositionFrequency, CrossingsOfShelvesAgainstClosedForm) {
    const double r = 1000.0, c = 100e-9, l = 0.1, rp = 1e5;
    struct Case {
        const char* name;
        bool inductive;  // L1: the effect lies at low frequencies, else at high ones
        FrequencyMethod method;
        double measuredRotation;
        double reference;  // Hz, 0 for none
        double threshold;  // dB of |effect| at the crossing; 0: half the effect at the reference or plateau
        bool found;
    };
    const Case cases[] = {
        {"low-pass shelf, -3 dB", false, FrequencyMethod::Minus3dB, 0.0, 0.0, 3.0, true},
        {"low-pass shelf, half effect", false, FrequencyMethod::HalfEffect, 0.0, 0.0, 0.0, true},
        {"low-pass shelf, half the effect at 20 kHz", false, FrequencyMethod::HalfEffect, 0.0, 20000.0, 0.0, true},
        {"high-pass shelf, -3 dB", true, FrequencyMethod::Minus3dB, 0.0, 0.0, 3.0, true},
        {"high-pass shelf, half the effect at 50 Hz", true, FrequencyMethod::HalfEffect, 0.0, 50.0, 0.0, true},
        {"a 1.85 dB shelf never falls to 3 dB", false, FrequencyMethod::Minus3dB, 0.04, 0.0, 3.0, false},
        {"a 1.85 dB shelf halves", false, FrequencyMethod::HalfEffect, 0.04, 0.0, 0.0, true},
        {"a 0.3 dB shelf is too small", false, FrequencyMethod::HalfEffect, 0.22, 0.0, 0.0, false},
    };
    for (const Case& cs : cases) {
        CircuitBuilder b;
        b.resistor("R1", "in", "out", r);
        b.switchPart("J1", "out", {"x"}, 0);
        if (cs.inductive)
            b.inductor("L1", "x", "m", l);
        else
            b.capacitor("C1", "x", "m", c);
        b.pot("P1", "m", "gnd", "gnd", rp, Taper::Lin, 0, 1.0);
        Schematic s = b.schematic();
        define(s, 0, definition(cs.method, {{s.componentIndex("P1"), cs.measuredRotation}}, cs.reference));

        const auto effect = [&](double f) {
            const Complex reactance = cs.inductive ? jw(f) * l : 1.0 / (jw(f) * c);
            const auto level = [&](double rotation) {
                const Complex z = std::max(1.0, rotation * rp) + reactance;
                return db(z / (r + z));
            };
            return std::abs(level(cs.measuredRotation) - level(1.0));
        };
        const double plateau = effect(cs.inductive ? 1e-3 : 2e9);
        const double threshold =
            cs.threshold > 0.0 ? cs.threshold : 0.5 * (cs.reference > 0.0 ? effect(cs.reference) : plateau);
        const double f = switchPositionFrequency(s, offDefaultSetup(s), 0, 1);
        if (!cs.found) {
            EXPECT_EQ(f, 0.0) << cs.name;
            continue;
        }
        double lo = std::log(0.5), hi = std::log(2e8);  // the effect grows towards hi
        if (cs.inductive) std::swap(lo, hi);
        for (int i = 0; i < 200; ++i) {
            const double middle = (lo + hi) / 2.0;
            (effect(std::exp(middle)) >= threshold ? hi : lo) = middle;
        }
        EXPECT_NEAR(f / std::exp(lo), 1.0, 1e-4) << cs.name << ": threshold " << threshold;
    }
}

TEST(SwitchPositionFrequency, GeometricMeanOfItsMeasures) {
    // Two notches, 100 Hz (P1, knob slot 0) and 10 kHz (P2, knob slot 1),
    // each made deep by its own measure.
    CircuitBuilder b;
    b.resistor("R1", "in", "out", 10.0);
    b.switchPart("J1", "out", {"x", "x"}, 0);
    const double henries = 0.1;
    const auto farads = [&](double hz) { return 1.0 / (std::pow(2.0 * std::numbers::pi * hz, 2.0) * henries); };
    b.inductor("L1", "x", "a1", henries);
    b.capacitor("C1", "a1", "m1", farads(100.0));
    b.pot("P1", "m1", "gnd", "gnd", 1e5, Taper::Lin, 0, 1.0);
    b.inductor("L2", "x", "a2", henries);
    b.capacitor("C2", "a2", "m2", farads(10000.0));
    b.pot("P2", "m2", "gnd", "gnd", 1e5, Taper::Lin, 1, 1.0);
    Schematic s = b.schematic();
    const FrequencyDef low = definition(FrequencyMethod::Dip, {{s.componentIndex("P1"), 0.0}});
    const FrequencyDef high = definition(FrequencyMethod::Dip, {{s.componentIndex("P2"), 0.0}});
    const FrequencyDef none = definition(FrequencyMethod::Dip, {{s.componentIndex("P2"), 1.0}});

    vntl::Setup base = test::setupWith(s, 0.0, noLoad);
    const FrequencyContext context{s, base, buildSimModel(s, base)};
    ASSERT_TRUE(context.reference.ok);
    const double f1 = evaluateFrequencyDef(context, low);
    const double f2 = evaluateFrequencyDef(context, high);
    EXPECT_NEAR(f1, 100.0, 0.01);
    EXPECT_NEAR(f2, 10000.0, 1.0);
    EXPECT_EQ(evaluateFrequencyDef(context, none), 0.0);

    FrequencyDef mean = definition(FrequencyMethod::GeometricMean);
    mean.of = {low, high};
    define(s, 0, mean);
    EXPECT_NEAR(switchPositionFrequency(s, offDefaultSetup(s), 0, 2), std::sqrt(f1 * f2), 1e-9 * f1 * f2);
    EXPECT_NEAR(switchPositionFrequency(s, offDefaultSetup(s), 0, 2), 1000.0, 0.1);

    for (const auto& members :
         {std::vector<FrequencyDef>{low, none}, std::vector<FrequencyDef>{none, high}, std::vector<FrequencyDef>{}}) {
        mean.of = members;
        define(s, 0, mean);
        EXPECT_EQ(switchPositionFrequency(s, offDefaultSetup(s), 0, 1), 0.0) << members.size();
    }
}

TEST(SwitchPositionFrequency, NoFrequencyWhenItCannotBeMeasured) {
    Schematic s = notch(0.1, 100e-9, 1.0);
    define(s, 0, definition(FrequencyMethod::Dip, {{s.componentIndex("P1"), 0.0}}));
    const vntl::Setup setup = offDefaultSetup(s);
    ASSERT_GT(switchPositionFrequency(s, setup, 0, 1), 0.0);
    vntl::Setup refused = setup;
    refused.values[static_cast<size_t>(s.componentIndex("R1"))] = -5.0;
    Schematic undefined = s;
    define(undefined, 0, FrequencyDef{});
    Schematic unknownPot = s;
    define(unknownPot, 0, definition(FrequencyMethod::Dip, {{s.componentIndex("R1"), 0.0}}));
    struct Case {
        const char* name;
        const Schematic& schematic;
        const vntl::Setup& setup;
        int slot;
        int position;
    };
    const Case cases[] = {
        {"position 0", s, setup, 0, 0},
        {"position N + 1", s, setup, 0, 3},
        {"a slot without a switch", s, setup, 1, 1},
        {"a slot out of range", s, setup, 5, 1},
        {"a negative slot", s, setup, -1, 1},
        {"no definition", undefined, setup, 0, 1},
        {"a setting on a part no knob turns", unknownPot, setup, 0, 1},
        {"a refused circuit", s, refused, 0, 1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(switchPositionFrequency(c.schematic, c.setup, c.slot, c.position), 0.0) << c.name;
}

// Every position of every switch of every built-in schematic, checked
// against its definition on the independent nodal solution: a peak or dip is
// an extreme of the effect, a crossing lies where the effect passes its threshold.
TEST(SwitchPositionFrequency, EveryBuiltinPositionMeetsItsDefinition) {
    int measured = 0;
    for (const SchematicLoadResult& builtin : loadBuiltinSchematics()) {
        ASSERT_TRUE(builtin.ok) << builtin.message;
        const Schematic& s = builtin.schematic;
        const vntl::Setup setup = offDefaultSetup(s);
        for (int slot = 0; slot < switchSlotCount; ++slot) {
            const int control = s.controlForSwitchSlot(slot);
            if (control < 0) {
                EXPECT_EQ(switchPositionFrequency(s, setup, slot, 1), 0.0) << s.id;
                continue;
            }
            const Control& sw = s.controls[static_cast<size_t>(control)];
            const FrequencyDef& def = sw.frequency;
            double previous = 0.0;
            for (int position = 1; position <= sw.positionCount; ++position) {
                const std::string where =
                    s.id + " slot " + std::to_string(slot) + " position " + std::to_string(position);
                const double f = switchPositionFrequency(s, setup, slot, position);
                ASSERT_GT(f, previous) << where;  // capacitors from large to small: rising frequencies
                previous = f;
                ++measured;

                vntl::Setup base = setup;
                base.knobs = defaultSetup(s).knobs;
                base.switches[static_cast<size_t>(slot)] = position;
                if (const int link = s.linkForSwitchSlot(slot); link >= 0)
                    base.linkStates[static_cast<size_t>(link)] = false;
                vntl::Setup turned = base;
                for (const auto& [pot, rotation] : def.settings)
                    turned.knobs[static_cast<size_t>(
                        s.controls[static_cast<size_t>(s.controlOfComponent[static_cast<size_t>(pot)])].slot)] =
                        rotation;
                const auto effect = [&](double hz) {
                    return db(test::nodalTransfer(s, turned, hz, leak)) - db(test::nodalTransfer(s, base, hz, leak));
                };
                switch (def.method) {
                    case FrequencyMethod::Peak:
                    case FrequencyMethod::Dip: {
                        const double sign = def.method == FrequencyMethod::Peak ? 1.0 : -1.0;
                        const auto score = [&](double hz) { return sign * effect(hz); };
                        EXPECT_GT(score(f), score(f * 1.01)) << where;
                        EXPECT_GT(score(f), score(f / 1.01)) << where;
                        for (double hz = 10.0; hz < 1e5; hz *= 1.05)
                            ASSERT_GE(score(f), score(hz) - 1e-6) << where << " at " << hz;
                        break;
                    }
                    case FrequencyMethod::Minus3dB:
                    case FrequencyMethod::HalfEffect: {
                        const double low = effect(1e-3), high = effect(2e9);
                        const bool upward =
                            def.reference > 0.0 ? def.reference < 1000.0 : std::abs(low) >= std::abs(high);
                        const double size = std::abs(def.reference > 0.0 ? effect(def.reference) : upward ? low : high);
                        const double threshold = def.method == FrequencyMethod::HalfEffect ? size / 2 : 3.0;
                        EXPECT_GT(std::abs(effect(upward ? f / 1.001 : f * 1.001)), threshold) << where;
                        EXPECT_LT(std::abs(effect(upward ? f * 1.001 : f / 1.001)), threshold) << where;
                        break;
                    }
                    default:
                        ADD_FAILURE() << where << ": no check for this method";
                }
            }
        }
    }
    EXPECT_EQ(measured, 24);  // the kit's four headers of six positions
}

// A disabled position and a follower of an enabled link are measured at the
// position asked for.
TEST(SwitchPositionFrequency, DisabledPositionsAndLinkedFollowers) {
    const Schematic kit = test::equaliserKit();
    vntl::Setup plain = defaultSetup(kit);
    plain.linkStates[0] = false;
    vntl::Setup edited = defaultSetup(kit);  // linked: slot 1 follows slot 0 at position 3
    edited.disabled[0] = {false, true, false, false, true, false};
    edited.disabled[1] = {false, true, false, false, true, false};
    edited.knobs = {0.9, 0.9, 0.9, 0.1, 0.1, 0.0};
    for (int slot : {0, 1})
        for (int position : {2, 5})
            EXPECT_EQ(switchPositionFrequency(kit, edited, slot, position),
                      switchPositionFrequency(kit, plain, slot, position))
                << slot << " " << position;
    EXPECT_NE(switchPositionFrequency(kit, edited, 1, 5), switchPositionFrequency(kit, edited, 1, 3));
}

}  // namespace
}  // namespace vntl
