// The dossier of a user's description at the scale the reader accepts, read
// back as a reader's software sees it: every text inside its page and clear
// of the footer, every part and curve named, nothing cut.

#include "dossier/dossier_pdf.h"
#include "dossier_page_support.h"
#include "engine/model/schematic_reader.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <map>
#include <set>

namespace vntl {
namespace {

using namespace pdfcheck;
using Json = nlohmann::json;

constexpr int parallelResistors = 600;
constexpr int switchPositions = 12;   // the most a switch may have
constexpr int wideSwitchWafers = 20;  // a position's parts on several lines, the switch taller than a page
constexpr int narrowSwitchWafers = 3;
constexpr int graphSeries = 60;
const std::string longSeries = "Une série au nom bien trop long pour tenir sur la largeur de la légende du graphe";

// "R12": a prefix and a number (so built because gcc 12 warns wrongly about "R" + std::to_string(12)).
std::string numbered(const char* prefix, int number) {
    std::string text = prefix;
    text += std::to_string(number);
    return text;
}

// A description without a drawing: 600 resistors of 1 kΩ in parallel, a
// level knob, five switches of twelve positions whose every contact brings
// in a resistor of its own (twenty wafers on the first, three on the
// others), and a graph of sixty series sweeping the knob, each a legend row
// of its own, one of them wider than the legend.
std::string largeDescription() {
    Json points = Json::array({{{"id", "in"}}, {{"id", "mid"}}, {{"id", "out"}}, {{"id", "gnd"}}});
    Json components = Json::array();
    Json wires = Json::array();
    for (int i = 1; i <= parallelResistors; ++i)
        components.push_back({{"id", numbered("r", i)},
                              {"ref", numbered("R", i)},
                              {"type", "resistor"},
                              {"pins", {"in", "mid"}},
                              {"value", 1000}});
    components.push_back(
        {{"id", "c1"}, {"ref", "C1"}, {"type", "capacitor"}, {"pins", {"mid", "gnd"}}, {"value", 1e-8}});
    components.push_back(
        {{"id", "p1"}, {"ref", "P1"}, {"type", "pot"}, {"pins", {"mid", "out", "gnd"}}, {"value", 1e5}});
    Json controls = Json::array({{{"parameter", "knob1"},
                                  {"label", "NIVEAU"},
                                  {"section", "Sortie"},
                                  {"role", "level"},
                                  {"elements", {"p1"}}}});
    int ref = 1000;
    for (int s = 1; s <= 5; ++s) {
        Json wafers = Json::array();
        for (int w = 1; w <= (s == 1 ? wideSwitchWafers : narrowSwitchWafers); ++w) {
            const std::string id = numbered("s", s) + "_" + std::to_string(w);
            points.push_back({{"id", id + "c"}});
            wires.push_back({{"id", id + "w"}, {"from", "out"}, {"to", id + "c"}});
            Json contacts = Json::array();
            for (int p = 1; p <= switchPositions; ++p, ++ref) {
                const std::string contact = id + numbered("p", p);
                points.push_back({{"id", contact}});
                contacts.push_back(contact);
                components.push_back({{"id", numbered("r", ref)},
                                      {"ref", numbered("R", ref)},
                                      {"type", "resistor"},
                                      {"pins", {contact, "gnd"}},
                                      {"value", 10 * ref}});
            }
            char wafer[8];
            std::snprintf(wafer, sizeof wafer, "S%d%c", s, 'A' + w - 1);
            components.push_back(
                {{"id", id}, {"ref", wafer}, {"type", "switch"}, {"common", id + "c"}, {"positions", contacts}});
            wafers.push_back(id);
        }
        controls.push_back({{"parameter", numbered("switch", s)},
                            {"label", "CHOIX " + std::to_string(s)},
                            {"section", "Sortie"},
                            {"elements", wafers}});
    }
    Json series = Json::array();
    for (int k = 1; k <= graphSeries; ++k) {
        char label[96];
        std::snprintf(label, sizeof label, "Série %02d, voix principale avec compression douce et ouverture", k);
        series.push_back({{"label", k == 4 ? longSeries : std::string(label)}, {"sweep", "knob1"}, {"steps", {0, 1}}});
    }
    const Json description = {
        {"format", 1},
        {"schematic",
         {{"id", "grand-reseau"}, {"name", "Grand réseau"}, {"input", "in"}, {"output", "out"}, {"ground", "gnd"}}},
        {"points", points},
        {"wires", wires},
        {"components", components},
        {"controls", controls},
        {"dossier", Json::array({{{"title", "Soixante courbes"}, {"series", series}}})},
    };
    return description.dump();
}

// The words of a page sorted as they read: by line, then from the left.
std::vector<PdfWord> inReadingOrder(std::vector<PdfWord> words) {
    std::sort(words.begin(), words.end(), [](const PdfWord& a, const PdfWord& b) {
        return std::fabs(a.yMin - b.yMin) > 2 ? a.yMin < b.yMin : a.xMin < b.xMin;
    });
    return words;
}

TEST(LargeDossier, EveryPartCurveAndFieldStaysOnItsPageWhole) {
    const SchematicLoadResult loaded = loadSchematic(largeDescription());
    ASSERT_TRUE(loaded.ok) << loaded.message;
    const Schematic& schematic = loaded.schematic;
    DossierRequest request = requestFor(schematic);
    request.titleBlock.title = "Atténuation 100%2 passive";  // a placeholder's look-alike, as typed
    request.titleBlock.revision = "B";
    request.setup.load = 1e300;  // a value of three hundred digits
    const std::string pdf = scratchPath("large.pdf");
    const DossierResult result = buildDossierPdf(request, pdf, nullptr);
    ASSERT_TRUE(result.ok) << result.error;
    EXPECT_EQ(result.partCount, parallelResistors + 2 + switchPositions * (wideSwitchWafers + 4 * narrowSwitchWafers));
    EXPECT_EQ(result.switchRowCount, 5);
    EXPECT_EQ(result.curveCount, 5 + 2 * graphSeries);
    const auto pages = pdfWords(pdf);
    ASSERT_EQ(pages.size(), result.sections.size());

    std::map<std::string, int> words;  // every word of the body, counted
    std::string parts, curves, notes;
    int legendRows = 0, legendRowsBelowTheirChart = 0;
    int continuedSwitch = 0;
    for (std::size_t p = 0; p < pages.size(); ++p) {
        const PdfPageWords& page = pages[p];
        const std::string& section = result.sections[p];
        SCOPED_TRACE("page " + std::to_string(p + 1) + ", " + section);
        std::vector<PdfWord> body, footer;
        for (const auto& word : page.words) {
            EXPECT_GE(word.xMin, 28 - 0.5) << word.text;
            EXPECT_LE(word.xMax, page.width - 28 + 0.5) << word.text;
            (word.yMin > page.height - 31 ? footer : body).push_back(word);
        }
        EXPECT_EQ(pageText(inReadingOrder(footer)),
                  "Atténuation 100%2 passive, révision B produit par Vantrel 1.0 (5.9.7) · page " +
                      std::to_string(p + 1) + " / " + std::to_string(pages.size()));
        body = inReadingOrder(body);
        ASSERT_FALSE(body.empty());
        // Only a chart's last frequency label, centred on its right edge, passes the margin.
        const double right = page.width - 56 + (section.rfind("courbes", 0) == 0 ? 8 : 0.5);
        for (const auto& word : body) {
            EXPECT_LE(word.xMax, right) << word.text;
            EXPECT_LE(word.yMax, page.height - 50) << word.text;
            ++words[word.text];
        }
        // A heading is followed on its page by what it heads.
        for (const char* heading : {"Résistances", "sélecteurs", "Condensateurs"}) EXPECT_NE(body.back().text, heading);
        const std::string text = pageText(body);
        if (section == "composants (suite)" && text.find("CHOIX") == std::string::npos) {
            EXPECT_EQ(text.rfind("Repères Qté Valeur Série", 0), 0u) << text.substr(0, 80);
        }
        if (text.rfind("Sortie — CHOIX 1 (suite) Position Composants Fréquence", 0) == 0) ++continuedSwitch;
        if (section.rfind("composants", 0) == 0) parts += text + " ";
        if (section.rfind("courbes", 0) == 0) {
            curves += text + " ";
            const PdfWord* title = findWord(body, "Soixante");
            const PdfWord* frame = nullptr;  // the frequency label under the sixty curves' chart
            for (const auto& word : body)
                if (word.text == "20k" && title != nullptr && word.yMin > title->yMin) frame = &word;
            for (const auto& word : body) {
                legendRows += word.text == "Série";
                legendRowsBelowTheirChart += word.text == "Série" && frame != nullptr && word.yMin > frame->yMax;
            }
        }
        if (section == "notes") notes = text;
    }
    EXPECT_EQ(pageText(pages[1].words).rfind("Schéma Ce schéma n&apos;a pas de dessin.", 0), 0u);

    // The 600 references in one row, over several pages; every part of every switch position.
    for (int i = 1; i <= parallelResistors; ++i) {
        const std::string ref = numbered("R", i) + ",";
        EXPECT_EQ(words[ref] + words[numbered("R", i)], 1) << ref;
    }
    EXPECT_NE(parts.find("600 1 kΩ E24"), std::string::npos);
    for (int ref = 1000; ref < 1000 + switchPositions * (wideSwitchWafers + 4 * narrowSwitchWafers); ++ref)
        EXPECT_GE(words[numbered("R", ref)] + words[numbered("R", ref) + ","], 2) << ref;
    EXPECT_GE(continuedSwitch, 1);

    // Sixty legend entries, the chart first and its legend below it and on the next page.
    for (int k = 1; k <= graphSeries; ++k) {
        char label[16];
        std::snprintf(label, sizeof label, "Série %02d,", k);
        if (k != 4) {
            EXPECT_NE(curves.find(label), std::string::npos) << label;
        }
    }
    EXPECT_NE(curves.find(longSeries + " (NIVEAU 0 % à 100 %)"), std::string::npos);
    EXPECT_NE(curves.find("Soixante courbes (suite)"), std::string::npos);
    EXPECT_EQ(legendRows, graphSeries - 1);
    EXPECT_GT(legendRowsBelowTheirChart, 0);

    // The load's three hundred digits whole, wrapped within their column.
    const auto start = notes.find("Source et charge prévues ");
    const auto end = notes.find(" 1. Le réseau");
    ASSERT_LT(start, end);
    std::string shown = notes.substr(start + 25, end - start - 25);
    std::string written = "source 0 Ω, charge " + dossierValueText(ComponentKind::Resistor, 1e300, ",");
    for (std::string* text : {&shown, &written})
        for (const char* blank : {" ", "\xC2\xA0"}) *text = replaceAll(*text, blank, "");
    EXPECT_EQ(shown, written);
}

}  // namespace
}  // namespace vntl
