/*
 * Draws a small handle and reports vertical drags through callbacks; it never moves itself, so the
 * owner must place it from the position that `onDrag` receives.
 */
#include "ui/widgets/Splitter.h"

#include "ui/look/Palette.h"

namespace ui {

Splitter::Splitter() {
    setName("Splitter");
    setMouseCursor(juce::MouseCursor::UpDownResizeCursor);
}

void Splitter::paint(juce::Graphics& g) {
    const auto& p = currentPalette();
    g.setColour(isMouseOverOrDragging() ? p.textMuted : p.border);
    g.fillRoundedRectangle(static_cast<float>(getWidth()) / 2.0f - 18.0f, static_cast<float>(getHeight()) / 2.0f - 1.5f,
                           36.0f, 3.0f, 1.5f);
}

void Splitter::mouseDown(const juce::MouseEvent& e) {
    grabY = e.position.y;
}

void Splitter::mouseDrag(const juce::MouseEvent& e) {
    auto* parent = getParentComponent();
    if (!onDrag || parent == nullptr) return;
    const auto inParent = parent->getLocalPoint(this, e.position);
    // Reports where the splitter's centre should lie in the parent, keeping the grabbed spot under
    // the mouse: height 12, grabbed at 2, mouse at 300 gives 304.
    onDrag(inParent.y - grabY + static_cast<float>(getHeight()) / 2.0f);
}

void Splitter::mouseUp(const juce::MouseEvent&) {
    if (onDragEnd) onDragEnd();
}

void Splitter::mouseEnter(const juce::MouseEvent&) {
    repaint();
}

void Splitter::mouseExit(const juce::MouseEvent&) {
    repaint();
}

}  // namespace ui
