#include "ui/look/Fonts.h"

#include "tests/ui/ui_test_support.h"
#include "ui/look/FallbackTypeface.h"

#include <array>
#include <map>
#include <string>

namespace {

const juce::String omega = juce::String::charToString(0x03A9);
const juce::String ohm = juce::String::charToString(0x2126);
const juce::String ellipsis = juce::String::charToString(0x2026);

TEST(Typefaces, EachResourceGivesItsFace) {
    const auto& faces = typefaces();
    struct Case {
        const juce::Typeface* face;
        const char* family;
        const char* style;
    };
    const Case cases[] = {
        {faces.uiRegular.get(), "Jost", "Regular"},
        {faces.uiMedium.get(), "Jost", "Medium"},
        {faces.monoRegular.get(), "IBM Plex Mono", "Regular"},
        {faces.monoMedium.get(), "IBM Plex Mono", "Medium"},
    };
    for (const auto& c : cases) {
        ASSERT_NE(c.face, nullptr) << c.family << " " << c.style;
        EXPECT_EQ(c.face->getName(), c.family);
        EXPECT_EQ(c.face->getStyle(), c.style) << c.family;
    }
}

TEST(Fonts, MakersPickTheFaceHeightAndTracking) {
    const auto& faces = typefaces();
    const auto medium = makeUiFont(11.0f, true, 2.5f);
    EXPECT_EQ(medium.getTypefacePtr(), faces.uiMedium);
    EXPECT_FLOAT_EQ(medium.getHeight(), 11.0f);
    EXPECT_FLOAT_EQ(medium.getExtraKerningFactor(), 2.5f / 11.0f);

    const auto regular = makeUiFont(13.0f, false, 0.0f);
    EXPECT_EQ(regular.getTypefacePtr(), faces.uiRegular);
    EXPECT_EQ(regular.getExtraKerningFactor(), 0.0f);

    // Tracking adds its pixels between characters: 2.5 per gap.
    EXPECT_NEAR(textWidth("ABCD", makeUiFont(11.0f, true, 2.5f)) - textWidth("ABCD", makeUiFont(11.0f, true, 0.0f)),
                4 * 2.5f, 0.01f);

    EXPECT_EQ(makeMonoFont(12.0f, false).getTypefacePtr(), faces.monoRegular);
    EXPECT_EQ(makeMonoFont(12.0f, true).getTypefacePtr(), faces.monoMedium);
    EXPECT_FLOAT_EQ(makeMonoFont(12.0f, true).getHeight(), 12.0f);
}

TEST(Fonts, OhmSignFollowsTheFace) {
    const auto ui = makeUiFont(13.0f, false, 0.0f);
    const auto mono = makeMonoFont(13.0f, true);
    EXPECT_EQ(substituteOhmSign("4,7 k" + ohm, ui), "4,7 k" + omega);
    EXPECT_EQ(substituteOhmSign("4,7 k" + omega, ui), "4,7 k" + omega);
    EXPECT_EQ(substituteOhmSign("4,7 k" + omega, mono), "4,7 k" + ohm);
    // Measured with the substitution: either sign gives the width of the one the face has.
    EXPECT_FLOAT_EQ(textWidth(ohm, ui), textWidth(omega, ui));
    EXPECT_FLOAT_EQ(textWidth(omega, mono), textWidth(ohm, mono));
}

// Characters the embedded fonts lack are drawn with the system's fonts the
// dossier uses for the same face, in every face of the editor: each with
// the outline of the first fallback that has it and as wide as it is there,
// between Latin letters too, at the embedded font's em size.
TEST(Fonts, ScriptsTheEmbeddedFontsLackComeFromTheSystemsFonts) {
    const auto outlineIn = [](const juce::Font& font, juce::juce_wchar c) {
        juce::GlyphArrangement glyphs;
        glyphs.addLineOfText(font, juce::String::charToString(c), 0.0f, 0.0f);
        juce::Path path;
        if (glyphs.getNumGlyphs() == 1) glyphs.getGlyph(0).createPath(path);
        return path;
    };
    // A system font as the framework draws it, scaled to the em of the embedded one.
    std::map<std::string, std::pair<juce::Typeface::Ptr, float>> read;  // by name: the face and its line height
    const auto fallback = [&read](const std::string& name, float ownLineHeight, float height) {
        auto found = read.find(name);
        if (found == read.end()) {
            const auto folder = std::string(name.rfind("Nanum", 0) == 0   ? "nanum/"
                                            : name.rfind("Free", 0) == 0  ? "freefont/"
                                            : name.rfind("Droid", 0) == 0 ? "droid/"
                                                                          : "dejavu/");
            juce::MemoryBlock data;
            juce::File("/usr/share/fonts/truetype/" + folder + name + ".ttf").loadFileAsData(data);
            const float lineHeight = lineHeightInEms(data.getData(), data.getSize());
            juce::Typeface::Ptr face;
            if (lineHeight > 0.0f) face = juce::Typeface::createSystemTypefaceFor(data.getData(), data.getSize());
            found = read.emplace(name, std::pair{face, lineHeight}).first;
        }
        const auto& [face, lineHeight] = found->second;
        if (face == nullptr) {
            ADD_FAILURE() << name << " is missing";
            return juce::Font(height);
        }
        return juce::Font(face).withHeight(height * lineHeight / ownLineHeight);
    };
    for (const char* package : {"dejavu/DejaVuSans.ttf", "droid/DroidSansFallbackFull.ttf", "freefont/FreeSans.ttf",
                                "freefont/FreeSerif.ttf", "nanum/NanumGothicCoding.ttf"})
        ASSERT_TRUE(juce::File(juce::String("/usr/share/fonts/truetype/") + package).existsAsFile())
            << package << ": scripts/setup.sh installs fonts-dejavu-core, fonts-droid-fallback, fonts-freefont-ttf "
            << "and fonts-nanum";
    struct Face {
        juce::Font font;
        float lineHeight;  // ascender to descender in ems, from the font's tables
        int column;        // in the cases' table
    };
    const Face faces[] = {
        {makeUiFont(20.0f, false, 0.0f), (1070.0f + 375.0f) / 1000.0f, 0},
        {makeUiFont(20.0f, true, 0.0f), (1070.0f + 375.0f) / 1000.0f, 1},
        {makeMonoFont(20.0f, false), (1025.0f + 275.0f) / 1000.0f, 2},
        {makeMonoFont(20.0f, true), (1025.0f + 275.0f) / 1000.0f, 3},
    };
    const struct {
        juce::juce_wchar c;
        std::array<const char*, 4> from;  // Jost Regular, Jost Medium, Plex Regular, Plex Medium
    } cases[] = {
        {0x03B1, {"DejaVuSans", "DejaVuSans-Bold", "DejaVuSansMono", "DejaVuSansMono-Bold"}},  // Greek alpha
        {0x05D0, {"DejaVuSans", "DejaVuSans-Bold", "DejaVuSans", "DejaVuSans-Bold"}},          // Hebrew alef
        {0x0531, {"DejaVuSans", "DejaVuSans-Bold", "DejaVuSansMono", "DejaVuSansMono-Bold"}},  // Armenian
        {0x10D0, {"DejaVuSans", "DejaVuSans-Bold", "DejaVuSansMono", "DejaVuSansMono-Bold"}},  // Georgian
        {0x3042,
         {"DroidSansFallbackFull", "DroidSansFallbackFull", "DroidSansFallbackFull",
          "DroidSansFallbackFull"}},  // Hiragana a
        {0x65E5,
         {"DroidSansFallbackFull", "DroidSansFallbackFull", "DroidSansFallbackFull",
          "DroidSansFallbackFull"}},                                             // CJK "sun"
        {0x0915, {"FreeSans", "FreeSansBold", "FreeSans", "FreeSansBold"}},      // Devanagari ka
        {0x0E01, {"FreeSerif", "FreeSerifBold", "FreeSerif", "FreeSerifBold"}},  // Thai ko kai
        {0xD55C,
         {"NanumGothicCoding", "NanumGothicCodingBold", "NanumGothicCoding",  // Hangul han
          "NanumGothicCodingBold"}},
        // Hangul ga, which Droid Sans Fallback has too: with the other syllables.
        {0xAC00, {"NanumGothicCoding", "NanumGothicCodingBold", "NanumGothicCoding", "NanumGothicCodingBold"}},
        // The baht sign, which DejaVu has too: with the other Thai letters.
        {0x0E3F, {"FreeSerif", "FreeSerifBold", "FreeSerif", "FreeSerifBold"}},
    };
    for (const auto& face : faces) {
        for (const auto& c : cases) {
            const auto from = fallback(c.from[static_cast<size_t>(face.column)], face.lineHeight, 20.0f);
            const auto where = juce::String::toHexString(static_cast<int>(c.c)) + " in " + face.font.getTypefaceName() +
                               " " + face.font.getTypefaceStyle();
            const auto drawn = outlineIn(face.font, c.c);
            EXPECT_FALSE(drawn.isEmpty()) << where;
            const auto wanted = outlineIn(from, c.c).getBounds();
            EXPECT_NEAR(drawn.getBounds().getX(), wanted.getX(), 0.01f) << where;
            EXPECT_NEAR(drawn.getBounds().getBottom(), wanted.getBottom(), 0.01f) << where;
            EXPECT_NEAR(drawn.getBounds().getWidth(), wanted.getWidth(), 0.01f) << where;
            EXPECT_NEAR(drawn.getBounds().getHeight(), wanted.getHeight(), 0.01f) << where;
            const auto alone = juce::String::charToString(c.c);
            EXPECT_NEAR(textWidth(alone, face.font), textWidth(alone, from), 0.01f) << where;
            EXPECT_NEAR(textWidth("A" + alone + "V", face.font),
                        textWidth("A", face.font) + textWidth(alone, from) + textWidth("V", face.font), 0.01f)
                << where;
        }
    }
}

// Every face is drawn at the embedded font's em size: a Greek capital alpha
// from DejaVu stands as tall as Jost's and IBM Plex Mono's Latin A, within
// the few hundredths their designs differ by. The framework scales a face
// to its own line height: DejaVu's alpha stood a quarter taller than Jost's A.
TEST(Fonts, FallbackLettersStandAsTallAsTheEmbeddedOnes) {
    const auto height = [](const juce::Font& font, const juce::String& letter) {
        juce::GlyphArrangement glyphs;
        glyphs.addLineOfText(font, letter, 0.0f, 0.0f);
        return glyphs.getBoundingBox(0, -1, false).getHeight();
    };
    for (const auto& font : {makeUiFont(40.0f, false, 0.0f), makeUiFont(40.0f, true, 0.0f), makeMonoFont(40.0f, false),
                             makeMonoFont(40.0f, true)}) {
        const float latin = height(font, "A");
        EXPECT_NEAR(height(font, juce::String::charToString(0x0391)), latin, 0.06f * latin) << font.getTypefaceName();
    }
}

// What no font has is drawn as a box, never as nothing: Jost's own missing
// glyph is blank, so an emoji in a snapshot's name vanished. A character
// that shows nothing of its own stays invisible.
TEST(Fonts, WhatNoFontHasIsABox) {
    const auto outline = [](const juce::Font& font, const juce::String& text) {
        juce::GlyphArrangement glyphs;
        glyphs.addLineOfText(font, text, 0.0f, 0.0f);
        juce::Path path;
        for (int i = 0; i < glyphs.getNumGlyphs(); ++i) {
            juce::Path glyph;
            glyphs.getGlyph(i).createPath(glyph);
            path.addPath(glyph);
        }
        return path;
    };
    const auto microphone = juce::String::charToString(0x1F3A4);  // in none of the fonts
    const auto selector = juce::String::charToString(0xE0101);    // a variation selector, in none either
    for (const auto& font : {makeUiFont(20.0f, false, 0.0f), makeUiFont(20.0f, true, 0.0f), makeMonoFont(20.0f, false),
                             makeMonoFont(20.0f, true)}) {
        const auto box = outline(font, microphone).getBounds();
        EXPECT_GT(box.getWidth(), 4.0f) << font.getTypefaceName();
        EXPECT_GT(box.getHeight(), 8.0f) << font.getTypefaceName();
        EXPECT_GT(textWidth(microphone, font), 4.0f) << font.getTypefaceName();
        EXPECT_TRUE(outline(font, selector).isEmpty()) << font.getTypefaceName();
    }
}

TEST(Fonts, UpperCaseFrench) {
    const std::pair<const char*, const char*> cases[] = {
        {"abc xyz", "ABC XYZ"},
        {"\xc5\x93uvre \xc3\xa0 \xc3\xa9t\xc3\xa9", "\xc5\x92UVRE \xc3\x80 \xc3\x89T\xc3\x89"},  // œ à é
        {"\xc3\xbf", "\xc5\xb8"},                                                                // ÿ -> Ÿ
        {"\xc3\xb7 \xc3\x9f 1/2", "\xc3\xb7 \xc3\x9f 1/2"},                                      // ÷ ß unchanged
    };
    for (const auto& [in, out] : cases) EXPECT_EQ(upperCaseFrench(u8(in)), u8(out)) << in;
}

// drawTextInBox is checked against the glyphs of the text it should draw,
// laid out where it should draw them: text, position and baseline at once.
class DrawTextInBox : public UiTest {
protected:
    juce::Rectangle<float> draw(const juce::String& text, juce::Rectangle<float> box, juce::Justification j,
                                int ellipsisFlag) {
        juce::Image image(juce::Image::ARGB, 400, 100, true);
        juce::Graphics g(image);
        return drawTextInBox(g, text, font, box, j, juce::Colours::white, ellipsisFlag);
    }

    juce::Rectangle<float> expected(const juce::String& text, juce::Rectangle<float> box, juce::Justification j) {
        const float w = textWidth(text, font);
        float x = box.getX();
        if (j.testFlags(juce::Justification::horizontallyCentred)) x = box.getCentreX() - w / 2;
        if (j.testFlags(juce::Justification::right)) x = box.getRight() - w;
        const float d = font.getDescent();
        const float baseline = box.getCentreY() + (font.getAscent() - d) / 2 - 0.15f * d;
        juce::GlyphArrangement glyphs;
        glyphs.addLineOfText(font, text, x, baseline);
        return glyphs.getBoundingBox(0, -1, false);
    }

    const juce::Font font = makeUiFont(13.0f, false, 0.0f);
};

TEST_F(DrawTextInBox, PlacesAndShortensOneLine) {
    const juce::String list = "R1, R2, R3";
    const float fitsR1 = textWidth("R1," + ellipsis, font);  // "R1,…" fits, so "R1…" is drawn
    struct Case {
        juce::String text;
        juce::Rectangle<float> box;
        juce::Justification justification;
        int ellipsis;
        juce::String drawn;
    };
    const Case cases[] = {
        {list, {10, 10, 200, 30}, juce::Justification::centredLeft, 1, list},
        {list, {10, 10, 200, 30}, juce::Justification::centred, 1, list},
        {list, {10, 10, 200, 30}, juce::Justification::topRight, 1, list},
        {list, {10, 10, fitsR1, 30}, juce::Justification::centredLeft, 1, "R1" + ellipsis},
        {list, {10, 10, fitsR1, 30}, juce::Justification::centredLeft, 0, list},
        {list, {10, 10, 2, 30}, juce::Justification::centredLeft, 1, ellipsis},
        {"4,7 k" + ohm, {10, 40, 100, 20}, juce::Justification::centredRight, 1, "4,7 k" + omega},
        {u8("Trop petit : au moins 1"),
         {10, 10, textWidth(u8("Trop petit :\xe2\x80\xa6"), font), 30},
         juce::Justification::centredLeft,
         1,
         u8("Trop petit\xe2\x80\xa6")},
    };
    for (const auto& c : cases) {
        const auto drawn = draw(c.text, c.box, c.justification, c.ellipsis);
        const auto wanted = expected(c.drawn, c.box, c.justification);
        EXPECT_NEAR(drawn.getX(), wanted.getX(), 0.01f) << c.text << " in " << c.box.getWidth();
        EXPECT_NEAR(drawn.getY(), wanted.getY(), 0.01f) << c.text;
        EXPECT_NEAR(drawn.getWidth(), wanted.getWidth(), 0.01f) << c.text << " in " << c.box.getWidth();
    }
    // A right-aligned text ends on the box's right edge whatever its vertical flags.
    const juce::Rectangle<float> box{10, 10, 200, 30};
    EXPECT_EQ(draw(list, box, juce::Justification::topRight, 0), draw(list, box, juce::Justification::centredRight, 0));
}

}  // namespace
