#include "dossier/schematic_page.h"

#include "dossier/dossier_text.h"
#include "engine/drawing/schematic_layout.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <string>

namespace vntl {

namespace {

constexpr double sideMargin = 28.0;
constexpr double topMargin = 28.0;
constexpr double bottomMargin = 48.0;  // the footer's room
constexpr double thinnestLine = 0.3;   // points
constexpr double dashOn = 0.6;         // drawing units
constexpr double dashOff = 0.5;
constexpr double textBaselineDrop = 0.35;  // of the text size, below the middle of its box
// The smallest text a drawn label keeps, in points: a drawing too large for
// the page at its own proportions still names its parts (as 5-point print,
// the size of a component's own markings).
constexpr double readableTextSize = 5.0;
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

bool isCartoucheText(const DisplayItem& item) {
    return item.style == St::TitleBlockCaption || item.style == St::TitleBlockValue ||
           item.style == St::TitleBlockProducer;
}

int fontOf(const DisplayItem& item) {
    return item.style == St::RefText || item.emphasis ? fontPlexMonoMedium : fontPlexMono;
}

// A text as it goes on the page: what is drawn, from where, how large.
struct PlacedText {
    std::string text;
    double x = 0.0;  // left end
    double baseline = 0.0;
    double size = 0.0;
    bool grown = false;  // drawn larger than its drawing's scale
    Box box;             // on the page, from the top
};

// Where each text of the drawing goes. A label never drawn smaller than
// readableTextSize grows about its anchor (its alignment kept); a part's
// label, whose whole text is in the parts list or the switches table, is
// shortened with "…" where it would cover another text, the shortest
// placed first so that the long one gives way.
class TextPlan {
public:
    TextPlan(PdfPageWriter& writer, const PageTransform& t, const DisplayList& list)
        : writer(writer), t(t), shapes(ownerShapes(list.items)) {
        std::vector<std::size_t> fixed, yielding;
        for (std::size_t i = 0; i < list.items.size(); ++i) {
            const DisplayItem& item = list.items[i];
            if (item.kind != DisplayItemKind::Text || item.text.empty()) continue;
            placed.emplace(i, place(item, item.text));
            const bool partLabel = item.owner >= 0 && (item.style == St::RefText || item.style == St::ValueText ||
                                                       item.style == St::AltValueText);
            (partLabel ? yielding : fixed).push_back(i);
        }
        std::stable_sort(yielding.begin(), yielding.end(), [&](std::size_t a, std::size_t b) {
            return width(placed.at(a).box) < width(placed.at(b).box);
        });
        std::vector<Box> taken;
        for (const std::size_t i : fixed) {
            // Grown, the other texts step aside from each other too (a node's
            // name beside its terminal's, a switch's position numbers).
            PlacedText& text = placed.at(i);
            if (covers(text.box, taken)) text = moved(text, taken);
            taken.push_back(text.box);
        }
        for (const std::size_t i : yielding) {
            PlacedText& text = placed.at(i);
            if (covers(text.box, taken)) text = moved(text, taken);
            if (covers(text.box, taken)) text = shortened(list.items[i], taken);
            if (!text.text.empty()) taken.push_back(text.box);
        }
    }

    const PlacedText* at(std::size_t item) const {
        const auto found = placed.find(item);
        return found != placed.end() ? &found->second : nullptr;
    }
    // The largest factor by which a label of the drawing had to grow.
    double growth = 1.0;

private:
    PdfPageWriter& writer;
    const PageTransform& t;
    std::map<std::size_t, PlacedText> placed;
    std::vector<Box> shapes;  // per part, what its label grows away from

    static double width(const Box& box) { return box.maxX - box.minX; }

    // Lines set one under the other only meet; side by side, two texts keep
    // a gap, so that "10k" and "R4…" do not read as one word.
    static bool covers(const Box& box, const std::vector<Box>& taken) {
        constexpr double touch = 0.01;  // points
        constexpr double gap = 3.0;     // points, between texts on one line: half a character
        return std::any_of(taken.begin(), taken.end(), [&](const Box& other) {
            return box.minX < other.maxX + gap && other.minX < box.maxX + gap && box.minY < other.maxY - touch &&
                   other.minY < box.maxY - touch;
        });
    }

    PlacedText place(const DisplayItem& item, const std::string& text) {
        PlacedText placedText;
        placedText.text = text;
        const double natural = item.textSize * t.scale;
        placedText.size = natural;
        if (!isCartoucheText(item) && natural < readableTextSize && natural > 0.0) {
            placedText.size = readableTextSize;
            placedText.grown = true;
            growth = std::max(growth, readableTextSize / natural);
        }
        const double size = placedText.size;
        const double w = writer.textWidth(fontOf(item), size, text, 0.0);
        const double middle = t.y((item.box.minY + item.box.maxY) / 2.0);
        // Grown or measured, a text keeps the end its alignment anchors.
        const double left = t.x(item.box.minX), right = t.x(item.box.maxX);
        const auto owner = static_cast<std::size_t>(item.owner);
        const int side =
            item.owner >= 0 ? anchoredSide(item, owner < shapes.size() ? shapes[owner] : Box{}) : item.alignment;
        placedText.x = side > 0 ? right - w : side == 0 ? (left + right - w) / 2.0 : left;
        // A grown label at the drawing's edge moves in rather than off the page.
        if (!isCartoucheText(item)) {
            placedText.x = std::min(placedText.x, writer.width - sideMargin - w);
            placedText.x = std::max(placedText.x, sideMargin);
        }
        placedText.baseline = middle + textBaselineDrop * size;
        placedText.box = {placedText.x, middle - size / 2.0, placedText.x + w, middle + size / 2.0};
        return placedText;
    }

    // A label grown beyond its drawing's scale stands clear of its
    // neighbours a line or two above or below, where it covers nothing;
    // as drawn, when it covers something wherever it goes.
    PlacedText moved(const PlacedText& text, const std::vector<Box>& taken) const {
        if (!text.grown) return text;
        for (int lines = 1; lines <= 3; ++lines)
            for (const int direction : {-1, 1}) {
                PlacedText candidate = text;
                const double shift = direction * lines * text.size;
                candidate.baseline += shift;
                candidate.box.minY += shift;
                candidate.box.maxY += shift;
                if (!covers(candidate.box, taken)) return candidate;
            }
        return text;
    }

    // The longest start of the label, with "…", that covers nothing taken;
    // nothing at all when not even that fits.
    PlacedText shortened(const DisplayItem& item, const std::vector<Box>& taken) {
        const int font = fontOf(item);
        PlacedText best = place(item, "");
        double low = 0.0, high = width(place(item, item.text).box);
        for (int step = 0; step < 24 && high - low > 0.05; ++step) {
            const double room = (low + high) / 2.0;
            const std::string cut = writer.fitText(font, place(item, item.text).size, item.text, room);
            const PlacedText candidate = place(item, cut);
            if (!cut.empty() && !covers(candidate.box, taken)) {
                best = candidate;
                low = room;
            } else {
                high = room;
            }
        }
        return best;
    }
};

// Draws display items on a page in PDF coordinates (y up from the bottom).
class ItemPainter {
public:
    ItemPainter(PdfPageWriter& writer, const PageTransform& transform, const TextPlan& texts)
        : writer(writer), page(writer.page), t(transform), texts(texts) {}

    void paint(std::size_t index, const DisplayItem& item) {
        if (item.kind == DisplayItemKind::Text) {
            text(index, item);
            return;
        }
        paint(item);
    }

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
    const TextPlan& texts;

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
    const TextPlan texts(context.writer, transform, list);
    ItemPainter painter(context.writer, transform, texts);
    for (std::size_t i = 0; i < list.items.size(); ++i) painter.paint(i, list.items[i]);
    if (texts.growth > 1.0 / legibleShare) {
        const Box& b = list.bounds;
        const std::string& separator = context.request.decimalSeparator;
        context.result.warnings.push_back(
            "le dessin du schéma (" + numberText(b.maxX - b.minX, 0, separator) + " × " +
            numberText(b.maxY - b.minY, 0, separator) +
            " unités) est trop étendu pour être lisible sur une page : ses symboles y sont illisibles, ses textes "
            "grossis " +
            numberText(texts.growth, 0, separator) + " fois pour rester lisibles");
    }
}

}  // namespace vntl
