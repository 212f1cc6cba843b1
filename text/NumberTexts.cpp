// Numbers, signed values, resistances and dates for the current language.
// Never through printf or streams: a host may have set a French C locale, and
// the separator must come from the catalogue, not from the process.

#include "text/TextCatalog.h"
#include "text/TextDecoding.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <string>

namespace {

// U+2212; built on first use, so no code runs when the module loads.
const juce::String& minusSign() {
    static const juce::String sign = juce::String::fromUTF8("\xe2\x88\x92");
    return sign;
}

// Fixed notation as printf's "%.*f" writes it in the classic locale: '.' as
// separator, no grouping, "-" on every negative value, even one that shows
// as zero.
std::string fixedText(double x, int decimals) {
    decimals = std::clamp(decimals, 0, 30);
    char buffer[400];  // 309 integer digits of the largest double, sign, point, decimals
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, x, std::chars_format::fixed, decimals);
    if (result.ec != std::errc()) return "0";
    return std::string(buffer, result.ptr);
}

juce::String withMinusSign(const std::string& text) {
    if (!text.empty() && text.front() == '-') return minusSign() + juce::String(text.substr(1));
    return juce::String(text);
}

bool isYear(juce::juce_wchar c) {
    return c == 'A' || c == 'Y';
}
bool isDay(juce::juce_wchar c) {
    return c == 'D' || c == 'J';
}

}  // namespace

juce::String TextCatalog::localiseDecimal(const juce::String& text) const {
    const juce::String separator = this->text("number.decimal");
    // A language with an empty separator keeps the point: dropping it would
    // turn 4.7 into 47.
    if (separator.isEmpty()) return text;
    return text.replaceCharacter('.', separator[0]);
}

juce::String TextCatalog::formatNumber(double x, int decimals) const {
    std::string digits;
    if (decimals <= 0) {
        // The exact value rounded with halves to even (2.5 gives 2, 3.5 gives
        // 4), and no sign on a zero: -0.4 gives 0. Not a number and the
        // infinities show as 0.
        digits = std::isfinite(x) ? fixedText(x, 0) : "0";
        if (digits == "-0") digits = "0";
    } else {
        digits = fixedText(x, decimals);
    }
    return localiseDecimal(withMinusSign(digits));
}

juce::String TextCatalog::formatSigned(double x, int decimals) const {
    decimals = std::max(decimals, 0);
    const double scale = std::pow(10.0, decimals);
    // Halves away from zero before the fixed conversion: 0.05 gives +0.1.
    const double rounded = std::round(x * scale) / scale;
    const juce::String magnitude = formatNumber(std::fabs(rounded), decimals);
    if (rounded > 0.0) return "+" + magnitude;
    if (rounded < 0.0) return minusSign() + magnitude;
    return magnitude;
}

juce::String TextCatalog::formatCompactNumber(double v) const {
    double rounded = std::round(v * 100.0) / 100.0;
    if (rounded == 0.0) rounded = 0.0;  // no "-0"
    std::string digits = fixedText(rounded, 2);
    // Trailing zeros go, then a trailing point; an integer keeps its digits.
    while (!digits.empty() && digits.find('.') != std::string::npos && (digits.back() == '0' || digits.back() == '.'))
        digits.pop_back();
    return localiseDecimal(withMinusSign(digits));
}

juce::String TextCatalog::formatOhms(double ohms) const {
    if (!std::isfinite(ohms)) return text("unit.infinite");
    // The unit is chosen before the number is shortened: 999.996 shows as
    // "1000 Ω".
    if (ohms >= 1.0e6) return formatCompactNumber(ohms / 1.0e6) + " " + text("unit.mohm");
    if (ohms >= 1.0e3) return formatCompactNumber(ohms / 1.0e3) + " " + text("unit.kohm");
    return formatCompactNumber(ohms) + " " + text("unit.ohm");
}

juce::String TextCatalog::formatDate(const std::string& isoDate) const {
    if (isoDate.size() != 10 || isoDate[4] != '-' || isoDate[7] != '-')
        return utf8OrWindows1252(isoDate.data(), isoDate.size());

    // The fields are not checked for digits: whatever is stored is shown.
    const auto field = [&](char which) -> juce::String {
        switch (which) {
            case 'y':
                return utf8OrWindows1252(isoDate.data(), 4);
            case 'm':
                return utf8OrWindows1252(isoDate.data() + 5, 2);
            case 'd':
                return utf8OrWindows1252(isoDate.data() + 8, 2);
            default:
                return {};
        }
    };
    const DateFormatPattern pattern = parseDateFormat(text("date.format"));
    // The third separator (what follows the last field) is never written.
    return field(pattern.order[0]) + pattern.separators[0] + field(pattern.order[1]) + pattern.separators[1] +
           field(pattern.order[2]);
}

DateFormatPattern parseDateFormat(const juce::String& pattern) {
    DateFormatPattern result;
    auto p = pattern.getCharPointer();

    while (!p.isEmpty() && result.count < 3) {
        const juce::juce_wchar c = juce::CharacterFunctions::toUpperCase(*p);
        const char kind = isYear(c) ? 'y' : isDay(c) ? 'd' : c == 'M' ? 'm' : 0;
        if (kind == 0) {
            // Characters before the first field are dropped.
            if (result.count > 0) result.separators[result.count - 1] += juce::String::charToString(*p);
            ++p;
            continue;
        }
        // A run of one letter, whatever its case, is one field.
        while (!p.isEmpty() && juce::CharacterFunctions::toUpperCase(*p) == c) ++p;
        result.order[result.count++] = kind;
    }
    // Once three fields are found the rest, letters included, follows the third.
    if (result.count == 3) result.separators[2] += juce::String(p);

    const bool distinct = result.count == 3 && result.order[0] != result.order[1] &&
                          result.order[0] != result.order[2] && result.order[1] != result.order[2];
    if (distinct) return result;

    DateFormatPattern fallback;
    fallback.order[0] = 'd';
    fallback.order[1] = 'm';
    fallback.order[2] = 'y';
    fallback.separators[0] = "/";
    fallback.separators[1] = "/";
    fallback.count = 3;
    return fallback;
}
