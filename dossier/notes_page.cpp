#include "dossier/notes_page.h"

#include "dossier/curves_page.h"
#include "dossier/dossier_text.h"
#include "engine/simulation/frequency_response.h"

#include <cmath>
#include <vector>

namespace vntl {

namespace {

constexpr double margin = 56.0;
constexpr double numberWidth = 22.0;  // the paragraphs' text starts this far right of their number
constexpr double textSize = 10.0;
constexpr double lineHeight = 13.5;
constexpr double paragraphGap = 7.0;

// Paragraphs numbered from 1, each wrapped beside its number.
void drawNumberedParagraphs(PdfPageWriter& writer, const std::vector<std::string>& paragraphs, double& y) {
    const double textX = margin + numberWidth;
    for (std::size_t i = 0; i < paragraphs.size(); ++i) {
        writer.text(fontCourierBold, textSize, margin, y, std::to_string(i + 1) + ".", alignLeft, 0.0, 0.0);
        const auto lines = writer.wrap(fontCourier, textSize, paragraphs[i], writer.width - textX - margin);
        for (const auto& line : lines) {
            writer.text(fontCourier, textSize, textX, y, line, alignLeft, 0.0, 0.0);
            y += lineHeight;
        }
        // An empty note still takes its line, so the next number does not print over its own.
        if (lines.empty()) y += lineHeight;
        y += paragraphGap;
    }
}

}  // namespace

std::string insertionLossText(const Schematic& schematic, const Setup& neutral, const std::string& separator) {
    const ResponseCurve response = responseCurve(schematic, neutral, responseGrid());
    if (!response.ok) return "?";
    const auto& f = response.frequencies;
    const auto& m = response.magnitudeDb;
    const std::size_t count = std::min(f.size(), m.size());
    constexpr double at = 1000.0;
    double level = 0.0;
    if (count >= 2) {
        level = m[count - 1];
        for (std::size_t i = 1; i < count; ++i) {
            if (f[i] < at) continue;
            // Linear in the logarithm of frequency, between the grid points around 1 kHz.
            level = m[i - 1] + (m[i] - m[i - 1]) * std::log(at / f[i - 1]) / std::log(f[i] / f[i - 1]);
            break;
        }
    }
    return numberText(-level, 1, separator);
}

void drawNotesPage(DossierContext& context) {
    if (!startPage(context, false, "notes")) return;
    PdfPageWriter& writer = context.writer;
    const Schematic& schematic = context.schematic;
    double& y = context.y;
    y = writer.heading(context.text("dossier.notes"), 56.0);

    const std::string loss =
        insertionLossText(schematic, neutralSetup(schematic, context.setup), context.request.decimalSeparator);

    writer.text(fontCourierBold, textSize, margin, y, context.text("dossier.sourceLoad"), alignLeft, 0.0, 0.0);
    writer.text(fontCourier, textSize, 256.0, y, context.sourceLoadLine, alignLeft, 0.0, 0.0);
    y += 26.0;

    std::vector<std::string> general;
    const std::string notes = context.text("dossier.notes.general", loss);
    for (std::size_t start = 0; start < notes.size();) {
        const std::size_t end = std::min(notes.find('\n', start), notes.size());
        if (end > start) general.push_back(notes.substr(start, end - start));
        start = end + 1;
    }
    drawNumberedParagraphs(writer, general, y);

    if (!schematic.notes.empty()) {
        y += 10.0;
        writer.text(fontCourierBold, 12.0, margin, y, context.text("dossier.notes.schematic"), alignLeft, 0.0, 0.0);
        y += 20.0;
        drawNumberedParagraphs(writer, schematic.notes, y);
    }
}

}  // namespace vntl
