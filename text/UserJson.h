#pragma once

// Reading the JSON files that come from the user's folders (language files,
// the settings file) safely: they may be anything, of any size, and JUCE's
// JSON reader trusts what it is given.

#include <juce_core/juce_core.h>

#include <optional>

// A language file is about 15 kB and the settings file 1 kB; anything far
// larger is not one, and is not read into memory.
constexpr juce::int64 maxUserFileBytes = 4 * 1024 * 1024;

// JUCE's JSON reader recurses once per nesting level, so a file of many
// opening brackets could overflow the stack. These files nest two deep.
constexpr int maxUserJsonDepth = 64;

// The whole text of a regular file (see decodeFileText); empty for a missing
// file, a folder, a device or pipe, an unreadable or an oversized file.
juce::String readUserFileText(const juce::File& file);

// The JSON value of a text, or void when it is not JSON or nests deeper than
// maxUserJsonDepth. A character beyond U+FFFF written as two escapes
// ("\ud83c\udf9b", as JUCE's own writer and most tools write it) is read as
// that one character, and an escaped surrogate without its pair as U+FFFD:
// JUCE's reader would keep each half on its own, which is no valid UTF-8.
// A number whose digits run longer than JUCE's reader takes is read as null.
juce::var parseUserJson(const juce::String& text);

// A value of such a document, or any text, as a number, as the framework
// converts it (a text is read from its start), but NaN for a text whose
// exponent has more digits than the framework's reader takes, rather than
// the number it wraps round to.
double userNumber(const juce::var& value);

// A value of such a document as a text: a string as it is, a number as the
// framework writes it; nothing for an object, an array, a boolean or null,
// which the framework would turn into "Object 0x55d4…", "[Array]", "1" or "".
std::optional<juce::String> userText(const juce::var& value);
