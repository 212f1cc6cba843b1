#pragma once

// The build notes page ("notes"): the source and load the curves assume, the
// general notes numbered (the first giving the network's insertion loss at
// 1 kHz), the description's own notes and the title-block texts the cover
// could not show whole.

#include "dossier/dossier_context.h"

#include <string>

namespace vntl {

struct ResponseCurve;

// The loss at 1 kHz of the network with its knobs at neutral, in dB with one
// decimal, interpolated on the response grid; empty when the circuit cannot
// be simulated, or when no signal reaches its output (a response of nothing
// is no loss).
std::string insertionLossText(const Schematic& schematic, const Setup& neutral, const std::string& separator);
// The same, of the neutral response already computed.
std::string insertionLossText(const ResponseCurve& neutralResponse, const std::string& separator);

// The text without the sentence that holds `mark` (the whole line when no
// sentence ends around it), nor the blank that led to it.
std::string withoutSentenceOf(const std::string& text, const std::string& mark);
// The text with `sentence` in place of the one that holds `mark`, between
// the same blanks; without it when `sentence` is empty.
std::string withSentenceFor(const std::string& text, const std::string& mark, const std::string& sentence);

// The page, always made, followed by the texts the cover cut, whole. Notes
// too long for it continue on "notes (suite)" pages, under the heading
// marked as continued.
void drawNotesPage(DossierContext& context);

}  // namespace vntl
