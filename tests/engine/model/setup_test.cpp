/*
 * Checks how a Setup, the editable state, is derived from a Schematic and read back through it.
 * Most tests take the default setup of one small schematic, change a few entries and ask for the
 * effective switch position, the displayed reference or the equality of two setups. The schematic
 * supplies slots, links and fallback references, so both objects are passed together. Series mode
 * works on a copy, so the typed values survive. Entries that are absent or out of range must give
 * a defined result.
 */
#include "engine/model/setup.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace vntl {
namespace {

// Two switch controls of `positions` positions on switch slots 0 and 1,
// linked (leader 0, follower 1), and a knob on knob slot 3.
Schematic twoLinkedSwitches(int positions) {
    Schematic s;
    for (int i = 0; i < 2; ++i) {
        Component sw;
        sw.id = "S" + std::to_string(i + 1);
        sw.ref = sw.id;
        sw.kind = ComponentKind::Switch;
        sw.positions.assign(static_cast<size_t>(positions), -1);
        s.components.push_back(sw);
        Control c;
        c.parameter = "switch" + std::to_string(i + 1);
        c.isSwitch = true;
        c.slot = i;
        // Elements are indices into components. The two switches are added first, so control i
        // drives component i and the pot added after them is component 2.
        c.elements = {i};
        c.positionCount = positions;
        c.defaultValue = 3;
        s.controls.push_back(c);
    }
    Component pot;
    pot.id = "P1";
    pot.ref = "P1";
    pot.kind = ComponentKind::Pot;
    pot.value = 1e4;
    pot.taper = Taper::Log10A;
    s.components.push_back(pot);
    Control knob;
    knob.parameter = "knob4";
    knob.slot = 3;
    knob.elements = {2};
    knob.defaultValue = 0.7;
    s.controls.push_back(knob);
    s.links.push_back(SwitchLink{0, 1, true});
    Wire w;
    w.id = "w1";
    w.openable = true;
    w.initiallyOpen = true;
    s.wires.push_back(w);
    return s;
}

TEST(DefaultSetup, HoldsTheDescribedState) {
    const auto s = twoLinkedSwitches(6);
    const auto setup = defaultSetup(s);
    // Values and references have one entry per component, in component order; the switches carry
    // the value 0.
    EXPECT_EQ(setup.values, (std::vector<double>{0, 0, 1e4}));
    EXPECT_EQ(setup.refs, (std::vector<std::string>{"S1", "S2", "P1"}));
    EXPECT_EQ(setup.tapers[2], Taper::Log10A);
    EXPECT_EQ(setup.openWires, std::vector<bool>{true});
    EXPECT_EQ(setup.knobs, (std::array<double, 6>{0, 0, 0, 0.7, 0, 0}));
    // Slots 0 and 1 take the default of their controls. Slots without a control rest at position
    // 1, because positions count from 1.
    EXPECT_EQ(setup.switches, (std::array<int, 5>{3, 3, 1, 1, 1}));
    EXPECT_EQ(setup.disabled[0], std::vector<bool>(6, false));
    EXPECT_TRUE(setup.disabled[2].empty());
    EXPECT_EQ(setup.linkStates, std::vector<bool>{true});
    EXPECT_EQ(setup.source, 0.0);
    EXPECT_EQ(setup.load, 1e6);
    EXPECT_FALSE(setup.seriesMode);
}

TEST(DefaultSetup, SwitchDefaultsTruncateTowardZero) {
    auto s = twoLinkedSwitches(6);
    // 4.9 must give 4, not the rounded 5.
    s.controls[0].defaultValue = 4.9;
    s.controls[1].defaultValue = std::numeric_limits<double>::quiet_NaN();  // defined, not undefined behaviour
    const auto setup = defaultSetup(s);
    EXPECT_EQ(setup.switches[0], 4);
    EXPECT_EQ(setup.switches[1], 1);
}

TEST(EffectiveSwitchPosition, SearchesOutwardBelowFirst) {
    const auto s = twoLinkedSwitches(5);
    struct Case {
        int stored;
        std::vector<int> disabled;
        int expected;
    };
    // With 3 disabled the search tries 2, then 4, then 1, then 5: the lower position comes first
    // at each distance. If all are disabled the stored position stands. A stored value outside 1
    // to 5 is clamped before the search, so 9 with 5 disabled starts at 5 and ends at 4.
    const Case cases[] = {
        {3, {}, 3}, {3, {3}, 2}, {3, {2, 3}, 4}, {3, {2, 3, 4}, 1}, {3, {1, 2, 3, 4, 5}, 3},
        {9, {}, 5}, {9, {5}, 4}, {0, {}, 1},     {-4, {}, 1},
    };
    for (const auto& c : cases) {
        auto setup = defaultSetup(s);
        setup.linkStates = {false};
        setup.switches[0] = c.stored;
        // Positions count from 1, the flags from 0.
        for (int p : c.disabled) setup.disabled[0][static_cast<size_t>(p - 1)] = true;
        EXPECT_EQ(effectiveSwitchPosition(s, setup, 0), c.expected) << "stored " << c.stored;
    }
    // The empty Setup stores 0, read as position 1; a slot without a control gives 0.
    EXPECT_EQ(effectiveSwitchPosition(s, vntl::Setup{}, 0), 1);
    EXPECT_EQ(effectiveSwitchPosition(s, defaultSetup(s), 4), 0);
}

TEST(EffectiveSwitchPosition, FollowerStandsWithItsLeaderWhileLinked) {
    const auto s = twoLinkedSwitches(5);
    auto setup = defaultSetup(s);
    setup.switches = {2, 5, 1, 1, 1};
    setup.disabled[0][1] = true;  // leader's position 2 disabled
    setup.disabled[1][4] = true;  // follower's own set is ignored while linked
    // The leader stores 2, which is disabled, so it stands at 1 and the follower with it. The
    // follower's stored 5 plays no part.
    EXPECT_EQ(effectiveSwitchPosition(s, setup, 1), 1);
    // Comparing addresses shows that the leader's own list is returned by reference, not an equal
    // copy.
    EXPECT_EQ(&disabledPositions(s, setup, 1), &setup.disabled[0]);
    EXPECT_EQ(linkedPartner(s, setup, 0), 1);
    EXPECT_EQ(linkedPartner(s, setup, 1), 0);
    EXPECT_EQ(linkedPartner(s, setup, 2), -1);

    setup.linkStates = {false};
    // Once unlinked, slot 1 uses its own data again: it stores 5, which is disabled, and so stands
    // at 4.
    EXPECT_EQ(effectiveSwitchPosition(s, setup, 1), 4);
    EXPECT_EQ(&disabledPositions(s, setup, 1), &setup.disabled[1]);
    // The link is still in the schematic; its state in the setup alone decides whether the slots
    // are partners.
    EXPECT_EQ(linkedPartner(s, setup, 0), -1);
}

TEST(DisplayedReference, SwitchesAlwaysShowTheirOwn) {
    const auto s = twoLinkedSwitches(3);
    auto setup = defaultSetup(s);
    // The "X9" given to a switch is ignored. An empty entry falls back to the reference in the
    // schematic, as does an entry cut off by the resize below.
    setup.refs = {"X9", "", ""};
    EXPECT_EQ(displayedReference(s, setup, 0), "S1");
    EXPECT_EQ(displayedReference(s, setup, 2), "P1");
    setup.refs[2] = "P7";
    EXPECT_EQ(displayedReference(s, setup, 2), "P7");
    setup.refs.resize(1);
    EXPECT_EQ(displayedReference(s, setup, 2), "P1");
}

TEST(DisplayedReference, OutOfRangeArgumentsReadAsNothing) {
    const auto s = twoLinkedSwitches(3);
    const auto setup = defaultSetup(s);
    EXPECT_EQ(displayedReference(s, setup, 3), "");
    EXPECT_EQ(displayedReference(s, setup, -1), "");
    // The function returns a reference, so a bad slot needs an empty list that outlives the call.
    EXPECT_TRUE(disabledPositions(s, setup, 5).empty());
    EXPECT_TRUE(disabledPositions(s, setup, -1).empty());
}

TEST(EffectiveSetup, SnapsValuesOnlyInSeriesMode) {
    Schematic s;
    const std::pair<ComponentKind, double> parts[] = {
        {ComponentKind::Resistor, 4800}, {ComponentKind::Capacitor, 23e-9}, {ComponentKind::Inductor, 0.123},
        {ComponentKind::Pot, 7000},      {ComponentKind::Switch, 0},        {ComponentKind::Resistor, 0.95}};
    for (const auto& [kind, value] : parts) {
        Component c;
        c.kind = kind;
        c.value = value;
        c.dcr = kind == ComponentKind::Inductor ? 12.3 : 0.0;
        s.components.push_back(c);
    }
    auto setup = defaultSetup(s);
    // An arbitrary value on the switch entry shows that series mode leaves it alone, as switches
    // belong to the free series.
    setup.values[4] = 3.21;
    SeriesChoice choice;
    // Inductors are free by default; without this choice 0.123 would not become 0.12.
    choice.inductors = PreferredSeries::E12;

    const auto exact = effectiveSetup(s, setup, choice);
    EXPECT_EQ(exact.values, setup.values);

    setup.seriesMode = true;
    const auto snapped = effectiveSetup(s, setup, choice);
    // The last part stays at 0.95 because its nearest E24 value, 0.91, is below the resistor
    // range.
    const std::vector<double> expected{4700, 22e-9, 0.12, 5000, 3.21, 0.95};
    ASSERT_EQ(snapped.values.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) EXPECT_DOUBLE_EQ(snapped.values[i], expected[i]) << i;
    // Winding resistances are not snapped: 12.3 stays as typed even in series mode.
    EXPECT_EQ(snapped.dcr, setup.dcr);
    EXPECT_TRUE(snapped.seriesMode);
    EXPECT_EQ(setup.values[0], 4800);  // the edited Setup keeps the typed values

    setup.values.resize(2);  // only the entries that exist are snapped
    EXPECT_EQ(effectiveSetup(s, setup, choice).values.size(), 2u);
}

TEST(ApproxEqual, ToleranceAndSpecialValues) {
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        double a, b;
        bool equal;
    };
    // Infinities are equal whatever their sign, but never equal to a finite value. 2e-16 equals 0,
    // which a purely relative tolerance would refuse. NaN differs even from itself.
    const Case cases[] = {
        {inf, -inf, true},       {inf, 1e300, false}, {1e300, inf, false}, {1000, 1000 + 1e-13, true},
        {1000, 1000.001, false}, {2e-16, 0, true},    {nan, nan, false},   {1, nan, false},
    };
    for (const auto& c : cases) EXPECT_EQ(approxEqual(c.a, c.b), c.equal) << c.a << " " << c.b;
}

TEST(SameCircuit, ControlsAndReferencesAreNotCircuitEdits) {
    const auto s = twoLinkedSwitches(4);
    const auto base = defaultSetup(s);

    auto knobMoved = base;
    knobMoved.knobs[3] = 0.2;
    knobMoved.switches[0] = 1;
    EXPECT_TRUE(sameCircuit(base, knobMoved));
    EXPECT_TRUE(sameEdits(base, knobMoved));

    auto renamed = base;
    // A new reference changes what is shown but not the circuit, so the two comparisons part here.
    renamed.refs[2] = "P9";
    EXPECT_TRUE(sameCircuit(base, renamed));
    EXPECT_FALSE(sameEdits(base, renamed));

    auto disabled = base;
    // This counts as a circuit edit even though slot 1 ignores its own disabled list while linked.
    disabled.disabled[1][0] = true;
    EXPECT_FALSE(sameCircuit(base, disabled));
    EXPECT_FALSE(sameEdits(base, disabled));

    auto loaded = base;
    loaded.load = std::numeric_limits<double>::infinity();
    EXPECT_FALSE(sameCircuit(base, loaded));
}

}  // namespace
}  // namespace vntl
