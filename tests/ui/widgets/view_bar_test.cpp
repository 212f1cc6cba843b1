/*
 * Checks the geometry, mouse handling and painting of the tab bar, then the positions a splitter
 * reports while it is dragged. The layout test recomputes the expected rectangles from the
 * catalogue's texts; the hover, click and paint tests take their tab points from tabBounds, so
 * they follow the tabs when a text changes width. Mouse events go straight to the widgets'
 * handlers, and painting is judged from single pixels of a rendered image. Language, palette and
 * memory slot are shared settings, set before the bars they affect are built.
 */
#include "ui/widgets/Splitter.h"
#include "ui/widgets/ViewBar.h"

#include "tests/ui/ui_test_support.h"
#include "ui/look/Fonts.h"

#include <vector>

namespace {

class ViewBarTest : public UiTest {
protected:
    // Tab widths from the catalogue's texts, as the bar measures them.
    static std::vector<float> tabWidths() {
        // The font arguments and the 16 added to each text must agree with the bar's own layout,
        // because the rectangles are compared exactly.
        const auto font = makeUiFont(11.0f, true, 2.5f);
        std::vector<float> widths;
        for (const char* key : {"view.controls", "view.response", "view.schematic"})
            widths.push_back(textWidth(TextCatalog::instance().text(key), font) + 16.0f);
        return widths;
    }
};

TEST_F(ViewBarTest, TabsAreCentredWith36Between) {
    for (const char* language : {"fr", "en"}) {
        // tabWidths reads the catalogue's current language, so the switch has to come before
        // measuring.
        TextCatalog::instance().setLanguage(language);
        const auto widths = tabWidths();
        // Three tabs leave two gaps: 2 * 36 = 72.
        const float total = widths[0] + widths[1] + widths[2] + 72.0f;
        for (const int barWidth : {1000, 100}) {  // 100: narrower than the tabs, the first starts left of 0
            ui::ViewBar bar;
            bar.setBounds(0, 0, barWidth, 30);
            // With a total of 300, a bar of 1000 starts its tabs at 350 and a bar of 100 at -100.
            float x = (static_cast<float>(barWidth) - total) / 2.0f;
            for (int i = 0; i < 3; ++i) {
                EXPECT_EQ(bar.tabBounds(i), (juce::Rectangle<float>{x, 0.0f, widths[size_t(i)], 30.0f}))
                    << language << " tab " << i << " in " << barWidth;
                x += widths[size_t(i)] + 36.0f;
            }
            if (barWidth == 100) {
                EXPECT_LT(bar.tabBounds(0).getX(), 0.0f);
            }
        }
    }
}

TEST_F(ViewBarTest, HoverAndClicksReportTheTab) {
    ui::ViewBar bar;
    bar.setBounds(0, 0, 1000, 30);
    std::vector<int> clicked;
    const auto centreOf = [&](int i) { return bar.tabBounds(i).getCentre(); };
    // Half of the 36 gap past the first tab, so the point lies on no tab.
    const juce::Point<float> between{bar.tabBounds(0).getRight() + 18.0f, 15.0f};

    bar.mouseMove(mouseAt(bar, centreOf(1)));
    EXPECT_EQ(bar.hoveredTab, 1);
    bar.mouseMove(mouseAt(bar, between));
    EXPECT_EQ(bar.hoveredTab, -1);
    // Hovering a tab again first matters: hoveredTab is already -1, and the exit would otherwise
    // prove nothing.
    bar.mouseMove(mouseAt(bar, centreOf(2)));
    bar.mouseExit(mouseAt(bar, {-5.0f, 15.0f}));
    EXPECT_EQ(bar.hoveredTab, -1);

    bar.mouseUp(mouseAt(bar, centreOf(2)));  // without a callback: nothing
    bar.onTabClicked = [&](int tab) { clicked.push_back(tab); };
    bar.mouseUp(mouseAt(bar, centreOf(2)));
    bar.mouseUp(mouseAt(bar, between));
    bar.mouseUp(mouseAt(bar, centreOf(0)));
    bar.mouseUp(mouseAt(bar, centreOf(0), {}, {}, 2));  // a double-click's second click
    EXPECT_EQ(clicked, (std::vector<int>{2, 0}));
    EXPECT_EQ(bar.shown, (std::array<bool, 3>{true, true, false}));  // only the editor changes it
}

TEST_F(ViewBarTest, PaintsShownTabsInTheAccent) {
    for (const auto& [palette, memory] : {std::pair{0, 0}, std::pair{1, 1}}) {
        currentPaletteIndex = palette;
        currentMemorySlot = memory;
        const auto& p = paletteFor(palette, memory);
        ui::ViewBar bar;
        bar.setBounds(0, 0, 900, 30);
        bar.shown = {true, false, false};
        const auto image = render(bar);
        const auto markCentre = [&](int i) { return juce::Point<float>{bar.tabBounds(i).getX() + 3.0f, 15.0f}; };
        EXPECT_TRUE(sameColour(pixelAt(image, {5.0f, 20.0f}), p.panel));
        EXPECT_TRUE(sameColour(pixelAt(image, {5.0f, 0.0f}), p.border));
        EXPECT_TRUE(sameColour(pixelAt(image, markCentre(0)), p.accent, 10));
        EXPECT_TRUE(sameColour(pixelAt(image, markCentre(1)), p.panel, 10));  // an open ring
    }
}

TEST_F(ViewBarTest, SplitterReportsWhereItsCentreWouldGo) {
    juce::Component parent;
    parent.setBounds(0, 0, 400, 600);
    ui::Splitter splitter;
    parent.addAndMakeVisible(splitter);
    splitter.setBounds(0, 200, 400, 10);
    std::vector<float> drags;
    int ends = 0;
    splitter.onDrag = [&](float y) { drags.push_back(y); };
    splitter.onDragEnd = [&] { ++ends; };

    const juce::Point<float> lowerEdge{200.0f, 9.0f};
    splitter.mouseDown(mouseAt(splitter, lowerEdge));
    // The splitter's top stays at 200 in the parent, as nothing here moves it. Local 109 is 309
    // there, less the grab offset of 4: 305. Local -41 gives 159 - 4 = 155.
    splitter.mouseDrag(mouseAt(splitter, {210.0f, 109.0f}, {}, lowerEdge));  // 100 down
    splitter.mouseDrag(mouseAt(splitter, {210.0f, -41.0f}, {}, lowerEdge));  // 50 up
    splitter.mouseUp(mouseAt(splitter, {210.0f, -41.0f}, {}, lowerEdge));
    // The grabbed lower edge stays under the pointer: the centre is 4 above it.
    EXPECT_EQ(drags, (std::vector<float>{305.0f, 155.0f}));
    EXPECT_EQ(ends, 1);

    parent.removeChildComponent(&splitter);
    splitter.mouseDown(mouseAt(splitter, lowerEdge));
    splitter.mouseDrag(mouseAt(splitter, {200.0f, 50.0f}, {}, lowerEdge));
    EXPECT_EQ(drags.size(), 2u);  // no parent: drags are ignored
}

}  // namespace
