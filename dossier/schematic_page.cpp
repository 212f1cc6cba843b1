/*
 * Draws the schematic on its own page of the PDF. The layout comes first, because its bounds
 * decide the page's orientation; the page is then started, the drawing fitted to it, and the
 * labels planned against that fit before any item is painted. One transform serves both the label
 * plan and the painter, so texts and symbols agree on where a drawing point lands. An empty layout
 * takes a separate path that writes a sentence instead. A drawing too large or too crowded is
 * still drawn, and leaves a warning in the result.
 */
#include "dossier/schematic_page.h"

#include "dossier/dossier_text.h"
#include "dossier/drawing_labels.h"
#include "engine/drawing/schematic_layout.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <string>

namespace vntl {

namespace {

// A floor for strokes of a drawing that is scaled down a lot: without it the finest lines would
// all but vanish in print.
constexpr double thinnestLine = 0.3;  // points
constexpr double dashOn = 0.6;        // drawing units
constexpr double dashOff = 0.5;
// Labels of a drawing scaled below this share of the readable size are
// grown more than twice: its symbols are then too small to read, and the
// dossier says so.
constexpr double legibleShare = 0.5;

// Line widths in drawing units.
constexpr double switchLeverWidth = 0.15;
constexpr double titleBlockLineWidth = 0.06;
constexpr double linkDashWidth = 0.08;
constexpr double lineWidth = 0.11;
constexpr double circleWidth = 0.11;
constexpr double rectangleWidth = 0.08;

using St = DisplayItemStyle;

// The grey of an item's ink, on the PDF scale where 0 is black and 1 is white. The secondary texts
// are softened to 0.4; lines and symbols stay black.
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

// The test reads as (RefText or emphasis), then the choice of font: either condition alone is
// enough for the medium weight.
int fontOf(const DisplayItem& item) {
    return item.style == St::RefText || item.emphasis ? fontPlexMonoMedium : fontPlexMono;
}

// Draws display items on a page in PDF coordinates (y up from the bottom).
class ItemPainter {
public:
    // The page handle is copied here, so a painter must be built after startPage and serves that
    // page alone. The transform and the label plan are held by reference and must outlive it.
    ItemPainter(PdfPageWriter& writer, const PageTransform& transform, const LabelPlan& texts)
        : writer(writer), page(writer.page), t(transform), texts(texts) {}

    // The index is the item's position in the display list the label plan was built from; with
    // another list or order, texts would be looked up under the wrong item.
    void paint(std::size_t index, const DisplayItem& item) {
        if (item.kind == DisplayItemKind::Text) {
            text(index, item);
            return;
        }
        paint(item);
    }

    // Handles shapes only: a Text item passed here falls to the default and draws nothing, since
    // its place can be found only through its index.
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
            default:
                break;
        }
    }

private:
    PdfPageWriter& writer;
    HPDF_Page page;
    const PageTransform& t;
    const LabelPlan& texts;

    // A point on the page, measured from the bottom as the library wants it.
    Vec2 onPage(const Vec2& p) const { return {t.x(p.x), writer.height - t.y(p.y)}; }

    std::vector<Vec2> pagePoints(const std::vector<Vec2>& points) const {
        std::vector<Vec2> mapped;
        mapped.reserve(points.size());
        for (const Vec2& p : points) mapped.push_back(onPage(p));
        return mapped;
    }

    void setStroke(double widthInUnits, double grey) {
        // A width of 0.06 units at scale 2 gives 0.12 points and is raised to 0.3; from scale 5
        // upwards the true width is used. The upper bound is the library's own limit.
        const double width = std::clamp(widthInUnits * t.scale, thinnestLine, static_cast<double>(HPDF_MAX_LINEWIDTH));
        HPDF_Page_SetLineWidth(page, static_cast<HPDF_REAL>(width));
        HPDF_Page_SetGrayStroke(page, static_cast<HPDF_REAL>(grey));
    }

    // Adds one open subpath without painting it, so several can share a single stroke. It reads
    // points[0] unchecked: callers must pass at least one point.
    void tracePath(const std::vector<Vec2>& points) {
        HPDF_Page_MoveTo(page, static_cast<HPDF_REAL>(points[0].x), static_cast<HPDF_REAL>(points[0].y));
        for (std::size_t i = 1; i < points.size(); ++i)
            HPDF_Page_LineTo(page, static_cast<HPDF_REAL>(points[i].x), static_cast<HPDF_REAL>(points[i].y));
    }

    void polyline(const DisplayItem& item) {
        // One point that is not finite drops the whole line, so no such coordinate reaches the
        // PDF.
        if (item.points.size() < 2 || !std::all_of(item.points.begin(), item.points.end(), finite)) return;
        // Width and grey are set before the path is begun: PDF allows no change of graphics state
        // between building a path and painting it.
        setStroke(polylineWidth(item.style), greyOf(item));
        const auto points = pagePoints(item.points);
        // The library's dash pattern takes whole points only: the dashes are
        // drawn as their own strokes at their exact lengths.
        if (item.dashed) {
            const auto dashes = dashSegments(points, dashOn * t.scale, dashOff * t.scale);
            // Without dashes no path has been begun, and the stroke below needs one.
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
        // Written as !(radius > 0.0) so that a NaN radius is refused along with zero and negative
        // ones.
        if (!finite(item.centre) || !(radius > 0.0) || !std::isfinite(radius)) return;
        const double grey = greyOf(item);
        setStroke(circleWidth, grey);
        // A ring is filled white so that it hides what it is drawn over.
        HPDF_Page_SetGrayFill(page, static_cast<HPDF_REAL>(item.filled ? grey : 1.0));
        const Vec2 centre = onPage(item.centre);
        HPDF_Page_Circle(page, static_cast<HPDF_REAL>(centre.x), static_cast<HPDF_REAL>(centre.y),
                         static_cast<HPDF_REAL>(radius));
        // The fill is painted before the outline, so the ring keeps its full line width.
        HPDF_Page_FillStroke(page);
    }

    void rectangle(const DisplayItem& item) {
        const Box& b = item.box;
        const double width = (b.maxX - b.minX) * t.scale;
        const double height = (b.maxY - b.minY) * t.scale;
        // Drawing y grows downwards and PDF y upwards, so the box's largest y is its bottom edge
        // on the page, the corner from which the library measures a rectangle.
        const Vec2 bottomLeft = onPage({b.minX, b.maxY});
        if (!finite(bottomLeft) || !std::isfinite(width) || !std::isfinite(height)) return;
        setStroke(rectangleWidth, greyOf(item));
        HPDF_Page_Rectangle(page, static_cast<HPDF_REAL>(bottomLeft.x), static_cast<HPDF_REAL>(bottomLeft.y),
                            static_cast<HPDF_REAL>(width), static_cast<HPDF_REAL>(height));
        HPDF_Page_Stroke(page);
    }

    // The plan's positions are already page coordinates, so they skip onPage. A text the plan
    // holds no place for is left out.
    void text(std::size_t index, const DisplayItem& item) {
        if (const PlacedText* placed = texts.at(index))
            writer.text(fontOf(item), placed->size, placed->x, placed->baseline, placed->text, alignLeft, greyOf(item),
                        0.0);
    }
};

}  // namespace

bool wantsLandscape(const Box& bounds) {
    return bounds.maxX - bounds.minX >= bounds.maxY - bounds.minY;
}

bool fitDrawing(const Box& bounds, double pageWidth, double pageHeight, PageTransform& transform) {
    const double bw = bounds.maxX - bounds.minX;
    const double bh = bounds.maxY - bounds.minY;
    const double usableHeight = pageHeight - drawingTopMargin - drawingBottomMargin;
    // The negated comparisons also refuse NaN, and they come before the divisions by width and
    // height.
    if (!(bw > 0.0) || !(bh > 0.0) || !std::isfinite(bw) || !std::isfinite(bh)) return false;
    // The tighter direction decides. A 100 by 50 drawing on an 842 by 595 page has 786 by 519
    // points to fill: min(7.86, 10.38) gives 7.86, with offsets of 28 across and 91 down.
    transform.scale = std::min((pageWidth - 2 * drawingSideMargin) / bw, usableHeight / bh);
    transform.offsetX = (pageWidth - bw * transform.scale) / 2.0;
    transform.offsetY = (usableHeight - bh * transform.scale) / 2.0 + drawingTopMargin;
    transform.minX = bounds.minX;
    transform.minY = bounds.minY;
    // A page smaller than its margins gives a negative scale and is refused here. The transform
    // has been written by then, so it is meaningful only when the result is true.
    return transform.scale > 0.0 && std::isfinite(transform.scale);
}

// Walks the path, using up the current dash or gap. With 6 on and 5 off along (0,0), (4,0),
// (4,10), the first dash is (0,0), (4,0), (4,2), bent at the corner; the gap runs to (4,7), and a
// last dash, cut short, ends at (4,10).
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
        // A segment of no length never enters the loop, which also keeps the division by length
        // below from dividing by zero.
        while (length - along > tolerance) {
            const double step = std::min(left, length - along);
            along += step;
            left -= step;
            const double f = along / length;
            const Vec2 at{a.x + (b.x - a.x) * f, a.y + (b.y - a.y) * f};
            if (drawing) dash.push_back(at);
            // The segment ended before the dash or gap did: what is left of it carries over to the
            // next segment.
            if (left > tolerance) continue;
            if (drawing && dash.size() >= 2) dashes.push_back(std::move(dash));
            // Restarts from the current point at both changes. The point kept at the start of a
            // gap is replaced when the gap ends, so a new dash begins exactly there.
            dash = {at};
            drawing = !drawing;
            left = drawing ? on : off;
        }
    }
    // Keeps a dash cut short by the end of the path, but not the lone point left when a dash would
    // begin just at that end.
    if (drawing && dash.size() >= 2) dashes.push_back(std::move(dash));
    return dashes;
}

DisplayList schematicPageLayout(DossierContext& context) {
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
    return layoutSchematic(context.schematic, context.setup, {}, options);
}

void drawSchematicPage(DossierContext& context) {
    const DisplayList list = schematicPageLayout(context);

    // A description may come without a drawing: the page says so.
    if (list.items.empty()) {
        if (!startPage(context, false, "schema")) return;
        PdfPageWriter& writer = context.writer;
        double y = pageHeading(context, context.text("dossier.schematicPage"));
        constexpr double size = 10.0;
        constexpr double bottomRoom = 70.0;  // the footer's
        // If the heading reached into the footer's room, the sentence moves to a continuation
        // page; should that page not start, y stays as it was.
        if (y > writer.height - bottomRoom && startPage(context, false, continuedSection(context).c_str()))
            y = continuedHeading(context, context.text("dossier.schematicPage"));
        drawLines(writer, fontCourier, size, 56.0, y,
                  writer.wrap(fontCourier, size, context.text("dossier.schematicNone"), writer.width - 112.0), 13.5);
        return;
    }
    if (!startPage(context, wantsLandscape(list.bounds), "schema")) return;
    PageTransform transform;
    if (!fitDrawing(list.bounds, context.writer.width, context.writer.height, transform)) return;
    const LabelPlan texts(context.writer, transform, list, context.schematic, context.setup);
    context.referenceMarks = texts.marks;
    ItemPainter painter(context.writer, transform, texts);
    // List order is painting order: a white-filled ring hides only what was painted before it.
    for (std::size_t i = 0; i < list.items.size(); ++i) painter.paint(i, list.items[i]);
    // The limit is a growth of 2, the inverse of the 0.5 share. Crowding is reported only at or
    // below it, so a drawing gets at most one of the two warnings.
    if (texts.growth > 1.0 / legibleShare) {
        const Box& b = list.bounds;
        const std::string& separator = context.request.decimalSeparator;
        context.result.warnings.push_back(
            "le dessin du schéma (" + numberText(b.maxX - b.minX, 0, separator) + " × " +
            numberText(b.maxY - b.minY, 0, separator) +
            " unités) est trop étendu pour être lisible sur une page : ses symboles y sont illisibles, ses textes "
            "grossis " +
            numberText(texts.growth, 0, separator) + " fois pour rester lisibles");
    } else if (texts.crowded > 0) {
        context.result.warnings.push_back(
            "le dessin du schéma est trop serré : " + std::to_string(texts.crowded) +
            (texts.crowded == 1 ? " repère ou valeur n'y trouve pas de place libre à côté de son symbole"
                                : " repères ou valeurs n'y trouvent pas de place libre à côté de leur symbole"));
    }
}

}  // namespace vntl
