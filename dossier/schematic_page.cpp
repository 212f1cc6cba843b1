#include "dossier/schematic_page.h"

#include "engine/drawing/schematic_layout.h"

#include <algorithm>
#include <cmath>

namespace vntl {

namespace {

constexpr double sideMargin = 28.0;
constexpr double topMargin = 28.0;
constexpr double bottomMargin = 48.0;  // the footer's room
constexpr double thinnestLine = 0.3;   // points
constexpr double dashOn = 0.6;         // drawing units
constexpr double dashOff = 0.5;
constexpr double textBaselineDrop = 0.35;  // of the text size, below the middle of its box

// Line widths in drawing units.
constexpr double switchLeverWidth = 0.15;
constexpr double titleBlockLineWidth = 0.06;
constexpr double linkDashWidth = 0.08;
constexpr double lineWidth = 0.11;
constexpr double circleWidth = 0.11;
constexpr double rectangleWidth = 0.08;

using St = DisplayItemStyle;

double greyOf(const DisplayItem& item) {
    switch (item.style) {
        case St::TerminalName:
        case St::PositionNumber:
        case St::TitleBlockCaption:
        case St::TitleBlockProducer:
            return 0.4;
        default:
            return 0.0;
    }
}

double polylineWidth(int style) {
    switch (style) {
        case St::SwitchLever:
            return switchLeverWidth;
        case St::TitleBlockLine:
            return titleBlockLineWidth;
        case St::LinkDash:
            return linkDashWidth;
        default:
            return lineWidth;
    }
}

bool finite(const Vec2& p) {
    return std::isfinite(p.x) && std::isfinite(p.y);
}

// Draws display items on a page in PDF coordinates (y up from the bottom).
class ItemPainter {
public:
    ItemPainter(PdfPageWriter& writer, const PageTransform& transform)
        : writer(writer), page(writer.page), t(transform) {}

    void paint(const DisplayItem& item) {
        switch (item.kind) {
            case DisplayItemKind::Polyline:
                polyline(item);
                break;
            case DisplayItemKind::Polygon:
                polygon(item);
                break;
            case DisplayItemKind::Circle:
                circle(item);
                break;
            case DisplayItemKind::Rectangle:
                rectangle(item);
                break;
            case DisplayItemKind::Text:
                text(item);
                break;
            default:
                break;
        }
    }

private:
    PdfPageWriter& writer;
    HPDF_Page page;
    const PageTransform& t;

    // A point on the page, measured from the bottom as the library wants it.
    Vec2 onPage(const Vec2& p) const { return {t.x(p.x), writer.height - t.y(p.y)}; }

    std::vector<Vec2> pagePoints(const std::vector<Vec2>& points) const {
        std::vector<Vec2> mapped;
        mapped.reserve(points.size());
        for (const Vec2& p : points) mapped.push_back(onPage(p));
        return mapped;
    }

    void setStroke(double widthInUnits, double grey) {
        const double width = std::clamp(widthInUnits * t.scale, thinnestLine, static_cast<double>(HPDF_MAX_LINEWIDTH));
        HPDF_Page_SetLineWidth(page, static_cast<HPDF_REAL>(width));
        HPDF_Page_SetGrayStroke(page, static_cast<HPDF_REAL>(grey));
    }

    void tracePath(const std::vector<Vec2>& points) {
        HPDF_Page_MoveTo(page, static_cast<HPDF_REAL>(points[0].x), static_cast<HPDF_REAL>(points[0].y));
        for (std::size_t i = 1; i < points.size(); ++i)
            HPDF_Page_LineTo(page, static_cast<HPDF_REAL>(points[i].x), static_cast<HPDF_REAL>(points[i].y));
    }

    void polyline(const DisplayItem& item) {
        if (item.points.size() < 2 || !std::all_of(item.points.begin(), item.points.end(), finite)) return;
        setStroke(polylineWidth(item.style), greyOf(item));
        const auto points = pagePoints(item.points);
        // The library's dash pattern takes whole points only: the dashes are
        // drawn as their own strokes at their exact lengths.
        if (item.dashed) {
            const auto dashes = dashSegments(points, dashOn * t.scale, dashOff * t.scale);
            if (dashes.empty()) return;
            for (const auto& dash : dashes) tracePath(dash);
        } else {
            tracePath(points);
        }
        HPDF_Page_Stroke(page);
    }

    void polygon(const DisplayItem& item) {
        if (item.points.size() < 3 || !std::all_of(item.points.begin(), item.points.end(), finite)) return;
        HPDF_Page_SetGrayFill(page, static_cast<HPDF_REAL>(greyOf(item)));
        tracePath(pagePoints(item.points));
        HPDF_Page_ClosePath(page);
        HPDF_Page_Fill(page);
    }

    void circle(const DisplayItem& item) {
        const double radius = item.radius * t.scale;
        if (!finite(item.centre) || !(radius > 0.0) || !std::isfinite(radius)) return;
        const double grey = greyOf(item);
        setStroke(circleWidth, grey);
        // A ring is filled white so that it hides what it is drawn over.
        HPDF_Page_SetGrayFill(page, static_cast<HPDF_REAL>(item.filled ? grey : 1.0));
        const Vec2 centre = onPage(item.centre);
        HPDF_Page_Circle(page, static_cast<HPDF_REAL>(centre.x), static_cast<HPDF_REAL>(centre.y),
                         static_cast<HPDF_REAL>(radius));
        HPDF_Page_FillStroke(page);
    }

    void rectangle(const DisplayItem& item) {
        const Box& b = item.box;
        const double width = (b.maxX - b.minX) * t.scale;
        const double height = (b.maxY - b.minY) * t.scale;
        const Vec2 bottomLeft = onPage({b.minX, b.maxY});
        if (!finite(bottomLeft) || !std::isfinite(width) || !std::isfinite(height)) return;
        setStroke(rectangleWidth, greyOf(item));
        HPDF_Page_Rectangle(page, static_cast<HPDF_REAL>(bottomLeft.x), static_cast<HPDF_REAL>(bottomLeft.y),
                            static_cast<HPDF_REAL>(width), static_cast<HPDF_REAL>(height));
        HPDF_Page_Stroke(page);
    }

    // Every text starts at its box's left edge: the layout already placed the
    // box by the text's alignment at its own estimate of the width.
    void text(const DisplayItem& item) {
        const int slot = item.style == St::RefText || item.emphasis ? fontPlexMonoMedium : fontPlexMono;
        const double size = item.textSize * t.scale;
        const double baseline = t.y((item.box.minY + item.box.maxY) / 2.0) + textBaselineDrop * size;
        writer.text(slot, size, t.x(item.box.minX), baseline, item.text, alignLeft, greyOf(item), 0.0);
    }
};

}  // namespace

bool wantsLandscape(const Box& bounds) {
    return bounds.maxX - bounds.minX >= bounds.maxY - bounds.minY;
}

bool fitDrawing(const Box& bounds, double pageWidth, double pageHeight, PageTransform& transform) {
    const double bw = bounds.maxX - bounds.minX;
    const double bh = bounds.maxY - bounds.minY;
    const double usableHeight = pageHeight - topMargin - bottomMargin;
    if (!(bw > 0.0) || !(bh > 0.0) || !std::isfinite(bw) || !std::isfinite(bh)) return false;
    transform.scale = std::min((pageWidth - 2 * sideMargin) / bw, usableHeight / bh);
    transform.offsetX = (pageWidth - bw * transform.scale) / 2.0;
    transform.offsetY = (usableHeight - bh * transform.scale) / 2.0 + topMargin;
    transform.minX = bounds.minX;
    transform.minY = bounds.minY;
    return transform.scale > 0.0 && std::isfinite(transform.scale);
}

std::vector<std::vector<Vec2>> dashSegments(const std::vector<Vec2>& points, double on, double off) {
    std::vector<std::vector<Vec2>> dashes;
    if (points.size() < 2 || !(on > 0.0)) return dashes;
    if (!(off > 0.0)) return {points};
    // Lengths this small are rounding, not pattern.
    constexpr double tolerance = 1e-9;
    bool drawing = true;
    double left = on;  // of the current dash or gap
    std::vector<Vec2> dash{points.front()};
    for (std::size_t i = 1; i < points.size(); ++i) {
        const Vec2 a = points[i - 1];
        const Vec2 b = points[i];
        const double length = std::hypot(b.x - a.x, b.y - a.y);
        double along = 0.0;
        while (length - along > tolerance) {
            const double step = std::min(left, length - along);
            along += step;
            left -= step;
            const double f = along / length;
            const Vec2 at{a.x + (b.x - a.x) * f, a.y + (b.y - a.y) * f};
            if (drawing) dash.push_back(at);
            if (left > tolerance) continue;
            if (drawing && dash.size() >= 2) dashes.push_back(std::move(dash));
            dash = {at};
            drawing = !drawing;
            left = drawing ? on : off;
        }
    }
    if (drawing && dash.size() >= 2) dashes.push_back(std::move(dash));
    return dashes;
}

void drawSchematicPage(DossierContext& context) {
    const DossierRequest& request = context.request;
    DrawingOptions options;
    options.inputLabel = context.text("dossier.input");
    options.outputLabel = context.text("dossier.output");
    options.decimalSeparator = request.decimalSeparator;
    options.titleBlock = request.titleBlockTexts;
    options.titleBlock.show = true;
    options.titleBlock.schematicName = context.schematicName;
    options.titleBlock.producer = request.producer;
    options.documentMode = true;
    // The cartouche's texts at the widths they are drawn with, before the page exists.
    options.measureText = [&writer = context.writer](const std::string& text, double size) {
        return writer.advanceWidth(fontPlexMono, size, text);
    };
    const DisplayList list = layoutSchematic(context.schematic, context.setup, {}, options);

    // A description may come without a drawing: the page says so.
    if (list.items.empty()) {
        if (!startPage(context, false, "schema")) return;
        PdfPageWriter& writer = context.writer;
        double y = pageHeading(context, context.text("dossier.schematicPage"));
        constexpr double size = 10.0;
        constexpr double bottomRoom = 70.0;  // the footer's
        if (y > writer.height - bottomRoom && startPage(context, false, continuedSection(context).c_str()))
            y = continuedHeading(context, context.text("dossier.schematicPage"));
        drawLines(writer, fontCourier, size, 56.0, y,
                  writer.wrap(fontCourier, size, context.text("dossier.schematicNone"), writer.width - 112.0), 13.5);
        return;
    }
    if (!startPage(context, wantsLandscape(list.bounds), "schema")) return;
    PageTransform transform;
    if (!fitDrawing(list.bounds, context.writer.width, context.writer.height, transform)) return;
    ItemPainter painter(context.writer, transform);
    for (const DisplayItem& item : list.items) painter.paint(item);
}

}  // namespace vntl
