/*
 * Places the points of a schematic's drawing and checks that the drawing is consistent, returning
 * the first fault as a French sentence or an empty string when there is none. The checks run in a
 * fixed order because the later ones use what the earlier ones produce: pins give positions to
 * points, positions give wire paths, and paths are then compared with each other and with the
 * symbols. Positions are written into the caller's schematic, and they stay there even when a
 * later check reports a fault.
 */
#include "engine/model/drawing_check.h"

#include "engine/model/drawing_geometry.h"
#include "engine/model/schematic_reader.h"
#include "engine/model/symbol_geometry.h"

#include <cmath>
#include <map>
#include <utility>
#include <vector>

namespace vntl {

namespace {

// Tolerance per axis, so that rounding in computed pin places does not count as a displacement.
constexpr double samePlace = 1e-9;     // grid units
constexpr double symbolShrink = 0.05;  // lets wires and neighbours touch a symbol's box

// A place on the grid, the index in `points` of the point that must lie there, and the French
// wording that names the pin in a fault message.
struct Pin {
    Vec2 at;
    int point = -1;
    std::string name;
};

// The pins of one symbol that must fall on their points, in check order.
std::vector<Pin> pinsToPlace(const Component& c, const SymbolGeometry& g) {
    std::vector<Pin> pins;
    if (c.kind == ComponentKind::Switch) {
        // In a switch's geometry, pin 0 is the common and pin p + 1 belongs to position p. A
        // negative position is open and has no point to fall on, so positions {4, -1, 7} give the
        // common, contact 1 and contact 3. The open ones are left to `checkOpenPositions`.
        pins.push_back({g.pins[0], c.common, "le commun"});
        for (size_t p = 0; p < c.positions.size(); ++p)
            if (c.positions[p] >= 0)
                pins.push_back({g.pins[p + 1], c.positions[p], "le contact " + std::to_string(p + 1)});
        return pins;
    }
    const bool pot = c.kind == ComponentKind::Pot;
    const bool tiedWiper = wiperTiedEnd(c) >= 0;
    // Stops at the shorter of the two lists, so neither is read past its end.
    for (size_t k = 0; k < c.pins.size() && k < g.pins.size(); ++k) {
        if (pot && k == 1 && tiedWiper) continue;  // drawn as a tie to the end instead
        const std::string name = pot && k == 1 ? "le curseur" : "la broche " + std::to_string(k + 1);
        pins.push_back({g.pins[k], c.pins[k], name});
    }
    return pins;
}

// Holds the state shared by the checks of one drawing. It keeps a reference to the schematic,
// which must outlive it, and `run` is meant for one call per object, since it appends to
// `geometry` and the checks append to `paths` and `openContacts`.
class DrawingChecker {
public:
    explicit DrawingChecker(Schematic& schematic) : s(schematic) {}

    std::string run() {
        // Built in symbol order, so `geometry[i]` describes `s.symbols[i]` throughout the class.
        for (size_t i = 0; i < s.symbols.size(); ++i)
            geometry.push_back(symbolGeometry(s, static_cast<int>(i), defaultSymbolSize));
        placed.resize(s.points.size());
        placer.assign(s.points.size(), -1);
        // Points with coordinates of their own count as placed from the start, so pins are
        // compared with them and never move them.
        for (size_t p = 0; p < s.points.size(); ++p) placed[p] = s.points[p].hasPosition;

        // Each check runs only if those before it found nothing, so it can rely on what they
        // established.
        std::string fault = checkPins();
        if (fault.empty()) fault = checkPoints();
        if (fault.empty()) fault = checkOpenPositions();
        if (fault.empty()) fault = wirePathsAndChecks();
        if (fault.empty()) fault = checkWirePairs();
        if (fault.empty()) fault = checkSymbols();
        if (fault.empty()) fault = checkDashedLinks();
        return fault;
    }

private:
    Schematic& s;
    std::vector<SymbolGeometry> geometry;
    std::vector<bool> placed;
    std::vector<int> placer;  // component that placed the point; -1: its own coordinates
    // Places of the open switch contacts, gathered by `checkOpenPositions` for the wire check.
    std::vector<Vec2> openContacts;
    // One path per wire, in the order of `s.wires`, filled by `wirePathsAndChecks` and read by the
    // checks after it.
    std::vector<std::vector<Vec2>> paths;

    Vec2 position(int point) const { return {s.points[point].x, s.points[point].y}; }
    std::string pointName(int point) const { return quoteName(s.points[point].id); }
    std::string wireName(size_t wire) const { return quoteName(s.wires[wire].id); }
    std::string componentName(int c) const { return quoteName(s.components[c].id); }

    std::string checkPins() {
        for (size_t i = 0; i < s.symbols.size(); ++i) {
            const int c = s.symbols[i].component;
            for (const Pin& pin : pinsToPlace(s.components[c], geometry[i])) {
                Point& point = s.points[pin.point];
                // The first pin to reach a point without a position decides where it is, and later
                // pins must agree. If one component puts a point at (4, 2) and another's pin falls
                // at (4, 3), the second is reported and the first is named as the source.
                if (!placed[pin.point]) {
                    point.x = pin.at.x;
                    point.y = pin.at.y;
                    placed[pin.point] = true;
                    placer[pin.point] = c;
                    continue;
                }
                if (std::abs(point.x - pin.at.x) <= samePlace && std::abs(point.y - pin.at.y) <= samePlace) continue;
                const std::string source = placer[pin.point] < 0
                                               ? std::string("sa position donnée")
                                               : "la broche de " + componentName(placer[pin.point]) + " qui l'a placé";
                return "Dessin : " + pin.name + " de " + componentName(c) + " tombe en " + formatPoint(pin.at) +
                       ", mais le point " + pointName(pin.point) + " est en " + formatPoint(position(pin.point)) +
                       ", d'après " + source + ".";
            }
        }
        return {};
    }

    std::string checkPoints() {
        // Maps a position to the first point found there. `emplace` leaves an existing entry
        // alone, so on a clash `it` still gives the earlier point for the message.
        std::map<std::pair<double, double>, int> taken;
        for (size_t p = 0; p < s.points.size(); ++p) {
            const int point = static_cast<int>(p);
            if (!placed[p])
                return "Dessin : le point " + pointName(point) +
                       " n'a pas de position ; donner « x » et « y », ou y faire tomber une broche.";
            const auto [it, fresh] = taken.emplace(std::make_pair(s.points[p].x, s.points[p].y), point);
            if (!fresh)
                return "Dessin : les points " + pointName(it->second) + " et " + pointName(point) +
                       " sont au même endroit, " + formatPoint(position(point)) + ".";
        }
        return {};
    }

    std::string checkOpenPositions() {
        for (size_t i = 0; i < s.symbols.size(); ++i) {
            const Component& c = s.components[s.symbols[i].component];
            if (c.kind != ComponentKind::Switch) continue;
            for (size_t p = 0; p < c.positions.size(); ++p) {
                // Connected positions were already matched with their points in `checkPins`.
                if (c.positions[p] >= 0) continue;
                const Vec2 at = geometry[i].pins[p + 1];
                for (size_t q = 0; q < s.points.size(); ++q)
                    if (samePoint(at, position(static_cast<int>(q))))
                        return "Dessin : la coupure " + std::to_string(p + 1) + " de " +
                               componentName(s.symbols[i].component) + " tombe sur le point " +
                               pointName(static_cast<int>(q)) + ".";
                // Kept because no point stands here, so the wire check's loop over points could
                // not notice a wire touching this contact.
                openContacts.push_back(at);
            }
        }
        return {};
    }

    std::string wirePathsAndChecks() {
        // Paths can be computed now because `checkPoints` has made sure that every point has a
        // position.
        for (const Wire& w : s.wires) paths.push_back(wirePath(s, w));
        for (size_t i = 0; i < s.wires.size(); ++i) {
            const Wire& w = s.wires[i];
            const auto& path = paths[i];
            const std::string fil = "Fil " + wireName(i);
            // A path of four places has segments 0 to 2, so this gives 2. The path needs at least
            // two places, or the unsigned subtraction would wrap.
            const size_t last = path.size() - 2;  // index of the last segment
            for (size_t k = 0; k + 1 < path.size(); ++k) {
                const Vec2 a = path[k];
                const Vec2 b = path[k + 1];
                // Tested first, so the checks below deal with segments that have a direction.
                if (samePoint(a, b)) return fil + " : deux coudes successifs au même endroit, " + formatPoint(a) + ".";
                // A segment is slanted only when both coordinates change: a step of (3, 0) passes,
                // a step of (3, 1) does not.
                if (std::abs(a.x - b.x) > samePlace && std::abs(a.y - b.y) > samePlace)
                    return fil + " : le segment de " + formatPoint(a) + " à " + formatPoint(b) +
                           " n'est ni horizontal ni vertical.";
                // Catches a path that turns back along its own line, such as (0, 0) to (5, 0) to
                // (3, 0).
                if (k + 2 < path.size() && segmentsOverlap(a, b, b, path[k + 2]))
                    return fil + " : le tracé revient sur lui-même en " + formatPoint(b) + ".";
                for (size_t p = 0; p < s.points.size(); ++p) {
                    const int point = static_cast<int>(p);
                    // A wire may touch its own end points only where it leaves and where it
                    // arrives. Coming back over its starting point in a later segment is still a
                    // fault. With a single segment, k is both 0 and `last`, so both ends are
                    // excused.
                    if ((k == 0 && point == w.from) || (k == last && point == w.to)) continue;
                    if (pointOnSegment(position(point), a, b))
                        return fil + " : il passe sur le point " + pointName(point) + ", en " +
                               formatPoint(position(point)) +
                               ", sans s'y arrêter ; un fil ne relie que ses deux extrémités.";
                }
                for (const Vec2& contact : openContacts)
                    if (pointOnSegment(contact, a, b))
                        return fil + " : il passe sur un contact de coupure, en " + formatPoint(contact) + ".";
            }
        }
        return {};
    }

    std::string checkWirePairs() {
        // Starting j after i compares each pair once and never a wire with itself, which the
        // previous check has covered.
        for (size_t i = 0; i < paths.size(); ++i)
            for (size_t j = i + 1; j < paths.size(); ++j)
                for (size_t k = 0; k + 1 < paths[i].size(); ++k)
                    for (size_t m = 0; m + 1 < paths[j].size(); ++m)
                        if (segmentsOverlap(paths[i][k], paths[i][k + 1], paths[j][m], paths[j][m + 1]))
                            return "Fils " + wireName(i) + " et " + wireName(j) + " : ils se superposent.";
        return {};
    }

    static Box shrunk(const Box& b) {
        // A box from 2 to 6 becomes 2.05 to 5.95, so a wire running along its edge at 2 stays
        // outside.
        return {b.minX + symbolShrink, b.minY + symbolShrink, b.maxX - symbolShrink, b.maxY - symbolShrink};
    }

    std::string checkSymbols() {
        for (size_t i = 0; i < s.symbols.size(); ++i) {
            const Box box = shrunk(geometry[i].box);
            const auto isPin = [&](Vec2 v) {
                for (const Vec2& pin : geometry[i].pins)
                    if (samePoint(v, pin)) return true;
                return false;
            };
            for (size_t w = 0; w < paths.size(); ++w)
                for (size_t k = 0; k + 1 < paths[w].size(); ++k) {
                    const Vec2 a = paths[w][k];
                    const Vec2 b = paths[w][k + 1];
                    // A segment that ends on one of this symbol's pins has to reach the symbol, so
                    // it is let through. The wire's other segments are still tested.
                    if (isPin(a) || isPin(b)) continue;
                    if (segmentHitsBox(a, b, box))
                        return "Fil " + wireName(w) + " : il traverse le symbole de " +
                               componentName(s.symbols[i].component) + ".";
                }
            for (size_t j = i + 1; j < s.symbols.size(); ++j) {
                const Box other = shrunk(geometry[j].box);
                // Boxes overlap only if their ranges overlap on both axes. Two symbols sharing an
                // edge at x = 6 shrink to 5.95 and 6.05, so they pass.
                if (box.minX < other.maxX && other.minX < box.maxX && box.minY < other.maxY && other.minY < box.maxY)
                    return "Dessin : les symboles de " + componentName(s.symbols[i].component) + " et de " +
                           componentName(s.symbols[j].component) + " se chevauchent.";
            }
        }
        return {};
    }

    std::string checkDashedLinks() {
        for (const DrawingLink& link : s.drawingLinks) {
            // The full line runs from one switch's common through the given bends to the other's,
            // so the end segments are checked as well. With no bends it is one segment.
            std::vector<Vec2> line{commonOf(link.switchA)};
            line.insert(line.end(), link.path.begin(), link.path.end());
            line.push_back(commonOf(link.switchB));
            const std::string context = "Dessin, le tireté de " + componentName(link.switchA);
            for (size_t k = 0; k + 1 < line.size(); ++k) {
                const double dx = std::abs(line[k + 1].x - line[k].x);
                const double dy = std::abs(line[k + 1].y - line[k].y);
                // Both differences must be tiny for a repeated place; a straight segment has just
                // one.
                if (dx < samePlace && dy < samePlace) return context + " : deux coudes au même endroit.";
                if (dx > samePlace && dy > samePlace) return context + " : un segment n'est ni horizontal ni vertical.";
            }
        }
        return {};
    }

    // Goes from component index to symbol index to geometry. The component must have a symbol, and
    // pin 0 is the common because both ends of a link are switches.
    Vec2 commonOf(int component) const { return geometry[static_cast<size_t>(s.symbolOfComponent[component])].pins[0]; }
};

}  // namespace

std::string checkDrawing(Schematic& schematic) {
    // Without a drawing there is nothing to place, so the schematic passes unchanged.
    if (!schematic.hasDrawing) return {};
    return DrawingChecker(schematic).run();
}

}  // namespace vntl
