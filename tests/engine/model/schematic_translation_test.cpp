/*
 * Checks that localising a schematic swaps in the texts of one language and leaves the rest alone.
 * Most checks start from a JSON file read through loadSchematic; the regrouping test builds its
 * schematic and translation map by hand. The localised copy is compared with its source, either
 * field by field or through one flat list of texts. Control indices must group the same way before
 * and after, because sections are matched by their text.
 */
#include "engine/model/schematic_translation.h"

#include "engine/model/schematic_reader.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace vntl {
namespace {

Schematic baseSchematic() {
    // Binary mode hands the bytes to the loader without newline conversion.
    std::ifstream in(VANTREL_TEST_DATA_DIR "/reader_base.json", std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    auto result = loadSchematic(text.str());
    // ASSERT_TRUE would not compile here, as it returns void from a function that must return a
    // Schematic. After a failed load the test therefore goes on with whatever the result holds.
    EXPECT_TRUE(result.ok) << result.message;
    // A member of a local is not moved implicitly on return, so without std::move the whole
    // schematic would be copied.
    return std::move(result.schematic);
}

// Every translatable text, in one list, to compare two schematics' texts.
std::vector<std::string> texts(const Schematic& s) {
    // The order is fixed, so two lists are equal only if each text stands in the same place and
    // the counts agree.
    std::vector<std::string> all{s.name, s.description};
    all.insert(all.end(), s.notes.begin(), s.notes.end());
    all.insert(all.end(), s.sections.begin(), s.sections.end());
    for (const auto& w : s.wires) all.push_back(w.label);
    for (const auto& c : s.components) all.push_back(c.description);
    for (const auto& c : s.controls) {
        all.insert(all.end(), {c.label, c.section, c.hostName});
        all.insert(all.end(), c.scale.begin(), c.scale.end());
    }
    for (const auto& g : s.dossierGraphs) {
        all.push_back(g.title);
        for (const auto& series : g.series) all.push_back(series.label);
    }
    return all;
}

TEST(SchematicTranslation, EnglishReplacesTranslatedTextsOnly) {
    const Schematic source = baseSchematic();
    const Schematic en = localiseSchematic(source, "en");
    EXPECT_EQ(en.name, "Full test");
    EXPECT_EQ(en.description, "Un peu de tout");  // no translation: the base text
    // Lists are translated entry by entry: an entry without an English text keeps its base text
    // beside translated ones. The scale below mixes "bas" and "high" in the same way.
    EXPECT_EQ(en.notes, (std::vector<std::string>{"Première note", "Second note"}));
    EXPECT_EQ(en.wires[0].label, "strap");
    EXPECT_EQ(en.wires[1].label, "w2");
    EXPECT_EQ(en.components[1].description, "Coupling capacitor");
    EXPECT_EQ(en.controls[0].label, "Bass");
    EXPECT_EQ(en.controls[1].label, "Plage");
    EXPECT_EQ(en.controls[0].hostName, "Niveau grave");
    EXPECT_EQ(en.controls[0].scale, (std::vector<std::string>{"bas", "high"}));
    EXPECT_EQ(en.dossierGraphs[0].title, "Response");
    EXPECT_EQ(en.dossierGraphs[0].series[0].label, "Bass");

    // Sections follow their controls, so the grouping is the same in every language.
    EXPECT_EQ(en.sections, (std::vector<std::string>{"Tone"}));
    EXPECT_EQ(en.controls[2].section, "Tone");
    EXPECT_EQ(en.controlsBySection(), source.controlsBySection());

    // Identity, values and drawing are untouched; the whole map is kept.
    EXPECT_EQ(en.translations, source.translations);
    EXPECT_EQ(en.components[1].ref, "C7");
    EXPECT_EQ(en.components[1].value, source.components[1].value);
    EXPECT_EQ(en.wires[0].id, "w1");
    EXPECT_EQ(en.symbols.size(), source.symbols.size());
    EXPECT_EQ(en.points[1].x, source.points[1].x);
}

TEST(SchematicTranslation, FrenchAndUnknownCodesGiveTheBaseTexts) {
    const Schematic source = baseSchematic();
    EXPECT_EQ(texts(localiseSchematic(source, "fr")), texts(source));
    EXPECT_EQ(texts(localiseSchematic(source, "de")), texts(source));
    EXPECT_EQ(texts(localiseSchematic(source, "en-GB")), texts(source));  // no fallback to "en"
}

TEST(SchematicTranslation, SectionsRegroupPerLanguage) {
    Schematic s;
    s.sections = {"Grave", "Aigu", "Vide"};
    for (int i = 0; i < 3; ++i) {
        Control c;
        c.parameter = "knob" + std::to_string(i + 1);
        c.slot = i;
        c.section = i == 1 ? "Grave" : "Aigu";
        // Falling orders make the sorted order differ from the list order: controls 0 and 2 share
        // a section with orders 0 and -2, so the group reads {2, 0}.
        c.order = -i;
        s.controls.push_back(c);
    }
    s.translations["control|0|section"] = {{"fr", "Aigu"}, {"en", "Treble"}};
    s.translations["control|2|section"] = {{"fr", "Aigu"}, {"en", "Treble"}};
    s.translations["control|1|section"] = {{"fr", "Grave"}, {"en", "Bass"}};
    s.translations["control|9|label"] = {{"en", "gone"}};  // beyond the list: passed over
    // A key without the separators of the other keys must not disturb the result.
    s.translations["stray"] = {{"en", "x"}};
    const Schematic en = localiseSchematic(s, "en");
    // "Vide" has no control to take a translation from, so it keeps its base name and its place,
    // and its group stays empty.
    EXPECT_EQ(en.sections, (std::vector<std::string>{"Bass", "Treble", "Vide"}));
    EXPECT_EQ(en.controlsBySection(), (std::vector<std::vector<int>>{{1}, {2, 0}, {}}));
    EXPECT_EQ(en.controlsBySection(), s.controlsBySection());
}

}  // namespace
}  // namespace vntl
