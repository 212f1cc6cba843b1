#pragma once

// The drawn title block (cartouche) that closes every schematic drawing, on
// the screen and on the dossier's schematic page: a framed 56 × 16 table at
// the drawing's bottom right with the circuit's title, description, author,
// company, site, revision, dates, starting schematic and a producer line.

#include "engine/drawing/display_list.h"
#include "engine/model/geometry.h"

#include <array>
#include <functional>
#include <string>
#include <vector>

namespace vntl {

// Fields as numbered in the session's title block: title 0, description 1,
// author 2, company 3, site 4, revision 5, created 6, revised 7.
constexpr int titleBlockFieldCount = 8;
constexpr double titleBlockWidth = 56.0;   // drawing units
constexpr double titleBlockHeight = 16.0;  // drawing units

// The texts as the caller shows them (dates already formatted, labels in the
// interface language). All UTF-8.
struct TitleBlockTexts {
    bool show = false;
    std::array<std::string, 6> values;  // title, description, author, company, site, revision
    std::string created;
    std::string revised;
    std::string schematicName;
    std::string producer = "Vantrel";
    std::array<std::string, 6> labels = {"Titre", "Description", "Auteur", "Société", "Site ou adresse", "Révision"};
    std::string createdLabel = "Créé le";
    std::string revisedLabel = "Révisé le";
    std::string schematicLabel = "Schéma de départ";
};

// The width of a text drawn at a size, in the units of the size (drawing
// units), as the renderer draws it: with its fonts' own glyphs, fallback
// fonts included. Without one, the estimate of textWidth (0.6 × size per
// column), which a glyph of a fallback font may exceed several times over.
using TextMeasure = std::function<double(const std::string& text, double size)>;

// Appends the cartouche whose right edge is `right` and top is `top`: its
// lines, texts and one hit zone per field; sets the list's titleBlockBox,
// titleBlockTexts and titleBlockCut. Returns (right - 56, top, right, top + 16).
// Its texts are fitted, wrapped and boxed at the widths `measure` gives, so
// that each stays in its cell as drawn.
Box layoutTitleBlock(DisplayList& list, double right, double top, const TitleBlockTexts& texts,
                     const TextMeasure& measure = {});

// Places the cartouche after every other item is in the list: inside the
// drawing's bottom-right corner when the drawing is at least 59 × 19 and no
// item comes within 3 of it there, otherwise 3 below the drawing (right edges
// aligned). Sets titleBlockInside and returns the drawing's bounds united
// with the cartouche.
Box placeTitleBlock(DisplayList& list, const Box& drawingBounds, const TitleBlockTexts& texts,
                    const TextMeasure& measure = {});

// Word wrap into at most maxLines lines of maxColumns columns (as textWidth
// counts them: two for an East Asian wide character, none for a mark),
// breaking at the last space that fits (between whole characters with their
// marks in a word longer than a line) and at every line break ("\n", "\r\n",
// "\r", U+2028 or U+2029). Leftover text sets `truncated` and ends the last
// line with "…".
std::vector<std::string> wrapText(const std::string& text, int maxColumns, int maxLines, bool& truncated);

}  // namespace vntl
