#pragma once

// Where the schematic page draws each text of its drawing, in points on the
// page: every text readable and apart from the others, every part's label
// off the drawn lines and symbols and nearer its own part than any other.

#include "dossier/pdf_writer.h"
#include "dossier/schematic_page.h"
#include "engine/drawing/display_list.h"
#include "engine/model/schematic.h"
#include "engine/model/setup.h"

#include <cstddef>
#include <map>
#include <string>

namespace vntl {

// A text as it goes on the page.
struct PlacedText {
    std::string text;
    double x = 0.0;  // left end
    double baseline = 0.0;
    double size = 0.0;
    Box box;  // on the page, from the top
};

// A part's label that does not fit where the layout put it goes to another
// free side of its symbol, then shrinks, down to 5 points. A value stays
// whole; a reference that fits nowhere is drawn as a short mark ("[a]"),
// which the parts list and the switches table repeat after it.
class LabelPlan {
public:
    LabelPlan(PdfPageWriter& writer, const PageTransform& transform, const DisplayList& list,
              const Schematic& schematic, const Setup& setup);

    // Null for an item that is no text, or an empty one.
    const PlacedText* at(std::size_t item) const;

    // The largest factor by which a text of the drawing had to grow to stay readable.
    double growth = 1.0;
    // Per component, the mark its reference is drawn as.
    std::map<int, std::string> marks;
    // Labels of a drawing too crowded for them that found no free place
    // beside their own symbol: set where they may read as another part's, or
    // over a line, a symbol or another text.
    int crowded = 0;

private:
    std::map<std::size_t, PlacedText> placed;
};

// The n-th mark (from 0): "[a]" to "[z]", then "[aa]", "[ab]"…
std::string referenceMark(std::size_t n);

}  // namespace vntl
