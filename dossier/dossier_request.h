#pragma once

// What the dossier is made from and what it answers. The request is a
// self-contained copy filled by the editor on the message thread, so the
// dossier never reads the processor, the editor or the text catalogue.

#include "engine/documents/montage.h"
#include "engine/documents/title_block.h"
#include "engine/drawing/title_block_layout.h"
#include "engine/model/schematic.h"
#include "engine/model/series.h"
#include "engine/model/setup.h"

#include <array>
#include <map>
#include <string>
#include <vector>

namespace vntl {

// Font slots of the dossier, in the order the request supplies the fonts.
constexpr int dossierFontCount = 6;
constexpr int fontJost = 0;            // Jost Regular: cover texts and fields
constexpr int fontJostMedium = 1;      // Jost Medium: brand line and cover title
constexpr int fontPlexMono = 2;        // IBM Plex Mono Regular: schematic drawing
constexpr int fontPlexMonoMedium = 3;  // IBM Plex Mono Medium: references and bold drawing texts
constexpr int fontCourier = 4;         // Courier Prime Regular: tables, captions, chart labels, notes, footers
constexpr int fontCourierBold = 5;     // Courier Prime Bold: headings, table headers, off-series marks

using FallbackFontFiles = std::array<std::vector<std::string>, dossierFontCount>;

// The fonts where the system keeps them that cover what the six lack (Greek,
// Hebrew, Arabic, Armenian, Georgian, Chinese, Japanese, Korean, Devanagari,
// Thai …), per slot in order of preference: DejaVu Sans Mono for the
// monospaced slots, DejaVu Sans, Droid Sans Fallback, then FreeSans,
// FreeSerif and NanumGothicCoding; bold ones for the bold slots.
FallbackFontFiles systemFallbackFonts();

// Whole TrueType files, one per slot. With exactly six entries in `data` the
// fonts come from memory and `paths` is not read; otherwise from the six files.
struct DossierFontSources {
    std::array<std::string, dossierFontCount> paths;  // UTF-8
    std::vector<std::string> data;
    // Per slot, the font files tried in order for a character the slot's own
    // font lacks, each loaded only when a character needs it (so a dossier
    // without such characters neither grows nor slows down); a missing or
    // unusable file is passed over.
    FallbackFontFiles fallbacks = systemFallbackFonts();
};

struct DossierRequest {
    const Schematic* schematic = nullptr;       // not owned; kept alive by the caller during the call
    Setup setup;                                // used as it stands (no series snapping)
    TitleBlock titleBlock;                      // dates as ISO texts
    TitleBlockTexts titleBlockTexts;            // values and labels as shown, dates formatted
    std::vector<StoredSetting> storedSettings;  // the current memory's snapshots
    double gainDb = 0.0;                        // the charts are centred on its negation
    int chartScaleDb = 12;                      // half-span of every chart, held to 3 to 24
    SeriesChoice series;                        // named in the parts list
    std::map<std::string, std::string> texts;   // "dossier.*" texts in the current language
    std::string decimalSeparator = ",";         // one character, UTF-8: "," "." "·" "٫"
    std::string producer = "Vantrel";
    std::string logoSvg;  // the maker's logo, drawn on the cover
    DossierFontSources fonts;
};

struct DossierResult {
    bool ok = false;
    std::string error;                  // French, when not ok
    std::vector<std::string> sections;  // one section name per page, in page order
    std::vector<bool> landscape;        // one orientation per page, in page order
    int partCount = 0;                  // total quantity of the parts list
    int switchRowCount = 0;             // switches listed in the switches table
    int chartCount = 0;                 // response charts drawn
    int curveCount = 0;                 // curves drawn, failed computations included
    // French, when ok: what the document shows differently from what was
    // asked (characters no font has, drawn as boxes), each said once.
    std::vector<std::string> warnings;
};

}  // namespace vntl
