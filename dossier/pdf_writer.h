#pragma once

// The one layer every dossier page draws through: a libharu document with
// the six embedded fonts, A4 pages, and texts, wrapped paragraphs, headings
// and rules placed in points from the page's left and top edges (a text's y
// is its baseline). Message thread; one writer per dossier.

#include "dossier/dossier_request.h"

#include <hpdf.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace vntl {

struct ChartArea;
struct LineDash;
struct ResponseCurve;

// Text alignment about the x given to PdfPageWriter::text.
constexpr int alignLeft = -1;
constexpr int alignCentre = 0;
constexpr int alignRight = 1;

// A font a character can be drawn with: a slot's own, or a fallback file
// loaded into the document when a character first needs it.
struct PdfFace {
    std::string path;                   // a fallback's file; empty for the six slots' fonts
    const char* name = nullptr;         // the library's name for it, once loaded
    HPDF_FontDef definition = nullptr;  // what the font has and how wide; null until loaded, or when it failed
    HPDF_Font font = nullptr;           // a fallback's is made when first drawn with: one only looked into is not embedded
    bool tried = false;                 // a fallback's loading was attempted
    std::vector<std::int32_t> widths;   // per BMP character, what is known of it (pdf_text.cpp); made on first use
};

// libharu's errors never interrupt the drawing: the first one is kept in
// errorCode and errorDetail and the dossier fails after its last page. The
// library then refuses further pages, so newPage may add none, and every
// drawing call does nothing while there is no current page.
struct PdfPageWriter {
    HPDF_Doc document = nullptr;
    HPDF_Page page = nullptr;  // current page
    double width = 0.0;        // of the current page, points
    double height = 0.0;
    std::array<HPDF_Font, dossierFontCount> fonts{};
    std::vector<HPDF_Page> pages;  // in creation order
    std::vector<bool> landscape;   // one per page
    HPDF_STATUS errorCode = 0;
    HPDF_STATUS errorDetail = 0;
    int fontSlot = -1;  // font state last set on the current page, so unchanged state is not emitted again
    double fontSize = 0.0;
    double charSpacing = 0.0;
    // Font files written for libharu, which reads them again when the
    // document is saved; removed once the document is freed.
    std::vector<std::string> temporaryFiles;
    std::vector<PdfFace> faces;  // the six slots' fonts first, then the fallbacks, each file once
    std::array<std::vector<int>, dossierFontCount> fallbackFaces;  // per slot, in order of preference
    // Per slot and BMP character: the face it is drawn with, -1 before it was
    // chosen. Made on first use.
    std::array<std::vector<std::int8_t>, dossierFontCount> chosenFaces;
    std::set<char32_t> missingCharacters;  // drawn, but no font has them: drawn as boxes

    PdfPageWriter() = default;
    ~PdfPageWriter();
    // The library's error handler holds the writer's address.
    PdfPageWriter(const PdfPageWriter&) = delete;
    PdfPageWriter& operator=(const PdfPageWriter&) = delete;

    // Adds an A4 page and makes it current, with rounded line caps and joins.
    // False, and no current page, when the library refuses it.
    bool newPage(bool landscape);

    // Completes the fonts drawn with before the document is saved (markCompositeComponents).
    void completeFonts();

    // Makes an existing page current again (the footers are added last), with
    // its font state forgotten and character spacing 0.
    void usePage(std::size_t index);

    // Font, size and character spacing on the current page, emitting only what changed.
    void setFont(int slot, double size, double spacing);

    // One line in a grey from 0 (black) to 1 (white); align is alignLeft,
    // alignCentre or alignRight about x.
    void text(int slot, double size, double x, double y, const std::string& text, int align, double grey,
              double spacing);
    // The same in a colour (red, green, blue fractions), for legends drawn in their curve's colour.
    void colouredText(int slot, double size, double x, double y, const std::string& text, int align,
                      const double rgb[3], double spacing);

    // Width in points, character spacing included; sets the font on the current page as drawing does.
    double textWidth(int slot, double size, const std::string& text, double spacing);
    // The same without character spacing and without touching any page: for
    // a layout made before its page, measured at any size (drawing units).
    double advanceWidth(int slot, double size, const std::string& text);

    // The lines of a paragraph: cut at every "\n" (a final one adds no line),
    // filled word by word within maxWidth. A word wider than maxWidth is
    // broken between characters, as many on each line as fit (one at least);
    // a character keeps its combining marks, joiners and selectors. Invalid
    // UTF-8 comes out as U+FFFD. Takes time in proportion to the text.
    std::vector<std::string> wrap(int slot, double size, const std::string& text, double maxWidth);
    // A word placed at the start of a line: the lines it fills when wider than
    // maxWidth are appended to `lines`; returns the rest, which fits.
    std::string breakWord(int slot, double size, std::string word, double maxWidth, std::vector<std::string>& lines);

    // The paragraph's first `most` lines, the last ending with "…" when
    // lines were left out: for texts every continuation page repeats (a
    // table's column heads), which must leave the page room for its rows.
    std::vector<std::string> wrapAtMost(int slot, double size, const std::string& text, double maxWidth,
                                        std::size_t most);

    // The line marked as followed by more than is shown: it ends with "…"
    // (U+2026), shortened between whole characters when the "…" needs the room.
    std::string endWithEllipsis(int slot, double size, const std::string& line, double maxWidth);

    // The text, or its longest start that fits the width followed by "…"
    // (U+2026), cut between whole characters (with their marks) and with no
    // blank before the "…". The first `keep` bytes (as whole characters)
    // always stay, alone when nothing longer fits; with nothing kept the
    // result is empty when not even the "…" fits.
    std::string fitText(int slot, double size, const std::string& text, double maxWidth, std::size_t keep = 0);


    // A page heading with its rule below; returns the y where the content starts (y + 40).
    double heading(const std::string& text, double y);

    // A straight stroked line.
    void rule(double x1, double y1, double x2, double y2, double lineWidth, double grey);

    // A response chart's grid, level and frequency labels, unit labels and
    // frame; drawn before its curves (response_chart.cpp).
    void chartFrame(const ChartArea& area, const std::string& decimalSeparator,
                    const std::map<std::string, std::string>& texts);
    // One response curve clipped to the chart, solid or dashed; nothing for a failed computation.
    void curve(const ChartArea& area, const ResponseCurve& curve, const double rgb[3], double lineWidth,
               const LineDash* dash = nullptr);
};

// A grey or colour component held to 0..1, the only range the library
// accepts (NaN gives 0).
HPDF_REAL colourFraction(double value);

// Creates the document with full compression, UTF-8 text, the six fonts
// embedded and the creator and producer attributes. False with a French
// message in `error`, or with `error` untouched when only the library's
// error code is set. The first font that fails stops the loading.
bool createDossierDocument(PdfPageWriter& writer, const DossierFontSources& fonts, std::string& error);

}  // namespace vntl
