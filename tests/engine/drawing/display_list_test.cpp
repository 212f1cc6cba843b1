/*
 * Checks the display list by itself: the defaults a new item starts with, the box measured for a
 * text, and the choice hitTest makes among overlapping zones. The tests fill a local list through
 * the add functions or by assigning hitZones directly, then read the result back. The small zone
 * builders set only the fields that make a zone of one sort and leave the others at their
 * defaults.
 */
#include "engine/drawing/display_list.h"

#include "tests/engine/geometry_expect.h"

#include <gtest/gtest.h>

namespace vntl {
namespace {

constexpr double eps = 1e-12;

void expectBox(const Box& actual, const Box& expected) {
    test::expectBox(actual, expected, eps);
}

TEST(DisplayList, NewItemsCarryTheDefaults) {
    DisplayList list;
    const DisplayItem& item = list.addItem(DisplayItemKind::Circle, DisplayItemStyle::Junction);
    EXPECT_EQ(item.kind, DisplayItemKind::Circle);
    EXPECT_EQ(item.style, DisplayItemStyle::Junction);
    EXPECT_FALSE(item.inactive || item.open || item.edited || item.enabled || item.lastActive || item.emphasis ||
                 item.dashed || item.filled);
    EXPECT_TRUE(item.points.empty());
    EXPECT_EQ(item.textSize, 1.0);
    EXPECT_EQ(item.alignment, -1);
    EXPECT_EQ(item.owner, -1);
    EXPECT_EQ(item.wire, -1);
    EXPECT_EQ(item.position, -1);

    // The checks on the first item end before this second add, so none of them relies on the
    // earlier reference outliving a growing list.
    const DisplayItem& line = list.addPolyline(DisplayItemStyle::Symbol, {{0, 0}, {1, 0}}, 3);
    EXPECT_EQ(line.kind, DisplayItemKind::Polyline);
    EXPECT_EQ(line.points.size(), 2u);
    EXPECT_EQ(line.owner, 3);
}

TEST(DisplayList, TextBoxFollowsTheAlignment) {
    struct Case {
        const char* text;
        double size;
        int alignment;
        Box box;
    };
    // A character is 0.6 of the text size wide, and the box is as high as the size, centred on the
    // anchor's y. Five characters at 0.9 give 5 * 0.6 * 0.9 = 2.7, so from x = 10 the box ends at
    // 12.7. Alignment -1 starts the box at the anchor, 0 centres it and 1 ends it there.
    const Case cases[] = {
        {"R1", 1.0, 0, {9.4, 4.5, 10.6, 5.5}},
        {"R1", 1.0, -1, {10, 4.5, 11.2, 5.5}},
        {"R1", 1.0, 1, {8.8, 4.5, 10, 5.5}},
        {"abcde", 0.9, -1, {10, 4.55, 12.7, 5.45}},
        // Two-byte characters count once.
        {"\xC3\xA9\xCE\xA9", 1.0, -1, {10, 4.5, 11.2, 5.5}},
    };
    for (const auto& c : cases) {
        DisplayList list;
        const DisplayItem& item = list.addText(DisplayItemStyle::RefText, c.text, c.size, {10, 5}, c.alignment, 2);
        SCOPED_TRACE(c.text);
        expectBox(item.box, c.box);
        EXPECT_EQ(item.kind, DisplayItemKind::Text);
        EXPECT_EQ(item.textSize, c.size);
        EXPECT_EQ(item.alignment, c.alignment);
        EXPECT_EQ(item.owner, 2);
    }
}

HitZone componentZone(int component, Box box) {
    HitZone zone;
    zone.component = component;
    zone.box = box;
    return zone;
}

// A position zone also names the component of its switch, so it is the position field that sets it
// apart from the zone of the whole part.
HitZone positionZone(int component, int position, Box box) {
    HitZone zone = componentZone(component, box);
    zone.switchSlot = 0;
    zone.position = position;
    return zone;
}

// The box and the segment are separate targets: the wire in the test below has a box from x = 18
// to 22 but a segment from 0 to 30.
HitZone wireZone(int wire, Box box, Vec2 a, Vec2 b) {
    HitZone zone;
    zone.wire = wire;
    zone.box = box;
    zone.segments.push_back({a, b});
    return zone;
}

HitZone fieldZone(int field, Box box) {
    HitZone zone;
    zone.titleBlockField = field;
    zone.box = box;
    return zone;
}

TEST(DisplayListHitTest, SmallTargetsWinWhateverTheListOrder) {
    DisplayList list;
    // The cartouche stands first and covers every point tried below but the last, so a plain
    // first-match search would answer 0 for nearly all of them.
    list.hitZones = {
        fieldZone(0, {-10, -10, 40, 40}),              // 0: the cartouche under everything
        componentZone(1, {0, 0, 10, 10}),              // 1: a switch
        componentZone(2, {5, 0, 15, 10}),              // 2: a part overlapping it
        wireZone(0, {18, 4, 22, 6}, {0, 5}, {30, 5}),  // 3: an openable wire running past both
        positionZone(1, 2, {2, 2, 4, 4}),              // 4: a position of the switch
    };
    struct Case {
        Vec2 point;
        double tolerance;
        int zone;
    };
    // The point (17.9, 5.9) is 0.9 away from the wire's segment, so only the box can catch it, its
    // left edge moving from 18 to 17.8.
    const Case cases[] = {
        {{3, 3}, 0.2, 4},                           // the position beats its switch
        {{2, 2}, 0.0, 4},                           // edges belong to the box
        {{7, 5.1}, 0.2, 3},                         // 0.1 beside the wire's segment, over two parts
        {{7, 5.1}, 0.05, 1},                        // too far for the tolerance: the first part listed
        {{7, 7}, 0.2, 1},                           // two parts: the earlier wins
        {{12, 7}, 0.2, 2},     {{10, 10}, 0.0, 1},  // exactly on a part's corner
        {{17.9, 5.9}, 0.2, 3},                      // inside the wire's box grown by the tolerance
        {{30, 30}, 0.2, 0},                         // only the cartouche
        {{50, 50}, 0.2, -1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(list.hitTest(c.point, c.tolerance), c.zone) << c.point.x << ", " << c.point.y << " ± " << c.tolerance;
}

TEST(DisplayListHitTest, NoZonesNoHit) {
    const DisplayList list;
    EXPECT_EQ(list.hitTest({0, 0}, 1.0), -1);
}

}  // namespace
}  // namespace vntl
