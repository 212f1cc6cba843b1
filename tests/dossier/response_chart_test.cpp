#include "dossier/response_chart.h"

#include "dossier/dossier_text.h"
#include "dossier_page_support.h"
#include "engine/simulation/frequency_response.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <sstream>
#include <utility>

namespace vntl {
namespace {

using namespace pdfcheck;

constexpr const char* minus = "\xE2\x88\x92";  // U+2212

TEST(ResponseChart, MapsThreeDecadesAndTheLevelSpan) {
    const ChartArea area{90, 100, 300, 150, -6, 12};
    EXPECT_DOUBLE_EQ(chartX(area, 20), 90);
    EXPECT_DOUBLE_EQ(chartX(area, 20000), 390);
    EXPECT_NEAR(chartX(area, 632.4555), 240, 1e-4);  // the geometric middle
    EXPECT_DOUBLE_EQ(chartY(area, 6), 100);
    EXPECT_DOUBLE_EQ(chartY(area, -6), 175);
    EXPECT_DOUBLE_EQ(chartY(area, -18), 250);

    DossierRequest request;
    request.gainDb = 4.5;
    request.chartScaleDb = 2;  // below 3 counts as 3
    const ChartArea page = dossierChartArea(request, 595.276, 200, 150);
    EXPECT_DOUBLE_EQ(page.x, 90);
    EXPECT_NEAR(page.x + page.width, 595.276 - 56, 1e-9);
    EXPECT_DOUBLE_EQ(page.centreDb, -4.5);
    EXPECT_DOUBLE_EQ(page.halfSpanDb, 3);

    // The scale is held to the editor's largest: a rule per 6 dB of 3,000,000
    // dB (or 2^31) would take the dossier minutes, or forever.
    const std::pair<int, double> scales[] = {
        {std::numeric_limits<int>::min(), 3}, {3, 3}, {12, 12}, {24, 24}, {25, 24}, {3'000'000, 24},
        {std::numeric_limits<int>::max(), 24}};
    for (const auto& [scale, halfSpan] : scales) {
        request.chartScaleDb = scale;
        EXPECT_DOUBLE_EQ(dossierChartArea(request, 595.276, 200, 150).halfSpanDb, halfSpan) << scale;
    }
}

TEST(ResponseChart, PaletteRepeatsAndFadesTowardsWhite) {
    EXPECT_EQ(chartColour(9), chartColour(1));
    EXPECT_EQ(chartColour(-1), chartColour(7));
    EXPECT_EQ(tint(chartColour(4), 0), (ChartColour{1, 1, 1}));
    const ChartColour faded = tint({0.2, 0.6, 1.0}, 0.5);
    EXPECT_NEAR(faded[0], 0.6, 1e-12);
    EXPECT_NEAR(faded[1], 0.8, 1e-12);
    EXPECT_NEAR(faded[2], 1.0, 1e-12);
}

// Every frame on its own page, its labels read back from the written PDF.
TEST_F(PageTest, FrameLabelsItsLevelAndFrequencyLines) {
    struct Case {
        double centre, halfSpan;
        const char* separator;
        std::vector<std::string> levels;  // from the bottom edge up
        bool strongLine;                  // a line at the centre level
    };
    const std::string m = minus;
    const Case cases[] = {
        {-12.5, 12, ",", {m + "24,5", m + "18,5", m + "12,5", m + "6,5", m + "0,5"}, true},
        {0, 6, ",", {m + "6", m + "3", "0", "3", "6"}, true},  // 3 dB steps up to 6 dB
        {0, 7, ",", {m + "7", m + "1", "5"}, false},           // from the bottom edge, not from a multiple of 6
        {3, 9, ".", {m + "6", "0", "6", "12"}, false},
        {-0.04, 3, ".", {m + "3.0", "0.0", "3.0"}, true},  // a negative level written as zero has no sign
    };
    const ChartArea base{90, 120, 595.276 - 146, 150, 0, 0};
    for (const auto& c : cases) {
        ASSERT_TRUE(writer.newPage(false));
        ChartArea area = base;
        area.centreDb = c.centre;
        area.halfSpanDb = c.halfSpan;
        writer.chartFrame(area, c.separator, {{"dossier.unit.hz", "Hz"}});
    }
    const std::string pdf = savedPdf(writer, "frames.pdf");
    const std::string content = pageContent(pdf);

    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        ChartArea area = base;
        area.centreDb = c.centre;
        area.halfSpanDb = c.halfSpan;
        const auto words = pageWords(pdf, static_cast<int>(i) + 1);

        // The level labels end 5 points left of the frame; read from the bottom edge up.
        std::vector<PdfWord> labels;
        for (const auto& word : words)
            if (std::fabs(word.xMax - (area.x - 5)) < 0.6) labels.push_back(word);
        std::sort(labels.begin(), labels.end(), [](const auto& a, const auto& b) { return a.yMin > b.yMin; });
        std::vector<std::string> levels;
        const double step = c.halfSpan <= 6 ? 3 : 6;
        for (std::size_t k = 0; k < labels.size(); ++k) {
            levels.push_back(labels[k].text);
            // Each line passes through the middle of its label.
            const double y = chartY(area, c.centre - c.halfSpan + static_cast<double>(k) * step);
            EXPECT_LT(labels[k].yMin, y) << labels[k].text;
            EXPECT_GT(labels[k].yMax, y) << labels[k].text;
        }
        EXPECT_EQ(levels, c.levels) << "case " << i;

        const std::pair<double, const char*> marks[] = {{20, "20"},   {50, "50"},  {100, "100"}, {200, "200"},
                                                        {500, "500"}, {1e3, "1k"}, {2e3, "2k"},  {5e3, "5k"},
                                                        {1e4, "10k"}, {2e4, "20k"}};
        for (const auto& [hz, label] : marks) {
            const PdfWord* word = nullptr;
            for (const auto& w : words)
                if (w.text == label && w.yMin > area.top + area.height) word = &w;
            ASSERT_NE(word, nullptr) << label;
            EXPECT_NEAR((word->xMin + word->xMax) / 2, chartX(area, hz), 0.5) << label;
            EXPECT_LT(word->yMin, area.top + area.height + 10);
        }
        const PdfWord* db = findWord(words, "dB");
        const PdfWord* hz = findWord(words, "Hz");
        ASSERT_TRUE(db && hz);
        EXPECT_NEAR(db->xMax, area.x - 12, 0.6);
        EXPECT_NEAR(hz->xMax, area.x + area.width, 0.6);
        EXPECT_GT(hz->yMin, db->yMax - 1);  // a line lower, clear of the frequency labels
    }
    // The centre line is the one stroked in mid grey.
    EXPECT_EQ(countLinesEndingWith(content, "0.55 G"), 3);
}

// The path of a curve: the points on the frequency axis, held near the frame
// vertically, inside a clip to the frame.
TEST_F(PageTest, CurveIsClippedToItsFrame) {
    ASSERT_TRUE(writer.newPage(false));
    const ChartArea area{90, 100, 400, 150, 0, 12};
    ResponseCurve response;
    response.ok = true;
    response.frequencies = {10, 20, 1000, 20000, 20500, 25000};
    response.magnitudeDb = {0, 0, zeroLevelDb, 12, 0, 0};
    const double rgb[3] = {0.82, 0.40, 0.05};
    writer.curve(area, response, rgb, 1.1);
    ResponseCurve failed = response;
    failed.ok = false;
    writer.curve(area, failed, rgb, 1.1);  // nothing at all
    EXPECT_EQ(writer.errorCode, 0u);

    const std::string content = pageContent(savedPdf(writer, "curve.pdf"));
    const double H = writer.height;
    std::istringstream lines(content);
    std::vector<std::pair<double, double>> path;
    std::string line;
    bool clipped = false;
    int strokes = 0;
    while (std::getline(lines, line)) {
        if (line == "W") clipped = true;
        if (line == "S") ++strokes;
        double x = 0, y = 0;
        char op[3] = {};
        if (std::sscanf(line.c_str(), "%lf %lf %2s", &x, &y, op) == 3 &&
            (std::string(op) == "m" || std::string(op) == "l"))
            path.emplace_back(x, H - y);
    }
    EXPECT_TRUE(clipped);
    EXPECT_EQ(strokes, 1);
    const std::vector<std::pair<double, double>> points = {
        {90, 175},                             // 20 Hz on the left edge
        {chartX(area, 1000), 100 + 150 + 50},  // a zero response held 50 points below the frame
        {490, 100},                            // 20 kHz, +12 dB: the top right corner
        {chartX(area, 20500), 175},            // just outside the right edge, clipped away
    };
    ASSERT_EQ(path.size(), points.size());
    for (std::size_t i = 0; i < points.size(); ++i) {
        EXPECT_NEAR(path[i].first, points[i].first, 1e-3) << i;
        EXPECT_NEAR(path[i].second, points[i].second, 1e-3) << i;
    }
}

}  // namespace
}  // namespace vntl
