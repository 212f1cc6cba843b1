#include "dossier/cover_page.h"

#include "dossier/dossier_text.h"
#include "dossier/logo_reader.h"

#include <algorithm>
#include <cmath>

namespace vntl {

namespace {

constexpr double margin = 56.0;
constexpr double logoHeight = 62.0;
// The logo's box: a wide logo is scaled down to this width, so that the
// brand lines beside it stay on the page, left of the document's name.
constexpr double logoMaxWidth = 160.0;
constexpr double logoGap = 16.0;  // between the logo and the brand lines
constexpr double titleSize = 26.0;
constexpr double titleFirstBaseline = 230.0;
constexpr double titleLeading = 33.0;
constexpr std::size_t titleMaxLines = 3;  // with the description's 7, the fields end above the footer
constexpr double descriptionSize = 13.0;
constexpr double descriptionLeading = 18.0;
constexpr std::size_t descriptionMaxLines = 7;
constexpr double headerLeastWidth = 100.0;  // however wide the logo, the header keeps this
constexpr std::size_t headerMaxLines = 2;
constexpr double labelSize = 8.5;
constexpr double labelLeading = 10.0;
constexpr std::size_t labelMaxLines = 2;
constexpr double fieldValueSize = 12.5;
constexpr std::size_t fieldMaxLines = 2;
constexpr double fieldsTopAtLeast = 470.0;
constexpr double fieldRowPitch = 50.0;
constexpr double fieldLineLeading = 15.0;  // of a field's value lines
constexpr const char* emDash = "\xE2\x80\x94";

double logoScale(const LogoPath& logo) {
    return std::min(logoHeight / logo.height, logoMaxWidth / logo.width);
}

// Every point lands on the page as a finite number once scaled: libharu
// would write an infinite one into the page as it is.
bool finiteOnPage(const LogoPath& logo, double s) {
    auto finite = [&](double x, double y) {
        return std::isfinite((x + logo.offsetX) * s) && std::isfinite((y + logo.offsetY) * s);
    };
    return std::isfinite(s) && s > 0.0 && finite(logo.width, logo.height) &&
           std::all_of(logo.segments.begin(), logo.segments.end(), [&](const LogoSegment& p) {
               return finite(p.x1, p.y1) && finite(p.x2, p.y2) && finite(p.x3, p.y3);
           });
}

bool readUsableLogo(const std::string& svg, LogoPath& logo) {
    return readLogoPath(svg, logo) && logo.height > 0.0 && logo.width > 0.0 && finiteOnPage(logo, logoScale(logo));
}

// Draws the logo as large as its box holds it (62 points high, at most 160
// wide), its viewBox's top-left corner 56 points from the page's left edge
// and centred in the box's height, clipped to its viewBox; returns its
// width, 0 when there is none.
double drawLogo(PdfPageWriter& writer, const std::string& svg) {
    LogoPath logo;
    if (!readUsableLogo(svg, logo) || writer.page == nullptr) return 0.0;
    const double s = logoScale(logo);
    const double top = margin + (logoHeight - logo.height * s) / 2.0;
    auto px = [&](double x) { return static_cast<HPDF_REAL>((x + logo.offsetX) * s + margin); };
    auto py = [&](double y) { return static_cast<HPDF_REAL>(writer.height - ((y + logo.offsetY) * s + top)); };
    HPDF_Page_GSave(writer.page);
    // Whatever of the outline lies outside the viewBox is not drawn, as in any SVG viewer.
    HPDF_Page_Rectangle(writer.page, static_cast<HPDF_REAL>(margin),
                        static_cast<HPDF_REAL>(writer.height - top - logo.height * s),
                        static_cast<HPDF_REAL>(logo.width * s), static_cast<HPDF_REAL>(logo.height * s));
    HPDF_Page_Clip(writer.page);
    HPDF_Page_EndPath(writer.page);
    HPDF_Page_SetGrayFill(writer.page, 0.0f);
    for (const LogoSegment& segment : logo.segments) {
        switch (segment.kind) {
            case 'M':
                HPDF_Page_MoveTo(writer.page, px(segment.x1), py(segment.y1));
                break;
            case 'L':
                HPDF_Page_LineTo(writer.page, px(segment.x1), py(segment.y1));
                break;
            case 'C':
                HPDF_Page_CurveTo(writer.page, px(segment.x1), py(segment.y1), px(segment.x2), py(segment.y2),
                                  px(segment.x3), py(segment.y3));
                break;
            default:
                HPDF_Page_ClosePath(writer.page);
                break;
        }
    }
    HPDF_Page_Fill(writer.page);
    HPDF_Page_GRestore(writer.page);
    return logo.width * s;
}

// The text wrapped within the width on at most `most` lines, the last ending
// with "…" when lines were left out (blank lines at the end count for none).
std::vector<std::string> boundedLines(PdfPageWriter& writer, int slot, double size, const std::string& text,
                                      double width, std::size_t most, bool& cut) {
    auto lines = writer.wrap(slot, size, text, width);
    while (!lines.empty() && lines.back().empty()) lines.pop_back();
    cut = lines.size() > most;
    if (cut) {
        lines.resize(most);
        lines.back() = writer.endWithEllipsis(slot, size, lines.back(), width);
    }
    return lines;
}

// A text with character spacing on one line when it fits the width so,
// otherwise wrapped within it without spacing, on at most `most` lines (the
// last ending with "…" when cut).
struct SpacedLines {
    std::vector<std::string> lines;
    double spacing = 0.0;
};

SpacedLines spacedLines(PdfPageWriter& writer, int slot, double size, const std::string& text, double width,
                        double spacing, std::size_t most) {
    if (withLineFeeds(text).find('\n') == std::string::npos && writer.textWidth(slot, size, text, spacing) <= width)
        return {{text}, spacing};
    bool cut = false;
    return {boundedLines(writer, slot, size, text, width, most, cut), 0.0};
}

void drawSpaced(PdfPageWriter& writer, int slot, double size, double x, double y, const SpacedLines& text,
                double leading, int align, double grey) {
    for (const auto& line : text.lines) {
        writer.text(slot, size, x, y, line, align, grey, text.spacing);
        y += leading;
    }
}

double extraLines(std::size_t count, double leading) {
    return count > 1 ? static_cast<double>(count - 1) * leading : 0.0;
}

}  // namespace

bool usableLogo(const std::string& svg) {
    LogoPath logo;
    return readUsableLogo(svg, logo);
}

int coverField(PdfPageWriter& writer, double x, double y, double width, const std::string& label,
               const std::string& value, double* labelExtra) {
    const SpacedLines labelLines = spacedLines(writer, fontJost, labelSize, label, width - 12.0, 0.6, labelMaxLines);
    drawSpaced(writer, fontJost, labelSize, x, y, labelLines, labelLeading, alignLeft, 0.45);
    const double extra = extraLines(labelLines.lines.size(), labelLeading);
    if (labelExtra != nullptr) *labelExtra = extra;
    const bool blank = isBlankText(value);
    bool cut = false;
    const auto lines =
        boundedLines(writer, fontJost, fieldValueSize, blank ? emDash : value, width - 12.0, fieldMaxLines, cut);
    for (std::size_t i = 0; i < lines.size(); ++i)
        writer.text(fontJost, fieldValueSize, x, y + extra + 17.0 + fieldLineLeading * static_cast<double>(i), lines[i],
                    alignLeft, 0.0, 0.0);
    return cut ? 3 : static_cast<int>(lines.size());
}

void drawCoverPage(DossierContext& context) {
    if (!startPage(context, false, "garde")) return;
    PdfPageWriter& writer = context.writer;
    const DossierRequest& request = context.request;
    const double w = writer.width;
    const double right = w - margin;

    const double logoWidth = drawLogo(writer, request.logoSvg);
    const double brandX = logoWidth > 0.0 ? logoWidth + margin + logoGap : margin;
    // The brand is the same in every language.
    writer.text(fontJostMedium, 15.0, brandX, 86.0, "VANTREL", alignLeft, 0.0, 3.0);
    writer.text(fontJost, 10.5, brandX, 104.0, "CORVATH", alignLeft, 0.0, 2.6);
    // The document's name and the producer end at the right margin, wrapped
    // within the room the brand leaves them; the rule and the title make way
    // for more lines.
    const double brandRight = brandX + std::max(writer.textWidth(fontJostMedium, 15.0, "VANTREL", 3.0),
                                                writer.textWidth(fontJost, 10.5, "CORVATH", 2.6));
    const double headerWidth = std::max(right - brandRight - logoGap, headerLeastWidth);
    const SpacedLines document =
        spacedLines(writer, fontJost, 10.0, context.text("dossier.document"), headerWidth, 1.2, headerMaxLines);
    drawSpaced(writer, fontJost, 10.0, right, 86.0, document, 13.0, alignRight, 0.35);
    const double producerY = 102.0 + extraLines(document.lines.size(), 13.0);
    bool cut = false;
    const auto producer = boundedLines(writer, fontJost, 9.0, request.producer, headerWidth, headerMaxLines, cut);
    drawLines(writer, fontJost, 9.0, right, producerY, producer, 11.0, 0.5, alignRight);
    const double ruleY = std::max(136.0, producerY + extraLines(producer.size(), 11.0) + 34.0);
    writer.rule(margin, ruleY, right, ruleY, 0.8, 0.0);

    // What the cover cuts for room stands whole on the notes page.
    const TitleBlock& block = request.titleBlock;
    const TitleBlockTexts& labels = request.titleBlockTexts;
    auto keepWhole = [&](bool cut, const std::string& label, const std::string& text) {
        if (cut) context.coverCuts.push_back({label, text});
    };

    double y = ruleY - 136.0 + titleFirstBaseline;
    for (const auto& line :
         boundedLines(writer, fontJostMedium, titleSize, context.titleText, w - 2 * margin, titleMaxLines, cut)) {
        writer.text(fontJostMedium, titleSize, margin, y, line, alignLeft, 0.0, 0.0);
        y += titleLeading;
    }
    keepWhole(cut, labels.labels[0], context.titleText);
    y += 8.0;
    const std::string description = isBlankText(block.description) ? std::string() : block.description;
    // A header taller than usual takes its room from the description's lines.
    const auto headerLines = static_cast<std::size_t>(std::ceil((ruleY - 136.0) / descriptionLeading));
    const std::size_t descriptionLines = descriptionMaxLines - std::min(headerLines, descriptionMaxLines - 1);
    for (const auto& line :
         boundedLines(writer, fontJost, descriptionSize, description, w - 2 * margin, descriptionLines, cut)) {
        writer.text(fontJost, descriptionSize, margin, y, line, alignLeft, 0.25, 0.0);
        y += descriptionLeading;
    }
    keepWhole(cut, labels.labels[1], block.description);

    const double top = std::max(fieldsTopAtLeast, y + 30.0);
    writer.rule(margin, top - 18.0, right, top - 18.0, 0.4, 0.6);
    const double column = (w - 2 * margin) / 2.0;
    // A row's label on two lines pushes the rows below it down.
    double rowExtra = 0.0;
    auto field = [&](double x, double fieldY, double width, const std::string& label, const std::string& value) {
        double labelExtra = 0.0;
        const int lines = coverField(writer, x, fieldY, width, label, value, &labelExtra);
        keepWhole(lines > static_cast<int>(fieldMaxLines), label, value);
        rowExtra = std::max(rowExtra, labelExtra);
        return lines;
    };
    auto nextRow = [&](double rowY) {
        const double next = rowY + fieldRowPitch + rowExtra;
        rowExtra = 0.0;
        return next;
    };
    field(margin, top, column, labels.labels[2], block.author);
    field(margin + column, top, column, labels.labels[3], block.company);
    const double row2 = nextRow(top);
    const int siteLines = field(margin, row2, 2 * column, labels.labels[4], block.site);
    // A site on two lines or more pushes the rows below it down.
    const double row3 = nextRow(row2) + (std::max(siteLines, 1) - 1) * fieldLineLeading;
    field(margin, row3, column, labels.schematicLabel, context.schematicName);
    field(margin + column, row3, column, labels.labels[5], context.revisionText);
    const double row4 = nextRow(row3);
    field(margin, row4, column, labels.createdLabel, labels.created);
    field(margin + column, row4, column, labels.revisedLabel, labels.revised);
    field(margin, nextRow(row4), 2 * column, context.text("dossier.sourceLoad"), context.sourceLoadLine);
}

}  // namespace vntl
