/*
 * Lays a schematic out as a display list, either for the interactive view or, in document mode,
 * with just the live parts and no clickable zones from the drawing. It first settles which
 * components count and where each switch stands, then builds a graph of closed wires and switch
 * levers with the signal-carrying points marked. The wires are drawn from that graph, followed by
 * symbols, points and links, which share the same context. Label shortening, bounds and the title
 * block come last, in that order, because each depends on the boxes left by the step before.
 */
#include "engine/drawing/schematic_layout.h"

#include "engine/drawing/symbol_drawing.h"
#include "engine/model/drawing_geometry.h"
#include "engine/model/text_clusters.h"
#include "engine/simulation/live_elements.h"

#include <cmath>
#include <numbers>

namespace vntl {

namespace {

constexpr double wireTextSize = 0.9;
constexpr double pointTextSize = 0.9;  // node and terminal names
// Equal to ringOffset plus ringRadius (0.7 + 0.28), so the wire stops exactly at the outer edge of
// each ring.
constexpr double breakGap = 0.98;      // half the opening cut into an openable wire
constexpr double ringOffset = 0.7;     // from the break's middle to each ring
constexpr double ringRadius = 0.28;
constexpr double breakZoneMargin = 0.5;
constexpr double arcDepth = 0.9;  // how far the closing arc's zone reaches off the wire
constexpr double terminalRadius = 0.38;
constexpr double junctionRadius = 0.26;
constexpr double strokeMargin = 0.1;  // a stroke's extent beyond its points, for the bounds
constexpr double boundsMargin = 1.0;
// How far a part's label may reach beyond the drawn lines and symbols in
// document mode, in drawing units: a few characters of a label at the edge.
constexpr double labelReach = 6.0;
constexpr double charWidth = 0.6;  // of the text size, as every text box counts

// Lets a per-item list be shorter than the schematic: an item without an entry takes the fallback,
// such as a wire's initial state.
template <typename T>
T entryOr(const std::vector<T>& list, size_t index, T fallback) {
    return index < list.size() ? list[index] : fallback;
}

// An index past the end reads as false, so an empty list means that nothing is set.
bool bitAt(const std::vector<bool>& bits, size_t index) {
    return index < bits.size() && bits[index];
}

// Gives -1 for a component without a control, which callers pass on as "no slot".
int switchSlotOf(const Schematic& schematic, size_t component) {
    const int control = entryOr(schematic.controlOfComponent, component, -1);
    if (control < 0 || static_cast<size_t>(control) >= schematic.controls.size()) return -1;
    return schematic.controls[static_cast<size_t>(control)].slot;
}

// Document mode leaves these at false, so a printed wire label carries no state marks.
struct WireState {
    bool open = false;
    bool edited = false;
    bool inactive = false;
};

void markWire(DisplayItem& item, int wire, const WireState& state) {
    item.wire = wire;
    item.open = state.open;
    item.edited = state.edited;
    item.inactive = state.inactive;
}

// An openable wire: the longest segment is cut in the middle, with a ring on
// each side and, while closed, an arc that bridges them.
void drawOpenableWire(DisplayList& list, int w, const std::vector<Vec2>& path, const WireState& state) {
    // Picks the segment to cut. The tolerance makes the first of equally long segments win, so
    // rounding noise cannot move the break from one to another. The path needs at least two
    // points.
    size_t longest = 0;
    double longestLength = -1.0;
    for (size_t i = 0; i + 1 < path.size(); ++i) {
        const double length = std::abs(path[i + 1].x - path[i].x) + std::abs(path[i + 1].y - path[i].y);
        if (length > longestLength + 1e-9) {
            longest = i;
            longestLength = length;
        }
    }
    const Vec2 a = path[longest];
    const Vec2 b = path[longest + 1];
    const Vec2 m{(a.x + b.x) / 2, (a.y + b.y) / 2};
    const double length = std::hypot(b.x - a.x, b.y - a.y);
    // A wire whose ends coincide has no direction; cut it across x.
    const Vec2 u = length > 0.0 ? Vec2{(b.x - a.x) / length, (b.y - a.y) / length} : Vec2{1.0, 0.0};
    auto along = [&](double t) { return Vec2{m.x + t * u.x, m.y + t * u.y}; };

    // The cut replaces the middle of one segment and the other corners stay. For points P0, P1, P2
    // with the second segment longest, the halves are P0, P1, cut and cut, P2.
    std::vector<Vec2> first(path.begin(), path.begin() + static_cast<std::ptrdiff_t>(longest) + 1);
    first.push_back(along(-breakGap));
    std::vector<Vec2> second{along(breakGap)};
    second.insert(second.end(), path.begin() + static_cast<std::ptrdiff_t>(longest) + 1, path.end());
    // Each item is marked before the next append, which would invalidate the reference.
    for (auto* half : {&first, &second}) {
        DisplayItem& item = list.addPolyline(DisplayItemStyle::Wire, std::move(*half), -1);
        markWire(item, w, state);
        item.dashed = state.open;
    }
    for (double t : {-ringOffset, ringOffset}) {
        DisplayItem& ring = list.addItem(DisplayItemKind::Circle, DisplayItemStyle::WireBreak);
        ring.centre = along(t);
        ring.radius = ringRadius;
        markWire(ring, w, state);
    }
    // u has length 1, so this holds for directions within 30 degrees of the x axis; other
    // directions are treated as vertical.
    const bool acrossX = std::abs(u.y) < 0.5;
    if (!state.open) {
        // The signs make the arc begin on the side the path comes from, whichever way the segment
        // runs.
        const double sx = u.x >= 0 ? 1.0 : -1.0;
        const double sy = u.y >= 0 ? 1.0 : -1.0;
        std::vector<Vec2> arc;
        for (int j = 0; j <= 10; ++j) {
            // Runs from 0.12π to 0.88π in eleven points, symmetric about the middle, where it
            // stands 0.7 off the wire. It bulges downwards on a horizontal segment and to the left
            // on a vertical one.
            const double theta = (0.12 + 0.076 * j) * std::numbers::pi;
            arc.push_back(acrossX ? Vec2{m.x - ringOffset * sx * std::cos(theta), m.y + ringOffset * std::sin(theta)}
                                  : Vec2{m.x - ringOffset * std::sin(theta), m.y - ringOffset * sy * std::cos(theta)});
        }
        markWire(list.addPolyline(DisplayItemStyle::WireBreak, std::move(arc), -1), w, state);
    }

    HitZone& zone = list.hitZones.emplace_back();
    zone.wire = w;
    // On a horizontal segment the rings' box reaches 1.2 to either side of the middle and 0.5 up
    // and down; the arc's area extends it to 0.9 below. The state plays no part, so the target
    // stays the same when the wire is toggled.
    const Box rings = growBox(boundingBox({along(-ringOffset), along(ringOffset)}), breakZoneMargin);
    const Box arcArea = acrossX ? Box{m.x - ringOffset, m.y, m.x + ringOffset, m.y + arcDepth}
                                : Box{m.x - arcDepth, m.y - ringOffset, m.x, m.y + ringOffset};
    zone.box = rings.unite(arcArea);
    // The whole polyline is clickable too, not just the break, through the segment test in
    // hitTest.
    for (size_t i = 0; i + 1 < path.size(); ++i) zone.segments.push_back({path[i], path[i + 1]});
}

// wireEdge gives each wire's edge in the flood graph, or -1 for an open wire, so the graph must be
// complete before this runs.
void drawWires(DisplayList& list, LayoutContext& ctx, const std::vector<int>& wireEdge) {
    const Schematic& schematic = ctx.schematic;
    const bool document = ctx.options.documentMode;
    for (size_t i = 0; i < schematic.wires.size(); ++i) {
        const Wire& wire = schematic.wires[i];
        const int w = static_cast<int>(i);
        if (document && !bitAt(ctx.live.wires, i)) continue;
        const std::vector<Vec2> path = wirePath(schematic, wire);
        WireState state;
        // On the page a live wire is one plain line, without a break or state flags, even if it is
        // openable.
        if (document) {
            list.addPolyline(DisplayItemStyle::Wire, path, -1).wire = w;
        } else {
            state.open = entryOr(ctx.setup.openWires, i, wire.initiallyOpen);
            state.edited = state.open != wire.initiallyOpen;
            // Inactive is kept for closed wires that do not lie between marked points; an open
            // wire shows its state through `open` and the dashes.
            state.inactive = !state.open && (wireEdge[i] < 0 || !edgeJoinsMarkedNodes(ctx.flood, wireEdge[i]));
            if (wire.openable) {
                drawOpenableWire(list, w, path, state);
            } else {
                DisplayItem& item = list.addPolyline(DisplayItemStyle::Wire, path, -1);
                markWire(item, w, state);
                item.dashed = state.open;
            }
        }
        if (wire.hasLabelAt) {
            // Any alignment other than "right" or "centre" starts the label at its anchor.
            const int alignment = wire.labelAlign == "right" ? 1 : wire.labelAlign == "centre" ? 0 : -1;
            DisplayItem& label =
                list.addText(DisplayItemStyle::WireText, wire.label, wireTextSize, wire.labelAt, alignment, -1);
            label.wire = w;
            // The label says which wire this is; it stays readable whatever the wire carries.
            label.open = state.open;
            label.edited = state.edited;
        }
    }
}

// Counts how many wire ends and component pins meet at each point, for the junction dots. Document
// mode counts what is live, so a dot disappears along with the branch that called for it.
std::vector<int> connectionCounts(const LayoutContext& ctx) {
    const Schematic& schematic = ctx.schematic;
    const bool document = ctx.options.documentMode;
    std::vector<int> counts(schematic.points.size(), 0);
    // Unconnected pins and contacts carry a negative index and are passed over.
    auto add = [&](int point) {
        if (point >= 0 && static_cast<size_t>(point) < counts.size()) ++counts[static_cast<size_t>(point)];
    };
    for (size_t w = 0; w < schematic.wires.size(); ++w) {
        if (document && !bitAt(ctx.live.wires, w)) continue;
        add(schematic.wires[w].from);
        add(schematic.wires[w].to);
    }
    for (size_t c = 0; c < schematic.components.size(); ++c) {
        const Component& part = schematic.components[c];
        if (part.kind == ComponentKind::Switch) {
            // A switch that is not live still counts when it is flagged in singleContact; its
            // contacts are then filtered one by one.
            if (document && !bitAt(ctx.live.components, c) && !bitAt(ctx.live.singleContact, c)) continue;
            add(part.common);
            for (size_t p = 0; p < part.positions.size(); ++p) {
                if (document && (c >= ctx.live.contacts.size() || !bitAt(ctx.live.contacts[c], p))) continue;
                add(part.positions[p]);
            }
            continue;
        }
        if (document && !bitAt(ctx.live.components, c)) continue;
        // When the wiper is tied to an end, pin 1 is left out, so the tie alone does not add to a
        // point's count.
        const bool wiperTied = wiperTiedEnd(part) >= 0;
        for (size_t p = 0; p < part.pins.size(); ++p)
            if (!(wiperTied && p == 1)) add(part.pins[p]);
    }
    return counts;
}

void drawPoints(DisplayList& list, const LayoutContext& ctx) {
    const Schematic& schematic = ctx.schematic;
    const std::vector<int> counts = connectionCounts(ctx);
    for (size_t i = 0; i < schematic.points.size(); ++i) {
        if (ctx.options.documentMode && !bitAt(ctx.live.points, i)) continue;
        const Point& point = schematic.points[i];
        const double x = point.x;
        const double y = point.y;
        if (point.ground) {
            list.addPolyline(DisplayItemStyle::Symbol, {{x, y}, {x, y + 0.8}}, -1);
            list.addPolyline(DisplayItemStyle::Symbol, {{x - 0.7, y + 0.8}, {x + 0.7, y + 0.8}}, -1);
            list.addPolyline(DisplayItemStyle::Symbol, {{x - 0.42, y + 1.1}, {x + 0.42, y + 1.1}}, -1);
            list.addPolyline(DisplayItemStyle::Symbol, {{x - 0.16, y + 1.4}, {x + 0.16, y + 1.4}}, -1);
        }
        const int index = static_cast<int>(i);
        // The input and output get a ring instead of a junction dot, however many connections meet
        // there.
        if (index == schematic.input || index == schematic.output) {
            DisplayItem& ring = list.addItem(DisplayItemKind::Circle, DisplayItemStyle::Terminal);
            ring.centre = {x, y};
            ring.radius = terminalRadius;
            const std::string& name = index == schematic.input ? ctx.options.inputLabel : ctx.options.outputLabel;
            const std::string& side = point.terminal;
            // Without a side of "w", "e" or "n" the name goes centred below the point.
            Vec2 at{x, y + 1.1};
            int alignment = 0;
            if (side == "w") {
                at = {x - 0.8, y};
                alignment = 1;
            } else if (side == "e") {
                at = {x + 0.8, y};
                alignment = -1;
            } else if (side == "n") {
                at = {x, y - 1.1};
            }
            // Two connections are a mere corner or passage; a dot needs at least three, as in a T.
            list.addText(DisplayItemStyle::TerminalName, name, pointTextSize, at, alignment, -1);
        } else if (counts[i] > 2) {
            DisplayItem& dot = list.addItem(DisplayItemKind::Circle, DisplayItemStyle::Junction);
            dot.centre = {x, y};
            dot.radius = junctionRadius;
            dot.filled = true;
        }
        if (!point.node.empty()) {
            struct Placement {
                const char* side;
                double dx, dy;
                int alignment;
            };
            // Offsets and alignment push the name away from the point: on the western sides the
            // text ends at its anchor, on the eastern ones it starts there.
            static constexpr Placement placements[] = {
                {"n", 0, -0.95, 0}, {"ne", 0.35, -0.8, -1}, {"e", 0.6, 0, -1}, {"se", 0.35, 0.8, -1},
                {"s", 0, 0.95, 0},  {"sw", -0.35, 0.8, 1},  {"w", -0.6, 0, 1},
            };
            // North-west is missing from the table because it is the fallback, used for an empty
            // or unknown side as well.
            Placement at{"nw", -0.35, -0.8, 1};
            for (const Placement& p : placements)
                if (point.nodeSide == p.side) at = p;
            list.addText(DisplayItemStyle::NodeName, point.node, pointTextSize, {x + at.dx, y + at.dy}, at.alignment,
                         -1);
        }
    }
}

// Relies on the common being the first pin in a switch's geometry; a switch without a symbol gives
// the origin.
Vec2 switchCommon(const Schematic& schematic, int component, double symbolSize) {
    const int symbol = entryOr(schematic.symbolOfComponent, static_cast<size_t>(component), -1);
    if (symbol < 0) return {};
    return symbolGeometry(schematic, symbol, symbolSize).pins.front();
}

void drawLinks(DisplayList& list, const LayoutContext& ctx) {
    const Schematic& schematic = ctx.schematic;
    for (const DrawingLink& drawn : schematic.drawingLinks) {
        if (drawn.switchA < 0 || drawn.switchB < 0) continue;
        // The link is looked up by the slot of switch A, and its state comes from the Setup if
        // present, otherwise from the schematic. An unlinked pair draws nothing.
        const int link = schematic.linkForSwitchSlot(switchSlotOf(schematic, static_cast<size_t>(drawn.switchA)));
        if (link < 0) continue;
        if (!entryOr(ctx.setup.linkStates, static_cast<size_t>(link),
                     schematic.links[static_cast<size_t>(link)].initiallyLinked))
            continue;
        if (ctx.options.documentMode && !(bitAt(ctx.live.components, static_cast<size_t>(drawn.switchA)) &&
                                          bitAt(ctx.live.components, static_cast<size_t>(drawn.switchB))))
            continue;
        // The dashed line runs from common to common, with the stored path as its intermediate
        // corners.
        std::vector<Vec2> points{switchCommon(schematic, drawn.switchA, ctx.options.symbolSize)};
        points.insert(points.end(), drawn.path.begin(), drawn.path.end());
        points.push_back(switchCommon(schematic, drawn.switchB, ctx.options.symbolSize));
        list.addPolyline(DisplayItemStyle::LinkDash, std::move(points), -1).dashed = true;
    }
}

Box itemsBox(const std::vector<DisplayItem>& items) {
    Box box;
    for (const DisplayItem& item : items) {
        switch (item.kind) {
            case DisplayItemKind::Rectangle:
            case DisplayItemKind::Text:
                box = box.unite(item.box);
                break;
            case DisplayItemKind::Circle:
                box = box.unite({item.centre.x - item.radius, item.centre.y - item.radius, item.centre.x + item.radius,
                                 item.centre.y + item.radius});
                break;
            default:
                // The margin gives straight lines an area: a line from (0, 5) to (10, 5) counts as
                // -0.1 to 10.1 by 4.9 to 5.1.
                box = box.unite(growBox(boundingBox(item.points), strokeMargin));
                break;
        }
    }
    return box;
}

// A reference standing far out of the drawing (one of hundreds of
// characters) would shrink the dossier's whole drawing to make room for it:
// it is cut, with "…", to reach no further than labelReach beyond the drawn
// lines and symbols. The dossier's page draws it whole where it fits, its
// mark elsewhere. A value, a few characters, is never cut.
void shortenOverlongReferences(std::vector<DisplayItem>& items) {
    // Texts are left out of the measure, or an overlong reference would widen the very room it is
    // held to.
    Box drawn;
    for (const DisplayItem& item : items)
        if (item.kind != DisplayItemKind::Text) drawn = drawn.unite(itemsBox({item}));
    if (drawn.isEmpty()) return;
    const Box room = growBox(drawn, labelReach);
    const std::vector<Box> shapes = ownerShapes(items);
    for (DisplayItem& item : items) {
        if (item.kind != DisplayItemKind::Text || item.owner < 0 || item.style != DisplayItemStyle::RefText) continue;
        const auto owner = static_cast<size_t>(item.owner);
        const int side = anchoredSide(item, owner < shapes.size() ? shapes[owner] : Box{});
        const double centre = (item.box.minX + item.box.maxX) / 2.0;
        // The room depends on which end stays put: up to the right limit, up to the left limit,
        // or, when centred, twice the shorter distance so that both ends stay within.
        const double width = side < 0   ? room.maxX - item.box.minX
                             : side > 0 ? item.box.maxX - room.minX
                                        : 2.0 * std::min(centre - room.minX, room.maxX - centre);
        const double step = charWidth * item.textSize;
        if (item.box.maxX - item.box.minX <= width + 1e-9 || !(step > 0.0)) continue;
        // Whole characters with their marks, then the "…", within the width.
        const auto ends = clusterEnds(item.text);
        // At least 2, one character and the "…". With a step of 0.6 and a width of 6 it is 10,
        // hence nine characters and the "…"; the small tolerance keeps rounding from making that
        // 9.
        const auto fits = static_cast<std::size_t>(std::max(2.0, std::floor(width / step + 1e-9)));
        std::size_t kept = 0, characters = 0;
        for (const std::size_t end : ends) {
            std::size_t count = 0;
            // Counts UTF-8 lead bytes, skipping continuation bytes of the form 10xxxxxx. An accent
            // stored as a separate mark therefore counts as a character of its own, but is never
            // split from its letter.
            for (std::size_t i = kept; i < end; ++i) count += (static_cast<unsigned char>(item.text[i]) & 0xC0) != 0x80;
            if (characters + count + 1 > fits) break;
            characters += count;
            kept = end;
        }
        // The first cluster is kept even when it alone exceeds the room, so the label is never
        // reduced to the bare "…". It is then counted as one character for the box.
        item.text = item.text.substr(0, std::max<std::size_t>(kept, ends.empty() ? 0 : ends.front())) + "\xE2\x80\xA6";
        if (kept == 0 && !ends.empty()) characters = 1;
        // The box shrinks towards the end that stays put, so the bounds computed afterwards follow
        // the shortened text.
        const double shown = step * static_cast<double>(characters + 1);
        if (side < 0)
            item.box.maxX = item.box.minX + shown;
        else if (side > 0)
            item.box.minX = item.box.maxX - shown;
        else
            item.box = {centre - shown / 2.0, item.box.minY, centre + shown / 2.0, item.box.maxY};
    }
}

}  // namespace

DisplayList layoutSchematic(const Schematic& schematic, const Setup& setup, const std::vector<bool>& inService,
                            const DrawingOptions& options) {
    DisplayList list;
    if (!schematic.hasDrawing) return list;

    const bool document = options.documentMode;
    const size_t componentCount = schematic.components.size();
    const size_t pointCount = schematic.points.size();
    LayoutContext ctx{schematic, setup, options, {}, {}, {}, {}, {}, options.textScale * schematic.textScale};
    if (document) ctx.live = liveElements(schematic, setup);

    ctx.counted.assign(componentCount, false);
    ctx.effectivePosition.assign(componentCount, -1);
    ctx.switchEdge.assign(componentCount, -1);
    for (size_t c = 0; c < componentCount; ++c) {
        // In the interactive view an empty inService list counts every component as in service;
        // document mode ignores the list and goes by the live elements.
        ctx.counted[c] = document ? bitAt(ctx.live.components, c) : inService.empty() || bitAt(inService, c);
        if (schematic.components[c].kind == ComponentKind::Switch)
            ctx.effectivePosition[c] = effectiveSwitchPosition(schematic, setup, switchSlotOf(schematic, c)) - 1;
    }

    // The flood graph: a closed wire or a switch lever matters only when it
    // lies between points that carry signal.
    NodeFlood& flood = ctx.flood;
    flood.groups.assign(pointCount, -1);
    flood.marked.assign(pointCount, false);
    flood.adjacency.assign(pointCount, {});
    // The marked points are the input, the output, the grounds and the pins of counted parts.
    // Switches mark nothing, because they enter the graph as edges.
    auto mark = [&](int point) {
        if (point >= 0 && static_cast<size_t>(point) < pointCount) flood.marked[static_cast<size_t>(point)] = true;
    };
    mark(schematic.input);
    mark(schematic.output);
    mark(schematic.ground);
    for (size_t p = 0; p < pointCount; ++p)
        if (schematic.points[p].ground) mark(static_cast<int>(p));
    for (size_t c = 0; c < componentCount; ++c)
        if (schematic.components[c].kind != ComponentKind::Switch && ctx.counted[c])
            for (int pin : schematic.components[c].pins) mark(pin);

    // Both ends must be valid point indices. An edge from a point to itself is entered once in
    // that point's adjacency, so a walk does not meet it twice.
    auto addEdge = [&](int a, int b) {
        const int e = static_cast<int>(flood.edges.size());
        flood.edges.push_back({a, b});
        flood.adjacency[static_cast<size_t>(a)].push_back(e);
        if (b != a) flood.adjacency[static_cast<size_t>(b)].push_back(e);
        return e;
    };
    std::vector<int> wireEdge(schematic.wires.size(), -1);
    for (size_t w = 0; w < schematic.wires.size(); ++w) {
        const Wire& wire = schematic.wires[w];
        if (!entryOr(setup.openWires, w, wire.initiallyOpen)) wireEdge[w] = addEdge(wire.from, wire.to);
    }
    // Only the contact the lever rests on becomes an edge; a position out of range or without a
    // connection leaves switchEdge at -1.
    for (size_t c = 0; c < componentCount; ++c) {
        const int e = ctx.effectivePosition[c];
        const Component& part = schematic.components[c];
        if (e >= 0 && static_cast<size_t>(e) < part.positions.size() && part.positions[static_cast<size_t>(e)] >= 0)
            ctx.switchEdge[c] = addEdge(part.common, part.positions[static_cast<size_t>(e)]);
    }

    // Later items cover earlier ones, so symbols lie over the wires, and dots and names over both.
    drawWires(list, ctx, wireEdge);
    std::vector<HitZone> componentZones;
    for (size_t s = 0; s < schematic.symbols.size(); ++s) drawSymbol(list, ctx, static_cast<int>(s), componentZones);
    drawPoints(list, ctx);
    drawLinks(list, ctx);

    // Cleared before the title block is placed, so any zones that step adds are kept in document
    // mode.
    if (document)
        list.hitZones.clear();
    else
        list.hitZones.insert(list.hitZones.begin(), componentZones.begin(), componentZones.end());

    // Must come before the bounds are taken, which would otherwise still include the full length
    // of the references.
    if (document) shortenOverlongReferences(list.items);
    list.drawingBounds = itemsBox(list.items);
    Box all = list.drawingBounds;
    // The returned box replaces the drawing's own, so it has to cover both the drawing and the
    // title block.
    if (options.titleBlock.show)
        all = placeTitleBlock(list, list.drawingBounds, options.titleBlock, options.measureText);
    list.bounds = growBox(all, boundsMargin);
    return list;
}

}  // namespace vntl
