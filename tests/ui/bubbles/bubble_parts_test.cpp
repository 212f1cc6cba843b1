#include "ui/bubbles/BubbleParts.h"

#include "tests/ui/bubbles/bubble_test_support.h"

namespace {

class BubblePlacement : public UiTest {};

// The frame keeps 8 pixels from the parent's edges; without a parent there
// is nothing to keep inside.
TEST_F(BubblePlacement, PlacementFrame) {
    juce::Component bubble;
    EXPECT_EQ(ui::placementFrame(bubble), juce::Rectangle<float>(0, 0, 2000, 2000));
    juce::Component parent;
    parent.addChildComponent(bubble);
    parent.setSize(900, 600);
    EXPECT_EQ(ui::placementFrame(bubble), juce::Rectangle<float>(8, 8, 884, 584));
    parent.setSize(10, 12);
    EXPECT_EQ(ui::placementFrame(bubble), juce::Rectangle<float>(8, 8, 0, 0));
}

// Where each rule puts a 330 x 196 bubble in a 900 x 600 content area
// (frame 8, 8, 884, 584), for parts and cells near each edge.
TEST_F(BubblePlacement, PlacementStaysInsideTheFrame) {
    const juce::Rectangle<float> frame{8, 8, 884, 584};
    const juce::Point<float> size{330, 196};
    enum Rule { beside, belowOrAbove, below };
    struct Case {
        Rule rule;
        juce::Rectangle<float> area;
        juce::Point<int> at;
    };
    const Case cases[] = {
        {beside, {100, 100, 40, 16}, {150, 92}},   // to the right, title level with the value
        {beside, {600, 100, 40, 16}, {260, 92}},   // near the right edge: to the left
        {beside, {200, 500, 40, 16}, {250, 396}},  // near the bottom: pushed up
        {beside, {2, 2, 40, 16}, {52, 8}},         // near the top: pushed down
        {beside, {100, 100, 880, 16}, {8, 92}},    // fits on neither side: at the left margin
        {belowOrAbove, {100, 100, 80, 14}, {100, 120}},
        {belowOrAbove, {100, 420, 80, 14}, {100, 218}},  // low in the drawing: above the cell
        {belowOrAbove, {700, 100, 80, 14}, {562, 120}},  // kept off the right edge
        {below, {700, 10, 120, 22}, {562, 38}},
        {below, {100, 500, 120, 22}, {100, 528}},  // never moved up: the entry is in the top bar
    };
    for (const auto& c : cases) {
        const auto at = c.rule == beside         ? ui::placeBeside(c.area, size, frame)
                        : c.rule == belowOrAbove ? ui::placeBelowOrAbove(c.area, size, frame)
                                                 : ui::placeBelow(c.area, size, frame);
        EXPECT_EQ(at, c.at) << c.rule << " at " << c.area.toString();
    }
}

// A part panned out of the drawing's shown area (200, 300, 600, 250 in a
// 900 x 600 content): the bubble is placed against the stretch of the
// area's edge nearest to it and kept within the area; in sight, at the part
// and within the whole frame. A bubble taller than the shown area is kept
// within the frame's height instead: it ran past the window's bottom.
TEST_F(BubblePlacement, AnchorWaitsAtTheEdgeNearestAPartOutOfSight) {
    const juce::Rectangle<float> frame{8, 8, 884, 584}, shown{200, 300, 600, 250};
    const juce::Point<float> bubble{330, 162};
    struct Case {
        const char* name;
        juce::Rectangle<float> part, area, within;
    };
    const Case cases[] = {
        {"in sight", {400, 400, 40, 16}, {400, 400, 40, 16}, frame},
        {"partly in sight", {190, 290, 40, 16}, {190, 290, 40, 16}, frame},
        {"above", {400, 100, 40, 16}, {400, 300, 40, 0}, shown},
        {"below", {400, 700, 40, 16}, {400, 550, 40, 0}, shown},
        {"left", {50, 400, 40, 16}, {200, 400, 0, 16}, shown},
        {"right", {900, 400, 40, 16}, {800, 400, 0, 16}, shown},
        {"above and to the left", {50, 100, 40, 16}, {200, 300, 0, 0}, shown},
    };
    for (const auto& c : cases) {
        const auto anchor = ui::anchorInView(c.part, shown, frame, bubble);
        EXPECT_EQ(anchor.area, c.area) << c.name;
        EXPECT_EQ(anchor.frame, c.within) << c.name;
    }
    // Beside the part's place at the top edge, inside the shown area.
    const auto top = ui::anchorInView({400, 100, 40, 16}, shown, frame, bubble);
    EXPECT_EQ(ui::placeBeside(top.area, bubble, top.frame), juce::Point<int>(450, 300));

    // A panel of 120 pixels at the content's foot, a bubble of 196.
    const juce::Rectangle<float> low{200, 440, 600, 120};
    const juce::Point<float> tall{330, 196};
    for (const auto& part : {juce::Rectangle<float>{400, 100, 40, 16}, juce::Rectangle<float>{400, 700, 40, 16}}) {
        const auto at = ui::anchorInView(part, low, frame, tall);
        EXPECT_EQ(at.frame, juce::Rectangle<float>(200, 8, 600, 584)) << part.toString();
        const auto placed = ui::placeBeside(at.area, tall, at.frame);
        EXPECT_TRUE(frame.contains(juce::Rectangle<float>(placed.toFloat(), placed.toFloat() + tall)))
            << part.toString() << " " << placed.toString();
    }
}

}  // namespace
