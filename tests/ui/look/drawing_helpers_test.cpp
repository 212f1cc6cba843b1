#include "ui/look/DrawingHelpers.h"

#include "ui/look/Fonts.h"

#include "tests/ui/ui_test_support.h"

namespace {

class DrawingHelpers : public UiTest {};

// The pill button's fill or outline by state, probed inside and on the edge.
TEST_F(DrawingHelpers, PillButtonStates) {
    currentPaletteIndex = 1;
    const auto& p = paletteFor(1, 0);
    const juce::Rectangle<float> r{10, 10, 100, 26};
    const juce::Point<float> inside{16, 14};
    const juce::Point<float> onEdge{60, 10};
    struct Case {
        bool primary, hovered, enabled;
        juce::Colour fill, edge;
    };
    const Case cases[] = {
        {true, false, true, p.accentDim, p.accentDim},
        {true, true, true, p.accent, p.accent},
        {false, false, true, juce::Colours::transparentBlack, p.accentDim},
        {false, true, true, juce::Colours::transparentBlack, p.accent},
        {true, true, false, juce::Colours::transparentBlack, p.border},
    };
    for (const auto& c : cases) {
        juce::Image image(juce::Image::ARGB, 120, 46, true);
        juce::Graphics g(image);
        drawPillButton(g, r, "OK", c.primary, c.hovered, c.enabled);
        EXPECT_TRUE(sameColour(pixelAt(image, inside), c.fill)) << c.primary << c.hovered << c.enabled;
        EXPECT_TRUE(sameColour(pixelAt(image, onEdge), c.edge)) << c.primary << c.hovered << c.enabled;
    }
}

// A bubble's field is monospaced, and IBM Plex Mono has the ohm sign U+2126
// but no Greek capital omega U+03A9: whether written by the bubble, typed or
// pasted, the field holds the sign its font can draw, and a field given a UI
// font keeps the omega.
TEST_F(DrawingHelpers, BubbleFieldsHoldTheOhmSignTheirFontHas) {
    const auto omega = juce::String::charToString(0x03A9);
    const auto ohm = juce::String::charToString(0x2126);
    juce::TextEditor field;
    styleTextField(field);
    setFieldText(field, "600" + omega);
    EXPECT_EQ(field.getText(), "600" + ohm);
    field.setText({}, false);
    field.insertTextAtCaret("4,7 k" + omega);
    EXPECT_EQ(field.getText(), "4,7 k" + ohm);

    field.setFont(makeUiFont(13.0f, false, 0.0f));
    setFieldText(field, "1 k" + ohm);
    EXPECT_EQ(field.getText(), "1 k" + omega);
}

}  // namespace
