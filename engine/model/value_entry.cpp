/*
 * Reads typed values by narrowing the text step by step: special characters are normalised, blanks
 * and unit words removed, the remainder is read by parseNumber and the number is tested against a
 * range. Failures come back as a status in ParsedValue. Case is kept in the text that reaches
 * parseNumber, since M and m differ there; lowered copies serve only to find words. A
 * potentiometer's taper word is taken off before its unit.
 */
#include "engine/model/value_entry.h"

#include "engine/model/series.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <system_error>
#include <utility>

namespace vntl {

namespace {

// Applied to the bounds, not the value: a maximum of 10000 accepts up to 10000.00001, while a
// minimum of 0 stays exactly 0.
constexpr double rangeLowFactor = 0.999999999;
constexpr double rangeHighFactor = 1.000000001;

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

bool endsWith(const std::string& text, const std::string& suffix) {
    // The size test comes first, since the subtraction would wrap around for a text shorter than
    // the suffix.
    return text.size() >= suffix.size() && text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}

bool startsWith(const std::string& text, const std::string& prefix) {
    return text.size() >= prefix.size() && text.compare(0, prefix.size(), prefix) == 0;
}

void replaceAll(std::string& text, const std::string& from, const std::string& to) {
    // The search resumes after the inserted text, so a replacement is not scanned again. `from`
    // must not be empty: it would match at every place and the loop would not end.
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
}

// The power of ten of a prefix letter; false when the letter is not one for this kind.
bool prefixExponent(char letter, ComponentKind kind, int& exponent) {
    // Case matters except for K and R: M is 10^6 and m is 10^-3, while capital U, N and P are
    // refused.
    switch (letter) {
        case 'K':
        case 'k':
            exponent = 3;
            return true;
        case 'M':
            exponent = 6;
            return true;
        case 'm':
            exponent = -3;
            return true;
        case 'u':
            exponent = -6;
            return true;
        case 'n':
            exponent = -9;
            return true;
        case 'p':
            exponent = -12;
            return true;
        case 'R':
        case 'r':
            exponent = 0;
            return kind == ComponentKind::Resistor || kind == ComponentKind::Pot;
        default:
            return false;
    }
}

// Whether a language's separator may stand for the point: not one that has
// a meaning of its own in a value.
bool isReadableSeparator(const std::string& separator) {
    // Comma and point need no replacement because parseNumber reads both itself.
    if (separator.empty() || separator == "," || separator == ".") return false;
    for (const char c : separator) {
        // Through unsigned char, the bytes of a UTF-8 separator are 0x80 or more. As a signed char
        // they would be negative and be refused by the `<= ' '` test.
        const auto byte = static_cast<unsigned char>(c);
        // Setting bit 0x20 folds capitals onto small letters, so one range test covers both cases.
        const bool letter = (byte | 0x20u) >= 'a' && (byte | 0x20u) <= 'z';
        if (byte <= ' ' || byte == 0x7f || isDigit(c) || letter || c == '+' || c == '-') return false;
    }
    return true;
}

ParsedValue withStatus(ValueParseStatus status, double value) {
    ParsedValue result;
    result.status = status;
    result.value = value;
    return result;
}

ParsedValue rangeChecked(double value, double min, double max) {
    // The value read goes along with a refusal too, so the caller can still use it.
    if (value < min * rangeLowFactor) return withStatus(ValueParseStatus::TooSmall, value);
    if (value > max * rangeHighFactor) return withStatus(ValueParseStatus::TooLarge, value);
    return withStatus(ValueParseStatus::Ok, value);
}

void trimSpaces(std::string& text, bool fromEnd) {
    if (fromEnd) {
        while (!text.empty() && text.back() == ' ') text.pop_back();
    } else {
        size_t n = 0;
        while (n < text.size() && text[n] == ' ') ++n;
        text.erase(0, n);
    }
}

// Plain resistances and winding resistances share everything after the infinity words.
ParsedValue parsePlainResistance(std::string t, double min, double max) {
    // The word is looked for in the lowered copy but cut from the original: "2Mohm" must leave
    // "2M", two million, not "2m", two thousandths.
    const std::string lower = lowerAscii(t);
    if (endsWith(lower, "ohms"))
        t.resize(t.size() - 4);
    else if (endsWith(lower, "ohm"))
        t.resize(t.size() - 3);
    double value = 0.0;
    if (!parseNumber(t, ComponentKind::Resistor, value)) return withStatus(ValueParseStatus::Unreadable, 0.0);
    return rangeChecked(value, min, max);
}

}  // namespace

std::string normaliseValueText(const std::string& text, const std::string& decimalSeparator) {
    std::string t = text;
    replaceAll(t, "\xCE\xA9", "");         // U+03A9 Greek capital omega
    replaceAll(t, "\xE2\x84\xA6", "");     // U+2126 ohm sign
    replaceAll(t, "\xC2\xB5", "u");        // U+00B5 micro sign
    replaceAll(t, "\xCE\xBC", "u");        // U+03BC Greek small mu
    replaceAll(t, "\xE2\x88\x9E", "inf");  // U+221E infinity
    replaceAll(t, "\xC2\xA0", " ");        // U+00A0 no-break space
    // The separator comes last, after the characters with a meaning of their own are gone. A
    // no-break space given as separator, for instance, finds nothing left to replace.
    if (isReadableSeparator(decimalSeparator)) replaceAll(t, decimalSeparator, ".");
    return t;
}

std::string removeBlanks(const std::string& text) {
    std::string t;
    t.reserve(text.size());
    for (char c : text)
        if (c != ' ' && c != '\t') t.push_back(c);
    return t;
}

std::string lowerAscii(const std::string& text) {
    std::string t = text;
    for (char& c : t)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return t;
}

// Collects integer and fraction digits separately, then joins them with the prefix's power of ten.
// "4k7" gives "4" and "7" with exponent 3, hence "4.7e3" and 4700. Digits may be missing on one
// side of the separator: ".5" and "5." are both read.
bool parseNumber(const std::string& text, ComponentKind kind, double& value) {
    size_t at = 0;
    std::string integerDigits;
    std::string fractionDigits;
    while (at < text.size() && isDigit(text[at])) integerDigits.push_back(text[at++]);
    bool separator = false;
    if (at < text.size() && (text[at] == ',' || text[at] == '.')) {
        separator = true;
        ++at;
        while (at < text.size() && isDigit(text[at])) fractionDigits.push_back(text[at++]);
    }
    // A digit or separator must come before the letter, so "R47" is refused here while "0R47"
    // reads as 0.47.
    if (integerDigits.empty() && fractionDigits.empty()) return false;
    int exponent = 0;
    if (at < text.size()) {
        if (!prefixExponent(text[at++], kind, exponent)) return false;
        if (at < text.size()) {
            // The letter stands in the decimal place: 4k7. Not after a separator (4.7k5).
            if (separator) return false;
            while (at < text.size() && isDigit(text[at])) fractionDigits.push_back(text[at++]);
        }
    }
    // Whatever the grammar has not consumed, such as a second letter or a sign, refuses the whole
    // text.
    if (at < text.size()) return false;

    // The decimal the digits write, rounded once to the nearest double:
    // adding up digit weights lands a bit off (1R13 as 1.1299999999999999),
    // and a field filled with a stored value would not read back to it.
    std::string decimal = (integerDigits.empty() ? "0" : integerDigits);
    if (!fractionDigits.empty()) decimal += "." + fractionDigits;
    char power[16];
    decimal.push_back('e');
    // The exponents used take at most three characters ("-12"), so the buffer cannot run out.
    // to_chars writes no terminator; its end pointer bounds the append.
    decimal.append(power, std::to_chars(power, power + sizeof power, exponent).ptr);
    double v = 0.0;
    // from_chars ignores the locale, so the point written above is read as such on every system.
    const auto read = std::from_chars(decimal.data(), decimal.data() + decimal.size(), v);
    // A nonzero digit before the point tells too large from too small: hundreds of digits are
    // refused, while a zero followed by hundreds of fraction zeros and a 1 gives 0.
    if (read.ec == std::errc::result_out_of_range) {
        // Beyond the doubles: an overlong digit string is refused; a value
        // below the smallest one reads as 0.
        if (integerDigits.find_first_not_of('0') != std::string::npos) return false;
        v = 0.0;
    } else if (read.ec != std::errc() || !std::isfinite(v)) {
        return false;
    }
    value = v;
    return true;
}

ParsedValue parseComponentValue(ComponentKind kind, const std::string& text, const std::string& decimalSeparator) {
    std::string t = normaliseValueText(text, decimalSeparator);
    // Tested before the taper word is removed: "log" alone is therefore Unreadable, not Empty.
    if (removeBlanks(t).empty()) return withStatus(ValueParseStatus::Empty, 0.0);

    bool taperGiven = false;
    Taper taper = Taper::Lin;
    if (kind == ComponentKind::Pot) {
        std::string w = lowerAscii(t);
        // Both copies are trimmed alike and lowering keeps the length, so a word found in w covers
        // the same bytes of t. Without the trim, "10k log " would not end with its word.
        trimSpaces(w, true);
        trimSpaces(t, true);
        trimSpaces(w, false);
        trimSpaces(t, false);
        // "revlog" first: it ends with "log".
        const std::pair<const char*, Taper> words[] = {
            {"revlog", Taper::RevLog10A}, {"log", Taper::Log10A}, {"lin", Taper::Lin}};
        // The word may stand at either end, and only the first match is removed. "10k log" leaves
        // "10k " with Log10A, which then reads as 10000.
        for (const auto& [word, wordTaper] : words) {
            const std::string ws = word;
            if (endsWith(w, ws))
                t.resize(t.size() - ws.size());
            else if (startsWith(w, ws))
                t.erase(0, ws.size());
            else
                continue;
            taperGiven = true;
            taper = wordTaper;
            break;
        }
    }

    // Blanks go before the unit is looked for, since the unit must be the very end of the text:
    // "10 kohm log" is "10 kohm " at this point.
    t = removeBlanks(t);
    if (kind == ComponentKind::Resistor || kind == ComponentKind::Pot) {
        if (endsWith(lowerAscii(t), "ohms")) t.resize(t.size() - 4);
        if (endsWith(lowerAscii(t), "ohm")) t.resize(t.size() - 3);
    } else if (kind == ComponentKind::Capacitor) {
        // One letter is dropped, leaving the prefix last: "100nF" becomes "100n".
        if (!t.empty() && (t.back() == 'F' || t.back() == 'f')) t.pop_back();
    } else if (kind == ComponentKind::Inductor) {
        if (!t.empty() && (t.back() == 'H' || t.back() == 'h')) t.pop_back();
    }

    double value = 0.0;
    ParsedValue result = withStatus(ValueParseStatus::Unreadable, 0.0);
    if (parseNumber(t, kind, value)) {
        const ValueRange range = valueRange(kind);
        result = rangeChecked(value, range.min, range.max);
    }
    // Set after the range test, which builds a new result and would lose them. An unreadable or
    // out-of-range value thus still reports its taper.
    result.taperGiven = taperGiven;
    result.taper = taper;
    return result;
}

ParsedValue parseResistance(const std::string& text, double min, double max, bool allowInfinite,
                            const std::string& decimalSeparator) {
    const std::string t = removeBlanks(normaliseValueText(text, decimalSeparator));
    if (t.empty()) return withStatus(ValueParseStatus::Empty, 0.0);
    const std::string lower = lowerAscii(t);
    // The whole text must be the word, so "inf" followed by a unit word goes on to the number
    // grammar and is unreadable. The infinity sign has already become "inf".
    if (lower == "inf" || lower == "infini" || lower == "infinite")
        return allowInfinite ? withStatus(ValueParseStatus::Ok, std::numeric_limits<double>::infinity())
                             : withStatus(ValueParseStatus::TooLarge, 0.0);
    return parsePlainResistance(t, min, max);
}

ParsedValue parseWindingResistance(const std::string& text, const std::string& decimalSeparator) {
    const std::string t = removeBlanks(normaliseValueText(text, decimalSeparator));
    if (t.empty()) return withStatus(ValueParseStatus::Empty, 0.0);
    const ValueRange range = windingResistanceRange();
    // The infinity words are not checked here, so they end as Unreadable rather than TooLarge.
    return parsePlainResistance(t, range.min, range.max);
}

}  // namespace vntl
