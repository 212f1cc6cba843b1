#pragma once

// The dossier's first page: the maker's logo and brand lines, the document's
// name and producer, the circuit's title and description in large type, and
// the title-block fields in two columns.

#include "dossier/dossier_context.h"

#include <string>

namespace vntl {

void drawCoverPage(DossierContext& context);

// One title-block field whose label's baseline is y: a small spaced label,
// and below it the value ("—" when empty) on at most two lines. Returns the
// value's line count, counted no further than 3.
int coverField(PdfPageWriter& writer, double x, double y, double width, const std::string& label,
               const std::string& value);

}  // namespace vntl
