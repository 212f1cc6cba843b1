/*
 * Appends the drawing of one placed symbol to a display list, as strokes, labels, marks and hit
 * zones. drawSymbol works out the geometry and picks a path: a switch with its contacts and lever,
 * a switch reduced to wiring, or a two-terminal part or pot with its value labels. All paths read
 * the layout context, whose service flags, live contacts, effective positions and flood result
 * must be filled in before the call. Zones of switch positions go straight into the list, while
 * zones of whole components are collected in a separate vector for the caller.
 */
#include "engine/drawing/symbol_drawing.h"

#include "engine/model/drawing_geometry.h"
#include "engine/model/edit_operations.h"
#include "engine/model/series.h"
#include "engine/model/symbol_geometry.h"
#include "engine/model/value_text.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace vntl {

namespace {

constexpr double contactRadius = 0.3;
constexpr double commonRadius = 0.22;
constexpr double positionBoxSize = 0.8;
constexpr double positionBoxOffset = 1.15;  // from the contact to the box centre
constexpr double positionZoneMargin = 0.15;
constexpr double numberSize = 0.9;         // document-mode position numbers
constexpr double labelGap = 0.25;          // between a body and a label above or below it
constexpr double labelSideGap = 0.4;       // between a body and a label beside it
// Matches the outer edge of a position's hit zone: 1.15 to the box centre, plus 0.8 / 2, plus the
// 0.15 margin, gives 1.7. Change it together with those three.
constexpr double clearOfBoxes = 1.7;       // right-hand labels keep clear of a switch's position boxes
constexpr double switchRefGap = 0.8;       // a switch reference beside its common
constexpr double altValueScale = 0.8;      // the alternate value's size, × the label size
constexpr double lineStep = 1.2;           // between stacked labels, × the label size
constexpr double valueTolerance = 1e-12;   // relative, for "edited"
constexpr double windingTolerance = 1e-9;  // ohm

// The sign is tested before the cast, because a negative index would turn into a huge size_t. A
// list that is empty or too short is valid input and yields the fallback.
template <typename T>
T entryOr(const std::vector<T>& list, int index, T fallback) {
    return index >= 0 && static_cast<size_t>(index) < list.size() ? list[static_cast<size_t>(index)] : fallback;
}

// A missing flag reads as false, so a contact beyond the end of a list is neither disabled nor
// live.
bool bitAt(const std::vector<bool>& bits, size_t index) {
    return index < bits.size() && bits[index];
}

// Goes from the component to its control and from there to the control's slot. Returns -1 when the
// component has no control or the control index is out of range.
int switchSlotOf(const Schematic& schematic, int component) {
    const int control = entryOr(schematic.controlOfComponent, component, -1);
    if (control < 0 || static_cast<size_t>(control) >= schematic.controls.size()) return -1;
    return schematic.controls[static_cast<size_t>(control)].slot;
}

Vec2 minus(Vec2 a, Vec2 b) {
    return {a.x - b.x, a.y - b.y};
}

// The lever stops short of the contact ring so that the ring stays readable.
std::vector<Vec2> leverPoints(Vec2 common, Vec2 contact) {
    const Vec2 d = minus(contact, common);
    const double length = std::hypot(d.x, d.y);
    // Coinciding points would divide by zero below. Otherwise the end is pulled back along the
    // lever: from (0, 0) to a contact at (3, 4) the length is 5 and the lever ends at (2.82,
    // 3.76).
    if (length <= 0.0) return {common, contact};
    return {common, {contact.x - contactRadius * d.x / length, contact.y - contactRadius * d.y / length}};
}

// One line of text beside a part. Each label has its own size because the alternate value is set
// smaller than the others.
struct Label {
    int style;
    std::string text;
    double size;
    bool edited = false;
    bool emphasis = false;
};

// The x of a pin that is also some switch's contact (the last one found), so
// that right-hand labels clear that switch's position boxes; NaN when none.
double pinOnContactX(const Schematic& schematic, const Component& part) {
    double x = std::nan("");
    for (int pin : part.pins)
        for (const Component& other : schematic.components) {
            // Scans every switch for every pin, and a later match overwrites an earlier one. The
            // test for a non-negative contact also keeps the index into the points from going
            // negative.
            if (other.kind != ComponentKind::Switch) continue;
            for (int contact : other.positions)
                if (contact >= 0 && contact == pin) x = schematic.points[static_cast<size_t>(pin)].x;
        }
    return x;
}

// Stacks the labels around the body box g in the order given, on the side the symbol asks for.
// Texts are anchored at their left end, so centred or left-hand labels subtract their own measured
// width. Line spacing comes from the common text size, even for the smaller alternate value.
void placeLabels(DisplayList& list, const LayoutContext& ctx, const DrawingSymbol& symbol, const Component& part,
                 const Box& g, const std::vector<Label>& labels, int owner, bool out) {
    const double size = ctx.textSize;
    const double step = lineStep * size;
    const double cx = (g.minX + g.maxX) / 2;
    const double cy = (g.minY + g.maxY) / 2;
    const double n = static_cast<double>(labels.size());
    // A symbol turned by a quarter has its leads above and below, so split labels go to its left
    // and right instead.
    const bool across = symbol.rotation == 90 || symbol.rotation == 270;
    double rightX = g.maxX + labelSideGap;
    if (symbol.labels == "right") {
        const double pinX = pinOnContactX(ctx.schematic, part);
        // The labels move right only if the box would otherwise bring them too close: with a pin
        // at x = 10 they start at 11.7 or further.
        if (!std::isnan(pinX)) rightX = std::max(rightX, pinX + clearOfBoxes);
    }
    for (size_t i = 0; i < labels.size(); ++i) {
        const Label& label = labels[i];
        const double j = static_cast<double>(i + 1);
        const double w = textWidth(label.text, label.size);
        Vec2 at;
        if (symbol.labels == "split" && !across) {
            // The first label stands alone above the body and the rest run downwards below it. The
            // second label has j = 2, hence no extra step.
            at = i == 0 ? Vec2{cx - w / 2, g.minY - labelGap - size / 2}
                        : Vec2{cx - w / 2, g.maxY + labelGap + size / 2 + (j - 2) * step};
        } else if (symbol.labels == "split") {
            // The first label is at the left; the others are centred vertically at the right. With
            // three labels in all, the two on the right sit half a step above and below the
            // middle.
            at = i == 0 ? Vec2{g.minX - labelSideGap - w, cy}
                        : Vec2{g.maxX + labelSideGap, cy + (j - 2 - (n - 2) / 2) * step};
        } else if (symbol.labels == "above") {
            // Counts back from the last label, which sits nearest the body. Three labels are
            // raised by 2, 1 and 0 steps, so reading order stays top to bottom.
            at = {cx - w / 2, g.minY - labelGap - size / 2 - (n - j) * step};
        } else if (symbol.labels == "below") {
            at = {cx - w / 2, g.maxY + labelGap + size / 2 + (j - 1) * step};
        } else if (symbol.labels == "right") {
            // Centres the stack on the body: three labels get offsets of -1, 0 and 1 step.
            at = {rightX, cy + (j - 1 - (n - 1) / 2) * step};
        } else {
            at = {g.minX - labelSideGap - w, cy + (j - 1 - (n - 1) / 2) * step};
        }
        DisplayItem& item = list.addText(label.style, label.text, label.size, at, -1, owner);
        item.inactive = out;
        item.edited = label.edited;
        item.emphasis = label.emphasis;
    }
}

// Draws everything that is not a switch: the body by kind, then the labels, then a hit zone over
// both. Parts out of service are still drawn, but marked inactive.
void drawPart(DisplayList& list, LayoutContext& ctx, const DrawingSymbol& symbol, int c, const Box& box,
              std::vector<HitZone>& componentZones) {
    const Schematic& schematic = ctx.schematic;
    const Setup& setup = ctx.setup;
    const DrawingOptions& options = ctx.options;
    const Component& part = schematic.components[static_cast<size_t>(c)];
    // A component without an entry in ctx.counted is drawn as out of service, so the list must
    // already hold a flag for each part.
    const bool out = !bitAt(ctx.counted, static_cast<size_t>(c));
    const double s = options.symbolSize;
    const double h = 0.45 * s;

    // Shapes below are written in the symbol's own units, with the leads running along y = 0 from
    // x = 0 to 4, or to 6 for an inductor. symbolPoint turns them into drawing coordinates.
    auto local = [&](double x, double y) { return symbolPoint(symbol, x, y); };
    auto stroke = [&](std::vector<Vec2> points) {
        list.addPolyline(DisplayItemStyle::Symbol, std::move(points), c).inactive = out;
    };
    auto resistorStrokes = [&] {
        // Half the body's length. The cap leaves a lead of at least 0.5 at each end however large
        // the symbol size; at size 1 the body spans 2 ± 1.
        const double m = std::min(1.5, s);
        stroke({local(0, 0), local(2 - m, 0)});
        stroke({local(2 + m, 0), local(4, 0)});
        stroke({local(2 - m, -h), local(2 + m, -h), local(2 + m, h), local(2 - m, h), local(2 - m, -h)});
    };
    switch (part.kind) {
        case ComponentKind::Resistor:
            resistorStrokes();
            break;
        case ComponentKind::Capacitor: {
            const double p = 0.7 * std::min(1.1, s);
            const double gap = 0.2 * s;
            stroke({local(0, 0), local(2 - gap, 0)});
            stroke({local(2 + gap, 0), local(4, 0)});
            stroke({local(2 - gap, -p), local(2 - gap, p)});
            stroke({local(2 + gap, -p), local(2 + gap, p)});
            break;
        }
        case ComponentKind::Inductor: {
            // Width of one arc. Four of them fill the span between the leads exactly: at size 1
            // they start at 1, 2, 3 and 4 and end at 5, where the right lead begins.
            const double k = std::min(1.15, s);
            stroke({local(0, 0), local(3 - 2 * k, 0)});
            stroke({local(3 + 2 * k, 0), local(6, 0)});
            std::vector<Vec2> winding;
            for (int j = 0; j < 4; ++j) arcPoints(winding, symbol, 3 - 2 * k + j * k, k / 2);
            stroke(std::move(winding));
            break;
        }
        case ComponentKind::Pot: {
            resistorStrokes();
            // The stem stops inside the arrowhead, 0.1 short of its base, so the tip stays sharp.
            // At size 1 the stem ends at 1.0, the base lies at 1.1 and the tip at 0.5, just clear
            // of the body at 0.45.
            stroke({local(2, 2), local(2, h + 0.55)});
            DisplayItem& arrow = list.addItem(DisplayItemKind::Polygon, DisplayItemStyle::Symbol);
            arrow.points = {local(2, h + 0.05), local(1.7, h + 0.65), local(2.3, h + 0.65)};
            arrow.filled = true;
            arrow.owner = c;
            arrow.inactive = out;
            // A wiper tied to an end gets its link drawn around the body, from the wiper pin to
            // pin 2 at the right or pin 0 at the left.
            const int tied = wiperTiedEnd(part);
            if (tied == 2) stroke({local(2, 2), local(4, 2), local(4, 0)});
            if (tied == 0) stroke({local(2, 2), local(0, 2), local(0, 0)});
            break;
        }
        default:
            break;
    }

    // The setup's values win; a setup list too short to cover this part falls back to the value
    // stored in the schematic.
    const double v = entryOr(setup.values, c, part.value);
    const Taper t = entryOr(setup.tapers, c, part.taper);
    const double r = entryOr(setup.dcr, c, part.dcr);
    const std::string& sep = options.decimalSeparator;
    std::string valueLabel = valueText(part, v, t, sep);
    std::string alternate;
    const PreferredSeries series = options.series.forKind(part.kind);
    if (!options.documentMode && !isOnSeries(v, series)) {
        const double snapped = snapToSeries(v, series, valueRange(part.kind));
        Component plain = part;  // a pot's alternate carries no taper word
        if (plain.kind == ComponentKind::Pot) plain.kind = ComponentKind::Resistor;
        // Series mode only swaps which value leads. The asterisk stays with the off-series value v
        // in both cases, and the snapped value never carries it.
        if (setup.seriesMode) {
            valueLabel = valueText(part, snapped, t, sep);
            alternate = valueText(plain, v, t, sep) + "*";
        } else {
            valueLabel = valueText(part, v, t, sep) + "*";
            alternate = valueText(plain, snapped, t, sep);
        }
    }
    // Relative to the larger value, so that small capacitances show their edits too.
    const bool edited = !options.documentMode &&
                        (std::abs(v - part.value) > std::max(std::abs(v), std::abs(part.value)) * valueTolerance ||
                         (part.kind == ComponentKind::Inductor && std::abs(r - part.dcr) > windingTolerance) ||
                         (part.kind == ComponentKind::Pot && t != part.taper));

    const double size = ctx.textSize;
    // The order matters to placeLabels: split placement sets the first label, the reference, apart
    // from the rest.
    std::vector<Label> labels;
    labels.push_back({DisplayItemStyle::RefText, displayedReference(schematic, setup, c), size});
    labels.push_back({DisplayItemStyle::ValueText, valueLabel, size, edited, !alternate.empty()});
    if (!alternate.empty()) labels.push_back({DisplayItemStyle::AltValueText, alternate, altValueScale * size});
    if (part.kind == ComponentKind::Inductor && r > 0.0)
        labels.push_back({DisplayItemStyle::ValueText, ohmsText(r), size, edited});
    // Remembers where the labels start in the list, so that the zone below can grow over exactly
    // the items placeLabels adds.
    const size_t firstLabel = list.items.size();
    placeLabels(list, ctx, symbol, part, box, labels, c, out);

    HitZone zone;
    zone.component = c;
    zone.box = box;
    for (size_t i = firstLabel; i < list.items.size(); ++i) zone.box = zone.box.unite(list.items[i].box);
    componentZones.push_back(zone);
}

// Document mode, a switch with one usable position: it is only wiring there.
void drawSwitchAsWire(DisplayList& list, const LayoutContext& ctx, const DrawingSymbol& symbol, int c,
                      const SymbolGeometry& g) {
    const Vec2 common = g.pins[0];
    const auto& live = ctx.live.contacts[static_cast<size_t>(c)];
    for (size_t j = 0; j + 1 < g.pins.size(); ++j) {
        if (!bitAt(live, j)) continue;
        const Vec2 contact = g.pins[j + 1];
        // The corner leaves the common at a right angle to the line towards the contact's side:
        // for a vertical symbol with the common at (0, 0) and the contact at (3, 2) it is (3, 0).
        // When the two points are aligned the corner falls on one of them and is dropped, leaving
        // a straight wire.
        const Vec2 bend = symbol.vertical ? Vec2{contact.x, common.y} : Vec2{common.x, contact.y};
        std::vector<Vec2> points{common};
        if (!samePoint(bend, common) && !samePoint(bend, contact)) points.push_back(bend);
        points.push_back(contact);
        list.addPolyline(DisplayItemStyle::Wire, std::move(points), -1);
    }
}

void drawSwitch(DisplayList& list, LayoutContext& ctx, const DrawingSymbol& symbol, int c, const SymbolGeometry& g,
                std::vector<HitZone>& componentZones) {
    const Schematic& schematic = ctx.schematic;
    const Setup& setup = ctx.setup;
    const Vec2 common = g.pins[0];
    // Pin 0 is the common, so position j has its contact at pin j + 1.
    const int positions = static_cast<int>(g.pins.size()) - 1;
    const int slot = switchSlotOf(schematic, c);

    if (!ctx.options.documentMode) {
        const auto& disabledSet = disabledPositions(schematic, setup, slot);
        for (int j = 0; j < positions; ++j) {
            const Vec2 p = g.pins[static_cast<size_t>(j) + 1];
            const bool disabled = bitAt(disabledSet, static_cast<size_t>(j));
            DisplayItem& contact = list.addItem(DisplayItemKind::Circle, DisplayItemStyle::SwitchContact);
            contact.centre = p;
            contact.radius = contactRadius;
            contact.position = j;
            contact.inactive = disabled;
            contact.owner = c;

            const Vec2 centre =
                symbol.vertical ? Vec2{p.x, p.y + positionBoxOffset} : Vec2{p.x + positionBoxOffset, p.y};
            const double half = positionBoxSize / 2;
            // Positions are counted from 1 here and in the hit zone, but from 0 in the display
            // items. Keep the j + 1 when moving values between them.
            const bool last = isLastActivePosition(schematic, setup, slot, j + 1);
            DisplayItem& box = list.addItem(DisplayItemKind::Rectangle, DisplayItemStyle::PositionBox);
            box.box = {centre.x - half, centre.y - half, centre.x + half, centre.y + half};
            box.position = j;
            box.enabled = !disabled;
            box.lastActive = last;
            box.owner = c;

            HitZone& zone = list.hitZones.emplace_back();
            zone.component = c;
            zone.switchSlot = slot;
            zone.position = j + 1;
            zone.lastPosition = last;
            zone.box = growBox(box.box, positionZoneMargin);
        }
        const int e = ctx.effectivePosition[static_cast<size_t>(c)];
        // An effective position outside the range leaves the switch without a lever.
        if (e >= 0 && e < positions) {
            const int edge = ctx.switchEdge[static_cast<size_t>(c)];
            DisplayItem& lever = list.addPolyline(DisplayItemStyle::SwitchLever,
                                                  leverPoints(common, g.pins[static_cast<size_t>(e) + 1]), c);
            lever.position = e;
            // The lever counts as active only when the switch has an edge in the network and the
            // flood marked the nodes it joins.
            lever.inactive = edge < 0 || !edgeJoinsMarkedNodes(ctx.flood, edge);
        }
    } else {
        // Only contacts that can carry signal are drawn here, and the lever points at the first of
        // them, whatever position the setup has selected.
        const auto& live = ctx.live.contacts[static_cast<size_t>(c)];
        int count = 0;
        int first = -1;
        for (int j = 0; j < positions; ++j) {
            if (!bitAt(live, static_cast<size_t>(j))) continue;
            if (first < 0) first = j;
            const Vec2 p = g.pins[static_cast<size_t>(j) + 1];
            DisplayItem& contact = list.addItem(DisplayItemKind::Circle, DisplayItemStyle::SwitchContact);
            contact.centre = p;
            contact.radius = contactRadius;
            contact.position = j;
            contact.owner = c;
            // The number sits on the contact's far side from the common, clear of the lever.
            Vec2 at;
            if (symbol.vertical)
                at = p.x > common.x ? Vec2{p.x + 1, p.y - 1.1} : Vec2{p.x - 1, p.y - 1.1};
            else
                at = p.y > common.y ? Vec2{p.x - 1.1, p.y + 1} : Vec2{p.x - 1.1, p.y - 1};
            // Numbers run without gaps over the drawn contacts, while the item keeps the real
            // index: with contacts 0 and 2 live, the texts are 1 and 2 but the positions are 0 and
            // 2.
            list.addText(DisplayItemStyle::PositionNumber, std::to_string(++count), numberSize, at, 0, c).position = j;
        }
        if (first >= 0)
            list.addPolyline(DisplayItemStyle::SwitchLever, leverPoints(common, g.pins[static_cast<size_t>(first) + 1]),
                             c)
                .position = first;
    }

    DisplayItem& dot = list.addItem(DisplayItemKind::Circle, DisplayItemStyle::SwitchCommon);
    dot.centre = common;
    dot.radius = commonRadius;
    dot.filled = true;
    dot.owner = c;

    Vec2 at = common;
    int alignment = 0;
    // An explicit reference point overrides the label side. Without one, any side other than
    // right, left or above, including split, puts the reference below the common.
    if (symbol.hasRefAt) {
        at = symbol.refAt;
        alignment = -1;
    } else if (symbol.labels == "right") {
        at = {common.x + switchRefGap, common.y};
        alignment = -1;
    } else if (symbol.labels == "left") {
        at = {common.x - switchRefGap, common.y};
        alignment = 1;
    } else if (symbol.labels == "above") {
        at = {common.x, common.y - 1};
    } else {
        at = {common.x, common.y + 1};
    }
    const DisplayItem& ref = list.addText(DisplayItemStyle::RefText, displayedReference(schematic, setup, c),
                                          ctx.textSize, at, alignment, c);

    // This zone stands for the switch as a whole, so its slot and position keep their defaults;
    // the single positions have zones of their own.
    HitZone zone;
    zone.component = c;
    zone.box = g.box.unite(ref.box);
    componentZones.push_back(zone);
}

}  // namespace

// Both the symbol index and the component index it leads to must be valid, as neither is checked.
// One call may append many items, or none at all in document mode.
void drawSymbol(DisplayList& list, LayoutContext& ctx, int symbolIndex, std::vector<HitZone>& componentZones) {
    const DrawingSymbol& symbol = ctx.schematic.symbols[static_cast<size_t>(symbolIndex)];
    const int c = symbol.component;
    const Component& part = ctx.schematic.components[static_cast<size_t>(c)];
    const SymbolGeometry g = symbolGeometry(ctx.schematic, symbolIndex, ctx.options.symbolSize);
    const bool isSwitch = part.kind == ComponentKind::Switch;
    if (ctx.options.documentMode) {
        // Tested before the live check, so a switch with a single usable contact becomes wiring
        // whatever its component flag says. This path adds no component zone.
        if (isSwitch && bitAt(ctx.live.singleContact, static_cast<size_t>(c))) {
            drawSwitchAsWire(list, ctx, symbol, c, g);
            return;
        }
        // The document leaves out parts that can never carry signal; on the screen nothing is
        // skipped.
        if (!bitAt(ctx.live.components, static_cast<size_t>(c))) return;
    }
    if (isSwitch)
        drawSwitch(list, ctx, symbol, c, g, componentZones);
    else
        drawPart(list, ctx, symbol, c, g.box, componentZones);
}

}  // namespace vntl
