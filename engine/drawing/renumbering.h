#pragma once

// Renumbers component references in reading order of the drawing, per prefix:
// parts that can be in service first, then the rest continuing the count. The
// new references live in the Setup, never in the schematic.

#include "engine/model/schematic.h"
#include "engine/model/setup.h"

#include <string>
#include <vector>

namespace vntl {

// One reference per component, in component order.
std::vector<std::string> assignReferences(const Schematic& schematic, const Setup& setup);

// The renumber edit: true when some displayed reference changed.
bool applyReferences(const Schematic& schematic, Setup& setup);

}  // namespace vntl
