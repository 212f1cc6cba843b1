/*
 * Checks the page writer that lays out a PDF dossier, both by the values it returns and by what
 * other programs find in the saved document. A writer first gets its six fonts from
 * createDossierDocument, then a page from newPage, and after that it can measure, wrap and draw;
 * saving comes last, once all drawing is done. Some tests read the writer's fields straight away,
 * while others save the document and look at its words, page content, structure or rendered
 * pixels. Positions are in points, with y growing downwards from the top of the page.
 */
#include "dossier/pdf_writer.h"

#include "dossier/dossier_text.h"
#include "pdf_test_support.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <limits>
#include <sstream>

namespace vntl {
namespace {

using namespace pdfcheck;
namespace fs = std::filesystem;

// A document with the six fonts read from their files and one portrait page.
class PdfWriterPage : public ::testing::Test {
protected:
    // A failed ASSERT in SetUp keeps the test body from running, so the tests below can count on
    // loaded fonts and a current page without checking for them.
    void SetUp() override {
        std::string error;
        ASSERT_TRUE(createDossierDocument(writer, fontFiles(), error)) << error;
        ASSERT_TRUE(writer.newPage(false));
    }

    // Google Test builds a new fixture for each test, so pages, font state and the error code do
    // not carry over from one test to the next.
    PdfPageWriter writer;
};

TEST_F(PdfWriterPage, WrapCutsLinesAndFillsWords) {
    struct Case {
        const char* text;
        double maxWidth;
        std::vector<std::string> lines;
    };
    // At 6 points a character, a width of 40 holds six characters (36 points) and not seven (42).
    // The 25 letters of the long word thus give four lines of six and a "t", and "court" cannot
    // join it, since "t court" is again seven characters. In the last case "R1 4,7" would fit as
    // well, so a break at the no-break space would show up as a different first line.
    const Case cases[] = {
        {"", 500, {}},
        {"a\n\nb", 500, {"a", "", "b"}},
        {"a\n", 500, {"a"}},  // a final line break adds no line
        {"  deux \t  mots ", 500, {"deux mots"}},
        // Every line break a text may hold breaks the line: a lone carriage
        // return, the line and paragraph separators (they ran words together).
        {"un\rdeux\r\ntrois\xE2\x80\xA8quatre\xE2\x80\xA9"
         "cinq",
         500,
         {"un", "deux", "trois", "quatre", "cinq"}},
        {"mots\r ", 500, {"mots", ""}},
        {" \t\n", 500, {""}},  // a blank line stays one empty line
        // Courier Prime at 10 points: 6 points a character. A word wider than
        // the line is broken between characters, as many a line as fit.
        {"anticonstitutionnellement court", 40, {"antico", "nstitu", "tionne", "llemen", "t", "court"}},
        {"Ok \xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9", 13, {"Ok", "\xC3\xA9\xC3\xA9", "\xC3\xA9\xC3\xA9", "\xC3\xA9"}},
        {"ab", 1, {"a", "b"}},                              // one character a line at least
        {"R1 4,7\xC2\xA0kΩ", 40, {"R1", "4,7\xC2\xA0kΩ"}},  // a no-break space holds a value to its unit
    };
    for (const auto& c : cases) EXPECT_EQ(writer.wrap(fontCourier, 10, c.text, c.maxWidth), c.lines) << c.text;

    // The width halfway between one word and both holds the first word but not the pair, which
    // forces one break. At 6 points a character these are 42 and 84 points, so the line is 63
    // wide.
    const double first = writer.textWidth(fontCourier, 10, "premier", 0);
    const double both = writer.textWidth(fontCourier, 10, "premier second", 0);
    EXPECT_EQ(writer.wrap(fontCourier, 10, "premier second", (first + both) / 2),
              (std::vector<std::string>{"premier", "second"}));
    // A text exactly as wide as the line still fits: the comparison must not demand spare room.
    EXPECT_EQ(writer.wrap(fontCourier, 10, "premier second", both), (std::vector<std::string>{"premier second"}));
}

TEST_F(PdfWriterPage, WrappedParagraphKeepsEveryWordWithinTheWidth) {
    // A long text from the dossier itself, with its real accents, line breaks and punctuation. At
    // 300 points a line holds 50 Courier characters.
    const std::string paragraph = dossierTextWith({}, "dossier.notes.general", "12,0");
    const double maxWidth = 300;
    const auto lines = writer.wrap(fontCourier, 10, paragraph, maxWidth);
    // Guards against a missing or short text, with which the checks below would pass without
    // having tested much.
    ASSERT_GT(lines.size(), 10u);

    // Builds the reference: the same words with one space between them, whatever blanks or line
    // breaks stood there. A no-break space is not a separator for the stream, so a value and its
    // unit stay one word here as they do in wrap.
    std::istringstream original(replaceAll(paragraph, "\n", " "));
    std::string word, rewrapped;
    while (original >> word) rewrapped += (rewrapped.empty() ? "" : " ") + word;
    std::string joined;
    for (const auto& line : lines) {
        EXPECT_LE(writer.textWidth(fontCourier, 10, line, 0), maxWidth) << line;
        // An empty line adds neither text nor space, so paragraph breaks leave no double space. A
        // word lost, repeated or cut in two by wrap would make the joined text differ from the
        // reference.
        joined += (joined.empty() || line.empty() ? "" : " ") + line;
    }
    EXPECT_EQ(joined, rewrapped);
}

// Narrow columns shorten their texts: the longest start that fits with "…",
// never cut inside a character, with no blank left before the "…".
TEST_F(PdfWriterPage, FitTextKeepsTheLongestStartThatFits) {
    const std::string ellipsis = "\xE2\x80\xA6";
    // The limits are measured with the writer itself, so the cases depend on how many characters
    // fit and not on figures typed in by hand.
    auto width = [&](const std::string& text) { return writer.textWidth(fontCourier, 8, text, 0); };
    struct Case {
        std::string text;
        double maxWidth;
        std::string fitted;
    };
    // In the second case there is room for 16 characters. With one taken by the ellipsis, 15 are
    // left, "Réglage numéro " with its final blank, and that blank is dropped. One extra point in
    // the third case is less than a character (4.8 points at size 8), so nothing more fits. When
    // not even the ellipsis fits, the result is empty.
    const Case cases[] = {
        {"Réglage numéro 10", width("Réglage numéro 10"), "Réglage numéro 10"},
        {"Réglage numéro 10", width("Réglage numéro 1"), "Réglage numéro" + ellipsis},
        {"Réglage numéro 10", width("Régl" + ellipsis) + 1, "Régl" + ellipsis},
        {"éééé", width("é" + ellipsis), "é" + ellipsis},
        {"abc", width(ellipsis), ellipsis},
        {"abc", width(ellipsis) / 2, ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(writer.fitText(fontCourier, 8, c.text, c.maxWidth), c.fitted) << c.text << " in " << c.maxWidth;
}

// A stray lead byte reaches the page as U+FFFD, and the character after it
// stays: libharu alone would write "Kit \xC3 EQ" as "Kit àEQ".
TEST_F(PdfWriterPage, InvalidUtf8IsWrittenAsReplacementCharacters) {
    // 0xC3 announces a two-byte character, but a space follows. Joined blindly, the low bits of
    // the two bytes give 0xC0 + 0x20 = 0xE0, which is "à", and the space is swallowed. The three
    // separate words expected below show that it survives.
    writer.text(fontJost, 12, 56, 100, "Kit \xC3 EQ", alignLeft, 0, 0);
    const auto words = pdfWords(savedPdf(writer, "invalid.pdf")).at(0).words;
    std::vector<std::string> texts;
    for (const auto& word : words) texts.push_back(word.text);
    EXPECT_EQ(texts, (std::vector<std::string>{"Kit", "\xEF\xBF\xBD", "EQ"}));
}

TEST_F(PdfWriterPage, WidthsCountCharactersNotBytes) {
    // Courier Prime is monospaced: an accented word is as wide as any other of its length.
    const double plain = writer.textWidth(fontCourier, 10, "Regle", 0);
    // "Réglé" has five characters in seven bytes; counted by bytes it would come out two
    // characters too wide.
    EXPECT_NEAR(writer.textWidth(fontCourier, 10, "Réglé", 0), plain, 1e-6);
    // Spacing is added after every character, the last one included: five times 1.5 makes 7.5
    // points, not the 6 of the four gaps between letters. Alignment relies on the same measure.
    EXPECT_NEAR(writer.textWidth(fontCourier, 10, "Réglé", 1.5), plain + 5 * 1.5, 1e-6);
    EXPECT_NEAR(writer.textWidth(fontCourier, 20, "Regle", 0), 2 * plain, 1e-6);
    EXPECT_EQ(writer.textWidth(fontCourier, 10, "", 0), 0.0);
}

// Each case spoils one font and expects three things: creation fails, the message names the
// culprit, and loading stopped at that slot. Sources may hold paths or font bytes, and the wording
// differs between the two.
TEST(PdfWriter, FontErrors) {
    const std::string truncated = scratchPath("truncated.ttf");
    const std::string notAFont = scratchPath("words.ttf");
    const std::string bold = readBytes(fontPath(fontCourierBold));
    std::ofstream(truncated, std::ios::binary) << bold.substr(0, 30000);  // its tables run past the end
    std::ofstream(notAFont, std::ios::binary) << "pas une police, juste quelques mots";
    // Just the four signature bytes change and the length stays the same, so the refusal comes
    // from the announced format and not from damaged tables.
    std::string cff = readBytes(fontPath(fontJost));
    cff.replace(0, 4, "OTTO");  // announces CFF outlines, which libharu cannot embed

    struct Case {
        const char* name;
        DossierFontSources sources;
        int failingSlot;
        std::string message;
    };
    std::vector<Case> cases;
    cases.push_back({"missing file", fontFiles(), 2, "police introuvable : /nonexistent/IBMPlexMono.ttf"});
    cases.back().sources.paths[2] = "/nonexistent/IBMPlexMono.ttf";
    // Bytes in memory count when all six are there. With five, the writer turns to the paths,
    // which are empty here, so slot 0 fails and the message ends with no file name.
    cases.push_back({"five fonts in memory: the paths are used", fontData(), 0, "police introuvable : "});
    cases.back().sources.data.pop_back();
    cases.push_back({"truncated file", fontFiles(), 5, "police illisible : " + truncated});
    cases.back().sources.paths[5] = truncated;
    cases.push_back({"not a font", fontFiles(), 0, "police illisible : " + notAFont});
    cases.back().sources.paths[0] = notAFont;
    // A pipe blocked the dossier for ever, /dev/zero filled the memory.
    const std::string pipe = scratchPath("pipe.ttf");
    const std::string zero = scratchPath("zero.ttf");
    const std::string folder = scratchPath("folder.ttf");
    // Leftovers from an earlier run must go first: mkfifo and create_symlink both fail when the
    // name is already taken. The folder may stay, as create_directories accepts an existing one.
    fs::remove(pipe);
    fs::remove(zero);
    fs::create_directories(folder);
    ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
    // The name is a symbolic link, so the check has to look at what the link leads to; the device
    // behind it has no end to read up to.
    fs::create_symlink("/dev/zero", zero);
    const std::string notPlain = " (ce n'est pas un fichier ordinaire)";
    cases.push_back({"pipe", fontFiles(), 1, "police illisible : " + pipe + notPlain});
    cases.back().sources.paths[1] = pipe;
    cases.push_back({"endless device", fontFiles(), 3, "police illisible : " + zero + notPlain});
    cases.back().sources.paths[3] = zero;
    cases.push_back({"folder", fontFiles(), 4, "police illisible : " + folder + " (c'est un dossier)"});
    cases.back().sources.paths[4] = folder;
    // Fonts in memory have no file name, so the message gives their rank counted from one: slot 5
    // is "6e" and slot 0 is "1e".
    cases.push_back({"sixth in memory truncated", fontData(), 5, "police illisible, la 6e en mémoire"});
    cases.back().sources.data[5] = bold.substr(0, 30000);
    cases.push_back({"first in memory not TrueType", fontData(), 0, "police illisible, la 1e en mémoire"});
    cases.back().sources.data[0] = cff;

    for (const auto& c : cases) {
        // A new writer for each case, so that fonts loaded by the case before cannot be mistaken
        // for this one's.
        PdfPageWriter writer;
        std::string error;
        EXPECT_FALSE(createDossierDocument(writer, c.sources, error)) << c.name;
        EXPECT_EQ(error, c.message) << c.name;
        for (int slot = 0; slot < dossierFontCount; ++slot)  // the fonts after the failing one are not tried
            EXPECT_EQ(writer.fonts[static_cast<std::size_t>(slot)] != nullptr, slot < c.failingSlot) << c.name;
    }
}

// Paths that lead nowhere show which source is used: opening any of them would make creation fail.
TEST(PdfWriter, FontsInMemoryNeverOpenThePaths) {
    auto sources = fontData();
    for (auto& path : sources.paths) path = "/nonexistent/font.ttf";
    PdfPageWriter writer;
    std::string error;
    EXPECT_TRUE(createDossierDocument(writer, sources, error)) << error;
    EXPECT_EQ(writer.errorCode, 0u);
}

// Fonts held in memory reach libharu through files of their own, readable by
// this user only, which must outlive the document (libharu reads them again
// when saving) and no more.
TEST(PdfWriter, MemoryFontFilesArePrivateAndRemoved) {
    // A folder emptied beforehand and named by TMPDIR lets the test count exactly the files the
    // writer makes.
    const std::string folder = scratchPath("tmp");
    fs::remove_all(folder);
    fs::create_directories(folder);
    const char* previous = std::getenv("TMPDIR");
    // The value is copied because setenv may invalidate the pointer that getenv returned. From
    // then on the pointer serves just to tell whether the variable was set.
    const std::string saved = previous != nullptr ? previous : "";
    setenv("TMPDIR", folder.c_str(), 1);

    // Opens the folder anew at each call, since the count has to reflect files that appear and
    // vanish between calls.
    auto fileCount = [&] { return std::distance(fs::directory_iterator(folder), fs::directory_iterator()); };
    {
        // The inner block ends the writer's life before the next count, which is how removal by
        // its destructor is observed.
        PdfPageWriter writer;
        std::string error;
        ASSERT_TRUE(createDossierDocument(writer, fontData(), error)) << error;
        EXPECT_EQ(fileCount(), dossierFontCount);
        for (const auto& entry : fs::directory_iterator(folder))
            EXPECT_EQ(entry.status().permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);
    }
    EXPECT_EQ(fileCount(), 0);
    {
        auto sources = fontData();
        // Slots 0 to 2 are accepted before slot 3 is refused. Their three files remain while the
        // writer exists, even though creation failed, and go when it is destroyed.
        sources.data[3] = "pas une police";
        PdfPageWriter writer;
        std::string error;
        EXPECT_FALSE(createDossierDocument(writer, sources, error));
        EXPECT_EQ(fileCount(), 3);
    }
    EXPECT_EQ(fileCount(), 0);

    // A variable that did not exist is removed again rather than set to an empty string, which
    // other code could tell apart.
    if (previous != nullptr)
        setenv("TMPDIR", saved.c_str(), 1);
    else
        unsetenv("TMPDIR");
}

// A small document as a reader's software sees it: sound structure, the six
// fonts embedded with a Unicode map, every text extractable as written.
TEST(PdfWriter, DocumentReadsBackFromOutside) {
    PdfPageWriter writer;
    std::string error;
    ASSERT_TRUE(createDossierDocument(writer, fontData(), error)) << error;
    ASSERT_TRUE(writer.newPage(false));
    // heading returns the y where the content below may start, here 40 points under the 56 it was
    // given.
    EXPECT_EQ(writer.heading("Liste des composants", 56), 96);
    // One line for each font slot, in slot order, with the accents, signs and special spaces that
    // the font has to carry and map back to Unicode.
    const std::string lines[dossierFontCount] = {
        "Égaliseur passif à trois bandes",
        "VANTREL Réglages mémorisés",
        "R1 4,7\xE2\x80\xAFkΩ −12 dB",
        "ENTRÉE SORTIE « Qté »",
        "4,7\xC2\xA0kΩ · hors série (E24) … 100\xC2\xA0µF",
        "Notes de montage — 48 V",
    };
    // Rows 24 points apart, from 130 to 250, leave the coloured text at 300 and the rule at 320
    // clear of them.
    for (int slot = 0; slot < dossierFontCount; ++slot)
        writer.text(slot, 11, 56, 130 + 24 * slot, lines[slot], alignLeft, 0.0, 0.0);
    const double orange[3] = {0.82, 0.40, 0.05};
    writer.colouredText(fontCourier, 8.5, 56, 300, "Grave  (0\xC2\xA0% à 100\xC2\xA0%)", alignLeft, orange, 0.0);
    writer.rule(56, 320, writer.width - 56, 320, 0.5, 0.3);
    ASSERT_TRUE(writer.newPage(true));
    writer.text(fontCourier, 7.5, writer.width - 28, writer.height - 20, "page 2 / 2", alignRight, 0.35, 0.0);
    EXPECT_EQ(writer.errorCode, 0u);
    EXPECT_EQ(writer.landscape, (std::vector<bool>{false, true}));
    const std::string pdf = savedPdf(writer, "document.pdf");

    const auto check = runTool(std::string(VANTREL_QPDF) + " --check " + quoted(pdf));
    EXPECT_EQ(check.status, 0) << check.output;

    const auto fonts = runTool(std::string(VANTREL_PDFFONTS) + " " + quoted(pdf));
    ASSERT_EQ(fonts.status, 0) << fonts.output;
    // An embedded subset is named by a tag, a plus sign and the font's name, and the tag can vary;
    // the search therefore starts at the plus sign.
    for (const char* name : {"+Jost-Regular ", "+Jost-Medium ", "+IBMPlexMono-Regular ", "+IBMPlexMono-Medium ",
                             "+CourierPrime-Regular ", "+CourierPrime-Bold"}) {
        const auto at = fonts.output.find(name);
        ASSERT_NE(at, std::string::npos) << name << "\n" << fonts.output;
        // Keeps just this font's row of the table, so that another font's "yes yes yes" cannot
        // satisfy the check.
        const std::string line = fonts.output.substr(at, fonts.output.find('\n', at) - at);
        EXPECT_NE(line.find(" yes yes yes "), std::string::npos) << "embedded, subset, Unicode map: " << line;
    }

    const auto text = runTool(std::string(VANTREL_PDFTOTEXT) + " -enc UTF-8 " + quoted(pdf) + " -");
    EXPECT_EQ(text.status, 0);
    EXPECT_EQ(text.output.find("Syntax"), std::string::npos) << text.output;  // no complaint about a map
    EXPECT_NE(text.output.find("Liste des composants"), std::string::npos) << text.output;
    for (int slot = 0; slot < dossierFontCount; ++slot) {
        // The ohm sign as the font carries it; pdftotext writes no-break spaces as plain ones.
        const std::string expected = replaceAll(fontSafeText(lines[slot], slot), "\xC2\xA0", " ");
        EXPECT_NE(text.output.find(expected), std::string::npos) << expected << "\n" << text.output;
    }
    EXPECT_NE(text.output.find("page 2 / 2"), std::string::npos);

    // Asking for a page range makes pdfinfo print a size for each page, which shows that the
    // second one is turned.
    const auto info = runTool(std::string(VANTREL_PDFINFO) + " -f 1 -l 2 " + quoted(pdf));
    EXPECT_NE(info.output.find("Creator:         Vantrel\n"), std::string::npos) << info.output;
    // The version is asked of the library, so that the check holds when libharu is upgraded.
    EXPECT_NE(info.output.find(std::string("Producer:        Vantrel, libHaru ") + HPDF_GetVersion() + "\n"),
              std::string::npos)
        << info.output;
    // A4 is 210 by 297 mm, and at 72 points to 25.4 mm that is 595.276 by 841.89; landscape swaps
    // the two.
    EXPECT_NE(info.output.find("Page    1 size:  595.276 x 841.89 pts (A4)"), std::string::npos) << info.output;
    EXPECT_NE(info.output.find("Page    2 size:  841.89 x 595.276 pts (A4)"), std::string::npos) << info.output;
}

TEST_F(PdfWriterPage, TextsAlignOnTheirXAndSitOnTheirBaseline) {
    const double size = 12;
    writer.text(fontJost, size, 100, 200, "Gauche", alignLeft, 0, 0);
    writer.text(fontJost, size, 300, 260, "Centre", alignCentre, 0, 0);
    writer.text(fontJost, size, 500, 320, "Droite", alignRight, 0, 2.0);
    const double centreWidth = writer.textWidth(fontJost, size, "Centre", 0);
    // The spacing must be the one used for drawing: six characters at 2.0 add 12 points, and
    // without them the expected left edge would lie 12 points too far right. As the last 2 points
    // are blank, the left edge is the one to check.
    const double rightWidth = writer.textWidth(fontJost, size, "Droite", 2.0);
    const auto pages = pdfWords(savedPdf(writer, "aligned.pdf"));
    ASSERT_EQ(pages.size(), 1u);

    const PdfWord left = pages[0].find("Gauche"), centre = pages[0].find("Centre"), right = pages[0].find("Droite");
    EXPECT_NEAR(left.xMin, 100, 0.5);
    EXPECT_NEAR(centre.xMin, 300 - centreWidth / 2, 0.5);
    EXPECT_NEAR(centre.xMax, 300 + centreWidth / 2, 0.5);
    EXPECT_NEAR(right.xMin, 500 - rightWidth, 0.5);
    // The first pair spells out its type because the compiler cannot deduce the list's type from
    // bare braces. For the baseline at 200, the top of the box must lie above 194 and its bottom
    // between 200 and 206.
    for (const auto& [box, baseline] : {std::pair{left, 200.0}, {centre, 260.0}, {right, 320.0}}) {
        EXPECT_LT(box.yMin, baseline - size / 2);  // the glyphs stand on the baseline
        EXPECT_GT(box.yMax, baseline);
        EXPECT_LT(box.yMax, baseline + size / 2);
    }
}

TEST_F(PdfWriterPage, FontStateIsEmittedOnlyWhenItChanges) {
    writer.setFont(fontCourier, 10, 0);
    // Differences as small as rounding leaves, here 1e-10, count as no change in either size or
    // spacing.
    writer.setFont(fontCourier, 10 + 1e-10, 0);
    writer.setFont(fontCourier, 10, 1e-10);
    writer.setFont(fontCourier, 11, 0);
    writer.setFont(fontCourierBold, 11, 0.5);
    writer.setFont(fontCourierBold, 11, 0.5 + 1e-10);
    writer.text(fontCourierBold, 11, 56, 100, "même police", alignLeft, 0, 0.5);
    ASSERT_TRUE(writer.newPage(false));
    writer.text(fontCourierBold, 11, 56, 100, "nouvelle page", alignLeft, 0, 0);  // a new page sets it again

    const std::string content = pageContent(savedPdf(writer, "state.pdf"));
    // Tf sets the font: once each for size 10, size 11 and the bold on the first page, and once on
    // the second. Tc sets the spacing, once for 0.5; the second page needs none, as a page starts
    // with zero spacing.
    EXPECT_EQ(countLinesEndingWith(content, " Tf"), 4);
    EXPECT_EQ(countLinesEndingWith(content, " Tc"), 1);
}

// libharu refuses out-of-range values by failing the whole document, and
// writes non-finite numbers into the page as they are: the writer holds
// them back so that one odd value costs at most its own mark.
TEST_F(PdfWriterPage, ValuesTheLibraryWouldRefuseAreHeldBack) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double odd[3] = {2.0, -1.0, nan};
    // The calls take turns with size, position, font slot, grey, spacing, colour and line width.
    // None may leave an error code, because an error would stop every later page as well.
    writer.text(fontCourier, 0, 56, 100, "sans taille", alignLeft, 0, 0);
    writer.text(fontCourier, 9999, 56, 100, "trop grand", alignLeft, 0, 0);
    writer.text(fontCourier, 10, nan, 100, "nulle part", alignLeft, 0, 0);
    writer.text(-1, 10, 56, 100, "sans police", alignLeft, 0, 0);
    writer.text(fontCourier, 10, 56, 120, "gris hors plage", alignLeft, 1.5, 400.0);
    writer.colouredText(fontCourier, 10, 56, 140, "couleur hors plage", alignLeft, odd, 0);
    writer.rule(56, 160, 300, 160, -1.0, -0.5);
    writer.rule(56, nan, 300, 170, 0.5, 0);
    writer.rule(56, 180, 300, 180, 500.0, 0);
    EXPECT_EQ(writer.errorCode, 0u);
    EXPECT_EQ(writer.textWidth(fontCourier, 0, "sans taille", 0), 0.0);

    const std::string pdf = savedPdf(writer, "held.pdf");
    // Holding a value back must also leave a document that is well formed, which the error code
    // alone does not tell.
    EXPECT_EQ(runTool(std::string(VANTREL_QPDF) + " --check " + quoted(pdf)).status, 0);
    const std::string content = pageContent(pdf);
    EXPECT_EQ(content.find("nan"), std::string::npos);
    EXPECT_EQ(content.find("inf"), std::string::npos);
}

TEST_F(PdfWriterPage, FirstLibraryErrorIsKeptAndNoPageFollows) {
    // Calls libharu directly, past the writer's own guards, to provoke a real library error and
    // see it reach errorCode.
    HPDF_Page_SetLineWidth(writer.page, -1);  // refused by the library itself
    EXPECT_EQ(writer.errorCode, static_cast<HPDF_STATUS>(HPDF_PAGE_OUT_OF_RANGE));
    HPDF_Page_SetGrayFill(writer.page, 2);
    EXPECT_EQ(writer.errorCode, static_cast<HPDF_STATUS>(HPDF_PAGE_OUT_OF_RANGE));

    // After an error newPage refuses and clears the current page, but the pages already made and
    // their orientations stay listed, the two lists keeping the same length.
    EXPECT_FALSE(writer.newPage(true));
    EXPECT_EQ(writer.page, nullptr);
    EXPECT_EQ(writer.pages.size(), 1u);
    EXPECT_EQ(writer.landscape, std::vector<bool>{false});
    // Without a current page every call is harmless.
    writer.text(fontCourier, 10, 56, 100, "rien", alignLeft, 0, 0);
    writer.rule(56, 100, 200, 100, 1, 0);
    // The position is still returned, so code that lays out a page from it goes on with sensible
    // numbers.
    EXPECT_EQ(writer.heading("Titre", 56), 96);
    EXPECT_EQ(writer.textWidth(fontCourier, 10, "rien", 0), 0.0);
    // With every width measured as zero, the whole text fits on one line, even one a single point
    // wide; with a page it would be cut at each character.
    EXPECT_EQ(writer.wrap(fontCourier, 10, "tout sur une ligne", 1).size(), 1u);
    // There is one page, so index 5 is out of range: the current page stays null and the first
    // error stays in place.
    writer.usePage(5);
    EXPECT_EQ(writer.page, nullptr);
    EXPECT_EQ(writer.errorCode, static_cast<HPDF_STATUS>(HPDF_PAGE_OUT_OF_RANGE));
}

TEST_F(PdfWriterPage, UsePageReturnsToAnEarlierPage) {
    // Gives the first page a font and a spacing other than the defaults, so that the reset checked
    // below is not met by accident.
    writer.setFont(fontCourier, 10, 1.2);
    ASSERT_TRUE(writer.newPage(true));
    writer.usePage(0);
    EXPECT_EQ(writer.page, writer.pages[0]);
    EXPECT_LT(writer.width, writer.height);  // the portrait page's size again
    // Minus one matches no slot, so the next text has to set its font again instead of trusting
    // what was last set on another page.
    EXPECT_EQ(writer.fontSlot, -1);
    EXPECT_EQ(writer.charSpacing, 0.0);
    writer.text(fontCourier, 7.5, 28, writer.height - 20, "pied de page", alignLeft, 0.35, 0);

    // Found among the first page's words, the footer proves that drawing went back there and not
    // to the landscape page added last.
    const auto pages = pdfWords(savedPdf(writer, "revisited.pdf"));
    ASSERT_EQ(pages.size(), 2u);
    EXPECT_NEAR(pages[0].find("pied").xMin, 28, 0.5);
}

// Legends are written in their curve's colour.
TEST_F(PdfWriterPage, ColouredTextIsFilledInItsColour) {
    const double orange[3] = {0.82, 0.40, 0.05};
    // Large letters have broad strokes, so many pixels carry the full colour and not a blend with
    // the paper along the edges.
    const double size = 48;
    writer.colouredText(fontCourierBold, size, 56, 100, "MMM", alignLeft, orange, 0);
    writer.text(fontCourierBold, size, 56, 200, "MMM", alignLeft, 0.0, 0);
    const double width = writer.textWidth(fontCourierBold, size, "MMM", 0);
    const Image image = renderPage(savedPdf(writer, "colour.pdf"));
    ASSERT_GT(image.width, 0);

    // Counts the pixels close to a colour in the band where the capitals stand, taking one pixel
    // for one point. For the baseline at 100 it covers rows 71 to 99 and columns 56 to 141, about
    // 2,500 pixels, so the 300 asked for is roughly an eighth.
    auto count = [&](double baseline, int r, int g, int b) {
        int n = 0;
        for (int y = static_cast<int>(baseline - size * 0.6); y < static_cast<int>(baseline); ++y)
            for (int x = 56; x < static_cast<int>(56 + width); ++x) n += image.near(x, y, r, g, b, 12);
        return n;
    };
    EXPECT_GT(count(100, 209, 102, 13), 300);  // 0.82, 0.40, 0.05 in bytes
    EXPECT_EQ(count(100, 0, 0, 0), 0);
    EXPECT_GT(count(200, 0, 0, 0), 300);
    // The black line is drawn after the orange one, so this also shows that the colour does not
    // spill over into the next text.
    EXPECT_EQ(count(200, 209, 102, 13), 0);
}

}  // namespace
}  // namespace vntl
