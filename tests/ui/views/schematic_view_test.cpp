/*
 * Drives the schematic view with made-up mouse events and direct calls, and checks what it calls
 * back, how it zooms and pans, what it says on hover and which pixels it paints. The fixture turns
 * the callbacks into a log of strings that a test clears before it acts and compares afterwards.
 * Tests that need real content build the built-in kit's drawing, pick a hit zone by a predicate
 * and ask for a point that reaches it; those about geometry alone put a bare bounding box in its
 * place. Zones and points are read from the current drawing and view, so a changed setup needs a
 * rebuild before they are looked up again.
 */
#include "ui/views/SchematicView.h"

#include "engine/model/builtin_schematics.h"
#include "engine/model/edit_operations.h"
#include "tests/support/repaint_recorder.h"
#include "tests/ui/ui_test_support.h"
#include "ui/look/Fonts.h"
#include "ui/look/Palette.h"

#include <cmath>
#include <functional>
#include <limits>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using vntl::Box;
using vntl::Vec2;

const juce::ModifierKeys left(juce::ModifierKeys::leftButtonModifier);
const juce::ModifierKeys middle(juce::ModifierKeys::middleButtonModifier);

// Loaded once and kept for the whole run: the view holds a plain pointer to this schematic, and
// the tests keep references to its parts.
const vntl::Schematic& kit() {
    static const auto schematics = vntl::loadBuiltinSchematics();
    return schematics.at(0).schematic;
}

// The view as the editor drives it, with every callback written to a log.
class SchematicViewTest : public UiTest {
protected:
    SchematicViewTest() {
        view.onWireClicked = [this](int wire) { log.push_back("wire " + std::to_string(wire)); };
        view.onSwitchPositionClicked = [this](int slot, int position) {
            log.push_back("position " + std::to_string(slot) + " " + std::to_string(position));
        };
        view.onComponentClicked = [this](int component, juce::Rectangle<float> area) {
            log.push_back("component " + std::to_string(component));
            // Kept beside the log, as the area is compared as a rectangle. The log line alone says
            // which callback ran and for what.
            lastArea = area;
        };
        view.onTitleBlockFieldClicked = [this](int field, juce::Rectangle<float> area) {
            log.push_back("field " + std::to_string(field));
            lastArea = area;
        };
        view.onUndo = [this] { log.push_back("undo"); };
        view.onRedo = [this] { log.push_back("redo"); };
        view.onModeChanged = [this](bool series) { log.push_back(series ? "series" : "exact"); };
        // Counted apart from the log, so that a pan or a zoom does not disturb the tests that
        // compare the log with the expected clicks.
        view.onViewChanged = [this](const vntl::SchematicView&) { ++viewChanges; };
    }

    // Big enough for the whole kit in fit mode.
    void showKit(int width = 1800, int height = 1100) {
        // Leaves the title block and the stored zoom and centre as they are: a test that fills the
        // title block does so before this call, so that the rebuild at its end takes it in.
        view.setBounds(0, 0, width, height);
        view.schematic = &kit();
        view.setup = vntl::defaultSetup(kit());
        view.rebuildDrawing();
    }

    // A drawing reduced to its bounds: enough for every geometry rule.
    void showBounds(Box bounds, int width = 826, int height = 455) {
        view.setBounds(0, 0, width, height);
        // Starts from an empty drawing, so that no item or hit zone of an earlier one stays behind
        // the new bounds.
        view.drawing = {};
        view.drawing.bounds = bounds;
    }

    // A point of the zone's box that hit-tests to that zone (smaller zones
    // lying over it win elsewhere).
    std::optional<juce::Point<float>> pointOn(int zone) const {
        const auto& box = view.drawing.hitZones.at(static_cast<size_t>(zone)).box;
        // Tries a grid of 9 × 9 points from 10 % to 90 % of the box, row by row, which keeps off
        // its edges. In a box from 0 to 20 across, the columns stand at 2, 4 and so on to 18.
        for (int i = 1; i < 10; ++i)
            for (int j = 1; j < 10; ++j) {
                // The point is in screen pixels and holds for the current zoom and centre only;
                // after a change of view it has to be looked up again.
                const auto p = view.toScreen(
                    {box.minX + (box.maxX - box.minX) * j / 10.0, box.minY + (box.maxY - box.minY) * i / 10.0});
                if (view.zoneAt(p) == zone) return p;
            }
        return std::nullopt;
    }

    // The first zone of the drawing that the predicate accepts and that a
    // point can reach.
    template <typename Predicate>
    int findZone(Predicate accept) const {
        // Gives an index into hitZones, not the number of a wire or part, or -1 when no zone fits.
        // A zone wholly covered by others is passed over, as no click could reach it.
        for (size_t i = 0; i < view.drawing.hitZones.size(); ++i)
            if (accept(view.drawing.hitZones[i]) && pointOn(static_cast<int>(i))) return static_cast<int>(i);
        return -1;
    }

    // A press and a release at one point, as the framework sends them: the
    // second of a double-click counts two clicks.
    void click(juce::Point<float> at, juce::ModifierKeys button = left, int clicks = 1) {
        view.mouseDown(mouseAt(view, at, button, std::nullopt, clicks));
        view.mouseUp(mouseAt(view, at, button, at, clicks));
    }
    void doubleClick(juce::Point<float> at) {
        // Two whole clicks, counted 1 and 2, and then the double-click call. When that call comes
        // the view has already dealt with both releases, so it must know by then whether they did
        // anything.
        click(at);
        click(at, left, 2);
        view.mouseDoubleClick(mouseAt(view, at, left, at, 2));
    }

    ui::SchematicView view;
    std::vector<std::string> log;
    juce::Rectangle<float> lastArea;
    int viewChanges = 0;
};

TEST_F(SchematicViewTest, FitZoomFollowsTheAreaAndTheDrawing) {
    struct Case {
        int width, height;
        Box bounds;
        // Zero stands for fit mode, where the zoom is worked out from the area and the bounds; a
        // positive value is a zoom that was set.
        double storedZoom;
        double zoom;
    };
    // At zoom 1 a unit is 10 pixels, and fitting takes 24 pixels of margin off each dimension,
    // which leaves 800 × 400 here. Bounds of 50 × 30 units are 500 × 300 pixels, so the zoom is
    // the smaller of 800 / 500 and 400 / 300, about 1.33, below the limit of 1.6.
    const Case cases[] = {
        {826, 455, {0, 0, 100, 50}, 0.0, 0.8},  // area 824 × 424: min(400 / 500, 800 / 1000)
        {826, 455, {0, 0, 20, 10}, 0.0, 1.6},   // 4, at most 1.6 when fitted
        {826, 455, {0, 0, 50, 30}, 0.0, 400.0 / 300.0},
        {826, 455, {5, 5, 5, 30}, 0.0, 1.0},   // no width: nothing to fit
        {26, 455, {0, 0, 20, 10}, 0.0, 1.0},   // no room left for the margins
        {826, 455, {0, 0, 20, 10}, 5.0, 3.0},  // a set zoom keeps within 0.8..3
        {826, 455, {0, 0, 20, 10}, 0.5, 0.8},
        {826, 455, {0, 0, 20, 10}, 1.25, 1.25},
    };
    for (const auto& c : cases) {
        showBounds(c.bounds, c.width, c.height);
        view.view = {c.storedZoom, 0, 0};
        EXPECT_NEAR(view.effectiveZoom(), c.zoom, 1e-12) << c.width << " wide, zoom " << c.storedZoom;
    }
}

TEST_F(SchematicViewTest, FittedDrawingIsCentredOrShowsItsTopLeftCorner) {
    const auto area = [&] { return view.drawingArea(); };
    showBounds({10, 20, 40, 35});  // fits: centred
    // The middle of the bounds: (10 + 40) / 2 = 25 across and (20 + 35) / 2 = 27.5 down.
    auto centre = view.toScreen({25, 27.5});
    EXPECT_NEAR(centre.x, area().getCentreX(), 1e-3);
    EXPECT_NEAR(centre.y, area().getCentreY(), 1e-3);

    showBounds({10, 20, 210, 120});  // 1600 × 800 pixels at the smallest zoom: its corner at the area's
    const auto corner = view.toScreen({10, 20});
    EXPECT_NEAR(corner.x, area().getX(), 1e-3);
    EXPECT_NEAR(corner.y, area().getY(), 1e-3);

    // Going to the screen and back must return the same point in fit mode and at set zooms alike.
    // The point (-5, 300) lies outside the bounds, so the conversion must not clamp. The tolerance
    // allows for screen points being floats.
    for (const double zoom : {0.0, 1.0, 2.7}) {
        view.view = {zoom, 61.3, 70.2};
        for (const Vec2 p : {Vec2{10, 20}, Vec2{123.4, 99.9}, Vec2{-5, 300}}) {
            const auto back = view.toDrawing(view.toScreen(p));
            EXPECT_NEAR(back.x, p.x, 1e-4) << "zoom " << zoom;
            EXPECT_NEAR(back.y, p.y, 1e-4) << "zoom " << zoom;
        }
    }
}

TEST_F(SchematicViewTest, SetViewClampsZoomAndKeepsTheDrawingInTheArea) {
    struct Case {
        Box bounds;
        double zoom;
        Vec2 centre;
        // The zoom and centre expected after clamping. In the third case the centre may go no
        // nearer to an edge than half the visible span: x rises from -50 to 82.4 / 2 = 41.2, and y
        // falls from 900 to 300 - 42.4 / 2 = 278.8.
        vntl::SchematicView stored;
    };
    // Area 824 × 424 pixels; at zoom 1 it spans 82.4 × 42.4 units.
    const Case cases[] = {
        {{0, 0, 400, 300}, 5.0, {200, 150}, {3.0, 200, 150}},    {{0, 0, 400, 300}, 0.1, {200, 150}, {0.8, 200, 150}},
        {{0, 0, 400, 300}, 1.0, {-50, 900}, {1.0, 41.2, 278.8}},  // half an area from each edge
        {{0, 0, 60, 300}, 1.0, {5, 100}, {1.0, 30, 100}},         // narrower than the area: centred across
        {{0, 0, 400, 30}, 1.0, {100, 100}, {1.0, 100, 15}},       // lower than the area: centred down
    };
    for (const auto& c : cases) {
        showBounds(c.bounds);
        viewChanges = 0;
        view.setView(c.zoom, c.centre);
        EXPECT_DOUBLE_EQ(view.view.zoom, c.stored.zoom);
        EXPECT_NEAR(view.view.x, c.stored.x, 1e-9);
        EXPECT_NEAR(view.view.y, c.stored.y, 1e-9);
        // One call gives one notification, also when the zoom or the centre had to be clamped.
        EXPECT_EQ(viewChanges, 1);
    }
}

TEST_F(SchematicViewTest, WheelPansAndCtrlWheelZoomsAboutTheCursor) {
    const juce::ModifierKeys ctrl(juce::ModifierKeys::ctrlModifier);
    const juce::ModifierKeys shift(juce::ModifierKeys::shiftModifier);
    struct Case {
        juce::ModifierKeys mods;
        float dx, dy;
        bool reversed, smooth;
        juce::Point<float> moved;  // pixels the drawing moves by
        double zoomFactor;
    };
    // Panning goes 400 pixels per unit of wheel travel, so 0.25 moves 100. A wheel that is not
    // smooth moves along one axis only: with 0.5 across and 0.25 down, the larger gives 200
    // sideways and the other is dropped. Zooming by 0.25 multiplies by 1.25, and by -0.25 divides
    // by it, which is 0.8, so that a step back undoes a step.
    const Case cases[] = {
        {{}, 0, 0.25f, false, false, {0, 100}, 1},    {{}, 0, 0.25f, true, false, {0, -100}, 1},
        {{}, 0.1f, 0.25f, false, true, {40, 100}, 1},  // a smooth wheel moves both ways
        {shift, 0, 0.25f, false, false, {100, 0}, 1}, {{}, 0.5f, 0.25f, false, false, {200, 0}, 1},  // mostly sideways
        {ctrl, 0, 0.25f, false, false, {0, 0}, 1.25}, {ctrl, 0, -0.25f, false, false, {0, 0}, 0.8},
        {ctrl, 0, 0.25f, true, false, {0, 0}, 0.8},
    };
    const juce::Point<float> cursor{300, 200};
    for (const auto& c : cases) {
        showBounds({0, 0, 1000, 1000});
        // Starts in the middle of a large drawing, far enough from its edges that no pan is
        // clamped. The zooms reached, 1.5 × 1.25 = 1.875 and 1.5 × 0.8 = 1.2, also stay within
        // 0.8..3.
        view.setView(1.5, {500, 500});
        // The drawing point under the cursor before the event. Where it stands on screen
        // afterwards, less the cursor, is the distance moved, and that must be zero for a zoom
        // about the cursor.
        const auto under = view.toDrawing(cursor);
        auto details = wheel(c.dx, c.dy);
        details.isReversed = c.reversed;
        details.isSmooth = c.smooth;
        view.mouseWheelMove(mouseAt(view, cursor, c.mods), details);
        EXPECT_NEAR(view.effectiveZoom(), 1.5 * c.zoomFactor, 1e-9) << c.dx << "," << c.dy;
        const auto now = view.toScreen(under);
        EXPECT_NEAR(now.x - cursor.x, c.moved.x, 1e-3) << c.dx << "," << c.dy;
        EXPECT_NEAR(now.y - cursor.y, c.moved.y, 1e-3) << c.dx << "," << c.dy;
    }

    // Outside the drawing area (the header) the wheel does nothing, nor does
    // a pinch that reports no usable factor.
    viewChanges = 0;
    view.mouseWheelMove(mouseAt(view, {300, 10}, ctrl), wheel(0, 0.25f));
    view.mouseMagnify(mouseAt(view, cursor), std::numeric_limits<float>::quiet_NaN());
    view.mouseMagnify(mouseAt(view, cursor), 0.0f);
    EXPECT_EQ(viewChanges, 0);
    // A usable factor at the same place does change the view, so the two pinches before it were
    // refused for their value and not for where they were.
    view.mouseMagnify(mouseAt(view, cursor), 2.0f);
    EXPECT_EQ(viewChanges, 1);
}

TEST_F(SchematicViewTest, AMoveOfFivePixelsPansInsteadOfClicking) {
    showKit();
    const int wire = findZone([](const vntl::HitZone& z) { return z.wire >= 0; });
    ASSERT_GE(wire, 0);
    const auto clicked = std::vector<std::string>{"wire " + std::to_string(view.drawing.hitZones[wire].wire)};
    struct Case {
        juce::Point<float> move;
        juce::ModifierKeys button;
        bool clicks;
    };
    // The distance from the press counts in whole pixels, and 5 is enough to pan: 4.4 counts as 4
    // and still clicks, 4.6 counts as 5 and pans, and (3, 4) gives √(9 + 16) = 5.
    const Case cases[] = {
        {{4, 0}, left, true},     {{0, -4.4f}, left, true},  // rounds to 4
        {{4.6f, 0}, left, false}, {{3, 4}, left, false},     // 5 pixels away, diagonally
        {{2, 1}, middle, false},                             // the middle button pans at once and never clicks
    };
    for (const auto& c : cases) {
        // Back to fit mode, as the case before may have panned. This has to come before the press
        // point is looked up, because that point depends on the view.
        view.view = {};
        const auto press = *pointOn(wire);
        log.clear();
        viewChanges = 0;
        view.mouseDown(mouseAt(view, press, c.button));
        view.mouseDrag(mouseAt(view, press + c.move, c.button, press));
        // Press and release share one point, so comparing their zones would find a click. Only the
        // remembered drag can tell the pan from it.
        view.mouseUp(mouseAt(view, press, c.button, press));  // back on the wire
        EXPECT_EQ(log, c.clicks ? clicked : std::vector<std::string>{}) << c.move.x << "," << c.move.y;
        EXPECT_EQ(viewChanges > 0, !c.clicks) << c.move.x << "," << c.move.y;
        EXPECT_FALSE(view.dragging);
    }
}

TEST_F(SchematicViewTest, ClicksOnTheKitReachTheirCallbacks) {
    showKit();
    const auto& zones = view.drawing.hitZones;
    struct Case {
        const char* what;
        std::function<bool(const vntl::HitZone&)> accept;
        std::function<std::string(const vntl::HitZone&)> expected;  // empty: nothing called
    };
    const auto& components = kit().components;
    // A switch's symbol belongs to a component as any other part does, but a click on it calls
    // nothing. The cases below need this to tell the two apart.
    const auto isSwitch = [&](int c) { return components[static_cast<size_t>(c)].kind == vntl::ComponentKind::Switch; };
    // A position's zone names its component too, so the part cases also ask for a negative
    // position. The switch case leaves out a last position, which refuses clicks and has its own
    // test.
    const Case cases[] = {
        {"openable wire", [](const vntl::HitZone& z) { return z.wire >= 0; },
         [](const vntl::HitZone& z) { return "wire " + std::to_string(z.wire); }},
        {"switch position", [](const vntl::HitZone& z) { return z.position >= 1 && !z.lastPosition; },
         [](const vntl::HitZone& z) {
             return "position " + std::to_string(z.switchSlot) + " " + std::to_string(z.position);
         }},
        {"part", [&](const vntl::HitZone& z) { return z.component >= 0 && z.position < 0 && !isSwitch(z.component); },
         [](const vntl::HitZone& z) { return "component " + std::to_string(z.component); }},
        {"title-block cell", [](const vntl::HitZone& z) { return z.titleBlockField == 1; },
         [](const vntl::HitZone&) { return std::string("field 1"); }},
        {"switch symbol",
         [&](const vntl::HitZone& z) { return z.component >= 0 && z.position < 0 && isSwitch(z.component); },
         [](const vntl::HitZone&) { return std::string(); }},
    };
    for (const auto& c : cases) {
        const int zone = findZone(c.accept);
        ASSERT_GE(zone, 0) << c.what;
        log.clear();
        lastArea = {};
        // Not the centre of the box: a smaller zone may lie over it and would take the click
        // instead.
        click(*pointOn(zone));
        const auto expected = c.expected(zones[static_cast<size_t>(zone)]);
        EXPECT_EQ(log, expected.empty() ? std::vector<std::string>{} : std::vector<std::string>{expected}) << c.what;
        // Finding the word at index 0 means that the text begins with it. Only these two callbacks
        // pass an area, which must be the clicked zone's box turned into screen pixels.
        if (expected.rfind("component", 0) == 0 || expected.rfind("field", 0) == 0) {
            const auto& box = zones[static_cast<size_t>(zone)].box;
            EXPECT_EQ(lastArea,
                      juce::Rectangle<float>(view.toScreen({box.minX, box.minY}), view.toScreen({box.maxX, box.maxY})))
                << c.what;
        }
    }

    // Press and release on different zones, or a release outside the area: nothing.
    const int wire = findZone([](const vntl::HitZone& z) { return z.wire >= 0; });
    const int field = findZone([](const vntl::HitZone& z) { return z.titleBlockField >= 0; });
    log.clear();
    view.mouseDown(mouseAt(view, *pointOn(wire), left));
    view.mouseUp(mouseAt(view, *pointOn(field), left, *pointOn(wire)));
    view.mouseDown(mouseAt(view, *pointOn(wire), left));
    // At the wire's own height, but with x = 0.5, which falls outside the drawing area.
    view.mouseUp(mouseAt(view, {0.5f, pointOn(wire)->y}, left, *pointOn(wire)));
    // A whole click at a good point, but with the right button, which must not open the wire
    // either.
    click(*pointOn(wire), juce::ModifierKeys(juce::ModifierKeys::rightButtonModifier));
    EXPECT_TRUE(log.empty());
}

// A click acts on its release, so that keys typed at once reach what it
// opens. The framework sends a double-click's first click as a click of its
// own: that one acts, the second never acts again, and only a double-click
// where a click does nothing fits the view.
TEST_F(SchematicViewTest, AClickActsAtOnceAndADoubleClickEditsAtMostOnce) {
    showKit();
    // A set zoom of 1.5 about the present centre, so that a fit, which stores a zoom of zero or
    // less, can be told from a view left alone.
    const vntl::SchematicView zoomed{1.5, view.viewCentre().x, view.viewCentre().y};
    // Set before the zones are looked up: the points found below hold for this view, and each case
    // puts it back before it acts.
    view.view = zoomed;
    const int wire = findZone([](const vntl::HitZone& z) { return z.wire >= 0; });
    const int r1 = kit().componentIndex("r1");
    const int part = findZone([r1](const vntl::HitZone& z) { return z.component == r1 && z.position < 0; });
    ASSERT_GE(wire, 0);
    ASSERT_GE(part, 0);
    const auto onWire = *pointOn(wire);
    const auto onPart = *pointOn(part);
    std::optional<juce::Point<float>> empty;  // a point of the drawing area on no zone
    // Walks down the column x = 5 in steps of 7 pixels until no zone answers. It begins at 40,
    // below the header, and stops at the bottom of the area.
    for (float y = 40.0f; y < view.drawingArea().getBottom() && !empty; y += 7.0f)
        if (view.zoneAt({5.0f, y}) < 0) empty = juce::Point<float>{5.0f, y};
    ASSERT_TRUE(empty.has_value());
    const auto wireClicked = "wire " + std::to_string(view.drawing.hitZones[static_cast<size_t>(wire)].wire);
    const auto partClicked = "component " + std::to_string(view.drawing.hitZones[static_cast<size_t>(part)].component);

    struct Case {
        const char* what;
        std::function<void()> act;
        std::vector<std::string> calls;
        bool fitted;
    };
    const Case cases[] = {
        {"a click", [&] { click(onWire); }, {wireClicked}, false},
        {"a double-click on a wire", [&] { doubleClick(onWire); }, {wireClicked}, false},
        {"a double-click on a part", [&] { doubleClick(onPart); }, {partClicked}, false},
        {"a double-click on no zone", [&] { doubleClick(*empty); }, {}, true},
        // Two zones clicked quickly, near enough for the framework to count
        // two clicks: the second is a click of its own.
        {"a wire then a part",
         [&] {
             click(onWire);
             click(onPart, left, 2);
         },
         {wireClicked, partClicked},
         false},
    };
    for (const auto& c : cases) {
        view.view = zoomed;
        // Forgets the click of the case before, so that the first click here has nothing to
        // repeat.
        view.lastClick = {};
        log.clear();
        c.act();
        EXPECT_EQ(log, c.calls) << c.what;
        EXPECT_EQ(view.view.zoom <= 0.0, c.fitted) << c.what;
    }

    // The second press of a double-click repeats the first click's zone only.
    view.view = zoomed;
    click(onWire);
    // Both conditions are needed: a count of two and the same zone. The second line below has the
    // zone without the count, and the third the count without the zone.
    EXPECT_TRUE(view.repeatsLastClick(mouseAt(view, onWire, left, std::nullopt, 2)));
    EXPECT_FALSE(view.repeatsLastClick(mouseAt(view, onWire, left)));
    EXPECT_FALSE(view.repeatsLastClick(mouseAt(view, onPart, left, std::nullopt, 2)));
}

TEST_F(SchematicViewTest, TheLastEnabledPositionCannotBeClickedAndSaysWhy) {
    showKit();
    const int slot = 0;
    const auto& control = kit().controls[static_cast<size_t>(kit().controlForSwitchSlot(slot))];
    // One flag per position, counted from 0 while positions count from 1: all are set to disabled,
    // then index 1 is cleared, which leaves position 2.
    view.setup.disabled[slot].assign(static_cast<size_t>(control.positionCount), true);
    view.setup.disabled[slot][1] = false;  // position 2 alone stays enabled
    // The mark for a last position is part of the drawing, so the new flags show in the zones only
    // after a rebuild.
    view.rebuildDrawing();
    const int last = findZone([&](const vntl::HitZone& z) { return z.switchSlot == slot && z.position == 2; });
    ASSERT_GE(last, 0);
    EXPECT_TRUE(view.drawing.hitZones[static_cast<size_t>(last)].lastPosition);
    EXPECT_FALSE(view.isClickable(last));
    click(*pointOn(last));
    EXPECT_TRUE(log.empty());
    view.mouseMove(mouseAt(view, *pointOn(last)));
    // A zone that refuses clicks still answers to the pointer; otherwise the text that gives the
    // reason could not appear.
    EXPECT_EQ(view.hoveredZone, last);
    const auto& ref =
        kit().components[static_cast<size_t>(view.drawing.hitZones[static_cast<size_t>(last)].component)].ref;
    // The accented text goes through fromUTF8 because a juce::String built from a plain char
    // pointer expects ASCII.
    EXPECT_EQ(view.hoverText,
              juce::String::fromUTF8(ref.c_str()) +
                  juce::String::fromUTF8(", position 2 : la dernière position active, qui ne se désactive pas"));
}

TEST_F(SchematicViewTest, HeaderButtonsActOnlyWhenTheyCan) {
    showKit(1000, 500);
    struct Case {
        std::function<juce::Rectangle<float>()> button;
        bool canUndo, canRedo, seriesMode;
        double zoom;
        std::vector<std::string> calls;
        bool fitted;
    };
    // Each button is clicked once when it can act and once when it cannot. Undo and redo are
    // refused with the other one's flag set, so reading the wrong flag would show. A mode button
    // does nothing in its own mode, nor does the fit button when the view is already fitted.
    const Case cases[] = {
        {[&] { return view.undoButtonBounds(); }, true, false, false, 0, {"undo"}, false},
        {[&] { return view.undoButtonBounds(); }, false, true, false, 0, {}, false},
        {[&] { return view.redoButtonBounds(); }, false, true, false, 0, {"redo"}, false},
        {[&] { return view.redoButtonBounds(); }, true, false, false, 0, {}, false},
        {[&] { return view.modeButtonBounds(true); }, false, false, false, 0, {"series"}, false},
        {[&] { return view.modeButtonBounds(true); }, false, false, true, 0, {}, false},
        {[&] { return view.modeButtonBounds(false); }, false, false, true, 0, {"exact"}, false},
        {[&] { return view.modeButtonBounds(false); }, false, false, false, 0, {}, false},
        {[&] { return view.fitButtonBounds(); }, false, false, false, 1.5, {}, true},
        {[&] { return view.fitButtonBounds(); }, false, false, false, 0, {}, false},
    };
    for (const auto& c : cases) {
        view.canUndo = c.canUndo;
        view.canRedo = c.canRedo;
        view.setup.seriesMode = c.seriesMode;
        view.view = {c.zoom, 0, 0};
        log.clear();
        viewChanges = 0;
        // The bounds are asked for here, after the state is set, and not when the table is built.
        click(c.button().getCentre());
        EXPECT_EQ(log, c.calls);
        EXPECT_EQ(viewChanges, c.fitted ? 1 : 0);
        // Fit mode is expected after a click that fitted the view, and also where the case began
        // in it, as no other button may leave it.
        EXPECT_EQ(view.view.zoom <= 0, c.fitted || c.zoom <= 0);
    }
    // The header's buttons stand in a row from the right, clear of each other.
    EXPECT_LE(view.modeButtonBounds(false).getRight(), view.modeButtonBounds(true).getX());
    EXPECT_LT(view.modeButtonBounds(true).getRight(), view.undoButtonBounds().getX());
    EXPECT_LT(view.undoButtonBounds().getRight(), view.redoButtonBounds().getX());
    EXPECT_LT(view.redoButtonBounds().getRight(), view.zoomTextBounds().getX());
    EXPECT_LT(view.zoomTextBounds().getRight(), view.fitButtonBounds().getX());
}

TEST_F(SchematicViewTest, HoverTextsNameThePartOrTheWireState) {
    showKit();
    const auto& components = kit().components;
    const int r1 = kit().componentIndex("r1");
    const int partZone = findZone([&](const vntl::HitZone& z) { return z.component == r1 && z.position < 0; });
    const int wireZone = findZone([](const vntl::HitZone& z) { return z.wire >= 0; });
    ASSERT_GE(partZone, 0);
    ASSERT_GE(wireZone, 0);
    const int wire = view.drawing.hitZones[static_cast<size_t>(wireZone)].wire;
    const auto description = juce::String::fromUTF8(components[static_cast<size_t>(r1)].description.c_str());
    const auto label = juce::String::fromUTF8(kit().wires[static_cast<size_t>(wire)].label.c_str());
    const auto dash = juce::String::fromUTF8(" \u2014 ");

    view.mouseMove(mouseAt(view, *pointOn(partZone)));
    EXPECT_EQ(view.hoverText, "R1" + dash + description);
    view.mouseMove(mouseAt(view, *pointOn(wireZone)));
    // The text for a closed wire gives its state and then what a click would do; once the wire is
    // opened below, both halves change over.
    EXPECT_EQ(view.hoverText, label + dash + juce::String::fromUTF8("fermé ; un clic l'ouvre"));

    // A renumbered part names both references; an opened wire says so.
    view.setup.refs.assign(components.size(), "");
    view.setup.refs[static_cast<size_t>(r1)] = "R7";
    vntl::toggleWireOpen(kit(), view.setup, wire);
    // Wires and references have changed, so the drawing is rebuilt before any zone or point is
    // looked up again.
    view.rebuildDrawing();
    view.mouseMove(mouseAt(view, *pointOn(partZone)));
    EXPECT_EQ(view.hoverText, juce::String::fromUTF8("R7 (R1 à l'origine)") + dash + description);
    view.mouseMove(mouseAt(view, *pointOn(wireZone)));
    EXPECT_EQ(view.hoverText, label + dash + "ouvert ; un clic le ferme");

    view.mouseExit(mouseAt(view, {0, 0}));
    EXPECT_EQ(view.hoveredZone, -1);
    EXPECT_TRUE(view.hoverText.isEmpty());
}

TEST_F(SchematicViewTest, HoverBubbleStaysInsideTheArea) {
    showKit();
    const int r1 = kit().componentIndex("r1");
    // Set directly, without a mouse event: the bubble's text comes from the zone and its place
    // from hoverPoint, so it can be tried at points that are not on the part.
    view.hoveredZone = findZone([&](const vntl::HitZone& z) { return z.component == r1 && z.position < 0; });
    const auto area = view.drawingArea();
    // A place with room all round, one near the right edge and one near the bottom, where the
    // bubble has to go to another side of the pointer. In each it keeps 4 pixels from the area's
    // edges and leaves the pointer uncovered.
    for (const juce::Point<float> at : {juce::Point<float>{200, 200}, juce::Point<float>{area.getRight() - 20, 200},
                                        juce::Point<float>{200, area.getBottom() - 5}}) {
        view.hoverPoint = at;
        view.updateHoverText();
        const auto box = view.hoverBox;
        ASSERT_FALSE(box.isEmpty());
        EXPECT_TRUE(area.reduced(4).contains(box)) << at.x << "," << at.y;
        EXPECT_FALSE(box.contains(at)) << "the bubble covers the pointer at " << at.x << "," << at.y;
    }
    view.hoverPoint = {area.getRight() - 20, 200};  // near the right edge: to the left of the pointer
    view.updateHoverText();
    EXPECT_FLOAT_EQ(view.hoverBox.getRight(), view.hoverPoint.x - 14);
}

// A hover repaints only the old and new highlight and bubble, and what it
// paints there is what a whole new paint shows (within the level the
// framework's clip edges may differ by): moving within a part, to a wire,
// over a header button and out of the view.
TEST_F(SchematicViewTest, AHoverRepaintsOnlyItsAreasAndShowsWhatAWholePaintShows) {
    showKit(1280, 800);
    auto& recorder = RepaintRecorder::on(view);
    const int part = findZone([](const vntl::HitZone& z) { return z.component >= 0 && z.position < 0; });
    const int wire = findZone([](const vntl::HitZone& z) { return z.wire >= 0; });
    ASSERT_GE(part, 0);
    ASSERT_GE(wire, 0);
    const auto onPart = *pointOn(part);
    // The picture on screen: painted whole once, then touched only where the view asks for a
    // repaint. An area it forgot to ask for stays old here and differs from the whole paint.
    auto shown = render(view);
    const auto expectWhole = [&](const juce::String& after) {
        recorder.paintAsked(shown);
        const auto whole = render(view);
        for (int y = 0; y < whole.getHeight(); ++y)
            for (int x = 0; x < whole.getWidth(); ++x)
                ASSERT_TRUE(sameColour(shown.getPixelAt(x, y), whole.getPixelAt(x, y), 2))
                    << x << "," << y << " after " << after;
    };
    // Drops the requests made while the view was set up, so that only those of the hovers are
    // measured.
    recorder.forget();
    for (const auto& at :
         {onPart, onPart + juce::Point<float>(1, 1), *pointOn(wire), view.undoButtonBounds().getCentre(), onPart}) {
        view.mouseMove(mouseAt(view, at));
        int asked = 0;
        // Overlapping areas count twice, so the sum can only overstate what is repainted. The
        // limit is a tenth of the view: 1280 × 800 = 1,024,000 pixels, so less than 102,400.
        for (const auto& r : recorder.asked()) asked += r.getWidth() * r.getHeight();
        EXPECT_LT(asked, view.getWidth() * view.getHeight() / 10) << at.toString();
        expectWhole(at.toString());
    }
    view.mouseExit(mouseAt(view, {-5.0f, -5.0f}));
    expectWhole("leaving");
}

// Title-block texts in glyphs wider than the estimate's 0.6 em (drawn from
// the fallback fonts) are fitted at the widths the view draws them with:
// each stays in its cell, and nothing is drawn right of the cartouche.
// Before, they ran out of it and over their neighbours.
TEST_F(SchematicViewTest, TitleBlockTextsInWideGlyphsStayInTheirCells) {
    // Counts in glyphs, not bytes: each of these glyphs takes several bytes in UTF-8.
    const auto repeated = [](const char* glyph, int times) {
        std::string text;
        for (int i = 0; i < times; ++i) text += glyph;
        return text;
    };
    view.titleBlock.title = repeated("\xC7\x85", 60);             // ǅ
    view.titleBlock.description = repeated("\xE0\xB5\xA0", 200);  // ൠ
    view.titleBlock.author = repeated("\xE0\xAE\x94", 40);        // ஔ
    view.titleBlock.company = repeated("\xE0\xB5\xA0", 40);
    view.titleBlock.site = repeated("\xC7\x85", 80);
    view.titleBlock.revision = repeated("\xE0\xAE\x94", 12);
    showKit(1800, 800);  // fitted by its height: room is left right of the drawing
    const Box& cartouche = view.drawing.titleBlockBox;
    // Rules of the cartouche in drawing units: the middle one stands 28 from its left edge, and
    // the narrow column at the right is 16 wide.
    const double middle = cartouche.minX + 28, narrow = cartouche.maxX - 16;
    int values = 0;
    for (const auto& item : view.drawing.items) {
        // Relies on the order of the styles: those of the title block come from TitleBlockCaption
        // on, and all before it are passed over.
        if (item.kind != vntl::DisplayItemKind::Text || item.style < vntl::DisplayItemStyle::TitleBlockCaption)
            continue;
        // As wide as drawn.
        const auto font = makeMonoFont(100.0f, false);
        // Measured at a height of 100 and scaled down to the item's size: a text 600 wide at 100
        // is 12 wide at size 2.
        EXPECT_NEAR(item.box.maxX - item.box.minX,
                    textWidth(juce::String::fromUTF8(item.text.c_str()), font) / 100.0 * item.textSize, 1e-6)
            << item.text;
        // Within its cell: the author's ends at the middle rule, the
        // revision's and every other at the right edge, less the margin.
        const double centre = (item.box.minY + item.box.maxY) / 2;
        // Picks out the author's cell by its place: left of the middle rule, with its centre
        // between 6.4 and 8.4 below the top. Only there does the text end at the middle rule.
        const bool leftHalf = item.box.minX < middle && centre > cartouche.minY + 6.4 && centre < cartouche.minY + 8.4;
        const double right = leftHalf ? middle : cartouche.maxX;
        EXPECT_LE(item.box.maxX, right - 0.5 + 1e-9) << item.text;
        EXPECT_GE(item.box.minX, cartouche.minX) << item.text;
        values += item.style == vntl::DisplayItemStyle::TitleBlockValue;
        if (item.box.minX > narrow) {
            EXPECT_LE(item.box.maxX, cartouche.maxX - 0.5) << item.text;
        }
    }
    // Keeps the loop above from passing on too few texts: at least eight values must have been
    // checked.
    EXPECT_GE(values, 8);
    for (int field : {0, 1, 2, 3, 4, 5})
        EXPECT_TRUE(view.drawing.titleBlockCut.at(static_cast<size_t>(field))) << field;

    // Nothing drawn in the band right of the cartouche, across its height.
    const auto image = render(view);
    const auto topRight = view.toScreen({cartouche.maxX, cartouche.minY});
    const auto bottomRight = view.toScreen({cartouche.maxX, cartouche.maxY});
    // Makes sure that the band probed below, which ends 40 pixels right of the cartouche, lies
    // within the image.
    ASSERT_LT(topRight.x + 60, view.getWidth());
    const auto background = currentPalette().panel;
    // Starts 3 pixels to the right and 2 pixels inside the top and bottom, to keep clear of the
    // cartouche's own outline.
    for (int y = static_cast<int>(topRight.y) + 2; y < static_cast<int>(bottomRight.y) - 2; ++y)
        for (int x = static_cast<int>(topRight.x) + 3; x < static_cast<int>(topRight.x) + 40; ++x)
            ASSERT_TRUE(sameColour(image.getPixelAt(x, y), background, 8)) << x << "," << y;
}

TEST_F(SchematicViewTest, ItemColoursFollowStateBeforeStyle) {
    using S = vntl::DisplayItemStyle;
    const auto& p = paletteFor(1, 1);
    struct Case {
        int style;
        bool open, edited, inactive, enabled;
        juce::Colour colour;
    };
    // The order of the rules shows where several flags are set: open comes before edited, edited
    // before inactive, and inactive before the style's own colour. Open, edited and inactive
    // together give the error colour. The cast to uint8 picks the alpha that runs to 255, so 140
    // is about 55 %; the float version expects 0 to 1.
    const Case cases[] = {
        {S::Wire, true, true, false, false, p.error},       // opened by the user
        {S::Wire, true, false, false, false, p.textFaint},  // open as described
        {S::WireText, true, true, true, false, p.error},
        {S::Wire, false, true, true, false, p.edited},  // closed by the user
        {S::WireBreak, false, true, false, false, p.edited},
        {S::ValueText, false, true, false, false, p.edited},
        {S::ValueText, false, true, true, false, p.edited.withAlpha(juce::uint8(140))},  // on a part out of service
        {S::Symbol, false, true, true, false, p.textFaint},  // a symbol keeps its own colour
        {S::RefText, false, true, false, false, p.textMuted},
        {S::Wire, false, false, true, false, p.textFaint},
        {S::Wire, false, false, false, false, p.text.withAlpha(juce::uint8(199))},
        {S::SwitchLever, false, false, false, false, p.accent},
        {S::NodeName, false, false, false, false, p.accent},
        {S::PositionBox, false, false, false, true, p.accentDim},
        {S::PositionBox, false, false, false, false, p.textFaint},
        {S::AltValueText, false, false, false, false, p.textFaint},
        {S::TitleBlockLine, false, false, false, false, p.text.withAlpha(juce::uint8(115))},
        {S::TitleBlockValue, false, false, false, false, p.text},
        {S::LinkDash, false, false, false, false, p.textMuted},
    };
    for (const auto& c : cases) {
        vntl::DisplayItem item;
        item.style = c.style;
        item.open = c.open;
        item.edited = c.edited;
        item.inactive = c.inactive;
        item.enabled = c.enabled;
        EXPECT_EQ(ui::schematicItemColour(item, p), c.colour)
            << "style " << c.style << " open " << c.open << " edited " << c.edited << " inactive " << c.inactive;
    }
}

// Pixel probes. Without a drawing only the title and the message are painted.
TEST_F(SchematicViewTest, WithoutADrawingNoHeaderButtonIsPainted) {
    const auto& p = paletteFor(0, 0);
    view.setBounds(0, 0, 826, 455);
    // Beside the texts: the filled exact button, the mode control's background.
    const auto probes = [&] {
        // Points 3 and 2.5 pixels in from each button's left edge, which is clear of its letters.
        return std::pair{view.modeButtonBounds(false).getTopLeft() + juce::Point<float>{3, 9.5f},
                         view.modeButtonBounds(true).getTopLeft() + juce::Point<float>{2.5f, 9.5f}};
    };
    auto image = render(view);
    EXPECT_TRUE(sameColour(pixelAt(image, probes().first), p.panel));
    EXPECT_TRUE(sameColour(pixelAt(image, probes().second), p.panel));

    // The same size as before, so that the probes fall on the same pixels and only the drawing
    // makes the difference.
    showKit(826, 455);
    image = render(view);
    EXPECT_TRUE(sameColour(pixelAt(image, probes().first), p.accentDim));
    EXPECT_TRUE(sameColour(pixelAt(image, probes().second), p.surface));
}

// Whether some pixel of the rectangle has the colour.
bool anyPixel(const juce::Image& image, juce::Rectangle<float> r, juce::Colour colour) {
    // Rounded outwards to whole pixels, so that thin strokes at the edge count, then cut to the
    // image. A rectangle wholly outside leaves nothing to look at and gives false.
    const auto area = r.getSmallestIntegerContainer().getIntersection(image.getBounds());
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            if (sameColour(image.getPixelAt(x, y), colour, 6)) return true;
    return false;
}

TEST_F(SchematicViewTest, AnEditedValueAndAnOpenedWireTakeTheirColours) {
    const auto& p = paletteFor(0, 0);
    showKit(826, 455);
    const int r3 = kit().componentIndex("r3");
    // Looked up anew at each probe, because the reference points into the drawing's items and a
    // rebuild replaces them.
    const auto valueItem = [&]() -> const vntl::DisplayItem& {
        for (const auto& item : view.drawing.items)
            if (item.owner == r3 && item.style == vntl::DisplayItemStyle::ValueText) return item;
        throw std::runtime_error("no value text");
    };
    const int wireZone = findZone([](const vntl::HitZone& z) { return z.wire >= 0; });
    // A copy, not a reference: it is used again after the rebuild, when the old zones are gone.
    const auto wireBox = view.drawing.hitZones[static_cast<size_t>(wireZone)].box;
    const int wire = view.drawing.hitZones[static_cast<size_t>(wireZone)].wire;
    const auto onScreen = [&](const Box& b) {
        return juce::Rectangle<float>(view.toScreen({b.minX, b.minY}), view.toScreen({b.maxX, b.maxY}));
    };
    // At zoom 3, where strokes and glyphs are several pixels thick.
    const auto probe = [&](bool edited) {
        // Run before and after the edits: the colour must be absent first and present afterwards,
        // so a colour that was there all along would fail.
        const auto box = valueItem().box;
        // Each view is set before its picture is painted and its box converted, as both follow the
        // current zoom and centre.
        view.setView(3.0, {(box.minX + box.maxX) / 2, (box.minY + box.maxY) / 2});
        EXPECT_EQ(anyPixel(render(view), onScreen(box), p.edited), edited) << "value";
        view.setView(3.0, {(wireBox.minX + wireBox.maxX) / 2, (wireBox.minY + wireBox.maxY) / 2});
        EXPECT_EQ(anyPixel(render(view), onScreen(wireBox), p.error), edited) << "wire";
    };
    probe(false);
    vntl::setComponentValue(kit(), view.setup, r3, 8200.0, vntl::Taper::Lin, 0.0);
    vntl::toggleWireOpen(kit(), view.setup, wire);
    // The items take the edited value and the opened wire from the setup only when the drawing is
    // built.
    view.rebuildDrawing();
    probe(true);
}

}  // namespace
