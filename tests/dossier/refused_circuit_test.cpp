// A circuit the simulation refuses, as a whole or at one switch setting, is
// said: in the result's warnings (the tool's and the editor's), inside the
// chart it leaves empty, beside the switch position, and in the notes, whose
// loss sentence gives the reason rather than a loss printed as "?". Its parts
// are still listed. So is a circuit that gets no signal at its output: its
// silence is said, never printed as a loss of 400 dB.

#include "dossier/dossier_pdf.h"
#include "dossier/notes_page.h"
#include "dossier_page_support.h"
#include "engine/model/schematic_reader.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>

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

// The same circuit with a resistor for the level pot and no knob: a dossier
// without a curves page.
std::string withoutKnob(const std::string& json) {
    Json d = Json::parse(json);
    for (auto& c : d["components"])
        if (c["id"] == "p1")
            c = {{"id", "r0"}, {"ref", "R0"}, {"type", "resistor"}, {"pins", {"mid", "out"}}, {"value", 1000}};
    Json controls = Json::array();
    for (const auto& c : d["controls"])
        if (c["parameter"].get<std::string>().rfind("knob", 0) != 0) controls.push_back(c);
    d["controls"] = controls;
    return d.dump();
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

        // Its parts are listed all the same: on the board, only not simulated.
        EXPECT_EQ(written.result.partCount, reason == loopReason ? 4 : 35);
    }
}

// Chart or no chart, the notes give the reason where the loss would be, in
// their first paragraph, within the page's margins. Before, a circuit
// without knobs (so without a curves page) was refused on the tool's output
// only: its PDF read as an ordinary dossier. Its warning says what the
// dossier lacks: the loss, and the curves only where it has charts (it said
// they were missing from a dossier that has none).
TEST(RefusedCircuit, TheNotesSayWhyTheLossIsNotGiven) {
    struct Case {
        std::string json, reason;
        bool curves;
    };
    const Case cases[] = {{parallelCapacitors(), loopReason, true},
                          {seventeenCapacitors(), tooManyReason, true},
                          {withoutKnob(parallelCapacitors()), loopReason, false},
                          {withoutKnob(seventeenCapacitors()), tooManyReason, false}};
    int n = 0;
    for (const auto& [json, reason, curves] : cases) {
        SCOPED_TRACE(reason + (curves ? " with curves" : " without curves"));
        const Written written = write(json, "notes" + std::to_string(n++));
        const std::string lacking = curves ? "ses courbes manquent" : "sa perte d'insertion manque";
        ASSERT_TRUE(said(written.result.warnings, "le circuit n'est pas simulé, " + lacking + " : " + reason))
            << written.result.warnings.front();
        EXPECT_EQ(written.result.warnings.size(), 1u);
        EXPECT_EQ(written.result.chartCount, curves ? 1 : 0);
        if (!curves) {
            EXPECT_EQ(written.result.sections, (std::vector<std::string>{"garde", "schema", "composants", "notes"}));
        }

        const std::string notes = written.text("notes");
        EXPECT_EQ(notes.find("perd environ"), std::string::npos) << notes;
        EXPECT_EQ(notes.find('?'), std::string::npos) << notes;
        EXPECT_NE(notes.find(asRead("ne fait qu'atténuer. Au neutre, le circuit n'est pas simulé, et sa perte "
                                    "d'insertion n'est pas donnée. " +
                                    reason + " 2. Ne jamais")),
                  std::string::npos)
            << notes;
        // The reason's last word, between the first paragraph's number and the second's.
        const PdfPageWords& page = written.page("notes");
        const PdfWord* first = findWord(page.words, "1.");
        const PdfWord* second = findWord(page.words, "2.");
        const PdfWord* last = findWord(page.words, reason.substr(reason.rfind(' ') + 1));
        ASSERT_TRUE(first != nullptr && second != nullptr && last != nullptr) << notes;
        EXPECT_GT(last->yMin, first->yMin);
        EXPECT_LT(last->yMax, second->yMin);
        EXPECT_GT(last->xMin, first->xMax);
        EXPECT_LT(last->xMax, page.width - 56);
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

    // Another sentence takes its place, between the same blanks.
    const std::pair<std::string, std::string> replaced[] = {
        {"Passif. Au neutre, il perd %1 dB à 1,5 kHz ; rattraper.\nSuite.", "Passif. Non simulé.\nSuite."},
        {"Il perd %1 dB. Passif.\nSuite.", "Non simulé. Passif.\nSuite."},
        {"無源。損失%1 dB。次。", "無源。Non simulé.次。"},
        {"Une ligne sans point %1 dB\nSuite.", "Non simulé.\nSuite."},
    };
    for (const auto& [text, left] : replaced) EXPECT_EQ(withSentenceFor(text, "%1", "Non simulé."), left) << text;
}

// R1 and C1 to a mode switch bringing in R2 or C2 before the level pot, or,
// at its third position, nothing: a mute, whose output touches only the pot
// and the load. It stands at `standing`, and a graph sweeps it. Or, with
// `cut`, the output is wired to nothing at any position.
std::string muteSwitch(int standing, bool cut = false) {
    return Json{
        {"format", 1},
        {"schematic", {{"id", "muet"}, {"name", "Muet"}, {"input", "in"}, {"output", "out"}, {"ground", "gnd"}}},
        {"points", Json::array({{{"id", "in"}},
                                {{"id", "mid"}},
                                {{"id", "pa"}},
                                {{"id", "pb"}},
                                {{"id", "top"}},
                                {{"id", "w"}},
                                {{"id", "out"}},
                                {{"id", "gnd"}, {"ground", true}}})},
        {"components",
         Json::array({
             {{"id", "r1"}, {"ref", "R1"}, {"type", "resistor"}, {"pins", {"in", "mid"}}, {"value", 1000}},
             {{"id", "c1"}, {"ref", "C1"}, {"type", "capacitor"}, {"pins", {"mid", "gnd"}}, {"value", 1e-8}},
             {{"id", "s1"}, {"ref", "S1"}, {"type", "switch"}, {"common", "mid"}, {"positions", {"pa", "pb", nullptr}}},
             {{"id", "r2"}, {"ref", "R2"}, {"type", "resistor"}, {"pins", {"pa", "top"}}, {"value", 1000}},
             {{"id", "c2"}, {"ref", "C2"}, {"type", "capacitor"}, {"pins", {"pb", "top"}}, {"value", 1e-7}},
             {{"id", "p1"},
              {"ref", "P1"},
              {"type", "pot"},
              {"pins", {"gnd", cut ? "w" : "out", "top"}},
              {"value", 1e5}},
         })},
        {"controls", Json::array({{{"parameter", "knob1"},
                                   {"label", "NIVEAU"},
                                   {"section", "Sortie"},
                                   {"role", "level"},
                                   {"elements", {"p1"}},
                                   {"default", 0.5},
                                   {"neutral", 0.5}},
                                  {{"parameter", "switch1"},
                                   {"label", "MODE"},
                                   {"section", "Sortie"},
                                   {"elements", {"s1"}},
                                   {"default", standing}}})},
        {"dossier", Json::array({{{"title", "Toutes les positions"},
                                  {"series", Json::array({{{"label", "MODE"}, {"sweep", "switch1"}}})}}})}}
        .dump();
}

StoredSetting snapshotAt(const std::string& name, int position) {
    StoredSetting snapshot;
    snapshot.name = name;
    snapshot.knobs.fill(0.5);
    snapshot.switches.fill(position);
    return snapshot;
}

// The charts' silence notes, page by page, and each inside its frame: above
// the unit label under the frame's bottom edge, and below its top edge.
std::vector<std::string> chartNotes(const Written& written) {
    const std::string mark = asRead("Aucun signal n'atteint la sortie ; courbes sans tracé :");
    std::vector<std::string> notes;
    for (std::size_t p = 0; p < written.pages.size(); ++p) {
        const auto& words = written.pages[p].words;
        for (std::size_t i = 0; i < words.size(); ++i) {
            if (words[i].text != "Aucun") continue;
            std::string line;
            for (const auto& word : words)
                if (std::fabs(word.yMin - words[i].yMin) < 1 && word.xMin >= words[i].xMin)
                    line += (line.empty() ? "" : " ") + word.text;
            if (line.rfind(mark, 0) != 0) continue;
            notes.push_back(written.result.sections[p] + ": " + line.substr(mark.size() + 1));
            const PdfWord* unit = nullptr;  // "dB" under the frame: the first below the note
            for (const auto& word : words)
                if (word.text == "dB" && word.xMax < 90 && word.yMin > words[i].yMax &&
                    (unit == nullptr || word.yMin < unit->yMin))
                    unit = &word;
            if (unit == nullptr) {
                ADD_FAILURE() << "no frame under " << line;
                continue;
            }
            const double frameBottom = unit->yMin - 2;
            const double frameHeight = written.result.sections[p] == "reglages" ? 180 : 150;
            EXPECT_GT(words[i].yMin, frameBottom - frameHeight) << line;
            EXPECT_GT(words[i].xMin, 90) << line;
        }
    }
    return notes;
}

// A switch position that gets no signal at the output (a mute) is said so:
// beside it in the switches table, on the position's own line, as a warning,
// and in its charts, where its curves are counted and not drawn; when it
// stands, the notes say the silence where the loss would be, never a loss of
// 400 dB. An output wired to nothing at every position is the circuit's
// silence, said once, not beside each position. Before, the mute standing
// read "il perd environ 400,0 dB à 1 kHz", with empty charts and nothing said.
TEST(SilentOutput, NoSignalIsSaidNeverALoss) {
    const std::string circuit =
        "aucun signal n'atteint la sortie du circuit tel qu'il est réglé : ni perte "
        "d'insertion ni courbe";
    const std::string position = "« MODE » en position 3 : aucun signal n'atteint la sortie";
    struct Case {
        const char* what;
        std::string json;
        std::vector<StoredSetting> snapshots;
        std::vector<std::string> warnings;
        bool loss;            // the notes give the loss
        bool besidePosition;  // the table says it beside position 3
        std::vector<std::string> notes;
    };
    const Case cases[] = {
        {"mute standing", muteSwitch(3), {}, {circuit, position}, false, true, {"courbes: 5.", "courbes: 1."}},
        {"mute not standing",
         muteSwitch(1),
         {snapshotAt("parle", 1), snapshotAt("muet", 3)},
         {position},
         true,
         true,
         {"courbes: 1.", "reglages: 1."}},
        {"output wired to nothing", muteSwitch(1, true), {}, {circuit}, false, false, {"courbes: 5.", "courbes: 3."}},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const SchematicLoadResult loaded = loadSchematic(c.json);
        ASSERT_TRUE(loaded.ok) << loaded.message;
        DossierRequest request = requestFor(loaded.schematic);
        request.storedSettings = c.snapshots;
        Written written;
        const std::string pdf = scratchPath("silent" + std::to_string(n++) + ".pdf");
        written.result = buildDossierPdf(request, pdf, nullptr);
        ASSERT_TRUE(written.result.ok) << written.result.error;
        written.pages = pdfWords(pdf);
        EXPECT_EQ(written.result.warnings, c.warnings);

        const std::string notes = written.text("notes");
        EXPECT_EQ(notes.find("400"), std::string::npos) << notes;
        EXPECT_EQ(notes.find("perd environ") != std::string::npos, c.loss) << notes;
        if (!c.loss) {
            EXPECT_NE(notes.find(asRead("ne fait qu'atténuer. Au neutre, aucun signal n'atteint la sortie : le "
                                        "réseau, tel qu'il est réglé, ne laisse rien passer. 2. Ne jamais")),
                      std::string::npos)
                << notes;
        }

        // Beside the position's number, on its line.
        const PdfPageWords& parts = written.page("composants");
        const PdfWord* note = findWord(parts.words, "aucun");
        EXPECT_EQ(note != nullptr, c.besidePosition) << pageText(parts.words);
        if (note != nullptr) {
            EXPECT_NE(pageText(parts.words).find(asRead("aucun signal n'atteint la sortie")), std::string::npos);
            EXPECT_TRUE(std::any_of(parts.words.begin(), parts.words.end(), [&](const PdfWord& word) {
                return word.text == "3" && std::fabs(word.yMin - note->yMin) < 1 && word.xMax < note->xMin;
            })) << pageText(parts.words);
        }
        EXPECT_EQ(chartNotes(written), c.notes);
    }
}

// A switch control without a label is named in the warnings by its
// switch's reference, as the switches table names it. Before, the warning
// read "«  » en position 2", naming no switch at all.
TEST(RefusedCircuit, AnUnlabelledSwitchIsNamedByItsReference) {
    auto unlabelled = [](const std::string& json) {
        Json d = Json::parse(json);
        for (auto& control : d["controls"])
            if (control["parameter"] == "switch1") control.erase("label");
        return d.dump();
    };
    const std::pair<std::string, std::string> cases[] = {
        {unlabelled(jumper()), "« J1 » en position 2 n'est pas simulé : " + loopReason},
        {unlabelled(muteSwitch(1)), "« S1 » en position 3 : aucun signal n'atteint la sortie"},
    };
    int n = 0;
    for (const auto& [json, warning] : cases) {
        SCOPED_TRACE(warning);
        const Written written = write(json, "unlabelled" + std::to_string(n++));
        EXPECT_EQ(written.result.warnings, std::vector<std::string>{warning});
    }
}

}  // namespace
}  // namespace vntl
