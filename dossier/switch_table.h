#pragma once

// How each multi-position switch is to be wired: for every switch control,
// the switch components it drives and, for each position that can be in
// service, the parts that position brings in and the frequency it sets.

#include "engine/model/schematic.h"
#include "engine/model/setup.h"
#include "engine/simulation/live_elements.h"

#include <string>
#include <vector>

namespace vntl {

struct SwitchPositionRow {
    int ordinal = 0;         // 1 for the first listed position, 2 for the next...
    int position = 0;        // the switch position, 1..N
    std::string parts;       // "R3 10 kΩ, C2 47 nF": what the position brings in, wafer by wafer, joined by ", "
    double frequency = 0.0;  // Hz; 0 when the position has none
    // The simulation's French reason when it refuses the circuit at this
    // position, unless every position is refused as the Setup stands (that
    // refusal is said once, for the whole dossier); empty otherwise.
    std::string refusal;
    // No signal reaches the output at this position (a mute: the output
    // touching only the load), unless at every position (then the circuit's
    // silence, said once for the whole dossier).
    bool silent = false;
};

struct SwitchTableRow {
    int slot = -1;  // switch slot 0..4
    std::string label;
    std::string section;
    std::string switchReferences;  // of the listed switch components, joined by ", "
    std::vector<int> switches;     // the listed switch components
    std::vector<SwitchPositionRow> positions;
    bool allFixed = false;  // every listed switch has exactly one position that can be in service
};

// One row per switch control with a switch that can be in service or is
// fixed, in control order. A part every position brings in (in series with
// the switch) is named for none of them. Computes every position's frequency: a
// simulation per position.
std::vector<SwitchTableRow> buildSwitchTable(const Schematic& schematic, const Setup& setup,
                                             const std::string& separator);

// The number the switches table gives a switch slot's position (its
// ordinal among the positions listed), or the position itself when the
// table does not list it.
int listedPositionNumber(const std::vector<SwitchTableRow>& rows, int slot, int position);

// The parts a position of a switch control brings into the circuit: those
// that carry signal, as wired, with the control's switches at the position
// and not with them connecting nothing (so a bare wire brings in nothing,
// and a part the simulation would refuse there is still named), and that
// its contact reaches without passing the common or the circuit's ground,
// input or output, and the other switches whose common it reaches. Wafer by
// wafer in `switches` order, each in schematic order.
std::vector<int> partsBroughtIn(const Schematic& schematic, const Setup& setup, const std::vector<int>& switches,
                                int slot, int position);

}  // namespace vntl
