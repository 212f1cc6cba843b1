/*
 * Turns placed symbols and wires into points and boxes in drawing coordinates. Two-ended parts and
 * potentiometers are laid out with fixed local numbers, and symbolPoint carries each of those
 * points to its place. Switches take another path: their contacts are laid out directly from the
 * symbol's place, pitch and direction, so mirror and rotation have no effect on them.
 */
#include "engine/model/symbol_geometry.h"

#include "engine/model/drawing_geometry.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace vntl {

namespace {

constexpr double switchMargin = 0.45;  // grid units around a switch's contacts
constexpr double commonOffset = 3.0;   // grid units from the contact row to the common

SymbolGeometry switchGeometry(const DrawingSymbol& s, const Component& c) {
    // Four positions at pitch 3 span 9, so the common sits at floor(4.5) = 4 from the first
    // contact.
    const int n = static_cast<int>(c.positions.size());
    // Halved after the integer product, so an odd span puts the common on the grid.
    const int half = static_cast<int>(std::floor((n - 1) * s.pitch * 0.5));
    const double side = s.commonSide < 0 ? -commonOffset : commonOffset;
    SymbolGeometry g;
    g.pins.push_back(s.vertical ? Vec2{s.x + side, s.y + half} : Vec2{s.x + half, s.y + side});
    for (int i = 0; i < n; ++i)
        g.pins.push_back(s.vertical ? Vec2{s.x, s.y + i * s.pitch} : Vec2{s.x + i * s.pitch, s.y});
    const Box b = boundingBox(g.pins);
    // The pins include the common, so the box covers it as well as the contact row.
    g.box = {b.minX - switchMargin, b.minY - switchMargin, b.maxX + switchMargin, b.maxY + switchMargin};
    return g;
}

}  // namespace

Vec2 symbolPoint(const DrawingSymbol& s, double x, double y) {
    // Mirroring must come before the rotation: local (4, 0) mirrored is (-4, 0), and 90 degrees
    // then gives (0, -4). The other order would end at (0, 4).
    if (s.mirror) x = -x;
    Vec2 r{x, y};
    switch (s.rotation) {
        case 90:
            r = {-y, x};
            break;
        case 180:
            r = {-x, -y};
            break;
        case 270:
            r = {y, -x};
            break;
        default:
            break;
    }
    return {r.x + s.x, r.y + s.y};
}

Box symbolBox(const DrawingSymbol& s, double x1, double y1, double x2, double y2) {
    // Two opposite corners are enough because rotations are quarter turns. The box is taken anew
    // since a turn can swap which corner holds the smaller coordinate.
    return boundingBox({symbolPoint(s, x1, y1), symbolPoint(s, x2, y2)});
}

SymbolGeometry symbolGeometry(const Schematic& schematic, int symbolIndex, double size) {
    const DrawingSymbol& s = schematic.symbols[static_cast<size_t>(symbolIndex)];
    const Component& c = schematic.components[static_cast<size_t>(s.component)];
    if (c.kind == ComponentKind::Switch) return switchGeometry(s, c);

    const double h = 0.45 * size;
    SymbolGeometry g;
    switch (c.kind) {
        case ComponentKind::Resistor:
        case ComponentKind::Pot: {
            // At size 1.3 the body runs from 0.7 to 3.3 along a part whose pins stay at 0 and 4
            // whatever the size.
            const double m = std::min(1.5, size);
            g.pins = {symbolPoint(s, 0, 0), symbolPoint(s, 4, 0)};
            // Inserted between the ends to keep the order pin 1, wiper, pin 3.
            if (c.kind == ComponentKind::Pot) g.pins.insert(g.pins.begin() + 1, symbolPoint(s, 2, 2));
            g.box = symbolBox(s, 2 - m, -h, 2 + m, h);
            break;
        }
        case ComponentKind::Capacitor: {
            const double w = std::min(1.1, size);
            g.pins = {symbolPoint(s, 0, 0), symbolPoint(s, 4, 0)};
            g.box = symbolBox(s, 2 - 0.25 * size, -0.7 * w, 2 + 0.25 * size, 0.7 * w);
            break;
        }
        case ComponentKind::Inductor: {
            const double k = std::min(1.15, size);
            g.pins = {symbolPoint(s, 0, 0), symbolPoint(s, 6, 0)};
            // Nearly all of the box lies at negative y, the side arcPoints bulges to; at size 1.3
            // it spans -0.6325 to 0.05.
            g.box = symbolBox(s, 3 - 2 * k, -0.55 * k, 3 + 2 * k, 0.05);
            break;
        }
        default:
            break;  // unknown kinds have no pins and a zero box
    }
    return g;
}

void arcPoints(std::vector<Vec2>& out, const DrawingSymbol& s, double start, double radius) {
    for (int i = 0; i <= 8; ++i) {
        // The angle falls from pi to 0, so the points run from start, through the top at (start +
        // radius, -radius) for i = 4, to start + 2 radius.
        const double theta = (1.0 - i / 8.0) * std::numbers::pi;
        out.push_back(symbolPoint(s, start + radius + radius * std::cos(theta), -radius * std::sin(theta)));
    }
}

std::vector<Vec2> wirePath(const Schematic& schematic, const Wire& wire) {
    const Point& from = schematic.points[static_cast<size_t>(wire.from)];
    const Point& to = schematic.points[static_cast<size_t>(wire.to)];
    std::vector<Vec2> path;
    path.reserve(wire.path.size() + 2);
    path.push_back({from.x, from.y});
    path.insert(path.end(), wire.path.begin(), wire.path.end());
    path.push_back({to.x, to.y});
    return path;
}

int wiperTiedEnd(const Component& c) {
    if (c.kind != ComponentKind::Pot || c.pins.size() < 3) return -1;
    // A wiper joined to both ends gives 2.
    if (c.pins[1] == c.pins[2]) return 2;
    if (c.pins[1] == c.pins[0]) return 0;
    return -1;
}

}  // namespace vntl
