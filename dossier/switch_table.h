#pragma once

// The switches table's rows: for each switch control the positions that can
// be in service, what each brings in and the frequency it sets. The
// switches page prints them; the curves page names and sweeps the positions.

#include <string>
#include <vector>

namespace vntl {

struct SwitchPositionRow {
    int ordinal = 0;   // 1 for the first listed position, 2 for the next...
    int position = 0;  // the switch position, 1..N
    std::string parts;
    double frequency = 0.0;  // Hz; 0 when the position has none
};

struct SwitchTableRow {
    int slot = -1;  // switch slot 0..4
    std::string label;
    std::string section;
    std::string switchReferences;
    std::vector<SwitchPositionRow> positions;  // in increasing position
    bool allFixed = false;                     // every listed switch has a single position in service
};

}  // namespace vntl
