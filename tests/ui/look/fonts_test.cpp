#include "ui/look/Fonts.h"

#include "tests/ui/ui_test_support.h"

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

// Characters the embedded fonts lack are drawn with the system's fonts, in
// every face of the editor: each with the outline of the first fallback
// that has it, and as wide as it is there, between Latin letters too.
TEST(Fonts, ScriptsTheEmbeddedFontsLackComeFromTheSystemsFonts) {
    const auto outlineIn = [](const juce::Font& font, juce::juce_wchar c) {
        juce::GlyphArrangement glyphs;
        glyphs.addLineOfText(font, juce::String::charToString(c), 0.0f, 0.0f);
        juce::Path path;
        if (glyphs.getNumGlyphs() == 1) glyphs.getGlyph(0).createPath(path);
        return path;
    };
    const juce::Font dejaVu("DejaVu Sans", "Book", 20.0f);
    const juce::Font droid("Droid Sans Fallback", "Regular", 20.0f);
    const juce::Font freeSans("FreeSans", "Regular", 20.0f);
    const juce::Font freeSerif("FreeSerif", "Regular", 20.0f);
    const juce::Font nanum("NanumGothic", "Regular", 20.0f);
    const std::pair<const juce::Font*, const char*> installed[] = {{&dejaVu, "fonts-dejavu-core"},
                                                                   {&droid, "fonts-droid-fallback"},
                                                                   {&freeSans, "fonts-freefont-ttf"},
                                                                   {&freeSerif, "fonts-freefont-ttf"},
                                                                   {&nanum, "fonts-nanum"}};
    for (const auto& [font, package] : installed)
        ASSERT_EQ(font->getTypefacePtr()->getName(), font->getTypefaceName())
            << "scripts/setup.sh installs " << package;
    const struct {
        juce::juce_wchar c;
        const juce::Font& from;
    } cases[] = {
        {0x03B1, dejaVu},     // Greek alpha
        {0x05D0, dejaVu},     // Hebrew alef
        {0x0531, dejaVu},     // Armenian
        {0x10D0, dejaVu},     // Georgian
        {0x3042, droid},      // Hiragana a
        {0x65E5, droid},      // CJK "sun"
        {0x0915, freeSans},   // Devanagari ka
        {0x0E01, freeSerif},  // Thai ko kai
        {0xD55C, nanum},      // Hangul han
        {0xAC00, nanum},      // Hangul ga, which Droid Sans Fallback has too: with the other syllables
        {0x0E3F, freeSerif},  // the baht sign, which DejaVu Sans has too: with the other Thai letters
    };
    for (const auto& font : {makeUiFont(20.0f, false, 0.0f), makeUiFont(20.0f, true, 0.0f), makeMonoFont(20.0f, false),
                             makeMonoFont(20.0f, true)}) {
        for (const auto& c : cases) {
            const auto drawn = outlineIn(font, c.c);
            EXPECT_FALSE(drawn.isEmpty()) << std::hex << static_cast<int>(c.c);
            EXPECT_EQ(drawn.getBounds(), outlineIn(c.from, c.c).getBounds()) << std::hex << static_cast<int>(c.c);
            const auto alone = juce::String::charToString(c.c);
            EXPECT_FLOAT_EQ(textWidth(alone, font), textWidth(alone, c.from)) << std::hex << static_cast<int>(c.c);
            EXPECT_FLOAT_EQ(textWidth("A" + alone + "V", font),
                            textWidth("A", font) + textWidth(alone, c.from) + textWidth("V", font))
                << std::hex << static_cast<int>(c.c);
        }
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
