// The symbol step of the layout, seen through layoutSchematic.

#include "engine/drawing/schematic_layout.h"

#include "tests/engine/drawing/drawn_schematic.h"
#include "engine/model/setup.h"

#include "tests/engine/geometry_expect.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace vntl {
namespace {

using test::DrawnSchematic;
using test::itemsOfStyle;

// An absolute tolerance in drawing units. The expected figures are decimal sums such as 9.015 -
// 1.2, so comparing them exactly would fail on rounding.
constexpr double eps = 1e-9;

void expectBox(const Box& actual, const Box& expected) {
    test::expectBox(actual, expected, eps);
}
void expectPoint(Vec2 actual, Vec2 expected) {
    test::expectPoint(actual, expected, eps);
}

// One part between two points, drawn at (10, 4); pins follow the symbol.
struct OnePart {
    DrawnSchematic d;
    // Stays -1 until the constructor has added the part. The tests then use it both to fetch the
    // component and as the owner to look for in the display list.
    int part = -1;

    // The pins are put where the symbol's own ends fall, so pinSpan has to fit the kind: 4 for a
    // resistor, 6 for an inductor, whose body runs from 10.7 to 15.3, 0.7 short of either pin. The
    // reference has two characters for each kind, which makes its label 1.2 wide.
    OnePart(ComponentKind kind, double value, int rotation = 0, bool mirror = false,
            const std::string& labels = "split", double pinSpan = 4) {
        // Carries the same position, rotation and mirror as the part added below. symbolPoint can
        // then turn symbol coordinates into the points where the pins must lie; at 90 degrees, for
        // instance, (4, 0) becomes (10, 8).
        DrawingSymbol probe;
        probe.x = 10;
        probe.y = 4;
        probe.rotation = rotation;
        probe.mirror = mirror;
        const Vec2 end = symbolPoint(probe, pinSpan, 0);
        const int a = d.point("a", 10, 4);
        // The order matters: a pot's third point goes between the two ends, so that pins.back() is
        // the far end for each kind and can serve as the output.
        std::vector<int> pins{a};
        if (kind == ComponentKind::Pot)
            pins.push_back(d.point("w", symbolPoint(probe, 2, 2).x, symbolPoint(probe, 2, 2).y));
        pins.push_back(d.point("b", end.x, end.y));
        part = d.part(kind, kind == ComponentKind::Pot ? "P1" : "X1", pins, value, 10, 4, rotation, mirror, labels);
        // Input, output and ground, so that the dossier's analysis has a circuit.
        d.s.input = a;
        d.s.output = pins.back();
        d.s.ground = d.point("gnd", 0, 20);
        // Must come straight after the ground point is added, since back() is taken to be that
        // point.
        d.s.points.back().ground = true;
    }

    // The empty third argument is the in-service list, and an empty one leaves the part in
    // service.
    DisplayList layout(const Setup& setup, const DrawingOptions& options = {}) const {
        return layoutSchematic(d.s, setup, {}, options);
    }
    // The defaults are taken from the schematic as it stands at the call, so what a test changes
    // in the component after construction is counted.
    DisplayList layout() const { return layout(defaultSetup(d.s)); }
};

// Copies, so that they outlive the list.
std::vector<DisplayItem> texts(const DisplayList& list, int owner) {
    // The list's order is kept, and the tests rely on it: index 0 is the reference, 1 the value,
    // and 2 the winding resistance or the alternate value.
    std::vector<DisplayItem> found;
    for (const DisplayItem& item : list.items)
        if (item.kind == DisplayItemKind::Text && item.owner == owner) found.push_back(item);
    return found;
}

TEST(SymbolDrawing, SplitLabelsOfAHorizontalResistor) {
    OnePart p(ComponentKind::Resistor, 10000);
    p.d.component(p.part).ref = "R1";
    const DisplayList list = p.layout();
    // Body 10.7..13.3 × 3.415..4.585: reference centred above, value below.
    const auto labels = texts(list, p.part);
    ASSERT_EQ(labels.size(), 2u);
    EXPECT_EQ(labels[0].style, DisplayItemStyle::RefText);
    EXPECT_EQ(labels[0].text, "R1");
    // Two characters of 0.6 make a width of 1.2 around the body's middle, x = 12. The height is 1,
    // and the lower edge lies 0.25 above the body: 3.415 - 0.25 = 3.165.
    expectBox(labels[0].box, {11.4, 2.165, 12.6, 3.165});
    EXPECT_EQ(labels[1].style, DisplayItemStyle::ValueText);
    EXPECT_EQ(labels[1].text, "10k");
    // Three characters give 1.8 around x = 12, and the upper edge lies 0.25 below the body: 4.585
    // + 0.25 = 4.835.
    expectBox(labels[1].box, {11.1, 4.835, 12.9, 5.835});
    // The centring comes from where the boxes are put, not from the alignment, which is -1 for
    // both labels.
    for (const auto& label : labels) EXPECT_EQ(label.alignment, -1);

    // The zone: the body united with both labels.
    ASSERT_EQ(list.hitZones.size(), 1u);
    EXPECT_EQ(list.hitZones[0].component, p.part);
    // The x range is the body's, as both labels are narrower, and the y range runs from the top of
    // the reference to the bottom of the value. The leads do not count: the pins at x = 10 and 14
    // lie outside.
    expectBox(list.hitZones[0].box, {10.7, 2.165, 13.3, 5.835});

    // Three strokes: the two leads and the closed body.
    const auto strokes = itemsOfStyle(list, DisplayItemStyle::Symbol, p.part);
    ASSERT_EQ(strokes.size(), 3u);
    // Four corners, with the first repeated to close the outline.
    EXPECT_EQ(strokes[2]->points.size(), 5u);
    expectPoint(strokes[2]->points.front(), strokes[2]->points.back());
}

TEST(SymbolDrawing, StrokesFollowRotationAndMirror) {
    // The first lead runs from pin 1 at (10, 4) to the body's near end, 0.7 along the symbol.
    struct Case {
        int rotation;
        bool mirror;
        Vec2 leadEnd;
        Vec2 pin2;
    };
    // The case of 90 degrees mirrored fixes the order of the two operations. Mirroring first takes
    // (4, 0) to (-4, 0), and the turn then takes it to (0, -4), which is pin 2 at (10, 0). Turning
    // first would leave the pin at (10, 8), as without the mirror.
    const Case cases[] = {
        {0, false, {10.7, 4}, {14, 4}},   {90, false, {10, 4.7}, {10, 8}}, {180, false, {9.3, 4}, {6, 4}},
        {270, false, {10, 3.3}, {10, 0}}, {0, true, {9.3, 4}, {6, 4}},     {90, true, {10, 3.3}, {10, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.rotation) + (c.mirror ? " mirrored" : ""));
        OnePart p(ComponentKind::Resistor, 1000, c.rotation, c.mirror);
        const DisplayList list = p.layout();
        const auto strokes = itemsOfStyle(list, DisplayItemStyle::Symbol, p.part);
        ASSERT_EQ(strokes.size(), 3u);
        expectPoint(strokes[0]->points[0], {10, 4});
        expectPoint(strokes[0]->points[1], c.leadEnd);
        // The second lead is drawn outwards from the body, so its last point is the one on pin 2.
        expectPoint(strokes[1]->points[1], c.pin2);
    }
}

TEST(SymbolDrawing, RotatedSplitLabelsGoEitherSide) {
    OnePart p(ComponentKind::Resistor, 10000, 90);
    const DisplayList list = p.layout();
    // Body 9.415..10.585 × 4.7..7.3.
    const auto labels = texts(list, p.part);
    ASSERT_EQ(labels.size(), 2u);
    // On a vertical body the labels stand 0.4 to either side, centred on y = 6. The reference ends
    // at 9.415 - 0.4 = 9.015, and the value starts at 10.585 + 0.4 = 10.985.
    expectBox(labels[0].box, {9.015 - 1.2, 5.5, 9.015, 6.5});
    expectBox(labels[1].box, {10.985, 5.5, 10.985 + 1.8, 6.5});
}

TEST(SymbolDrawing, StackedLabelsAboveBelowLeftRight) {
    // An inductor with a winding resistance has three labels, one step (1.2) apart.
    struct Case {
        const char* labels;
        // The middle of the reference, not its top. Above the body the whole stack is lifted by
        // two steps, so that the last label's middle is 0.75 from the body (a gap of 0.25 and half
        // a height). To the left or right the second label is level with the body's centre, so the
        // first is one step higher.
        double firstY;
        // Above and below, the label is centred on the body: 13 - 0.6 = 12.4. To the right it
        // starts 0.4 past the body, at 15.7; to the left it ends 0.4 before it, at 10.3.
        double leftOfFirst;  // left x of the reference (width 1.2)
    };
    // Inductor body at (10, 4): 10.7..15.3 × 3.3675..4.05, centre (13, 3.70875).
    const Case cases[] = {
        {"above", 3.3675 - 0.75 - 2.4, 12.4},
        {"below", 4.05 + 0.75, 12.4},
        {"right", 3.70875 - 1.2, 15.7},
        {"left", 3.70875 - 1.2, 10.3 - 1.2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.labels);
        OnePart p(ComponentKind::Inductor, 0.1, 0, false, c.labels, 6);
        p.d.component(p.part).dcr = 12;
        const auto labels = texts(p.layout(), p.part);
        ASSERT_EQ(labels.size(), 3u);
        for (size_t j = 0; j < 3; ++j)
            EXPECT_NEAR((labels[j].box.minY + labels[j].box.maxY) / 2, c.firstY + 1.2 * static_cast<double>(j), eps);
        EXPECT_NEAR(labels[0].box.minX, c.leftOfFirst, eps);
        EXPECT_EQ(labels[2].text, "12\xE2\x84\xA6");
        EXPECT_EQ(labels[2].style, DisplayItemStyle::ValueText);
    }
    // Without winding resistance there is no third label.
    OnePart plain(ComponentKind::Inductor, 0.1, 0, false, "split", 6);
    EXPECT_EQ(texts(plain.layout(), plain.part).size(), 2u);
}

TEST(SymbolDrawing, OffSeriesValuesShowTheirAlternate) {
    OnePart p(ComponentKind::Resistor, 4750);
    // The qualification is needed: inside a TEST body a plain Setup finds a member that
    // googletest's Test class declares under that name, not the type.
    vntl::Setup setup = defaultSetup(p.d.s);
    {
        const auto labels = texts(p.layout(setup), p.part);
        ASSERT_EQ(labels.size(), 3u);
        EXPECT_EQ(labels[1].text, "4k75*");
        EXPECT_TRUE(labels[1].emphasis);
        EXPECT_EQ(labels[2].style, DisplayItemStyle::AltValueText);
        EXPECT_EQ(labels[2].text, "4k7");
        EXPECT_NEAR(labels[2].textSize, 0.8, eps);
        // Middles are 1.2 apart. Going from the value's lower edge to its middle takes off 0.5,
        // and half the alternate's height of 0.8 takes off 0.4, which leaves a gap of 0.3.
        EXPECT_NEAR(labels[2].box.minY, labels[1].box.maxY + 1.2 - 0.5 - 0.4, eps);  // one step below
    }
    // Series mode swaps the two texts. The emphasis stays with the main label, while the star goes
    // along with the exact value into the alternate.
    setup.seriesMode = true;
    {
        const auto labels = texts(p.layout(setup), p.part);
        ASSERT_EQ(labels.size(), 3u);
        EXPECT_EQ(labels[1].text, "4k7");
        EXPECT_TRUE(labels[1].emphasis);
        EXPECT_EQ(labels[2].text, "4k75*");
    }
    {  // On the series, or in the dossier: no alternate.
        OnePart onSeries(ComponentKind::Resistor, 4700);
        EXPECT_EQ(texts(onSeries.layout(), onSeries.part).size(), 2u);
        DrawingOptions document;
        document.documentMode = true;
        // The setup is shared with the block above, which turned series mode on. Without this
        // reset the main label would not be tested on the exact value.
        setup.seriesMode = false;
        const auto labels = texts(p.layout(setup, document), p.part);
        ASSERT_EQ(labels.size(), 2u);
        EXPECT_EQ(labels[1].text, "4k75");
        EXPECT_FALSE(labels[1].emphasis);
    }
    {  // A potentiometer's alternate carries no taper word.
        OnePart pot(ComponentKind::Pot, 30000);
        pot.d.component(pot.part).taper = Taper::Log10A;
        const auto labels = texts(pot.layout(), pot.part);
        ASSERT_EQ(labels.size(), 3u);
        EXPECT_EQ(labels[1].text, "30k log*");
        EXPECT_EQ(labels[2].text, "25k");
    }
}

TEST(SymbolDrawing, EditedValuesAreRelativeToTheirSize) {
    struct Case {
        ComponentKind kind;
        double described;
        double value;
        bool edited;
    };
    // No absolute tolerance could pass all four cases: the first differs by only 5e-13 and counts
    // as edited, while the third differs by about 1e-9 and does not. Taken relative to the value,
    // the differences are 0.5 and 1e-13, which sort the right way.
    const Case cases[] = {
        {ComponentKind::Capacitor, 1e-12, 1.5e-12, true},  // small values change by little in absolute terms
        {ComponentKind::Capacitor, 1e-12, 1e-12 * (1 + 1e-14), false},
        {ComponentKind::Resistor, 10000, 10000 * (1 + 1e-13), false},
        {ComponentKind::Resistor, 10000, 10001, true},
    };
    for (const auto& c : cases) {
        OnePart p(c.kind, c.described);
        vntl::Setup setup = defaultSetup(p.d.s);
        setup.values[0] = c.value;
        const auto labels = texts(p.layout(setup), p.part);
        // At least two rather than exactly two, because a value off its series can bring an
        // alternate as a third label.
        ASSERT_GE(labels.size(), 2u);
        EXPECT_EQ(labels[1].edited, c.edited) << c.described << " -> " << c.value;
        EXPECT_FALSE(labels[0].edited);
    }
    {  // A pot's taper and an inductor's winding count too; the winding label is marked with the value.
        OnePart pot(ComponentKind::Pot, 10000);
        vntl::Setup setup = defaultSetup(pot.d.s);
        setup.tapers[0] = Taper::Log10A;
        EXPECT_TRUE(texts(pot.layout(setup), pot.part)[1].edited);

        OnePart coil(ComponentKind::Inductor, 0.1, 0, false, "split", 6);
        coil.d.component(coil.part).dcr = 10;
        // Has to be taken after dcr is set above, so that the default winding resistance is 10 and
        // the 10.5 below is the only difference.
        setup = defaultSetup(coil.d.s);
        setup.dcr[0] = 10.5;
        const auto labels = texts(coil.layout(setup), coil.part);
        ASSERT_EQ(labels.size(), 3u);
        EXPECT_TRUE(labels[1].edited);
        EXPECT_TRUE(labels[2].edited);
    }
}

TEST(SymbolDrawing, OutOfServicePartsAreInactive) {
    OnePart p(ComponentKind::Capacitor, 1e-8);
    const vntl::Setup setup = defaultSetup(p.d.s);
    // The second list has one entry more than the schematic has parts. The first entry must still
    // decide for the part, and the surplus one must change nothing.
    for (const std::vector<bool>& inService : {std::vector<bool>{false}, std::vector<bool>{false, true}}) {
        const DisplayList list = layoutSchematic(p.d.s, setup, inService, {});
        const auto mine = test::itemsWhere(list, [&](const DisplayItem& i) { return i.owner == p.part; });
        ASSERT_EQ(mine.size(), 6u);  // two leads, two plates, two labels
        for (const auto* item : mine) EXPECT_TRUE(item->inactive);
    }
    // An empty list counts every part in service.
    for (const auto& item : p.layout().items) EXPECT_FALSE(item.inactive);
}

// A horizontal switch of `count` positions at (0, 10), pitch 4, common above
// at y 7, fed from the input through R1; the output is taken at R1's far end.
// Each position but the last has a contact with a resistor to ground.
struct SwitchRig {
    DrawnSchematic d;
    int sw = -1;

    // Resistors go in before the switch, and the tests count on that order: with three positions
    // S1 is the fourth part, after R1, R10 and R11.
    explicit SwitchRig(int count) {
        d.s.input = d.point("in", -12, 7);
        const int tap = d.point("tap", -8, 7);
        d.s.output = d.point("out", -8, 3);
        d.s.ground = d.point("gnd", -12, 20);
        d.s.points[static_cast<size_t>(d.s.ground)].ground = true;
        // Centres the common over the row of positions: x = 4 for three positions, 6 for four, 10
        // for six. The division is exact, since the product is a multiple of 4.
        const int common = d.point("common", (count - 1) * 4 / 2, 7);
        d.part(ComponentKind::Resistor, "R1", {d.s.input, tap}, 1000, -12, 7);
        d.wire(tap, d.s.output);
        d.wire(tap, common);
        std::vector<int> contacts;
        for (int i = 0; i + 1 < count; ++i) {
            const int contact = d.point("c" + std::to_string(i), 4 * i, 10);
            const int foot = d.point("f" + std::to_string(i), 4 * i, 14);
            d.s.points[static_cast<size_t>(foot)].ground = true;
            // Turned by 90 degrees, the resistor's span of 4 leads from the contact at y = 10 down
            // to its foot at y = 14.
            d.part(ComponentKind::Resistor, "R" + std::to_string(10 + i), {contact, foot}, 1000, 4 * i, 10, 90);
            contacts.push_back(contact);
        }
        // -1 stands for a position that has no point to connect to.
        contacts.push_back(-1);
        sw = d.switchPart("S1", common, contacts, 0, 10, 4, -1);
    }
};

TEST(SymbolDrawing, SwitchContactsBoxesZonesAndLever) {
    SwitchRig rig(3);
    vntl::Setup setup = defaultSetup(rig.d.s);
    // Positions are counted from 1 in the setup and in the hit zones, but from 0 in the display
    // items. This 2 is therefore the lever's position 1 below.
    setup.switches[0] = 2;
    const DisplayList list = layoutSchematic(rig.d.s, setup, {}, {});

    const auto contacts = itemsOfStyle(list, DisplayItemStyle::SwitchContact);
    const auto boxes = itemsOfStyle(list, DisplayItemStyle::PositionBox);
    ASSERT_EQ(contacts.size(), 3u);  // the position without contact too
    ASSERT_EQ(boxes.size(), 3u);
    for (int j = 0; j < 3; ++j) {
        expectPoint(contacts[j]->centre, {4.0 * j, 10});
        EXPECT_NEAR(contacts[j]->radius, 0.3, eps);
        EXPECT_EQ(contacts[j]->position, j);
        expectBox(boxes[j]->box, {4.0 * j + 0.75, 9.6, 4.0 * j + 1.55, 10.4});
        EXPECT_TRUE(boxes[j]->enabled);
        EXPECT_FALSE(boxes[j]->lastActive);
    }
    const auto lever = itemsOfStyle(list, DisplayItemStyle::SwitchLever);
    ASSERT_EQ(lever.size(), 1u);
    EXPECT_EQ(lever[0]->position, 1);
    expectPoint(lever[0]->points[0], {4, 7});
    expectPoint(lever[0]->points[1], {4, 9.7});  // 0.3 short of the contact
    EXPECT_FALSE(lever[0]->inactive);

    const auto common = itemsOfStyle(list, DisplayItemStyle::SwitchCommon);
    ASSERT_EQ(common.size(), 1u);
    EXPECT_TRUE(common[0]->filled);
    EXPECT_NEAR(common[0]->radius, 0.22, eps);

    // The reference beside the common ("right"); the zones: the parts in symbol
    // order (R1, R10, R11, S1), then the switch's positions.
    const auto ref = itemsOfStyle(list, DisplayItemStyle::RefText, rig.sw);
    ASSERT_EQ(ref.size(), 1u);
    // Starts 0.8 to the right of the common at (4, 7) and is centred on its height.
    expectBox(ref[0]->box, {4.8, 6.5, 6.0, 7.5});
    ASSERT_EQ(list.hitZones.size(), 7u);
    EXPECT_EQ(list.hitZones[3].component, rig.sw);
    EXPECT_EQ(list.hitZones[3].position, -1);
    // Reaches 0.45 beyond the outer contacts' centres, while its top is that of the reference. The
    // position boxes, which extend to x = 9.55, are not included, as they have zones of their own.
    expectBox(list.hitZones[3].box, {-0.45, 6.5, 8.45, 10.45});
    for (int j = 0; j < 3; ++j) {
        EXPECT_EQ(list.hitZones[static_cast<size_t>(4 + j)].component, rig.sw);
        EXPECT_EQ(list.hitZones[static_cast<size_t>(4 + j)].position, j + 1);
    }
}

TEST(SymbolDrawing, LeverTowardsAPositionWithoutContactIsInactive) {
    SwitchRig rig(3);
    vntl::Setup setup = defaultSetup(rig.d.s);
    setup.switches[0] = 3;
    const DisplayList list = layoutSchematic(rig.d.s, setup, {}, {});
    const auto lever = itemsOfStyle(list, DisplayItemStyle::SwitchLever);
    ASSERT_EQ(lever.size(), 1u);
    EXPECT_EQ(lever[0]->position, 2);
    // From the common (4, 7) to the position (8, 10) is a 3-4-5 triangle, so stopping 0.3 short of
    // the centre gives (7.76, 9.82).
    expectPoint(lever[0]->points[1], {8 - 0.3 * 4 / 5, 10 - 0.3 * 3 / 5});
    EXPECT_TRUE(lever[0]->inactive);
}

TEST(SymbolDrawing, TheLastEnabledPositionCannotBeDisabled) {
    SwitchRig rig(3);
    vntl::Setup setup = defaultSetup(rig.d.s);
    // Only the second position is left enabled, so it alone must be flagged as the last one.
    setup.disabled[0] = {true, false, true};
    const DisplayList list = layoutSchematic(rig.d.s, setup, {}, {});
    const auto boxes = itemsOfStyle(list, DisplayItemStyle::PositionBox);
    const auto contacts = itemsOfStyle(list, DisplayItemStyle::SwitchContact);
    ASSERT_EQ(boxes.size(), 3u);
    for (int j = 0; j < 3; ++j) {
        EXPECT_EQ(boxes[j]->enabled, j == 1) << j;
        EXPECT_EQ(boxes[j]->lastActive, j == 1) << j;
        EXPECT_EQ(contacts[j]->inactive, j != 1) << j;
    }
    int positions = 0;
    for (const HitZone& zone : list.hitZones) {
        // Skips the zones of whole parts, which carry -1, and leaves those of the positions,
        // counted from 1.
        if (zone.position <= 0) continue;
        ++positions;
        EXPECT_EQ(zone.component, rig.sw);
        EXPECT_EQ(zone.switchSlot, 0);
        EXPECT_EQ(zone.lastPosition, zone.position == 2);
        expectBox(zone.box, growBox(boxes[static_cast<size_t>(zone.position - 1)]->box, 0.15));
    }
    EXPECT_EQ(positions, 3);
}

TEST(SymbolDrawing, DocumentModeNumbersUsablePositions) {
    SwitchRig rig(4);  // positions 1 to 3 with contacts, 4 without
    vntl::Setup setup = defaultSetup(rig.d.s);
    setup.disabled[0] = {false, true, false, false};
    DrawingOptions document;
    document.documentMode = true;
    const DisplayList list = layoutSchematic(rig.d.s, setup, {}, document);

    // Position 4, wired to nothing, is the switch's off: a setting of its own.
    const auto contacts = itemsOfStyle(list, DisplayItemStyle::SwitchContact);
    // The numbers run over the usable positions only, while the position field keeps the index in
    // the full row. With the second position disabled, the third is numbered 2 but still has
    // position 2 counted from 0. Its number is centred 1.1 to the left of the contact at (8, 10)
    // and 1 below it.
    const auto numbers = itemsOfStyle(list, DisplayItemStyle::PositionNumber);
    ASSERT_EQ(contacts.size(), 3u);
    ASSERT_EQ(numbers.size(), 3u);
    EXPECT_EQ(contacts[0]->position, 0);
    EXPECT_EQ(contacts[1]->position, 2);
    EXPECT_EQ(contacts[2]->position, 3);
    EXPECT_EQ(numbers[0]->text, "1");
    EXPECT_EQ(numbers[1]->text, "2");
    EXPECT_EQ(numbers[1]->position, 2);
    EXPECT_EQ(numbers[2]->text, "3");
    // Contacts lie below the common: numbers go below-left of them.
    expectBox(numbers[1]->box, {8 - 1.1 - 0.27, 11 - 0.45, 8 - 1.1 + 0.27, 11 + 0.45});
    const auto lever = itemsOfStyle(list, DisplayItemStyle::SwitchLever);
    ASSERT_EQ(lever.size(), 1u);
    EXPECT_EQ(lever[0]->position, 0);
    // The boxes and zones serve to operate the switch, and a document has nothing to operate.
    EXPECT_TRUE(itemsOfStyle(list, DisplayItemStyle::PositionBox).empty());
    EXPECT_TRUE(list.hitZones.empty());
}

TEST(SymbolDrawing, DocumentModeSingleUsablePositionIsAWire) {
    SwitchRig rig(6);
    vntl::Setup setup = defaultSetup(rig.d.s);
    // The last entry matters as much as the others: the position without contact counts as a
    // setting in a document, so leaving it enabled would make two usable positions and keep the
    // switch drawn. R12, on the one position left, is not among the references checked at the end.
    setup.disabled[0] = {true, true, false, true, true, true};  // nor its off
    DrawingOptions document;
    document.documentMode = true;
    const DisplayList list = layoutSchematic(rig.d.s, setup, {}, document);

    EXPECT_TRUE(itemsOfStyle(list, DisplayItemStyle::SwitchContact).empty());
    EXPECT_TRUE(itemsOfStyle(list, DisplayItemStyle::SwitchCommon).empty());
    EXPECT_TRUE(itemsOfStyle(list, DisplayItemStyle::RefText, rig.sw).empty());
    const auto wires =
        test::itemsWhere(list, [](const DisplayItem& i) { return i.style == DisplayItemStyle::Wire && i.wire < 0; });
    ASSERT_EQ(wires.size(), 1u);
    // Common (10, 7), contact 3 at (8, 10): down then across.
    EXPECT_EQ(wires[0]->points, (std::vector<Vec2>{{10, 7}, {10, 10}, {8, 10}}));
    // The wire that replaces the switch belongs to no component and, as the filter above shows,
    // has no wire index either.
    EXPECT_EQ(wires[0]->owner, -1);
    // The parts on the positions that can never be used are left out.
    for (const char* ref : {"R10", "R11", "R13", "R14"})
        for (const auto& item : list.items) EXPECT_FALSE(item.kind == DisplayItemKind::Text && item.text == ref) << ref;
}

}  // namespace
}  // namespace vntl
