/*
 * Draws the dimmed backdrop, the card and the close button. The button's rectangle follows from
 * the card and the translated text, and one font serves both measuring and drawing, so the label
 * fits the width computed for it.
 */
#include "ui/panels/Overlay.h"

#include "text/TextCatalog.h"
#include "ui/look/DrawingHelpers.h"
#include "ui/look/Fonts.h"
#include "ui/look/Palette.h"

namespace {

constexpr float margin = 26.0f;  // the button's inset from the card's edges
constexpr float cardCorner = 10.0f;
constexpr float closeHeight = 28.0f;
constexpr float closeSpare = 32.0f;  // room around the button's text

juce::Font closeFont() {
    return makeUiFont(12.0f, false, 0.0f);
}

}  // namespace

void drawOverlayCard(juce::Graphics& g, juce::Rectangle<float> card) {
    const auto& p = currentPalette();
    // Has to come first: it covers the whole clip area, and would darken the card too.
    g.fillAll(juce::Colours::black.withAlpha(static_cast<juce::uint8>(0x73)));
    juce::DropShadow(juce::Colours::black.withAlpha(static_cast<juce::uint8>(0x80)), 18, {0, 6})
        .drawForRectangle(g, card.toNearestInt());
    g.setColour(p.surface);
    g.fillRoundedRectangle(card, cardCorner);
    g.setColour(p.border);
    // Half a pixel inside, so the one-pixel stroke stays within the card.
    g.drawRoundedRectangle(card.reduced(0.5f), cardCorner, 1.0f);
}

juce::Rectangle<float> overlayCloseButton(juce::Rectangle<float> card) {
    const float w = textWidth(TextCatalog::instance().text("prefs.close"), closeFont()) + closeSpare;
    // Anchored at the right: a 40-wide text gives a 72-wide button, and a longer one grows
    // leftwards.
    return {card.getRight() - margin - w, card.getBottom() - margin - closeHeight, w, closeHeight};
}

void drawOverlayCloseButton(juce::Graphics& g, juce::Rectangle<float> button, bool hovered) {
    const auto& p = currentPalette();
    g.setColour(hovered ? p.accent : p.accentDim);
    g.fillRoundedRectangle(button, 5.0f);
    drawTextInBox(g, TextCatalog::instance().text("prefs.close"), closeFont(), insetSides(button, 6.0f),
                  juce::Justification::centred, p.onAccent, 0);
}
