#include "dossier/snapshots_page.h"

#include "dossier/dossier_text.h"
#include "dossier_page_support.h"
#include "engine/simulation/switch_frequency.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <set>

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

// Forty snapshots: one curve each, the palette going round five times, and
// as many table rows as fit above the footer.
TEST_F(PageTest, SnapshotRowsStopAboveTheFooter) {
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
    EXPECT_EQ(result.sections, std::vector<std::string>{"reglages"});
    EXPECT_EQ(result.chartCount, 1);
    EXPECT_EQ(result.curveCount, 40);

    const auto words = pageWords(savedPdf(writer, "forty.pdf"), 1);
    const PdfWord* first = findWord(words, "R01");
    ASSERT_NE(first, nullptr);
    EXPECT_NEAR(first->xMin, 70, 0.5);
    // Rows from 349 in steps of 13, while the baseline stays above H - 70.
    EXPECT_LT(first->yMin, 349);
    EXPECT_GT(first->yMax, 349);
    EXPECT_NE(findWord(words, "R33"), nullptr);
    EXPECT_EQ(findWord(words, "R34"), nullptr);
    const std::string text = pageText(words);
    EXPECT_NE(text.find("Réglages mémorisés"), std::string::npos);
    EXPECT_NE(text.find("Grave Grave Médium Médium Aigu Grave Grave Médium Aigu Réglage BOOST ATTEN WIDTH LEVEL LEVEL "
                        "FREQ FREQ FREQ FREQ"),
              std::string::npos)
        << text;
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

// Headings and cells too wide for their narrow columns are shortened with an
// ellipsis instead of running into the next column; a long caption wraps
// and moves the chart down.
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
    request.storedSettings = {named("Un réglage au nom beaucoup trop long", 0.5, 3), named("court", 1.0, 2)};
    DossierResult result;
    DossierContext context(request, writer, result);
    drawSnapshotsPage(context);
    const double W = writer.width;
    const double column = (W - 212) / 11;

    const auto words = pageWords(savedPdf(writer, "narrow.pdf"), 1);
    // The caption wraps to two lines and the chart's top edge moves down by one line.
    const double chartTop = 96 + 14 + 11;
    const PdfWord* top = findWord(words, "12");  // the top level label
    ASSERT_NE(top, nullptr);
    EXPECT_LT(top->yMin, chartTop);
    EXPECT_GT(top->yMax, chartTop);
    int shortened = 0;
    std::set<long> captionLines;
    for (const auto& word : words) {
        EXPECT_LE(word.xMax, W - 56 + 7) << word.text;
        if (word.text.find("…") != std::string::npos) ++shortened;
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
    }
    EXPECT_EQ(captionLines.size(), 2u);
    EXPECT_GE(shortened, 2 * 11 + 1);  // every heading and the long name
    const std::string text = pageText(words);
    EXPECT_NE(text.find("court"), std::string::npos);
    EXPECT_NE(text.find("100 %"), std::string::npos);  // short cells stay whole
}

}  // namespace
}  // namespace vntl
