#pragma once

// The build notes page ("notes"): the source and load the curves assume, the
// general notes numbered (the first giving the network's insertion loss at
// 1 kHz), the description's own notes and the title-block texts the cover
// could not show whole.

#include "dossier/dossier_context.h"

#include <string>

namespace vntl {

// The loss at 1 kHz of the network with its knobs at neutral, in dB with one
// decimal, interpolated on the response grid; empty when the circuit cannot
// be simulated.
std::string insertionLossText(const Schematic& schematic, const Setup& neutral, const std::string& separator);

// The text without the sentence that holds `mark` (the whole line when no
// sentence ends around it), nor the blank that led to it.
std::string withoutSentenceOf(const std::string& text, const std::string& mark);

// The page, always made, followed by the texts the cover cut, whole. Notes
// too long for it continue on "notes (suite)" pages, under the heading
// marked as continued.
void drawNotesPage(DossierContext& context);

}  // namespace vntl
