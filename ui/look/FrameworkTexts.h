#pragma once

// The framework's own texts (its file dialog, the question before a file is
// replaced, the buttons of alerts) in the interface's language: JUCE looks
// each of them up in its process-wide translations, which this fills from
// the text catalogue. Message thread only.

// To be called whenever the catalogue's language changes.
void applyFrameworkTexts();
