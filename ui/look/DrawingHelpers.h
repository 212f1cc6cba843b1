#pragma once

// Small drawings that views and bubbles have in common, in the current
// palette. Message thread only.

#include <juce_gui_basics/juce_gui_basics.h>

// The shape a 1-pixel outline follows so that it falls on pixel centres:
// inset by half a pixel on every side, never below an empty size.
juce::Rectangle<float> pixelOutline(juce::Rectangle<float> r);

// The box a centred text takes in a button: `side` pixels in from its left
// and right edges, never below an empty width.
juce::Rectangle<float> insetSides(juce::Rectangle<float> r, float side);

// A view panel: filled with `panel`, corner 8, a 1-pixel `border` outline.
void drawPanel(juce::Graphics& g, juce::Rectangle<float> r);

// A bubble: a soft shadow under the panel shape, in `surface`.
void drawBubbleBackground(juce::Graphics& g, juce::Rectangle<float> r);

// The small downward arrow of a menu, centred on c.
void drawChevron(juce::Graphics& g, juce::Point<float> c, juce::Colour colour);

// A bubble button: filled when primary, outlined otherwise, greyed when
// disabled; the text is shortened to fit.
void drawPillButton(juce::Graphics& g, juce::Rectangle<float> r, const juce::String& text, bool primary, bool hovered,
                    bool enabled);

// The look of a bubble's text field in the current palette. Bubbles call it
// each time they open, so the field follows a change of palette or memory.
// Its monospaced font has no Greek capital omega: an ohm sign typed or
// pasted in takes the one the font has.
void styleTextField(juce::TextEditor& field);

// Writes a text into a field without a change notification, with the ohm
// sign the field's font has.
void setFieldText(juce::TextEditor& field, const juce::String& text);
