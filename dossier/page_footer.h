#pragma once

// The footer of every page: the title and revision on the left, the producer
// and "page n / N" on the right, over a thin rule. Added once all pages
// exist, since it shows the page count.

#include "dossier/dossier_context.h"

#include <string>

namespace vntl {

// Adds the footer to every page made so far, in page order.
void addFooters(DossierContext& context);

// The text as drawn within `room` points in the footer's font: whole when it
// fits or is 3 bytes or fewer, otherwise cut at a character boundary and
// ended with "…", its first 3 bytes kept (without the "…") even when nothing fits.
std::string fitFooterText(PdfPageWriter& writer, const std::string& text, double room);

// The footer's right text within half the footer's width: "produit par …"
// and the page number, the producer's text shortened with "…" (or left out)
// before the page number is; the page number alone is shortened only past
// the whole width.
std::string rightFooterText(PdfPageWriter& writer, const std::string& produced, const std::string& page,
                            double footerWidth);

}  // namespace vntl
