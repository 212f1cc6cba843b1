#include "dossier/snapshots_page.h"

#include "dossier/dossier_pdf.h"
#include "dossier/dossier_text.h"
#include "dossier/response_chart.h"
#include "dossier_page_support.h"
#include "engine/simulation/frequency_response.h"
#include "engine/simulation/switch_frequency.h"
#include "tests/engine/test_circuits.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <set>
#include <sstream>
#include <utility>

namespace vntl {
namespace {

using namespace pdfcheck;

StoredSetting named(const std::string& name, double knobs, int switches) {
    StoredSetting setting;
    setting.name = name;
    setting.knobs.fill(knobs);
    setting.switches.fill(switches);
    return setting;
}

TEST(SnapshotSetup, TakesTheSnapshotsControlsOverTheRequestsSetup) {
    const Schematic& kit = builtinSchematic("vantrel-kit");
    vntl::Setup base = defaultSetup(kit);
    base.switches = {2, 2, 4, 5, 1};
    base.source = 600;

    StoredSetting snapshot = named("", 0.25, 0);  // no switch position stored: the request's stay
    snapshot.switches[2] = 6;
    snapshot.switches[0] = 1;  // its linked follower is not made to follow
    const vntl::Setup setup = snapshotSetup(kit, base, snapshot);
    EXPECT_EQ(setup.switches, (std::array<int, switchSlotCount>{1, 2, 6, 5, 1}));
    for (int slot = 0; slot < 5; ++slot) EXPECT_EQ(setup.knobs[static_cast<std::size_t>(slot)], 0.25);  // knob1..5
    EXPECT_EQ(setup.knobs[5], base.knobs[5]);  // a slot without a knob keeps the request's
    EXPECT_EQ(setup.source, 600);
}

// Each curve's stroke as drawn in its own saved graphics state: its colour
// and its dash ("" when solid), in drawing order.
std::vector<std::pair<std::string, std::string>> strokes(const std::string& content) {
    std::vector<std::pair<std::string, std::string>> found;
    std::istringstream lines(content);
    std::string colour, dash;
    for (std::string line; std::getline(lines, line);) {
        if (line == "q") colour.clear(), dash.clear();
        if (line.size() > 3 && line.compare(line.size() - 3, 3, " RG") == 0) colour = line;
        if (line.size() > 2 && line.compare(line.size() - 2, 2, " d") == 0) dash = line;
        if (line == "Q" && !colour.empty()) found.emplace_back(colour, dash);
    }
    return found;
}

// Forty snapshots: one curve each, and every row, continued on a second
// page under the heading marked as continued and the table's header. Each
// row's mark is its curve's stroke, and no two curves share one: past the
// palette's eight colours a dash tells them apart.
TEST_F(PageTest, EverySnapshotHasItsRowAndItsOwnCurveMark) {
    const Schematic& kit = builtinSchematic("vantrel-kit");
    DossierRequest request = requestFor(kit);
    for (int i = 1; i <= 40; ++i) {
        char name[8];
        std::snprintf(name, sizeof name, "R%02d", i);
        request.storedSettings.push_back(named(name, 0.5, 3));
    }
    DossierResult result;
    DossierContext context(request, writer, result);
    drawSnapshotsPage(context);
    EXPECT_EQ(result.sections, (std::vector<std::string>{"reglages", "reglages (suite)"}));
    EXPECT_EQ(result.chartCount, 1);
    EXPECT_EQ(result.curveCount, 40);

    const std::string pdf = savedPdf(writer, "forty.pdf");
    const auto pages = pdfWords(pdf);
    ASSERT_EQ(pages.size(), 2u);
    const PdfWord first = pages[0].find("R01");
    EXPECT_NEAR(first.xMin, 70, 0.5);
    // Rows from 349 in steps of 13, while the baseline stays above H - 70.
    EXPECT_LT(first.yMin, 349);
    EXPECT_GT(first.yMax, 349);
    for (int i = 1; i <= 40; ++i) {
        char name[8];
        std::snprintf(name, sizeof name, "R%02d", i);
        const std::size_t page = i <= 33 ? 0 : 1;
        const PdfWord row = pages[page].find(name);
        EXPECT_NEAR(row.xMin, 70, 0.5) << name;
        EXPECT_LT(row.yMax, pages[page].height - 70 + 3) << name;
        EXPECT_EQ(pages[1 - page].find(name).xMin, -1e9) << name << " twice";
    }
    const std::string header =
        "Grave Grave Médium Médium Aigu Grave Grave Médium Aigu Réglage BOOST ATTEN WIDTH LEVEL LEVEL FREQ FREQ FREQ "
        "FREQ";
    EXPECT_NE(pageText(pages[0].words).find("Réglages mémorisés"), std::string::npos);
    EXPECT_NE(pageText(pages[0].words).find(header), std::string::npos) << pageText(pages[0].words);
    EXPECT_EQ(pageText(pages[1].words).rfind("Réglages mémorisés (suite) " + header + " R34", 0), 0u)
        << pageText(pages[1].words);

    const auto drawn = strokes(pageContent(pdf));
    ASSERT_EQ(drawn.size(), 80u);  // forty curves, then forty row marks
    std::set<std::pair<std::string, std::string>> distinct(drawn.begin(), drawn.begin() + 40);
    EXPECT_EQ(distinct.size(), 40u);
    for (std::size_t m = 0; m < 40; ++m) {
        EXPECT_EQ(drawn[40 + m], drawn[m]) << "row " << m + 1;
        EXPECT_EQ(drawn[m].second.empty(), m < 8) << "curve " << m + 1;
    }
}

TEST_F(PageTest, SnapshotRowsShowRotationsAndSwitchFrequencies) {
    const Schematic& kit = builtinSchematic("vantrel-kit");
    DossierRequest request = requestFor(kit);
    request.decimalSeparator = ".";
    request.setup.switches = {2, 2, 4, 5, 1};
    StoredSetting stored = named("ici", 0.25, 0);  // positions 0: the request's switch positions
    stored.knobs[3] = 1.0;
    request.storedSettings = {stored};
    DossierResult result;
    DossierContext context(request, writer, result);
    drawSnapshotsPage(context);

    const auto words = pageWords(savedPdf(writer, "row.pdf"), 1);
    std::string row;
    for (const auto& word : words)
        if (word.yMin > findWord(words, "ici")->yMin - 1 && word.yMax < findWord(words, "ici")->yMax + 1)
            row += (row.empty() ? "" : " ") + word.text;
    const vntl::Setup setup = snapshotSetup(kit, request.setup, stored);
    auto F = [&](int slot, int position) {
        return replaceAll(frequencyText({}, switchPositionFrequency(kit, setup, slot, position), "."), "\xC2\xA0", " ");
    };
    EXPECT_EQ(row, "ici 25 % 25 % 25 % 100 % 25 % " + F(0, 2) + " " + F(1, 2) + " " + F(2, 4) + " " + F(3, 5));
}

TEST_F(PageTest, NoSnapshotsNoPage) {
    const DossierRequest request = requestFor(builtinSchematic("vantrel-kit"));
    DossierResult result;
    DossierContext context(request, writer, result);
    drawSnapshotsPage(context);
    EXPECT_TRUE(result.sections.empty());
    EXPECT_TRUE(writer.pages.empty());
    EXPECT_EQ(result.chartCount, 0);
}

// Headings, names and cells too wide for their narrow columns wrap within
// them, whole, instead of running into the next column: two names alike but
// for their end are told apart. A long caption wraps and moves the chart down.
TEST_F(PageTest, SnapshotTableTextsKeepToTheirColumns) {
    Schematic schematic = builtinSchematic("vantrel-kit");
    for (auto& control : schematic.controls) {
        control.section = "Section au nom interminable " + control.section;
        control.label = "Commande " + control.label;
    }
    // Eleven columns, about 35 points each.
    Control knob6 = schematic.controls[0];
    knob6.parameter = "knob6";
    knob6.slot = 5;
    Control switch5 = schematic.controls[1];
    switch5.parameter = "switch5";
    switch5.slot = 4;
    switch5.elements.clear();
    schematic.controls.push_back(knob6);
    schematic.controls.push_back(switch5);

    DossierRequest request = requestFor(schematic);
    request.texts["dossier.settings.caption"] =
        dossierText({}, "dossier.settings.caption") + " " + dossierText({}, "dossier.settings.caption");
    request.texts["dossier.settings.name"] = "Réglage mémorisé";
    request.storedSettings = {named("Voix lead couplet 1", 0.5, 3), named("Voix lead couplet 2", 0.5, 3),
                              named("Un réglage au nom beaucoup trop long", 0.5, 3), named("court", 1.0, 2)};
    DossierResult result;
    DossierContext context(request, writer, result);
    drawSnapshotsPage(context);
    const double W = writer.width;
    const double column = (W - 212) / 11;

    const auto words = pageWords(savedPdf(writer, "narrow.pdf"), 1);
    // The caption wraps to two lines and the chart's top edge moves down by one line.
    const double chartTop = 96 + 14 + 11;
    const PdfWord* top = findWord(words, "−6,5");  // the top level label, the kit's loss compensated
    ASSERT_NE(top, nullptr);
    EXPECT_LT(top->yMin, chartTop);
    EXPECT_GT(top->yMax, chartTop);
    std::set<long> captionLines;
    std::vector<PdfWord> names;
    int sections = 0, labels = 0;
    for (const auto& word : words) {
        EXPECT_LE(word.xMax, W - 56 + 7) << word.text;
        EXPECT_EQ(word.text.find("…"), std::string::npos) << word.text;
        sections += word.text == "Section";
        labels += word.text.rfind("Comm", 0) == 0;
        if (word.yMin < chartTop - 8) {
            if (word.yMin > 80) captionLines.insert(std::lround(word.yMin));
            EXPECT_LE(word.xMax, W - 56) << "caption " << word.text;
            continue;
        }
        if (word.yMin < chartTop + 205) continue;  // the chart and its labels
        // The table: the name column to x 156, then one column per control.
        const double start = word.xMin < 155 ? 56 : 156 + std::floor((word.xMin + 0.5 - 156) / column) * column;
        const double end = word.xMin < 155 ? 156 : start + column;
        EXPECT_LE(word.xMax, end - 3) << word.text;  // clear of the next column
        EXPECT_GE(word.xMin, start - 0.5) << word.text;
        if (word.xMin > 69 && word.xMin < 155 && word.yMin > findWord(words, "Voix")->yMin - 1) names.push_back(word);
    }
    EXPECT_EQ(captionLines.size(), 2u);
    EXPECT_EQ(sections, 11);
    EXPECT_EQ(labels, 11);
    std::sort(names.begin(), names.end(), [](const PdfWord& a, const PdfWord& b) {
        return std::lround(a.yMin) != std::lround(b.yMin) ? a.yMin < b.yMin : a.xMin < b.xMin;
    });
    EXPECT_EQ(pageText(names), "Voix lead couplet 1 Voix lead couplet 2 Un réglage au nom beaucoup trop long court");
    EXPECT_NE(pageText(words).find("100 %"), std::string::npos);  // short cells stay whole
}

// Snapshots of a kit whose gain does not compensate its loss: the chart is
// centred on its curves, and its caption says so.
TEST_F(PageTest, SnapshotsChartIsCentredOnItsCurves) {
    const Schematic& kit = builtinSchematic("vantrel-kit");
    DossierRequest request = requestFor(kit);
    request.gainDb = 0.0;
    request.storedSettings = {named("Voix", 0.5, 3)};
    DossierResult result;
    DossierContext context(request, writer, result);
    drawSnapshotsPage(context);
    const auto words = pageWords(savedPdf(writer, "uncompensated.pdf"), 1);
    const std::string text = pageText(words);
    EXPECT_NE(text.find("Échelle centrée sur −19 dB, le niveau de ces courbes"), std::string::npos) << text;
    EXPECT_NE(findWord(words, "−7"), nullptr) << text;  // the top edge: −19 + 12
    EXPECT_TRUE(context.refusals.empty());
}

// A switch that gives no frequency shows, in each snapshot's row, the
// position the snapshot sets. Before, every row read "—": which position a
// snapshot stood on could not be told.
TEST_F(PageTest, SnapshotRowsShowAPositionWithoutFrequency) {
    test::CircuitBuilder b;
    b.resistor("R1", "in", "out", 1000);
    b.switchPart("S1", "out", {"a1", "a2", "a3"}, 0);
    b.resistor("R2", "a1", "gnd", 10e3);
    b.resistor("R3", "a2", "gnd", 22e3);
    b.capacitor("C1", "a3", "gnd", 1e-8);
    const Schematic schematic = b.schematic();
    DossierRequest request = requestFor(schematic);
    request.storedSettings = {named("un", 0.5, 1), named("deux", 0.5, 2), named("trois", 0.5, 3)};
    DossierResult result;
    DossierContext context(request, writer, result);
    drawSnapshotsPage(context);

    const auto words = pageWords(savedPdf(writer, "positions.pdf"), 1);
    for (const auto& [name, shown] : {std::pair{"un", "position 1"}, {"deux", "position 2"}, {"trois", "position 3"}}) {
        const PdfWord* at = findWord(words, name);
        ASSERT_NE(at, nullptr) << name;
        std::string row;
        for (const auto& word : words)
            if (word.yMin > at->yMin - 1 && word.yMax < at->yMax + 1) row += (row.empty() ? "" : " ") + word.text;
        EXPECT_EQ(row, std::string(name) + " " + shown);
    }
}

// Snapshots 46 dB apart, of a plain divider: no centre shows them all at
// ±12 dB, so the chart widens its scale, says so, and each snapshot's line
// lies inside the frame, at its level, in its colour. Before, the quietest
// was drawn outside the frame, out of sight, and nothing said so.
TEST(SnapshotsChart, SnapshotsFarApartAllShow) {
    test::CircuitBuilder b;
    b.pot("P1", "in", "out", "gnd", 10e3, Taper::Lin, 0, 0.5);
    const Schematic schematic = b.schematic();
    DossierRequest request = requestFor(schematic);
    request.gainDb = 0.0;
    const double rotations[] = {0.0, 0.9, 0.995};
    for (const double r : rotations) request.storedSettings.push_back(named("R", r, 1));
    const std::string pdf = scratchPath("far_apart.pdf");
    const DossierResult result = buildDossierPdf(request, pdf, nullptr);
    ASSERT_TRUE(result.ok) << result.error;
    const int page = sectionPage(result, "reglages");
    const auto words = pageWords(pdf, page);
    const std::string text = pageText(words);
    EXPECT_NE(text.find("Échelle étendue à ±"), std::string::npos) << text;
    EXPECT_EQ(text.find("hors de l"), std::string::npos) << text;

    // The level labels left of the frame give the scale: y of a level.
    std::vector<std::pair<double, double>> labels;  // level, middle of the label's height
    for (const auto& word : words) {
        if (std::fabs(word.xMax - 85.0) > 0.5) continue;  // ending 5 points left of the frame
        std::string number = replaceAll(word.text, "\xE2\x88\x92", "-");
        char* end = nullptr;
        const double level = std::strtod(number.c_str(), &end);
        if (end != number.c_str() && *end == '\0') labels.emplace_back(level, (word.yMin + word.yMax) / 2);
    }
    ASSERT_GE(labels.size(), 2u) << text;
    const auto [top, bottom] = std::minmax_element(labels.begin(), labels.end(),
                                                   [](const auto& a, const auto& c) { return a.second < c.second; });
    // A label's middle stands about 0.6 point above its line.
    const double perDb = (bottom->second - top->second) / (top->first - bottom->first);
    const Image image = renderPage(pdf, page);
    for (std::size_t m = 0; m < std::size(rotations); ++m) {
        vntl::Setup setup = request.setup;
        setup.knobs[0] = rotations[m];
        const ResponseCurve curve = responseCurve(schematic, setup, responseGrid());
        ASSERT_TRUE(curve.ok);
        const double level = curve.magnitudeDb[200];
        ASSERT_GT(level, bottom->first) << m;
        ASSERT_LT(level, top->first) << m;
        const int y = static_cast<int>(std::lround(top->second + 0.6 + (top->first - level) * perDb));
        const ChartColour colour = chartColour(static_cast<int>(m));
        int found = 0;
        for (int x = 100; x < 500; ++x)
            for (int dy = -3; dy <= 3; ++dy)
                found += image.near(x, y + dy, static_cast<int>(colour[0] * 255), static_cast<int>(colour[1] * 255),
                                    static_cast<int>(colour[2] * 255), 80);  // a thin line blends
        EXPECT_GT(found, 100) << "snapshot " << m << " at " << level << " dB";
    }
}

// Three snapshots about 22 dB down and one 150 dB down, with the gain that
// brings the first three to 0 dB: no span up to ±48 dB shows all four, and
// no other centre shows more, so the chart keeps minus the gain and counts
// the one left out. Before, it moved 0.1 dB to a centre that showed no more,
// and its caption said the curves "would fall outside" the one they fell
// outside of just the same.
TEST(SnapshotsChart, ACentreThatShowsNoMoreIsNotTaken) {
    test::CircuitBuilder b;
    b.switchPart("S1", "in", {"p1", "p2"}, 0);
    b.resistor("R1", "p1", "top", 1);
    b.resistor("R2", "p2", "m", 1e7);  // about 130 dB down
    b.resistor("R3", "m", "gnd", 3);
    b.resistor("R4", "m", "top", 1);
    b.pot("P1", "top", "out", "gnd", 10e3, Taper::Lin, 0, 0.5);
    const Schematic schematic = b.schematic();
    DossierRequest request = requestFor(schematic);
    request.gainDb = 22.1;
    request.storedSettings = {named("a", 0.9, 1), named("b", 0.9011, 1), named("c", 0.902, 1), named("d", 0.9, 2)};
    const std::string pdf = scratchPath("no_better.pdf");
    const DossierResult result = buildDossierPdf(request, pdf, nullptr);
    ASSERT_TRUE(result.ok) << result.error;
    const int page = sectionPage(result, "reglages");
    const auto words = pageWords(pdf, page);
    const std::string text = pageText(words);
    EXPECT_EQ(text.find("Échelle centrée sur"), std::string::npos) << text;
    EXPECT_EQ(text.find("Échelle étendue"), std::string::npos) << text;
    EXPECT_NE(text.find("Courbes hors de l&apos;échelle : 1."), std::string::npos) << text;
    // The centre's label, and the edges', 12 dB either side.
    for (const char* level : {"\xE2\x88\x92"
                              "22,1",
                              "\xE2\x88\x92"
                              "34,1",
                              "\xE2\x88\x92"
                              "10,1"})
        EXPECT_NE(findWord(words, level), nullptr) << level << " in " << text;
}

}  // namespace
}  // namespace vntl
