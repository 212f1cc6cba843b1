// The page writer's texts in every script and of any length: characters the
// six fonts lack drawn with a fallback font that has them, lines broken
// between whole characters with their marks, long texts drawn whole.

#include "dossier/dossier_text.h"
#include "dossier/pdf_writer.h"
#include "engine/model/text_clusters.h"
#include "pdf_test_support.h"

#include <gtest/gtest.h>

#include <fstream>
#include <set>

namespace vntl {
namespace {

using namespace pdfcheck;

const std::string dejavu = "/usr/share/fonts/truetype/dejavu/";

// A document whose fonts come with the given fallbacks, and one page.
class PdfTextPage : public ::testing::Test {
protected:
    void start(const FallbackFontFiles& fallbacks) {
        DossierFontSources sources = fontFiles();
        sources.fallbacks = fallbacks;
        std::string error;
        ASSERT_TRUE(createDossierDocument(writer, sources, error)) << error;
        ASSERT_TRUE(writer.newPage(false));
    }
    void SetUp() override { start(systemFallbackFonts()); }

    PdfPageWriter writer;
};

// Lines are cut between clusters only: no line starts with a mark, a
// joined character or a selector, and the lines put back together are the word.
TEST_F(PdfTextPage, WrapBreaksBetweenWholeCharacters) {
    auto repeated = [](const std::string& unit, int count) {
        std::string text;
        for (int i = 0; i < count; ++i) text += unit;
        return text;
    };
    const std::string words[] = {
        repeated("e\xCC\x81", 40),                           // e with U+0301
        repeated("a\xCC\x81\xCC\xA3", 30),                   // two marks
        repeated("a\xE2\x80\x8D" "b", 30),                   // joined by U+200D
        repeated("x\xEF\xB8\x8F", 30),                       // U+FE0F
        repeated("\xE0\xA4\xA8\xE0\xA4\xBF\xE0\xA4\x82", 20),  // Devanagari with two signs
    };
    for (const int slot : {fontJost, fontCourier}) {
        for (const auto& word : words) {
            const auto lines = writer.wrap(slot, 10, word, 40);
            ASSERT_GT(lines.size(), 1u) << word;
            const auto ends = clusterEnds(word);
            std::string joined;
            for (const auto& line : lines) {
                ASSERT_FALSE(line.empty());
                joined += line;
                EXPECT_TRUE(std::binary_search(ends.begin(), ends.end(), joined.size())) << line;
                EXPECT_TRUE(writer.textWidth(slot, 10, line, 0) <= 40 || clusterEnds(line).size() == 1) << line;
            }
            EXPECT_EQ(joined, word);
        }
    }
}

// libharu applies no mark positioning, and fonts draw their marks before,
// over or after the pen: a nonspacing mark is placed over its letter, takes
// no room, and nothing of it stands after the letter. Before, Jost put the
// accent of "é" over the next letter.
TEST_F(PdfTextPage, MarksSitOverTheirCharacter) {
    const double size = 48;
    const std::string accented = "e\xCC\x81";  // e, U+0301
    std::vector<std::pair<int, double>> drawn;
    double y = 100;
    for (const int slot : {fontJost, fontPlexMono, fontCourier}) {  // Courier Prime has no U+0301: DejaVu Sans Mono's
        const double letter = writer.textWidth(slot, size, "e", 0);
        // As wide as its letter (DejaVu Sans Mono's e for Courier Prime: 602 thousandths for 599).
        EXPECT_NEAR(writer.textWidth(slot, size, accented, 0), letter, letter * 0.01) << slot;
        writer.text(slot, size, 56, y, accented, alignLeft, 0, 0);
        drawn.emplace_back(slot, letter);
        y += 80;
    }
    const Image page = renderPage(savedPdf(writer, "marks.pdf"));
    y = 100;
    for (const auto& [slot, letter] : drawn) {
        EXPECT_GT(page.ink(56, y - size * 0.95, 56 + letter, y - size * 0.6), 10) << "an accent over the e, slot " << slot;
        EXPECT_EQ(page.ink(56 + letter + 2, y - size * 0.95, 56 + letter + size * 0.6, y - size * 0.55), 0)
            << "nothing after it, slot " << slot;
        y += 80;
    }
}

// Texts far past libharu's 65,535-byte string limit are measured, broken
// and drawn whole; before, one such text failed the whole dossier.
TEST_F(PdfTextPage, TextsOfAnyLength) {
    const std::string word(70000, 'a');
    std::string cjk;  // 22,000 characters, 66 kB
    for (int i = 0; i < 22000; ++i) appendUtf8(cjk, 0x4E00 + static_cast<char32_t>(i % 3000));
    const double one = writer.textWidth(fontCourier, 10, "a", 0);
    EXPECT_NEAR(writer.textWidth(fontCourier, 10, word, 0), one * 70000, 1e-6);
    EXPECT_NEAR(writer.textWidth(fontCourier, 10, word, 0.5), (one + 0.5) * 70000, 1e-6);

    for (const std::string* text : {&word, static_cast<const std::string*>(&cjk)}) {
        const auto lines = writer.wrap(fontCourier, 10, *text, 480);
        std::string joined;
        for (const auto& line : lines) {
            EXPECT_LE(writer.textWidth(fontCourier, 10, line, 0), 480);
            joined += line;
        }
        EXPECT_EQ(joined, *text);
        EXPECT_GT(lines.size(), 100u);
        const std::string fitted = writer.fitText(fontCourier, 10, *text, 480);
        EXPECT_LE(writer.textWidth(fontCourier, 10, fitted, 0), 480);
        EXPECT_EQ(fitted.substr(fitted.size() - 3), "\xE2\x80\xA6");
    }
    writer.text(fontCourier, 10, 56, 100, word, alignLeft, 0, 0);
    // Ending on the page, starting far left of it: its end is where it belongs.
    writer.text(fontJost, 10, 300, 130, cjk + " fin", alignRight, 0, 0);
    EXPECT_EQ(writer.errorCode, 0u);
    const std::string pdf = savedPdf(writer, "long.pdf");
    EXPECT_EQ(runTool(std::string(VANTREL_QPDF) + " --check " + quoted(pdf)).status, 0);
    EXPECT_NEAR(pdfWords(pdf).at(0).find("fin").xMax, 300, 0.5);
}

// Each script is drawn with a font that has it, embedded, and reads back as
// written; what no font has (Tibetan here) is drawn as a box, never
// nothing, and recorded. Latin text brings in no fallback.
TEST_F(PdfTextPage, EveryScriptIsDrawnWithAFontThatHasIt) {
    const std::string lines[] = {
        "Ελληνικά", "עברית", "العربية", "Հայերեն", "ქართული",      "中文标题", "日本語のタイトル",
        "한국어",   "हिन्दी", "ภาษาไทย", "বাংলা",   "Réglé 4,7 kΩ", "ཀཁ",
    };
    struct Drawn {
        int slot;
        double y;
        double width;
    };
    std::vector<Drawn> drawn;
    double y = 80;
    for (const int slot : {fontJostMedium, fontCourier}) {
        for (const auto& line : lines) {
            writer.text(slot, 14, 56, y, line, alignLeft, 0, 0);
            drawn.push_back({slot, y, writer.textWidth(slot, 14, line, 0)});
            y += 24;
        }
    }
    EXPECT_EQ(writer.errorCode, 0u);
    EXPECT_EQ(writer.missingCharacters, (std::set<char32_t>{0x0F40, 0x0F41}));
    const std::string pdf = savedPdf(writer, "scripts.pdf");
    EXPECT_EQ(runTool(std::string(VANTREL_QPDF) + " --check " + quoted(pdf)).status, 0);

    const auto fonts = runTool(std::string(VANTREL_PDFFONTS) + " " + quoted(pdf)).output;
    for (const char* name :
         {"+DejaVuSans-Bold", "+DejaVuSans,", "+DejaVuSansMono,", "+DroidSansFallback ", "+FreeSans ", "+FreeSansBold,",
          "+FreeSerif ", "+FreeSerifBold,", "+NanumGothicCoding ", "+NanumGothicCoding-Bold,"}) {
        const auto at = fonts.find(name);
        ASSERT_NE(at, std::string::npos) << name << "\n" << fonts;
        EXPECT_NE(fonts.substr(at, fonts.find('\n', at) - at).find(" yes yes yes "), std::string::npos) << fonts;
    }
    const auto text = runTool(std::string(VANTREL_PDFTOTEXT) + " -enc UTF-8 " + quoted(pdf) + " -").output;
    for (const char* line : {"Ελληνικά", "Հայերեն", "ქართული", "中文标题", "日本語のタイトル", "한국어", "ภาษาไทย"})
        EXPECT_NE(text.find(line), std::string::npos) << line << "\n" << text;

    const Image page = renderPage(pdf);
    for (std::size_t i = 0; i < drawn.size(); ++i) {
        const auto& d = drawn[i];
        EXPECT_GT(d.width, 10) << lines[i % std::size(lines)];
        EXPECT_GT(page.ink(56, d.y - 14, 56 + d.width, d.y + 4), 20)
            << lines[i % std::size(lines)] << " in slot " << d.slot;
    }

    PdfPageWriter latin;
    std::string error;
    ASSERT_TRUE(createDossierDocument(latin, fontFiles(), error)) << error;
    ASSERT_TRUE(latin.newPage(false));
    latin.text(fontCourier, 12, 56, 100, "Égaliseur « passif » — 4,7 kΩ, 100 µF, −12 dB", alignLeft, 0, 0);
    EXPECT_TRUE(latin.missingCharacters.empty());
    const auto latinFonts = runTool(std::string(VANTREL_PDFFONTS) + " " + quoted(savedPdf(latin, "latin.pdf")));
    EXPECT_EQ(latinFonts.output.find("DejaVu"), std::string::npos) << latinFonts.output;
    EXPECT_EQ(latinFonts.output.find("Droid"), std::string::npos) << latinFonts.output;
}

// A font that holds a stray character of a script does not draw it among
// the others: 가 is one of Droid Sans Fallback's three Hangul syllables and
// ฿ DejaVu Sans's one Thai character, and came out thin among bold letters.
TEST_F(PdfTextPage, AWordIsDrawnInOneFont) {
    writer.text(fontJostMedium, 14, 56, 100, "가나다 ราคา ฿5", alignLeft, 0, 0);
    EXPECT_TRUE(writer.missingCharacters.empty());
    const auto fonts = runTool(std::string(VANTREL_PDFFONTS) + " " + quoted(savedPdf(writer, "word.pdf"))).output;
    EXPECT_NE(fonts.find("+NanumGothicCoding-Bold,"), std::string::npos) << fonts;
    EXPECT_NE(fonts.find("+FreeSerifBold,"), std::string::npos) << fonts;
    EXPECT_EQ(fonts.find("Droid"), std::string::npos) << fonts;
    EXPECT_EQ(fonts.find("DejaVu"), std::string::npos) << fonts;
}

// What libharu cannot write, a character past U+FFFF (an emoji), is drawn
// as the box of a character no font has (Tibetan here), the box the warning
// names, and recorded as missing, so that the dossier says so (it was drawn
// as U+FFFD, a question mark in a diamond, which no warning named); joiners
// and selectors the chosen font lacks show nothing and take no room, in a
// cluster of that font too (Courier Prime drew the joiner of "x‍y" as a box).
TEST_F(PdfTextPage, EmojiAreNamedJoinersAndSelectorsShowNothing) {
    const std::string microphone = "\xF0\x9F\x8E\xA4";  // U+1F3A4
    const std::string selector = "\xF3\xA0\x84\x80";    // U+E0100, a variation selector of 葛
    for (const int slot : {fontJost, fontCourier}) {
        EXPECT_DOUBLE_EQ(writer.textWidth(slot, 12, "x\u200Dy", 0), writer.textWidth(slot, 12, "xy", 0)) << slot;
        EXPECT_DOUBLE_EQ(writer.textWidth(slot, 12, "葛" + selector, 0), writer.textWidth(slot, 12, "葛", 0)) << slot;
        EXPECT_DOUBLE_EQ(writer.textWidth(slot, 12, microphone, 0), writer.textWidth(slot, 12, "\u0F40", 0)) << slot;
        writer.text(slot, 12, 56, 100, "Voix " + microphone + " x\u200Dy 葛" + selector, alignLeft, 0, 0);
    }
    EXPECT_EQ(writer.missingCharacters, std::set<char32_t>{0x1F3A4});
}

// The box an emoji is drawn as is the very box of a character no font has,
// pixel for pixel, in every slot; it reads back as U+FFFD.
TEST_F(PdfTextPage, ACharacterPastTheCodesIsDrawnAsTheMissingBox) {
    const double size = 40;
    double y = 80;
    for (const int slot : {fontJost, fontCourier, fontPlexMonoMedium}) {
        writer.text(slot, size, 56, y,
                    "A\xF0\x9F\x8E\xA4"
                    "B",
                    alignLeft, 0, 0);
        writer.text(slot, size, 56, y + 60,
                    "A\xE0\xBD\x80"
                    "B",
                    alignLeft, 0, 0);  // Tibetan: in no font
        y += 130;
    }
    const std::string pdf = savedPdf(writer, "box.pdf");
    const Image page = renderPage(pdf);
    int inked = 0;
    for (int band = 0; band < 3; ++band)
        for (int dy = -45; dy < 15; ++dy)
            for (int x = 50; x < 250; ++x) {
                const int top = 80 + 130 * band + dy;
                const bool emoji = page.ink(x, top, x + 1, top + 1) > 0;
                ASSERT_EQ(emoji, page.ink(x, top + 60, x + 1, top + 61) > 0) << x << "," << top;
                inked += emoji;
            }
    EXPECT_GT(inked, 300);
    const auto text = runTool(std::string(VANTREL_PDFTOTEXT) + " -enc UTF-8 " + quoted(pdf) + " -").output;
    EXPECT_NE(text.find("A\xEF\xBF\xBD"
                        "B"),
              std::string::npos)
        << text;
    EXPECT_EQ(writer.missingCharacters, (std::set<char32_t>{0x0F40, 0x1F3A4}));
}

// libharu alone embeds only some strokes of CJK characters made of parts
// numbered past 32767: 雛 came out blank. It must show more ink than 中.
TEST_F(PdfTextPage, CompositeCharactersKeepAllTheirParts) {
    writer.text(fontCourier, 48, 56, 100, "\xE4\xB8\xAD", alignLeft, 0, 0);   // 中
    writer.text(fontCourier, 48, 56, 200, "\xE9\x9B\x9B", alignLeft, 0, 0);   // 雛
    const Image page = renderPage(savedPdf(writer, "composite.pdf"));
    const int simple = page.ink(56, 50, 120, 110);
    EXPECT_GT(simple, 50);
    EXPECT_GT(page.ink(56, 150, 120, 210), simple);
}

// A fallback that is missing, no font or cut short is passed over without
// failing the document; without any fallback, what the slot's font lacks is
// recorded.
TEST_F(PdfTextPage, UnusableFallbacksArePassedOver) {
    const std::string notAFont = scratchPath("words.ttf");
    std::ofstream(notAFont) << "pas une police";
    // A font whose tables run past its end, which libharu would take and leave out of the document.
    const std::string truncated = scratchPath("truncated.ttf");
    {
        std::ifstream whole(dejavu + "DejaVuSans.ttf", std::ios::binary);
        std::string start(740000, '\0');  // its last two tables cut off
        whole.read(start.data(), static_cast<std::streamsize>(start.size()));
        std::ofstream(truncated, std::ios::binary) << start;
    }
    for (const bool withFallback : {true, false}) {
        PdfPageWriter other;
        DossierFontSources sources = fontFiles();
        sources.fallbacks = {};
        sources.fallbacks[fontCourier] = {"/nonexistent/font.ttf", notAFont, truncated};
        if (withFallback) sources.fallbacks[fontCourier].push_back(dejavu + "DejaVuSansMono.ttf");
        std::string error;
        ASSERT_TRUE(createDossierDocument(other, sources, error)) << error;
        ASSERT_TRUE(other.newPage(false));
        other.text(fontCourier, 14, 56, 100, "αβγ", alignLeft, 0, 0);
        EXPECT_EQ(other.errorCode, 0u);
        EXPECT_EQ(other.missingCharacters.empty(), withFallback);
        const Image page = renderPage(savedPdf(other, withFallback ? "passed.pdf" : "none.pdf"));
        EXPECT_GT(page.ink(56, 86, 90, 104), 20) << "never invisible";
    }
}

}  // namespace
}  // namespace vntl
