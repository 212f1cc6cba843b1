#include "text/UserJson.h"

#include "engine/documents/read_file.h"
#include "text/TextDecoding.h"

#include <limits>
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

// JUCE's JSON reader gathers a number's whole part in a 64-bit integer, and
// its number reader the exponent in an int, unchecked: longer runs overflow,
// which is undefined and in practice wraps round to a plausible value
// ("width": 18446744073709552616 read as 1000). The most significant digits
// each may have.
constexpr int maxWholeDigits = 18;
constexpr int maxExponentDigits = 9;

bool isAsciiDigit(char c) {
    return c >= '0' && c <= '9';
}

// The number written from `at` (its sign already passed) as JUCE reads one,
// digits, fraction and exponent: where it ends and the significant digits of
// its whole part and of its exponent.
struct NumberRun {
    size_t end;
    int wholeDigits;
    int exponentDigits;
};

NumberRun scanNumber(const char* text, size_t size, size_t at) {
    size_t i = at;
    const auto significantDigits = [&] {
        int count = 0;
        for (; i < size && isAsciiDigit(text[i]); ++i)
            if (count > 0 || text[i] != '0') ++count;
        return count;
    };
    NumberRun run{};
    run.wholeDigits = significantDigits();
    if (i < size && text[i] == '.') {
        ++i;
        significantDigits();
    }
    if (i < size && (text[i] == 'e' || text[i] == 'E')) {
        ++i;
        if (i < size && (text[i] == '+' || text[i] == '-')) ++i;
        run.exponentDigits = significantDigits();
    }
    run.end = i;
    return run;
}

// Numbers outside strings with runs too long for JUCE's reader replaced by
// null, so that their key reads as absent, as any absurd value does; every
// other byte is kept.
std::string withOverlongNumbersAsNull(const std::string& in) {
    std::string out;
    out.reserve(in.size());
    char quote = 0;
    for (size_t i = 0; i < in.size();) {
        const char c = in[i];
        if (quote != 0) {
            out += c;
            if (c == '\\' && i + 1 < in.size())
                out += in[++i];
            else if (c == quote)
                quote = 0;
            ++i;
            continue;
        }
        if (c == '"' || c == '\'') quote = c;
        if (!isAsciiDigit(c)) {
            out += c;
            ++i;
            continue;
        }
        const NumberRun run = scanNumber(in.data(), in.size(), i);
        if (run.wholeDigits <= maxWholeDigits && run.exponentDigits <= maxExponentDigits) {
            out.append(in, i, run.end - i);
        } else {
            // Its sign too, and the spaces JUCE lets between them.
            const size_t kept = out.find_last_not_of(" \t\n\v\f\r");
            if (kept != std::string::npos && out[kept] == '-') out.resize(kept);
            out += "null";
        }
        i = run.end;
    }
    return out;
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
    const std::string utf8 = withOverlongNumbersAsNull(withSurrogateEscapesCombined(text).toStdString());
    juce::var result;
    if (juce::JSON::parse(juce::String::fromUTF8(utf8.data(), static_cast<int>(utf8.size())), result).failed())
        return {};
    return result;
}

double userNumber(const juce::var& value) {
    if (!value.isString()) return value;
    const std::string text = value.toString().toStdString();
    size_t at = text.find_first_not_of(" \t\n\v\f\r");
    if (at == std::string::npos) return value;
    if (text[at] == '-' || text[at] == '+') ++at;
    if (scanNumber(text.data(), text.size(), at).exponentDigits > maxExponentDigits)
        return std::numeric_limits<double>::quiet_NaN();
    return value;
}

std::optional<juce::String> userText(const juce::var& value) {
    if (value.isString() || value.isInt() || value.isInt64() || value.isDouble()) return value.toString();
    return std::nullopt;
}
