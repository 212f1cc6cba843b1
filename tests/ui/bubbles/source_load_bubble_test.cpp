#include "ui/bubbles/SourceLoadBubble.h"

#include "tests/ui/bubbles/bubble_test_support.h"

#include <limits>
#include <string>
#include <vector>

namespace {

constexpr double infinite = std::numeric_limits<double>::infinity();

class SourceLoadBubbleTest : public UiTest {
protected:
    struct Event {
        std::string what;  // "preview", "end", "apply"
        double source = 0.0;
        double load = 0.0;
    };

    SourceLoadBubbleTest() {
        parent.addChildComponent(bubble);
        bubble.onPreview = [this](const double* s, const double* l) {
            if (s != nullptr && l != nullptr)
                events.push_back({"preview", *s, *l});
            else
                events.push_back({"end"});
        };
        bubble.onApply = [this](double s, double l) { events.push_back({"apply", s, l}); };
    }

    void open(double source = 600.0, double load = infinite) {
        bubble.open(source, load, {300, 20, 120, 22});
        events.clear();
    }

    void enter(const char* source, const char* load) {
        bubble.sourceField.setText(u8(source), false);
        bubble.loadField.setText(u8(load), false);
        events.clear();
        bubble.updateFromText();
    }

    BubbleParent parent;
    ui::SourceLoadBubble bubble;
    std::vector<Event> events;
};

// Which entry is blamed, and when: the source before the load, nothing while
// either is empty; only a readable pair is previewed.
TEST_F(SourceLoadBubbleTest, ErrorPrecedence) {
    struct Case {
        const char* source;
        const char* load;
        bool valid;
        const char* error;
        double previewSource, previewLoad;
    };
    const char* sourceTooLarge = "Source : Trop grand : au plus 10\u00a0k\u03a9";
    const char* sourceUnreadable = "Source : Illisible : par exemple 4k7, 47n, 2,2u, 100mH";
    const Case cases[] = {
        {"600", "inf", true, "", 600, infinite},
        {"0", "\u221e", true, "", 0, infinite},
        {"10k", "infini", true, "", 10000, infinite},
        {"150 \u03a9", "500", true, "", 150, 500},
        {"1k", "499", false, "Charge : Trop petit : au moins 500\u00a0\u03a9", 0, 0},
        {"1k", "2000G", false, "Charge : Illisible : par exemple 4k7, 47n, 2,2u, 100mH", 0, 0},
        // A source cannot be infinite: the word is unreadable there.
        {"inf", "10k", false, sourceUnreadable, 0, 0},
        {"\u221e", "10k", false, sourceUnreadable, 0, 0},
        {"10,1k", "10k", false, sourceTooLarge, 0, 0},
        {"abc", "xyz", false, sourceUnreadable, 0, 0},  // both bad: the source only
        {"abc", "499", false, sourceUnreadable, 0, 0},
        {"abc", "", false, "", 0, 0},  // nothing said while the load is empty
        {"", "499", false, "", 0, 0},
        {"", "", false, "", 0, 0},
    };
    for (const auto& c : cases) {
        open();
        enter(c.source, c.load);
        const auto label = std::string(c.source) + " / " + c.load;
        EXPECT_EQ(bubble.valid, c.valid) << label;
        EXPECT_EQ(bubble.errorText, u8(c.error)) << label;
        ASSERT_EQ(events.size(), 1u) << label;
        if (c.valid) {
            EXPECT_EQ(events[0].what, "preview") << label;
            EXPECT_DOUBLE_EQ(events[0].source, c.previewSource) << label;
            EXPECT_EQ(events[0].load, c.previewLoad) << label;
        } else {
            EXPECT_EQ(events[0].what, "end") << label;
        }
    }
}

// The fields show the current pair compactly, with the ohm sign their
// monospaced font has, and what they show is read back as exactly the same
// pair (an infinite load included): a value three digits would round is
// written whole.
TEST_F(SourceLoadBubbleTest, OpeningShowsTheCurrentPair) {
    struct Case {
        double source, load;
        const char* sourceText;
        const char* loadText;
    };
    const Case cases[] = {
        {10000, infinite, "10k\u2126", "\u221e"},
        {600, 10000, "600\u2126", "10k\u2126"},
        {0, std::numeric_limits<double>::quiet_NaN(), "0\u2126", "\u221e"},
        {47.5, 1e6, "47,5\u2126", "1M\u2126"},
        {1234.5, 1234567, "1234,5\u2126", "1234567\u2126"},
        {0.125, 1e12, "125m\u2126", "1000000M\u2126"},
    };
    for (const auto& c : cases) {
        open(c.source, c.load);
        EXPECT_EQ(bubble.sourceField.getText(), u8(c.sourceText));
        EXPECT_EQ(bubble.loadField.getText(), u8(c.loadText));
        EXPECT_TRUE(bubble.valid) << c.sourceText << " / " << c.loadText;
        EXPECT_EQ(bubble.source, c.source);
        if (std::isfinite(c.load)) {
            EXPECT_EQ(bubble.load, c.load);
        }
        EXPECT_TRUE(bubble.isVisible());
        EXPECT_EQ(bubble.getBounds(), juce::Rectangle<int>(300, 48, 330, 172)) << "below the entry";
    }
}

// Return applies a valid pair after ending the preview, and does nothing
// while invalid; Escape closes without applying; the button applies too.
TEST_F(SourceLoadBubbleTest, KeysAndButtonApplyOrClose) {
    open();
    typeInto(bubble.sourceField, "2k2");
    ASSERT_FALSE(events.empty());
    EXPECT_EQ(events.back().what, "preview");
    EXPECT_DOUBLE_EQ(events.back().source, 2200.0);

    retype(bubble.loadField, "100");
    EXPECT_EQ(events.back().what, "end");
    events.clear();
    pressKey(bubble.loadField, returnKey);
    EXPECT_TRUE(bubble.isVisible());
    for (const auto& e : events) EXPECT_NE(e.what, "apply");

    retype(bubble.loadField, "10k");
    events.clear();
    pressKey(bubble.sourceField, returnKey);
    ASSERT_EQ(events.size(), 3u);
    EXPECT_EQ(events[1].what, "end");
    EXPECT_EQ(events[2].what, "apply");
    EXPECT_DOUBLE_EQ(events[2].source, 2200.0);
    EXPECT_DOUBLE_EQ(events[2].load, 10000.0);
    EXPECT_FALSE(bubble.isVisible());

    open();
    typeInto(bubble.sourceField, "50");
    events.clear();
    pressKey(bubble.sourceField, escapeKey);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].what, "end");
    EXPECT_FALSE(bubble.isVisible());
    bubble.dismiss();
    EXPECT_EQ(events.size(), 1u) << "a hidden bubble has no preview left to end";

    // The pair it opened on, confirmed unchanged: closed, nothing applied.
    open(150, 600);
    pressKey(bubble.sourceField, returnKey);
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[1].what, "end");
    EXPECT_FALSE(bubble.isVisible());

    open(150, 600);
    retype(bubble.loadField, "680");
    bubble.mouseUp(mouseAt(bubble, bubble.applyBounds().getCentre()));
    ASSERT_FALSE(events.empty());
    EXPECT_EQ(events.back().what, "apply");
    EXPECT_DOUBLE_EQ(events.back().load, 680.0);
}

// The message is painted in the error colour, and the apply button is
// filled only while the pair can be applied.
TEST_F(SourceLoadBubbleTest, PaintsErrorAndApplyState) {
    for (int palette = 0; palette < 2; ++palette) {
        currentPaletteIndex = palette;
        const auto& p = currentPalette();
        open();
        for (const auto& [source, load] : {std::pair{"600", "inf"}, std::pair{"600", "12"}}) {
            enter(source, load);
            const auto image = render(bubble);
            EXPECT_EQ(boxShowsInk(image, {12, 108, 306, 16}, p.surface, p.error), !bubble.valid) << load;
            const auto apply = bubble.applyBounds();
            EXPECT_TRUE(sameColour(pixelAt(image, {apply.getX() + 3, apply.getCentreY()}),
                                   bubble.valid ? p.accentDim : p.surface))
                << load;
        }
    }
}

}  // namespace
