/*
 * Paints a centred card with a few text lines and a close button, and turns clicks and keys into a
 * call to onClose; hiding the panel is left to whoever set that callback. The card and button
 * rectangles are computed from the component's current size at each call, so painting, hovering
 * and clicking agree on them. Mouse moves record the hover in hoveredButton, which paint reads.
 */
#include "ui/panels/AboutView.h"

#include "text/TextCatalog.h"
#include "ui/look/Fonts.h"
#include "ui/panels/Overlay.h"
#include "ui/look/Palette.h"

namespace ui {

namespace {

constexpr float margin = 26.0f;  // text inset from the card's edges

}  // namespace

AboutView::AboutView() {
    setName("AboutView");
    setWantsKeyboardFocus(true);
    setVisible(false);
}

juce::Rectangle<float> AboutView::cardBounds() const {
    // In a 1000 by 700 component the card starts at (220, 154).
    return {(static_cast<float>(getWidth()) - cardWidth) / 2.0f, (static_cast<float>(getHeight()) - cardHeight) / 2.0f,
            cardWidth, cardHeight};
}

juce::Rectangle<float> AboutView::closeButtonBounds() const {
    return overlayCloseButton(cardBounds());
}

void AboutView::paint(juce::Graphics& g) {
    const auto& p = currentPalette();
    const auto& catalog = TextCatalog::instance();
    const auto card = cardBounds();

    drawOverlayCard(g, card);

    const float textWidthInCard = cardWidth - 2.0f * margin;
    auto line = [&](const juce::String& text, const juce::Font& font, float top, float height, juce::Colour colour) {
        drawTextInBox(g, text, font, {card.getX() + margin, card.getY() + top, textWidthInCard, height},
                      juce::Justification::centredLeft, colour, 1);
    };
    line(catalog.text("about.windowTitle"), makeUiFont(14.0f, true, 1.0f), 20.0f, 22.0f, p.text);
    line("VANTREL", makeUiFont(20.0f, false, 4.0f), 60.0f, 28.0f, p.text);
    line(formatText(catalog.text("about.version"), version, revision), makeUiFont(12.5f, false, 0.0f), 92.0f, 18.0f,
         p.textMuted);
    line("Corvath", makeUiFont(12.5f, false, 0.0f), 112.0f, 18.0f, p.textMuted);

    drawOverlayCloseButton(g, closeButtonBounds(), hoveredButton == 0);
}

void AboutView::mouseMove(const juce::MouseEvent& e) {
    const bool overButton = closeButtonBounds().contains(e.position);
    setMouseCursor(overButton ? juce::MouseCursor::PointingHandCursor : juce::MouseCursor::NormalCursor);
    const int hovered = overButton ? 0 : -1;
    // Movement within the same zone changes nothing, so it costs no repaint.
    if (hovered != hoveredButton) {
        hoveredButton = hovered;
        repaint();
    }
}

void AboutView::mouseUp(const juce::MouseEvent& e) {
    // The second click of the double-click that opened the panel (on the
    // logo, beside the card) would close it again.
    if (e.getNumberOfClicks() > 1) return;
    // A click on the card but off the button does nothing.
    const bool outsideCard = !cardBounds().contains(e.position);
    if ((outsideCard || closeButtonBounds().contains(e.position)) && onClose) onClose();
}

bool AboutView::keyPressed(const juce::KeyPress& key) {
    const auto mods = key.getModifiers();
    // Applies to the closing keys only: the Tab test below leaves Shift out, so that Shift+Tab is
    // swallowed as well.
    const bool plain = !mods.isShiftDown() && !mods.isCtrlDown() && !mods.isAltDown();
    // The panel has nothing to go to: Tab would take the keys to the window
    // behind, where Escape and Return no longer close it.
    if (key.getKeyCode() == juce::KeyPress::tabKey && !mods.isCtrlDown() && !mods.isAltDown()) return true;
    const bool closes = key.getKeyCode() == juce::KeyPress::escapeKey || key.getKeyCode() == juce::KeyPress::returnKey;
    if (!plain || !closes) return false;
    // The key counts as handled even when no callback is set.
    if (onClose) onClose();
    return true;
}

}  // namespace ui
