#pragma once

// The dossier's first page: the maker's logo and brand lines, the document's
// name and producer, the circuit's title and description in large type, and
// the title-block fields in two columns.

#include "dossier/dossier_context.h"

#include <string>

namespace vntl {

// The page. A logo the cover cannot draw as it is is left out, the result's
// warnings saying why. The title takes at most 3 lines and the description 7, each
// ending with "…" when cut, so that every field below stays on the page;
// what was cut is kept in the context's coverCuts for the notes page.
void drawCoverPage(DossierContext& context);

// One title-block field whose label's first baseline is y: a small spaced
// label (wrapped on two lines when too long, without the spacing), and below
// it the value ("—" when blank) on at most two lines, the second ending with
// "…" when more would follow. Returns the value's line count, counted no
// further than 3 (3: the value was cut); `labelExtra` receives how far a
// label on two lines pushed the value down.
int coverField(PdfPageWriter& writer, double x, double y, double width, const std::string& label,
               const std::string& value, double* labelExtra = nullptr);

}  // namespace vntl
