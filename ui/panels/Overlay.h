#pragma once

// What the two modal-looking panels (preferences, About) share: the editor
// dimmed under a centred card, and the card's close button at its lower
// right. Message thread only.

#include <juce_gui_basics/juce_gui_basics.h>

// Dims the whole area painted, then draws the card with its shadow.
void drawOverlayCard(juce::Graphics& g, juce::Rectangle<float> card);

// The close button, as wide as its text ("prefs.close") needs.
juce::Rectangle<float> overlayCloseButton(juce::Rectangle<float> card);
void drawOverlayCloseButton(juce::Graphics& g, juce::Rectangle<float> button, bool hovered);
