#pragma once

// Reading language files safely: they come from the user's folder and may be
// anything, of any size.

#include <juce_core/juce_core.h>

// A language file is about 15 kB; anything far larger is not one, and is not
// read into memory.
constexpr juce::int64 maxLanguageFileBytes = 4 * 1024 * 1024;

// JUCE's JSON reader recurses once per nesting level, so a file of many
// opening brackets could overflow the stack. A language file nests two deep.
constexpr int maxLanguageJsonDepth = 64;

// The whole text of a regular file (see decodeFileText); empty for a missing
// file, a folder, a device or pipe, an unreadable or an oversized file.
juce::String readLanguageFileText(const juce::File& file);

// The JSON value of a text, or void when it is not JSON or nests deeper than
// maxLanguageJsonDepth.
juce::var parseLanguageJson(const juce::String& text);
