/*
 * Checks the menu drawing and the widget colours that the look-and-feel hands to JUCE. Colours
 * depend on two globals, currentPaletteIndex and currentMemorySlot: a test sets them, calls
 * applyPalette and compares what findColour returns with the entry paletteFor gives for the same
 * pair. Drawing is checked by painting one menu item into a clear image and reading pixels back,
 * at chosen probe points or over the whole area.
 */
#include "ui/look/VantrelLookAndFeel.h"

#include "tests/ui/ui_test_support.h"
#include "ui/look/Fonts.h"

#include <cmath>

namespace {

class LookAndFeel : public UiTest {};

TEST_F(LookAndFeel, MenuItemSizes) {
    ui::VantrelLookAndFeel lf;
    int width = 0, height = 0;
    // A separator measures 50 by 9 whatever standard height the caller passes, 0 included.
    for (int standard : {0, 17, 40}) {
        lf.getIdealPopupMenuItemSize("x", true, standard, width, height);
        EXPECT_EQ(width, 50);
        EXPECT_EQ(height, 9);
    }
    const juce::String text = u8("Enregistrer le projet sous…");
    lf.getIdealPopupMenuItemSize(text, false, 40, width, height);
    // The text width is rounded up before the 58 is added, so a text measuring 120.3 asks for 121
    // + 58 = 179. The height is 28 although 40 is passed as the standard.
    EXPECT_EQ(width, static_cast<int>(std::ceil(textWidth(text, makeUiFont(13, false, 0)))) + 58);
    EXPECT_EQ(height, 28);
}

TEST_F(LookAndFeel, ApplyPaletteRecoloursTheFrameworksWidgets) {
    ui::VantrelLookAndFeel lf;
    // Construction alone must install the colours of palette 0, memory 0; applyPalette has not
    // been called yet.
    EXPECT_EQ(lf.findColour(juce::PopupMenu::backgroundColourId),
              paletteFor(0, 0).surface.withAlpha(juce::uint8(0xfe)));
    for (const auto& [palette, memory] : {std::pair{1, 0}, std::pair{0, 1}, std::pair{1, 1}}) {
        currentPaletteIndex = palette;
        currentMemorySlot = memory;
        // Both globals have to be set before this call, since the lookups below return the colours
        // it stored.
        lf.applyPalette();
        const auto& p = paletteFor(palette, memory);
        EXPECT_EQ(lf.findColour(juce::PopupMenu::backgroundColourId), p.surface.withAlpha(juce::uint8(0xfe)));
        EXPECT_EQ(lf.findColour(juce::PopupMenu::highlightedBackgroundColourId), p.accentDim);
        EXPECT_EQ(lf.findColour(juce::AlertWindow::backgroundColourId), p.panel);
        EXPECT_EQ(lf.findColour(juce::TextButton::buttonColourId), p.surface);
        EXPECT_EQ(lf.findColour(juce::TextEditor::backgroundColourId), p.surface);
        EXPECT_EQ(lf.findColour(juce::CaretComponent::caretColourId), p.accent);
        EXPECT_EQ(lf.findColour(juce::ResizableWindow::backgroundColourId), p.background);
    }
}

// Menu items drawn onto a clear image, probed at points of the highlight,
// the tick and the submenu arrow.
TEST_F(LookAndFeel, MenuItemStates) {
    ui::VantrelLookAndFeel lf;
    const auto& p = paletteFor(0, 0);
    const juce::Rectangle<int> area{0, 0, 200, 28};
    const float cy = 14.0f;
    const juce::Point<float> inHighlight{100.0f, 4.5f};  // inside the fill, above the text
    const juce::Point<float> onTick{14.0f, cy + 3.0f};
    const juce::Point<float> inArrow{200.0f - 15.5f, cy};
    struct Case {
        bool active, highlighted, ticked, subMenu;
        bool highlightFilled, tickShown, arrowShown;
    };
    // The third row has no highlight, so the tick and the arrow are probed on a clear ground. The
    // last row is a plain item and shows that the text by itself reaches none of the three probes.
    const Case cases[] = {
        {true, true, false, false, true, false, false},
        {false, true, false, false, false, false, false},  // a disabled item is never highlighted
        {true, false, true, true, false, true, true},
        {true, false, false, false, false, false, false},
    };
    for (const auto& c : cases) {
        // The final argument clears the image to transparent. The highlight therefore keeps its
        // own alpha of 0.55 when read back, and an unpainted probe reads as transparent.
        juce::Image image(juce::Image::ARGB, area.getWidth(), area.getHeight(), true);
        juce::Graphics g(image);
        lf.drawPopupMenuItem(g, area, false, c.active, c.highlighted, c.ticked, c.subMenu, "Item", {}, nullptr,
                             nullptr);
        const auto fill = pixelAt(image, inHighlight);
        if (c.highlightFilled)
            EXPECT_TRUE(sameColour(fill, p.accentDim.withAlpha(0.55f)));
        else
            EXPECT_TRUE(fill.isTransparent());
        // Two booleans are compared, so a tick drawn where none is due fails just as a missing one
        // does.
        EXPECT_EQ(sameColour(pixelAt(image, onTick), p.accent, 60), c.tickShown);
        EXPECT_EQ(sameColour(pixelAt(image, inArrow), p.textMuted), c.arrowShown);
    }
}

// Jost, the menus' font, has the Greek omega but no ohm sign: an item
// written with either is drawn the same.
TEST_F(LookAndFeel, MenuItemsDrawEitherOhmSignWithTheOneTheirFontHas) {
    ui::VantrelLookAndFeel lf;
    const juce::Rectangle<int> area{0, 0, 200, 28};
    // Every call paints into an image of its own, so the two results can be compared afterwards.
    const auto drawn = [&](juce::juce_wchar sign) {
        juce::Image image(juce::Image::ARGB, area.getWidth(), area.getHeight(), true);
        juce::Graphics g(image);
        lf.drawPopupMenuItem(g, area, false, true, false, false, false, "600 " + juce::String::charToString(sign), {},
                             nullptr, nullptr);
        return image;
    };
    const auto omega = drawn(0x03A9);
    const auto ohm = drawn(0x2126);
    // ASSERT ends the test at the first differing pixel; EXPECT could report up to 200 x 28 = 5600
    // failures.
    for (int y = 0; y < area.getHeight(); ++y)
        for (int x = 0; x < area.getWidth(); ++x)
            ASSERT_EQ(omega.getPixelAt(x, y), ohm.getPixelAt(x, y)) << x << "," << y;
}

}  // namespace
