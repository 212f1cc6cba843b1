#include "engine/drawing/title_block_layout.h"

#include "engine/model/drawing_geometry.h"

#include <algorithm>
#include <cmath>

namespace vntl {

namespace {

constexpr double cellMargin = 0.5;     // inner margin of a cell
constexpr double captionSize = 0.65;   // cell labels
constexpr double captionShare = 0.45;  // of a cell's inner width, at most, for its label
constexpr double captionGap = 0.7;     // between a label and its value
constexpr double titleSize = 1.4;      // the title's value
constexpr double valueSize = 1.0;      // every other value
constexpr double producerSize = 0.7;
constexpr double producerWidth = 55.0;      // room for 130 characters
constexpr double zoneInset = 0.1;           // field zones keep clear of the rules
constexpr double placementGap = 3.0;        // free space kept around the cartouche
constexpr double segmentMargin = 0.1;       // thickness given to a stroke when testing the corner
constexpr double descriptionLine0 = 1.088;  // below the description row's top
constexpr double descriptionLine1 = 2.38;
constexpr int descriptionLines = 2;
const std::string ellipsis = "\xE2\x80\xA6";  // U+2026

constexpr double charWidth = 0.6;  // × size, per column, in the estimate

// The widths texts take as drawn: the renderer's measure, or the estimate in
// columns. Fitting and wrapping count in `units`: drawing units with a
// measure, columns without, so that the estimate cuts exactly where it
// always has.
class TextWidths {
public:
    TextWidths(const TextMeasure& measure, double size) : measure_(measure), size_(size) {}

    // The room a width in drawing units leaves, in units.
    double room(double width) const { return measure_ ? width : std::floor(width / (charWidth * size_) + 1e-9); }
    // The cluster starting at byte `at`: its end, its width in units.
    std::size_t cluster(const std::string& text, std::size_t at, double& units) const {
        int columns = 0;
        const std::size_t end = clusterEndAt(text, at, columns);
        units = measure_ ? measure_(text.substr(at, end - at), size_) : columns;
        return end;
    }
    double units(const std::string& text) const {
        return measure_ ? measure_(text, size_) : static_cast<double>(textColumns(text));
    }
    // A text's width in drawing units.
    double width(const std::string& text) const { return measure_ ? measure_(text, size_) : textWidth(text, size_); }

private:
    const TextMeasure& measure_;
    double size_;
};

// The longest start of the text, between whole clusters, whose units with
// those of the ellipsis stay within `room`, read only as far as the room
// reaches (a text of 80 kB costs no more than a short one); `fits` when the
// whole text does.
std::size_t headWithin(const std::string& text, const TextWidths& widths, double room, double ellipsisUnits,
                       bool& fits) {
    double used = 0.0;
    std::size_t head = 0;
    bool headFits = true;
    fits = true;
    for (std::size_t at = 0; at < text.size();) {
        double units = 0.0;
        const std::size_t end = widths.cluster(text, at, units);
        used += units;
        headFits = headFits && used + ellipsisUnits <= room;
        if (headFits) head = end;
        if (used > room) {
            fits = false;
            break;
        }
        at = end;
    }
    return head;
}

// The text when it fits the width; otherwise its head followed by "…" (or
// the ellipsis alone, or nothing, as room allows), with `cut` set.
std::string fitWithin(const std::string& text, double size, double width, const TextMeasure& measure, bool& cut) {
    const TextWidths widths(measure, size);
    const double room = widths.room(width);
    bool fits = false;
    const std::size_t head = headWithin(text, widths, room, widths.units(ellipsis), fits);
    cut = !fits;
    if (fits) return text;
    if (room <= 0.0 || widths.units(ellipsis) > room) return {};
    return text.substr(0, head) + ellipsis;
}

// A line break at byte `at`, "\r\n", "\r", "\n", U+2028 or U+2029: its length, 0 when none.
std::size_t lineBreakAt(const std::string& text, std::size_t at) {
    if (text[at] == '\n') return 1;
    if (text[at] == '\r') return text.compare(at, 2, "\r\n") == 0 ? 2 : 1;
    return text.compare(at, 3, "\xE2\x80\xA8") == 0 || text.compare(at, 3, "\xE2\x80\xA9") == 0 ? 3 : 0;
}

std::size_t nextLineBreak(const std::string& text, std::size_t from) {
    for (std::size_t at = from; at < text.size(); ++at)
        if (lineBreakAt(text, at) > 0) return at;
    return text.size();
}

// wrapText's algorithm in the units of `widths`: lines of at most
// `lineRoom`, the last shortened within `lastRoom` when text is left over.
std::vector<std::string> wrapWithin(const std::string& text, const TextWidths& widths, double lineRoom, double lastRoom,
                                    int maxLines, bool& truncated) {
    // Read only as far as the lines reach: a text of 80 kB costs no more than a short one.
    truncated = false;
    const size_t count = text.size();
    std::vector<std::string> lines;
    size_t i = 0;
    while (i < count && static_cast<int>(lines.size()) < maxLines) {
        while (i < count && text[i] == ' ') ++i;
        if (i >= count) break;
        // The text's own line ends at its next line break.
        const size_t lineEnd = nextLineBreak(text, i);
        // As many clusters as the line holds, one at least.
        size_t end = i;
        for (double used = 0.0; end < lineEnd;) {
            double units = 0.0;
            const size_t next = widths.cluster(text, end, units);
            if (end > i && used + units > lineRoom) break;
            used += units;
            end = next;
        }
        if (end < lineEnd) {
            // The character just past the window may be the space to break at:
            // a space alone, with no mark over it.
            for (size_t k = end; k > i; --k) {
                int columns = 0;
                if (text[k] == ' ' && clusterEndAt(text, k, columns) == k + 1) {
                    end = k;
                    break;
                }
            }
        }
        lines.push_back(text.substr(i, end - i));
        i = end < count ? end + lineBreakAt(text, end) : end;
    }
    // Blanks and line breaks left at the end are nothing cut.
    while (i < count && (text[i] == ' ' || lineBreakAt(text, i) > 0)) i += std::max<size_t>(lineBreakAt(text, i), 1);
    if (i < count && !lines.empty()) {
        truncated = true;
        // The last line's head that leaves room for the ellipsis.
        bool fits = false;
        const std::string& last = lines.back();
        lines.back() = last.substr(0, headWithin(last, widths, lastRoom, widths.units(ellipsis), fits)) + ellipsis;
    }
    return lines;
}

// A text item whose box is as wide as the text is drawn.
void addMeasuredText(DisplayList& list, int style, const std::string& text, double size, Vec2 anchor, int alignment,
                     const TextMeasure& measure) {
    DisplayItem& item = list.addText(style, text, size, anchor, alignment, -1);
    if (!measure) return;
    const double w = measure(text, size);
    item.box.minX = alignment == 1 ? anchor.x - w : alignment == 0 ? anchor.x - w / 2 : anchor.x;
    item.box.maxX = item.box.minX + w;
}

// The label at the cell's left; returns where the value starts.
double addCaption(DisplayList& list, double x0, double x1, double yc, const std::string& label,
                  const TextMeasure& measure) {
    bool cut = false;
    const std::string fitted = fitWithin(label, captionSize, (x1 - x0 - 2 * cellMargin) * captionShare, measure, cut);
    if (fitted.empty()) return x0 + cellMargin;
    addMeasuredText(list, DisplayItemStyle::TitleBlockCaption, fitted, captionSize, {x0 + cellMargin, yc}, -1, measure);
    return x0 + cellMargin + TextWidths(measure, captionSize).width(fitted) + captionGap;
}

void addFieldZone(DisplayList& list, int field, double x0, double ya, double x1, double yb) {
    HitZone& zone = list.hitZones.emplace_back();
    zone.titleBlockField = field;
    zone.box = {x0 + zoneInset, ya + zoneInset, x1 - zoneInset, yb - zoneInset};
}

// The value up to its first line break, with "…" when more than blanks follows it.
std::string firstLine(const std::string& value, bool& more) {
    const size_t end = nextLineBreak(value, 0);
    size_t rest = end;
    while (rest < value.size() && (value[rest] == ' ' || lineBreakAt(value, rest) > 0))
        rest += std::max<size_t>(lineBreakAt(value, rest), 1);
    more = rest < value.size();
    return end == value.size() ? value : value.substr(0, end) + (more ? ellipsis : std::string());
}

// A cell of one line of text; field -1 for the schematic name, which is no field.
// A line break ends what the cell shows.
void addCell(DisplayList& list, double x0, double x1, double ya, double yb, const std::string& label,
             const std::string& value, double size, int field, const TextMeasure& measure) {
    const double yc = (ya + yb) / 2;
    const double start = addCaption(list, x0, x1, yc, label, measure);
    bool more = false;
    bool cut = false;
    const std::string fitted = fitWithin(firstLine(value, more), size, x1 - cellMargin - start, measure, cut);
    cut = cut || more;
    if (!fitted.empty())
        addMeasuredText(list, DisplayItemStyle::TitleBlockValue, fitted, size, {start, yc}, -1, measure);
    if (field < 0) return;
    list.titleBlockTexts[static_cast<size_t>(field)] = value;
    list.titleBlockCut[static_cast<size_t>(field)] = cut;
    addFieldZone(list, field, x0, ya, x1, yb);
}

void addDescription(DisplayList& list, double left, double right, double ya, double yb, const std::string& label,
                    const std::string& value, const TextMeasure& measure) {
    const double start = addCaption(list, left, right, ya + descriptionLine0, label, measure);
    const TextWidths widths(measure, valueSize);
    const double room = widths.room(right - cellMargin - start);
    bool truncated = false;
    const auto lines =
        wrapWithin(value, widths, std::max(room, measure ? 0.0 : 1.0), room, descriptionLines, truncated);
    const double centres[descriptionLines] = {ya + descriptionLine0, ya + descriptionLine1};
    for (size_t i = 0; i < lines.size() && i < descriptionLines; ++i)
        addMeasuredText(list, DisplayItemStyle::TitleBlockValue, lines[i], valueSize, {start, centres[i]}, -1, measure);
    list.titleBlockTexts[1] = value;
    list.titleBlockCut[1] = truncated;
    addFieldZone(list, 1, left, ya, right, yb);
}

bool overlaps(const Box& a, const Box& zone) {
    return a.maxX > zone.minX && a.minX < zone.maxX && a.maxY > zone.minY && a.minY < zone.maxY;
}

bool itemOverlaps(const DisplayItem& item, const Box& zone) {
    switch (item.kind) {
        case DisplayItemKind::Rectangle:
        case DisplayItemKind::Text:
            return overlaps(item.box, zone);
        case DisplayItemKind::Circle: {
            const Vec2 c = item.centre;
            const double r = item.radius;
            return overlaps({c.x - r, c.y - r, c.x + r, c.y + r}, zone);
        }
        default:
            // Segment by segment, so that a long wire only counts where it runs.
            for (size_t i = 0; i < item.points.size(); ++i) {
                const Vec2 a = item.points[i];
                const Vec2 b = i + 1 < item.points.size() ? item.points[i + 1] : a;
                if (overlaps(growBox(boundingBox({a, b}), segmentMargin), zone)) return true;
            }
            return false;
    }
}

}  // namespace

Box layoutTitleBlock(DisplayList& list, double right, double top, const TitleBlockTexts& texts,
                     const TextMeasure& measure) {
    const double left = right - titleBlockWidth;
    const double y[8] = {top,        top + 3,    top + 6.4,  top + 8.4,
                         top + 10.4, top + 12.4, top + 14.4, top + titleBlockHeight};
    const double middle = left + 28;   // author | company, created | revised
    const double narrow = right - 16;  // schematic | revision

    auto line = [&](std::vector<Vec2> points) {
        list.addPolyline(DisplayItemStyle::TitleBlockLine, std::move(points), -1);
    };
    line({{left, y[0]}, {right, y[0]}, {right, y[7]}, {left, y[7]}, {left, y[0]}});
    for (int k = 1; k <= 6; ++k) line({{left, y[k]}, {right, y[k]}});
    line({{middle, y[2]}, {middle, y[3]}});
    line({{narrow, y[4]}, {narrow, y[5]}});
    line({{middle, y[5]}, {middle, y[6]}});

    list.titleBlockTexts.assign(titleBlockFieldCount, std::string());
    list.titleBlockCut.assign(titleBlockFieldCount, false);

    const auto& v = texts.values;
    const auto& l = texts.labels;
    addCell(list, left, right, y[0], y[1], l[0], v[0], titleSize, 0, measure);
    addDescription(list, left, right, y[1], y[2], l[1], v[1], measure);
    addCell(list, left, middle, y[2], y[3], l[2], v[2], valueSize, 2, measure);
    addCell(list, middle, right, y[2], y[3], l[3], v[3], valueSize, 3, measure);
    addCell(list, left, right, y[3], y[4], l[4], v[4], valueSize, 4, measure);
    addCell(list, left, narrow, y[4], y[5], texts.schematicLabel, texts.schematicName, valueSize, -1, measure);
    addCell(list, narrow, right, y[4], y[5], l[5], v[5], valueSize, 5, measure);
    addCell(list, left, middle, y[5], y[6], texts.createdLabel, texts.created, valueSize, 6, measure);
    addCell(list, middle, right, y[5], y[6], texts.revisedLabel, texts.revised, valueSize, 7, measure);

    // Always present, even empty, so that renderers find the bottom row.
    bool cut = false;
    const std::string producer = fitWithin(texts.producer, producerSize, producerWidth, measure, cut);
    addMeasuredText(list, DisplayItemStyle::TitleBlockProducer, producer, producerSize,
                    {right - cellMargin, (y[6] + y[7]) / 2}, 1, measure);

    list.titleBlockBox = {left, top, right, top + titleBlockHeight};
    return list.titleBlockBox;
}

Box placeTitleBlock(DisplayList& list, const Box& drawingBounds, const TitleBlockTexts& texts,
                    const TextMeasure& measure) {
    const Box& b = drawingBounds;
    const double needW = titleBlockWidth + placementGap;
    const double needH = titleBlockHeight + placementGap;
    bool inside = false;
    if (b.maxX - b.minX >= needW && b.maxY - b.minY >= needH) {
        const Box zone{b.maxX - needW, b.maxY - needH, b.maxX + placementGap, b.maxY + placementGap};
        inside = std::none_of(list.items.begin(), list.items.end(),
                              [&](const DisplayItem& item) { return itemOverlaps(item, zone); });
    }
    list.titleBlockInside = inside;
    const double top = inside ? b.maxY - titleBlockHeight : b.maxY + placementGap;
    return b.unite(layoutTitleBlock(list, b.maxX, top, texts, measure));
}

std::vector<std::string> wrapText(const std::string& text, int maxColumns, int maxLines, bool& truncated) {
    const TextMeasure estimate;
    return wrapWithin(text, TextWidths(estimate, valueSize), std::max(maxColumns, 1), maxColumns, maxLines, truncated);
}

}  // namespace vntl
