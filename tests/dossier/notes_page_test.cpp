#include "dossier/notes_page.h"

#include "../engine/test_circuits.h"
#include "dossier/curves_page.h"
#include "dossier/dossier_text.h"
#include "dossier_page_support.h"
#include "engine/simulation/frequency_response.h"

#include <gtest/gtest.h>

#include <cmath>

namespace vntl {
namespace {

using namespace pdfcheck;

// Two equal resistors: 6.02 dB lost at every frequency.
Schematic divider() {
    test::CircuitBuilder builder;
    builder.resistor("R1", "in", "out", 1000);
    builder.resistor("R2", "out", "gnd", 1000);
    return builder.schematic();
}

TEST(InsertionLoss, IsTheNeutralLevelAt1kHz) {
    const Schematic half = divider();
    EXPECT_EQ(insertionLossText(half, test::setupWith(half, 0, INFINITY), ","), "6,0");
    EXPECT_EQ(insertionLossText(half, test::setupWith(half, 0, 1000), "."), "9.5");  // a 1 kΩ load: a third

    // The kit's knobs at neutral, read at 1 kHz between the grid's points
    // as the network gives it exactly there.
    const Schematic& kit = builtinSchematic("vantrel-kit");
    const vntl::Setup neutral = neutralSetup(kit, defaultSetup(kit));
    const double exact = responseCurve(kit, neutral, {1000.0}).magnitudeDb.at(0);
    EXPECT_EQ(insertionLossText(kit, neutral, ","), numberText(-exact, 1, ","));

    // A network that cannot be simulated: the loss is unknown, and no text stands for it.
    vntl::Setup refused = defaultSetup(half);
    refused.values[0] = 0;
    EXPECT_EQ(insertionLossText(half, refused, ","), "");

    // No signal at the output (it touches only the load): a response of
    // nothing is no loss, and no text stands for it either; before, 400,0.
    test::CircuitBuilder mute;
    mute.resistor("R1", "in", "x", 1000);
    mute.resistor("R2", "x", "gnd", 1000);
    mute.node("out");
    const Schematic silent = mute.schematic();
    EXPECT_EQ(insertionLossText(silent, test::setupWith(silent, 0, 1e4), ","), "");
}

struct NotesPage {
    std::vector<PdfWord> words;
    std::string text;
};

class NotesPageTest : public ::testing::Test {
protected:
    // Each page in a document of its own: libharu fixes a font's subset when
    // the document is first saved.
    static NotesPage draw(const DossierRequest& request, const std::string& sourceLoad, const std::string& name) {
        PdfPageWriter writer;
        std::string error;
        EXPECT_TRUE(createDossierDocument(writer, fontFiles(), error)) << error;
        DossierResult result;
        DossierContext context(request, writer, result);
        context.sourceLoadLine = sourceLoad;
        drawNotesPage(context);
        EXPECT_EQ(result.sections, std::vector<std::string>{"notes"});
        NotesPage page;
        page.words = pageWords(savedPdf(writer, name), 1);
        page.text = pageText(page.words);
        return page;
    }

    // The baselines' order of the paragraph numbers, as drawn.
    static std::vector<std::string> numbers(const NotesPage& page) {
        std::vector<std::string> found;
        for (const auto& word : page.words)
            if (word.xMin < 60 && word.text.size() >= 2 && word.text.back() == '.') found.push_back(word.text);
        return found;
    }
};

TEST_F(NotesPageTest, GeneralNotesCarryTheLossAndTheSchematicsNotesFollow) {
    Schematic schematic = divider();
    DossierRequest request;
    request.schematic = &schematic;
    request.setup = defaultSetup(schematic);
    const NotesPage plain = draw(request, "source 0 Ω, charge 1 MΩ", "plain.pdf");
    EXPECT_NE(plain.text.find("Notes de montage Source et charge prévues source 0 Ω, charge 1 MΩ"), std::string::npos)
        << plain.text;
    EXPECT_NE(plain.text.find("1. Le réseau est entièrement passif"), std::string::npos);
    EXPECT_NE(plain.text.find("perd environ 6,0 dB à 1 kHz"), std::string::npos) << plain.text;
    EXPECT_EQ(numbers(plain), (std::vector<std::string>{"1.", "2.", "3.", "4.", "5."}));
    EXPECT_EQ(plain.text.find("Notes du schéma"), std::string::npos);

    schematic.notes = {"Première note.", "", "Troisième note."};
    const NotesPage withNotes = draw(request, "", "notes.pdf");
    EXPECT_NE(withNotes.text.find("Notes du schéma 1. Première note. 2. 3. Troisième note."), std::string::npos)
        << withNotes.text;
    EXPECT_EQ(numbers(withNotes), (std::vector<std::string>{"1.", "2.", "3.", "4.", "5.", "1.", "2.", "3."}));
    // An empty note keeps its line: no number prints over another.
    std::vector<double> tops;
    for (const auto& word : withNotes.words)
        if (word.xMin < 60 && word.text.back() == '.') tops.push_back(word.yMin);
    for (std::size_t i = 1; i < tops.size(); ++i) EXPECT_GT(tops[i] - tops[i - 1], 10) << "number " << i + 1;
}

TEST_F(NotesPageTest, GeneralNotesAreTheNonEmptyLinesOfTheirText) {
    const Schematic schematic = divider();
    DossierRequest request;
    request.schematic = &schematic;
    request.setup = defaultSetup(schematic);
    request.decimalSeparator = ".";
    request.texts["dossier.notes.general"] = "loss %1 dB\nb\n\nc\nd\ne\n";
    request.texts["dossier.notes"] = "Build notes";
    const NotesPage page = draw(request, "", "lines.pdf");
    EXPECT_EQ(numbers(page), (std::vector<std::string>{"1.", "2.", "3.", "4.", "5."}));
    EXPECT_NE(page.text.find("Build notes"), std::string::npos);
    EXPECT_NE(page.text.find("1. loss 6.0 dB 2. b 3. c 4. d 5. e"), std::string::npos) << page.text;
}

// A loss the simulation cannot give is replaced by its reason, where the
// text puts the loss or, in a text with no place for it, before the first
// note: never left unsaid.
TEST_F(NotesPageTest, AnUnsimulatedLossIsSaidWhateverTheText) {
    const Schematic schematic = divider();
    DossierRequest request;
    request.schematic = &schematic;
    request.setup = defaultSetup(schematic);
    request.setup.values[0] = 0;  // refused
    const std::string reason = responseCurve(schematic, request.setup, {1000.0}).message;
    ASSERT_FALSE(reason.empty());
    request.texts["dossier.notes.refused"] = "Not simulated. %1";
    const std::pair<std::string, std::string> cases[] = {
        {"Loses %1 dB. Passive.\nSafe.", "1. Not simulated. " + reason + " Passive. 2. Safe."},
        {"Passive.\nSafe.", "1. Not simulated. " + reason + " 2. Passive. 3. Safe."},
    };
    int n = 0;
    for (const auto& [general, shown] : cases) {
        request.texts["dossier.notes.general"] = general;
        const NotesPage page = draw(request, "", "unsimulated" + std::to_string(n++) + ".pdf");
        EXPECT_NE(page.text.find(replaceAll(shown, "'", "&apos;")), std::string::npos) << page.text;
    }
}

}  // namespace
}  // namespace vntl
