#pragma once

// The user's edit state of one schematic: everything changed on top of the
// (immutable) Schematic. A plain value, copied freely.

#include "schematic.h"

#include <array>
#include <limits>
#include <string>
#include <vector>

namespace vntl {

constexpr int knobSlotCount = 6;
constexpr int switchSlotCount = 5;

struct Setup {
    std::vector<double> values;  // per component: ohm, farad or henry
    std::vector<double> dcr;     // per component: winding resistance (inductors)
    std::vector<Taper> tapers;   // per component; may be shorter (missing = schematic's taper)
    std::vector<bool> openWires;  // per wire: set = open
    std::array<double, knobSlotCount> knobs{};       // rotation 0..1 by knob slot
    std::array<int, switchSlotCount> switches{};     // position 1..N by switch slot
    std::array<std::vector<bool>, switchSlotCount> disabled;  // bit p-1 = position p disabled
    std::vector<bool> linkStates;  // per schematic link: set = linked
    double source = 0.0;           // ohm
    double load = std::numeric_limits<double>::infinity();  // ohm; infinity = no load
    bool seriesMode = false;
    std::vector<std::string> refs;  // per component; empty = the schematic's ref
};

}  // namespace vntl
