#pragma once

// The editor's typefaces, made once from the embedded fonts, the two font
// makers every view uses, and the text helpers: measuring, drawing one line
// into a box, upper-casing French titles, and reading the model's UTF-8 texts.
//
// Font sizes are font heights in pixels; tracking is extra space between
// characters, in pixels. Message thread only.

#include <juce_graphics/juce_graphics.h>

#include <string>

struct Typefaces {
    juce::Typeface::Ptr uiRegular;    // Jost Regular
    juce::Typeface::Ptr uiMedium;     // Jost Medium
    juce::Typeface::Ptr monoRegular;  // IBM Plex Mono Regular
    juce::Typeface::Ptr monoMedium;   // IBM Plex Mono Medium
};

// Made on first use and kept until the module unloads. Characters the
// embedded fonts lack (Greek, Hebrew, CJK...) are drawn from the system's
// fonts.
const Typefaces& typefaces();

juce::Font makeUiFont(float size, bool medium, float tracking);
juce::Font makeMonoFont(float size, bool medium);

// Jost carries only the Greek capital omega and IBM Plex Mono only the ohm
// sign, so every measured or drawn text gets the one its font has: U+2126 in
// the monospaced typefaces, U+03A9 in any other.
juce::String substituteOhmSign(const juce::String& text, const juce::Font& font);

// Width of the text on one line, trailing whitespace included.
float textWidth(const juce::String& text, const juce::Font& font);

// Draws one line of text centred vertically in the box, placed horizontally
// by the justification's horizontal flags alone. With `ellipsis` 1 a text too
// wide for the box is shortened and ends in "…"; with 0 it is drawn whole and
// may overflow. Returns the bounds of the glyphs drawn, whitespace excluded.
juce::Rectangle<float> drawTextInBox(juce::Graphics& g, const juce::String& text, const juce::Font& font,
                                     juce::Rectangle<float> box, juce::Justification justification, juce::Colour colour,
                                     int ellipsis);

// Upper case for section titles: ASCII and Latin-1 letters, œ and ÿ; every
// other code point (ß included) unchanged.
juce::String upperCaseFrench(const juce::String& text);

// A text of the model (names, labels, references: UTF-8 in std::string) as
// the views draw it.
juce::String fromUtf8(const std::string& text);
