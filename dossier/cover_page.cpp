#include "dossier/cover_page.h"

#include "dossier/logo_reader.h"

#include <algorithm>
#include <cmath>

namespace vntl {

namespace {

constexpr double margin = 56.0;
constexpr double logoHeight = 62.0;
constexpr double logoGap = 16.0;  // between the logo and the brand lines
constexpr double titleSize = 26.0;
constexpr double titleFirstBaseline = 230.0;
constexpr double titleLeading = 33.0;
constexpr std::size_t titleMaxLines = 3;  // with the description's 7, the fields end above the footer
constexpr double descriptionSize = 13.0;
constexpr double descriptionLeading = 18.0;
constexpr std::size_t descriptionMaxLines = 7;
constexpr double fieldValueSize = 12.5;
constexpr std::size_t fieldMaxLines = 2;
constexpr double fieldsTopAtLeast = 470.0;
constexpr double fieldRowPitch = 50.0;
constexpr double fieldLineLeading = 15.0;  // of a field's value lines
constexpr const char* emDash = "\xE2\x80\x94";

bool finitePath(const LogoPath& logo) {
    return std::all_of(logo.segments.begin(), logo.segments.end(), [](const LogoSegment& s) {
        return std::isfinite(s.x1) && std::isfinite(s.y1) && std::isfinite(s.x2) && std::isfinite(s.y2) &&
               std::isfinite(s.x3) && std::isfinite(s.y3);
    });
}

bool readUsableLogo(const std::string& svg, LogoPath& logo) {
    return readLogoPath(svg, logo) && logo.height > 0.0 && finitePath(logo) &&
           std::isfinite(logoHeight / logo.height * logo.width);
}

// Draws the logo 62 points high with its viewBox's top-left corner 56 points
// from the page's left and top edges; returns its width, 0 when there is none.
double drawLogo(PdfPageWriter& writer, const std::string& svg) {
    LogoPath logo;
    if (!readUsableLogo(svg, logo) || writer.page == nullptr) return 0.0;
    const double s = logoHeight / logo.height;
    auto px = [&](double x) { return static_cast<HPDF_REAL>((x + logo.offsetX) * s + margin); };
    auto py = [&](double y) { return static_cast<HPDF_REAL>(writer.height - ((y + logo.offsetY) * s + margin)); };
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

}  // namespace

bool usableLogo(const std::string& svg) {
    LogoPath logo;
    return readUsableLogo(svg, logo);
}

int coverField(PdfPageWriter& writer, double x, double y, double width, const std::string& label,
               const std::string& value) {
    writer.text(fontJost, 8.5, x, y, label, alignLeft, 0.45, 0.6);
    const bool blank = isBlankText(value);
    bool cut = false;
    const auto lines =
        boundedLines(writer, fontJost, fieldValueSize, blank ? emDash : value, width - 12.0, fieldMaxLines, cut);
    for (std::size_t i = 0; i < lines.size(); ++i)
        writer.text(fontJost, fieldValueSize, x, y + 17.0 + fieldLineLeading * static_cast<double>(i), lines[i],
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
    writer.text(fontJost, 10.0, right, 86.0, context.text("dossier.document"), alignRight, 0.35, 1.2);
    writer.text(fontJost, 9.0, right, 102.0, request.producer, alignRight, 0.5, 0.0);
    writer.rule(margin, 136.0, right, 136.0, 0.8, 0.0);

    // What the cover cuts for room stands whole on the notes page.
    const TitleBlock& block = request.titleBlock;
    const TitleBlockTexts& labels = request.titleBlockTexts;
    auto keepWhole = [&](bool cut, const std::string& label, const std::string& text) {
        if (cut) context.coverCuts.push_back({label, text});
    };

    bool cut = false;
    double y = titleFirstBaseline;
    for (const auto& line :
         boundedLines(writer, fontJostMedium, titleSize, context.titleText, w - 2 * margin, titleMaxLines, cut)) {
        writer.text(fontJostMedium, titleSize, margin, y, line, alignLeft, 0.0, 0.0);
        y += titleLeading;
    }
    keepWhole(cut, labels.labels[0], context.titleText);
    y += 8.0;
    const std::string description = isBlankText(block.description) ? std::string() : block.description;
    for (const auto& line :
         boundedLines(writer, fontJost, descriptionSize, description, w - 2 * margin, descriptionMaxLines, cut)) {
        writer.text(fontJost, descriptionSize, margin, y, line, alignLeft, 0.25, 0.0);
        y += descriptionLeading;
    }
    keepWhole(cut, labels.labels[1], block.description);

    const double top = std::max(fieldsTopAtLeast, y + 30.0);
    writer.rule(margin, top - 18.0, right, top - 18.0, 0.4, 0.6);
    const double column = (w - 2 * margin) / 2.0;
    auto field = [&](double x, double fieldY, double width, const std::string& label, const std::string& value) {
        const int lines = coverField(writer, x, fieldY, width, label, value);
        keepWhole(lines > static_cast<int>(fieldMaxLines), label, value);
        return lines;
    };
    field(margin, top, column, labels.labels[2], block.author);
    field(margin + column, top, column, labels.labels[3], block.company);
    const int siteLines = field(margin, top + fieldRowPitch, 2 * column, labels.labels[4], block.site);
    // A site on two lines or more pushes the rows below it down.
    const double row3 = top + 2 * fieldRowPitch + (std::max(siteLines, 1) - 1) * fieldLineLeading;
    field(margin, row3, column, labels.schematicLabel, context.schematicName);
    field(margin + column, row3, column, labels.labels[5], context.revisionText);
    field(margin, row3 + fieldRowPitch, column, labels.createdLabel, labels.created);
    field(margin + column, row3 + fieldRowPitch, column, labels.revisedLabel, labels.revised);
    field(margin, row3 + 2 * fieldRowPitch, 2 * column, context.text("dossier.sourceLoad"), context.sourceLoadLine);
}

}  // namespace vntl
