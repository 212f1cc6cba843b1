#pragma once

// Lays a schematic with its edit state out as a display list, in one of two
// modes: the screen (the present state, with state marks, position boxes,
// alternate values and hit zones) or the dossier's document (what can ever
// carry signal, without marks or zones). Message thread; pure, never fails.

#include "engine/drawing/display_list.h"
#include "engine/model/schematic.h"
#include "engine/model/series.h"
#include "engine/model/setup.h"
#include "engine/model/symbol_geometry.h"
#include "engine/drawing/title_block_layout.h"

#include <string>
#include <vector>

namespace vntl {

struct DrawingOptions {
    std::string inputLabel = "ENTRÉE";
    std::string outputLabel = "SORTIE";
    std::string decimalSeparator = ",";  // one character, UTF-8
    SeriesChoice series;                 // for the off-series mark; the default choice
    TitleBlockTexts titleBlock;
    TextMeasure measureText;  // the renderer's widths of the cartouche's texts; empty: the estimate
    double symbolSize = defaultSymbolSize;
    double textScale = 1.0;  // of the symbols' labels, on top of the drawing's own
    bool documentMode = false;
};

// `inService` holds one flag per component from the caller's compiled
// network: empty counts every part in service, a part past the end of a
// non-empty list counts as out of service. Document mode ignores it and asks
// which parts can ever be in service. A schematic without a drawing gives an
// empty list.
DisplayList layoutSchematic(const Schematic& schematic, const Setup& setup, const std::vector<bool>& inService,
                            const DrawingOptions& options);

}  // namespace vntl
