/*
 * Builds small drawn schematics by hand and compares the whole result of checkDrawing with an
 * expected text: an empty string when the drawing holds together, otherwise one French message.
 * Sketch appends points, parts, switches and wires, and these refer to each other by list index,
 * so a point has to exist before the part or wire that names it is stored. checkDrawing also
 * writes to the schematic, giving coordinates to points on which pins fall, and the tests read
 * those back. Clean drawings, faults, accepted borderline layouts and dashed links between
 * switches are covered in turn.
 */
#include "engine/model/drawing_check.h"

#include <gtest/gtest.h>

#include <functional>

namespace vntl {
namespace {

// A hand-made drawn schematic; every component is drawn as it is added.
struct Sketch {
    Schematic s;

    // Without this flag checkDrawing returns an empty string and places no point, so a faulty
    // sketch would go unreported.
    Sketch() { s.hasDrawing = true; }

    // Leaves the point without a given position: a pin has to fall on it, or the check reports it
    // as the "z" case shows. Points are only appended, so the returned index stays valid.
    int point(const std::string& id) {
        Point p;
        p.id = id;
        s.points.push_back(p);
        return static_cast<int>(s.points.size()) - 1;
    }
    // A position given here is binding: a pin connected to this point must fall exactly there,
    // otherwise the check reports the mismatch.
    int point(const std::string& id, double x, double y) {
        const int p = point(id);
        s.points[p].x = x;
        s.points[p].y = y;
        s.points[p].hasPosition = true;
        return p;
    }
    int draw(Component c, DrawingSymbol symbol) {
        const int index = static_cast<int>(s.components.size());
        s.components.push_back(std::move(c));
        symbol.component = index;
        // Must run before the symbol is pushed, because the current size is the index the symbol
        // is about to get. Together with symbol.component this lets the lookup go both ways.
        s.symbolOfComponent.push_back(static_cast<int>(s.symbols.size()));
        s.symbols.push_back(symbol);
        return index;
    }
    // The pins are point indices in pin order, and (x, y) is where pin 1 falls. At rotation 0 the
    // last pin of a resistor or pot lies 4 units to the right; a pot's second pin is the wiper, at
    // (x + 2, y + 2).
    int part(ComponentKind kind, const std::string& id, std::vector<int> pins, double x, double y, int rotation = 0) {
        Component c;
        c.id = id;
        c.kind = kind;
        c.pins = std::move(pins);
        DrawingSymbol symbol;
        symbol.x = x;
        symbol.y = y;
        symbol.rotation = rotation;
        return draw(std::move(c), symbol);
    }
    // Each entry of positions is the point index of one contact, or -1 for an open position, which
    // has no point but still takes up a place in the drawing. With two positions at (0, 0),
    // contact 2 falls at (6, 0).
    int toggle(const std::string& id, int common, std::vector<int> positions, double x, double y, int side = +1) {
        Component c;
        c.id = id;
        c.kind = ComponentKind::Switch;
        c.common = common;
        c.positions = std::move(positions);
        DrawingSymbol symbol;
        symbol.x = x;
        symbol.y = y;
        symbol.commonSide = side;
        return draw(std::move(c), symbol);
    }
    // The path holds only the bends between the two ends; the end coordinates come from the
    // points, so an empty path means one straight segment.
    void wire(const std::string& id, int from, int to, std::vector<Vec2> path = {}) {
        Wire w;
        w.id = id;
        w.from = from;
        w.to = to;
        w.path = std::move(path);
        s.wires.push_back(std::move(w));
    }
};

// in -R1- m -R2- out, with a wire from out down to ground.
Sketch cleanLine() {
    Sketch k;
    const int in = k.point("in", 0, 0);
    // Neither m nor out is given a position: R1 starts at (0, 0) and puts m at (4, 0), then R2
    // starts there and puts out at (8, 0).
    const int m = k.point("m");
    const int out = k.point("out");
    const int g = k.point("g", 12, 4);
    k.part(ComponentKind::Resistor, "R1", {in, m}, 0, 0);
    k.part(ComponentKind::Resistor, "R2", {m, out}, 4, 0);
    // The single bend makes two square segments, (8, 0) to (12, 0) and then down to (12, 4).
    k.wire("down", out, g, {{12, 0}});
    return k;
}

TEST(DrawingCheck, CleanDrawingPlacesEveryPoint) {
    Sketch k = cleanLine();
    EXPECT_EQ(checkDrawing(k.s), "");
    EXPECT_EQ(Vec2(k.s.points[1].x, k.s.points[1].y), Vec2(4, 0));
    EXPECT_EQ(Vec2(k.s.points[2].x, k.s.points[2].y), Vec2(8, 0));
    // Computed coordinates are stored without setting the flag, so a given position can still be
    // told from one that came from a pin. The fault messages name that source.
    EXPECT_FALSE(k.s.points[1].hasPosition);

    Schematic undrawn = cleanLine().s;
    undrawn.hasDrawing = false;
    EXPECT_EQ(checkDrawing(undrawn), "");
    EXPECT_EQ(undrawn.points[1].x, 0.0);  // left as it is
}

TEST(DrawingCheck, Faults) {
    struct Case {
        const char* what;
        std::function<void(Sketch&)> build;
        std::string message;
    };
    // Each message is matched in full, so a sketch must lead to exactly this fault being reported.
    // Pins in a braced list are evaluated left to right, which fixes the order of their points;
    // plain function arguments have no such order, and the messages don't depend on it.
    const std::vector<Case> cases = {
        {"pin off its given point",
         [](Sketch& k) {
             const int a = k.point("a", 0.5, 0);
             k.part(ComponentKind::Resistor, "R1", {a, k.point("b")}, 0, 0);
         },
         "Dessin : la broche 1 de « R1 » tombe en (0, 0), mais le point « a » est en (0.5, 0), d'après sa position "
         "donnée."},
        {"pin off a point placed by another pin",
         [](Sketch& k) {
             const int q = k.point("q");
             // R1 reaches q first and puts it at (4, 0). R2 then expects it at (10, 0), and the
             // message names R1 as the part that placed it.
             k.part(ComponentKind::Resistor, "R1", {k.point("p"), q}, 0, 0);
             k.part(ComponentKind::Resistor, "R2", {q, k.point("r")}, 10, 0);
         },
         "Dessin : la broche 1 de « R2 » tombe en (10, 0), mais le point « q » est en (4, 0), d'après la broche de "
         "« R1 » qui l'a placé."},
        {"pot wiper",
         [](Sketch& k) {
             const int w = k.point("w", 2, 3);
             k.part(ComponentKind::Pot, "P1", {k.point("a"), w, k.point("b")}, 0, 0);
         },
         "Dessin : le curseur de « P1 » tombe en (2, 2), mais le point « w » est en (2, 3), d'après sa position "
         "donnée."},
        {"switch contact",
         [](Sketch& k) {
             const int c = k.point("c");
             const int far = k.point("far", 9, 9);
             k.toggle("S1", c, {k.point("a"), far}, 0, 0);
         },
         "Dessin : le contact 2 de « S1 » tombe en (6, 0), mais le point « far » est en (9, 9), d'après sa position "
         "donnée."},
        {"point without position",
         [](Sketch& k) {
             k.part(ComponentKind::Resistor, "R1", {k.point("a"), k.point("b")}, 0, 0);
             k.point("z");
         },
         "Dessin : le point « z » n'a pas de position ; donner « x » et « y », ou y faire tomber une broche."},
        {"two points at one place",
         [](Sketch& k) {
             k.part(ComponentKind::Resistor, "R1", {k.point("a"), k.point("b")}, 0, 0);
             // Pin 2 of R1 has already put b at (4, 0), so a computed position collides with a
             // given one.
             k.point("z", 4, 0);
         },
         "Dessin : les points « b » et « z » sont au même endroit, (4, 0)."},
        {"open position on a point",
         [](Sketch& k) {
             // The open second position still has a contact at (6, 0), where a point would look
             // connected although it isn't.
             k.toggle("S1", k.point("c"), {k.point("a"), -1}, 0, 0);
             k.point("z", 6, 0);
         },
         "Dessin : la coupure 2 de « S1 » tombe sur le point « z »."},
        {"repeated bend",
         [](Sketch& k) {
             // The two equal bends would give a segment of zero length, which has no direction.
             k.wire("f", k.point("a", 0, 0), k.point("b", 4, 0), {{2, 0}, {2, 0}});
         },
         "Fil « f » : deux coudes successifs au même endroit, (2, 0)."},
        {"slanted wire", [](Sketch& k) { k.wire("f", k.point("a", 0, 0), k.point("b", 4, 3)); },
         "Fil « f » : le segment de (0, 0) à (4, 3) n'est ni horizontal ni vertical."},
        {"doubling back",
         [](Sketch& k) {
             // From (0, 0) the wire runs to (6, 0) and then back to (4, 0), covering the stretch
             // from 4 to 6 twice.
             k.wire("f", k.point("a", 0, 0), k.point("b", 4, 0), {{6, 0}});
         },
         "Fil « f » : le tracé revient sur lui-même en (6, 0)."},
        {"wire over a point",
         [](Sketch& k) {
             k.point("m", 2, 0);
             k.wire("f", k.point("a", 0, 0), k.point("b", 4, 0));
         },
         "Fil « f » : il passe sur le point « m », en (2, 0), sans s'y arrêter ; un fil ne relie que ses deux "
         "extrémités."},
        {"wire over an open contact",
         [](Sketch& k) {
             k.toggle("S1", k.point("c"), {k.point("a"), -1}, 0, 0);
             k.wire("f", k.point("p", 6, -2), k.point("q", 6, 2));
         },
         "Fil « f » : il passe sur un contact de coupure, en (6, 0)."},
        {"overlapping wires",
         [](Sketch& k) {
             k.wire("f", k.point("a", 0, 0), k.point("b", 4, 0));
             // The middle run of g, from (1, 0) to (3, 0), lies on f; its two vertical runs only
             // bring it there.
             k.wire("g", k.point("c", 1, 5), k.point("d", 3, 5), {{1, 0}, {3, 0}});
         },
         "Fils « f » et « g » : ils se superposent."},
        {"wire through a symbol",
         [](Sketch& k) {
             k.part(ComponentKind::Resistor, "R1", {k.point("a"), k.point("b")}, 0, 0);
             // Neither end is on a pin of R1, which are at (0, 0) and (4, 0), so the allowance for
             // wires ending on a pin doesn't apply.
             k.wire("f", k.point("p", 2, -3), k.point("q", 2, 3));
         },
         "Fil « f » : il traverse le symbole de « R1 »."},
        {"overlapping symbols",
         [](Sketch& k) {
             k.part(ComponentKind::Resistor, "R1", {k.point("a"), k.point("b")}, 0, 0, 90);
             k.part(ComponentKind::Resistor, "R2", {k.point("c"), k.point("d")}, 1, 0, 90);
         },
         "Dessin : les symboles de « R1 » et de « R2 » se chevauchent."},
    };
    for (const auto& c : cases) {
        // A fresh sketch per case keeps the point indices and the placed coordinates of one case
        // out of the next.
        Sketch k;
        c.build(k);
        EXPECT_EQ(checkDrawing(k.s), c.message) << c.what;
    }
}

TEST(DrawingCheck, TolerancesThatPass) {
    // A wire ending on a pin may enter the symbol's box; a bend may sit on the
    // wire's own end; a switch box that overlaps a resistor's by less than
    // 0.1 is not an overlap.
    Sketch k;
    const int a = k.point("a");
    const int b = k.point("b");
    k.part(ComponentKind::Resistor, "R1", {a, b}, 0, 0);
    // This wire lies along the axis of R1 and touches both pins, which is accepted where a wire
    // from elsewhere would be reported.
    k.wire("along", a, b);
    const int c = k.point("c");
    k.toggle("S1", c, {k.point("s1")}, 10, 10, -1);
    k.part(ComponentKind::Resistor, "R2", {k.point("t"), k.point("u")}, 11, 4, 90);
    // The same point serves as wiper and last pin. The last pin puts it at (24, 0); placing the
    // wiper too would demand (22, 2) and raise a mismatch.
    const int tiedWiper = k.point("w");
    k.part(ComponentKind::Pot, "P1", {k.point("pa"), tiedWiper, tiedWiper}, 20, 0);  // wiper is not placed
    EXPECT_EQ(checkDrawing(k.s), "") << "switch box and R2";
    EXPECT_EQ(Vec2(k.s.points[tiedWiper].x, k.s.points[tiedWiper].y), Vec2(24, 0));
}

TEST(DrawingCheck, DashedLinksAreSquare) {
    // The path again holds only the bends. The link starts and ends at the switches' commons, so
    // those two points take part in the checks as well.
    auto linked = [](std::vector<Vec2> path) {
        Sketch k;
        const int s1 = k.toggle("S1", k.point("c1"), {k.point("a1")}, 0, 0, -1);
        const int s2 = k.toggle("S2", k.point("c2"), {k.point("a2")}, 10, 0, -1);
        k.s.drawingLinks.push_back({s1, s2, std::move(path)});
        return checkDrawing(k.s);
    };
    EXPECT_EQ(linked({}), "");  // commons at (0, -3) and (10, -3)
    EXPECT_EQ(linked({{5, -3}, {5, -5}, {10, -5}}), "");
    // The first segment would run from the common at (0, -3) to (5, -4), which changes both
    // coordinates.
    EXPECT_EQ(linked({{5, -4}}), "Dessin, le tireté de « S1 » : un segment n'est ni horizontal ni vertical.");
    EXPECT_EQ(linked({{5, -3}, {5, -3}}), "Dessin, le tireté de « S1 » : deux coudes au même endroit.");
    // A single bend is enough for this fault when it equals the starting common. Wires are more
    // lenient and accept a bend on their own end.
    EXPECT_EQ(linked({{0, -3}}), "Dessin, le tireté de « S1 » : deux coudes au même endroit.");
}

}  // namespace
}  // namespace vntl
