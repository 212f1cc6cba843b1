#include "ui/look/DrawingHelpers.h"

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

}  // namespace
