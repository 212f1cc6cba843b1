#pragma once

// The build notes page ("notes"): the source and load the curves assume, the
// general notes numbered (the first giving the network's insertion loss at
// 1 kHz) and the description's own notes.

#include "dossier/dossier_context.h"

#include <string>

namespace vntl {

// The loss at 1 kHz of the network with its knobs at neutral, in dB with one
// decimal, interpolated on the response grid; "?" when the circuit cannot be
// simulated.
std::string insertionLossText(const Schematic& schematic, const Setup& neutral, const std::string& separator);

// The page, always made. It does not break: notes too long for it run past
// its bottom margin.
void drawNotesPage(DossierContext& context);

}  // namespace vntl
