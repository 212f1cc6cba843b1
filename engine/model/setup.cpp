/*
 * Builds the edit state of a schematic and works out what it amounts to once links, disabled
 * positions and series mode are applied. The per-component, per-wire and per-link vectors run
 * parallel to the schematic's lists, so one index serves both. Switch queries first find the slot
 * that governs, then read that slot's position or disabled set; a linked follower's own entries
 * stay stored but are passed over. The comparisons at the end work on two Setups alone, without
 * their schematic.
 */
#include "engine/model/setup.h"

#include <algorithm>
#include <cmath>

namespace vntl {

namespace {

// An index outside the vector, negative ones included, reads as not set, so entries missing from a
// short vector count as off or enabled and callers need no bounds check.
bool bitSet(const std::vector<bool>& bits, int index) {
    return index >= 0 && static_cast<size_t>(index) < bits.size() && bits[static_cast<size_t>(index)];
}

bool linkOn(const Setup& setup, int link) {
    return bitSet(setup.linkStates, link);
}

// The slot whose position and disabled set govern `slot`: the leader's while
// `slot` is the follower of a link that is on.
int governingSlot(const Schematic& schematic, const Setup& setup, int slot) {
    // Only one link is followed: the leader's slot is returned as it stands, without asking
    // whether the leader follows another.
    const int link = schematic.linkForSwitchSlot(slot);
    if (link >= 0 && linkOn(setup, link) && schematic.links[static_cast<size_t>(link)].followerSlot == slot)
        return schematic.links[static_cast<size_t>(link)].leaderSlot;
    return slot;
}

bool validSlot(int slot) {
    return slot >= 0 && slot < switchSlotCount;
}

}  // namespace

Setup defaultSetup(const Schematic& schematic) {
    Setup setup;
    for (const auto& c : schematic.components) {
        setup.values.push_back(c.value);
        setup.dcr.push_back(c.dcr);
        setup.tapers.push_back(c.taper);
        setup.refs.push_back(c.ref);
    }
    for (const auto& w : schematic.wires) setup.openWires.push_back(w.initiallyOpen);
    setup.knobs.fill(0.0);
    // Slots that no switch control uses stay on position 1 with an empty disabled set.
    setup.switches.fill(1);
    for (const auto& control : schematic.controls) {
        if (control.isSwitch) {
            if (!validSlot(control.slot)) continue;
            // The reader guarantees a whole position 1..N; clamp anyway so that a
            // hand-made schematic cannot reach an undefined conversion.
            const double position = std::isfinite(control.defaultValue) ? control.defaultValue : 1.0;
            // 1e9 still fits a 32-bit int, and the cast drops a fraction. The position is not held
            // to positionCount here; effectiveSwitchPosition does that on each read.
            setup.switches[static_cast<size_t>(control.slot)] = static_cast<int>(std::clamp(position, -1e9, 1e9));
            setup.disabled[static_cast<size_t>(control.slot)].assign(
                static_cast<size_t>(std::max(control.positionCount, 0)), false);
        } else if (control.slot >= 0 && control.slot < knobSlotCount) {
            setup.knobs[static_cast<size_t>(control.slot)] = control.defaultValue;
        }
    }
    for (const auto& link : schematic.links) setup.linkStates.push_back(link.initiallyLinked);
    setup.source = 0.0;
    // One megohm, unlike the infinite load a bare Setup starts with.
    setup.load = 1e6;
    setup.seriesMode = false;
    return setup;
}

int effectiveSwitchPosition(const Schematic& schematic, const Setup& setup, int switchSlot) {
    const int slot = governingSlot(schematic, setup, switchSlot);
    const int control = schematic.controlForSwitchSlot(slot);
    if (control < 0 || !validSlot(slot)) return 0;
    const int count = schematic.controls[static_cast<size_t>(control)].positionCount;
    const auto& disabled = setup.disabled[static_cast<size_t>(slot)];
    int p = setup.switches[static_cast<size_t>(slot)];
    // Brought into 1..count before the disabled set is read; with a count of 0 this ends as 0,
    // which is returned as is.
    if (p < 2) p = 1;
    if (p > count) p = count;
    if (p <= 0 || !bitSet(disabled, p - 1)) return p;
    // Widens one step at a time, below before above: with five positions and 3 disabled it tries
    // 2, 4, 1, 5. If all are disabled, the position itself is returned.
    for (int d = 1; d < count; ++d) {
        if (p - d >= 1 && !bitSet(disabled, p - d - 1)) return p - d;
        if (p + d <= count && !bitSet(disabled, p + d - 1)) return p + d;
    }
    return p;
}

const std::vector<bool>& disabledPositions(const Schematic& schematic, const Setup& setup, int switchSlot) {
    // Callers pass a slot 0..4; anything else reads as no disabled position
    // rather than past the array.
    static const std::vector<bool> none;
    const int slot = governingSlot(schematic, setup, switchSlot);
    return validSlot(slot) ? setup.disabled[static_cast<size_t>(slot)] : none;
}

int linkedPartner(const Schematic& schematic, const Setup& setup, int switchSlot) {
    const int link = schematic.linkForSwitchSlot(switchSlot);
    if (link < 0 || !linkOn(setup, link)) return -1;
    const auto& l = schematic.links[static_cast<size_t>(link)];
    return l.leaderSlot == switchSlot ? l.followerSlot : l.leaderSlot;
}

const std::string& displayedReference(const Schematic& schematic, const Setup& setup, int componentIndex) {
    static const std::string none;
    if (componentIndex < 0 || static_cast<size_t>(componentIndex) >= schematic.components.size()) return none;
    const auto& component = schematic.components[static_cast<size_t>(componentIndex)];
    // A switch keeps its schematic reference even when refs holds a text for it.
    if (component.kind != ComponentKind::Switch && static_cast<size_t>(componentIndex) < setup.refs.size() &&
        !setup.refs[static_cast<size_t>(componentIndex)].empty())
        return setup.refs[static_cast<size_t>(componentIndex)];
    return component.ref;
}

Setup effectiveSetup(const Schematic& schematic, const Setup& setup, const SeriesChoice& choice) {
    Setup result = setup;
    if (!setup.seriesMode) return result;
    const size_t count = std::min(schematic.components.size(), result.values.size());
    for (size_t i = 0; i < count; ++i) {
        const ComponentKind kind = schematic.components[i].kind;
        if (kind == ComponentKind::Switch) continue;
        // Only the copy is changed, and only its values: winding resistances, source and load stay
        // as typed. A 5000 ohm resistor on E24 becomes 5100.
        result.values[i] = snapToSeries(result.values[i], choice.forKind(kind), valueRange(kind));
    }
    return result;
}

bool approxEqual(double a, double b) {
    if (std::isinf(a)) return std::isinf(b);
    if (std::isinf(b)) return false;
    // For a = 1e6 the allowed difference is 1e-9; for a = 1e-7 it is 1e-15, since the scale never
    // drops below 1.
    return std::abs(a - b) <= 1e-15 * std::max(std::abs(a), 1.0);
}

namespace {

bool sameValues(const std::vector<double>& a, const std::vector<double>& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (!approxEqual(a[i], b[i])) return false;
    return true;
}

}  // namespace

bool sameCircuit(const Setup& a, const Setup& b) {
    // Disabled sets and link states count as part of the circuit because they decide where a
    // switch really stands. The vectors must also match in length.
    if (!sameValues(a.values, b.values) || !sameValues(a.dcr, b.dcr)) return false;
    if (a.seriesMode != b.seriesMode || a.tapers != b.tapers || a.openWires != b.openWires) return false;
    if (a.disabled != b.disabled || a.linkStates != b.linkStates) return false;
    return approxEqual(a.source, b.source) && approxEqual(a.load, b.load);
}

bool sameEdits(const Setup& a, const Setup& b) {
    return sameCircuit(a, b) && a.refs == b.refs;
}

}  // namespace vntl
