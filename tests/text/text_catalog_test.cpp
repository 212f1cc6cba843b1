/*
 * Checks how the catalogue turns a key into wording for the current language. The fixture points
 * HOME at a fresh folder before each test, and each test then builds its own catalogue, so neither
 * language files nor loaded tables carry over. A typical test writes a JSON file into the
 * languages folder, calls setLanguage, then looks texts up. The order matters: writing a file
 * changes nothing in a catalogue until a language is chosen.
 */
#include "text_test_support.h"

class TextCatalogTest : public TempHomeTest {};

TEST_F(TextCatalogTest, StartsInFrenchWithEnglishLoadedAndTheFolderUnderDocuments) {
    const auto catalog = makeCatalog();
    EXPECT_EQ(catalog->current, "fr");
    EXPECT_EQ(catalog->revision, 0);
    EXPECT_EQ(catalog->tables.count("en"), 1u);
    // French has no entry in tables even while it is current, so code that looks up the current
    // code there must allow for a missing entry.
    EXPECT_EQ(catalog->tables.count("fr"), 0u);
    EXPECT_EQ(catalog->folder, languages);
    // Both sides lie under this test's temporary HOME, so a path remembered from an earlier test
    // in the same process would fail here.
    EXPECT_EQ(languagesFolder(), languages);
    EXPECT_FALSE(languages.exists()) << "the folder is never created";
    EXPECT_EQ(&TextCatalog::instance(), &TextCatalog::instance());
}

TEST_F(TextCatalogTest, LookUpFallsBackFromTheLanguageToFrenchToTheKey) {
    const auto catalog = makeCatalog();
    // The file leaves out most keys on purpose, so that German lookups reach the French text and
    // then the bracketed key.
    writeLanguage("de.json", languageJson("de", "Deutsch",
                                          "\"sl.title\": \"Quelle und Last\", \"stored.delete\": \"\", "
                                          "\"extra.key\": \"nie benutzt\""));

    struct Case {
        const char* language;
        const char* key;
        juce::String expected;
    };
    // The first literal is split because a hex escape takes every hex digit that follows it:
    // joined up, the "a" of "ais" would become part of \xa7.
    const Case cases[] = {
        {"fr", "language.name",
         u8("Fran\xc3\xa7"
            "ais")},
        {"fr", "number.decimal", ","},
        {"fr", "dossier.page", "page %1 / %2"},  // dossier keys are catalogue keys too
        {"fr", "no.such.key", "[no.such.key]"},
        {"fr", "", "[]"},
        {"en", "language.name", "English"},
        {"en", "number.decimal", "."},
        {"en", "dossier.page", "page %1 / %2"},
        {"en", "no.such.key", "[no.such.key]"},
        {"de", "sl.title", "Quelle und Last"},
        {"de", "stored.delete", ""},    // an empty text is the language's choice
        {"de", "sl.source", "Source"},  // missing: French
        {"de", "menu.about", u8("\xc3\x80 propos de Vantrel")},
        {"de", "no.such.key", "[no.such.key]"},
    };
    for (const auto& c : cases) {
        catalog->setLanguage(c.language);
        // A language that cannot be loaded leaves French current, and rows that expect French
        // wording would then pass for the wrong reason, so the test stops here instead.
        ASSERT_EQ(catalog->current, c.language);
        EXPECT_EQ(catalog->text(c.key), c.expected) << c.language << " " << c.key;
    }
    // A null key gives the same result as an empty one, here with German still current from the
    // last row.
    EXPECT_EQ(catalog->text(nullptr), "[]");
}

TEST_F(TextCatalogTest, FrenchNeverConsultsALanguageTable) {
    const auto catalog = makeCatalog();
    catalog->tables["en"]["sl.title"] = "changed";
    EXPECT_EQ(catalog->text("sl.title"), "Source et charge");
}

TEST_F(TextCatalogTest, PlaceholdersAreReplacedEverywhereNeverInsideTheValues) {
    struct Case {
        juce::String text, a1, a2, expected;
    };
    // Values must not be scanned again once inserted. In the first row, replacing %1 and then %2
    // over the whole result would turn "a%2 %2" into "ab b".
    const Case cases[] = {
        {"%1 %2", "a%2", "b", "a%2 b"},  // what the user typed stays as typed
        {"Not written: %1", "/tmp/100%2.pdf", "", "Not written: /tmp/100%2.pdf"},
        {"%1 %2", "%1", "%1%2", "%1 %1%2"},
        {"%1, position %2", "S1", "3", "S1, position 3"},
        {"%1 + %1", "x", "", "x + x"},
        {"%1 en position %2 (%3)", "S1", "2", "S1 en position 2 (%3)"},  // "%3" is the caller's
        {"sans marque", "a", "b", "sans marque"},
        {"%2%1", "", "", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(formatText(c.text, c.a1, c.a2), c.expected) << c.text;

    const auto catalog = makeCatalog();
    EXPECT_EQ(catalog->textWith("value.error.small", u8("4,7 k\xce\xa9")), u8("Trop petit : au moins 4,7 k\xce\xa9"));
    EXPECT_EQ(catalog->textWith("preset.values", "600"), u8("600 \xc2\xb7 "));  // "%2" removed
    // The omitted second value counts as empty, so the spaces on both sides of %2 remain, which
    // gives the double space.
    EXPECT_EQ(catalog->textWith("dossier.curves.position", "S1"), "S1 en position  (%3)");
    EXPECT_EQ(catalog->textWith("param.knobFree", "2"), "Bouton 2 (libre)");
    catalog->setLanguage("en");
    EXPECT_EQ(catalog->textWith("param.knobFree", "2"), "Knob 2 (unused)");
}

TEST_F(TextCatalogTest, RevisionAdvancesOnlyWhenTheCurrentLanguageChanges) {
    const auto catalog = makeCatalog();
    struct Step {
        juce::String code;
        const char* current;
        int revision;
    };
    // Without any German file, and with no file named "EN".
    const Step steps[] = {
        {"fr", "fr", 0},    {"", "fr", 0},   {"   ", "fr", 0}, {"de", "fr", 0},  // cannot load: French, unchanged
        {" en\t", "en", 1},                                                      // trimmed
        {"en", "en", 1},                                                         // selecting English twice counts once
        {"EN", "fr", 2},                                                         // codes are exact: back to French
        {"en", "en", 3},    {"de", "fr", 4},  // from English, a failed language is a change to French
        {"", "fr", 4},
    };
    for (const auto& step : steps) {
        catalog->setLanguage(step.code);
        EXPECT_EQ(catalog->current, step.current) << "after \"" << step.code << "\"";
        EXPECT_EQ(catalog->revision, step.revision) << "after \"" << step.code << "\"";
    }
}

TEST_F(TextCatalogTest, ChoosingALanguageReadsItsFilesAsTheyAreNow) {
    const auto catalog = makeCatalog();
    const juce::File file = writeLanguage("de.json", languageJson("de", "Deutsch", "\"sl.title\": \"Erste\""));
    catalog->setLanguage("de");
    EXPECT_EQ(catalog->text("sl.title"), "Erste");

    file.replaceWithText(languageJson("de", "Deutsch", "\"sl.load\": \"Last\""));
    // Going through French makes the next call a real change of language; the reload at the broken
    // file below chooses German while it is already current.
    catalog->setLanguage("fr");
    catalog->setLanguage("de");
    EXPECT_EQ(catalog->text("sl.load"), "Last");
    // Had the two versions been merged, this would still be "Erste"; the key is gone from the
    // table, so French answers.
    EXPECT_EQ(catalog->text("sl.title"), "Source et charge") << "the second version replaced the whole table";

    // Broken since: the table loaded before stays; removed: still loaded.
    file.replaceWithText("{ not json");
    catalog->setLanguage("de");
    EXPECT_EQ(catalog->text("sl.load"), "Last");
    file.deleteFile();
    catalog->setLanguage("fr");
    catalog->setLanguage("de");
    // A table already in memory is enough to select a language without its file. In the revision
    // test "de" had neither, and French was used.
    EXPECT_EQ(catalog->current, "de");
    EXPECT_EQ(catalog->text("sl.load"), "Last");
}

TEST_F(TextCatalogTest, AFolderFileForEnglishReplacesTheResourceWhenEnglishIsChosen) {
    const auto catalog = makeCatalog();
    // The code inside the JSON decides which language a file supplies; its file name plays no
    // part.
    writeLanguage("mine.json", languageJson("en", "British", "\"sl.title\": \"Source & load\""));
    EXPECT_EQ(catalog->tables.at("en").at("sl.title"), "Source and load") << "not before English is chosen";
    catalog->setLanguage("en");
    EXPECT_EQ(catalog->text("sl.title"), "Source & load");
    EXPECT_EQ(catalog->text("sl.load"), "Charge") << "the file's table replaced the resource's";
    EXPECT_EQ(catalog->names.at("en"), "British");
}

TEST_F(TextCatalogTest, TwoFilesOfOneCodeAreBothReadInListOrder) {
    const auto catalog = makeCatalog();
    writeLanguage("a.json", languageJson("de", "Deutsch A", "\"sl.title\": \"A\""));
    writeLanguage("b.json", languageJson("de", "Deutsch B", "\"sl.title\": \"B\""));
    juce::String lastListed;
    // The test does not assume which file is listed first. It keeps the last German entry, whose
    // table must win: if that is "Deutsch B", the title must be "B".
    for (const auto& info : catalog->listLanguages())
        if (info.code == "de") lastListed = info.name;
    catalog->setLanguage("de");
    EXPECT_EQ(catalog->names.at("de"), lastListed);
    EXPECT_EQ(catalog->text("sl.title"), lastListed.getLastCharacters(1));
}

TEST_F(TextCatalogTest, AFrenchFileCanNeverReplaceFrench) {
    const auto catalog = makeCatalog();
    writeLanguage("fr.json", languageJson("fr", "Faux", "\"sl.title\": \"faux\""));
    // The spaces around the code check that it is trimmed before it is compared with French;
    // otherwise this file could pass as another language.
    writeLanguage("fr2.json", languageJson(" fr ", "Faux", "\"sl.title\": \"faux\""));
    // Takes the JSON text itself, not a path, and reports the refusal by returning false.
    EXPECT_FALSE(catalog->loadLanguageFile(languageJson("fr", "Faux", "\"sl.title\": \"faux\"")));
    catalog->setLanguage("fr");
    EXPECT_EQ(catalog->text("sl.title"), "Source et charge");
    EXPECT_EQ(catalog->tables.count("fr"), 0u);
    EXPECT_EQ(catalog->listLanguages().size(), 2) << "French and English only";
}
