/*
 * Fills the display list with primitives and answers geometric questions about the result. The add
 * functions append an item and compute a text's box at once, because label placement relies on
 * that box later. Hit testing works on the zones alone, while ownerShapes and anchoredSide work on
 * the items: the first gathers a box per component, and the second compares a label with it.
 */
#include "engine/drawing/display_list.h"

#include "engine/model/drawing_geometry.h"

#include <algorithm>

namespace vntl {

namespace {

bool inside(const Box& box, Vec2 p) {
    return p.x >= box.minX && p.x <= box.maxX && p.y >= box.minY && p.y <= box.maxY;
}

// The zone's box is tried first, then a square of half-side `tolerance` around the point is tested
// against each segment, so the thin line can be hit from close by.
bool hitsWire(const HitZone& zone, Vec2 p, double tolerance) {
    if (inside(growBox(zone.box, tolerance), p)) return true;
    const Box square{p.x - tolerance, p.y - tolerance, p.x + tolerance, p.y + tolerance};
    for (const auto& [a, b] : zone.segments)
        if (segmentHitsBox(a, b, square)) return true;
    return false;
}

}  // namespace

Box growBox(const Box& box, double margin) {
    return {box.minX - margin, box.minY - margin, box.maxX + margin, box.maxY + margin};
}

DisplayItem& DisplayList::addItem(int kind, int style) {
    DisplayItem& item = items.emplace_back();
    item.kind = kind;
    item.style = style;
    return item;
}

DisplayItem& DisplayList::addPolyline(int style, std::vector<Vec2> points, int owner) {
    DisplayItem& item = addItem(DisplayItemKind::Polyline, style);
    item.points = std::move(points);
    item.owner = owner;
    return item;
}

DisplayItem& DisplayList::addText(int style, const std::string& text, double size, Vec2 anchor, int alignment,
                                  int owner) {
    DisplayItem& item = addItem(DisplayItemKind::Text, style);
    item.text = text;
    item.textSize = size;
    item.alignment = alignment;
    item.owner = owner;
    const double w = textWidth(text, size);
    // With the anchor at x = 10 and a width of 6, the box spans 4 to 10 for alignment 1, 7 to 13
    // for 0 and 10 to 16 for -1.
    const double minX = alignment == 1 ? anchor.x - w : alignment == 0 ? anchor.x - w / 2 : anchor.x;
    item.box = {minX, anchor.y - size / 2, minX + w, anchor.y + size / 2};
    return item;
}

// One pass per sort of zone sets the priority; within a pass the first match in list order wins.
int DisplayList::hitTest(Vec2 point, double tolerance) const {
    const int count = static_cast<int>(hitZones.size());
    for (int i = 0; i < count; ++i)
        if (hitZones[i].position > 0 && inside(hitZones[i].box, point)) return i;
    for (int i = 0; i < count; ++i)
        if (hitZones[i].wire >= 0 && hitsWire(hitZones[i], point, tolerance)) return i;
    for (int i = 0; i < count; ++i)
        if (hitZones[i].component >= 0 && hitZones[i].position < 0 && inside(hitZones[i].box, point)) return i;
    for (int i = 0; i < count; ++i)
        if (hitZones[i].titleBlockField >= 0 && inside(hitZones[i].box, point)) return i;
    return -1;
}

std::vector<Box> ownerShapes(const std::vector<DisplayItem>& items) {
    std::vector<Box> boxes;
    std::vector<bool> seen;
    // The list grows to the highest owner met, so it can be shorter than the component list and
    // callers must check the index. `seen` lets the first shape set the box instead of stretching
    // a default one.
    auto extend = [&](int owner, const Vec2& low, const Vec2& high) {
        const auto i = static_cast<std::size_t>(owner);
        if (i >= boxes.size()) {
            boxes.resize(i + 1);
            seen.resize(i + 1, false);
        }
        Box& box = boxes[i];
        box = seen[i] ? Box{std::min(box.minX, low.x), std::min(box.minY, low.y), std::max(box.maxX, high.x),
                            std::max(box.maxY, high.y)}
                      : Box{low.x, low.y, high.x, high.y};
        seen[i] = true;
    };
    // Blanked after the loop, since further shapes of the same switch would fill the box again.
    std::vector<int> switches;
    for (const DisplayItem& item : items) {
        if (item.owner < 0 || item.kind == DisplayItemKind::Text) continue;
        if (item.style == DisplayItemStyle::SwitchCommon) switches.push_back(item.owner);
        if (item.kind == DisplayItemKind::Circle)
            extend(item.owner, {item.centre.x - item.radius, item.centre.y - item.radius},
                   {item.centre.x + item.radius, item.centre.y + item.radius});
        else if (item.kind == DisplayItemKind::Rectangle)
            extend(item.owner, {item.box.minX, item.box.minY}, {item.box.maxX, item.box.maxY});
        else
            for (const Vec2& p : item.points) extend(item.owner, p, p);
    }
    // A switch's reference stands by its common, inside the span of its
    // contacts, placed by its own alignment: it keeps that.
    for (const int owner : switches) boxes[static_cast<std::size_t>(owner)] = Box{};
    return boxes;
}

int anchoredSide(const DisplayItem& text, const Box& shapes) {
    if (shapes.minX == 0.0 && shapes.maxX == 0.0 && shapes.minY == 0.0 && shapes.maxY == 0.0) return text.alignment;
    // By the shapes' middle, not their ends: a label set beside a body
    // still overlaps the lead that runs on to its pin.
    const double middle = (shapes.minX + shapes.maxX) / 2.0;
    // For shapes from 0 to 10 the middle is 5: a text from 1 to 4 gives 1, from 6 to 9 gives -1,
    // from 3 to 7 gives 0.
    if (text.box.maxX <= middle + 1e-9) return 1;
    if (text.box.minX >= middle - 1e-9) return -1;
    return 0;
}

}  // namespace vntl
