/*
 * Turns part values into labels: compact ones, and ones that the parser reads back to the
 * identical double. Both routes split a value into decimal digits and a prefix step k, a power of
 * 1000, and share the formatters labelOf and rNotationOf. The compact route takes k and the
 * mantissa from engineeringExponent, then the digits from mantissaDigits. The exact route lets
 * fewestDigitsReadingBack lengthen the digits until a caller-supplied reader returns the value,
 * and falls back on the compact label when none does.
 */
#include "engine/model/value_text.h"

#include "engine/model/value_entry.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <functional>

namespace vntl {

namespace {

// value / 10^exponent; in two steps when the power alone would overflow or
// vanish (subnormal values), so that the mantissa stays finite.
double divideByPowerOfTen(double value, int exponent) {
    const double power = std::pow(10.0, exponent);
    if (power != 0.0 && std::isfinite(power)) return value / power;
    // For 5e-324 the exponent is -324 and 10^-324 rounds to zero, which would make the quotient
    // infinite; dividing twice by 10^-162 gives about 4.94.
    const int half = exponent / 2;
    return value / std::pow(10.0, half) / std::pow(10.0, exponent - half);
}

// Serves only to detect the carry in engineeringExponent: 999.6 gives 1000, 99.96 gives 100. The
// mantissa handed on stays unrounded, so it is rounded once, when printed.
double roundedToThreeDigits(double mantissa) {
    if (mantissa >= 100.0) return std::round(mantissa);
    if (mantissa >= 10.0) return std::round(mantissa * 10.0) / 10.0;
    return std::round(mantissa * 100.0) / 100.0;
}

// R notation of a mantissa's digits at prefix step k: 4R7, 47, 4k7.
std::string rNotationOf(const std::string& integerDigits, const std::string& fractionDigits, int k,
                        const char* unitLetter) {
    const std::string letter = k != 0 ? prefixLetter(k) : unitLetter;
    // An empty unit letter at k = 0 leaves a plain point, so 4 and 7 give 4.7 instead of 4R7.
    if (!fractionDigits.empty()) return integerDigits + (letter.empty() ? "." : letter) + fractionDigits;
    if (k != 0) return integerDigits + letter;
    return integerDigits;
}

// A part's label from its mantissa's digits at prefix step k.
std::string labelOf(const Component& component, const std::string& integerDigits, const std::string& fractionDigits,
                    int k, Taper taper, const std::string& decimalSeparator) {
    switch (component.kind) {
        case ComponentKind::Resistor:
            return rNotationOf(integerDigits, fractionDigits, k, "R");
        case ComponentKind::Pot:
            return rNotationOf(integerDigits, fractionDigits, k, "R") + " " + taperWord(taper);
        case ComponentKind::Capacitor:
        case ComponentKind::Inductor: {
            // A capacitor's prefix letter takes the place of the point and no F follows: 4n7, or
            // 47n with an empty fraction. At k = 0 there is no such letter, so the separator and
            // the unit below are needed.
            if (component.kind == ComponentKind::Capacitor && k != 0)
                return integerDigits + prefixLetter(k) + fractionDigits;
            std::string text = integerDigits;
            if (!fractionDigits.empty()) text += decimalSeparator + fractionDigits;
            if (component.kind == ComponentKind::Inductor) return text + prefixLetter(k) + "H";
            return text + "F";
        }
        default:
            return {};
    }
}

}  // namespace

int engineeringExponent(double value, double& mantissa) {
    if (value <= 0.0) {
        mantissa = 0.0;
        return 0;
    }
    if (!std::isfinite(value)) {  // +infinity or NaN: no exponent to take
        mantissa = value;
        return 0;
    }
    // Finite and positive: log10 lies within about -324..309, so k fits an int.
    const int k = static_cast<int>(std::floor(std::log10(value) / 3.0));
    mantissa = divideByPowerOfTen(value, 3 * k);
    if (roundedToThreeDigits(mantissa) >= 1000.0) {
        // Carried from the original value: 999.6 becomes 0.9996 at k = 1, which prints as 1, so
        // the label is 1k and not 1000. It also mends a logarithm that falls just short of a
        // multiple of 3.
        mantissa = divideByPowerOfTen(value, 3 * k + 3);
        return k + 1;
    }
    return k;
}

const char* prefixLetter(int k) {
    switch (k) {
        case -4:
            return "p";
        case -3:
            return "n";
        case -2:
            return "\xC2\xB5";  // U+00B5 micro sign
        case -1:
            return "m";
        case 0:
            return "";
        case 1:
            return "k";
        case 2:
            return "M";
        default:
            return "?";
    }
}

void mantissaDigits(double mantissa, std::string& integerDigits, std::string& fractionDigits) {
    const int decimals = mantissa >= 100.0 ? 0 : mantissa >= 10.0 ? 1 : 2;
    // to_chars is locale-free and correctly rounded, like "%.*f" in the C locale.
    std::array<char, 400> buffer{};
    const auto end =
        std::to_chars(buffer.data(), buffer.data() + buffer.size(), mantissa, std::chars_format::fixed, decimals).ptr;
    const std::string text(buffer.data(), end);
    const size_t point = text.find('.');
    // Without decimals no point is printed, nor for infinity or NaN. The text then passes whole,
    // which keeps the last zero of 470.
    if (point == std::string::npos) {
        integerDigits = text;
        fractionDigits.clear();
        return;
    }
    integerDigits = text.substr(0, point);
    fractionDigits = text.substr(point + 1);
    while (!fractionDigits.empty() && fractionDigits.back() == '0') fractionDigits.pop_back();
}

std::string rNotation(double value, const char* unitLetter) {
    double mantissa = 0.0;
    const int k = engineeringExponent(value, mantissa);
    std::string integerDigits, fractionDigits;
    mantissaDigits(mantissa, integerDigits, fractionDigits);
    return rNotationOf(integerDigits, fractionDigits, k, unitLetter);
}

std::string ohmsText(double ohms) {
    return rNotation(ohms, "R") + "\xE2\x84\xA6";
}  // U+2126 ohm sign

std::string valueText(const Component& component, double value, Taper taper, const std::string& decimalSeparator) {
    double mantissa = 0.0;
    const int k = engineeringExponent(value, mantissa);
    std::string integerDigits, fractionDigits;
    mantissaDigits(mantissa, integerDigits, fractionDigits);
    return labelOf(component, integerDigits, fractionDigits, k, taper, decimalSeparator);
}

std::string fewestDigitsReadingBack(double value, const DigitsLabel& label,
                                    const std::function<double(const std::string&)>& read, std::optional<int> step) {
    if (!std::isfinite(value) || value <= 0.0) return {};
    // Seventeen significant digits identify any double, so when the loop runs out, the notation or
    // the reader's arithmetic has lost precision.
    for (int significant = 3; significant <= 17; ++significant) {
        // d.ddde±x: the digits and the power of ten of the first.
        std::array<char, 64> buffer{};
        const auto end = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value,
                                       std::chars_format::scientific, significant - 1)
                             .ptr;
        const std::string scientific(buffer.data(), end);
        const size_t e = scientific.find('e');
        std::string digits = scientific.substr(0, e);
        digits.erase(std::remove(digits.begin(), digits.end(), '.'), digits.end());
        const char* exponentText = scientific.c_str() + e + 1;
        if (*exponentText == '+') ++exponentText;
        int power = 0;
        std::from_chars(exponentText, scientific.c_str() + scientific.size(), power);
        // Divided as a double so that floor rounds negative powers down: power -1 gives k = -1,
        // where integer division would give 0. The clamp keeps to the steps that have a prefix
        // letter.
        const int k = step ? *step : std::clamp(static_cast<int>(std::floor(power / 3.0)), -4, 2);
        // Digits before the point at that step; zeros fill either side.
        const int before = power - 3 * k + 1;
        std::string integerDigits, fractionDigits;
        // Happens below the smallest prefix or at a larger given step: 4.7e-14 has power -14 and k
        // = -4, so before is -1 and the parts are 0 and 047, as in 0p047.
        if (before <= 0) {
            integerDigits = "0";
            fractionDigits = std::string(static_cast<size_t>(-before), '0') + digits;
        } else {
            // An unclamped step puts 1 to 3 digits before the point, so padding arises only from
            // the clamp at k = 2 or from a given step: 2.2e9 has power 9, before is 4, and 220
            // becomes 2200.
            if (static_cast<int>(digits.size()) < before)
                digits.append(static_cast<size_t>(before) - digits.size(), '0');
            integerDigits = digits.substr(0, static_cast<size_t>(before));
            fractionDigits = digits.substr(static_cast<size_t>(before));
        }
        while (!fractionDigits.empty() && fractionDigits.back() == '0') fractionDigits.pop_back();
        auto text = label(integerDigits, fractionDigits, k);
        // Compared exactly: a text that reads as a neighbouring double is passed over and one more
        // digit is tried.
        if (read(text) == value) return text;
    }
    return {};
}

std::string exactValueText(const Component& component, double value, Taper taper,
                           const std::string& decimalSeparator) {
    auto text = fewestDigitsReadingBack(
        value,
        [&](const std::string& integerDigits, const std::string& fractionDigits, int k) {
            return labelOf(component, integerDigits, fractionDigits, k, taper, decimalSeparator);
        },
        [&](const std::string& text) { return parseComponentValue(component.kind, text, decimalSeparator).value; });
    // A zero resistance, for example, has no read-back text and is shown by the compact route as
    // 0.
    return text.empty() ? valueText(component, value, taper, decimalSeparator) : text;
}

std::string exactOhmsText(double ohms) {
    auto text = fewestDigitsReadingBack(
        ohms,
        [](const std::string& integerDigits, const std::string& fractionDigits, int k) {
            return rNotationOf(integerDigits, fractionDigits, k, "R") + "\xE2\x84\xA6";
        },
        [](const std::string& text) { return parseWindingResistance(text).value; });
    return text.empty() ? ohmsText(ohms) : text;
}

const char* taperWord(Taper taper) {
    switch (taper) {
        case Taper::Lin:
            return "lin";
        case Taper::Log10A:
            return "log";
        default:
            return "revlog";
    }
}

}  // namespace vntl
