/*
 * Turns part values, refused entries and series into texts in the catalogue's language. Values are
 * scaled to an SI prefix and rounded for reading; where a resistance must survive being typed
 * back, the text is parsed again and replaced by a longer one if the number differs. The decimal
 * separator comes from the catalogue and is given to the parser too, so that writing and reading
 * agree.
 */
#include "ui/look/ValueTexts.h"

#include "engine/model/value_text.h"
#include "text/TextCatalog.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr juce::juce_wchar noBreakSpace = 0x00A0;

// The text is UTF-8, so a caller must decode it as such; every kind but capacitor and inductor is
// in ohms.
const char* unitFor(vntl::ComponentKind kind) {
    switch (kind) {
        case vntl::ComponentKind::Capacitor:
            return "F";
        case vntl::ComponentKind::Inductor:
            return "H";
        default:
            return "\xce\xa9";  // Greek capital omega U+03A9
    }
}

// Trailing zeros of a number written with decimals, and the separator left
// bare, removed; whatever character the language separates with.
juce::String withoutTrailingZeros(juce::String number, int decimals) {
    // Without decimals the zeros count: "100" would shrink to "1". With two, "4,70" becomes "4,7"
    // and "2,00" becomes "2".
    if (decimals <= 0) return number;
    while (number.endsWithChar('0')) number = number.dropLastCharacters(1);
    if (!juce::CharacterFunctions::isDigit(number.getLastCharacter())) number = number.dropLastCharacters(1);
    return number;
}

}  // namespace

juce::String formatComponentValue(vntl::ComponentKind kind, double value) {
    const auto& catalog = TextCatalog::instance();
    if (!std::isfinite(value)) return catalog.text("unit.infinite");

    int step = 0;
    // The step counts thousands: 4700 has a log10 of 3.67, a third of it floors to 1, and the
    // value scales to 4.7. Steps stop at -4 and 2, and zero or a negative value, which has no
    // logarithm, stays at 0.
    if (value > 0.0) step = std::max(-4, std::min(static_cast<int>(std::floor(std::log10(value) / 3.0)), 2));
    double scaled = value / std::pow(10.0, 3 * step);
    // 999.6 ohms rounds to "1000" at three digits: it reads as 1 kilohm.
    if (scaled >= 999.5 && step < 2) {
        scaled /= 1000.0;
        ++step;
    }
    // Three significant digits: 4.7 is written with two decimals, 47 with one and 470 with none,
    // before the trailing zeros go.
    const int decimals = scaled >= 100.0 ? 0 : (scaled >= 10.0 ? 1 : 2);
    return withoutTrailingZeros(catalog.formatNumber(scaled, decimals), decimals) +
           juce::String::charToString(noBreakSpace) + juce::String::fromUTF8(vntl::prefixLetter(step)) +
           juce::String::fromUTF8(unitFor(kind));
}

juce::String exactResistanceText(double ohms) {
    // The sign the reader takes in every language, whatever the catalogue's infinity.
    if (!std::isfinite(ohms)) return juce::String::fromUTF8("\xe2\x88\x9e");
    const auto separator = decimalSeparatorChar();
    const auto read = [&separator, ohms](const std::string& text) {
        return vntl::parseResistance(text, 0.0, ohms, true, separator).value;
    };
    const auto compact = formatComponentValue(vntl::ComponentKind::Resistor, ohms)
                             .removeCharacters(juce::String::charToString(noBreakSpace));
    // The comparison is exact on purpose: 4750 gives "4,75kΩ", which reads back the same, while
    // 47512 gives "47,5kΩ" and needs the longer form below.
    if (read(compact.toStdString()) == ohms) return compact;
    const auto whole = vntl::fewestDigitsReadingBack(
        ohms,
        [&separator](const std::string& integerDigits, const std::string& fractionDigits, int) {
            return integerDigits + (fractionDigits.empty() ? "" : separator + fractionDigits) +
                   unitFor(vntl::ComponentKind::Resistor);
        },
        read, 0);
    // When no digits read back as the value, the rounded form is still shown rather than an empty
    // field.
    return whole.empty() ? compact : juce::String::fromUTF8(whole.c_str());
}

juce::String valueErrorText(vntl::ValueParseStatus status, vntl::ComponentKind kind, const vntl::ValueRange& range) {
    const auto& catalog = TextCatalog::instance();
    switch (status) {
        case vntl::ValueParseStatus::Unreadable:
            return catalog.text(kind == vntl::ComponentKind::Pot ? "value.error.unreadablePot"
                                                                 : "value.error.unreadable");
        case vntl::ValueParseStatus::TooSmall:
            // The limit is written like any other value, so the message shows it rounded to three
            // digits.
            return catalog.textWith("value.error.small", formatComponentValue(kind, range.min));
        case vntl::ValueParseStatus::TooLarge:
            return catalog.textWith("value.error.large", formatComponentValue(kind, range.max));
        default:
            return {};
    }
}

juce::String seriesDisplayName(vntl::PreferredSeries series) {
    const auto& catalog = TextCatalog::instance();
    if (series == vntl::PreferredSeries::Usual) return catalog.text("series.usual");
    if (series == vntl::PreferredSeries::Free) return catalog.text("series.free");
    return vntl::seriesName(series);
}

std::string decimalSeparatorChar() {
    const juce::String separator = TextCatalog::instance().text("number.decimal");
    if (separator.isEmpty()) return ",";
    // The character the catalogue's own number texts use: the first.
    return juce::String::charToString(separator[0]).toStdString();
}
