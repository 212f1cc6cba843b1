/*
 * Checks how component values, parse errors and series names are turned into text in French and
 * English. The language is held by the TextCatalog singleton, so a test switches it there and then
 * calls the formatting functions, which take no language argument. Expected values are written
 * with ASCII placeholders that expect() turns into the real characters.
 */
#include "ui/look/ValueTexts.h"

#include "tests/ui/ui_test_support.h"

#include <limits>

namespace {

using vntl::ComponentKind;

// "_" stands for the no-break space, "-" for the minus sign U+2212, "u" for
// the micro sign and "O" for the omega, so the table reads plainly.
juce::String expect(const char* text) {
    // The replacements put in non-ASCII characters, so no step alters what an earlier one
    // inserted: "2,2_uF" gains its no-break space, then its micro sign. A text without
    // placeholders, such as the infinity sign, passes through unchanged.
    return u8(text)
        .replace("_", u8("\xc2\xa0"))
        .replace("-", u8("\xe2\x88\x92"))
        .replace("u", u8("\xc2\xb5"))
        .replace("O", u8("\xce\xa9"));
}

class ValueTexts : public UiTest {};

TEST_F(ValueTexts, EngineeringFormWithPrefixAndUnit) {
    constexpr double inf = std::numeric_limits<double>::infinity();
    struct Case {
        ComponentKind kind;
        double value;
        const char* fr;
        const char* en;
    };
    // Values keep three significant digits, and rounding counts when the prefix is chosen: 999.6
    // rounds to 1000 and so becomes 1 k, while 999.4 stays 999 without a prefix. At mega there is
    // nothing to move up to, so 999.6e6 is written as 1000 M. NaN is shown like infinity.
    const Case cases[] = {
        {ComponentKind::Resistor, 4700, "4,7_kO", "4.7_kO"},
        {ComponentKind::Resistor, 47000, "47_kO", "47_kO"},
        {ComponentKind::Pot, 470000, "470_kO", "470_kO"},
        {ComponentKind::Resistor, 1e6, "1_MO", "1_MO"},
        {ComponentKind::Capacitor, 2.2e-6, "2,2_uF", "2.2_uF"},
        {ComponentKind::Capacitor, 1e-9, "1_nF", "1_nF"},
        {ComponentKind::Inductor, 0.1, "100_mH", "100_mH"},
        {ComponentKind::Resistor, 0, "0_O", "0_O"},
        {ComponentKind::Resistor, -5, "-5_O", "-5_O"},
        {ComponentKind::Resistor, 999.6, "1_kO", "1_kO"},  // not "1000 Ω"
        {ComponentKind::Resistor, 999.4, "999_O", "999_O"},
        {ComponentKind::Resistor, 12.34, "12,3_O", "12.3_O"},
        {ComponentKind::Capacitor, 1e-13, "0,1_pF", "0.1_pF"},  // below pico: a fraction, no smaller prefix
        {ComponentKind::Resistor, 5e9, "5000_MO", "5000_MO"},   // above mega: no larger prefix
        {ComponentKind::Resistor, 999.6e6, "1000_MO", "1000_MO"},
        {ComponentKind::Resistor, inf, "\xe2\x88\x9e", "\xe2\x88\x9e"},
        {ComponentKind::Capacitor, std::numeric_limits<double>::quiet_NaN(), "\xe2\x88\x9e", "\xe2\x88\x9e"},
    };
    // The same table serves both languages; its two text columns differ in the decimal separator
    // alone.
    for (const char* language : {"fr", "en"}) {
        TextCatalog::instance().setLanguage(language);
        for (const auto& c : cases)
            EXPECT_EQ(formatComponentValue(c.kind, c.value), expect(language[0] == 'f' ? c.fr : c.en))
                << language << " " << c.value;
    }
}

TEST_F(ValueTexts, ErrorsSeriesNamesAndSeparator) {
    const auto& catalog = TextCatalog::instance();
    // The range messages quote these ends as formatted values: 1.0 as 1 Ω and 1e7 as 10 MΩ.
    const vntl::ValueRange range{1.0, 1e7};
    struct Case {
        vntl::ValueParseStatus status;
        ComponentKind kind;
        juce::String text;
    };
    // The catalog texts are read here, while French is active, so the loop has to run before the
    // switch to English below. Only the unit endings go through expect(): it would also turn the
    // "u" of "au moins" into a micro sign. The status 9 lies outside the named ones listed here
    // and yields an empty text.
    const Case cases[] = {
        {vntl::ValueParseStatus::Ok, ComponentKind::Resistor, ""},
        {vntl::ValueParseStatus::Empty, ComponentKind::Resistor, ""},
        {vntl::ValueParseStatus::Unreadable, ComponentKind::Capacitor, catalog.text("value.error.unreadable")},
        {vntl::ValueParseStatus::Unreadable, ComponentKind::Pot, catalog.text("value.error.unreadablePot")},
        {vntl::ValueParseStatus::TooSmall, ComponentKind::Resistor, u8("Trop petit : au moins 1") + expect("_O")},
        {vntl::ValueParseStatus::TooLarge, ComponentKind::Resistor, u8("Trop grand : au plus 10") + expect("_MO")},
        {static_cast<vntl::ValueParseStatus>(9), ComponentKind::Resistor, ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(valueErrorText(c.status, c.kind, range), c.text) << static_cast<int>(c.status);

    EXPECT_EQ(seriesDisplayName(vntl::PreferredSeries::E24), "E24");
    EXPECT_EQ(seriesDisplayName(vntl::PreferredSeries::Usual), "valeurs usuelles");
    EXPECT_EQ(seriesDisplayName(vntl::PreferredSeries::Free), "libre");
    EXPECT_EQ(decimalSeparatorChar(), ",");
    // The names and the separator are looked up on each call, so they change with the catalog
    // without any refresh.
    TextCatalog::instance().setLanguage("en");
    EXPECT_EQ(seriesDisplayName(vntl::PreferredSeries::Free), "free");
    EXPECT_EQ(decimalSeparatorChar(), ".");
}

}  // namespace
