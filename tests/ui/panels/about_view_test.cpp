/*
 * Checks the about panel's layout, its ways of closing and its painting. The fixture lays the view
 * out at 1000 x 700 and counts onClose calls in closed, which the tests set back to 0 before each
 * case. Events are handed straight to keyPressed, mouseUp and mouseMove, so no window is needed.
 * Painting is checked by rendering the view to an image and probing pixels.
 */
#include "ui/panels/AboutView.h"

#include "tests/ui/ui_test_support.h"
#include "ui/look/Fonts.h"

namespace {

class AboutViewTest : public UiTest {
protected:
    AboutViewTest() {
        // The card is centred in these bounds, so they must be set before positions are asked for:
        // its origin is (1000 - 560) / 2 = 220 by (700 - 392) / 2 = 154.
        about.setBounds(0, 0, 1000, 700);
        about.onClose = [this] { ++closed; };
    }

    ui::AboutView about;
    int closed = 0;
};

TEST_F(AboutViewTest, CardAndCloseButtonAreCentred) {
    for (const char* language : {"fr", "en"}) {
        TextCatalog::instance().setLanguage(language);
        // The button is as wide as its label in the current language plus 32, so the width is
        // measured again after each switch.
        const float w = textWidth(TextCatalog::instance().text("prefs.close"), makeUiFont(12.0f, false, 0.0f)) + 32.0f;
        for (const auto& [width, height] : {std::pair{1000, 700}, std::pair{500, 300}}) {
            about.setBounds(0, 0, width, height);
            const float px = (static_cast<float>(width) - 560.0f) / 2.0f;
            const float py = (static_cast<float>(height) - 392.0f) / 2.0f;
            // The button sits 26 in from the card's right and bottom edges. At 1000 x 700 the card
            // ends at (780, 546), so the button's right edge is at 754 and its top at 546 - 26 -
            // 28 = 492.
            EXPECT_EQ(about.closeButtonBounds(), (juce::Rectangle<float>{px + 560 - 26 - w, py + 392 - 26 - 28, w, 28}))
                << language << " " << width;
        }
    }
    // The bounds left by the loop are 500 x 300, which puts the card at (500 - 560) / 2 = -30.
    EXPECT_LT(about.cardBounds().getX(), 0.0f);  // narrower than the card: cut on both sides
}

TEST_F(AboutViewTest, EscapeOrReturnAloneClose) {
    using juce::KeyPress;
    using juce::ModifierKeys;
    struct Case {
        KeyPress key;
        bool closes;
    };
    const Case cases[] = {
        {KeyPress(KeyPress::escapeKey), true},
        {KeyPress(KeyPress::returnKey), true},
        {KeyPress(KeyPress::escapeKey, ModifierKeys::shiftModifier, 0), false},
        {KeyPress(KeyPress::returnKey, ModifierKeys::ctrlModifier, 0), false},
        {KeyPress(KeyPress::escapeKey, ModifierKeys::altModifier, 0), false},
        {KeyPress('a'), false},
    };
    for (const auto& c : cases) {
        closed = 0;
        // The returned flag must agree with the callback: a key that does not close is reported as
        // unhandled.
        EXPECT_EQ(about.keyPressed(c.key), c.closes) << c.key.getTextDescription();
        EXPECT_EQ(closed, c.closes ? 1 : 0) << c.key.getTextDescription();
    }
}

TEST_F(AboutViewTest, ReleaseOutsideTheCardOrOnTheButtonCloses) {
    const auto card = about.cardBounds();
    const auto button = about.closeButtonBounds();
    struct Case {
        juce::Point<float> press, release;
        bool closes;
    };
    // The place of release decides, wherever the button went down.
    const Case cases[] = {
        {{5, 5}, {5, 5}, true},
        {button.getCentre(), button.getCentre(), true},
        {card.getCentre(), card.getCentre(), false},
        {card.getCentre(), {5, 5}, true},   // pressed in the card, released outside
        {{5, 5}, card.getCentre(), false},  // pressed outside, released in the card
        {card.getCentre(), button.getCentre(), true},
    };
    for (const auto& c : cases) {
        closed = 0;
        about.mouseUp(mouseAt(about, c.release, {}, c.press));
        EXPECT_EQ(closed, c.closes ? 1 : 0) << c.press.toString() << " -> " << c.release.toString();
    }
    closed = 0;
    // The first row above shows that a release at (5, 5) closes, so here it is the click count of
    // 2 that holds it back.
    about.mouseUp(mouseAt(about, {5, 5}, {}, {}, 2));  // the second click of the double-click that opened it
    EXPECT_EQ(closed, 0);
    about.onClose = nullptr;
    about.mouseUp(mouseAt(about, {5, 5}));  // without a callback nothing happens
}

TEST_F(AboutViewTest, PaintsOverlayCardAndButton) {
    currentPaletteIndex = 1;
    currentMemorySlot = 1;
    const auto& p = paletteFor(1, 1);
    const auto button = about.closeButtonBounds();
    // Moves the pointer off the button first, so that the first rendering shows it in its resting
    // colour.
    about.mouseMove(mouseAt(about, {5, 5}));
    auto image = render(about);
    EXPECT_TRUE(sameColour(pixelAt(image, {2, 2}), juce::Colours::black.withAlpha(juce::uint8(115)), 1));
    EXPECT_TRUE(sameColour(pixelAt(image, about.cardBounds().getCentre()), p.surface, 0));
    // Four pixels in from the corner lies within the fill and clear of the label.
    EXPECT_TRUE(sameColour(pixelAt(image, button.getTopLeft() + juce::Point<float>{4, 4}), p.accentDim));
    about.mouseMove(mouseAt(about, button.getCentre()));
    EXPECT_EQ(about.hoveredButton, 0);
    // The hover colour appears in a new rendering; the earlier image keeps the resting state.
    image = render(about);
    EXPECT_TRUE(sameColour(pixelAt(image, button.getTopLeft() + juce::Point<float>{4, 4}), p.accent));
}

}  // namespace
