/*
 * Places the editing bubbles and handles their apply button. A bubble first asks placementFrame
 * for the space it may use, optionally passes its target through anchorInView when a view can
 * scroll or move it away, then gives the resulting area and frame to one of the place functions.
 * These work in the parent's coordinates and round to whole pixels at the end. Nothing is stored
 * here; the hover state belongs to the caller.
 */
#include "ui/bubbles/BubbleParts.h"

#include "text/TextCatalog.h"
#include "ui/look/Fonts.h"

#include <algorithm>

namespace ui {

namespace {

constexpr float frameMargin = 8.0f;
constexpr float unboundedFrame = 2000.0f;
constexpr float besideGap = 10.0f;   // between the clicked value and the bubble
constexpr float besideRaise = 8.0f;  // the bubble's title row sits level with the value
constexpr float belowGap = 6.0f;

// Keeps a length `size` starting at x within `low` to `low + span`. When it does not fit, the
// upper limit is raised to `low`, because std::clamp needs ordered limits: low 8, span 300, size
// 320 gives 8, so the start stays visible and the far end runs over.
float clampIn(float x, float low, float span, float size) {
    return std::clamp(x, low, std::max(low + span - size, low));
}

}  // namespace

juce::Rectangle<float> applyButtonBounds(float bubbleWidth, float bubbleHeight) {
    // Measured at each call, so painting and hit testing agree after a change of language.
    const float width = textWidth(TextCatalog::instance().text("value.apply"), makeUiFont(11.5f, false, 0.0f)) + 28.0f;
    return {bubbleWidth - 12.0f - width, bubbleHeight - 36.0f, width, 24.0f};
}

void trackApplyHover(juce::Component& bubble, juce::Rectangle<float> applyBox, juce::Point<float> pointer,
                     bool& hovered) {
    const bool over = applyBox.contains(pointer);
    bubble.setMouseCursor(over ? juce::MouseCursor::PointingHandCursor : juce::MouseCursor::NormalCursor);
    // Pointer moves come in numbers; only entering or leaving the button repaints.
    if (over == hovered) return;
    hovered = over;
    bubble.repaint();
}

juce::Rectangle<float> placementFrame(const juce::Component& bubble) {
    const auto* parent = bubble.getParentComponent();
    if (parent == nullptr) return {0.0f, 0.0f, unboundedFrame, unboundedFrame};
    return {frameMargin, frameMargin, std::max(static_cast<float>(parent->getWidth()) - 2.0f * frameMargin, 0.0f),
            std::max(static_cast<float>(parent->getHeight()) - 2.0f * frameMargin, 0.0f)};
}

juce::Point<int> placeBeside(juce::Rectangle<float> area, juce::Point<float> size, juce::Rectangle<float> frame) {
    float x = area.getRight() + besideGap;
    // With the frame ending at 792, an area from 700 to 740 and a bubble 200 wide, the right side
    // would reach 950, so x becomes 700 - 10 - 200 = 490.
    if (x + size.x > frame.getX() + frame.getWidth()) x = area.getX() - besideGap - size.x;
    x = clampIn(x, frame.getX(), frame.getWidth(), size.x);
    const float y = clampIn(area.getY() - besideRaise, frame.getY(), frame.getHeight(), size.y);
    return {juce::roundToInt(x), juce::roundToInt(y)};
}

juce::Point<int> placeBelowOrAbove(juce::Rectangle<float> area, juce::Point<float> size, juce::Rectangle<float> frame) {
    const float x = clampIn(area.getX(), frame.getX(), frame.getWidth(), size.x);
    float y = area.getBottom() + belowGap;
    // The clamp after this flip matters when neither side has room: the bubble then covers part of
    // the area rather than leave the frame.
    if (y + size.y > frame.getY() + frame.getHeight()) y = area.getY() - belowGap - size.y;
    y = clampIn(y, frame.getY(), frame.getHeight(), size.y);
    return {juce::roundToInt(x), juce::roundToInt(y)};
}

juce::Point<int> placeBelow(juce::Rectangle<float> area, juce::Point<float> size, juce::Rectangle<float> frame) {
    const float x = clampIn(area.getX(), frame.getX(), frame.getWidth(), size.x);
    return {juce::roundToInt(x), juce::roundToInt(area.getBottom() + belowGap)};
}

BubbleAnchor anchorInView(juce::Rectangle<float> area, juce::Rectangle<float> visible, juce::Rectangle<float> frame,
                          juce::Point<float> size) {
    if (area.intersects(visible)) return {area, frame};
    const auto clampX = [&](float x) { return std::clamp(x, visible.getX(), visible.getRight()); };
    const auto clampY = [&](float y) { return std::clamp(y, visible.getY(), visible.getBottom()); };
    // Clamping both corners flattens the area onto the edge it passed: with `visible` from 100 to
    // 400, an area from 450 to 480 becomes a zero-width strip at 400.
    const juce::Rectangle<float> edge(juce::Point<float>(clampX(area.getX()), clampY(area.getY())),
                                      juce::Point<float>(clampX(area.getRight()), clampY(area.getBottom())));
    auto within = visible.getIntersection(frame);
    if (within.isEmpty()) return {edge, frame};
    // A drawing panel shorter (or narrower) than the bubble: kept to it, the
    // bubble ran past the window's edge, its Apply button cut off.
    if (within.getWidth() < size.x) within = within.withX(frame.getX()).withWidth(frame.getWidth());
    if (within.getHeight() < size.y) within = within.withY(frame.getY()).withHeight(frame.getHeight());
    return {edge, within};
}

}  // namespace ui
