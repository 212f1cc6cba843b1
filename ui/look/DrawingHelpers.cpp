/*
 * Draws the panels, bubbles, chevrons and buttons that views share, and gives text fields their
 * look. Each drawing function that needs the palette reads it afresh on every call, so a repaint
 * is enough to show a new one. A text field keeps the colours it was given until it is styled
 * again. Style a field before writing to it: the ohm sign is chosen for the font the field has at
 * that moment.
 */
#include "ui/look/DrawingHelpers.h"

#include "ui/look/Fonts.h"
#include "ui/look/Palette.h"

#include <algorithm>

namespace {

constexpr float panelCorner = 8.0f;
constexpr float pillCorner = 5.0f;

// The fill takes the whole of `r` and the outline is drawn last, just inside its edge, so the
// border stays visible over the fill.
void drawCard(juce::Graphics& g, juce::Rectangle<float> r, juce::Colour fill, juce::Colour outline) {
    g.setColour(fill);
    g.fillRoundedRectangle(r, panelCorner);
    g.setColour(outline);
    g.drawRoundedRectangle(pixelOutline(r), panelCorner, 1.0f);
}

}  // namespace

// A box at x 10, 100 wide, becomes 10.5 and 99 wide: the 1-pixel stroke then covers 10 to 11 and
// 109 to 110, whole pixels within the box.
juce::Rectangle<float> pixelOutline(juce::Rectangle<float> r) {
    return {r.getX() + 0.5f, r.getY() + 0.5f, std::max(r.getWidth() - 1.0f, 0.0f),
            std::max(r.getHeight() - 1.0f, 0.0f)};
}

// With a side of 6, a width of 80 leaves 68 and a width of 10 leaves 0.
juce::Rectangle<float> insetSides(juce::Rectangle<float> r, float side) {
    return {r.getX() + side, r.getY(), std::max(r.getWidth() - 2.0f * side, 0.0f), r.getHeight()};
}

void drawPanel(juce::Graphics& g, juce::Rectangle<float> r) {
    const auto& p = currentPalette();
    drawCard(g, r, p.panel, p.border);
}

void drawBubbleBackground(juce::Graphics& g, juce::Rectangle<float> r) {
    const auto& p = currentPalette();
    // Drawn before the card, which covers its middle. The cast picks the overload taking alpha
    // from 0 to 255: 0x73 is about 45 %.
    juce::DropShadow(juce::Colours::black.withAlpha(static_cast<juce::uint8>(0x73)), 14, {0, 4})
        .drawForRectangle(g, r.toNearestInt());
    drawCard(g, r, p.surface, p.border);
}

void drawChevron(juce::Graphics& g, juce::Point<float> c, juce::Colour colour) {
    juce::Path path;
    // For c at (20, 10) the line runs (16, 8), (20, 12), (24, 8); y grows downwards.
    path.startNewSubPath(c.x - 4.0f, c.y - 2.0f);
    path.lineTo(c.x, c.y + 2.0f);
    path.lineTo(c.x + 4.0f, c.y - 2.0f);
    g.setColour(colour);
    g.strokePath(path, juce::PathStrokeType(1.4f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
}

void drawPillButton(juce::Graphics& g, juce::Rectangle<float> r, const juce::String& text, bool primary, bool hovered,
                    bool enabled) {
    const auto& p = currentPalette();
    juce::Colour textColour;
    // Disabled comes first, so it overrides both `primary` and `hovered`.
    if (!enabled) {
        g.setColour(p.border);
        g.drawRoundedRectangle(pixelOutline(r), pillCorner, 1.0f);
        textColour = p.textFaint;
    } else if (primary) {
        g.setColour(hovered ? p.accent : p.accentDim);
        g.fillRoundedRectangle(r, pillCorner);
        textColour = p.onAccent;
    } else {
        g.setColour(hovered ? p.accent : p.accentDim);
        g.drawRoundedRectangle(pixelOutline(r), pillCorner, 1.0f);
        textColour = p.accent;
    }
    drawTextInBox(g, text, makeUiFont(11.5f, false, 0.0f), insetSides(r, 6.0f), juce::Justification::centred,
                  textColour, 1);
}

namespace {

// What is typed or pasted into a field gets the ohm sign of the field's font.
class OhmSignFilter : public juce::TextEditor::InputFilter {
public:
    juce::String filterNewText(juce::TextEditor& field, const juce::String& text) override {
        return substituteOhmSign(text, field.getFont());
    }
};

}  // namespace

void styleTextField(juce::TextEditor& field) {
    const auto& p = currentPalette();
    static OhmSignFilter ohmSign;  // holds nothing: one serves every field
    // False leaves ownership with the static filter, which the field must not delete.
    field.setInputFilter(&ohmSign, false);
    field.setFont(makeMonoFont(13.0f, false));
    field.setColour(juce::TextEditor::backgroundColourId, p.panel);
    field.setColour(juce::TextEditor::textColourId, p.text);
    field.setColour(juce::TextEditor::outlineColourId, p.border);
    field.setColour(juce::TextEditor::focusedOutlineColourId, p.accentDim);
    field.setColour(juce::TextEditor::highlightColourId, p.accentDim.withAlpha(static_cast<juce::uint8>(0x73)));
    field.setColour(juce::CaretComponent::caretColourId, p.accent);
    // Setting these re-lays the text out; skip it when nothing changes.
    if (field.getLeftIndent() != 8 || field.getTopIndent() != 4) field.setIndents(8, 4);
    if (field.getJustificationType() != juce::Justification::centredLeft)
        field.setJustification(juce::Justification::centredLeft);
}

void setFieldText(juce::TextEditor& field, const juce::String& text) {
    // `setText` bypasses the input filter, so the sign is substituted here; false suppresses the
    // change notification.
    field.setText(substituteOhmSign(text, field.getFont()), false);
}
