#include "dossier/cover_page.h"

#include "dossier/dossier_text.h"
#include "dossier/logo_reader.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <utility>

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

double logoScale(const Logo& logo) {
    return std::min(logoHeight / logo.height, logoMaxWidth / logo.width);
}

// libharu writes no number beyond ±32767 (it writes the limit instead),
// which would bend an outline rather than leave it out.
constexpr double largestNumber = 32767.0;

bool writable(double value) {
    return std::isfinite(value) && std::fabs(value) < largestNumber;
}

bool writable(const LogoMatrix& m) {
    return writable(m.a) && writable(m.b) && writable(m.c) && writable(m.d) && writable(m.e) && writable(m.f);
}

// Every point of the outline, mapped by the matrix, is a number the page can hold.
bool writable(const LogoOutline& outline, const LogoMatrix& m) {
    auto point = [&](double x, double y) {
        double px = 0.0, py = 0.0;
        m.apply(x, y, px, py);
        return writable(px) && writable(py);
    };
    for (const LogoSegment& s : outline.segments)
        if (!point(s.x1, s.y1) || (s.kind == 'C' && (!point(s.x2, s.y2) || !point(s.x3, s.y3)))) return false;
    return true;
}

// From the viewBox to the page as the library measures it (y up): the
// viewBox's top-left corner at (56, top) from the page's left and top edges.
LogoMatrix pageMatrix(const Logo& logo, double s, double top, double pageHeight) {
    return {s, 0.0, 0.0, -s, margin - logo.minX * s, pageHeight - top + logo.minY * s};
}

// A map that keeps angles and turns a circle into a circle: a stroke's width
// then scales with it alone, and its outline can be drawn on the page.
bool keepsShape(const LogoMatrix& m, double& scale) {
    const double tolerance = 1e-9 * (std::fabs(m.a) + std::fabs(m.b) + std::fabs(m.c) + std::fabs(m.d));
    scale = std::sqrt(std::fabs(m.a * m.d - m.b * m.c));
    return std::fabs(m.a * m.a + m.b * m.b - (m.c * m.c + m.d * m.d)) <= tolerance * scale &&
           std::fabs(m.a * m.c + m.b * m.d) <= tolerance * scale;
}

// Whether the whole logo can be written on the page as read: a stroke under
// a map that distorts it is drawn in its own user space, whose numbers must
// then fit too.
bool fitsPage(const Logo& logo, const LogoMatrix& page) {
    std::vector<bool> checked(logo.clips.size());
    for (const LogoShape& shape : logo.shapes) {
        for (const int use : shape.clips) {
            if (checked[static_cast<std::size_t>(use)]) continue;
            checked[static_cast<std::size_t>(use)] = true;
            const LogoClip& clip = logo.clips[static_cast<std::size_t>(use)];
            const LogoOutline& outline = logo.clipOutlines[static_cast<std::size_t>(clip.outline)];
            if (!writable(outline, page.after(clip.transform).after(outline.transform))) return false;
        }
    }
    for (const LogoShape& shape : logo.shapes) {
        const LogoMatrix m = page.after(shape.outline.transform);
        if (!writable(shape.outline, m)) return false;
        double scale = 0.0;
        if (!shape.stroked) continue;
        if (keepsShape(m, scale)
                ? !writable(shape.strokeWidth * scale)
                : !writable(m) || !writable(shape.outline, LogoMatrix{}) || !writable(shape.strokeWidth))
            return false;
    }
    return true;
}

// The outline's path on the page, each point mapped by the matrix.
void tracePath(HPDF_Page page, const LogoOutline& outline, const LogoMatrix& m) {
    auto at = [&](double x, double y, HPDF_REAL& px, HPDF_REAL& py) {
        double mx = 0.0, my = 0.0;
        m.apply(x, y, mx, my);
        px = static_cast<HPDF_REAL>(mx);
        py = static_cast<HPDF_REAL>(my);
    };
    HPDF_REAL x1, y1, x2, y2, x3, y3;
    for (const LogoSegment& segment : outline.segments) {
        switch (segment.kind) {
            case 'M':
                at(segment.x1, segment.y1, x1, y1);
                HPDF_Page_MoveTo(page, x1, y1);
                break;
            case 'L':
                at(segment.x1, segment.y1, x1, y1);
                HPDF_Page_LineTo(page, x1, y1);
                break;
            case 'C':
                at(segment.x1, segment.y1, x1, y1);
                at(segment.x2, segment.y2, x2, y2);
                at(segment.x3, segment.y3, x3, y3);
                HPDF_Page_CurveTo(page, x1, y1, x2, y2, x3, y3);
                break;
            default:
                HPDF_Page_ClosePath(page);
                break;
        }
    }
}

// Transparencies of fill and stroke, each pair made once in the document.
using OpacityStates = std::map<std::pair<double, double>, HPDF_ExtGState>;

void setOpacity(PdfPageWriter& writer, OpacityStates& states, double fill, double stroke) {
    if (fill >= 1.0 && stroke >= 1.0) return;
    HPDF_ExtGState& state = states[{fill, stroke}];
    if (state == nullptr) {
        state = HPDF_CreateExtGState(writer.document);
        if (state == nullptr) return;
        HPDF_ExtGState_SetAlphaFill(state, colourFraction(fill));
        HPDF_ExtGState_SetAlphaStroke(state, colourFraction(stroke));
    }
    HPDF_Page_SetExtGState(writer.page, state);
}

// Sets the clips (their intersection) that the shapes after stand in.
void setClips(HPDF_Page page, const Logo& logo, const std::vector<int>& clips, const LogoMatrix& pageMap) {
    for (const int use : clips) {
        const LogoClip& clip = logo.clips[static_cast<std::size_t>(use)];
        const LogoOutline& outline = logo.clipOutlines[static_cast<std::size_t>(clip.outline)];
        tracePath(page, outline, pageMap.after(clip.transform).after(outline.transform));
        if (outline.evenOdd)
            HPDF_Page_Eoclip(page);
        else
            HPDF_Page_Clip(page);
        HPDF_Page_EndPath(page);
    }
}

void setStroke(HPDF_Page page, const LogoShape& shape, double width) {
    HPDF_Page_SetLineWidth(page, static_cast<HPDF_REAL>(width));
    HPDF_Page_SetLineCap(page, static_cast<HPDF_LineCap>(shape.lineCap));
    HPDF_Page_SetLineJoin(page, static_cast<HPDF_LineJoin>(shape.lineJoin));
    HPDF_Page_SetMiterLimit(page, static_cast<HPDF_REAL>(shape.miterLimit));
    HPDF_Page_SetRGBStroke(page, colourFraction(shape.stroke.red), colourFraction(shape.stroke.green),
                           colourFraction(shape.stroke.blue));
}

void drawShape(PdfPageWriter& writer, OpacityStates& states, const LogoShape& shape, const LogoMatrix& pageMap) {
    HPDF_Page page = writer.page;
    HPDF_Page_GSave(page);
    const LogoMatrix m = pageMap.after(shape.outline.transform);
    setOpacity(writer, states, shape.fillOpacity, shape.strokeOpacity);
    double scale = 0.0;
    const bool onPage = keepsShape(m, scale);
    if (shape.filled)
        HPDF_Page_SetRGBFill(page, colourFraction(shape.fill.red), colourFraction(shape.fill.green),
                             colourFraction(shape.fill.blue));
    if (shape.filled && shape.stroked && onPage && shape.strokeOpacity >= 1.0) {
        // Filled and stroked with one tracing of the path, as a PDF can: a
        // drawing program fills and strokes most shapes, and each tracing
        // is most of what a large logo costs the cover. Not under a stroke
        // that lets the fill show through: a PDF's stroke knocks out the
        // fill it was traced with.
        setStroke(page, shape, shape.strokeWidth * scale);
        tracePath(page, shape.outline, m);
        if (shape.outline.evenOdd)
            HPDF_Page_EofillStroke(page);
        else
            HPDF_Page_FillStroke(page);
        HPDF_Page_GRestore(page);
        return;
    }
    if (shape.filled) {
        tracePath(page, shape.outline, m);
        if (shape.outline.evenOdd)
            HPDF_Page_Eofill(page);
        else
            HPDF_Page_Fill(page);
    }
    if (shape.stroked) {
        // A stroke the map distorts is drawn in its own space, as SVG draws it.
        if (!onPage)
            HPDF_Page_Concat(page, static_cast<HPDF_REAL>(m.a), static_cast<HPDF_REAL>(m.b),
                             static_cast<HPDF_REAL>(m.c), static_cast<HPDF_REAL>(m.d), static_cast<HPDF_REAL>(m.e),
                             static_cast<HPDF_REAL>(m.f));
        setStroke(page, shape, shape.strokeWidth * (onPage ? scale : 1.0));
        tracePath(page, shape.outline, onPage ? m : LogoMatrix{});
        HPDF_Page_Stroke(page);
    }
    HPDF_Page_GRestore(page);
}

// Draws the logo as large as its box holds it (62 points high, at most 160
// wide), its viewBox's top-left corner 56 points from the page's left edge
// and centred in the box's height, clipped to its viewBox; returns its
// width, 0 when there is none. A logo the cover cannot draw as it is is
// left out, and the result says why.
double drawLogo(DossierContext& context) {
    const std::string& svg = context.request.logoSvg;
    PdfPageWriter& writer = context.writer;
    if (svg.empty() || writer.page == nullptr) return 0.0;
    Logo logo;
    std::string reason;
    double s = 0.0, top = 0.0;
    LogoMatrix pageMap;
    if (readLogo(svg, logo, reason)) {
        s = logoScale(logo);
        top = margin + (logoHeight - logo.height * s) / 2.0;
        pageMap = pageMatrix(logo, s, top, writer.height);
        if (!(std::isfinite(s) && s > 0.0 && fitsPage(logo, pageMap)))
            reason = "ses coordonnées sont trop grandes pour la page";
        else if (logo.width * s < 1.0)  // a document of a size far narrower than its viewBox
            reason = "il serait dessiné sur moins d'un point de large";
    }
    if (!reason.empty()) {
        context.result.warnings.push_back("logo laissé de côté : " + reason);
        return 0.0;
    }
    HPDF_Page_GSave(writer.page);
    // Whatever of the outline lies outside the viewBox is not drawn, as in any SVG viewer.
    HPDF_Page_Rectangle(writer.page, static_cast<HPDF_REAL>(margin),
                        static_cast<HPDF_REAL>(writer.height - top - logo.height * s),
                        static_cast<HPDF_REAL>(logo.width * s), static_cast<HPDF_REAL>(logo.height * s));
    HPDF_Page_Clip(writer.page);
    HPDF_Page_EndPath(writer.page);
    OpacityStates states;
    // A clip is set once for the shapes that follow each other under it (a
    // drawing program clips a whole layer alike): set for each shape, a clip
    // of 3,000 points over 1,200 shapes made a cover of 26 MB in 12 s.
    const std::vector<int> none;
    const std::vector<int>* clips = &none;
    for (const LogoShape& shape : logo.shapes) {
        if (shape.clips != *clips) {
            if (!clips->empty()) HPDF_Page_GRestore(writer.page);
            clips = &shape.clips;
            if (!clips->empty()) {
                HPDF_Page_GSave(writer.page);
                setClips(writer.page, logo, *clips, pageMap);
            }
        }
        drawShape(writer, states, shape, pageMap);
    }
    if (!clips->empty()) HPDF_Page_GRestore(writer.page);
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

    const double logoWidth = drawLogo(context);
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
