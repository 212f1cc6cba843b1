/*
 * Checks how the settings are read from JSON, written back, and kept in a file under the user's
 * home. fromJson falls back to the default for each bad value and raises its flag only when the
 * text as a whole is no JSON object; load and save add the file handling around it. Tests that
 * touch the file first create a ScopedHome, because the path is derived from HOME. They cover
 * failing writes, linked files and files that cannot be read, where the earlier contents have to
 * survive.
 */
#include "ui/settings/Prefs.h"

#include "tests/support/file_size_limit.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>

namespace ui {
namespace {

// Points HOME at a fresh temporary folder for one test, so that the real
// user's settings are never read or written.
class ScopedHome {
public:
    ScopedHome() : folder(juce::File::createTempFile("home")) {
        // createTempFile only picks an unused name, so the folder still has to be created.
        folder.createDirectory();
        // The value is copied into a String before setenv runs, since the pointer from getenv may
        // not outlive that change.
        if (const char* old = std::getenv("HOME")) previous = old;
        setenv("HOME", folder.getFullPathName().toRawUTF8(), 1);
    }
    // Restores HOME and removes the folder even when a failed ASSERT leaves the test early.
    ~ScopedHome() {
        setenv("HOME", previous.toRawUTF8(), 1);
        folder.deleteRecursively();
    }
    juce::File folder;

private:
    juce::String previous;
};

TEST(Prefs, BadTextGivesTheDefaults) {
    // Nested deep enough to overflow JUCE's recursive reader, which never sees it.
    const auto deep = juce::String::repeatedString("[", 60000);
    // Valid JSON that is not an object, such as "[]" or 42, counts as unreadable just like empty
    // or cut-off text.
    for (const juce::String& text : {juce::String(), juce::String("[]"), juce::String("not json"),
                                     juce::String("{\"zoom\": "), juce::String("42"), deep}) {
        bool unreadable = false;
        // The message shows at most 20 characters, since the nested text has 60000.
        EXPECT_EQ(Prefs::fromJson(text, &unreadable), Prefs{}) << text.substring(0, 20);
        EXPECT_TRUE(unreadable) << text.substring(0, 20);
    }
    // Starts as true, so the call has to clear the flag, not merely leave it alone.
    bool unreadable = true;
    EXPECT_EQ(Prefs::fromJson("{\"zoom\": \"x\"}", &unreadable), Prefs{});
    EXPECT_FALSE(unreadable) << "a bad value loses only its key";
}

// JUCE writes a character beyond U+FFFF as two escapes; they read back as
// that one character, and a lone half as U+FFFD.
TEST(Prefs, EscapedSurrogatesReadAsOneCharacter) {
    // U+1F39B is written as the pair d83c df9b: less 0x10000 it is 0xF39B, whose upper bits 0x3C
    // are added to 0xD800 and lower ten bits 0x39B to 0xDC00.
    const auto knob = juce::String::charToString(0x1F39B);
    const auto fffd = juce::String::charToString(0xFFFD);
    // The raw strings pass the escapes on to the reader unprocessed. Halves in the wrong order are
    // two lone ones and give two U+FFFD, and a lone half must not swallow the escape after it: the
    // "A" is kept.
    const std::pair<const char*, juce::String> cases[] = {
        {R"(Kit \ud83c\udf9b EQ)", "Kit " + knob + " EQ"},
        {R"(\uD83C\uDF9B)", knob},
        {R"(\ud83c EQ)", fffd + " EQ"},
        {R"(\udf9b\ud83c)", fffd + fffd},
        {R"(\ud83c\u0041)", fffd + "A"},
        {R"(\\ud83c)", "\\ud83c"},  // an escaped backslash, then letters
    };
    for (const auto& [escaped, text] : cases)
        EXPECT_EQ(Prefs::fromJson(juce::String(R"({"user": {"author": ")") + escaped + "\"}}").author, text) << escaped;

    Prefs p;
    p.company = "Studio " + knob;
    // Makes sure the round trip below really goes through the pair of escapes and not through raw
    // UTF-8.
    ASSERT_TRUE(p.toJson().contains("\\ud83c")) << "written as two escapes";
    EXPECT_EQ(Prefs::fromJson(p.toJson()), p);
}

TEST(Prefs, EachKeyIsValidatedOnItsOwn) {
    struct Case {
        const char* json;
        std::function<bool(const Prefs&)> holds;
    };
    // A value that is not accepted gives that key's default and is not moved to the nearest valid
    // one: a share of 0.05 or 0.95 becomes 0.45, and a width of 399 becomes 1280 while the height
    // of 300 beside it is kept. Numbers written as strings are read, as is "E 6" with its blank.
    // With all three views off, the response is shown, so at least one view remains.
    const Case cases[] = {
        {R"({"zoom": 110})", [](const Prefs& p) { return p.zoom == 100; }},
        {R"({"zoom": "125"})", [](const Prefs& p) { return p.zoom == 125; }},
        {R"({"zoom": 1e300})", [](const Prefs& p) { return p.zoom == 100; }},
        {R"({"palette": "Ambre"})", [](const Prefs& p) { return p.palette == 0; }},
        {R"({"palette": "ambre"})", [](const Prefs& p) { return p.palette == 1; }},
        {R"({"series": {"resistors": "E24x"}})", [](const Prefs& p) { return p.resistors == 24; }},
        {R"({"series": {"resistors": "E96"}})", [](const Prefs& p) { return p.resistors == 96; }},
        {R"({"series": {"resistors": "e12"}})", [](const Prefs& p) { return p.resistors == 24; }},
        {R"({"series": {"resistors": "E192"}})", [](const Prefs& p) { return p.resistors == 24; }},
        {R"({"series": {"capacitors": "E 6"}})", [](const Prefs& p) { return p.capacitors == 6; }},
        {R"({"series": {"inductors": "libre"}})", [](const Prefs& p) { return p.inductors == 0; }},
        {R"({"series": {"inductors": "E12"}})", [](const Prefs& p) { return p.inductors == 12; }},
        {R"({"views": {"controls": false, "response": false, "schematic": false}})",
         [](const Prefs& p) { return p.showResponse && !p.showControls && !p.showSchematic; }},
        {R"({"schematicShare": 0.05})", [](const Prefs& p) { return p.schematicShare == 0.45f; }},
        {R"({"schematicShare": 0.95})", [](const Prefs& p) { return p.schematicShare == 0.45f; }},
        {R"({"schematicShare": 0.5})", [](const Prefs& p) { return p.schematicShare == 0.5f; }},
        {R"({"width": 399, "height": 300})", [](const Prefs& p) { return p.width == 1280 && p.height == 300; }},
        {R"({"user": "text"})", [](const Prefs& p) { return p.author.isEmpty() && p.contact.isEmpty(); }},
        // No "Object 0x55d4…" or "[Array]" in the title blocks.
        {R"({"user": {"author": {"a": 1}, "company": ["b"], "contact": 5}})",
         [](const Prefs& p) { return p.author.isEmpty() && p.company.isEmpty() && p.contact == "5"; }},
        {R"({"language": ""})", [](const Prefs& p) { return p.language == "fr"; }},
        {R"({"language": 12})", [](const Prefs& p) { return p.language == "fr"; }},
        {R"({"layers": {"phase": true}, "showStored": true})",
         [](const Prefs& p) { return p.phase && p.curve && p.showStored; }},
    };
    for (const auto& c : cases) EXPECT_TRUE(c.holds(Prefs::fromJson(c.json))) << c.json;

    // A user text that is too long is cut to its first 200 characters, not dropped.
    const auto longAuthor = juce::String::repeatedString("a", 250);
    const auto p = Prefs::fromJson(R"({"user": {"author": ")" + longAuthor + R"("}})");
    EXPECT_EQ(p.author, longAuthor.substring(0, 200));
}

// Digits beyond what the framework's reader gathers (a 64-bit whole part, an
// int exponent) wrapped round to plausible values: each case below read as
// the value in its comment. Such a number is no number; the rest is read.
TEST(Prefs, NumbersTooLongForTheReaderAreNoNumbers) {
    // The lambdas below capture this by reference, so it has to be declared before the table and
    // outlive it.
    const Prefs defaults;
    struct Case {
        const char* member;
        std::function<bool(const Prefs&)> holds;
    };
    // The numbers are built around the wrap: 18446744073709552616 is 2^64 + 1000, so a 64-bit
    // reader arrives at 1000. Likewise 4294967298 is 2^32 + 2, which turns 1.25e4294967298 into
    // 1.25e2 = 125, and 5e-4294967297 would become 5e-1 = 0.5. Such results pass the range checks,
    // so the length must be caught before the number is converted. The same digits as an author's
    // name are text and stay whole.
    const Case cases[] = {
        {R"("width": 18446744073709552616)", [&](const Prefs& p) { return p.width == defaults.width; }},    // 1000
        {R"("width": - 18446744073709550616)", [&](const Prefs& p) { return p.width == defaults.width; }},  // 1000
        {R"("height": 18446744073709552616.5e0)", [&](const Prefs& p) { return p.height == defaults.height; }},
        {R"("zoom": 1.25e4294967298)", [&](const Prefs& p) { return p.zoom == defaults.zoom; }},    // 125
        {R"("zoom": "1.25e4294967298")", [&](const Prefs& p) { return p.zoom == defaults.zoom; }},  // 125
        {R"("schematicShare": 5e-4294967297)",
         [&](const Prefs& p) { return p.schematicShare == defaults.schematicShare; }},
        {R"("schematicShare": " 5e-4294967297")",
         [&](const Prefs& p) { return p.schematicShare == defaults.schematicShare; }},
        // As long as the reader takes, and leading zeros that add nothing: read.
        {R"("width": 1000.0000000000000000000000001)", [](const Prefs& p) { return p.width == 1000; }},
        {R"("width": 000000000000000000000001000)", [](const Prefs& p) { return p.width == 1000; }},
        {R"("height": 1e0000000000000003)", [](const Prefs& p) { return p.height == 1000; }},
        {R"("zoom": "125e-000000000000000")", [](const Prefs& p) { return p.zoom == 125; }},
        {R"("user": {"author": "18446744073709552616"})",
         [](const Prefs& p) { return p.author == "18446744073709552616"; }},
    };
    for (const auto& c : cases) {
        // The palette is placed after the tested member, so reading it as 1 shows that the rest of
        // the object was still read.
        const auto p = Prefs::fromJson(juce::String("{") + c.member + R"(, "palette": "ambre"})");
        EXPECT_TRUE(c.holds(p)) << c.member;
        EXPECT_EQ(p.palette, 1) << c.member;
    }
}

TEST(Prefs, WrittenTextReadsBackEqual) {
    // The values are chosen away from the defaults, such as 96 for resistors where the default is
    // 24, so a key lost in writing would come back different.
    Prefs p;
    p.palette = 1;
    p.language = "en";
    p.phase = true;
    p.author = juce::String::fromUTF8("Éloïse Marchand");
    p.zoom = 150;
    p.scaleDb = 24;
    p.width = 1600;
    p.showSchematic = true;
    p.schematicShare = 0.6f;
    p.resistors = 96;
    p.capacitors = 6;
    p.inductors = 12;
    const auto text = p.toJson();
    EXPECT_EQ(Prefs::fromJson(text), p);
    // A series is held as a number but written by name: 12 becomes "E12".
    EXPECT_TRUE(text.contains("\"inductors\": \"E12\""));
    EXPECT_TRUE(text.indexOf("\"format\"") < text.indexOf("\"palette\"")) << "keys keep their insertion order";
}

TEST(Prefs, SeriesNumbersBecomeAChoice) {
    using vntl::PreferredSeries;
    struct Case {
        int resistors, capacitors, inductors;
        PreferredSeries r, c, l;
    };
    // The last row holds numbers that name no offered series; they fall back to E24, E12 and free,
    // the same choices as in the first row.
    const Case cases[] = {
        {24, 12, 0, PreferredSeries::E24, PreferredSeries::E12, PreferredSeries::Free},
        {48, 6, 12, PreferredSeries::E48, PreferredSeries::E6, PreferredSeries::E12},
        {96, 24, 0, PreferredSeries::E96, PreferredSeries::E24, PreferredSeries::Free},
        {10, 7, 11, PreferredSeries::E24, PreferredSeries::E12, PreferredSeries::Free},
    };
    for (const auto& c : cases) {
        Prefs p;
        p.resistors = c.resistors;
        p.capacitors = c.capacitors;
        p.inductors = c.inductors;
        const auto choice = p.seriesChoice();
        EXPECT_EQ(choice.resistors, c.r);
        EXPECT_EQ(choice.capacitors, c.c);
        EXPECT_EQ(choice.inductors, c.l);
        // Potentiometers come out as the usual values in every row, whatever the other three
        // numbers are.
        EXPECT_EQ(choice.potentiometers, PreferredSeries::Usual);
    }
}

TEST(Prefs, FileLivesUnderTheUserConfigurationFolder) {
    // Has to exist before the first use of filePath, load or save, which would otherwise work on
    // the real home.
    ScopedHome home;
    EXPECT_EQ(Prefs::filePath(), home.folder.getChildFile(".config/Studio Corvath/VNTL.settings"));
    EXPECT_EQ(Prefs::load(), Prefs{});

    Prefs p;
    p.zoom = 125;
    p.company = "Corvath";
    // The fresh home has no .config folder yet, so a successful save has created the folders as
    // well.
    ASSERT_TRUE(p.save());
    EXPECT_EQ(Prefs::load(), p);
    // JUCE's text writing defaults to CR LF line ends; the settings file uses plain LF.
    EXPECT_FALSE(Prefs::filePath().loadFileAsString().containsChar('\r'));
}

// A file the settings cannot be read from gives the defaults, says so, and is
// left as it is.
TEST(Prefs, AnUnreadableFileIsToldAndLeftAlone) {
    ScopedHome home;
    bool unreadable = true;
    EXPECT_EQ(Prefs::load(&unreadable), Prefs{});
    EXPECT_FALSE(unreadable) << "no file is no fault";

    const auto deep = juce::String::repeatedString("[", 60000);
    // save has not run in this home, so the folder for the hand-written file must be made first.
    ASSERT_TRUE(Prefs::filePath().getParentDirectory().createDirectory());
    ASSERT_TRUE(Prefs::filePath().replaceWithText(deep));
    EXPECT_EQ(Prefs::load(&unreadable), Prefs{});
    EXPECT_TRUE(unreadable);
    EXPECT_EQ(Prefs::filePath().loadFileAsString(), deep);
}

TEST(Prefs, AShortWriteNeverReplacesTheSettings) {
    ScopedHome home;
    Prefs kept;
    kept.zoom = 150;
    ASSERT_TRUE(kept.save());
    {
        // Declared in a block of its own so that the limit ends before the settings are read
        // again.
        const test::FileSizeLimit full(100);  // the settings text is longer
        Prefs other;
        other.zoom = 125;
        EXPECT_FALSE(other.save());
    }
    // The zoom is still 150: neither the 125 of the failed save nor a cut-off text has reached the
    // file.
    EXPECT_EQ(Prefs::load(), kept);
}

// Settings kept elsewhere behind a symbolic link (as a user's managed
// configuration is) are written there, the link kept, the file's permissions
// too. Before, the link was replaced by a file readable by all.
TEST(Prefs, ASettingsFileBehindALinkIsWrittenWhereItLives) {
    ScopedHome home;
    const auto real = home.folder.getChildFile("dotfiles/VNTL.settings");
    ASSERT_TRUE(real.getParentDirectory().createDirectory());
    ASSERT_TRUE(real.replaceWithText("{}"));
    // Gives the file a mode open to its owner alone, which a file newly created under the usual
    // umask would not have.
    ASSERT_EQ(chmod(real.getFullPathName().toRawUTF8(), 0600), 0);
    ASSERT_TRUE(Prefs::filePath().getParentDirectory().createDirectory());
    // Called on the target, with the place of the link as argument: the settings path becomes the
    // link and points to the file in dotfiles.
    ASSERT_TRUE(real.createSymbolicLink(Prefs::filePath(), true));

    Prefs p;
    p.zoom = 150;
    ASSERT_TRUE(p.save());
    EXPECT_TRUE(Prefs::filePath().isSymbolicLink());
    // Read through the real path, not through the link, to prove that the text arrived in the
    // linked file.
    EXPECT_EQ(Prefs::fromJson(real.loadFileAsString()), p);
    struct stat status {};
    ASSERT_EQ(stat(real.getFullPathName().toRawUTF8(), &status), 0);
    // The mask drops the file type bits that st_mode also holds and leaves the permission bits.
    EXPECT_EQ(status.st_mode & 07777, 0600u);
}

TEST(Prefs, UnwritableFolderFailsAndKeepsNothingHalfDone) {
    ScopedHome home;
    // A file where the folder should be: the folder cannot be created.
    home.folder.getChildFile(".config").replaceWithText("in the way");
    // A folder that cannot be created is reported through the return value, and loading afterwards
    // still gives the defaults.
    EXPECT_FALSE(Prefs{}.save());
    EXPECT_EQ(Prefs::load(), Prefs{});
}

}  // namespace
}  // namespace ui
