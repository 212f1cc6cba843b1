#pragma once

// What the pages of one dossier share: the request, the writer, the result
// being filled, the texts prepared once for several pages, and the position
// on a page whose content flows. Every page is a free function taking this.

#include "dossier/dossier_request.h"
#include "dossier/pdf_writer.h"
#include "dossier/response_chart.h"
#include "dossier/switch_table.h"

#include <map>
#include <string>
#include <vector>

namespace vntl {

struct DossierContext {
    DossierContext(const DossierRequest& request, PdfPageWriter& writer, DossierResult& result);

    const DossierRequest& request;
    const Schematic& schematic;  // the request's; not null
    PdfPageWriter& writer;
    DossierResult& result;
    const Setup& setup;  // the request's, used as it stands (no series snapping)
    // A field that shows nothing (isBlankText) falls back as an empty one does.
    std::string schematicName;   // the schematic's name, else its id, else "—"
    std::string titleText;       // the title block's title, else schematicName
    std::string revisionText;    // the title block's revision, else "—"
    std::string sourceLoadLine;  // "source 600 Ω, charge 10 kΩ" in the request's language
    // The switches table of the Setup: printed by the parts pages, named and
    // swept by the curves pages (a simulation per position, so made once).
    std::vector<SwitchTableRow> switchRows;
    double y = 0.0;  // baseline of the next line on a flowing page, from the top
    // Texts the cover had to cut for room, with their labels: printed whole
    // on the notes page, so nothing the user wrote is lost.
    struct FullText {
        std::string label;
        std::string text;
    };
    std::vector<FullText> coverCuts;
    // Per component, the short mark the drawing shows for a reference it
    // had no room for: the parts list and the switches table repeat it
    // after the reference.
    std::map<int, std::string> referenceMarks;

    // The simulation's French reason when it refuses the circuit as the Setup
    // stands; empty when it accepts it.
    std::string refusal;
    // Every reason met while drawing why a curve could not be computed, each once.
    std::vector<std::string> refusals;
    void noteRefusal(const std::string& reason);
    // The simulation's reason when it refuses the circuit with its knobs at
    // neutral, where the notes give its insertion loss; empty when it accepts it.
    std::string neutralRefusal;
    // No signal reaches the output as the Setup stands (its output on ground,
    // or touching only the load): a response of nothing, not a loss.
    bool silent = false;
    // Curves left undrawn on the charts because no signal reaches the output.
    int silentCurves = 0;
    // What the dossier could not simulate or draw, in French, for the
    // result's warnings: the circuit as it stands, each switch position, the
    // notes' loss and any other curve, each reason once; then where no signal
    // reaches the output.
    std::vector<std::string> refusalWarnings() const;

    // The request's text for a dossier key with "%1" and "%2" filled.
    std::string text(const char* key, const std::string& a1 = {}, const std::string& a2 = {}) const;
    // A frequency in the request's language and units; "—" when there is none.
    std::string frequency(double hz) const;
};

// True when the text would show nothing: empty, or only blanks and
// invisible characters (spaces of every width, tabs and line breaks, control
// characters, zero-width and other format characters, the byte-order mark).
bool isBlankText(const std::string& text);

// Lines one under the other from baseline y, `leading` points apart, each
// aligned about x; returns the baseline the next line would take (y itself
// when there are none).
double drawLines(PdfPageWriter& writer, int slot, double size, double x, double y,
                 const std::vector<std::string>& lines, double leading, double grey = 0.0, int align = alignLeft);

// Under a chart not drawn as the request asks: centred elsewhere than where
// the plug-in's gain puts it (minus the gain), the centre it has and why; its
// span widened to show every curve; curves that show nowhere all the same.
// Empty for a chart drawn as asked.
std::string scaleNote(const DossierContext& context, const ChartScale& scale);

// What keeps a chart's curves from being drawn, said inside its frame (see
// drawChartRefusals): the simulation's reasons, noted for the warnings, and
// the count of curves that get no signal at the output.
void drawChartNotices(DossierContext& context, const ChartArea& area, const std::vector<ResponseCurve>& curves);

// A page's heading with its rule, from `top` as PdfPageWriter::heading draws
// it, on as many lines as the heading needs within the page's margins. A
// heading taller than the page goes on over new pages of the section
// (continuedSection), drawn once. Returns the y where the page's content
// starts, after its last line.
double pageHeading(DossierContext& context, const std::string& text, double top = 56.0);

// The heading of a page a section continues on: "Title (suite)" on one line
// (continuedLine), however long the title, so that it never crowds the page
// out; the content starts at 96.
double continuedHeading(DossierContext& context, const std::string& title);

// The section of a page that continues the current one: "notes (suite)" for
// "notes" and for "notes (suite)".
std::string continuedSection(const DossierContext& context);

// "Title (suite)" (the dossier's "dossier.continued") on one line of the
// width, the title shortened with "…" as far as needed: what a continuation
// page repeats of a long title never crowds the page out.
std::string continuedLine(DossierContext& context, int slot, double size, const std::string& title, double width);

// Adds a page and names its section in the result; false when the library
// refused it (the dossier then fails after its last page).
bool startPage(DossierContext& context, bool landscape, const char* section);

}  // namespace vntl
