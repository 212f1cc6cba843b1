#include "text/UserJson.h"

#include "engine/documents/read_file.h"
#include "text/TextDecoding.h"

#include <string>

namespace {

constexpr juce::juce_wchar replacementChar = 0xfffd;

// Counts the nesting of objects and arrays outside strings, as JUCE's reader
// (which also takes single-quoted strings) would meet it.
bool nestsWithin(const juce::String& text, int maxDepth) {
    int depth = 0;
    juce::juce_wchar quote = 0;
    for (auto p = text.getCharPointer(); !p.isEmpty();) {
        const juce::juce_wchar c = p.getAndAdvance();
        if (quote != 0) {
            if (c == '\\') {
                if (p.isEmpty()) break;
                ++p;
            } else if (c == quote) {
                quote = 0;
            }
        } else if (c == '"' || c == '\'') {
            quote = c;
        } else if (c == '{' || c == '[') {
            if (++depth > maxDepth) return false;
        } else if ((c == '}' || c == ']') && depth > 0) {
            --depth;
        }
    }
    return true;
}

// The UTF-16 unit of the four hexadecimal digits at `at`, or -1.
int hexUnit(const std::string& text, size_t at) {
    if (at + 4 > text.size()) return -1;
    int unit = 0;
    for (size_t i = at; i < at + 4; ++i) {
        const int digit = juce::CharacterFunctions::getHexDigitValue(static_cast<juce::juce_wchar>(text[i]));
        if (digit < 0) return -1;
        unit = unit * 16 + digit;
    }
    return unit;
}

// Escaped surrogates inside strings replaced by the characters they stand
// for, written as UTF-8, which JUCE's reader takes as they are; every other
// byte and escape is kept.
juce::String withSurrogateEscapesCombined(const juce::String& text) {
    if (!text.contains("\\u")) return text;
    const std::string in = text.toStdString();
    std::string out;
    out.reserve(in.size());
    char quote = 0;
    for (size_t i = 0; i < in.size();) {
        const char c = in[i];
        if (quote == 0 || c != '\\' || i + 1 == in.size()) {
            if (quote == 0 && (c == '"' || c == '\''))
                quote = c;
            else if (c == quote)
                quote = 0;
            out += c;
            ++i;
            continue;
        }
        const int unit = in[i + 1] == 'u' ? hexUnit(in, i + 2) : -1;
        if (unit < 0xd800 || unit > 0xdfff) {  // another escape: its two characters stay
            out.append(in, i, 2);
            i += 2;
            continue;
        }
        juce::juce_wchar character = replacementChar;
        size_t length = 6;
        if (unit <= 0xdbff && i + 8 <= in.size() && in.compare(i + 6, 2, "\\u") == 0) {
            const int low = hexUnit(in, i + 8);
            if (low >= 0xdc00 && low <= 0xdfff) {
                character = static_cast<juce::juce_wchar>(0x10000 + ((unit - 0xd800) << 10) + (low - 0xdc00));
                length = 12;
            }
        }
        out += juce::String::charToString(character).toStdString();
        i += length;
    }
    return juce::String::fromUTF8(out.data(), static_cast<int>(out.size()));
}

}  // namespace

juce::String readUserFileText(const juce::File& file) {
    // Regular files only, and never opened in a way that waits: a pipe or a
    // device would block or never end.
    std::string bytes, reason;
    if (!vntl::readRegularFile(file.getFullPathName().toStdString(), static_cast<std::size_t>(maxUserFileBytes), bytes,
                               reason))
        return {};
    return decodeFileText(bytes.data(), bytes.size());
}

juce::var parseUserJson(const juce::String& text) {
    if (!nestsWithin(text, maxUserJsonDepth)) return {};
    juce::var result;
    if (juce::JSON::parse(withSurrogateEscapesCombined(text), result).failed()) return {};
    return result;
}
