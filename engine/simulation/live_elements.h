#pragma once

// Which parts, wires, points and switch contacts can carry signal in at least
// one of the switch settings the user left enabled: those one switch moved
// from the Setup reaches, and, from each setting that brought in a part or a
// switch, those one more switch moved reaches (a switch behind another's
// position). Message thread.

#include "engine/model/schematic.h"
#include "engine/model/setup.h"

#include <utility>
#include <vector>

namespace vntl {

struct LiveElements {
    std::vector<bool> components;             // per component; a switch: two or more live contacts
    std::vector<bool> wires;                  // per wire
    std::vector<std::vector<bool>> contacts;  // per component; a switch: one bit per position
    std::vector<bool> points;                 // per point
    std::vector<bool> singleContact;          // per component: a switch with exactly one live contact
    // Per component: for a switch, the switch positions of a setting in which
    // its common carries signal (the Setup's own when they do), found as the
    // parts in service are; empty for any other component, and for a switch
    // that no setting reaches.
    std::vector<std::vector<int>> reachedAt;
};

LiveElements liveElements(const Schematic& schematic, const Setup& setup);

// Per edge: set when an anchor lies on each of its sides (or, for an edge on
// a cycle, when its connected part holds two anchors).
std::vector<bool> liveEdges(int pointCount, const std::vector<bool>& anchors,
                            const std::vector<std::pair<int, int>>& edges);

}  // namespace vntl
