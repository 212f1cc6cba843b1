#include "dossier/dossier_text.h"

#include "dossier/dossier_request.h"

#include <gtest/gtest.h>

#include <limits>

namespace vntl {
namespace {

// Value and frequency texts hold a no-break space before the unit; the
// expectations below write it as a plain space.
std::string noBreak(std::string text) {
    return replaceAll(std::move(text), " ", "\xC2\xA0");
}

constexpr double infinity = std::numeric_limits<double>::infinity();

TEST(DossierText, Numbers) {
    struct Case {
        double value;
        int decimals;
        const char* separator;
        const char* text;
    };
    const Case cases[] = {
        {3.14159, 2, ",", "3,14"},
        {-0.004, 2, ",", "0,00"},  // rounds to zero: no sign
        {-0.5, 0, ",", "0"},       // on the rounding boundary, written as zero: still no sign
        {-0.006, 2, ",", "−0,01"},
        {-24.5, 1, ",", "−24,5"},
        {1234567.891, 1, ".", "1234567.9"},  // no grouping
        {11.96, 1, ".", "12.0"},
        {0.0, 0, ",", "0"},
        {42.0, -3, ",", "42"},     // a negative count of decimals counts as none
        {-24.5, 1, "·", "−24·5"},  // a language's separator of two bytes (U+00B7)
        {-0.004, 2, "٫", "0٫00"},  // and of three (U+066B)
        {2.5, 1, "", "2.5"},       // none given: the point
    };
    for (const auto& c : cases) EXPECT_EQ(numberText(c.value, c.decimals, c.separator), c.text) << c.value;
}

TEST(DossierText, PartValuesWithPrefixAndUnit) {
    struct Case {
        ComponentKind kind;
        double value;
        const char* separator;
        const char* text;
    };
    constexpr auto R = ComponentKind::Resistor;
    constexpr auto C = ComponentKind::Capacitor;
    constexpr auto L = ComponentKind::Inductor;
    constexpr auto P = ComponentKind::Pot;
    const Case cases[] =
        {
            {R, 4700, ",", "4,7 kΩ"},    {R, 999.6, ",", "1 kΩ"},  // would round to 1000 Ω: the next prefix
            {R, 999.4, ",", "999 Ω"},    {R, 12.5, ",", "12,5 Ω"},   {R, 1e6, ",", "1 MΩ"},
            {R, 0, ",", "0 Ω"},          {R, -4700, ",", "−4,7 kΩ"}, {R, 2.2e9, ",", "2,2 GΩ"},
            {P, 250e3, ",", "250 kΩ"},   {C, 1e-7, ",", "100 nF"},   {C, 2.2e-9, ",", "2,2 nF"},
            {C, 4.7e-6, ",", "4,7 µF"},  {C, 1e-15, ",", "0 pF"},  // below the smallest prefix, still in it
            {C, 3.3e-12, ".", "3.3 pF"}, {L, 0.1, ",", "100 mH"},    {L, 0.0033, ",", "3,3 mH"},
            {L, 1.5, ".", "1.5 H"},      {R, 2200, "·", "2·2 kΩ"},   {R, 2000, "٫", "2 kΩ"},
            {C, 1.5e-9, "٫", "1٫5 nF"},
        };
    for (const auto& c : cases) EXPECT_EQ(dossierValueText(c.kind, c.value, c.separator), noBreak(c.text)) << c.value;
    EXPECT_EQ(dossierValueText(R, infinity, ","), "∞");
    EXPECT_EQ(dossierValueText(C, std::numeric_limits<double>::quiet_NaN(), ","), "∞");
}

TEST(DossierText, Frequencies) {
    struct Case {
        double hz;
        const char* separator;
        const char* text;
    };
    const Case cases[] = {
        {440, ",", "440 Hz"},     {45.6, ",", "46 Hz"},      {7.3, ",", "7,3 Hz"},     {0.5, ",", "0,50 Hz"},
        {1000, ",", "1,0 kHz"},   {999.6, ",", "1,0 kHz"},   {1234, ",", "1,2 kHz"},   {9950, ",", "10 kHz"},
        {12345, ",", "12,3 kHz"}, {20000, ",", "20 kHz"},    {123456, ",", "123 kHz"}, {99949, ",", "99,9 kHz"},
        {1234, ".", "1.2 kHz"},   {0.001, ".", "0.0010 Hz"}, {100, ".", "100 Hz"},     {9949, ",", "9,9 kHz"},
        {1100, "·", "1·1 kHz"},   {7.3, "٫", "7٫3 Hz"},
    };
    for (const auto& c : cases) EXPECT_EQ(frequencyText(c.hz, c.separator, "Hz", "kHz"), noBreak(c.text)) << c.hz;
    for (double none : {0.0, -5.0, infinity, std::numeric_limits<double>::quiet_NaN()})
        EXPECT_EQ(frequencyText(none, ",", "Hz", "kHz"), "—") << none;
}

TEST(DossierText, LookupFallsBackToFrenchThenKey) {
    const std::map<std::string, std::string> english{{"dossier.load", "load"}, {"dossier.page", "page %1 of %2"}};
    EXPECT_EQ(dossierText(english, "dossier.load"), "load");
    EXPECT_EQ(dossierText(english, "dossier.input"), "ENTRÉE");
    EXPECT_EQ(dossierText(english, "dossier.nothing"), "dossier.nothing");
    EXPECT_EQ(dossierTextWith(english, "dossier.page", "3", "7"), "page 3 of 7");
    EXPECT_EQ(dossierTextWith({}, "dossier.footer", "Égaliseur", "B"), "Égaliseur, révision B");
    EXPECT_EQ(dossierTextWith({}, "dossier.absent", "a", "b"), "dossier.absent");
}

// What the user typed is put in as it stands: the placeholders are the
// template's, filled in one pass, never searched for in the values put in.
TEST(DossierText, PlaceholdersAreFilledOnceNeverInsideTheValues) {
    struct Case {
        std::string text;
        std::vector<std::string> values;
        std::string filled;
    };
    const Case cases[] = {
        {"%1, révision %2", {"Atténuation 100%2 passive", "B"}, "Atténuation 100%2 passive, révision B"},
        {"page %1 of %2", {"%2", "x"}, "page %2 of x"},
        {"%1 en position %2 (%3)", {"S%3", "2", "1,2 kHz"}, "S%3 en position 2 (1,2 kHz)"},
        {"%2%1 %1", {"a", "b"}, "ba a"},
        {"%1 (%3) 100 %", {"x"}, "x (%3) 100 %"},  // past the values, and a lone "%", stay
        {"%1%", {"%1"}, "%1%"},
        {"", {"a"}, ""},
    };
    for (const auto& c : cases) EXPECT_EQ(fillPlaceholders(c.text, c.values), c.filled) << c.text;
    EXPECT_EQ(dossierTextWith({}, "dossier.footer", "100%1 %2", "%1"), "100%1 %2, révision %1");
}

TEST(DossierText, ReplaceAllNeverSearchesInsertedText) {
    EXPECT_EQ(replaceAll("a-a", "a", "aa"), "aa-aa");
    EXPECT_EQ(replaceAll("%1%1", "%1", "%1%1"), "%1%1%1%1");
    EXPECT_EQ(replaceAll("abc", "", "x"), "abc");
    EXPECT_EQ(replaceAll("", "a", "b"), "");
}

TEST(DossierText, FontSafeCharacters) {
    struct Case {
        const char* text;
        int slot;
        const char* safe;
    };
    const Case cases[] = {
        {"10 kΩ", fontPlexMono, "10 k\xE2\x84\xA6"},  // capital omega to the ohm sign
        {"10 k\xE2\x84\xA6", fontPlexMonoMedium, "10 k\xE2\x84\xA6"},
        {"10 k\xE2\x84\xA6", fontCourier, "10 kΩ"},  // ohm sign to capital omega
        {"10 kΩ", fontJost, "10 kΩ"},
        {"4,7\xE2\x80\xAFkΩ", fontCourierBold, "4,7\xC2\xA0kΩ"},  // narrow no-break space in every slot
        {"4,7\xE2\x80\xAF\xCE\xA9", fontPlexMono, "4,7\xC2\xA0\xE2\x84\xA6"},
        {"un\r\ndeux\ttrois\nquatre\rcinq", fontCourier, "un deux trois quatre cinq"},  // no font draws these
        {"un\xE2\x80\xA8"
         "deux\xE2\x80\xA9trois",
         fontCourier, "un deux trois"},                                          // nor line separators
        {"Kit \xC3 EQ", fontJost, "Kit \xEF\xBF\xBD EQ"},                        // made valid first
        {"a\xF0\x9F\x8E\x9B\xC3\xA9", fontCourier, "a\xEF\xB7\x90\xC3\xA9"},     // past U+FFFF: U+FDD0, no font's
        {"\xE8\x91\x9B\xF3\xA0\x84\x80", fontJost, "\xE8\x91\x9B\xE2\x81\xA0"},  // its selector U+E0100: U+2060
        {"bip\x07 \xC2\x85.", fontJost, "bip\xEF\xBF\xBD \xEF\xBF\xBD."},        // other controls draw nothing: U+FFFD
    };
    for (const auto& c : cases) EXPECT_EQ(fontSafeText(c.text, c.slot), c.safe) << c.text << " in slot " << c.slot;
}

// One U+FFFD for each maximal run that cannot start or continue a character;
// whatever follows it is kept.
TEST(DossierText, InvalidUtf8BecomesReplacementCharacters) {
    const std::string r = "\xEF\xBF\xBD";
    const std::pair<std::string, std::string> cases[] = {
        {"Kit \xC3 EQ", "Kit " + r + " EQ"},  // a stray lead byte no longer swallows the blank
        {"Kit \xC3", "Kit " + r},
        {"a\xE2\x82z", "a" + r + "z"},                        // a character cut short: one
        {"\xC3\xA9t\xC3\xA9", "\xC3\xA9t\xC3\xA9"},           // "été" stays
        {"\xF0\x9F\x8E\x9B", "\xF0\x9F\x8E\x9B"},             // four bytes, past the first plane, stays
        {"\xE2\x82\xAC\x80", "\xE2\x82\xAC" + r},             // a stray continuation byte
        {"\xC0\xAF", r + r},                                  // an overlong form
        {"\xED\xA0\xBC\xED\xBE\x9B", r + r + r + r + r + r},  // a surrogate pair in three bytes each
        {"\xF4\x90\x80\x80", r + r + r + r},                  // past U+10FFFF
        {"\xFF", r},
        {std::string("a\0b", 3), "a" + r + "b"},  // a NUL would end the text for the library
        {"", ""},
    };
    for (const auto& [text, valid] : cases) EXPECT_EQ(validUtf8(text), valid) << text;
}

}  // namespace
}  // namespace vntl
