/*
 * Exercises the operations that edit a Setup against a fixed Schematic: component values, resets,
 * disabled switch positions, switch links, open wires, preferred series and copying. Each test
 * starts from defaultSetup of the same bench circuit, applies edits and compares either single
 * fields or the whole Setup. Two comparisons matter throughout: identical looks at the listed
 * fields exactly, while sameEdits leaves knobs and switch positions aside and accepts short lists
 * in place of the schematic's entries. The last test runs a long pseudo-random sequence to check
 * that reported changes and refusals agree with those comparisons.
 */
#include "engine/model/edit_operations.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>

namespace vntl {
namespace {

constexpr double inf = std::numeric_limits<double>::infinity();
constexpr double nan = std::numeric_limits<double>::quiet_NaN();

// These values are used directly as component indices, so their order must match the order in
// which bench() adds the parts. Everything from S1 on is a switch, which the random test relies
// on.
enum Part { R1, C1, L1, P1, S1, S2, S3, S4, partCount };

Component component(const char* ref, ComponentKind kind, double value) {
    Component c;
    c.id = ref;
    c.ref = ref;
    c.kind = kind;
    c.value = value;
    return c;
}

// Slots count from 0 but positions count from 1, so position can be stored as the default value
// without conversion.
void addSwitch(Schematic& s, const char* ref, int slot, int positions, int position) {
    auto sw = component(ref, ComponentKind::Switch, 0);
    // No contact is wired to a point; the edit operations tested here need the number of
    // positions, not the connections.
    sw.positions.assign(static_cast<size_t>(positions), -1);
    s.components.push_back(sw);
    Control c;
    c.parameter = "switch" + std::to_string(slot + 1);
    c.isSwitch = true;
    c.slot = slot;
    // The switch has just been pushed, so the last index is its own. Taking it before the push
    // would point at the previous part.
    c.elements = {static_cast<int>(s.components.size()) - 1};
    c.positionCount = positions;
    c.defaultValue = position;
    s.controls.push_back(c);
}

// One part of each kind; S1 (slot 0) leads S2 (slot 1), linked, 3 positions
// each; S3 (slot 2) leads S4 (slot 3), unlinked, 4 positions each; slot 4 is
// free. Wires: fixed, openable, openable and open.
Schematic bench() {
    Schematic s;
    s.components.push_back(component("R1", ComponentKind::Resistor, 4700));
    s.components.push_back(component("C1", ComponentKind::Capacitor, 22e-9));
    auto l = component("L1", ComponentKind::Inductor, 0.1);
    // A nonzero value here, like the Log10A taper below, lets the tests tell a value restored from
    // the schematic from a plain default.
    l.dcr = 50;
    s.components.push_back(l);
    auto p = component("P1", ComponentKind::Pot, 1e4);
    p.taper = Taper::Log10A;
    s.components.push_back(p);
    Control knob;
    knob.parameter = "knob1";
    // Knobs and switches number their slots separately: this knob and switch S1 both use slot 0.
    knob.slot = 0;
    knob.elements = {P1};
    knob.defaultValue = 0.5;
    s.controls.push_back(knob);
    addSwitch(s, "S1", 0, 3, 2);
    addSwitch(s, "S2", 1, 3, 2);
    addSwitch(s, "S3", 2, 4, 1);
    addSwitch(s, "S4", 3, 4, 4);
    // The first two numbers are the slots of leader and follower, the flag is the initial state.
    // Linked slots have equal position counts, so a set of disabled positions can be copied from
    // one to the other.
    s.links = {SwitchLink{0, 1, true}, SwitchLink{2, 3, false}};
    for (int w = 0; w < 3; ++w) {
        Wire wire;
        wire.id = "w" + std::to_string(w);
        wire.openable = w > 0;
        wire.initiallyOpen = w == 2;
        s.wires.push_back(wire);
    }
    return s;
}

// Field-by-field identity, stricter than sameEdits (knobs, switches, exact doubles).
bool identical(const vntl::Setup& a, const vntl::Setup& b) {
    return a.values == b.values && a.dcr == b.dcr && a.tapers == b.tapers && a.openWires == b.openWires &&
           a.knobs == b.knobs && a.switches == b.switches && a.disabled == b.disabled && a.linkStates == b.linkStates &&
           a.source == b.source && a.load == b.load && a.seriesMode == b.seriesMode && a.refs == b.refs;
}

// Turns positions counted from 1 into flags counted from 0: bits({1, 4}, 4) gives true, false,
// false, true.
std::vector<bool> bits(std::initializer_list<int> set, int count) {
    std::vector<bool> b(static_cast<size_t>(count), false);
    for (int p : set) b[static_cast<size_t>(p - 1)] = true;
    return b;
}

TEST(SetComponentValue, RefusesWithoutChange) {
    const auto s = bench();
    const auto before = defaultSetup(s);
    struct Case {
        int component;
        double value;
    };
    // Covers values that are zero, negative or not finite, then switches, which have no value to
    // set, then the indices just outside the list on either side.
    const Case cases[] = {{R1, 0}, {R1, -10},  {R1, nan},  {R1, inf},        {L1, -inf},
                          {S1, 1}, {S1, 4700}, {-1, 4700}, {partCount, 4700}};
    for (const auto& c : cases) {
        auto setup = before;
        EXPECT_FALSE(setComponentValue(s, setup, c.component, c.value, Taper::Lin, 1)) << c.component << " " << c.value;
        EXPECT_TRUE(identical(setup, before)) << c.component << " " << c.value;
    }
}

TEST(SetComponentValue, WritesOnlyWhatTheKindUses) {
    const auto s = bench();
    auto setup = defaultSetup(s);
    // The value is the one already there, and a resistor uses neither the taper nor the last
    // argument, so nothing changes and the result is false.
    EXPECT_FALSE(setComponentValue(s, setup, R1, 4700, Taper::RevLog10A, 3));

    EXPECT_TRUE(setComponentValue(s, setup, R1, 5100, Taper::RevLog10A, 3));
    EXPECT_EQ(setup.values[R1], 5100);
    EXPECT_EQ(setup.tapers[R1], Taper::Lin);
    EXPECT_EQ(setup.dcr[R1], 0);

    // A negative last argument doesn't refuse the call: the new value is written and the 50 from
    // the schematic stays. Zero, as in the next call, is a valid entry and replaces it.
    EXPECT_TRUE(setComponentValue(s, setup, L1, 0.2, Taper::Lin, -1));
    EXPECT_EQ(setup.values[L1], 0.2);
    EXPECT_EQ(setup.dcr[L1], 50);
    EXPECT_TRUE(setComponentValue(s, setup, L1, 0.2, Taper::Lin, 0));
    EXPECT_EQ(setup.dcr[L1], 0);
    // NaN in the last argument is ignored like a negative one. With the value unchanged as well,
    // there is nothing to report.
    EXPECT_FALSE(setComponentValue(s, setup, L1, 0.2, Taper::Lin, nan));

    const auto beforeTaper = setup;
    // A pot's taper alone is enough for a change to be reported, even though the value stays at
    // 1e4. The comparison below shows that nothing else was touched, the unused 3 included.
    EXPECT_TRUE(setComponentValue(s, setup, P1, 1e4, Taper::Lin, 3));
    EXPECT_EQ(setup.tapers[P1], Taper::Lin);
    auto onlyTaper = beforeTaper;
    onlyTaper.tapers[P1] = Taper::Lin;
    EXPECT_TRUE(identical(setup, onlyTaper));

    // A short taper list is filled with the schematic's tapers first.
    setup.tapers.clear();
    EXPECT_TRUE(setComponentValue(s, setup, R1, 5100, Taper::Lin, 0));
    EXPECT_EQ(setup.tapers.size(), s.components.size());
    EXPECT_EQ(setup.tapers[P1], Taper::Log10A);

    // The placeholder Setup is filled from the schematic, not written past its end.
    vntl::Setup empty;
    EXPECT_TRUE(setComponentValue(s, empty, C1, 47e-9, Taper::Lin, 0));
    EXPECT_EQ(empty.values.size(), s.components.size());
    EXPECT_EQ(empty.values[C1], 47e-9);
    // R1 was never set in this Setup, so its 4700 can only have come from the schematic.
    EXPECT_EQ(empty.values[R1], 4700);
}

TEST(ResetOperations, PartAndWholeCircuit) {
    const auto s = bench();
    auto setup = defaultSetup(s);
    setComponentValue(s, setup, P1, 2e4, Taper::Lin, 0);
    setComponentValue(s, setup, L1, 0.3, Taper::Lin, 7);
    // Resetting a part restores its value and taper but keeps the name it was given. Resetting the
    // whole circuit further down drops the name too, since the expected Setup has the default
    // refs.
    setup.refs[P1] = "P9";
    resetComponent(s, setup, P1);
    EXPECT_EQ(setup.values[P1], 1e4);
    EXPECT_EQ(setup.tapers[P1], Taper::Log10A);
    EXPECT_EQ(setup.refs[P1], "P9");
    EXPECT_EQ(setup.values[L1], 0.3);

    toggleWireOpen(s, setup, 1);
    toggleWireOpen(s, setup, 2);
    // Toggled before the second link is closed, so that linking copies this set to slot 3 and the
    // reset has two sets to restore.
    togglePositionEnabled(s, setup, 2, 1);
    setLinkState(s, setup, 0, false);
    setLinkState(s, setup, 1, true);
    setup.seriesMode = true;
    setup.knobs[0] = 0.9;
    setup.switches = {3, 1, 2, 2, 1};
    setup.source = 600;
    setup.load = inf;
    const auto edited = setup;

    resetCircuit(s, setup);
    // Knobs, switch positions, source and load survive a whole reset. They are carried over from
    // the edited Setup, and everything else must be back at its default.
    auto expected = defaultSetup(s);
    expected.knobs = edited.knobs;
    expected.switches = edited.switches;
    expected.source = 600;
    expected.load = inf;
    EXPECT_TRUE(identical(setup, expected));
}

TEST(TogglePositionEnabled, RefusalsAndCodes) {
    const auto s = bench();
    auto setup = defaultSetup(s);
    // Taking the link away lets slot 0 be tested by itself, without a follower.
    setLinkState(s, setup, 0, false);
    setup.disabled[0] = bits({1, 2}, 3);
    const auto before = setup;
    struct Case {
        int slot, position, code;
    };
    // Code 1 means the position is the last active one and can't be disabled; code 2 means there
    // is no such slot or position. Positions run from 1 to 3 here, so 0 and 4 are both outside,
    // and slot 4 exists without a switch.
    const Case refused[] = {{0, 3, 1}, {5, 1, 2}, {-1, 1, 2}, {0, 0, 2}, {0, 4, 2}, {0, -2, 2}, {4, 1, 2}};
    for (const auto& c : refused) {
        EXPECT_EQ(togglePositionEnabled(s, setup, c.slot, c.position), c.code) << c.slot << "/" << c.position;
        EXPECT_TRUE(identical(setup, before));
    }
    EXPECT_TRUE(isLastActivePosition(s, setup, 0, 3));
    // Position 2 is already disabled, so it can't be the last active one even though only a single
    // position is left.
    EXPECT_FALSE(isLastActivePosition(s, setup, 0, 2));
    EXPECT_FALSE(isLastActivePosition(s, setup, 0, 4));
    EXPECT_FALSE(isLastActivePosition(s, setup, 7, 1));

    // Enabling is allowed even when one position is left. Afterwards 2 and 3 are both active, so 3
    // is no longer protected.
    EXPECT_EQ(togglePositionEnabled(s, setup, 0, 2), 0);
    EXPECT_EQ(setup.disabled[0], bits({1}, 3));
    EXPECT_FALSE(isLastActivePosition(s, setup, 0, 3));
    // A short set is grown to the position count before it is written.
    setup.disabled[2].clear();
    EXPECT_EQ(togglePositionEnabled(s, setup, 2, 2), 0);
    EXPECT_EQ(setup.disabled[2], bits({2}, 4));
}

TEST(TogglePositionEnabled, LinkedSwitchesChangeTogether) {
    const auto s = bench();
    auto setup = defaultSetup(s);  // slots 0 and 1 linked
    setup.disabled[0] = bits({3}, 3);
    setup.disabled[1] = bits({2}, 3);  // the follower's own set, ignored while linked
    // Clicked on the follower: the new state comes from the leader's set.
    EXPECT_EQ(togglePositionEnabled(s, setup, 1, 2), 0);
    EXPECT_EQ(setup.disabled[0], bits({2, 3}, 3));
    // Only the leader's set is written while the link holds; the follower's own entry keeps what
    // it had.
    EXPECT_EQ(setup.disabled[1], bits({2}, 3));
    // Asked about the follower, the answer still comes from the leader: with 2 and 3 disabled,
    // only 1 is left, and the next call is refused with code 1.
    EXPECT_TRUE(isLastActivePosition(s, setup, 1, 1));
    EXPECT_EQ(togglePositionEnabled(s, setup, 1, 1), 1);
    // Clicked on the leader.
    EXPECT_EQ(togglePositionEnabled(s, setup, 0, 3), 0);
    EXPECT_EQ(setup.disabled[0], bits({2}, 3));
    // Slot 1 still holds the set it was given at the start; the leader has merely arrived at the
    // same one.
    EXPECT_EQ(setup.disabled[1], bits({2}, 3));
}

TEST(SetLinkState, LinkingCopiesTheLeadersSet) {
    const auto s = bench();
    auto setup = defaultSetup(s);
    setup.disabled[2] = bits({1, 4}, 4);
    // The follower's set is emptied first, so linking has to give it the full length as well as
    // the contents.
    setup.disabled[3].clear();
    setLinkState(s, setup, 1, true);
    EXPECT_EQ(setup.linkStates, (std::vector<bool>{true, true}));
    EXPECT_EQ(setup.disabled[3], bits({1, 4}, 4));
    EXPECT_EQ(linkedPartner(s, setup, 3), 2);
    // Changing the leader directly while linked makes the two sets differ, which shows that the
    // copy is made on linking and not again on unlinking.
    setup.disabled[2] = bits({2}, 4);
    setLinkState(s, setup, 1, false);
    EXPECT_EQ(setup.disabled[3], bits({1, 4}, 4));  // the follower keeps the copy
    EXPECT_EQ(setup.disabled[2], bits({2}, 4));
    // Linking changes the link state and the disabled sets, but never the stored switch positions
    // in this sequence.
    EXPECT_EQ(setup.switches, defaultSetup(s).switches);

    // Short link states are filled with the initial states; bad indices do nothing.
    setup.linkStates.clear();
    setLinkState(s, setup, 1, true);
    EXPECT_EQ(setup.linkStates, (std::vector<bool>{true, true}));
    const auto before = setup;
    // There are two links, so 2 is the first index past the end.
    setLinkState(s, setup, 2, false);
    setLinkState(s, setup, -1, false);
    EXPECT_TRUE(identical(setup, before));
}

TEST(ToggleWireOpen, OnlyOpenableWires) {
    const auto s = bench();
    auto setup = defaultSetup(s);
    const auto before = setup;
    // Wire 0 exists but is fixed; -1 and 3 lie just outside the three wires.
    for (int w : {0, -1, 3}) {
        EXPECT_FALSE(toggleWireOpen(s, setup, w)) << w;
        EXPECT_TRUE(identical(setup, before));
    }
    EXPECT_TRUE(toggleWireOpen(s, setup, 1));
    // The third flag is already true because w2 starts open in the schematic.
    EXPECT_EQ(setup.openWires, (std::vector<bool>{false, true, true}));
    EXPECT_TRUE(toggleWireOpen(s, setup, 1));
    EXPECT_TRUE(identical(setup, before));
    // An empty list stands for the initial states. Filling it from the schematic keeps w2 open;
    // filling it with false would silently close that wire.
    setup.openWires.clear();
    EXPECT_TRUE(toggleWireOpen(s, setup, 1));
    EXPECT_EQ(setup.openWires, (std::vector<bool>{false, true, true}));
}

TEST(SeriesValues, AdoptAndTest) {
    const auto s = bench();
    const SeriesChoice choice;
    auto setup = defaultSetup(s);
    EXPECT_FALSE(hasOffSeriesValues(s, setup.values, choice));
    EXPECT_FALSE(adoptSeriesValues(s, setup, choice));

    setup.values[R1] = 4800;
    setup.values[C1] = 23e-9;
    setup.values[L1] = 0.123;  // inductors are free by default
    // The nearest usual values are 5000 and 10000, at distances of 2000 and 3000, so the pot goes
    // down to 5000.
    setup.values[P1] = 7000;
    setup.values[S1] = 3.21;  // a switch's entry is never snapped
    EXPECT_TRUE(hasOffSeriesValues(s, setup, choice));
    const auto before = setup;
    EXPECT_TRUE(adoptSeriesValues(s, setup, choice));
    EXPECT_DOUBLE_EQ(setup.values[R1], 4700);
    EXPECT_DOUBLE_EQ(setup.values[C1], 22e-9);
    EXPECT_EQ(setup.values[L1], 0.123);
    EXPECT_DOUBLE_EQ(setup.values[P1], 5000);
    EXPECT_EQ(setup.values[S1], 3.21);
    // Adopting series values changes the numbers only; it doesn't turn series mode on.
    EXPECT_FALSE(setup.seriesMode);
    auto valuesOnly = before;
    valuesOnly.values = setup.values;
    EXPECT_TRUE(identical(setup, valuesOnly));
    EXPECT_FALSE(hasOffSeriesValues(s, setup, choice));
    EXPECT_FALSE(adoptSeriesValues(s, setup, choice));

    // A value whose nearest series value lies outside the range stays off the series.
    setup.values[R1] = 0.95;
    EXPECT_FALSE(adoptSeriesValues(s, setup, choice));
    EXPECT_TRUE(hasOffSeriesValues(s, setup, choice));
    // Values beyond the component list, or a shorter list, are not looked at.
    EXPECT_FALSE(hasOffSeriesValues(s, std::vector<double>{4700, 22e-9}, choice));
}

TEST(CopyCircuitEdits, KeepsKnobsAndSwitches) {
    const auto s = bench();
    auto from = defaultSetup(s);
    from.knobs[2] = 0.3;
    from.switches[1] = 3;
    from.values[R1] = 1234;
    from.refs[R1] = "R7";
    from.load = inf;
    auto to = defaultSetup(s);
    copyCircuitEdits(from, to);
    // The two Setups still differ in a knob and a switch position, and sameEdits passes over both.
    EXPECT_TRUE(sameEdits(to, from));
    EXPECT_EQ(to.knobs, defaultSetup(s).knobs);
    EXPECT_EQ(to.switches, defaultSetup(s).switches);
    const auto before = to;
    // Source and target are the same object here, so the copy must not empty a list before reading
    // from it.
    copyCircuitEdits(to, to);
    EXPECT_TRUE(identical(to, before));
}

// Every operation that reports a change reports one exactly when the edits
// changed (sameEdits), and a refusal leaves the Setup untouched.
TEST(EditOperations, ReportedChangeMatchesSameEdits) {
    const auto s = bench();
    // A fixed seed makes a failing step repeatable with the same standard library; the
    // distribution's results may differ between libraries.
    std::mt19937 rng(20240611);
    auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    // Mixes values that are refused, values some parts already have, and one or two that lie close
    // together, so that calls end in refusal, no change and change alike.
    const double values[] = {0, -10, nan, inf, 4700, 4705, 1e-9, 0.1, 1e4, 2e4, 1e4 * (1 + 1e-16), 0.95, 1e8};
    const double dcrs[] = {-1, 0, 12, nan, inf, 50};
    const PreferredSeries series[] = {PreferredSeries::E6,  PreferredSeries::E12, PreferredSeries::E24,
                                      PreferredSeries::E48, PreferredSeries::E96, PreferredSeries::Usual,
                                      PreferredSeries::Free};
    auto anySeries = [&] { return series[pick(0, 6)]; };

    auto setup = defaultSetup(s);
    int changes = 0;
    for (int step = 0; step < 20000; ++step) {
        const auto before = setup;
        const int op = pick(0, 9);
        bool reports = true;
        bool changed = false;
        bool refused = false;
        if (op == 0 || op == 1) {
            // Includes -1 and partCount, the invalid indices on either side, as do the ranges for
            // wires, slots and links below.
            const int c = pick(-1, partCount);
            // Operation 0 passes the current value again, so only the taper or the last argument
            // can make a difference. The range test comes first because the value is read by
            // index.
            const double v = op == 0 && c >= 0 && c < partCount ? setup.values[static_cast<size_t>(c)]
                                                                : values[pick(0, std::size(values) - 1)];
            changed = setComponentValue(s, setup, c, v, static_cast<Taper>(pick(0, 2)), dcrs[pick(0, 5)]);
            // Worked out from the arguments, since a false result may also mean an accepted call
            // that changed nothing.
            refused = c < 0 || c >= partCount || c >= S1 || !std::isfinite(v) || v <= 0;
        } else if (op == 2) {
            const int w = pick(-1, 3);
            changed = toggleWireOpen(s, setup, w);
            // Toggling flips a state whenever it is accepted, so here no change does mean refusal.
            refused = !changed;
        } else if (op == 3 || op == 4) {
            const int code = togglePositionEnabled(s, setup, pick(-1, 5), pick(-1, 5));
            changed = code == 0;
            refused = code != 0;
        } else if (op == 5) {
            changed = adoptSeriesValues(s, setup, SeriesChoice{anySeries(), anySeries(), anySeries(), anySeries()});
            refused = !changed;
        } else {
            // Operations without a report move the state around for the others.
            reports = false;
            switch (op) {
                case 6:
                    setLinkState(s, setup, pick(-1, 2), pick(0, 1) == 1);
                    break;
                case 7:
                    resetComponent(s, setup, pick(-1, partCount));
                    break;
                case 8:
                    // One in 21 of these calls resets the circuit, about one step in 210, so edits
                    // have time to build up in between.
                    if (pick(0, 20) == 0)
                        resetCircuit(s, setup);
                    else
                        setup.seriesMode = !setup.seriesMode;
                    break;
                // The resize can also lengthen a list that an earlier step shortened; the added
                // entries are then zero values, not the schematic's, which counts as one more edit
                // to start from.
                default:
                    // Shorter sequences stand for the schematic's own entries.
                    if (pick(0, 1) == 0)
                        setup.tapers.resize(static_cast<size_t>(pick(0, partCount)));
                    else
                        setup.openWires.resize(static_cast<size_t>(pick(0, 3)));
                    break;
            }
        }
        if (reports) {
            // Stops the test at the first mismatch, because later steps build on the same Setup
            // and would fail as a consequence.
            ASSERT_EQ(changed, !sameEdits(setup, before)) << "step " << step << " op " << op;
            if (refused) {
                ASSERT_TRUE(identical(setup, before)) << "step " << step << " op " << op;
            }
            changes += changed;
        }
        ASSERT_EQ(setup.values.size(), s.components.size());
        ASSERT_EQ(setup.dcr.size(), s.components.size());
        // The smallest switch has three positions, so no operation may leave a shorter set behind.
        for (int slot = 0; slot < 4; ++slot) ASSERT_GE(setup.disabled[static_cast<size_t>(slot)].size(), 3u);
        // Positions count from 1, so this asks for a real position on each switch after any mix of
        // toggling, linking and resetting. It depends on the last active position being refused.
        for (int slot = 0; slot < 4; ++slot) ASSERT_GE(effectiveSwitchPosition(s, setup, slot), 1);
    }
    // Guards against a run in which nearly every call is refused and the comparisons above prove
    // little.
    EXPECT_GT(changes, 1000);
}

}  // namespace
}  // namespace vntl
