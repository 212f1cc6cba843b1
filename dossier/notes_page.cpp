#include "dossier/notes_page.h"

#include "dossier/curves_page.h"
#include "dossier/dossier_text.h"
#include "engine/simulation/frequency_response.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace vntl {

namespace {

constexpr double margin = 56.0;
constexpr double numberWidth = 22.0;  // the paragraphs' text starts this far right of their number
constexpr double numberGap = 4.0;     // at least, between a number and its text
constexpr double textSize = 10.0;
constexpr double lineHeight = 13.5;
constexpr double paragraphGap = 7.0;
constexpr double subheadingSize = 12.0;
constexpr double subheadingHeight = 20.0;  // from a subheading's last baseline to its first line's
constexpr double subheadingLeading = 15.0;
constexpr double sourceLoadX = 256.0;  // the source and load line's column
constexpr double columnGap = 8.0;
constexpr double bottomRoom = 70.0;           // no baseline comes nearer the bottom edge: the footer's room
constexpr double continuedContentTop = 96.0;  // below a continuation page's one-line heading

// Before lines whose baselines run from y to y + height: when the last would
// come within 70 points of the bottom edge, the notes continue on a new page
// under their heading marked as continued.
void makeRoom(DossierContext& context, double height) {
    if (context.y + height <= context.writer.height - bottomRoom) return;
    startPage(context, false, "notes (suite)");
    context.y = continuedHeading(context, context.text("dossier.notes"));
}

void drawSubheading(DossierContext& context, const std::string& text) {
    PdfPageWriter& writer = context.writer;
    const auto lines = writer.wrap(fontCourierBold, subheadingSize, text, writer.width - 2 * margin);
    const double extra = lines.size() > 1 ? static_cast<double>(lines.size() - 1) * subheadingLeading : 0.0;
    context.y += 10.0;
    // Never alone at the foot of a page; one taller than a page goes on
    // line by line, its text after it.
    const bool fitsAPage = extra + subheadingHeight <= writer.height - bottomRoom - continuedContentTop;
    makeRoom(context, fitsAPage ? extra + subheadingHeight : 0.0);
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (i > 0) {
            context.y += subheadingLeading;
            if (!fitsAPage) makeRoom(context, 0.0);
        }
        writer.text(fontCourierBold, subheadingSize, margin, context.y, lines[i], alignLeft, 0.0, 0.0);
    }
    context.y += subheadingHeight;
}

// One paragraph's lines from x, each on a page with room for it; an empty
// paragraph still takes its line.
void drawParagraphLines(DossierContext& context, const std::vector<std::string>& lines, double x) {
    PdfPageWriter& writer = context.writer;
    for (std::size_t k = 0; k < lines.size(); ++k) {
        if (k > 0) makeRoom(context, 0.0);
        writer.text(fontCourier, textSize, x, context.y, lines[k], alignLeft, 0.0, 0.0);
        context.y += lineHeight;
    }
    if (lines.empty()) context.y += lineHeight;
    context.y += paragraphGap;
}

// Paragraphs numbered from 1, each wrapped beside its number, which stays
// with the paragraph's first line.
void drawNumberedParagraphs(DossierContext& context, const std::vector<std::string>& paragraphs) {
    PdfPageWriter& writer = context.writer;
    // Past a hundred notes the numbers need more room than the usual indent.
    const double widest = writer.textWidth(fontCourierBold, textSize, std::to_string(paragraphs.size()) + ".", 0.0);
    const double textX = margin + std::max(numberWidth, widest + numberGap);
    for (std::size_t i = 0; i < paragraphs.size(); ++i) {
        const auto lines = writer.wrap(fontCourier, textSize, paragraphs[i], writer.width - textX - margin);
        makeRoom(context, 0.0);
        writer.text(fontCourierBold, textSize, margin, context.y, std::to_string(i + 1) + ".", alignLeft, 0.0, 0.0);
        drawParagraphLines(context, lines, textX);
    }
}

}  // namespace

std::string withoutSentenceOf(const std::string& text, const std::string& mark) {
    return withSentenceFor(text, mark, {});
}

std::string withSentenceFor(const std::string& text, const std::string& mark, const std::string& sentence) {
    const std::size_t at = text.find(mark);
    if (at == std::string::npos) return text;
    // A sentence ends at a full stop, question or exclamation mark (Latin,
    // CJK, Devanagari) followed by a blank, a line break or the end: so
    // "1.5" ends none. Without one, the sentence is the whole line.
    static const std::string stops[] = {".", "!", "?", "\xE3\x80\x82", "\xEF\xBC\x81", "\xEF\xBC\x9F", "\xE0\xA5\xA4"};
    auto endsSentenceAt = [&](std::size_t end) {  // a stop ends right before `end`
        for (const auto& stop : stops)
            if (end >= stop.size() && text.compare(end - stop.size(), stop.size(), stop) == 0) {
                const bool wide = stop.size() > 1;  // CJK stops need no blank after them
                return end == text.size() || text[end] == '\n' || text[end] == ' ' || wide;
            }
        return false;
    };
    std::size_t start = at;
    while (start > 0 && text[start - 1] != '\n' && !endsSentenceAt(start)) --start;
    std::size_t end = at + mark.size();
    while (end < text.size() && text[end] != '\n' && !endsSentenceAt(end)) ++end;
    // From the blank after the sentence before (kept with it) to this one's
    // stop; a line's first sentence takes the blank after it instead.
    const bool firstOfLine = start == 0 || text[start - 1] == '\n';
    const bool blankBefore = !firstOfLine && text[start] == ' ';
    const bool blankAfter = firstOfLine && end < text.size() && text[end] == ' ';
    if (blankAfter) ++end;
    if (sentence.empty()) return text.substr(0, start) + text.substr(end);
    return text.substr(0, start) + (blankBefore ? " " : "") + sentence + (blankAfter ? " " : "") + text.substr(end);
}

std::string insertionLossText(const Schematic& schematic, const Setup& neutral, const std::string& separator) {
    return insertionLossText(responseCurve(schematic, neutral, responseGrid()), separator);
}

std::string insertionLossText(const ResponseCurve& response, const std::string& separator) {
    if (!response.ok || isSilent(response)) return {};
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
    y = pageHeading(context, context.text("dossier.notes"));

    const ResponseCurve neutral = responseCurve(schematic, neutralSetup(schematic, context.setup), responseGrid());
    const std::string loss = insertionLossText(neutral, context.request.decimalSeparator);

    // The label and the line each wrap within their column, side by side.
    const auto label =
        writer.wrap(fontCourierBold, textSize, context.text("dossier.sourceLoad"), sourceLoadX - columnGap - margin);
    const auto line = writer.wrap(fontCourier, textSize, context.sourceLoadLine, writer.width - margin - sourceLoadX);
    const std::size_t lines = std::max({label.size(), line.size(), std::size_t{1}});
    makeRoom(context, static_cast<double>(lines - 1) * lineHeight);  // after a heading that filled the page
    drawLines(writer, fontCourierBold, textSize, margin, y, label, lineHeight);
    drawLines(writer, fontCourier, textSize, sourceLoadX, y, line, lineHeight);
    y += static_cast<double>(lines - 1) * lineHeight + 26.0;

    std::vector<std::string> general;
    // A loss the simulation cannot give is not written at all: its sentence
    // says why instead, the simulation's reason or the silence at the output.
    std::string instead;
    if (!neutral.ok) {
        instead = context.text("dossier.notes.refused", neutral.message);
        context.neutralRefusal = neutral.message;
    } else if (loss.empty()) {
        instead = context.text("dossier.notes.silent");
    }
    // A text with no place for the loss has it before its first note.
    const std::string text = dossierText(context.request.texts, "dossier.notes.general");
    std::string notes;
    if (!loss.empty())
        notes = context.text("dossier.notes.general", loss);
    else if (text.find("%1") != std::string::npos)
        notes = withSentenceFor(text, "%1", instead);
    else
        notes = instead.empty() ? text : instead + "\n" + text;
    notes = withLineFeeds(notes);
    for (std::size_t start = 0; start < notes.size();) {
        const std::size_t end = std::min(notes.find('\n', start), notes.size());
        if (end > start) general.push_back(notes.substr(start, end - start));
        start = end + 1;
    }
    drawNumberedParagraphs(context, general);

    if (!schematic.notes.empty()) {
        drawSubheading(context, context.text("dossier.notes.schematic"));
        drawNumberedParagraphs(context, schematic.notes);
    }

    // The title-block texts the cover had to cut, whole.
    for (const auto& whole : context.coverCuts) {
        drawSubheading(context, whole.label);
        drawParagraphLines(context, writer.wrap(fontCourier, textSize, whole.text, writer.width - 2 * margin), margin);
    }
}

}  // namespace vntl
