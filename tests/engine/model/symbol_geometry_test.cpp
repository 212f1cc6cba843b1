/*
 * Checks where a drawn symbol's pins and body box land for a given kind, position, rotation and
 * mirroring, and checks the helpers for arcs, wire paths and the wiper tie. oneSymbol builds a
 * schematic holding a single component and the symbol that refers to it, and oneSwitch starts from
 * that and fills in the contact layout. The geometry tests pass the result to symbolGeometry with
 * index 0 and compare through expectPins and expectBox, which share one tolerance.
 */
#include "engine/model/symbol_geometry.h"

#include "tests/engine/geometry_expect.h"

#include <gtest/gtest.h>

#include <cmath>

namespace vntl {
namespace {

// Absolute, in drawing units. Sums such as 10 - 0.585 need not match the decimal 9.415 to the last
// bit.
constexpr double eps = 1e-12;

void expectBox(const Box& actual, const Box& expected) {
    test::expectBox(actual, expected, eps);
}

void expectPins(const std::vector<Vec2>& actual, const std::vector<Vec2>& expected) {
    // A differing count leaves this helper only, so the loop can't run past the shorter list and
    // the caller still goes on to its box check.
    ASSERT_EQ(actual.size(), expected.size());
    for (size_t i = 0; i < actual.size(); ++i) {
        EXPECT_NEAR(actual[i].x, expected[i].x, eps) << "pin " << i;
        EXPECT_NEAR(actual[i].y, expected[i].y, eps) << "pin " << i;
    }
}

// A schematic with one drawn component of the given kind.
Schematic oneSymbol(ComponentKind kind, double x, double y, int rotation, bool mirror) {
    Schematic s;
    s.hasDrawing = true;
    Component c;
    c.kind = kind;
    s.components.push_back(c);
    DrawingSymbol symbol;
    // The symbol refers to its component by index; 0 is the one just pushed.
    symbol.component = 0;
    symbol.x = x;
    symbol.y = y;
    symbol.rotation = rotation;
    symbol.mirror = mirror;
    s.symbols.push_back(symbol);
    return s;
}

TEST(SymbolGeometry, TwoTerminalPartsUnderRotationAndMirror) {
    struct Case {
        ComponentKind kind;
        double x, y;
        int rotation;
        bool mirror;
        std::vector<Vec2> pins;
        Box box;
    };
    // The mirror negates local x first, then the rotation maps (x, y) to (-y, x), then the
    // position is added. The inductor at (1, 1), 90 degrees, mirrored, shows the order: its far
    // pin (6, 0) becomes (-6, 0), then (0, -6), then (1, -5). Rotating first would give (1, 7).
    // The inductor's box is lopsided, -0.6325 to 0.05, so a wrong turn shows there too. Boxes
    // cover the body alone: the pot's middle pin at (2, 2) lies outside its box.
    const std::vector<Case> cases = {
        {ComponentKind::Resistor, 0, 0, 0, false, {{0, 0}, {4, 0}}, {0.7, -0.585, 3.3, 0.585}},
        {ComponentKind::Resistor, 10, 4, 90, false, {{10, 4}, {10, 8}}, {9.415, 4.7, 10.585, 7.3}},
        {ComponentKind::Resistor, 10, 4, 0, true, {{10, 4}, {6, 4}}, {6.7, 3.415, 9.3, 4.585}},
        {ComponentKind::Resistor, 10, 4, 45, false, {{10, 4}, {14, 4}}, {10.7, 3.415, 13.3, 4.585}},  // as 0
        {ComponentKind::Capacitor, 0, 0, 0, false, {{0, 0}, {4, 0}}, {1.675, -0.77, 2.325, 0.77}},
        {ComponentKind::Capacitor, 2, 2, 270, false, {{2, 2}, {2, -2}}, {1.23, -0.325, 2.77, 0.325}},
        {ComponentKind::Inductor, 0, 0, 0, false, {{0, 0}, {6, 0}}, {0.7, -0.6325, 5.3, 0.05}},
        {ComponentKind::Inductor, 0, 0, 180, false, {{0, 0}, {-6, 0}}, {-5.3, -0.05, -0.7, 0.6325}},
        {ComponentKind::Inductor, 0, 0, 180, true, {{0, 0}, {6, 0}}, {0.7, -0.05, 5.3, 0.6325}},
        {ComponentKind::Inductor, 1, 1, 90, true, {{1, 1}, {1, -5}}, {0.95, -4.3, 1.6325, 0.3}},
        {ComponentKind::Pot, 0, 0, 0, false, {{0, 0}, {2, 2}, {4, 0}}, {0.7, -0.585, 3.3, 0.585}},
        {ComponentKind::Pot, 0, 0, 270, false, {{0, 0}, {2, -2}, {0, -4}}, {-0.585, -3.3, 0.585, -0.7}},
        {ComponentKind::Pot, 0, 0, 0, true, {{0, 0}, {-2, 2}, {-4, 0}}, {-3.3, -0.585, -0.7, 0.585}},
    };
    for (const auto& c : cases) {
        // All rows fail at the same assertions, so the trace names the row.
        SCOPED_TRACE(testing::Message() << static_cast<int>(c.kind) << " rot " << c.rotation << " mirror " << c.mirror);
        const Schematic s = oneSymbol(c.kind, c.x, c.y, c.rotation, c.mirror);
        const SymbolGeometry g = symbolGeometry(s, 0, defaultSymbolSize);
        expectPins(g.pins, c.pins);
        expectBox(g.box, c.box);
    }
}

// The body stays centred between the pins at 2. A resistor is 2 sizes long and 0.9 high, so size
// 1.0 gives 1.0 to 3.0 and 0.45 either way.
TEST(SymbolGeometry, SmallerSymbolSizeScalesTheBody) {
    const Schematic s = oneSymbol(ComponentKind::Resistor, 0, 0, 0, false);
    expectBox(symbolGeometry(s, 0, 1.0).box, {1.0, -0.45, 3.0, 0.45});
    const Schematic big = oneSymbol(ComponentKind::Capacitor, 0, 0, 0, false);
    // The length still grows, half of 2.0 around x = 2, while 0.77 is the same as at the default
    // size in the table above.
    expectBox(symbolGeometry(big, 0, 2.0).box, {1.5, -0.77, 2.5, 0.77});  // across capped at 1.1
}

// Puts the first contact at (x, y); the others follow at the pitch, along x, or along y when
// vertical. The side's sign says which way the common lies from that row.
Schematic oneSwitch(int positions, int pitch, int side, bool vertical, double x, double y) {
    Schematic s = oneSymbol(ComponentKind::Switch, x, y, 0, false);
    // The number of entries sets the number of contacts: six entries give seven pins, the common
    // included.
    s.components[0].positions.assign(static_cast<size_t>(positions), -1);
    s.symbols[0].pitch = pitch;
    s.symbols[0].commonSide = side;
    s.symbols[0].vertical = vertical;
    return s;
}

TEST(SymbolGeometry, SwitchCommonContactsAndBox) {
    // The common comes first in the pin list, halfway along the row and 3 units to its side. Six
    // contacts at pitch 8 span 40, so it sits at 34 + 20 = 54 and 15 - 3 = 12. The box is the
    // extent of all the pins plus 0.45 on each side.
    const SymbolGeometry wide = symbolGeometry(oneSwitch(6, 8, -1, false, 34, 15), 0, defaultSymbolSize);
    expectPins(wide.pins, {{54, 12}, {34, 15}, {42, 15}, {50, 15}, {58, 15}, {66, 15}, {74, 15}});
    expectBox(wide.box, {33.55, 11.55, 74.45, 15.45});

    // Vertical swaps the roles of the axes: the offset of 3 is now in x.
    const SymbolGeometry column = symbolGeometry(oneSwitch(3, 5, +1, true, 0, 0), 0, defaultSymbolSize);
    expectPins(column.pins, {{3, 5}, {0, 0}, {0, 5}, {0, 10}});
    expectBox(column.box, {-0.45, -0.45, 3.45, 10.45});

    // An odd span rounds the common's offset down, keeping it on the grid.
    const SymbolGeometry odd = symbolGeometry(oneSwitch(2, 3, +1, false, 0, 0), 0, defaultSymbolSize);
    // The span is 3 and half of it is 1.5, which becomes 1.
    expectPins(odd.pins, {{1, 3}, {0, 0}, {3, 0}});

    // With one contact the span is 0 whatever the pitch, so the common is level with it.
    const SymbolGeometry single = symbolGeometry(oneSwitch(1, 6, -1, true, 7, 7), 0, defaultSymbolSize);
    expectPins(single.pins, {{4, 7}, {7, 7}});

    // Rotation and mirror do not apply to switches.
    Schematic turned = oneSwitch(2, 6, +1, false, 0, 0);
    // If the rotation counted, the second contact would be at (0, 6) rather than (6, 0).
    turned.symbols[0].rotation = 90;
    turned.symbols[0].mirror = true;
    expectPins(symbolGeometry(turned, 0, defaultSymbolSize).pins, {{3, 3}, {0, 0}, {6, 0}});
}

TEST(SymbolGeometry, ArcWirePathAndWiperTie) {
    DrawingSymbol symbol;
    symbol.x = 10;
    symbol.rotation = 90;
    std::vector<Vec2> arc;
    arcPoints(arc, symbol, 1.0, 0.5);
    // An assertion that ends the test, because the lines below index up to 8.
    ASSERT_EQ(arc.size(), 9u);
    // Local (1, 0) .. (2, 0), top at (1.5, -0.5); rotated by 90 degrees.
    EXPECT_NEAR(arc[0].x, 10.0, eps);
    EXPECT_NEAR(arc[0].y, 1.0, eps);
    EXPECT_NEAR(arc[4].x, 10.5, eps);
    EXPECT_NEAR(arc[4].y, 1.5, eps);
    EXPECT_NEAR(arc[8].y, 2.0, eps);

    Schematic s;
    s.points.resize(2);
    s.points[1].x = 5;
    s.points[1].y = 3;
    Wire w;
    w.from = 0;
    w.to = 1;
    // Holds the bends only; wirePath puts the wire's two end points around them.
    w.path = {{5, 0}, {5, 0}};
    EXPECT_EQ(wirePath(s, w), (std::vector<Vec2>{{0, 0}, {5, 0}, {5, 0}, {5, 3}}));  // repeats kept

    Component pot;
    // The result is the index of the end pin on the same node as the middle pin, or -1 when
    // neither is. With all three alike the answer is 2, so that end takes precedence over 0.
    pot.kind = ComponentKind::Pot;
    pot.pins = {1, 2, 3};
    EXPECT_EQ(wiperTiedEnd(pot), -1);
    pot.pins = {1, 1, 3};
    EXPECT_EQ(wiperTiedEnd(pot), 0);
    pot.pins = {1, 3, 3};
    EXPECT_EQ(wiperTiedEnd(pot), 2);
    pot.pins = {3, 3, 3};
    EXPECT_EQ(wiperTiedEnd(pot), 2);
    pot.kind = ComponentKind::Resistor;
    EXPECT_EQ(wiperTiedEnd(pot), -1);
}

}  // namespace
}  // namespace vntl
