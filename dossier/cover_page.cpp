#include "dossier/cover_page.h"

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

}  // namespace

bool usableLogo(const std::string& svg) {
    LogoPath logo;
    return readUsableLogo(svg, logo);
}

int coverField(PdfPageWriter& writer, double x, double y, double width, const std::string& label,
               const std::string& value) {
    writer.text(fontJost, 8.5, x, y, label, alignLeft, 0.45, 0.6);
    const bool blank = value.find_first_not_of(" \t\r\n") == std::string::npos;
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
    for (const auto& line :
         boundedLines(writer, fontJost, descriptionSize, block.description, w - 2 * margin, descriptionMaxLines, cut)) {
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
    field(margin, row3, column, labels.schematicLabel, context.schematic.name);
    field(margin + column, row3, column, labels.labels[5], context.revisionText);
    field(margin, row3 + fieldRowPitch, column, labels.createdLabel, labels.created);
    field(margin + column, row3 + fieldRowPitch, column, labels.revisedLabel, labels.revised);
    field(margin, row3 + 2 * fieldRowPitch, 2 * column, context.text("dossier.sourceLoad"), context.sourceLoadLine);
}

}  // namespace vntl
