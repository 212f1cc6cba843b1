// A circuit the simulation refuses, as a whole or at one switch setting, is
// said: in the result's warnings (the tool's and the editor's), inside the
// chart it leaves empty, beside the switch position, and by a loss sentence
// left out rather than printed with "?". Its parts are still listed.

#include "dossier/dossier_pdf.h"
#include "dossier/notes_page.h"
#include "dossier_page_support.h"
#include "engine/model/schematic_reader.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>

namespace vntl {
namespace {

using namespace pdfcheck;
using Json = nlohmann::json;

const std::string loopReason =
    "Le composant C2 ferme une boucle formée seulement de condensateurs et de la source : ce cas n'est pas simulé.";
const std::string tooManyReason = "Trop d'éléments réactifs en service à la fois : 17, pour 16 au plus.";

// R1 from the input to a node, C1 from there to ground, a level pot to the
// output, and what `more` adds (parts, and controls after the pot's).
std::string description(const Json& moreParts, const Json& moreControls = Json::array(),
                        const Json& morePoints = Json::array()) {
    Json points = Json::array({{{"id", "in"}}, {{"id", "mid"}}, {{"id", "out"}}, {{"id", "gnd"}, {"ground", true}}});
    for (const auto& p : morePoints) points.push_back(p);
    Json components = Json::array({
        {{"id", "r1"}, {"ref", "R1"}, {"type", "resistor"}, {"pins", {"in", "mid"}}, {"value", 1000}},
        {{"id", "c1"}, {"ref", "C1"}, {"type", "capacitor"}, {"pins", {"mid", "gnd"}}, {"value", 1e-8}},
        {{"id", "p1"}, {"ref", "P1"}, {"type", "pot"}, {"pins", {"mid", "out", "gnd"}}, {"value", 1e5}},
    });
    for (const auto& c : moreParts) components.push_back(c);
    Json controls = Json::array({{{"parameter", "knob1"},
                                  {"label", "NIVEAU"},
                                  {"section", "Sortie"},
                                  {"role", "level"},
                                  {"elements", {"p1"}}}});
    for (const auto& c : moreControls) controls.push_back(c);
    return Json{
        {"format", 1},
        {"schematic", {{"id", "refus"}, {"name", "Refus"}, {"input", "in"}, {"output", "out"}, {"ground", "gnd"}}},
        {"points", points},
        {"wires", Json::array()},
        {"components", components},
        {"controls", controls}}
        .dump();
}

// C2 across C1: a loop of capacitors alone.
std::string parallelCapacitors() {
    return description(
        Json::array({{{"id", "c2"}, {"ref", "C2"}, {"type", "capacitor"}, {"pins", {"mid", "gnd"}}, {"value", 1e-8}}}));
}

// Sixteen more capacitors, each behind a resistor of its own.
std::string seventeenCapacitors() {
    Json parts = Json::array(), points = Json::array();
    for (int i = 2; i <= 17; ++i) {
        const std::string n = std::to_string(i), x = "x" + n;
        points.push_back({{"id", x}});
        parts.push_back(
            {{"id", "r" + n}, {"ref", "R" + n}, {"type", "resistor"}, {"pins", {"mid", x}}, {"value", 1000}});
        parts.push_back(
            {{"id", "c" + n}, {"ref", "C" + n}, {"type", "capacitor"}, {"pins", {x, "gnd"}}, {"value", 1e-8}});
    }
    return description(parts, Json::array(), points);
}

// An on/off jumper, left off (or at `standing`), whose "on" puts C2 across C1.
std::string jumper(int standing = 1) {
    return description(
        Json::array(
            {{{"id", "j1"}, {"ref", "J1"}, {"type", "switch"}, {"common", "mid"}, {"positions", {nullptr, "pc2"}}},
             {{"id", "c2"}, {"ref", "C2"}, {"type", "capacitor"}, {"pins", {"pc2", "gnd"}}, {"value", 1e-8}}}),
        Json::array({{{"parameter", "switch1"},
                      {"label", "CAVALIER"},
                      {"section", "Sortie"},
                      {"elements", {"j1"}},
                      {"default", standing}}}),
        Json::array({{{"id", "pc2"}}}));
}

struct Written {
    DossierResult result;
    std::string pdf;
    std::vector<PdfPageWords> pages;

    // The words of the page of that section, in reading order, as one text.
    std::string text(const std::string& section) const {
        const auto at = std::find(result.sections.begin(), result.sections.end(), section);
        if (at == result.sections.end()) return {};
        return pageText(pages[static_cast<std::size_t>(at - result.sections.begin())].words);
    }
    const PdfPageWords& page(const std::string& section) const {
        const auto at = std::find(result.sections.begin(), result.sections.end(), section);
        return pages[static_cast<std::size_t>(at - result.sections.begin())];
    }
};

Written write(const std::string& json, const std::string& name) {
    const SchematicLoadResult loaded = loadSchematic(json);
    EXPECT_TRUE(loaded.ok) << loaded.message;
    Written written;
    written.pdf = scratchPath(name + ".pdf");
    written.result = buildDossierPdf(requestFor(loaded.schematic), written.pdf, nullptr);
    EXPECT_TRUE(written.result.ok) << written.result.error;
    written.pages = pdfWords(written.pdf);
    return written;
}

bool said(const std::vector<std::string>& warnings, const std::string& text) {
    return std::any_of(warnings.begin(), warnings.end(),
                       [&](const auto& warning) { return warning.find(text) != std::string::npos; });
}

// A text as pdftotext writes it: an apostrophe escaped.
std::string asRead(const std::string& text) {
    return replaceAll(text, "'", "&apos;");
}

// The reason's first words are enough to find it.
std::string opening(const std::string& reason) {
    return asRead(reason.substr(0, reason.find(" :")));
}

// The whole circuit refused: the reason is a warning, fills the chart's
// frame (between its top and bottom level labels), and the notes give no loss.
TEST(RefusedCircuit, TheReasonIsSaidWhereTheChartWouldBe) {
    const std::pair<std::string, std::string> cases[] = {{parallelCapacitors(), loopReason},
                                                         {seventeenCapacitors(), tooManyReason}};
    int n = 0;
    for (const auto& [json, reason] : cases) {
        SCOPED_TRACE(reason);
        const Written written = write(json, "refused" + std::to_string(n++));
        ASSERT_TRUE(said(written.result.warnings, "le circuit n'est pas simulé, ses courbes manquent : " + reason));
        EXPECT_EQ(written.result.chartCount, 1);

        const PdfPageWords& curves = written.page("courbes");
        EXPECT_NE(pageText(curves.words).find(opening(reason)), std::string::npos) << pageText(curves.words);
        // The frame's top and bottom edges carry the level labels, left of x 90.
        double frameTop = 1e9, frameBottom = -1e9;
        for (const auto& word : curves.words)
            if (word.xMax < 90 && word.yMin > 96 && (word.text == "12" || word.text == "−12")) {
                frameTop = std::min(frameTop, word.yMin);
                frameBottom = std::max(frameBottom, word.yMax);
            }
        ASSERT_LT(frameTop, frameBottom);
        const std::string first = reason.substr(0, reason.find(' '));
        const PdfWord* word = findWord(curves.words, first);
        ASSERT_NE(word, nullptr);
        EXPECT_GT(word->xMin, 90);
        EXPECT_LT(word->xMax, curves.width - 56);
        EXPECT_GT(word->yMin, frameTop);
        EXPECT_LT(word->yMax, frameBottom);

        const std::string notes = written.text("notes");
        EXPECT_EQ(notes.find("perd environ"), std::string::npos) << notes;
        EXPECT_EQ(notes.find('?'), std::string::npos) << notes;
        EXPECT_NE(notes.find(asRead("ne fait qu'atténuer. 2. Ne jamais")), std::string::npos) << notes;
        // Its parts are listed all the same: on the board, only not simulated.
        EXPECT_EQ(written.result.partCount, reason == loopReason ? 4 : 35);
    }
}

// A jumper switched off is simulated; switched on it closes the loop: the
// dossier says so beside its position and as a warning, lists C2 and J1,
// and keeps the loss of the circuit as it stands.
TEST(RefusedCircuit, ARefusedSwitchPositionIsSaidBesideIt) {
    const Written written = write(jumper(), "jumper");
    EXPECT_EQ(written.result.warnings,
              std::vector<std::string>{"« CAVALIER » en position 2 n'est pas simulé : " + loopReason});
    EXPECT_EQ(written.result.partCount, 4);
    EXPECT_EQ(written.result.switchRowCount, 1);
    const std::string parts = written.text("composants");
    EXPECT_NE(parts.find("Condensateurs C1, C2"), std::string::npos) << parts;
    EXPECT_NE(parts.find("Sortie — CAVALIER (J1) Position 1 2"), std::string::npos) << parts;  // off, then C2
    EXPECT_NE(parts.find("C2 10 nF non simulé : " + opening(loopReason)), std::string::npos) << parts;
    EXPECT_EQ(parts.find("une seule position"), std::string::npos) << parts;
    EXPECT_NE(written.text("notes").find("perd environ"), std::string::npos);
    EXPECT_EQ(written.text("courbes").find(opening(loopReason)), std::string::npos);
}

// The same jumper left on: the circuit as it stands is refused, and the
// position that refuses it is still named beside it, since the off escapes
// the refusal. Before, the table said nothing of it: the refusal of the
// circuit as it stands was thought to be every position's.
TEST(RefusedCircuit, ARefusedStandingPositionIsSaidBesideIt) {
    const Written written = write(jumper(2), "jumper_on");
    EXPECT_EQ(written.result.warnings,
              (std::vector<std::string>{"le circuit n'est pas simulé, ses courbes manquent : " + loopReason,
                                        "« CAVALIER » en position 2 n'est pas simulé : " + loopReason}));
    const std::string parts = written.text("composants");
    EXPECT_NE(parts.find("Sortie — CAVALIER (J1) Position 1 2"), std::string::npos) << parts;
    EXPECT_NE(parts.find("C2 10 nF non simulé : " + opening(loopReason)), std::string::npos) << parts;
    EXPECT_EQ(written.text("notes").find("perd environ"), std::string::npos);
}

// The sentence that holds the loss goes whole, in any language's punctuation.
TEST(RefusedCircuit, TheLossSentenceGoesWhole) {
    const std::pair<std::string, std::string> cases[] = {
        {"Passif. Au neutre, il perd %1 dB à 1,5 kHz ; rattraper.\nSuite.", "Passif.\nSuite."},
        {"Il perd %1 dB. Passif.\nSuite.", "Passif.\nSuite."},
        {"Passif ! Loses %1 dB? Yes.", "Passif ! Yes."},
        {"無源。損失%1 dB。次。", "無源。次。"},
        {"Une ligne sans point %1 dB\nSuite.", "\nSuite."},
        {"Rien à ôter.", "Rien à ôter."},
    };
    for (const auto& [text, left] : cases) EXPECT_EQ(withoutSentenceOf(text, "%1"), left) << text;
}

}  // namespace
}  // namespace vntl
