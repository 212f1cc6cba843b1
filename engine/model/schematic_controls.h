#pragma once

// The second half of the description reader's pass: controls with their
// frequency definitions, dossier graphs, switch links, the final checks and
// the drawing. Internal to the reader.

#include "engine/model/schematic_fields.h"

namespace vntl {

// Continues the pass after the components; refuses by throwing Refusal.
void readControlsAndDrawing(const Json& document, ReadPass& pass);

}  // namespace vntl
