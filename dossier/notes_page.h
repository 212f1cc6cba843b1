#pragma once

// The build notes page ("notes"): the source and load the curves assume, the
// general notes numbered (the first giving the network's insertion loss at
// 1 kHz) and the description's own notes.

#include "dossier/dossier_request.h"
#include "dossier/pdf_writer.h"

#include <string>

namespace vntl {

// The loss at 1 kHz of the network with its knobs at neutral, in dB with one
// decimal, interpolated on the response grid; "?" when the circuit cannot be
// simulated.
std::string insertionLossText(const Schematic& schematic, const Setup& neutral, char separator);

// The page, always made; appends its section. `sourceLoadLine` is the source
// and load text the cover shows too. The page does not break: notes too long
// for it run past its bottom margin.
void drawNotesPage(PdfPageWriter& writer, const DossierRequest& request, const std::string& sourceLoadLine,
                   DossierResult& result);

}  // namespace vntl
