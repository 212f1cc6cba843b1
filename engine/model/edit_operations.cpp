/*
 * Applies the user's edits to a Setup, whose lists run parallel to the schematic's components,
 * wires and links but may be shorter. The operations that write one entry follow one order: check
 * the indices, fill the list from the schematic, then write. Filling before the checks would
 * change a Setup that the operation then refuses to edit. Disabled positions are kept by switch
 * slot instead, and linked switches are written together. Resetting and restoring whole states go
 * through copyCircuitEdits.
 */
#include "engine/model/edit_operations.h"

#include <algorithm>
#include <cmath>

namespace vntl {

namespace {

// The sign is tested before the cast, which would turn -1 into a huge index.
bool validIndex(int index, size_t count) {
    return index >= 0 && static_cast<size_t>(index) < count;
}

// A valid slot may still have no switch; positionCount then gives 0.
bool validSlot(int slot) {
    return slot >= 0 && slot < switchSlotCount;
}

// An index past the end reads as false, so a position missing from a short disabled set counts as
// enabled.
bool bitSet(const std::vector<bool>& bits, int index) {
    return index >= 0 && static_cast<size_t>(index) < bits.size() && bits[static_cast<size_t>(index)];
}

// A missing entry stands for the schematic's own; writing one first fills the
// gap with the schematic's entries so that the others keep their described state.
void extendTapers(const Schematic& schematic, Setup& setup) {
    for (size_t i = setup.tapers.size(); i < schematic.components.size(); ++i)
        setup.tapers.push_back(schematic.components[i].taper);
}

// Values and winding resistances always cover every component in a Setup made
// for the schematic; a placeholder Setup is filled the same way instead of
// being written past its end.
void extendValues(const Schematic& schematic, Setup& setup) {
    // Values and resistances are filled separately because their lengths may differ. Starting at
    // the current size leaves existing edits alone.
    for (size_t i = setup.values.size(); i < schematic.components.size(); ++i)
        setup.values.push_back(schematic.components[i].value);
    for (size_t i = setup.dcr.size(); i < schematic.components.size(); ++i)
        setup.dcr.push_back(schematic.components[i].dcr);
}

void extendOpenWires(const Schematic& schematic, Setup& setup) {
    for (size_t i = setup.openWires.size(); i < schematic.wires.size(); ++i)
        setup.openWires.push_back(schematic.wires[i].initiallyOpen);
}

void extendLinkStates(const Schematic& schematic, Setup& setup) {
    for (size_t i = setup.linkStates.size(); i < schematic.links.size(); ++i)
        setup.linkStates.push_back(schematic.links[i].initiallyLinked);
}

int positionCount(const Schematic& schematic, int slot) {
    const int control = schematic.controlForSwitchSlot(slot);
    // Never negative, so growDisabled can cast it to an unsigned size without wrapping.
    return control < 0 ? 0 : std::max(schematic.controls[static_cast<size_t>(control)].positionCount, 0);
}

// Grows (never shortens) a slot's disabled set to its switch's position count.
void growDisabled(const Schematic& schematic, Setup& setup, int slot) {
    // The slot must have passed validSlot. Added entries are false, that is, enabled.
    auto& set = setup.disabled[static_cast<size_t>(slot)];
    const size_t count = static_cast<size_t>(positionCount(schematic, slot));
    if (set.size() < count) set.resize(count, false);
}

int enabledCount(const std::vector<bool>& disabled, int positions) {
    int count = 0;
    // Positions are 1-based and the bits 0-based. Bits beyond `positions` are ignored: {true,
    // false} with 3 positions counts 2 enabled.
    for (int p = 1; p <= positions; ++p)
        if (!bitSet(disabled, p - 1)) ++count;
    return count;
}

}  // namespace

bool setComponentValue(const Schematic& schematic, Setup& setup, int component, double value, Taper taper, double dcr) {
    if (!validIndex(component, schematic.components.size())) return false;
    const auto& part = schematic.components[static_cast<size_t>(component)];
    if (part.kind == ComponentKind::Switch || !std::isfinite(value) || value <= 0.0) return false;
    // Copied ahead of the first write, so the final comparison is with what the caller passed in.
    // Setting the value already there can thus return false.
    const Setup before = setup;
    extendTapers(schematic, setup);
    extendValues(schematic, setup);
    const auto i = static_cast<size_t>(component);
    setup.values[i] = value;
    // A taper given for another kind is ignored, and so is an unusable resistance on the next
    // line; the value is still taken in both cases.
    if (part.kind == ComponentKind::Pot) setup.tapers[i] = taper;
    if (part.kind == ComponentKind::Inductor && std::isfinite(dcr) && dcr >= 0.0) setup.dcr[i] = dcr;
    return !sameEdits(setup, before);
}

void resetComponent(const Schematic& schematic, Setup& setup, int component) {
    if (!validIndex(component, schematic.components.size())) return;
    // Filling first guarantees that entry i exists in the three lists written below.
    extendTapers(schematic, setup);
    extendValues(schematic, setup);
    const auto i = static_cast<size_t>(component);
    const auto& part = schematic.components[i];
    setup.values[i] = part.value;
    setup.dcr[i] = part.dcr;
    setup.tapers[i] = part.taper;
}

void resetCircuit(const Schematic& schematic, Setup& setup) {
    // copyCircuitEdits overwrites source and load too, so they are saved here and put back
    // afterwards. Series mode and references do take the default's.
    const double source = setup.source;
    const double load = setup.load;
    copyCircuitEdits(defaultSetup(schematic), setup);
    setup.source = source;
    setup.load = load;
}

void setLinkState(const Schematic& schematic, Setup& setup, int link, bool linked) {
    if (!validIndex(link, schematic.links.size())) return;
    extendLinkStates(schematic, setup);
    const auto k = static_cast<size_t>(link);
    // Recorded before the slots are looked at, so a link with an unusable slot still keeps its
    // state.
    setup.linkStates[k] = linked;
    if (!linked) return;
    const auto& l = schematic.links[k];
    if (!validSlot(l.leaderSlot) || !validSlot(l.followerSlot)) return;
    // The follower's own set is replaced, not merged.
    if (l.followerSlot != l.leaderSlot)
        setup.disabled[static_cast<size_t>(l.followerSlot)] = setup.disabled[static_cast<size_t>(l.leaderSlot)];
    // The follower may have more positions than the leader: {false, true, false} copied to a
    // switch of five gains two enabled entries.
    growDisabled(schematic, setup, l.followerSlot);
}

bool isLastActivePosition(const Schematic& schematic, const Setup& setup, int switchSlot, int position) {
    if (!validSlot(switchSlot)) return false;
    const int count = positionCount(schematic, switchSlot);
    if (position <= 0 || position > count) return false;
    const auto& disabled = disabledPositions(schematic, setup, switchSlot);
    // A position already disabled is not the last active one, so togglePositionEnabled can always
    // enable it again. With {true, false, true} and 3 positions, only position 2 gives true.
    if (bitSet(disabled, position - 1)) return false;
    return enabledCount(disabled, count) == 1;
}

int togglePositionEnabled(const Schematic& schematic, Setup& setup, int switchSlot, int position) {
    if (!validSlot(switchSlot)) return InvalidPosition;
    const int count = positionCount(schematic, switchSlot);
    if (count == 0 || position <= 0 || position > count) return InvalidPosition;
    // Must come before the first write, so that a refusal leaves both sets as they were.
    if (isLastActivePosition(schematic, setup, switchSlot, position)) return LastActivePosition;

    // Decided once, from the clicked slot, and then written to both. Flipping each slot by itself
    // would keep two differing sets different.
    const bool disable = !bitSet(disabledPositions(schematic, setup, switchSlot), position - 1);
    const int partner = linkedPartner(schematic, setup, switchSlot);
    // Linked switches change together, whichever of the two was clicked.
    for (int slot : {switchSlot, partner}) {
        // Without a usable partner only the clicked slot changes.
        if (!validSlot(slot)) continue;
        growDisabled(schematic, setup, slot);
        auto& set = setup.disabled[static_cast<size_t>(slot)];
        // A partner with fewer positions may have no such entry: position 5 does nothing to a set
        // of 3.
        if (static_cast<size_t>(position - 1) < set.size()) set[static_cast<size_t>(position - 1)] = disable;
    }
    return PositionToggled;
}

bool toggleWireOpen(const Schematic& schematic, Setup& setup, int wire) {
    if (!validIndex(wire, schematic.wires.size()) || !schematic.wires[static_cast<size_t>(wire)].openable) return false;
    // The list must hold the described states before the flip, so that the first toggle of a wire
    // that starts open closes it.
    extendOpenWires(schematic, setup);
    const auto w = static_cast<size_t>(wire);
    setup.openWires[w] = !setup.openWires[w];
    return true;
}

bool adoptSeriesValues(const Schematic& schematic, Setup& setup, const SeriesChoice& choice) {
    Setup snapped = setup;
    // effectiveSetup is run on a copy with series mode on, whatever the user's setting. The mode
    // is put back before comparing, or the switch itself would pass for a change.
    snapped.seriesMode = true;
    snapped = effectiveSetup(schematic, snapped, choice);
    snapped.seriesMode = setup.seriesMode;
    if (sameEdits(snapped, setup)) return false;
    // Only the values are taken over; other differences in the copy are dropped.
    setup.values = snapped.values;
    return true;
}

bool hasOffSeriesValues(const Schematic& schematic, const std::vector<double>& values, const SeriesChoice& choice) {
    // Stops at the shorter list, so components without a value are not judged and an empty list
    // gives false.
    const size_t count = std::min(schematic.components.size(), values.size());
    for (size_t i = 0; i < count; ++i) {
        const ComponentKind kind = schematic.components[i].kind;
        if (kind == ComponentKind::Switch) continue;
        if (!isOnSeries(values[i], choice.forKind(kind))) return true;
    }
    return false;
}

// resetCircuit relies on this list as well: a new edit field in Setup has to be added here, or
// resets and restored states would leave it behind.
void copyCircuitEdits(const Setup& from, Setup& to) {
    if (&from == &to) return;
    to.values = from.values;
    to.dcr = from.dcr;
    to.tapers = from.tapers;
    to.openWires = from.openWires;
    to.disabled = from.disabled;
    to.linkStates = from.linkStates;
    to.source = from.source;
    to.load = from.load;
    to.seriesMode = from.seriesMode;
    to.refs = from.refs;
}

}  // namespace vntl
