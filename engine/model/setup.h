#pragma once

// The user's edit state of one schematic: everything changed on top of the
// (immutable) Schematic. A plain value, copied freely.

#include "engine/model/schematic.h"
#include "engine/model/series.h"

#include <array>
#include <limits>
#include <string>
#include <vector>

namespace vntl {

constexpr int knobSlotCount = 6;
constexpr int switchSlotCount = 5;

struct Setup {
    std::vector<double> values;                   // per component: ohm, farad or henry
    std::vector<double> dcr;                      // per component: winding resistance (inductors)
    std::vector<Taper> tapers;                    // per component; may be shorter (missing = schematic's taper)
    std::vector<bool> openWires;                  // per wire: set = open
    std::array<double, knobSlotCount> knobs{};    // rotation 0..1 by knob slot
    std::array<int, switchSlotCount> switches{};  // position 1..N by switch slot
    std::array<std::vector<bool>, switchSlotCount> disabled;  // bit p-1 = position p disabled
    std::vector<bool> linkStates;                             // per schematic link: set = linked
    double source = 0.0;                                      // ohm
    double load = std::numeric_limits<double>::infinity();    // ohm; infinity = no load
    bool seriesMode = false;
    std::vector<std::string> refs;  // per component; empty = the schematic's ref
};

// The Setup of a schematic as described, before any edit.
Setup defaultSetup(const Schematic& schematic);

// The position 1..N the switch of a slot really stands on (a linked follower
// stands where its leader does; a disabled position gives way to the nearest
// enabled one, below first); 0 when no switch control uses the slot.
int effectiveSwitchPosition(const Schematic& schematic, const Setup& setup, int switchSlot);

// The disabled set that governs a slot (its leader's while linked). Refers into `setup`.
const std::vector<bool>& disabledPositions(const Schematic& schematic, const Setup& setup, int switchSlot);

// The other slot of the slot's link while the link is on; -1 otherwise.
int linkedPartner(const Schematic& schematic, const Setup& setup, int switchSlot);

// The reference shown for a component everywhere. Refers into `schematic` or `setup`.
const std::string& displayedReference(const Schematic& schematic, const Setup& setup, int componentIndex);

// The Setup that is simulated: with series mode on, every value but a
// switch's snapped to its kind's series within its kind's range; the exact
// typed values stay in `setup`.
Setup effectiveSetup(const Schematic& schematic, const Setup& setup, const SeriesChoice& choice);

// Value equality of the edit state: infinities equal each other, otherwise a
// relative tolerance of 1e-15 taken from `a` (absolute below 1). NaN never equals.
bool approxEqual(double a, double b);

// Same simulated circuit whatever the knob rotations and switch positions.
bool sameCircuit(const Setup& a, const Setup& b);

// sameCircuit and identical references.
bool sameEdits(const Setup& a, const Setup& b);

}  // namespace vntl
