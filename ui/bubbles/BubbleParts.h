#pragma once

// What the three editing bubbles share: the apply button, and the rules that
// place a bubble next to what was clicked without leaving its parent (pure
// functions of sizes). Message thread only: fonts are measured.

#include <juce_gui_basics/juce_gui_basics.h>

namespace ui {

// The primary button in a bubble's lower-right corner, as wide as its text
// ("value.apply" in the current language) needs.
juce::Rectangle<float> applyButtonBounds(float bubbleWidth, float bubbleHeight);

// Follows the pointer over a bubble's apply button: the pointing hand over
// it, `hovered` kept and the bubble repainted when that changes.
void trackApplyHover(juce::Component& bubble, juce::Rectangle<float> applyBox, juce::Point<float> pointer,
                     bool& hovered);

// Where a bubble may lie: its parent's bounds less an 8-pixel margin, or a
// 2000-pixel square from the origin when it has no parent yet.
juce::Rectangle<float> placementFrame(const juce::Component& bubble);

// Top-left corners for a bubble of `size` opened on `area` (both in the
// parent's coordinates), kept inside `frame`:
// beside it, to the right unless that passes the frame's right edge;
juce::Point<int> placeBeside(juce::Rectangle<float> area, juce::Point<float> size, juce::Rectangle<float> frame);
// below it, or above when below would pass the frame's bottom;
juce::Point<int> placeBelowOrAbove(juce::Rectangle<float> area, juce::Point<float> size, juce::Rectangle<float> frame);
// below it whatever the height: the top bar's menu entry is near the top.
juce::Point<int> placeBelow(juce::Rectangle<float> area, juce::Point<float> size, juce::Rectangle<float> frame);

// What a bubble is placed against, and within, when what it edits lies in a
// view that may have moved it out of sight (`visible`, the view's shown
// part, in the same coordinates as `area` and `frame`).
struct BubbleAnchor {
    juce::Rectangle<float> area, frame;
};
// While `area` lies (partly) in `visible`: the area itself, within `frame`.
// Out of sight: the stretch of `visible`'s edge nearest to the area, within
// `visible` (as far as `frame` reaches), so that the bubble waits at that
// edge, on the side the area went, and never over another view; a bubble of
// `size` longer than `visible` on a side takes the whole frame's length
// there, so that it stays whole in the window.
BubbleAnchor anchorInView(juce::Rectangle<float> area, juce::Rectangle<float> visible, juce::Rectangle<float> frame,
                          juce::Point<float> size);

}  // namespace ui
