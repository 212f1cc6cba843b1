#pragma once

// The symbol step of the schematic layout: a part's strokes and labels, or a
// switch with its contacts, lever and position boxes, with their hit zones.

#include "engine/drawing/display_list.h"
#include "engine/simulation/live_elements.h"
#include "engine/simulation/node_flood.h"
#include "engine/model/schematic.h"
#include "engine/drawing/schematic_layout.h"
#include "engine/model/setup.h"

#include <vector>

namespace vntl {

// What the layout works out before drawing the symbols.
struct LayoutContext {
    const Schematic& schematic;
    const Setup& setup;
    const DrawingOptions& options;
    LiveElements live;                   // document mode only
    std::vector<bool> counted;           // per component: counts as in service
    std::vector<int> effectivePosition;  // per component: a switch's position in use, from 0; -1 none
    std::vector<int> switchEdge;         // per component: the switch's edge in the flood graph, -1 none
    NodeFlood flood;                     // closed wires and switch levers between the marked points
    double textSize = 1.0;               // the options' text scale × the drawing's
};

// Appends the symbol's items. Its component zone goes to `componentZones`
// (the layout puts those first); switch position zones go straight to the list.
void drawSymbol(DisplayList& list, LayoutContext& context, int symbolIndex, std::vector<HitZone>& componentZones);

}  // namespace vntl
