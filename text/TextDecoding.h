#pragma once

// Turning bytes of unknown quality into juce::String without trusting them:
// JUCE's own conversions assert on malformed UTF-8 and may read past the end
// of a truncated sequence.

#include <juce_core/juce_core.h>

#include <cstddef>

// UTF-8 when the bytes are UTF-8 (a few stray bytes shown as U+FFFD), else
// Windows-1252 (vntl::utf8OrWindows1252). Stops at a zero byte, where a
// juce::String would end anyway.
juce::String utf8OrWindows1252(const char* data, std::size_t size);

// The text of a file's bytes: UTF-16 in either byte order after a UTF-16
// byte-order mark, else a UTF-8 byte-order mark skipped and then as
// utf8OrWindows1252.
juce::String decodeFileText(const char* data, std::size_t size);
