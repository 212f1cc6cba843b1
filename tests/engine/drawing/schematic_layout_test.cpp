/*
 * Lays out small schematics and checks the display list that comes back, from wires, names and
 * switch links to hit zones and the place of the cartouche. A schematic is built by hand or loaded
 * from a JSON file, defaultSetup gives its starting state, a test may change that setup, and
 * layoutSchematic turns both into items, zones and bounds. Its third argument tells which
 * components are in service; an empty one leaves them all in service. Coordinates are in drawing
 * units with y growing downwards.
 */
#include "engine/drawing/schematic_layout.h"

#include "engine/model/drawing_geometry.h"
#include "engine/model/schematic_reader.h"
#include "engine/model/setup.h"
#include "engine/simulation/network_compiler.h"
#include "tests/engine/drawing/drawn_schematic.h"

#include "tests/engine/geometry_expect.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <numbers>
#include <sstream>
#include <string>

namespace vntl {
namespace {

using test::DrawnSchematic;
using test::itemsOfStyle;
using test::itemsWhere;

constexpr double eps = 1e-9;

void expectBox(const Box& actual, const Box& expected) {
    test::expectBox(actual, expected, eps);
}
void expectPoint(Vec2 actual, Vec2 expected) {
    test::expectPoint(actual, expected, eps);
}

// The builder turns hasDrawing on, so the test turns it off again. A point and a requested
// cartouche are present, which shows that the flag alone empties the result.
TEST(SchematicLayout, NoDrawingNoList) {
    DrawnSchematic d;
    d.point("a", 0, 0);
    d.s.hasDrawing = false;
    DrawingOptions options;
    options.titleBlock.show = true;
    const DisplayList list = layoutSchematic(d.s, defaultSetup(d.s), {}, options);
    EXPECT_TRUE(list.items.empty());
    EXPECT_TRUE(list.hitZones.empty());
    EXPECT_EQ(list.bounds, Box{});
    EXPECT_EQ(list.drawingBounds, Box{});
    EXPECT_EQ(list.titleBlockBox, Box{});
}

// One openable wire over the given path, nothing else.
struct OneWire {
    DrawnSchematic d;
    // The ends of the path become the points a and b, and only the bends between them go to the
    // wire. The path needs at least two entries, otherwise the range from begin + 1 to end - 1
    // runs backwards; with exactly two it is empty and the wire is straight.
    explicit OneWire(std::vector<Vec2> path, bool initiallyOpen = false) {
        const int a = d.point("a", path.front().x, path.front().y);
        const int b = d.point("b", path.back().x, path.back().y);
        d.wire(a, b, std::vector<Vec2>(path.begin() + 1, path.end() - 1), true, initiallyOpen);
    }
};

TEST(SchematicLayout, OpenableWireBreakRingsArcAndZone) {
    OneWire w({{0, 0}, {10, 0}});
    // The namespace is spelled out because a test body is a member of a class derived from
    // testing::Test, which has a member called Setup of its own that would hide the type.
    vntl::Setup setup = defaultSetup(w.d.s);
    const DisplayList closed = layoutSchematic(w.d.s, setup, {}, {});

    // The rings stand 0.7 either side of the middle (5, 0) with a radius of 0.28, so each half of
    // the wire stops at the outer edge of its ring: 5 - 0.7 - 0.28 = 4.02 and 5 + 0.98 = 5.98.
    const auto halves = itemsOfStyle(closed, DisplayItemStyle::Wire);
    ASSERT_EQ(halves.size(), 2u);
    EXPECT_EQ(halves[0]->points, (std::vector<Vec2>{{0, 0}, {4.02, 0}}));
    EXPECT_EQ(halves[1]->points, (std::vector<Vec2>{{5.98, 0}, {10, 0}}));
    const auto breaks = itemsOfStyle(closed, DisplayItemStyle::WireBreak);
    ASSERT_EQ(breaks.size(), 3u);
    EXPECT_EQ(breaks[0]->kind, DisplayItemKind::Circle);
    expectPoint(breaks[0]->centre, {4.3, 0});
    expectPoint(breaks[1]->centre, {5.7, 0});
    EXPECT_NEAR(breaks[1]->radius, 0.28, eps);
    const auto& arc = breaks[2]->points;
    ASSERT_EQ(arc.size(), 11u);
    // The arc has a radius of 0.7 about the middle and leaves out an angle of 0.12π at each end.
    // Its ends are therefore about 0.65 to the side of the middle and 0.26 below it. Of the eleven
    // points, index 5 is the middle one.
    const double c = 0.7 * std::cos(0.12 * std::numbers::pi);
    const double s = 0.7 * std::sin(0.12 * std::numbers::pi);
    expectPoint(arc.front(), {5 - c, s});
    expectPoint(arc[5], {5, 0.7});  // θ = π/2: the arc's lowest point
    expectPoint(arc.back(), {5 + c, s});
    for (const auto& item : closed.items) {
        EXPECT_EQ(item.wire, 0);
        EXPECT_FALSE(item.dashed || item.open || item.edited);
        EXPECT_TRUE(item.inactive);  // no marked point on either side
    }

    ASSERT_EQ(closed.hitZones.size(), 1u);
    const HitZone& zone = closed.hitZones[0];
    EXPECT_EQ(zone.wire, 0);
    EXPECT_EQ(zone.component, -1);
    // Around the middle the box reaches 1.2 each way along the wire, 0.5 on the plain side and 0.9
    // on the side of the arc. The single segment spans the whole wire, gap included, so the wire
    // can also be hit away from its break.
    expectBox(zone.box, {3.8, -0.5, 6.2, 0.9});
    ASSERT_EQ(zone.segments.size(), 1u);
    EXPECT_EQ(zone.segments[0], (std::pair<Vec2, Vec2>{{0, 0}, {10, 0}}));

    // Opened by the user: dashed halves, plain rings, no arc, same zone.
    setup.openWires[0] = true;
    const DisplayList open = layoutSchematic(w.d.s, setup, {}, {});
    // Two halves and two rings are left. The wire was not initially open, so being open now counts
    // as edited, and it is marked as open instead of inactive.
    ASSERT_EQ(open.items.size(), 4u);
    for (const auto& item : open.items) {
        EXPECT_TRUE(item.open && item.edited);
        EXPECT_FALSE(item.inactive);
        EXPECT_EQ(item.dashed, item.style == DisplayItemStyle::Wire);
    }
    expectBox(open.hitZones[0].box, zone.box);
}

TEST(SchematicLayout, BreakSitsOnTheLongestSegment) {
    struct Case {
        std::vector<Vec2> path;
        std::vector<Vec2> firstHalf;
        std::vector<Vec2> secondHalf;
        Vec2 arcMiddle;
        Box zone;
    };
    // The first path has segments of 3, 8 and 2, so the break is centred at (4, 3) and cuts from
    // 3.02 to 4.98, while each bend stays with its own half. A horizontal segment has its arc
    // below whether it runs right or left, so the side does not simply turn with the direction of
    // the path.
    const Case cases[] = {
        // The longest of three segments.
        {{{0, 0}, {0, 3}, {8, 3}, {8, 5}},
         {{0, 0}, {0, 3}, {3.02, 3}},
         {{4.98, 3}, {8, 3}, {8, 5}},
         {4, 3.7},
         {2.8, 2.5, 5.2, 3.9}},
        // Equal lengths: the first.
        {{{0, 0}, {4, 0}, {4, 4}}, {{0, 0}, {1.02, 0}}, {{2.98, 0}, {4, 0}, {4, 4}}, {2, 0.7}, {0.8, -0.5, 3.2, 0.9}},
        // Upwards: the arc bulges to the left.
        {{{0, 10}, {0, 0}}, {{0, 10}, {0, 5.98}}, {{0, 4.02}, {0, 0}}, {-0.7, 5}, {-0.9, 3.8, 0.5, 6.2}},
        // Leftwards.
        {{{10, 0}, {0, 0}}, {{10, 0}, {5.98, 0}}, {{4.02, 0}, {0, 0}}, {5, 0.7}, {3.8, -0.5, 6.2, 0.9}},
    };
    for (const auto& c : cases) {
        std::string trace;
        for (const Vec2 p : c.path) trace += formatPoint(p);
        SCOPED_TRACE(trace);
        OneWire w(c.path);
        const DisplayList list = layoutSchematic(w.d.s, defaultSetup(w.d.s), {}, {});
        const auto halves = itemsOfStyle(list, DisplayItemStyle::Wire);
        ASSERT_EQ(halves.size(), 2u);
        ASSERT_EQ(halves[0]->points.size(), c.firstHalf.size());
        for (size_t i = 0; i < c.firstHalf.size(); ++i) expectPoint(halves[0]->points[i], c.firstHalf[i]);
        ASSERT_EQ(halves[1]->points.size(), c.secondHalf.size());
        for (size_t i = 0; i < c.secondHalf.size(); ++i) expectPoint(halves[1]->points[i], c.secondHalf[i]);
        const auto breaks = itemsOfStyle(list, DisplayItemStyle::WireBreak);
        ASSERT_EQ(breaks.size(), 3u);
        expectPoint(breaks[2]->points[5], c.arcMiddle);
        expectBox(list.hitZones[0].box, c.zone);
        // There is one segment for each stretch of the full path, one fewer than its points,
        // wherever the break falls.
        EXPECT_EQ(list.hitZones[0].segments.size(), c.path.size() - 1);
    }
}

// Input, output and ground, R1 from the input to a, a wire from a to the output.
struct Chain {
    DrawnSchematic d;
    int in, out, gnd, a;
    Chain() {
        in = d.point("in", 0, 0);
        a = d.point("a", 4, 0);
        out = d.point("out", 12, 0);
        gnd = d.point("gnd", 0, 10);
        // Ground is recorded twice: as a flag, which several points can carry (a later test adds a
        // second one), and as the single index in the schematic.
        d.s.points[static_cast<size_t>(gnd)].ground = true;
        d.s.input = in;
        d.s.output = out;
        d.s.ground = gnd;
        // R1 becomes component 0 and the wire after it wire 0, and the tests below use those
        // numbers directly. Both end at a, which gives that point two connections.
        d.part(ComponentKind::Resistor, "R1", {in, a}, 1000, 0, 0);
        d.wire(a, out);
    }
    // Gives null when there is no such item and also when there are several, so it suits only
    // wires drawn unbroken; an openable wire on screen has two halves.
    const DisplayItem* wireItem(const DisplayList& list, int wire) const {
        const auto found =
            itemsWhere(list, [&](const DisplayItem& i) { return i.style == DisplayItemStyle::Wire && i.wire == wire; });
        return found.size() == 1 ? found[0] : nullptr;
    }
};

TEST(SchematicLayout, WiresThatCannotCarrySignalAreInactive) {
    Chain c;
    // A wire carries signal when it lies on a way between two different marked points: pins of
    // parts in service, the input, the output and grounds. This stub has a marked point at one end
    // only.
    const int stubEnd = c.d.point("s", 4, -4);
    const int stub = c.d.wire(c.a, stubEnd);
    // A loop of its own around one marked point: nothing flows round it.
    const int g = c.d.point("g", 20, 4);
    c.d.s.points[static_cast<size_t>(g)].ground = true;
    const int x = c.d.point("x", 24, 4);
    const int y = c.d.point("y", 24, 8);
    const int loop[] = {c.d.wire(g, x), c.d.wire(x, y), c.d.wire(y, g)};
    const DisplayList list = layoutSchematic(c.d.s, defaultSetup(c.d.s), {}, {});

    ASSERT_NE(c.wireItem(list, 0), nullptr);
    EXPECT_FALSE(c.wireItem(list, 0)->inactive);  // between R1's pin and the output
    EXPECT_TRUE(c.wireItem(list, stub)->inactive);
    for (int w : loop) EXPECT_TRUE(c.wireItem(list, w)->inactive) << w;

    // With R1 out of service its pin is no longer marked: the wire to the output carries nothing.
    const DisplayList out = layoutSchematic(c.d.s, defaultSetup(c.d.s), {false}, {});
    EXPECT_TRUE(c.wireItem(out, 0)->inactive);
}

TEST(SchematicLayout, JunctionsWhereMoreThanTwoConnectionsMeet) {
    Chain c;
    // The dots are copied because the list, and with it the items the pointers lead to, ends with
    // the lambda.
    auto junctions = [&] {
        const DisplayList list = layoutSchematic(c.d.s, defaultSetup(c.d.s), {}, {});
        std::vector<DisplayItem> dots;
        for (const auto* dot : itemsOfStyle(list, DisplayItemStyle::Junction)) dots.push_back(*dot);
        return dots;
    };
    EXPECT_TRUE(junctions().empty());  // a: R1's pin and one wire
    // This is the third connection at a, after R1's pin and wire 0, and it is what brings the dot.
    c.d.wire(c.a, c.d.point("b", 4, 4));
    const auto dots = junctions();
    ASSERT_EQ(dots.size(), 1u);
    expectPoint(dots[0].centre, {4, 0});
    EXPECT_TRUE(dots[0].filled);
    EXPECT_NEAR(dots[0].radius, 0.26, eps);
    // The input never gets one; its terminal ring stands there.
    c.d.wire(c.in, c.d.point("i1", 0, -4));
    c.d.wire(c.in, c.d.point("i2", 0, 4));
    // With R1's pin the two new wires make three connections at the input, enough for a dot
    // anywhere else. The one dot counted is still the one at a.
    EXPECT_EQ(junctions().size(), 1u);
}

TEST(SchematicLayout, PointsGroundTerminalsAndNames) {
    Chain c;
    c.d.s.points[static_cast<size_t>(c.in)].terminal = "w";
    c.d.s.points[static_cast<size_t>(c.out)].terminal = "n";
    DrawingOptions options;
    options.outputLabel = "OUT";
    const DisplayList list = layoutSchematic(c.d.s, defaultSetup(c.d.s), {}, options);

    const auto terminals = itemsOfStyle(list, DisplayItemStyle::Terminal);
    ASSERT_EQ(terminals.size(), 2u);
    EXPECT_FALSE(terminals[0]->filled);
    EXPECT_NEAR(terminals[0]->radius, 0.38, eps);
    // Names are set at size 0.9, so a character is 0.54 wide. The default input label has six
    // characters, the accented one counting once, which gives 3.24 and a box from -4.04 to -0.8.
    // OUT is 1.62 wide and reaches 0.81 to each side of x = 12.
    const auto names = itemsOfStyle(list, DisplayItemStyle::TerminalName);
    ASSERT_EQ(names.size(), 2u);
    EXPECT_EQ(names[0]->text, "ENTRÉE");
    expectBox(names[0]->box, {-0.8 - 0.54 * 6, -0.45, -0.8, 0.45});  // ends 0.8 left of the input
    EXPECT_EQ(names[1]->text, "OUT");
    expectBox(names[1]->box, {12 - 0.81, -1.55, 12 + 0.81, -0.65});  // centred above

    // Parts draw with the Symbol style too, so the negative owner is what singles out the ground
    // symbol. It is a stem 0.8 long and three more lines, the last one 0.32 wide at y = 11.4.
    const auto ground =
        itemsWhere(list, [](const DisplayItem& i) { return i.style == DisplayItemStyle::Symbol && i.owner < 0; });
    ASSERT_EQ(ground.size(), 4u);
    EXPECT_EQ(ground[0]->points, (std::vector<Vec2>{{0, 10}, {0, 10.8}}));
    EXPECT_EQ(ground[3]->points, (std::vector<Vec2>{{-0.16, 11.4}, {0.16, 11.4}}));

    // Node names by side: the anchor and the alignment of each.
    struct Side {
        const char* side;
        Vec2 anchor;
        int alignment;
    };
    // The anchors are offsets from the point a at (4, 0). A side that is not known gets the same
    // place as nw, as the last row shows.
    const Side sides[] = {{"n", {0, -0.95}, 0},    {"ne", {0.35, -0.8}, -1}, {"e", {0.6, 0}, -1},
                          {"se", {0.35, 0.8}, -1}, {"s", {0, 0.95}, 0},      {"sw", {-0.35, 0.8}, 1},
                          {"w", {-0.6, 0}, 1},     {"nw", {-0.35, -0.8}, 1}, {"?", {-0.35, -0.8}, 1}};
    for (const auto& side : sides) {
        Point& a = c.d.s.points[static_cast<size_t>(c.a)];
        a.node = "N";
        a.nodeSide = side.side;
        const DisplayList named = layoutSchematic(c.d.s, defaultSetup(c.d.s), {}, {});
        const auto name = itemsOfStyle(named, DisplayItemStyle::NodeName);
        ASSERT_EQ(name.size(), 1u);
        // Alignment -1, 0 or 1 moves the box left by none, half or all of the 0.54 that the
        // one-letter name takes. For w this gives 4 - 0.6 - 0.54 = 2.86, so the name ends 0.6 left
        // of the point.
        const double left = 4 + side.anchor.x - (side.alignment + 1) * 0.27;
        expectBox(name[0]->box, {left, side.anchor.y - 0.45, left + 0.54, side.anchor.y + 0.45});
        EXPECT_EQ(name[0]->alignment, side.alignment) << side.side;
    }
}

TEST(SchematicLayout, WireLabels) {
    struct Case {
        const char* align;
        double left;
    };
    // Three characters at 0.54 make 1.62, so the label starts at 4.19 when centred on x = 5, at
    // 3.38 when it ends there and at 5 when it begins there.
    const Case cases[] = {{"centre", 5 - 0.54 * 3 / 2}, {"right", 5 - 0.54 * 3}, {"left", 5}};
    for (const auto& c : cases) {
        OneWire w({{0, 0}, {10, 0}});
        Wire& wire = w.d.s.wires[0];
        wire.label = "abc";
        // Without this flag no label is drawn, although the builder gives each wire its id as a
        // label. The exact item count in the test of the open break relies on that.
        wire.hasLabelAt = true;
        wire.labelAt = {5, -2};
        wire.labelAlign = c.align;
        vntl::Setup setup = defaultSetup(w.d.s);
        setup.openWires[0] = true;
        const DisplayList list = layoutSchematic(w.d.s, setup, {}, {});
        const auto label = itemsOfStyle(list, DisplayItemStyle::WireText);
        ASSERT_EQ(label.size(), 1u);
        expectBox(label[0]->box, {c.left, -2.45, c.left + 1.62, -1.55});
        EXPECT_EQ(label[0]->wire, 0);
        EXPECT_TRUE(label[0]->open && label[0]->edited);
        setup.openWires[0] = false;
        // The wire itself carries nothing (no marked point), but its label stays plain.
        const DisplayList closed = layoutSchematic(w.d.s, setup, {}, {});
        EXPECT_TRUE(itemsOfStyle(closed, DisplayItemStyle::Wire)[0]->inactive);
        EXPECT_FALSE(itemsOfStyle(closed, DisplayItemStyle::WireText)[0]->inactive);
    }
}

TEST(SchematicLayout, DashedLinkBetweenLinkedSwitches) {
    DrawnSchematic d;
    const int ca = d.point("ca", 2, 7);
    const int cb = d.point("cb", 22, 7);
    const int a1 = d.point("a1", 0, 10);
    const int a2 = d.point("a2", 4, 10);
    const int b1 = d.point("b1", 20, 10);
    const int b2 = d.point("b2", 24, 10);
    // With a pitch of 4 the contacts of SA lie at x = 0 and 4, and its common sits between them
    // and 3 above, at (2, 7). SB has the same shape 20 further right.
    const int sa = d.switchPart("SA", ca, {a1, a2}, 0, 10, 4, -1);
    const int sb = d.switchPart("SB", cb, {b1, b2}, 20, 10, 4, -1);
    d.s.links.push_back({0, 1, true});
    // The stored path has only the two bends at y = 4. The layout adds the ends (2, 7) and (22,
    // 7), where the commons are.
    d.s.drawingLinks.push_back({sa, sb, {{2, 4}, {22, 4}}});
    vntl::Setup setup = defaultSetup(d.s);
    const DisplayList linked = layoutSchematic(d.s, setup, {}, {});
    const auto dash = itemsOfStyle(linked, DisplayItemStyle::LinkDash);
    ASSERT_EQ(dash.size(), 1u);
    EXPECT_EQ(dash[0]->points, (std::vector<Vec2>{{2, 7}, {2, 4}, {22, 4}, {22, 7}}));
    EXPECT_TRUE(dash[0]->dashed);
    EXPECT_EQ(dash[0]->owner, -1);
    // The link is on in the default setup. Switching it off removes the dashed line altogether,
    // although its path is still in the schematic.
    setup.linkStates[0] = false;
    const DisplayList unlinked = layoutSchematic(d.s, setup, {}, {});
    EXPECT_TRUE(itemsOfStyle(unlinked, DisplayItemStyle::LinkDash).empty());
}

// Binary mode keeps the bytes as they are in the file. A file that cannot be opened gives an empty
// string and no error here, so the caller has to check what it makes of the content.
std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream content;
    content << in.rdbuf();
    return content.str();
}

// The small hand-made description: a chain of parts, an openable strap, a
// pot whose wiper feeds a three-way switch (one position without contact).
class SmallDrawing : public ::testing::Test {
protected:
    // Loads the drawing once for the whole suite. The tests share this object and only read it;
    // one that needs changes makes a copy. If the load fails, ASSERT_TRUE returns early and the
    // pointer stays null.
    static void SetUpTestSuite() {
        const auto loaded = loadSchematic(readFile(VANTREL_TEST_DATA_DIR "/drawing_small.json"));
        ASSERT_TRUE(loaded.ok) << loaded.message;
        schematic = new Schematic(loaded.schematic);
    }
    static void TearDownTestSuite() {
        delete schematic;
        schematic = nullptr;
    }

    // Document mode leaves inService empty, so every part counts as in service. Screen mode takes
    // the list from the compiled network, which depends on where the switch stands in the setup.
    static DisplayList layout(bool document) {
        DrawingOptions options;
        options.documentMode = document;
        options.titleBlock.show = true;
        options.titleBlock.values[0] = "Petit dessin";
        options.titleBlock.schematicName = schematic->name;
        const vntl::Setup setup = defaultSetup(*schematic);
        std::vector<bool> inService;
        if (!document) {
            const auto network = compileNetwork(*schematic, setup);
            // This has to be EXPECT: a fatal assertion returns without a value, which does not
            // compile in a function that returns a list.
            EXPECT_TRUE(network->ok) << network->message;
            inService = network->inService;
        }
        return layoutSchematic(*schematic, setup, inService, options);
    }

    static Schematic* schematic;
};

Schematic* SmallDrawing::schematic = nullptr;

// Text and rectangles carry their own box, and a circle is measured from its centre and radius.
// Everything else is made of points, whose box is grown by 0.1, the same amount that lines add to
// the drawing bounds in the last test.
Box extent(const DisplayItem& item) {
    switch (item.kind) {
        case DisplayItemKind::Text:
        case DisplayItemKind::Rectangle:
            return item.box;
        case DisplayItemKind::Circle:
            return {item.centre.x - item.radius, item.centre.y - item.radius, item.centre.x + item.radius,
                    item.centre.y + item.radius};
        default:
            return growBox(boundingBox(item.points), 0.1);
    }
}

// The outer box is widened by eps on each side, so an item lying exactly on the edge still passes
// after rounding.
bool contains(const Box& outer, const Box& inner) {
    return inner.minX >= outer.minX - eps && inner.maxX <= outer.maxX + eps && inner.minY >= outer.minY - eps &&
           inner.maxY <= outer.maxY + eps;
}

// Boxes that only touch do not count: they must reach into one another by more than eps in both x
// and y.
bool overlap(const Box& a, const Box& b) {
    return a.maxX > b.minX + eps && a.minX < b.maxX - eps && a.maxY > b.minY + eps && a.minY < b.maxY - eps;
}

TEST_F(SmallDrawing, EveryItemInsideTheBoundsAndNoLabelsOverlap) {
    for (bool document : {false, true}) {
        SCOPED_TRACE(document ? "document" : "screen");
        const DisplayList list = layout(document);
        ASSERT_FALSE(list.items.empty());
        const Box drawing = list.drawingBounds;
        // The cartouche joins the drawing before the margin of 1 is added, so the margin runs
        // round both. Placed below, it starts 3 under the lower edge of the drawing.
        expectBox(list.bounds, growBox(drawing.unite(list.titleBlockBox), 1));
        EXPECT_FALSE(list.titleBlockInside);  // a small drawing: the cartouche goes below
        EXPECT_NEAR(list.titleBlockBox.minY, drawing.maxY + 3, eps);

        std::vector<const DisplayItem*> texts;
        for (const DisplayItem& item : list.items) {
            EXPECT_TRUE(contains(list.bounds, extent(item))) << item.style << " " << item.text;
            if (item.kind == DisplayItemKind::Text && !item.text.empty()) texts.push_back(&item);
        }
        // Starting j after i compares each pair once and no text with itself.
        for (size_t i = 0; i < texts.size(); ++i)
            for (size_t j = i + 1; j < texts.size(); ++j)
                EXPECT_FALSE(overlap(texts[i]->box, texts[j]->box)) << texts[i]->text << " / " << texts[j]->text;
    }
}

TEST_F(SmallDrawing, ScreenZonesForEveryClickableElement) {
    const DisplayList list = layout(false);
    const Schematic& s = *schematic;
    const int strap = s.wireIndex("strap");
    const int sw = s.componentIndex("S1");
    const size_t componentCount = s.components.size();

    // Components first (symbol order), then the openable wire, then the positions, then the fields.
    std::vector<int> order;
    for (const auto& symbol : s.symbols) order.push_back(symbol.component);
    // One zone for each component, one for the strap, three for the positions of S1 and eight for
    // the fields. The index sums below rest on this order: the strap is at componentCount, the
    // positions start one later and the fields four later.
    ASSERT_EQ(list.hitZones.size(), componentCount + 1 + 3 + 8);
    for (size_t i = 0; i < componentCount; ++i) {
        EXPECT_EQ(list.hitZones[i].component, order[i]);
        EXPECT_EQ(list.hitZones[i].position, -1);
    }
    const HitZone& wire = list.hitZones[componentCount];
    EXPECT_EQ(wire.wire, strap);
    for (int j = 0; j < 3; ++j) {
        const HitZone& zone = list.hitZones[componentCount + 1 + static_cast<size_t>(j)];
        EXPECT_EQ(zone.component, sw);
        // Zones count positions from 1, with -1 for none, whereas a PositionBox item counts from
        // 0. That is why the hit test further down expects componentCount + 1 + box->position.
        EXPECT_EQ(zone.position, j + 1);
        EXPECT_EQ(zone.switchSlot, 0);
    }
    for (int f = 0; f < 8; ++f)
        EXPECT_EQ(list.hitZones[componentCount + 4 + static_cast<size_t>(f)].titleBlockField, f);

    // And the hit test finds them: the middle of each position box, the strap's
    // middle (over nothing else), each part's body, each field.
    for (const auto* box : itemsOfStyle(list, DisplayItemStyle::PositionBox)) {
        const Vec2 centre{(box->box.minX + box->box.maxX) / 2, (box->box.minY + box->box.maxY) / 2};
        EXPECT_EQ(list.hitTest(centre, 0.2), static_cast<int>(componentCount) + 1 + box->position);
    }
    const Point& c = s.points[static_cast<size_t>(s.wires[static_cast<size_t>(strap)].from)];
    const Point& d = s.points[static_cast<size_t>(s.wires[static_cast<size_t>(strap)].to)];
    EXPECT_EQ(list.hitTest({(c.x + d.x) / 2, (c.y + d.y) / 2}, 0.2), static_cast<int>(componentCount));
    for (size_t i = 0; i < componentCount; ++i) {
        // The point tried is 0.05 inside the lower left corner of the part's box. Components are
        // compared instead of zone indexes, because a position zone of the switch could win there
        // and would name the same component.
        const Box& b = list.hitZones[i].box;
        EXPECT_EQ(list.hitZones[static_cast<size_t>(list.hitTest({b.minX + 0.05, b.maxY - 0.05}, 0.0))].component,
                  list.hitZones[i].component);
    }
    const Box& cartouche = list.titleBlockBox;
    EXPECT_EQ(
        list.hitZones[static_cast<size_t>(list.hitTest({cartouche.minX + 1, cartouche.minY + 1}, 0.2))].titleBlockField,
        0);
}

TEST_F(SmallDrawing, DocumentModeLeavesOnlyTheCartoucheZones) {
    const DisplayList list = layout(true);
    ASSERT_EQ(list.hitZones.size(), 8u);
    for (const auto& zone : list.hitZones) EXPECT_GE(zone.titleBlockField, 0);
    // The strap is one plain wire; no state marks anywhere.
    const int strap = schematic->wireIndex("strap");
    const auto strapItems = itemsWhere(list, [&](const DisplayItem& i) { return i.wire == strap; });
    ASSERT_EQ(strapItems.size(), 2u);  // the wire and its label
    // The wire comes before its label in the list, so index 0 is the wire. Having just two points,
    // it has no gap cut into it.
    EXPECT_EQ(strapItems[0]->style, DisplayItemStyle::Wire);
    EXPECT_EQ(strapItems[0]->points.size(), 2u);
    EXPECT_TRUE(itemsOfStyle(list, DisplayItemStyle::WireBreak).empty());
    EXPECT_TRUE(itemsOfStyle(list, DisplayItemStyle::PositionBox).empty());
    for (const auto& item : list.items) EXPECT_FALSE(item.inactive || item.open || item.edited || item.dashed);
    // The position without contact is the switch's off, drawn as a contact of its own.
    EXPECT_EQ(itemsOfStyle(list, DisplayItemStyle::SwitchContact).size(), 3u);
}

TEST_F(SmallDrawing, ScreenMarksTheStateOfTheCircuit) {
    const DisplayList list = layout(false);
    // The switch stands on C2: R3 is out of service, C2 is not.
    const int r3 = schematic->componentIndex("R3");
    const int c2 = schematic->componentIndex("C2");
    // Symbol and texts of a part carry its index as owner, so the mark is checked on everything
    // drawn for R3 and C2, not on their symbols alone.
    for (const auto& item : list.items) {
        if (item.owner == r3) {
            EXPECT_TRUE(item.inactive);
        }
        if (item.owner == c2) {
            EXPECT_FALSE(item.inactive);
        }
    }
    const auto lever = itemsOfStyle(list, DisplayItemStyle::SwitchLever);
    ASSERT_EQ(lever.size(), 1u);
    // Items count positions from 0, so the lever is on the first position.
    EXPECT_EQ(lever[0]->position, 0);
    EXPECT_FALSE(lever[0]->inactive);
}

// In document mode a reference reaching far out of the drawing is cut with
// "…" a few characters beyond it, where it starts, so that it does not
// shrink the dossier's whole drawing; the screen keeps it whole. A value,
// the few characters that are the part, is never cut: "100k revlog" beside
// the output lost its end, and the pot's reference, set right of its body
// but over the lead to its pin, was cut about its middle, 140 units away.
TEST_F(SmallDrawing, OnlyAnOverlongReferenceIsCutForTheDocument) {
    // A copy, since the suite shares the original. The setup is made from this copy inside the
    // loop, after the reference and the taper have been changed.
    Schematic wide = *schematic;
    wide.textScale = 2.0;  // the largest: the value reaches far past the output
    const int p1 = wide.componentIndex("P1");
    Component& pot = wide.components[static_cast<size_t>(p1)];
    pot.ref = "P" + std::string(299, '1');
    pot.taper = Taper::RevLog10A;
    for (DrawingSymbol& symbol : wide.symbols)
        if (symbol.component == p1) symbol.labels = "right";
    double start = 0.0;  // of the reference, as the screen sets it
    // The screen pass has to come first: it stores where the reference starts, and the document
    // pass compares with that to show that cutting the end leaves the start in place.
    for (const bool document : {false, true}) {
        SCOPED_TRACE(document ? "document" : "screen");
        DrawingOptions options;
        options.documentMode = document;
        const DisplayList list = layoutSchematic(wide, defaultSetup(wide), {}, options);
        const auto reference = itemsWhere(
            list, [&](const DisplayItem& i) { return i.owner == p1 && i.style == DisplayItemStyle::RefText; });
        const auto value = itemsWhere(
            list, [&](const DisplayItem& i) { return i.owner == p1 && i.style == DisplayItemStyle::ValueText; });
        ASSERT_EQ(reference.size(), 1u);
        ASSERT_EQ(value.size(), 1u);
        EXPECT_EQ(value[0]->text, "100k revlog");
        if (document) {
            EXPECT_LT(reference[0]->text.size(), 20u);
            // The ellipsis takes three bytes in UTF-8, so the last three bytes are that one
            // character. The size above is in bytes too, against 300 for the full reference.
            EXPECT_EQ(reference[0]->text.substr(reference[0]->text.size() - 3), "\xE2\x80\xA6");
            EXPECT_NEAR(reference[0]->box.minX, start, eps);
            EXPECT_LT(list.drawingBounds.maxX, 50);
        } else {
            EXPECT_EQ(reference[0]->text, pot.ref);
            start = reference[0]->box.minX;
        }
    }
}

TEST(SchematicLayout, CartoucheBoundsAndInsidePlacement) {
    // A long wire along the top and one down the left leave the bottom-right corner free.
    DrawnSchematic d;
    // The two point calls may run in either order. The result is the same, because each index goes
    // to its own parameter and nothing below uses the numbers.
    d.wire(d.point("a", 0, 0), d.point("b", 80, 0));
    d.wire(d.point("c", 0, 2), d.point("e", 0, 30));
    DrawingOptions options;
    options.titleBlock.show = true;
    const DisplayList list = layoutSchematic(d.s, defaultSetup(d.s), {}, options);
    // Lines add 0.1 around the points, hence -0.1, 80.1 and 30.1. The cartouche is 56 by 16 and
    // sits in the lower right corner: 80.1 - 56 = 24.1 and 30.1 - 16 = 14.1, clear of the wires at
    // y = 0 and x = 0. As it adds nothing to the extent, the final bounds are the drawing grown by
    // 1.
    expectBox(list.drawingBounds, {-0.1, -0.1, 80.1, 30.1});
    EXPECT_TRUE(list.titleBlockInside);
    expectBox(list.titleBlockBox, {24.1, 14.1, 80.1, 30.1});
    expectBox(list.bounds, {-1.1, -1.1, 81.1, 31.1});
    // All eight belong to the cartouche: there are no parts and neither wire is openable, so
    // nothing else makes a zone.
    EXPECT_EQ(list.hitZones.size(), 8u);

    // Without the cartouche, nothing of it.
    options.titleBlock.show = false;
    const DisplayList bare = layoutSchematic(d.s, defaultSetup(d.s), {}, options);
    EXPECT_EQ(bare.titleBlockBox, Box{});
    EXPECT_TRUE(bare.titleBlockTexts.empty());
    expectBox(bare.bounds, growBox(bare.drawingBounds, 1));
}

}  // namespace
}  // namespace vntl
