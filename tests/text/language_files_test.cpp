/*
 * Checks which language files the catalogue lists, which it loads, and what it makes of their
 * contents. Folder tests write files first, then build a catalogue and compare its list; others
 * hand JSON text straight to loadLanguageFile(). Being listed and being loadable are separate: a
 * file may appear in the list and still leave the language unchanged when chosen. Such a refusal
 * is read from `current`, which stays at the previous code.
 */
#include "text_test_support.h"

#include "text/UserJson.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <ostream>
#include <vector>

namespace {

// A listed language reduced to what the tests compare. The path is cut down to whether there is
// one, so expected lists need no temporary folder names; the defaulted == lets whole vectors be
// compared.
struct Entry {
    juce::String code, name;
    bool hasFile;
    bool operator==(const Entry&) const = default;
};

std::vector<Entry> entries(const TextCatalog& catalog) {
    std::vector<Entry> list;
    // A default-constructed File stands for no file, as for the built-in French and the English
    // resource.
    for (const auto& info : catalog.listLanguages()) list.push_back({info.code, info.name, info.file != juce::File()});
    return list;
}

// Lies in the namespace of Entry so that GoogleTest finds it; a failed comparison then prints
// "de/Deutsch/file" instead of raw bytes.
std::ostream& operator<<(std::ostream& out, const Entry& e) {
    return out << e.code << "/" << e.name << (e.hasFile ? "/file" : "");
}

// Writes the bytes untouched; writing them as text would encode them first and spoil the encoding
// under test.
void writeBytes(const juce::File& file, const std::vector<unsigned char>& bytes) {
    file.replaceWithData(bytes.data(), bytes.size());
}

// Stops at the first zero byte, so contents that hold one have to be listed byte by byte.
std::vector<unsigned char> bytesOf(const char* text) {
    return std::vector<unsigned char>(text, text + std::strlen(text));
}

}  // namespace

class LanguageFilesTest : public TempHomeTest {};

TEST_F(LanguageFilesTest, WithoutAFolderTheListIsFrenchThenEnglish) {
    const auto catalog = makeCatalog();
    // The literal is split because a hex escape takes every hex digit after it: joined, "\xa7" and
    // the "a" would read as \xa7a, too large for a char. The same split recurs wherever such a
    // letter follows an escape.
    const std::vector<Entry> expected{{"fr",
                                       u8("Fran\xc3\xa7"
                                          "ais"),
                                       false},
                                      {"en", "English", false}};
    EXPECT_EQ(entries(*catalog), expected);

    catalog->setLanguage("en");
    EXPECT_EQ(entries(*catalog).front().name, u8("Fran\xc3\xa7"
                                                 "ais"))
        << "French is named in French";
}

TEST_F(LanguageFilesTest, FolderFilesAreListedOrPassedOverSilently) {
    writeLanguage("de.json", languageJson("  de ", "Deutsch", ""));                       // trimmed code
    writeLanguage("it.json", languageJson("it", "", "\"sl.title\": \"x\""));              // no name: the code
    writeLanguage("nostrings.json", "{\"code\": \"nl\", \"language\": \"Nederlands\"}");  // listed, not loadable
    writeLanguage("mine.json", languageJson("en", "British", ""));  // replaces the resource's entry
    // French stays the built-in one: the first entry expected below has neither this name nor a
    // file.
    writeLanguage("fr.json", languageJson("fr", "Faux", ""));
    writeLanguage("nocode.json", "{\"language\": \"Sans code\", \"strings\": {}}");
    writeLanguage("blank.json", languageJson("   ", "Blanc", ""));
    writeLanguage("array.json", "[\"code\", \"xx\"]");
    writeLanguage("broken.json", "{\"code\": \"yy\", ");
    writeLanguage("empty.json", "");
    writeLanguage("other.txt", languageJson("es", "Espanol", ""));
    // A folder whose name ends in .json is no language file.
    languages.getChildFile("sub.json").createDirectory();
    // Only the folder itself is searched: the valid file one level down must not be listed.
    const juce::File deeper = languages.getChildFile("deeper");
    ASSERT_TRUE(deeper.createDirectory());
    ASSERT_TRUE(deeper.getChildFile("pt.json").replaceWithText(languageJson("pt", "Portugues", "")));

    const auto catalog = makeCatalog();
    std::vector<Entry> listed = entries(*catalog);
    ASSERT_FALSE(listed.empty());
    EXPECT_EQ(listed.front(), (Entry{"fr",
                                     u8("Fran\xc3\xa7"
                                        "ais"),
                                     false}));
    // The place of French is fixed and checked above; what is left is sorted by code before it is
    // compared.
    listed.erase(listed.begin());
    // The folder's order is the system's: compare as a set.
    const std::vector<Entry> expected{
        {"de", "Deutsch", true}, {"en", "British", true}, {"it", "it", true}, {"nl", "Nederlands", true}};
    std::sort(listed.begin(), listed.end(), [](const Entry& a, const Entry& b) { return a.code < b.code; });
    EXPECT_EQ(listed, expected);

    catalog->setLanguage("nl");
    EXPECT_EQ(catalog->current, "fr") << "a file without strings cannot be chosen";
    catalog->setLanguage("de");
    EXPECT_EQ(catalog->current, "de") << "empty strings load";
    // The table of "de" is empty, so the text falls back to the French one.
    EXPECT_EQ(catalog->text("sl.title"), "Source et charge");
}

TEST_F(LanguageFilesTest, LoadingAcceptsOnlyUsableLanguageFiles) {
    const auto catalog = makeCatalog();
    struct Case {
        const char* what;
        juce::String json;
        bool loads;
    };
    const Case cases[] = {
        {"complete", languageJson("de", "Deutsch", "\"sl.title\": \"Quelle\""), true},
        {"empty strings", languageJson("es", "Espanol", ""), true},
        {"not json", "strings", false},
        {"empty text", "", false},
        {"array", "[{\"code\": \"de\"}]", false},
        {"no code", "{\"strings\": {}}", false},
        {"blank code", languageJson(" \t", "x", ""), false},
        {"french", languageJson("fr", "x", ""), false},
        {"no strings", "{\"code\": \"nl\"}", false},
        {"strings not an object", "{\"code\": \"nl\", \"strings\": [\"a\"]}", false},
        {"strings a text", "{\"code\": \"nl\", \"strings\": \"a\"}", false},
    };
    for (const auto& c : cases) {
        // Read again for each case, since all cases share one catalogue and the accepted ones add
        // tables. A refused file must leave no table behind, not even an empty one.
        const auto tablesBefore = catalog->tables.size();
        EXPECT_EQ(catalog->loadLanguageFile(c.json), c.loads) << c.what;
        if (!c.loads) {
            EXPECT_EQ(catalog->tables.size(), tablesBefore) << c.what;
        }
    }
    EXPECT_EQ(catalog->current, "fr") << "loading never changes the language";
    EXPECT_EQ(catalog->revision, 0);
    // The refused array names "de" as well, after the first case loaded it; the text of the first
    // case must still be there.
    EXPECT_EQ(catalog->tables.at("de").at("sl.title"), "Quelle");
    EXPECT_EQ(catalog->names.at("es"), "Espanol");
    EXPECT_EQ(catalog->tables.count("nl"), 0u);
}

// JUCE turns an object into "Object 0x55d4…" (an address), a list into
// "[Array]", a boolean into "1": a code, a name or a text of such a value is
// none, and the French text shows where the window showed those.
TEST_F(LanguageFilesTest, ValuesThatAreNoTextAreNeitherCodeNameNorText) {
    const auto catalog = makeCatalog();
    // Each value is pasted without quotes around it, so that it reaches the reader as an object, a
    // list, a boolean or null and not as a string.
    for (const char* code : {R"({"a": 1})", "[\"de\"]", "true", "null"}) {
        EXPECT_FALSE(catalog->loadLanguageFile(juce::String(R"({"code": )") + code + R"(, "strings": {}})")) << code;
    }
    struct Case {
        const char* name;
        const char* shown;
    };
    const Case names[] = {{R"({"a": 1})", "n1"}, {"[1]", "n2"}, {"false", "n3"}, {"7", "7"}};
    for (const auto& c : names) {
        // `shown` also picks the code. When it starts with "n" the name is expected to be refused
        // and the code to stand in for it: {"a": 1} is loaded as "n1" and named "n1". The number 7
        // does count as text, so it is loaded under "n4" and named "7".
        const juce::String code = c.shown[0] == 'n' ? c.shown : "n4";
        ASSERT_TRUE(
            catalog->loadLanguageFile(R"({"code": ")" + code + R"(", "language": )" + c.name + R"(, "strings": {}})"));
        EXPECT_EQ(catalog->names.at(code), juce::String(c.shown)) << c.name;
    }

    ASSERT_TRUE(catalog->loadLanguageFile(
        R"({"code": "tx", "strings": {"sl.title": {"a": 1}, "project.openTitle": ["x"], "project.saveTitle": true,)"
        R"( "project.errorTitle": null, "about.title": 12, "sl.load": "Charge"}})"));
    // Unusable texts are left out one by one while the file still loads: of six members the number
    // and the string remain. Comparing the whole table shows that the other four keys are absent,
    // not empty.
    const TextTable expected{{"about.title", "12"}, {"sl.load", "Charge"}};
    EXPECT_EQ(catalog->tables.at("tx"), expected);
}

TEST_F(LanguageFilesTest, FilesAreReadInEveryEncodingTheyMayCome) {
    // "Français" as a language name, in each encoding a text editor may save.
    struct Case {
        const char* file;
        std::vector<unsigned char> bytes;
    };
    const char* utf8Json =
        "{\"code\":\"xx\",\"language\":\"Fran\xc3\xa7"
        "ais\",\"strings\":{}}";
    // The single byte 0xe7 followed by "a" is not valid UTF-8, which is how this file can be told
    // from the first one.
    const char* cp1252Json =
        "{\"code\":\"xx\",\"language\":\"Fran\xe7"
        "ais\",\"strings\":{}}";
    std::vector<unsigned char> withBom{0xef, 0xbb, 0xbf};
    const auto utf8 = bytesOf(utf8Json);
    withBom.insert(withBom.end(), utf8.begin(), utf8.end());
    std::vector<unsigned char> utf16le{0xff, 0xfe}, utf16be{0xfe, 0xff};
    for (const unsigned char c : bytesOf(cp1252Json)) {  // Latin-1 bytes are the code points here
        // Each code point is below 256, so its other byte is zero: 0xe7 becomes e7 00 here and 00
        // e7 in the big-endian file.
        utf16le.insert(utf16le.end(), {c, 0});
        utf16be.insert(utf16be.end(), {0, c});
    }
    const Case cases[] = {
        {"utf8.json", utf8},
        {"bom.json", withBom},
        {"le.json", utf16le},
        {"be.json", utf16be},
        {"cp1252.json", bytesOf(cp1252Json)},
    };
    for (const auto& c : cases) {
        // All the files carry the code "xx", so the folder is emptied for each case; a file left
        // over could provide the entry in place of the one under test.
        languages.deleteRecursively();
        languages.createDirectory();
        writeBytes(languages.getChildFile(c.file), c.bytes);
        const auto catalog = makeCatalog();
        const auto listed = entries(*catalog);
        // French, the file's language and English. The assertion also protects the index below.
        ASSERT_EQ(listed.size(), 3u) << c.file;
        EXPECT_EQ(listed[1], (Entry{"xx",
                                    u8("Fran\xc3\xa7"
                                       "ais"),
                                    true}))
            << c.file;
        catalog->setLanguage("xx");
        EXPECT_EQ(catalog->current, "xx") << c.file;
    }
}

TEST_F(LanguageFilesTest, HostileFilesArePassedOverWithoutHarm) {
    // Nesting deep enough to overflow the reader's stack.
    const int depth = 200000;
    juce::String deep = "{\"code\": \"d1\", \"strings\": {}, \"x\": ";
    // The brackets are closed again, so the text is well-formed and its depth is the only reason
    // to refuse it.
    deep += juce::String::repeatedString("[", depth) + juce::String::repeatedString("]", depth) + "}";
    writeLanguage("deep.json", deep);
    // Brackets inside texts are not nesting.
    writeLanguage("brackets.json",
                  languageJson("d2", "[[[{{", "\"sl.title\": \"" + juce::String::repeatedString("[", 500) + "\""));
    // Larger than any language file.
    juce::String huge = languageJson("d3", "Gros", "\"sl.title\": \"x\"");
    // Trailing spaces keep the JSON valid, so that size alone rules the file out.
    huge += juce::String::repeatedString(" ", static_cast<int>(maxUserFileBytes));
    writeLanguage("huge.json", huge);
    // A pipe never ends; a device neither.
    ASSERT_EQ(::mkfifo(languages.getChildFile("pipe.json").getFullPathName().toRawUTF8(), 0600), 0);
    // The link has a language file's name but leads to a device that gives zero bytes without end.
    ASSERT_TRUE(juce::File("/dev/zero").createSymbolicLink(languages.getChildFile("zero.json"), true));
    // Bytes that are no valid text at all, and stray zero bytes.
    writeBytes(languages.getChildFile("noise.json"), {0xc3, 0x28, 0xf0, 0x9f, 0x92, 0xe2, 0x82, 0xff, 0x00, 0xc0});
    writeBytes(languages.getChildFile("zero-inside.json"), {'{', '"', 'c', 'o', 0x00, 'd', 'e', '"', '}'});

    const auto catalog = makeCatalog();
    // Getting this far is part of the test: a reader that waited on the pipe or read the device to
    // its end would never return. The list needs no sorting, since a single file of the folder is
    // expected in it.
    std::vector<Entry> listed = entries(*catalog);
    const std::vector<Entry> expected{{"fr",
                                       u8("Fran\xc3\xa7"
                                          "ais"),
                                       false},
                                      {"d2", "[[[{{", true},
                                      {"en", "English", false}};
    EXPECT_EQ(listed, expected);

    // The same text without a file: the limit on depth has to hold for text handed over directly
    // too.
    EXPECT_FALSE(catalog->loadLanguageFile(deep));
    for (const char* code : {"d1", "d3"}) {
        catalog->setLanguage(code);
        EXPECT_EQ(catalog->current, "fr") << code;
    }
    catalog->setLanguage("d2");
    EXPECT_EQ(catalog->text("sl.title"), juce::String::repeatedString("[", 500));
}

// A character beyond U+FFFF escaped as most tools write it reaches the
// catalogue whole; an escaped half without its pair becomes U+FFFD.
TEST_F(LanguageFilesTest, EscapedSurrogatePairsAreOneCharacter) {
    writeLanguage("emoji.json", languageJson("em", "Emoji", R"("sl.title": "Kit \ud83c\udf9b EQ \udf9b")"));
    const auto catalog = makeCatalog();
    catalog->setLanguage("em");
    EXPECT_EQ(catalog->text("sl.title"),
              "Kit " + juce::String::charToString(0x1F39B) + " EQ " + juce::String::charToString(0xFFFD));
}

TEST_F(LanguageFilesTest, ReadingStopsAtTheSizeLimit) {
    const juce::File file = languages.getChildFile("limit.json");
    languages.createDirectory();
    const juce::String json = languageJson("d4", "Juste", "");
    // The JSON is plain ASCII, so its length in characters is its length in bytes and the padding
    // fills the file exactly to the limit.
    file.replaceWithText(json + juce::String::repeatedString(" ", static_cast<int>(maxUserFileBytes) - json.length()));
    EXPECT_EQ(file.getSize(), maxUserFileBytes);
    EXPECT_TRUE(readUserFileText(file).startsWith(json));
    // One byte more and the whole file reads as empty; it is not cut off at the limit.
    file.appendText(" ");
    EXPECT_TRUE(readUserFileText(file).isEmpty());
    EXPECT_TRUE(readUserFileText(languages).isEmpty()) << "a folder reads as nothing";
    EXPECT_TRUE(readUserFileText(languages.getChildFile("missing.json")).isEmpty());
}
