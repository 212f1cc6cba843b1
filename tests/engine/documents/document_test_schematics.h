/*
 * Builds two small schematics from parts and controls, draws random records for whatever schematic
 * it is given, and compares records after a round trip. RecordMaker starts from a schematic's
 * default setup, applies a random run of edit operations, then sets the remaining fields directly;
 * a montage wraps one such setup with a gain and stored settings. All draws come from one engine,
 * so a record depends on the seed and on every draw made before it.
 */
#pragma once

// Hand-made schematics and random edit states for the document tests.

#include "engine/model/edit_operations.h"
#include "engine/documents/montage.h"
#include "engine/model/schematic.h"
#include "engine/model/series.h"
#include "engine/model/setup.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <string>

namespace vntl::fixtures {

inline Component part(const std::string& id, const std::string& ref, ComponentKind kind, double value) {
    Component c;
    c.id = id;
    c.ref = ref;
    c.kind = kind;
    c.value = value;
    return c;
}

// The element is an index into the schematic's components, so reordering those moves the control
// to another part. Slots count from 0: knob1 is slot 0 and knob4 slot 3.
inline Control knob(const std::string& parameter, int slot, int element, double rotation) {
    Control c;
    c.parameter = parameter;
    c.slot = slot;
    c.elements = {element};
    c.defaultValue = rotation;
    return c;
}

// Positions count from 1, and the starting one goes into the same defaultValue that holds a knob's
// rotation.
inline Control switchControl(const std::string& parameter, int slot, int element, int positions, int position) {
    Control c;
    c.parameter = parameter;
    c.isSwitch = true;
    c.slot = slot;
    c.elements = {element};
    c.positionCount = positions;
    c.defaultValue = position;
    return c;
}

// The low-pass building block: R1, P1 (revlog10A) and C1 with FREQ on knob1.
inline Schematic lowPass() {
    Schematic s;
    s.id = "brique-passe-bas";
    s.name = "Brique : passe-bas RC";
    s.version = "1.0";
    s.components = {part("r1", "R1", ComponentKind::Resistor, 1000.0), part("p1", "P1", ComponentKind::Pot, 10000.0),
                    part("c1", "C1", ComponentKind::Capacitor, 2.2e-08)};
    s.components[1].taper = Taper::RevLog10A;
    s.controls = {knob("knob1", 0, 1, 0.5)};
    return s;
}

// Every kind of part, openable wires, three switches (3, 6 and 6 positions on
// switch1, switch2 and switch4, the last two linked), knobs on knob1 and knob4
// and a part whose own reference is longer than a user may type.
inline Schematic workbench() {
    Schematic s;
    s.id = "banc-essai";
    s.name = "Banc d'essai";
    s.version = "2.3";
    // The last reference takes 23 bytes in UTF-8, its two accented letters counting double,
    // against the 16 that reference() allows. The controls below point into this list by index.
    s.components = {part("r1", "R1", ComponentKind::Resistor, 4700.0),
                    part("p1", "P1", ComponentKind::Pot, 50000.0),
                    part("c1", "C1", ComponentKind::Capacitor, 2.2e-07),
                    part("l1", "L1", ComponentKind::Inductor, 0.1),
                    part("k1", "J1", ComponentKind::Switch, 0.0),
                    part("p2", "P2", ComponentKind::Pot, 1000.0),
                    part("k2", "J2", ComponentKind::Switch, 0.0),
                    part("k3", "J3", ComponentKind::Switch, 0.0),
                    part("r2", "R2 résistance de tête", ComponentKind::Resistor, 1e6)};
    s.components[1].taper = Taper::Log10A;
    s.components[3].dcr = 235.0;
    for (const char* id : {"w1", "w2", "w3"}) {
        Wire w;
        w.id = id;
        s.wires.push_back(w);
    }
    s.wires[1].openable = true;
    s.wires[2].openable = true;
    s.wires[2].initiallyOpen = true;
    s.controls = {knob("knob1", 0, 1, 0.5), switchControl("switch1", 0, 4, 3, 2), knob("knob4", 3, 5, 0.25),
                  switchControl("switch2", 1, 6, 6, 3), switchControl("switch4", 3, 7, 6, 3)};
    // The link names slots, not places in the controls list: 1 is switch2 and 3 is switch4, which
    // have six positions each and both start at 3.
    s.links.push_back(SwitchLink{1, 3, true});
    return s;
}

// Random edit states that the product can hold: source 0..10000, load
// 500..1e12 or none, references of 1..16 bytes, knobs 0..1 and positions
// 1..N on the slots the controls use (the others at their defaults), gains
// -24..48, and whatever the edit operations make.
class RecordMaker {
public:
    // The same seed and calls repeat the same records with one standard library; the distributions
    // may draw differently in another. An extra draw anywhere changes all records after it.
    explicit RecordMaker(unsigned seed) : random(seed) {}

    // Made by the user's edit operations, plus what the processor sets
    // directly (references, source, load, series mode, knobs and switches).
    Setup setup(const Schematic& s) {
        Setup setup = defaultSetup(s);
        const int edits = pick(40);
        for (int n = 0; n < edits; ++n) {
            switch (pick(6)) {
                case 0:
                case 1: {
                    const int i = pick(static_cast<int>(s.components.size()));
                    const auto kind = s.components[static_cast<size_t>(i)].kind;
                    // C++ leaves the order in which these arguments are evaluated open, so
                    // compilers may share out the same draws differently. The cast needs Taper to
                    // have values 0 to 2.
                    setComponentValue(s, setup, i, value(valueRange(kind)), static_cast<Taper>(pick(3)),
                                      chance(0.2) ? 0.0 : value(windingResistanceRange()));
                    break;
                }
                case 2:
                    // The extra one keeps pick() off an empty range when a schematic has no wires,
                    // as in lowPass(). It also draws the index just past the last wire, 3 in
                    // workbench().
                    toggleWireOpen(s, setup, pick(static_cast<int>(s.wires.size()) + 1));
                    break;
                case 3:
                    // Draws any slot and any position from 1 to 6, so also slots without a switch
                    // and positions a shorter switch lacks.
                    togglePositionEnabled(s, setup, pick(switchSlotCount), 1 + pick(6));
                    break;
                case 4:
                    if (!s.links.empty()) setLinkState(s, setup, pick(static_cast<int>(s.links.size())), chance(0.5));
                    break;
                default:
                    if (chance(0.2))
                        adoptSeriesValues(s, setup, SeriesChoice());
                    else
                        resetComponent(s, setup, pick(static_cast<int>(s.components.size())));
                    break;
            }
        }
        for (size_t i = 0; i < s.components.size(); ++i)
            if (s.components[i].kind != ComponentKind::Switch && chance(0.3)) setup.refs[i] = reference();
        for (const auto& control : s.controls) {
            // A switch of three positions gets 1 to 3. For a knob, unit() stops short of 1.0, so
            // the fully turned end is drawn separately, one time in five.
            if (control.isSwitch)
                setup.switches[static_cast<size_t>(control.slot)] = 1 + pick(control.positionCount);
            else
                setup.knobs[static_cast<size_t>(control.slot)] = chance(0.2) ? 1.0 : unit();
        }
        setup.source = chance(0.3) ? 0.0 : 10000.0 * unit();
        // Infinity stands for no load. The product of two draws leans towards smaller loads: 0.1
        // and 0.1 give about 1e10, not 1e11.
        setup.load = chance(0.3) ? std::numeric_limits<double>::infinity() : 500.0 + 1e12 * unit() * unit();
        setup.seriesMode = chance(0.5);
        return setup;
    }

    Montage montage(const Schematic& s) {
        Montage m;
        m.setup = setup(s);
        m.gain = gain();
        const int count = pick(4);
        for (int n = 0; n < count; ++n) {
            // A whole setup is drawn for each stored setting, but only its knobs and switches are
            // kept.
            const Setup positions = setup(s);
            StoredSetting stored;
            stored.name = chance(0.3) ? std::string() : text(24);
            stored.knobs = positions.knobs;
            stored.switches = positions.switches;
            stored.gain = gain();
            m.storedSettings.push_back(stored);
        }
        return m;
    }

    std::string text(size_t maxBytes) {
        static const char* const fragments[] = {"R",  "7",  "é",        "« ", " »", "\"",
                                                "\\", "\n", "\xc2\xa0", "−",  "x",  "\x01"};
        std::string t;
        const int count = pick(8);
        for (int n = 0; n < count; ++n) {
            const std::string fragment = fragments[pick(12)];
            // Fragments go in whole, so the byte limit never splits a character. With a limit of
            // 16, five three-byte minus signs fit and a sixth, making 18, ends the text.
            if (t.size() + fragment.size() > maxBytes) break;
            t += fragment;
        }
        return t;
    }

    double unit() { return std::uniform_real_distribution<double>(0.0, 1.0)(random); }
    bool chance(double p) { return unit() < p; }
    // Both ends of the distribution are included, hence n - 1; n must be at least 1, as an empty
    // range is undefined behaviour.
    int pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(random); }

private:
    std::string reference() {
        // An empty draw is replaced by R0 to R99, so a reference is never empty.
        std::string ref = text(16);
        return ref.empty() ? "R" + std::to_string(pick(100)) : ref;
    }
    // Values over the whole range a part of the kind can hold, its ends
    // included (what lies beyond, no edit makes and no document keeps).
    double value(ValueRange range) {
        switch (pick(5)) {
            case 0:
                return range.min;
            case 1:
                return range.max;
            default:
                // Spreads values evenly by ratio, so small decades come up as often as large ones:
                // from 1 to 1e6, a draw of 0.5 gives 1000. A range starting at 0 has no such ratio
                // and is drawn linearly.
                return range.min > 0.0 ? range.min * std::pow(range.max / range.min, unit()) : range.max * unit();
        }
    }
    // A draw of 0.5 gives 12. The top, 48, is drawn apart because unit() never reaches 1.
    double gain() { return chance(0.2) ? 48.0 : -24.0 + 72.0 * unit(); }

    std::mt19937 random;
};

// Field by field, exactly: a document must give back what was written.
inline void expectSameSetup(const Setup& a, const Setup& b) {
    EXPECT_EQ(a.values, b.values);
    EXPECT_EQ(a.dcr, b.dcr);
    EXPECT_EQ(a.tapers, b.tapers);
    EXPECT_EQ(a.openWires, b.openWires);
    EXPECT_EQ(a.knobs, b.knobs);
    EXPECT_EQ(a.switches, b.switches);
    EXPECT_EQ(a.disabled, b.disabled);
    EXPECT_EQ(a.linkStates, b.linkStates);
    EXPECT_EQ(a.source, b.source);
    EXPECT_EQ(a.load, b.load);
    EXPECT_EQ(a.seriesMode, b.seriesMode);
    EXPECT_EQ(a.refs, b.refs);
}

inline void expectSameMontage(const Montage& a, const Montage& b) {
    expectSameSetup(a.setup, b.setup);
    EXPECT_EQ(a.gain, b.gain);
    // Ends only this helper, not the calling test, and keeps the loop from indexing past a shorter
    // list.
    ASSERT_EQ(a.storedSettings.size(), b.storedSettings.size());
    for (size_t i = 0; i < a.storedSettings.size(); ++i) {
        EXPECT_EQ(a.storedSettings[i].name, b.storedSettings[i].name);
        EXPECT_EQ(a.storedSettings[i].knobs, b.storedSettings[i].knobs);
        EXPECT_EQ(a.storedSettings[i].switches, b.storedSettings[i].switches);
        EXPECT_EQ(a.storedSettings[i].gain, b.storedSettings[i].gain);
    }
}

}  // namespace vntl::fixtures
