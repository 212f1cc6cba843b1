/*
 * Paints the window's corner grip as three parallel diagonals set 4 pixels in from the edges,
 * changing colour under the mouse or during a drag.
 */
#include "ui/widgets/ResizeGrip.h"

#include "ui/look/Palette.h"

namespace ui {

void ResizeGrip::paint(juce::Graphics& g) {
    const auto& p = currentPalette();
    g.setColour(isMouseOverOrDragging() ? p.textMuted : p.textFaint);
    const auto w = static_cast<float>(getWidth());
    const auto h = static_cast<float>(getHeight());
    for (const float e : {6.0f, 10.0f, 14.0f}) g.drawLine(w - 4.0f - e, h - 4.0f, w - 4.0f, h - 4.0f - e, 1.2f);
}

}  // namespace ui
