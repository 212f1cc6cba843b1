#include "engine/model/value_text.h"

#include <array>
#include <charconv>
#include <cmath>

namespace vntl {

namespace {

// value / 10^exponent; in two steps when the power alone would overflow or
// vanish (subnormal values), so that the mantissa stays finite.
double divideByPowerOfTen(double value, int exponent) {
    const double power = std::pow(10.0, exponent);
    if (power != 0.0 && std::isfinite(power)) return value / power;
    const int half = exponent / 2;
    return value / std::pow(10.0, half) / std::pow(10.0, exponent - half);
}

double roundedToThreeDigits(double mantissa) {
    if (mantissa >= 100.0) return std::round(mantissa);
    if (mantissa >= 10.0) return std::round(mantissa * 10.0) / 10.0;
    return std::round(mantissa * 100.0) / 100.0;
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
    const std::string letter = k != 0 ? prefixLetter(k) : unitLetter;
    if (!fractionDigits.empty()) return integerDigits + (letter.empty() ? "." : letter) + fractionDigits;
    if (k != 0) return integerDigits + letter;
    return integerDigits;
}

std::string ohmsText(double ohms) {
    return rNotation(ohms, "R") + "\xE2\x84\xA6";
}  // U+2126 ohm sign

std::string valueText(const Component& component, double value, Taper taper, const std::string& decimalSeparator) {
    switch (component.kind) {
        case ComponentKind::Resistor:
            return rNotation(value, "R");
        case ComponentKind::Pot:
            return rNotation(value, "R") + " " + taperWord(taper);
        case ComponentKind::Capacitor:
        case ComponentKind::Inductor: {
            double mantissa = 0.0;
            const int k = engineeringExponent(value, mantissa);
            std::string integerDigits, fractionDigits;
            mantissaDigits(mantissa, integerDigits, fractionDigits);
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
