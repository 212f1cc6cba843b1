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

// The label at the cell's left; returns where the value starts.
double addCaption(DisplayList& list, double x0, double x1, double yc, const std::string& label) {
    bool cut = false;
    const std::string fitted = fitText(label, captionSize, (x1 - x0 - 2 * cellMargin) * captionShare, cut);
    if (fitted.empty()) return x0 + cellMargin;
    list.addText(DisplayItemStyle::TitleBlockCaption, fitted, captionSize, {x0 + cellMargin, yc}, -1, -1);
    return x0 + cellMargin + textWidth(fitted, captionSize) + captionGap;
}

void addFieldZone(DisplayList& list, int field, double x0, double ya, double x1, double yb) {
    HitZone& zone = list.hitZones.emplace_back();
    zone.titleBlockField = field;
    zone.box = {x0 + zoneInset, ya + zoneInset, x1 - zoneInset, yb - zoneInset};
}

// The value up to its first line break, with "…" when more than blanks follows it.
std::string firstLine(const std::string& value, bool& more) {
    const size_t end = value.find_first_of("\r\n");
    more = end != std::string::npos && value.find_first_not_of(" \r\n", end) != std::string::npos;
    return end == std::string::npos ? value : value.substr(0, end) + (more ? ellipsis : std::string());
}

// A cell of one line of text; field -1 for the schematic name, which is no field.
// A line break ends what the cell shows.
void addCell(DisplayList& list, double x0, double x1, double ya, double yb, const std::string& label,
             const std::string& value, double size, int field) {
    const double yc = (ya + yb) / 2;
    const double start = addCaption(list, x0, x1, yc, label);
    bool more = false;
    bool cut = false;
    const std::string fitted = fitText(firstLine(value, more), size, x1 - cellMargin - start, cut);
    cut = cut || more;
    if (!fitted.empty()) list.addText(DisplayItemStyle::TitleBlockValue, fitted, size, {start, yc}, -1, -1);
    if (field < 0) return;
    list.titleBlockTexts[static_cast<size_t>(field)] = value;
    list.titleBlockCut[static_cast<size_t>(field)] = cut;
    addFieldZone(list, field, x0, ya, x1, yb);
}

void addDescription(DisplayList& list, double left, double right, double ya, double yb, const std::string& label,
                    const std::string& value) {
    const double start = addCaption(list, left, right, ya + descriptionLine0, label);
    const int maxColumns = static_cast<int>(std::floor((right - cellMargin - start) / (0.6 * valueSize) + 1e-9));
    bool truncated = false;
    const auto lines = wrapText(value, maxColumns, descriptionLines, truncated);
    const double centres[descriptionLines] = {ya + descriptionLine0, ya + descriptionLine1};
    for (size_t i = 0; i < lines.size() && i < descriptionLines; ++i)
        list.addText(DisplayItemStyle::TitleBlockValue, lines[i], valueSize, {start, centres[i]}, -1, -1);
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

Box layoutTitleBlock(DisplayList& list, double right, double top, const TitleBlockTexts& texts) {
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
    addCell(list, left, right, y[0], y[1], l[0], v[0], titleSize, 0);
    addDescription(list, left, right, y[1], y[2], l[1], v[1]);
    addCell(list, left, middle, y[2], y[3], l[2], v[2], valueSize, 2);
    addCell(list, middle, right, y[2], y[3], l[3], v[3], valueSize, 3);
    addCell(list, left, right, y[3], y[4], l[4], v[4], valueSize, 4);
    addCell(list, left, narrow, y[4], y[5], texts.schematicLabel, texts.schematicName, valueSize, -1);
    addCell(list, narrow, right, y[4], y[5], l[5], v[5], valueSize, 5);
    addCell(list, left, middle, y[5], y[6], texts.createdLabel, texts.created, valueSize, 6);
    addCell(list, middle, right, y[5], y[6], texts.revisedLabel, texts.revised, valueSize, 7);

    // Always present, even empty, so that renderers find the bottom row.
    bool cut = false;
    const std::string producer = fitText(texts.producer, producerSize, producerWidth, cut);
    list.addText(DisplayItemStyle::TitleBlockProducer, producer, producerSize, {right - cellMargin, (y[6] + y[7]) / 2},
                 1, -1);

    list.titleBlockBox = {left, top, right, top + titleBlockHeight};
    return list.titleBlockBox;
}

Box placeTitleBlock(DisplayList& list, const Box& drawingBounds, const TitleBlockTexts& texts) {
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
    return b.unite(layoutTitleBlock(list, b.maxX, top, texts));
}

std::vector<std::string> wrapText(const std::string& text, int maxColumns, int maxLines, bool& truncated) {
    // Read only as far as the lines reach: a text of 80 kB costs no more than a short one.
    truncated = false;
    const size_t count = text.size();
    const int width = std::max(maxColumns, 1);
    const auto isBreak = [&](size_t at) { return text[at] == '\n' || text[at] == '\r'; };
    int columns = 0;
    std::vector<std::string> lines;
    size_t i = 0;
    while (i < count && static_cast<int>(lines.size()) < maxLines) {
        while (i < count && text[i] == ' ') ++i;
        if (i >= count) break;
        // The text's own line ends at its next line break.
        const size_t lineEnd = std::min(text.find_first_of("\r\n", i), count);
        // As many characters as the columns hold, one at least.
        size_t end = i;
        for (int used = 0; end < lineEnd;) {
            const size_t next = clusterEndAt(text, end, columns);
            if (end > i && used + columns > width) break;
            used += columns;
            end = next;
        }
        if (end < lineEnd) {
            // The character just past the window may be the space to break at:
            // a space alone, with no mark over it.
            for (size_t k = end; k > i; --k) {
                if (text[k] == ' ' && clusterEndAt(text, k, columns) == k + 1) {
                    end = k;
                    break;
                }
            }
        }
        lines.push_back(text.substr(i, end - i));
        i = end < count && isBreak(end) ? end + (text.compare(end, 2, "\r\n") == 0 ? 2 : 1) : end;
    }
    // Blanks and line breaks left at the end are nothing cut.
    while (i < count && (text[i] == ' ' || isBreak(i))) ++i;
    if (i < count && !lines.empty()) {
        truncated = true;
        // The last line's head that leaves a column for the ellipsis.
        const std::string& last = lines.back();
        size_t head = 0;
        for (int used = 0; head < last.size();) {
            const size_t next = clusterEndAt(last, head, columns);
            used += columns;
            if (used > maxColumns - 1) break;
            head = next;
        }
        lines.back() = last.substr(0, head) + ellipsis;
    }
    return lines;
}

}  // namespace vntl
