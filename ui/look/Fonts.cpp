#include "ui/look/Fonts.h"

#include "dossier/dossier_request.h"
#include "text/TextCatalog.h"
#include "ui/look/FallbackTypeface.h"

#include "VantrelBinaryData.h"

#include <cmath>
#include <vector>

namespace {

constexpr juce::juce_wchar greekOmega = 0x03A9;
constexpr juce::juce_wchar ohmSign = 0x2126;
constexpr juce::juce_wchar ellipsisChar = 0x2026;

// The typeface of an embedded font, drawing what it lacks with the system's
// fonts the dossier uses for its slot (DejaVu, Droid Sans Fallback, FreeSans,
// FreeSerif and NanumGothicCoding, bold ones for the medium faces,
// monospaced ones for the monospaced faces): the window shows a text as the
// dossier prints it.
juce::Typeface::Ptr typefaceFrom(const char* data, int size, int dossierSlot) {
    juce::Typeface::Ptr own = juce::Typeface::createSystemTypefaceFor(data, static_cast<size_t>(size));
    if (own == nullptr) return own;
    static const auto fallbacks = vntl::systemFallbackFonts();
    return new FallbackTypeface(own, lineHeightInEms(data, static_cast<size_t>(size)),
                                fallbacks[static_cast<size_t>(dossierSlot)]);
}

// A font of the typeface at the height; the framework's default sans-serif
// should the typeface be missing, so a view never draws with a null face.
juce::Font fontOf(const juce::Typeface::Ptr& typeface, float size) {
    if (typeface == nullptr) return juce::Font(size);
    juce::Font font(typeface);
    font.setHeight(size);
    return font;
}

juce::GlyphArrangement lineOf(const juce::String& text, const juce::Font& font, float x, float baseline) {
    juce::GlyphArrangement glyphs;
    glyphs.addLineOfText(font, text, x, baseline);
    return glyphs;
}

float lineWidth(const juce::String& text, const juce::Font& font) {
    return lineOf(text, font, 0.0f, 0.0f).getBoundingBox(0, -1, true).getWidth();
}

bool isMonospaced(const juce::Font& font) {
    const auto* face = font.getTypefacePtr().get();
    const auto& faces = typefaces();
    return face != nullptr && (face == faces.monoRegular.get() || face == faces.monoMedium.get());
}

// The text with its trailing whitespace removed, then "…" (alone when
// nothing is left).
juce::String withEllipsis(const juce::String& text) {
    return text.trimEnd() + juce::String::charToString(ellipsisChar);
}

// The longest start of the text that fits with its ellipsis; the result
// loses trailing separators so a shortened list never ends in ", …". Found
// by halving, as a longer start is never narrower: a text of 80 kB is
// measured some twenty times, not once per character.
juce::String shortened(const juce::String& text, const juce::Font& font, float width) {
    int fits = 0, tooLong = text.length() + 1;
    while (tooLong - fits > 1) {
        const int middle = fits + (tooLong - fits) / 2;
        if (lineWidth(withEllipsis(text.substring(0, middle)), font) <= width)
            fits = middle;
        else
            tooLong = middle;
    }
    const juce::String s = text.substring(0, fits);
    // Whitespace is trimmed again after the punctuation: French puts a space
    // before ":" and ";".
    return withEllipsis(s.trimEnd().trimCharactersAtEnd(",;:").trimEnd());
}

}  // namespace

const Typefaces& typefaces() {
    static const Typefaces faces{
        typefaceFrom(VantrelBinaryData::JostRegular_ttf, VantrelBinaryData::JostRegular_ttfSize, vntl::fontJost),
        typefaceFrom(VantrelBinaryData::JostMedium_ttf, VantrelBinaryData::JostMedium_ttfSize, vntl::fontJostMedium),
        typefaceFrom(VantrelBinaryData::IBMPlexMonoRegular_ttf, VantrelBinaryData::IBMPlexMonoRegular_ttfSize,
                     vntl::fontPlexMono),
        typefaceFrom(VantrelBinaryData::IBMPlexMonoMedium_ttf, VantrelBinaryData::IBMPlexMonoMedium_ttfSize,
                     vntl::fontPlexMonoMedium)};
    return faces;
}

juce::Font makeUiFont(float size, bool medium, float tracking) {
    juce::Font font = fontOf(medium ? typefaces().uiMedium : typefaces().uiRegular, size);
    // The framework's kerning factor is relative to the height.
    if (std::abs(tracking) > 1e-6f) font.setExtraKerningFactor(tracking / size);
    return font;
}

juce::Font makeMonoFont(float size, bool medium) {
    return fontOf(medium ? typefaces().monoMedium : typefaces().monoRegular, size);
}

juce::String substituteOhmSign(const juce::String& text, const juce::Font& font) {
    return isMonospaced(font) ? text.replaceCharacter(greekOmega, ohmSign) : text.replaceCharacter(ohmSign, greekOmega);
}

float textWidth(const juce::String& text, const juce::Font& font) {
    return lineWidth(substituteOhmSign(text, font), font);
}

juce::Rectangle<float> drawTextInBox(juce::Graphics& g, const juce::String& text, const juce::Font& font,
                                     juce::Rectangle<float> box, juce::Justification justification, juce::Colour colour,
                                     int ellipsis) {
    juce::String shown = substituteOhmSign(text, font);
    float width = lineWidth(shown, font);
    if (ellipsis == 1 && width > box.getWidth()) {
        shown = shortened(shown, font, box.getWidth());
        width = lineWidth(shown, font);
    }

    float x = box.getX();
    if (justification.testFlags(juce::Justification::horizontallyCentred))
        x = box.getCentreX() - width / 2.0f;
    else if (justification.testFlags(juce::Justification::right))
        x = box.getRight() - width;

    // The ascent-to-descent box centred, then lifted by a little of the
    // descent: most texts here have no descenders and would otherwise sit low.
    const float ascent = font.getAscent();
    const float descent = font.getDescent();
    const float baseline = box.getCentreY() + (ascent - descent) / 2.0f - 0.15f * descent;

    auto glyphs = lineOf(shown, font, x, baseline);
    g.setColour(colour);
    glyphs.draw(g);
    return glyphs.getBoundingBox(0, -1, false);
}

juce::String upperCaseFrench(const juce::String& text) {
    juce::String result;
    result.preallocateBytes(text.getNumBytesAsUTF8());
    for (auto p = text.getCharPointer(); !p.isEmpty();) {
        juce::juce_wchar c = p.getAndAdvance();
        if (c >= 0x61 && c <= 0x7A)
            c -= 0x20;
        else if (c >= 0xE0 && c <= 0xFE && c != 0xF7)
            c -= 0x20;
        else if (c == 0x153)
            c = 0x152;
        else if (c == 0xFF)
            c = 0x178;
        result += juce::String::charToString(c);
    }
    return result;
}

juce::String fromUtf8(const std::string& text) {
    return juce::String::fromUTF8(text.data(), static_cast<int>(text.size()));
}
