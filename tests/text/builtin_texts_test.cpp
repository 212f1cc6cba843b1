/*
 * Checks the shipped French and English texts against each other and against a list of keys read
 * from the test data. Keys and placeholders are reduced to sets, so two tables compare in one
 * expectation whatever their order. The French side is the catalogue's built-in table, the English
 * one the table it holds under "en". Two tests build no catalogue: one compares the merged table
 * with its two sources, the other reads the English JSON file itself.
 */
#include "text_test_support.h"

#include <set>
#include <vector>

namespace {

// The keys the program looks up, kept as test data so later code extends it.
std::vector<juce::String> lookedUpKeys() {
    // A list that cannot be read gives no lines and so no keys; the caller has to refuse an empty
    // result, or its loop would pass without checking anything.
    const juce::File list = juce::File(VANTREL_TEST_DATA_DIR).getChildFile("text_keys.txt");
    juce::StringArray lines;
    list.readLines(lines);
    std::vector<juce::String> keys;
    for (const auto& line : lines) {
        const juce::String key = line.trim();
        // Repeated keys are kept here, so that the test can tell a key listed twice by comparing
        // sizes with a set.
        if (key.isNotEmpty() && !key.startsWith("#")) keys.push_back(key);
    }
    return keys;
}

std::set<juce::String> keysOf(const TextTable& table) {
    std::set<juce::String> keys;
    for (const auto& [key, text] : table) keys.insert(key);
    return keys;
}

// A placeholder is "%" and one digit: "%1 of %2, %1" gives {"%1", "%2"}, while a "%" before a
// space or at the end of the text gives none.
std::set<juce::String> placeholdersOf(const juce::String& text) {
    std::set<juce::String> found;
    for (int i = text.indexOfChar('%'); i >= 0; i = text.indexOfChar(i + 1, '%'))
        if (juce::CharacterFunctions::isDigit(text[i + 1])) found.insert(text.substring(i, i + 2));
    return found;
}

}  // namespace

class BuiltinTextsTest : public TempHomeTest {};

TEST_F(BuiltinTextsTest, EveryLookedUpKeyHasFrenchAndEnglishWithTheSamePlaceholders) {
    const auto catalog = makeCatalog();
    ASSERT_EQ(catalog->tables.count("en"), 1u) << "the English resource did not load";
    const TextTable& english = catalog->tables.at("en");
    const std::vector<juce::String> keys = lookedUpKeys();
    ASSERT_FALSE(keys.empty());

    for (const auto& key : keys) {
        SCOPED_TRACE(key);
        const auto fr = catalog->builtin.find(key);
        const auto en = english.find(key);
        // ASSERT rather than EXPECT, since the comparisons below dereference both iterators.
        ASSERT_NE(fr, catalog->builtin.end()) << "no French text";
        ASSERT_NE(en, english.end()) << "no English text";
        EXPECT_EQ(placeholdersOf(fr->second), placeholdersOf(en->second));
        EXPECT_EQ(fr->second.indexOfChar('\n') < 0, en->second.indexOfChar('\n') < 0);
        EXPECT_EQ(juce::StringArray::fromLines(fr->second).size(), juce::StringArray::fromLines(en->second).size());
    }

    // No text without a user, none in one language only.
    const std::set<juce::String> listed(keys.begin(), keys.end());
    // The set has dropped repeats, so a smaller set means a duplicate. The equalities below then
    // work both ways: a key without a text fails, and so does a text whose key is not listed.
    EXPECT_EQ(listed.size(), keys.size()) << "a key is listed twice";
    EXPECT_EQ(keysOf(catalog->builtin), listed);
    EXPECT_EQ(keysOf(english), listed);
    EXPECT_EQ(catalog->names.at("en"), "English");
}

TEST_F(BuiltinTextsTest, BuiltInTableIsTheInterfaceTableAndTheDossierTableMerged) {
    const TextTable& interfaceTexts = builtinFrenchTexts();
    const auto& dossier = dossierTexts();
    // 195 and 61 add up to 256 only while the tables share no key. A text added to one table
    // changes its own count and the total.
    EXPECT_EQ(interfaceTexts.size(), 195u);
    EXPECT_EQ(dossier.size(), 61u);
    EXPECT_EQ(TextCatalog::builtinTexts().size(), 256u);

    for (const auto& [key, text] : dossier) {
        SCOPED_TRACE(key);
        EXPECT_EQ(interfaceTexts.count(juce::String(key)), 0u) << "the two tables share a key";
        EXPECT_EQ(TextCatalog::builtinTexts().at(juce::String(key)), juce::String::fromUTF8(text.c_str()));
    }
    // The dossier's own table is the French text, byte for byte.
    EXPECT_EQ(dossier.at("dossier.input"),
              "ENTR\xc3\x89"
              "E");
}

TEST_F(BuiltinTextsTest, TextsFollowTheTypographyOfEachLanguage) {
    const auto catalog = makeCatalog();
    const TextTable& english = catalog->tables.at("en");
    const juce::String noBreakSpace = u8("\xc2\xa0"), ohmSign = u8("\xe2\x84\xa6");
    const juce::String guillemets = u8("\xc2\xab\xc2\xbb");

    for (const auto& [key, fr] : catalog->builtin) {
        SCOPED_TRACE(key);
        const juce::String& en = english.at(key);
        for (const auto& text : {fr, en}) {
            EXPECT_FALSE(text.contains(noBreakSpace)) << "no-break space";
            EXPECT_FALSE(text.contains(ohmSign)) << "the ohm sign instead of omega";
        }
        EXPECT_FALSE(en.containsAnyOf(guillemets)) << "English quotes with curly quotes";
        // French puts a plain space before the two-part punctuation marks.
        for (int i = 0; i < fr.length(); ++i) {
            // "Gain : 3" passes and "Gain: 3" fails. A mark that opens a text fails too, and so
            // does one between digits, as in "1:2".
            if (juce::String(":;!?").containsChar(fr[i])) {
                EXPECT_TRUE(i > 0 && fr[i - 1] == ' ') << "no space before " << fr.substring(i, i + 1);
            }
        }
    }
    for (const char* unit : {"unit.hz", "unit.khz", "unit.mhz", "unit.db", "unit.degree", "unit.ohm", "unit.kohm",
                             "unit.mohm", "unit.infinite", "dossier.unit.hz", "dossier.unit.khz", "dossier.unit.db"})
        EXPECT_EQ(catalog->builtin.at(unit), english.at(unit)) << unit;
}

TEST_F(BuiltinTextsTest, ShippedEnglishFileListsItsMembersAndKeysInOrder) {
    const juce::File file =
        juce::File(VANTREL_TEST_DATA_DIR).getParentDirectory().getParentDirectory().getChildFile("resources/en.json");
    // A failed parse gives a value without an object, which the assertion below catches. The
    // object keeps its properties in the order of the file, which is what makes the order
    // testable.
    const juce::var document = juce::JSON::parse(file.loadFileAsString());
    auto* object = document.getDynamicObject();
    ASSERT_NE(object, nullptr);
    const auto& members = object->getProperties();
    ASSERT_EQ(members.size(), 3);
    EXPECT_EQ(members.getName(0).toString(), "language");
    EXPECT_EQ(members.getName(1).toString(), "code");
    EXPECT_EQ(members.getName(2).toString(), "strings");

    // Interface keys first, then the dossier's.
    auto* strings = members.getValueAt(2).getDynamicObject();
    ASSERT_NE(strings, nullptr);
    bool inDossierPart = false;
    for (const auto& member : strings->getProperties()) {
        const bool isDossierKey = dossierTexts().count(member.name.toString().toStdString()) > 0;
        EXPECT_TRUE(isDossierKey || !inDossierPart) << member.name.toString() << " after the dossier keys";
        // Once set, the flag stays set: interface, dossier, interface fails at the third key.
        inDossierPart = inDossierPart || isDossierKey;
    }
}
