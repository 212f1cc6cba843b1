#include "dossier/curves_page.h"

#include "dossier/dossier_pdf.h"
#include "dossier/dossier_text.h"
#include "dossier_page_support.h"
#include "engine/simulation/frequency_response.h"
#include "engine/simulation/switch_frequency.h"
#include "tests/engine/test_circuits.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace vntl {
namespace {

using namespace pdfcheck;

constexpr const char* nbsp = "\xC2\xA0";
constexpr const char* dash = " \xE2\x80\x94 ";  // between a section and the rest of a chart title

// The switches table as the dossier makes it.
std::vector<SwitchTableRow> switchRows(const DossierRequest& request) {
    return buildSwitchTable(*request.schematic, request.setup, request.decimalSeparator);
}

// Right of which nothing is written: the frame's right edge, with room for
// the 20 kHz label centred on it.
double rightLimit(const PdfPageWriter& writer) {
    return writer.width - 56 + 7;
}

int slotOf(const Schematic& schematic, const std::string& parameter) {
    for (const auto& control : schematic.controls)
        if (control.parameter == parameter) return control.slot;
    return -1;
}

TEST(CurveGroups, OneChartPerKnobSectionThenTheDescriptionsGraphs) {
    struct Chart {
        std::string title;
        std::vector<std::string> series;
        std::size_t setups;  // per series
    };
    struct Case {
        const char* id;
        std::vector<Chart> charts;
    };
    const std::string atMin = std::string(dash) + "WIDTH au minimum", atMax = std::string(dash) + "WIDTH au maximum";
    const Case cases[] = {
        {"vantrel-kit",
         {{"Grave", {"BOOST", "ATTEN"}, 5},
          {"Médium" + atMin, {"LEVEL"}, 5},  // the width knob is shown at both ends, never swept
          {"Médium" + atMax, {"LEVEL"}, 5},
          {"Aigu", {"LEVEL"}, 5},
          {"Grave : toutes les fréquences, boost et atténuation au maximum", {"BOOST 100 %", "ATTEN 100 %"}, 6},
          {"Médium, WIDTH au plus serré : toutes les fréquences, au maximum et au minimum",
           {"LEVEL 100 %", "LEVEL 0 %"},
           6},
          {"Aigu : toutes les fréquences, au maximum et au minimum", {"LEVEL 100 %", "LEVEL 0 %"}, 6}}},
        {"brique-cloche", {{"Cloche" + atMin, {"LEVEL"}, 5}, {"Cloche" + atMax, {"LEVEL"}, 5}}},
        {"brique-passe-bas", {{"Passe-bas", {"FREQ"}, 5}}},  // a frequency knob alone is swept
        {"brique-plateau-grave", {{"Grave", {"BOOST", "ATTEN"}, 5}}},
    };
    for (const auto& c : cases) {
        const Schematic& schematic = builtinSchematic(c.id);
        const DossierRequest request = requestFor(schematic);
        const auto groups = buildCurveGroups(request, switchRows(request));
        ASSERT_EQ(groups.size(), c.charts.size()) << c.id;
        for (std::size_t g = 0; g < groups.size(); ++g) {
            EXPECT_EQ(groups[g].title, c.charts[g].title) << c.id;
            std::vector<std::string> titles;
            for (const auto& series : groups[g].series) {
                titles.push_back(series.title);
                EXPECT_EQ(series.setups.size(), c.charts[g].setups) << c.id << " " << series.title;
            }
            EXPECT_EQ(titles, c.charts[g].series) << c.id;
        }
    }
}

TEST(CurveGroups, SweepsMoveOnlyTheirKnobFromNeutral) {
    const Schematic& kit = builtinSchematic("vantrel-kit");
    DossierRequest request = requestFor(kit);
    request.setup.knobs.fill(0.9);  // the user's rotations never reach the charts
    const auto groups = buildCurveGroups(request, switchRows(request));
    const int boost = slotOf(kit, "knob1"), atten = slotOf(kit, "knob2"), width = slotOf(kit, "knob3"),
              level = slotOf(kit, "knob4"), high = slotOf(kit, "knob5");

    const auto& grave = groups[0].series[1];  // ATTEN swept, BOOST at neutral
    EXPECT_EQ(grave.caption, std::string("0") + nbsp + "% à 100" + nbsp + "%");
    for (std::size_t k = 0; k < grave.setups.size(); ++k) {
        EXPECT_DOUBLE_EQ(grave.setups[k].knobs[atten], sweepRotations()[k]);
        EXPECT_DOUBLE_EQ(grave.setups[k].knobs[boost], 0.0);
        EXPECT_DOUBLE_EQ(grave.setups[k].knobs[level], 0.5);
        EXPECT_DOUBLE_EQ(grave.setups[k].knobs[high], 0.5);
    }
    for (const auto& [group, end] : {std::pair{1, 0.0}, {2, 1.0}})
        for (const auto& setup : groups[group].series[0].setups) EXPECT_DOUBLE_EQ(setup.knobs[width], end);

    // A graph's knob settings over the neutral Setup, the switch through its positions.
    const auto& boostGraph = groups[4].series[0];
    EXPECT_EQ(boostGraph.setups[0].knobs[boost], 1.0);
    EXPECT_EQ(boostGraph.setups[0].knobs[atten], 0.0);
    for (std::size_t k = 0; k < 6; ++k) {
        EXPECT_EQ(boostGraph.setups[k].switches[0], static_cast<int>(k) + 1);
        EXPECT_EQ(boostGraph.setups[k].switches[1], static_cast<int>(k) + 1);  // its linked partner follows
    }
}

// A knob sweep's caption speaks the request's language.
TEST(CurveGroups, KnobSweepCaptionUsesTheRequestsTexts) {
    const Schematic& kit = builtinSchematic("vantrel-kit");
    const Control& level = kit.controls[static_cast<std::size_t>(kit.controlForKnobSlot(slotOf(kit, "knob4")))];
    const auto sweep =
        knobSweep(level, defaultSetup(kit), {0.1, 0.5, 0.9}, {{"dossier.curves.range", "%1 to %2"}}, ".");
    EXPECT_EQ(sweep.title, "LEVEL");
    EXPECT_EQ(sweep.caption, std::string("10") + nbsp + "% to 90" + nbsp + "%");
    ASSERT_EQ(sweep.setups.size(), 3u);
    EXPECT_DOUBLE_EQ(sweep.setups[2].knobs[static_cast<std::size_t>(level.slot)], 0.9);
}

// A graph sweeping a switch draws its positions from the lowest frequency to
// the highest, whatever their numbers.
TEST(CurveGroups, SwitchSweepGoesUpInFrequency) {
    const Schematic& kit = builtinSchematic("vantrel-kit");
    DossierRequest request = requestFor(kit);
    // The mid switch's first and last capacitors exchanged: position 6 now
    // gives the lowest frequency and position 1 the highest.
    std::swap(request.setup.values[static_cast<std::size_t>(kit.componentIndex("c1"))],
              request.setup.values[static_cast<std::size_t>(kit.componentIndex("c6"))]);
    const auto groups = buildCurveGroups(request, switchRows(request));
    const int mid = slotOf(kit, "switch3");
    const auto& series = groups[5].series[0];
    std::vector<int> positions;
    for (const auto& setup : series.setups) positions.push_back(setup.switches[static_cast<std::size_t>(mid)]);
    EXPECT_EQ(positions, (std::vector<int>{6, 2, 3, 4, 5, 1}));

    const double lowest = switchPositionFrequency(kit, series.setups.front(), mid, 6);
    const double highest = switchPositionFrequency(kit, series.setups.back(), mid, 1);
    EXPECT_LT(lowest, highest);
    EXPECT_EQ(series.caption, frequencyText({}, lowest, ",") + " à " + frequencyText({}, highest, ","));

    // A switch without usable positions gives no series, and a graph without series no chart.
    auto rows = switchRows(request);
    for (auto& row : rows) row.positions.clear();
    EXPECT_EQ(buildCurveGroups(request, rows).size(), 4u);
}

TEST(CurveGroups, SwitchesFollowTheirLinksOnlyWhileLinked) {
    const Schematic& kit = builtinSchematic("vantrel-kit");  // switch1 leads switch2, linked at first
    struct Case {
        std::vector<bool> linkStates;
        int slot;
        std::array<int, switchSlotCount> switches;
    };
    const Case cases[] = {
        {{}, 0, {5, 5, 3, 3, 1}},  // no state in the Setup: the link's initial state
        {{true}, 1, {5, 5, 3, 3, 1}},
        {{false}, 0, {5, 3, 3, 3, 1}},
        {{true}, 2, {3, 3, 5, 3, 1}},
    };
    for (const auto& c : cases) {
        vntl::Setup setup = defaultSetup(kit);
        setup.linkStates = c.linkStates;
        setSwitchWithLinks(kit, setup, c.slot, 5);
        EXPECT_EQ(setup.switches, c.switches) << "slot " << c.slot;
    }
}

TEST(CurveGroups, SwitchesCaptionNamesPositionsAsTheTableNumbersThem) {
    const Schematic& kit = builtinSchematic("vantrel-kit");
    const vntl::Setup setup = defaultSetup(kit);  // every switch at position 3
    auto F = [&](int slot) { return frequencyText({}, switchPositionFrequency(kit, setup, slot, 3), ","); };
    auto rows = buildSwitchTable(kit, setup, ",");
    EXPECT_EQ(switchesCaption(kit, setup, rows, {}, ",", "Grave"),
              "Sélecteurs : FREQ en position 3 (" + F(0) + ") ; FREQ en position 3 (" + F(1) + ")");

    rows[0].positions.erase(rows[0].positions.begin() + 1);  // position 2 never in service
    for (std::size_t i = 0; i < rows[0].positions.size(); ++i) rows[0].positions[i].ordinal = static_cast<int>(i) + 1;
    rows[1].allFixed = true;
    EXPECT_EQ(switchesCaption(kit, setup, rows, {{"dossier.curves.fixed", "%1 fixed at %2"}}, ",", "Grave"),
              "Sélecteurs : FREQ en position 2 (" + F(0) + ") ; FREQ fixed at " + F(1));
    EXPECT_EQ(switchesCaption(kit, setup, rows, {}, ",", "Nulle part"), "");

    // A label is shown as typed, a "%3" in it included.
    Schematic renamed = kit;
    for (auto& control : renamed.controls)
        if (control.isSwitch && control.section == "Grave") control.label = "FREQ %3 %2";
    EXPECT_EQ(switchesCaption(renamed, setup, buildSwitchTable(renamed, setup, ","), {}, ",", "Grave"),
              "Sélecteurs : FREQ %3 %2 en position 3 (" + F(0) + ") ; FREQ %3 %2 en position 3 (" + F(1) + ")");
}

// The kit's charts over their pages: sections, counts, and every chart
// within the page, clear of the footer.
TEST_F(PageTest, KitChartsFlowOverPortraitPages) {
    const Schematic& kit = builtinSchematic("vantrel-kit");
    DossierRequest request = requestFor(kit);
    request.gainDb = 12.5;
    DossierResult result;
    DossierContext context(request, writer, result);
    drawCurvesPages(context, buildCurveGroups(request, switchRows(request)));
    EXPECT_EQ(writer.errorCode, 0u);
    EXPECT_EQ(result.chartCount, 7);
    EXPECT_EQ(result.curveCount, 10 + 5 + 5 + 5 + 3 * 12);
    ASSERT_GE(result.sections.size(), 2u);
    EXPECT_EQ(result.sections[0], "courbes");
    for (std::size_t i = 1; i < result.sections.size(); ++i) EXPECT_EQ(result.sections[i], "courbes (suite)");
    EXPECT_EQ(writer.landscape, std::vector<bool>(result.sections.size(), false));

    const std::string pdf = savedPdf(writer, "kit.pdf");
    EXPECT_EQ(runTool(std::string(VANTREL_QPDF) + " --check " + quoted(pdf)).status, 0);
    const auto first = pageWords(pdf, 1);
    const std::string text = pageText(first);
    EXPECT_NE(text.find("Courbes de réponse"), std::string::npos);
    EXPECT_NE(text.find("centrée sur −12,5 dB"), std::string::npos) << text;
    EXPECT_NE(text.find("BOOST (0 % à 100 %)"), std::string::npos) << text;
    EXPECT_NE(text.find("Sélecteurs : FREQ en position 3"), std::string::npos) << text;
    // A legend that fits goes between its title and its chart.
    EXPECT_LT(findWord(first, "BOOST")->yMax, findWord(first, "Sélecteurs")->yMin - 150);
    EXPECT_EQ(findWord(pageWords(pdf, 2), "Courbes"), nullptr);  // a continuation page has no heading
    for (int page = 1; page <= static_cast<int>(result.sections.size()); ++page)
        for (const auto& word : pageWords(pdf, page)) {
            EXPECT_LE(word.yMax, writer.height - 54) << word.text << " page " << page;
            EXPECT_LE(word.xMax, rightLimit(writer)) << word.text << " page " << page;
        }
}

// Titles and captions that wrap take their real room: the chart after them
// moves to a new page rather than into the footer.
TEST_F(PageTest, WrappedTitlesAndCaptionsKeepChartsOnThePage) {
    const Schematic& schematic = builtinSchematic("brique-creux");
    const DossierRequest request = requestFor(schematic);
    const auto single = buildCurveGroups(request, {});
    ASSERT_EQ(single.size(), 1u);
    std::string longTitle, longCaption;
    for (int i = 0; i < 40; ++i) longTitle += "titre ";
    for (int i = 0; i < 60; ++i) longCaption += "légende ";
    std::vector<CurveGroup> groups;
    for (int i = 0; i < 5; ++i) {
        CurveGroup group = single.front();
        group.title = longTitle + std::to_string(i);
        group.caption = longCaption + std::to_string(i);
        groups.push_back(group);
    }
    DossierResult result;
    DossierContext context(request, writer, result);
    drawCurvesPages(context, groups);
    EXPECT_EQ(result.chartCount, 5);
    const std::string pdf = savedPdf(writer, "wrapped.pdf");
    std::string all;
    for (int page = 1; page <= static_cast<int>(result.sections.size()); ++page) {
        const auto words = pageWords(pdf, page);
        all += pageText(words) + " ";
        for (const auto& word : words) {
            EXPECT_LE(word.yMax, writer.height - 54) << word.text << " page " << page;
            EXPECT_LE(word.xMax, rightLimit(writer)) << word.text << " page " << page;
        }
    }
    for (int i = 0; i < 5; ++i) {
        EXPECT_NE(all.find("titre " + std::to_string(i)), std::string::npos);
        EXPECT_NE(all.find("légende " + std::to_string(i)), std::string::npos);  // the caption's last word
    }
}

TEST_F(PageTest, NoChartsNoPage) {
    const DossierRequest request = requestFor(builtinSchematic("brique-creux"));
    DossierResult result;
    DossierContext context(request, writer, result);
    drawCurvesPages(context, {});
    EXPECT_TRUE(result.sections.empty());
    EXPECT_TRUE(writer.pages.empty());
}

}  // namespace
}  // namespace vntl

namespace vntl {
namespace {

using namespace pdfcheck;

// The share of a curve's points from 20 Hz to 20 kHz inside the window.
double shareInside(const ResponseCurve& curve, double centre, double halfSpan) {
    int points = 0, inside = 0;
    for (std::size_t i = 0; i < curve.frequencies.size(); ++i) {
        if (curve.frequencies[i] < 20 || curve.frequencies[i] > 20000 || curve.magnitudeDb[i] <= zeroLevelDb) continue;
        ++points;
        inside += std::fabs(curve.magnitudeDb[i] - centre) <= halfSpan;
    }
    return points > 0 ? static_cast<double>(inside) / points : 1.0;
}

// R1 and R2 lose 140 dB, P1 and R3 give back 0 to 6 dB, and the dividers
// before them (series and shunt resistances) lose what they lose.
Schematic lossyCircuit(const std::vector<std::pair<double, double>>& dividers) {
    test::CircuitBuilder b;
    std::string from = "in";
    for (std::size_t i = 0; i < dividers.size(); ++i) {
        const std::string to = "d" + std::to_string(i);
        b.resistor("R" + std::to_string(10 + 2 * i), from, to, dividers[i].first);
        b.resistor("R" + std::to_string(11 + 2 * i), to, "gnd", dividers[i].second);
        from = to;
    }
    b.resistor("R1", from, "a", 1e7);
    b.resistor("R2", "a", "gnd", 1);
    b.pot("P1", "a", "out", "x", 1e4, Taper::Lin, 0);
    b.resistor("R3", "x", "gnd", 1e4);
    return b.schematic();
}

// A gain that does not compensate the kit's 18.5 dB, and networks losing
// 140 and 320 dB: every chart is centred where each of its curves shows; a gain
// that compensates keeps its centre.
TEST(ChartCentre, EveryCurveShows) {
    const Schematic& kit = builtinSchematic("vantrel-kit");
    const Schematic lossy = lossyCircuit({});
    const Schematic lossier = lossyCircuit({{1e7, 1}, {1e3, 10}});
    struct Case {
        const Schematic* schematic;
        double gainDb;
        bool kept;  // every chart keeps minus the gain as its centre
    };
    for (const Case& c :
         {Case{&kit, 0.0, false}, Case{&kit, 18.5, true}, Case{&lossy, 0.0, false}, Case{&lossier, 0.0, false}}) {
        DossierRequest request = requestFor(*c.schematic);
        request.gainDb = c.gainDb;
        for (const auto& group : buildCurveGroups(request, switchRows(request))) {
            SCOPED_TRACE(group.title);
            std::vector<ResponseCurve> curves;
            for (const auto& series : group.series)
                for (const auto& setup : series.setups)
                    curves.push_back(responseCurve(*c.schematic, setup, responseGrid()));
            const double centre = chartScale(curves, -c.gainDb, 12).centreDb;
            EXPECT_EQ(centre == -c.gainDb, c.kept) << centre;
            if (!c.kept) {
                EXPECT_EQ(centre, std::round(centre));  // its own level, to the dB
            }
            for (const auto& curve : curves) {
                if (curve.magnitudeDb.front() > zeroLevelDb) {
                    EXPECT_GE(shareInside(curve, centre, 12), 0.05);
                }
            }
        }
    }
}

// The kit exported at 0 dB of gain, and a network losing 320 dB: the
// caption says the charts are centred on their curves' level, each chart
// names its centre, and the first one holds its curves' colour.
TEST(ChartCentre, AnUncompensatedLossIsDrawnAndSaid) {
    const Schematic lossier = lossyCircuit({{1e7, 1}, {1e3, 10}});
    for (const auto& [schematic, centre] :
         {std::pair{&builtinSchematic("vantrel-kit"), "−19"}, std::pair{&lossier, "−323"}}) {
        SCOPED_TRACE(centre);
        DossierRequest request = requestFor(*schematic);
        request.gainDb = 0.0;
        const std::string pdf = scratchPath("uncompensated.pdf");
        const DossierResult result = buildDossierPdf(request, pdf, nullptr);
        ASSERT_TRUE(result.ok) << result.error;
        const int page = sectionPage(result, "courbes");
        const auto words = pageWords(pdf, page);
        const std::string text = pageText(words);
        EXPECT_NE(text.find("chaque graphe est centré sur le niveau de ses courbes, que le gain du plug-in (0 dB)"),
                  std::string::npos)
            << text;
        EXPECT_EQ(text.find("compensée par le gain"), std::string::npos) << text;
        EXPECT_NE(text.find(std::string("Échelle centrée sur ") + centre +
                            " dB, le niveau de ces courbes, qui sortiraient d&apos;une échelle centrée sur 0 dB."),
                  std::string::npos)
            << text;

        // The first chart's top edge is the highest level label left of the frame.
        const PdfWord* top = nullptr;
        for (const auto& word : words)
            if (word.xMax < 90 && word.yMin > 150 && (top == nullptr || word.yMin < top->yMin)) top = &word;
        ASSERT_NE(top, nullptr);
        const Image image = renderPage(pdf, page);
        int coloured = 0;
        for (int y = static_cast<int>(top->yMax) + 2; y < static_cast<int>(top->yMin) + 148; ++y)
            for (int x = 92; x < image.width - 58; ++x) {
                const auto* p = reinterpret_cast<const unsigned char*>(image.pixels.data()) + 3 * (y * image.width + x);
                coloured += std::max({p[0], p[1], p[2]}) - std::min({p[0], p[1], p[2]}) > 40;
            }
        EXPECT_GT(coloured, 300);
    }
}

// Flat responses at these levels, over the response grid.
std::vector<ResponseCurve> flatCurves(const std::vector<double>& levels) {
    std::vector<ResponseCurve> curves;
    for (const double level : levels) {
        ResponseCurve& curve = curves.emplace_back();
        curve.frequencies = responseGrid();
        curve.magnitudeDb.assign(curve.frequencies.size(), level);
        curve.phaseDeg.assign(curve.frequencies.size(), 0.0);
        curve.ok = true;
    }
    return curves;
}

// The scale shows as many curves as any span up to ±48 dB can, at the
// narrowest such span, and keeps minus the gain unless another centre shows
// more. Before, a chart that could not show every curve stayed at the span
// asked for (a log pot's five curves, two of them hidden), and left minus the
// gain for a centre that showed no more ("centrée sur −20 dB … qui
// sortiraient d'une échelle centrée sur −20,1 dB").
TEST(ChartCentre, TheScaleShowsTheMostCurves) {
    struct Case {
        const char* what;
        std::vector<double> levels;
        double wanted;
        double centre;  // NaN: wherever the levels that must show do
        double halfSpan;
        int hidden;
        std::vector<double> shown;  // levels that must lie inside the frame
    };
    const double anywhere = std::nan("");
    const Case cases[] = {
        {"a log pot", {-100, -26.1, -20.1, -5.4, 0}, -20.1, anywhere, 18, 1, {-26.1, -20.1, -5.4, 0}},
        {"no centre shows more", {-130, -20.3, -19.8, -20.1, -20.5}, -20.1, -20.1, 12, 1, {-20.3, -19.8, -20.5}},
        {"all shown as asked", {-20, -23}, -20, -20, 12, 0, {-20, -23}},
        {"all shown once widened", {0, -46}, 0, anywhere, 24, 0, {0, -46}},
        {"all shown elsewhere", {-60, -62}, 0, anywhere, 12, 0, {-60, -62}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const ChartScale scale = chartScale(flatCurves(c.levels), c.wanted, 12);
        if (!std::isnan(c.centre)) {
            EXPECT_DOUBLE_EQ(scale.centreDb, c.centre);
        }
        EXPECT_DOUBLE_EQ(scale.halfSpanDb, c.halfSpan);
        EXPECT_EQ(scale.hidden, c.hidden);
        for (const double level : c.shown) EXPECT_LE(std::fabs(level - scale.centreDb), scale.halfSpanDb) << level;
    }
    // Whatever span is asked, ±48 dB is tried: widened by 6 dB from ±3 or
    // ±9, the spans stopped at ±45, and curves 94 dB apart stayed hidden.
    for (const int asked : {3, 9, 12, 24}) {
        SCOPED_TRACE(asked);
        const ChartScale scale = chartScale(flatCurves({0, -94}), 0, asked);
        EXPECT_EQ(scale.hidden, 0);
        EXPECT_EQ(scale.halfSpanDb, chartScaleWidestDb);
    }
}

// A log volume pot exported with the gain that compensates its neutral loss:
// its chart widens to show four of its five curves, says so without saying
// every curve shows, counts the one left out, and draws the loudest (100 %,
// the darkest line) at 0 dB inside the frame.
TEST(ChartCentre, ALogPotShowsAllItsScaleCan) {
    test::CircuitBuilder b;
    b.pot("P1", "gnd", "out", "in", 1e5, Taper::Log10A, 0, 0.5);
    Schematic schematic = b.schematic();
    schematic.controls.front().role = ControlRole::Level;
    schematic.controls.front().neutral = 0.5;
    schematic.controls.front().label = "VOLUME";
    const DossierRequest request = requestFor(schematic);
    ASSERT_NEAR(request.gainDb, 20.1, 0.05);
    const std::string pdf = scratchPath("logpot.pdf");
    const DossierResult result = buildDossierPdf(request, pdf, nullptr);
    ASSERT_TRUE(result.ok) << result.error;
    const int page = sectionPage(result, "courbes");
    const auto words = pageWords(pdf, page);
    const std::string text = pageText(words);
    EXPECT_NE(text.find("Échelle étendue à ±18 dB, où se voient le plus de courbes."), std::string::npos) << text;
    EXPECT_NE(text.find("Courbes hors de l&apos;échelle : 1."), std::string::npos) << text;
    EXPECT_EQ(text.find("pour que chaque courbe"), std::string::npos) << text;

    // The frame's top and bottom labels give the scale: 36 dB from edge to edge.
    std::vector<std::pair<double, double>> labels;  // level, middle of the label's height
    for (const auto& word : words) {
        if (std::fabs(word.xMax - 85.0) > 0.5) continue;  // ending 5 points left of the frame
        const std::string number = replaceAll(word.text, "\xE2\x88\x92", "-");
        char* end = nullptr;
        const double level = std::strtod(number.c_str(), &end);
        if (end != number.c_str() && *end == '\0') labels.emplace_back(level, (word.yMin + word.yMax) / 2);
    }
    ASSERT_GE(labels.size(), 2u) << text;
    const auto [top, bottom] = std::minmax_element(labels.begin(), labels.end(),
                                                   [](const auto& a, const auto& c) { return a.second < c.second; });
    EXPECT_DOUBLE_EQ(top->first - bottom->first, 36.0);
    ASSERT_GT(0.0, bottom->first);
    ASSERT_LT(0.0, top->first);
    const double perDb = (bottom->second - top->second) / (top->first - bottom->first);
    const int y = static_cast<int>(std::lround(top->second + 0.6 + top->first * perDb));  // 0 dB
    const Image image = renderPage(pdf, page);
    const ChartColour colour = chartColour(0);
    int found = 0;
    for (int x = 100; x < 500; ++x)
        for (int dy = -2; dy <= 2; ++dy)
            found += image.near(x, y + dy, static_cast<int>(colour[0] * 255), static_cast<int>(colour[1] * 255),
                                static_cast<int>(colour[2] * 255), 60);
    EXPECT_GT(found, 300);
}

}  // namespace
}  // namespace vntl
