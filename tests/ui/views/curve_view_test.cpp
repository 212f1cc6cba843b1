#include "ui/views/CurveView.h"

#include "engine/simulation/frequency_response.h"
#include "tests/ui/ui_test_support.h"
#include "ui/look/Fonts.h"

#include <cmath>
#include <functional>
#include <vector>

namespace {

constexpr double ln1000 = 6.907755278982137;

// A view of the editor's usual size, 684 x 362: a 600 x 300 plot at (44, 40).
class CurveViewTest : public UiTest {
protected:
    CurveViewTest() { view.setBounds(0, 0, 684, 362); }

    // Every curve flat over the shared response grid. With K = 12 an odd
    // whole level lies on a pixel row's centre: y = 40 + (12 - v) x 12.5.
    void flatCurves(double main, double reference, double other, double phase) {
        view.frequencies = vntl::responseGrid();
        const size_t n = view.frequencies.size();
        view.magnitudes.assign(n, main);
        view.referenceMagnitudes.assign(n, reference);
        view.otherMagnitudes.assign(n, other);
        view.phases.assign(n, phase);
        view.curveValid = view.referenceValid = view.otherValid = true;
    }

    static juce::String minus(const char* digits) { return juce::String::fromUTF8("\xe2\x88\x92") + digits; }

    ui::CurveView view;
};

TEST_F(CurveViewTest, PlotGeometry) {
    EXPECT_EQ(view.plotArea(), (juce::Rectangle<float>{44, 40, 600, 300}));
    EXPECT_FLOAT_EQ(view.xOf(20), 44.0f);
    EXPECT_FLOAT_EQ(view.xOf(20000), 644.0f);
    EXPECT_NEAR(view.xOf(1000), 44 + 600 * std::log(50.0) / ln1000, 1e-3);  // about 383.8
    EXPECT_FLOAT_EQ(view.yOf(12), 40.0f);
    EXPECT_FLOAT_EQ(view.yOf(-12), 340.0f);
    view.layers.scaleDb = 6;
    EXPECT_FLOAT_EQ(view.yOf(3), 115.0f);
    EXPECT_EQ(view.scaleButtonBounds(), (juce::Rectangle<float>{580, 8, 80, 22}));

    view.setBounds(0, 0, 50, 40);  // the plot keeps 10 x 10
    EXPECT_EQ(view.plotArea(), (juce::Rectangle<float>{44, 40, 10, 10}));
}

TEST_F(CurveViewTest, LevelGridForEachScale) {
    struct Case {
        int scale;
        double step;
        std::vector<juce::String> labels;  // bottom to top, at every line; empty: none written
    };
    const Case cases[] = {
        {6, 1.5, {minus("6"), "", minus("3"), "", "0", "", "+3", "", "+6"}},
        {12, 3.0, {minus("12"), "", minus("6"), "", "0", "", "+6", "", "+12"}},
        {18, 3.0, {minus("18"), "", minus("12"), "", minus("6"), "", "0", "", "+6", "", "+12", "", "+18"}},
        {24, 6.0, {minus("24"), "", minus("12"), "", "0", "", "+12", "", "+24"}},
    };
    for (const auto& c : cases) {
        view.layers.scaleDb = c.scale;
        const auto grid = view.levelGrid();
        ASSERT_EQ(grid.size(), c.labels.size()) << c.scale;
        for (size_t i = 0; i < grid.size(); ++i) {
            EXPECT_NEAR(grid[i].level, -c.scale + static_cast<double>(i) * c.step, 1e-12) << c.scale;
            EXPECT_EQ(grid[i].label, c.labels[i]) << c.scale << " at " << grid[i].level;
        }
    }
}

TEST_F(CurveViewTest, PhaseScaleFollowsTheLargestPhaseInTheAudibleRange) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        std::vector<double> frequencies, phases;
        double scale;
    };
    const Case cases[] = {
        {{}, {}, 90},
        {{100, 1000}, {-45, 90}, 90},
        {{100, 1000}, {-90.5, 10}, 180},
        {{100, 1000}, {-200, 10}, 360},
        {{100, 1000}, {725, 10}, 1080},
        {{10, 100, 25000}, {-500, 30, 900}, 90},  // beyond 20 Hz .. 20 kHz: not counted
        {{100, 1000, 2000}, {nan, 100, 30}, 180},
        {{100, 1000, 2000}, {30, 100}, 180},  // fewer phases than frequencies
    };
    for (const auto& c : cases) {
        view.frequencies = c.frequencies;
        view.phases = c.phases;
        EXPECT_EQ(view.phaseScale(), c.scale) << c.phases.size() << " phases";
    }

    // With K = 12 and a phase of -200 degrees the texts run from -360 to +360.
    view.frequencies = {100, 1000};
    view.phases = {-200, 10};
    view.magnitudes = {0, 0};
    view.curveValid = true;
    EXPECT_TRUE(view.phaseLabels().empty()) << "phase layer off";
    view.layers.phase = true;
    const auto degree = juce::String::fromUTF8("\xc2\xb0");
    std::vector<juce::String> texts;
    for (const auto& label : view.phaseLabels()) texts.push_back(label.label);
    EXPECT_EQ(texts, (std::vector<juce::String>{minus("360") + degree, minus("180") + degree, "0" + degree,
                                                "+180" + degree, "+360" + degree}));
    view.curveValid = false;
    EXPECT_TRUE(view.phaseLabels().empty()) << "no curve";
}

TEST_F(CurveViewTest, CursorLevelIsInterpolatedInLogFrequency) {
    view.frequencies = {100, 1000, 10000};
    view.magnitudes = {0, -10, -30};
    struct Case {
        double frequency, level;
    };
    const Case cases[] = {
        {50, 0}, {100, 0}, {std::sqrt(1e5), -5}, {1000, -10}, {std::pow(10, 3.25), -15}, {10000, -30}, {20000, -30},
    };
    for (const auto& c : cases) EXPECT_NEAR(view.levelAt(c.frequency), c.level, 1e-9) << c.frequency;

    view.magnitudes = {0, -10};  // as many magnitudes as frequencies, or nothing
    EXPECT_EQ(view.levelAt(1000), 0.0);
    view.frequencies = {1000};
    view.magnitudes = {-10};
    EXPECT_EQ(view.levelAt(1000), 0.0);
}

TEST_F(CurveViewTest, CursorReadoutTexts) {
    struct Case {
        const char* language;
        double frequency, level;
        const char* text;
    };
    const Case cases[] = {
        {"fr", 20, 0, "20,0 Hz  0,0 dB"},
        {"fr", 9.99, -0.04, "9,99 Hz  0,0 dB"},  // no sign on what rounds to zero
        {"fr", 9.99, -0.06,
         "9,99 Hz  \xe2\x88\x92"
         "0,1 dB"},
        {"fr", 99.9, 3.25, "99,9 Hz  +3,3 dB"},
        {"fr", 100, -12.34,
         "100 Hz  \xe2\x88\x92"
         "12,3 dB"},
        {"fr", 999.4, 1, "999 Hz  +1,0 dB"},
        {"fr", 1000, 1, "1,00 kHz  +1,0 dB"},
        {"fr", 12345, 1, "12,3 kHz  +1,0 dB"},
        {"en", 1500, -6,
         "1.50 kHz  \xe2\x88\x92"
         "6.0 dB"},
    };
    for (const auto& c : cases) {
        TextCatalog::instance().setLanguage(c.language);
        EXPECT_EQ(view.cursorReadout(c.frequency, c.level), juce::String::fromUTF8(c.text)) << c.frequency;
    }
}

TEST_F(CurveViewTest, CurvePathSkipsWhatItCannotDrawAndClampsZeros) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    view.frequencies = {10, 20, 500, 1000, 2000, 25000};
    // A point outside 18 Hz .. 22 kHz or not finite is left out; the line goes on.
    const auto path = view.curvePath({0, 6, nan, inf, -400, 9}, 1.0);
    const juce::Rectangle<float> expected =
        juce::Rectangle<float>::leftTopRightBottom(view.xOf(20), view.yOf(6), view.xOf(2000), view.yOf(-48));
    EXPECT_EQ(path.getBounds(), expected) << "a zero is drawn at -4K";
    juce::Path::Iterator points(path);
    int count = 0;
    while (points.next()) ++count;
    EXPECT_EQ(count, 2) << "one line, started once";

    // The phase factor and fewer values than frequencies.
    const auto scaled = view.curvePath({90, 90}, 12.0 / 180.0);
    EXPECT_EQ(scaled.getBounds().getY(), view.yOf(6));
    EXPECT_EQ(scaled.getBounds().getWidth(), 0.0f);
}

TEST_F(CurveViewTest, LegendEndsBeforeTheScaleButton) {
    for (const char* language : {"fr", "en"}) {
        TextCatalog::instance().setLanguage(language);
        const auto& catalog = TextCatalog::instance();
        const auto font = makeUiFont(11, false, 0);
        std::vector<float> widths;
        for (const char* key : {"layer.curve", "layer.reference", "layer.phase", "layer.exact"})
            widths.push_back(textWidth(catalog.text(key), font) + 39.0f);

        view.otherValid = true;
        view.otherIsExact = true;
        auto items = view.legendItems();
        ASSERT_EQ(items.size(), 4u);
        float x = 684.0f - 136.0f - (widths[0] + widths[1] + widths[2] + widths[3] + 3 * 18.0f);
        for (size_t i = 0; i < items.size(); ++i) {
            EXPECT_EQ(items[i].layer, static_cast<int>(i));
            EXPECT_NEAR(items[i].x, x, 1e-3) << language << " " << i;
            EXPECT_EQ(items[i].y, 8.0f);
            EXPECT_EQ(items[i].height, 22.0f);
            EXPECT_NEAR(items[i].width, widths[i], 1e-3);
            x += widths[i] + 18.0f;
        }
        EXPECT_NEAR(items.back().x + items.back().width, 684.0f - 104.0f - 32.0f, 1e-3);

        // Without the other curve, three entries moved right by the fourth and its gap.
        view.otherValid = false;
        const auto three = view.legendItems();
        ASSERT_EQ(three.size(), 3u);
        EXPECT_NEAR(three[0].x, items[0].x + widths[3] + 18.0f, 1e-3);
        EXPECT_NEAR(three[2].x + three[2].width, 684.0f - 136.0f, 1e-3);
    }
}

TEST_F(CurveViewTest, MouseMovesTheCursorAndClicksChangeTheLayers) {
    std::vector<ui::CurveView::Layers> reported;
    view.onDisplayChanged = [&](const ui::CurveView::Layers& l) { reported.push_back(l); };

    struct Move {
        float x, y;
        double frequency;
    };
    const Move moves[] = {
        {44, 40, 20},  {344, 200, 20 * std::sqrt(1000.0)}, {43.9f, 200, 0}, {644, 200, 0}, {300, 39.5f, 0},
        {300, 340, 0},
    };
    for (const auto& m : moves) {
        view.mouseMove(mouseAt(view, {m.x, m.y}));
        EXPECT_NEAR(view.cursorFrequency, m.frequency, 1e-9) << m.x << "," << m.y;
    }
    view.mouseMove(mouseAt(view, {100, 100}));
    view.mouseExit(mouseAt(view, {-1, 100}));
    EXPECT_EQ(view.cursorFrequency, 0.0);
    EXPECT_TRUE(reported.empty()) << "the cursor is no display setting";

    // Any button toggles a legend entry.
    const auto items = view.legendItems();
    const auto centre = [&](int i) { return juce::Point<float>{items[size_t(i)].x + items[size_t(i)].width / 2, 19}; };
    view.mouseUp(mouseAt(view, centre(2), juce::ModifierKeys::rightButtonModifier));
    view.mouseUp(mouseAt(view, centre(0)));
    view.mouseUp(mouseAt(view, {300, 200}));            // the plot: nothing
    view.mouseUp(mouseAt(view, centre(0), {}, {}, 2));  // a double-click's second click: nothing more
    ASSERT_EQ(reported.size(), 2u);
    EXPECT_TRUE(reported[0].phase);
    EXPECT_TRUE(reported[0].curve);
    EXPECT_FALSE(reported[1].curve);
    EXPECT_FALSE(view.layers.curve);
    EXPECT_TRUE(view.layers.phase);

    // The scale menu's answer: the scale in force still reports; dismissal nothing.
    for (const int id : {18, 18, 0, -1, 6}) view.scaleMenuChosen(id);
    ASSERT_EQ(reported.size(), 5u);
    EXPECT_EQ(reported[2].scaleDb, 18);
    EXPECT_EQ(reported[3].scaleDb, 18);
    EXPECT_EQ(reported[4].scaleDb, 6);
    EXPECT_EQ(view.layers.scaleDb, 6);
}

// --- painting ----------------------------------------------------------------

// The number of pixels of a row, within the plot, close to a colour.
int pixelsNear(const juce::Image& image, int row, juce::Colour colour, int tolerance) {
    int count = 0;
    for (int x = 45; x < 644; ++x)
        if (sameColour(image.getPixelAt(x, row), colour, tolerance)) ++count;
    return count;
}

TEST_F(CurveViewTest, PaintsEachShownLayerInItsColour) {
    for (const auto& [palette, memory] : {std::pair{0, 0}, std::pair{1, 1}}) {
        currentPaletteIndex = palette;
        currentMemorySlot = memory;
        const auto& p = paletteFor(palette, memory);
        // Rows: main +3 dB -> 152, other -9 -> 302, reference -3 -> 227,
        // phase 67.5 degrees of 90 -> +9 dB -> 77.
        flatCurves(3, -3, -9, 67.5);
        struct Case {
            bool curve, reference, phase, other;
        };
        for (const auto& c : {Case{true, true, true, true}, Case{false, false, false, false}}) {
            view.layers.curve = c.curve;
            view.layers.reference = c.reference;
            view.layers.phase = c.phase;
            view.layers.other = c.other;
            const auto image = render(view);
            const float x = view.xOf(300);
            const auto otherColour = p.panel.overlaidWith(p.accent.withAlpha(static_cast<juce::uint8>(140)));
            EXPECT_EQ(sameColour(pixelAt(image, {x, 152.5f}), p.accent, 6), c.curve);
            EXPECT_EQ(sameColour(pixelAt(image, {x, 302.5f}), otherColour, 6), c.other);
            EXPECT_EQ(pixelsNear(image, 227, p.referenceCurve, 12) > 200, c.reference) << "dashed";
            EXPECT_EQ(pixelsNear(image, 77, p.phaseCurve, 40) > 20, c.phase) << "dotted";
            // The 0 dB line in `border`, the others in `grid`, between vertical lines.
            EXPECT_TRUE(sameColour(pixelAt(image, {x, view.yOf(0) + 0.5f}), p.border));
            EXPECT_TRUE(sameColour(pixelAt(image, {x, view.yOf(-6) + 0.5f}), p.grid));
            EXPECT_TRUE(sameColour(pixelAt(image, {x, 250.5f}), p.panel));
        }
    }
}

TEST_F(CurveViewTest, CurvesAreClippedToThePlot) {
    // A curve rising from -30 to +30 dB crosses the plot's top edge.
    view.frequencies = vntl::responseGrid();
    for (const double f : view.frequencies) view.magnitudes.push_back(-30 + 60 * std::log(f / 10) / std::log(3000.0));
    view.curveValid = true;
    const auto& p = paletteFor(0, 0);
    const auto image = render(view);
    EXPECT_EQ(pixelsNear(image, 36, p.panel, 2), 599) << "nothing between the header and the plot";
    EXPECT_GT(pixelsNear(image, 41, p.accent, 6), 0);
}

TEST_F(CurveViewTest, CursorDotAndReadoutStayInsideThePlot) {
    const auto& p = paletteFor(0, 0);
    struct Case {
        double frequency, level;
        bool left, below;  // where the readout goes
    };
    const Case cases[] = {
        {1000, 3, false, false},
        {18000, 3, true, false},  // near the right edge
        {1000, 11, false, true},  // near the top
        {1000, 40, false, true},  // beyond the top: the dot stays on the edge
    };
    for (const auto& c : cases) {
        flatCurves(c.level, 0, 0, 0);
        view.referenceValid = view.otherValid = false;
        view.cursorFrequency = c.frequency;
        const auto image = render(view);
        const float x = view.xOf(c.frequency);
        const float y = std::clamp(view.yOf(c.level), 40.0f, 340.0f);
        const float boxY = c.below ? y + 10.0f : y - 34.0f;
        EXPECT_TRUE(sameColour(pixelAt(image, {x, y}), p.background, 12)) << c.frequency << " " << c.level;
        EXPECT_TRUE(sameColour(pixelAt(image, {c.left ? x - 13.0f : x + 13.0f, boxY + 12.0f}), p.surface))
            << c.frequency << " " << c.level;
        EXPECT_FALSE(sameColour(pixelAt(image, {c.left ? x + 13.0f : x - 13.0f, boxY + 12.0f}), p.surface));
    }

    // No cursor without a curve or outside 20 Hz .. 20 kHz.
    flatCurves(3, 0, 0, 0);
    for (const auto& [frequency, valid] : {std::pair{1000.0, false}, std::pair{19.9, true}}) {
        view.curveValid = valid;
        view.cursorFrequency = frequency;
        const auto image = render(view);
        EXPECT_FALSE(sameColour(pixelAt(image, {view.xOf(std::max(frequency, 20.0)) + 13, 130.5f}), p.surface));
    }
}

}  // namespace

// A curve that leaves the plot is marked where it went: one mark for each
// stretch beyond an edge, in the stretch's middle, with its farthest level;
// a zero of the response reads as minus infinity.
TEST_F(CurveViewTest, ACurveOffTheChartIsMarkedWhereItWent) {
    view.frequencies = vntl::responseGrid();
    struct Case {
        const char* name;
        int scale;
        std::function<double(double)> level;  // of the frequency
        std::vector<ui::CurveView::OffChartMark> marks;
    };
    // A bell of that height, about `width` octaves wide.
    const auto bump = [](double f, double centre, double height, double width = 1.0) {
        const double octaves = std::log2(f / centre) / width;
        return height * std::exp(-octaves * octaves);
    };
    const double middle = std::sqrt(20.0 * 20000.0);
    const Case cases[] = {
        {"inside", 12, [](double) { return -11.0; }, {}},
        {"all below", 12, [](double) { return -25.0; }, {{middle, -25.0, false}}},
        {"all below, wider scale", 24, [](double) { return -25.0; }, {{middle, -25.0, false}}},
        {"inside the widest scale", 24, [](double) { return -23.0; }, {}},
        {"a zero", 12, [](double) { return -400.0; }, {{middle, -400.0, false}}},
        // A peak above and a dip below, each marked at its centre.
        {"peak and dip",
         12,
         [&](double f) { return bump(f, 100, 20) - bump(f, 5000, 20); },
         {{100, 20, true}, {5000, -20, false}}},
        // Two peaks too close for two texts: the higher one stays.
        {"close peaks",
         12,
         [&](double f) { return bump(f, 1000, 14, 0.15) + bump(f, 1400, 16, 0.15); },
         {{1400, 16, true}}},
    };
    for (const auto& c : cases) {
        view.layers.scaleDb = c.scale;
        view.magnitudes.clear();
        for (const double f : view.frequencies) view.magnitudes.push_back(c.level(f));
        view.curveValid = true;
        const auto marks = view.offChartMarks();
        ASSERT_EQ(marks.size(), c.marks.size()) << c.name;
        for (size_t i = 0; i < marks.size(); ++i) {
            EXPECT_EQ(marks[i].above, c.marks[i].above) << c.name;
            EXPECT_NEAR(view.xOf(marks[i].frequency), view.xOf(c.marks[i].frequency), 6.0) << c.name;
            EXPECT_NEAR(marks[i].level, c.marks[i].level, 0.5) << c.name;
        }
    }
    view.layers.scaleDb = 12;
    EXPECT_EQ(view.offChartText({1000, -25.04, false}), minus("25,0") + " dB");
    EXPECT_EQ(view.offChartText({1000, 20, true}), "+20,0 dB");
    EXPECT_EQ(view.offChartText({1000, -400, false}), minus("") + juce::String::fromUTF8("\xe2\x88\x9e dB"));

    // Drawn on the edge: an arrow in the curve's colour, over the panel, at
    // the mark; nothing there once the curve is hidden.
    const auto& p = paletteFor(0, 0);
    view.magnitudes.assign(view.frequencies.size(), -25.0);
    for (const bool shown : {true, false}) {
        view.layers.curve = shown;
        const auto image = render(view);
        EXPECT_EQ(sameColour(pixelAt(image, {view.xOf(middle), 336.5f}), p.accent, 12), shown);
    }
}
