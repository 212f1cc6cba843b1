/*
 * Checks the text shown for component values and that this text can be read back. The first tests
 * fix the labels themselves and the steps behind them: engineeringExponent picks a power of 1000
 * and a mantissa, mantissaDigits cuts that to three significant digits, and prefixLetter names the
 * power. The later tests run labels through the readers of value_entry.h: valueText must come back
 * within its three-digit rounding, exactValueText and exactOhmsText must come back to the
 * identical double. fewestDigitsReadingBack is tried with a label and a reader supplied by the
 * test.
 */
#include "engine/model/value_text.h"

#include "engine/model/series.h"
#include "engine/model/value_entry.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace vntl {
namespace {

// Only the kind is set; the value and the taper are passed to valueText separately.
Component part(ComponentKind kind) {
    Component c;
    c.kind = kind;
    return c;
}

TEST(ValueText, ResistorsInRNotation) {
    struct Case {
        double value;
        const char* text;
    };
    // The prefix letter replaces the point, and zeros at the end of the fraction are dropped: 1050
    // is 1.05 thousand and prints 1k05, while 1.005, stored as a double just below that, rounds to
    // 1.00 and prints 1. Rounding can move a value up a prefix: 999.6 would print as 1000 and
    // becomes 1k. Negative values show as 0. Powers beyond the prefix table show a question mark,
    // as 1e9 does.
    const Case cases[] = {
        {47, "47"},      {4.7, "4R7"},   {4700, "4k7"}, {47000, "47k"},  {1050, "1k05"},
        {2.2e6, "2M2"},  {1e7, "10M"},   {100, "100"},  {999.4, "999"},  {999.6, "1k"},
        {99960, "100k"}, {999700, "1M"}, {1.005, "1"},  {9.995, "9R99"}, {22500, "22k5"},
        {0, "0"},        {-47, "0"},     {0.5, "500m"}, {1e9, "1?"},     {1e-13, "100?"},
    };
    // The comma is passed but never appears, because in R notation a letter marks the point.
    const auto resistor = part(ComponentKind::Resistor);
    for (const auto& c : cases) EXPECT_EQ(valueText(resistor, c.value, Taper::Lin, ","), c.text) << c.value;
}

TEST(ValueText, CapacitorsInductorsAndPots) {
    struct Case {
        ComponentKind kind;
        double value;
        Taper taper;
        const char* separator;
        const char* text;
    };
    constexpr auto C = ComponentKind::Capacitor;
    constexpr auto L = ComponentKind::Inductor;
    constexpr auto P = ComponentKind::Pot;
    // Capacitors below 1 F use the prefix as the point and carry no unit; from 1 F up there is no
    // prefix to do so, so the separator and an F appear. Inductors use the separator and H
    // throughout. Pots are written like resistors with the taper word after them, and a switch has
    // no text at all.
    const Case cases[] = {
        {C, 1e-12, Taper::Lin, ",", "1p"},
        {C, 4.7e-12, Taper::Lin, ",", "4p7"},
        {C, 470e-12, Taper::Lin, ",", "470p"},
        {C, 4.7e-9, Taper::Lin, ",", "4n7"},
        {C, 22e-9, Taper::Lin, ",", "22n"},
        {C, 100e-9, Taper::Lin, ",", "100n"},
        {C, 4.7e-6, Taper::Lin, ",",
         "4\xC2\xB5"
         "7"},
        {C, 100e-6, Taper::Lin, ",", "100\xC2\xB5"},
        {C, 1e-3, Taper::Lin, ",", "1m"},
        {C, 1, Taper::Lin, ",", "1F"},
        {C, 4.7, Taper::Lin, ",", "4,7F"},
        {C, 4.7, Taper::Lin, ".", "4.7F"},
        {L, 1e-6, Taper::Lin, ",", "1\xC2\xB5H"},
        {L, 4.7e-6, Taper::Lin, ",", "4,7\xC2\xB5H"},
        {L, 100e-6, Taper::Lin, ",", "100\xC2\xB5H"},
        {L, 1e-3, Taper::Lin, ",", "1mH"},
        {L, 4.7e-3, Taper::Lin, ",", "4,7mH"},
        {L, 4.7e-3, Taper::Lin, ".", "4.7mH"},
        {L, 4.7e-3, Taper::Lin, "\xC2\xB7",
         "4\xC2\xB7"
         "7mH"},  // U+00B7 middle dot
        {C, 2.2, Taper::Lin, "\xD9\xAB",
         "2\xD9\xAB"
         "2F"},  // U+066B Arabic decimal separator
        {L, 0.1, Taper::Lin, ",", "100mH"},
        {L, 1, Taper::Lin, ",", "1H"},
        {L, 2.2, Taper::Lin, ",", "2,2H"},
        {P, 1e4, Taper::Log10A, ",", "10k log"},
        {P, 1e5, Taper::Lin, ",", "100k lin"},
        {P, 4700, Taper::RevLog10A, ",", "4k7 revlog"},
        {P, 470, Taper::Log10A, ",", "470 log"},
        {P, 1e6, Taper::RevLog10A, ".", "1M revlog"},
        {P, 4.7, Taper::Lin, ".", "4R7 lin"},
        {ComponentKind::Switch, 3, Taper::Lin, ",", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(valueText(part(c.kind), c.value, c.taper, c.separator), c.text)
            << static_cast<int>(c.kind) << " " << c.value;
}

TEST(OhmsText, RNotationWithTheOhmSign) {
    // The sign written is U+2126, which the value reader drops, so such a label can be read again.
    EXPECT_EQ(ohmsText(4.7), "4R7\xE2\x84\xA6");
    EXPECT_EQ(ohmsText(0), "0\xE2\x84\xA6");
    EXPECT_EQ(ohmsText(-3), "0\xE2\x84\xA6");
    EXPECT_EQ(ohmsText(1500), "1k5\xE2\x84\xA6");
}

TEST(EngineeringExponent, ExponentMantissaAndNonFiniteValues) {
    double m = -1;
    // The value equals the mantissa times 1000 to the returned exponent: 4700 is 4.7 times 1000 to
    // the 1.
    EXPECT_EQ(engineeringExponent(4700, m), 1);
    EXPECT_DOUBLE_EQ(m, 4.7);
    // Would print as 1000 at exponent 0, so the next exponent is taken and the mantissa falls just
    // below 1.
    EXPECT_EQ(engineeringExponent(999.6, m), 1);
    EXPECT_DOUBLE_EQ(m, 0.9996);
    EXPECT_EQ(engineeringExponent(999.4, m), 0);
    EXPECT_DOUBLE_EQ(m, 999.4);  // unrounded: the digits are rounded when printed
    EXPECT_EQ(engineeringExponent(0, m), 0);
    EXPECT_EQ(m, 0.0);

    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // Minus infinity is treated like other negative values, as zero; plus infinity and NaN pass
    // through in the mantissa with exponent 0.
    EXPECT_EQ(engineeringExponent(-inf, m), 0);
    EXPECT_EQ(m, 0.0);
    EXPECT_EQ(engineeringExponent(inf, m), 0);
    EXPECT_EQ(m, inf);
    EXPECT_EQ(engineeringExponent(nan, m), 0);
    EXPECT_TRUE(std::isnan(m));
    EXPECT_EQ(rNotation(inf, "R"), "inf");
    EXPECT_EQ(rNotation(-inf, "R"), "0");

    // The smallest and largest doubles still give a finite mantissa.
    EXPECT_EQ(engineeringExponent(std::numeric_limits<double>::denorm_min(), m), -108);
    // 1000 to the -108 is 1e-324, which rounds to zero as a double, so dividing by it directly
    // would give infinity. The true mantissa is about 4.94.
    EXPECT_TRUE(std::isfinite(m));
    EXPECT_EQ(engineeringExponent(std::numeric_limits<double>::max(), m), 102);
    EXPECT_TRUE(std::isfinite(m));
}

TEST(PrefixLetter, TableAndBeyond) {
    // The argument is a power of 1000, so -4 means 1e-12 and 2 means 1e6. Anything past those two
    // ends gives a question mark instead of reading outside the table.
    EXPECT_STREQ(prefixLetter(-4), "p");
    EXPECT_STREQ(prefixLetter(-2), "\xC2\xB5");
    EXPECT_STREQ(prefixLetter(0), "");
    EXPECT_STREQ(prefixLetter(2), "M");
    EXPECT_STREQ(prefixLetter(3), "?");
    EXPECT_STREQ(prefixLetter(-5), "?");
}

TEST(MantissaDigits, ThreeSignificantDigits) {
    // Both strings are reused from call to call, so the empty fraction expected for 1.005 also
    // proves that the 7 left by 4.7 is overwritten.
    std::string i, f;
    mantissaDigits(4.7, i, f);
    EXPECT_EQ(i + "|" + f, "4|7");
    mantissaDigits(1.005, i, f);
    EXPECT_EQ(i + "|" + f, "1|");
    mantissaDigits(22.54, i, f);
    EXPECT_EQ(i + "|" + f, "22|5");
    // Three digits are used up before the point, so 0.4 is rounded away and the fraction is empty.
    mantissaDigits(470.4, i, f);
    EXPECT_EQ(i + "|" + f, "470|");
}

TEST(TaperWord, Words) {
    EXPECT_STREQ(taperWord(Taper::Lin), "lin");
    EXPECT_STREQ(taperWord(Taper::Log10A), "log");
    EXPECT_STREQ(taperWord(Taper::RevLog10A), "revlog");
    // A number outside the enum falls through to the last word rather than returning null.
    EXPECT_STREQ(taperWord(static_cast<Taper>(7)), "revlog");
}

// Every label of an in-range value reads back, for its kind, to the value it
// shows (three significant digits), with either decimal separator and with a
// language's own separator of two or three bytes.
TEST(ValueText, LabelsReadBackToTheirValue) {
    const ComponentKind kinds[] = {ComponentKind::Resistor, ComponentKind::Capacitor, ComponentKind::Inductor,
                                   ComponentKind::Pot};
    for (auto kind : kinds) {
        const auto range = valueRange(kind);
        const int steps = 997;
        for (int s = 0; s <= steps; ++s) {
            // Steps evenly in the logarithm from min at s = 0 to max at s = 997, so each decade
            // gets the same share of samples. This needs a min above zero.
            const double value = range.min * std::pow(range.max / range.min, static_cast<double>(s) / steps);
            for (const std::string separator : {",", ".", "\xC2\xB7", "\xD9\xAB"}) {
                for (Taper taper : {Taper::Lin, Taper::Log10A, Taper::RevLog10A}) {
                    const std::string text = valueText(part(kind), value, taper, separator);
                    const auto read = parseComponentValue(kind, text, separator);
                    ASSERT_EQ(read.status, ValueParseStatus::Ok) << text;
                    // Three digits are coarsest just above a mantissa of 1: the step there is
                    // 0.01, so rounding is off by at most 0.005, or 0.5 percent. The extra 0.00001
                    // leaves room for floating-point error.
                    EXPECT_NEAR(read.value / value, 1.0, 5.01e-3) << text;
                    // Labelling the value read must give the same label, or a part would change
                    // its text after being edited without a change.
                    EXPECT_EQ(valueText(part(kind), read.value, taper, separator), text);
                    if (kind == ComponentKind::Pot) {
                        EXPECT_TRUE(read.taperGiven) << text;
                        EXPECT_EQ(read.taper, taper) << text;
                    }
                    // Only pots show the taper, so for other kinds the further tapers would repeat
                    // the same check.
                    if (kind != ComponentKind::Pot) break;
                }
            }
        }
    }
}

// A field filled with a part's value gives back that value exactly, however
// it was typed or made: no rounding to the drawing's three digits, no stray
// last bit from the reader's arithmetic. The text is the drawing's where
// that already reads back.
TEST(ExactValueText, ReadsBackToTheStoredValue) {
    struct Case {
        ComponentKind kind;
        double value;
        const char* text;  // null: any text that reads back
    };
    constexpr auto R = ComponentKind::Resistor;
    constexpr auto C = ComponentKind::Capacitor;
    constexpr auto L = ComponentKind::Inductor;
    constexpr auto P = ComponentKind::Pot;
    const Case cases[] = {
        {R, 4700, "4k7"},     {R, 4712, nullptr},    {R, 47.25, "47R25"}, {R, 1e7, "10M"},
        {C, 4.7e-9, "4n7"},   {C, 1e-7, nullptr},    {C, 1.5, "1,5F"},    {L, 0.1, "100mH"},
        {L, 0.0123, nullptr}, {P, 25000, "25k lin"}, {P, 12345, nullptr},
    };
    for (const auto& c : cases) {
        const auto text = exactValueText(part(c.kind), c.value, Taper::Lin, ",");
        if (c.text != nullptr) {
            EXPECT_EQ(text, c.text) << c.value;
        }
        // No separator is passed here, and the comma in 1,5F is still read as a point. The
        // comparison is exact, without a tolerance.
        EXPECT_EQ(parseComponentValue(c.kind, text).value, c.value) << text;
    }
    // 4k71 is the drawing's label, but it reads back as 4710 and so can't be used here.
    EXPECT_NE(exactValueText(part(R), 4712, Taper::Lin, ","), "4k71");

    // Values as a user types them in every way the reader takes, and as the
    // series make them.
    const char* typed[] = {"4712", "4,712k", "4k712", "0,0047u",  "0.1u",   "100n",    "33.3n",
                           "2u2",  "1234.5", "0,33",  "12345678", "9.999k", "1.2345m", "0.00047"};
    for (auto kind : {R, C, L}) {
        for (const char* t : typed) {
            const auto read = parseComponentValue(kind, t);
            // The same texts are tried for each kind, and many are out of range for some: 4712 is
            // a resistor but far too many farads. Only accepted values have to survive the round
            // trip.
            if (read.status != ValueParseStatus::Ok) continue;
            const auto text = exactValueText(part(kind), read.value, Taper::Lin, ".");
            EXPECT_EQ(parseComponentValue(kind, text).value, read.value) << t << " -> " << text;
        }
        const auto range = valueRange(kind);
        for (double v = range.min; v <= range.max; v = stepSeriesValue(v, PreferredSeries::E96, 1, range)) {
            EXPECT_EQ(parseComponentValue(kind, exactValueText(part(kind), v, Taper::Lin, ",")).value, v) << v;
            // At the top of the range the step returns its own argument. The loop condition would
            // then stay true for good, so this is what ends the loop.
            if (stepSeriesValue(v, PreferredSeries::E96, 1, range) == v) break;
        }
    }

    // Winding resistances, in R notation with the ohm sign.
    for (const double ohms : {0.0, 4.7, 1234.5, 12.345, 1500.0, 9999.99}) {
        const auto text = exactOhmsText(ohms);
        // Zero is included: it must give a text that reads as 0, even though the digit search
        // below returns nothing for it.
        EXPECT_EQ(parseWindingResistance(text).value, ohms) << text;
    }
    EXPECT_EQ(exactOhmsText(1500), "1k5\xE2\x84\xA6");

    // The digits at a step of the caller's: plain ohms, as few as read back.
    const DigitsLabel plain = [](const std::string& integerDigits, const std::string& fractionDigits, int) {
        // The exponent is ignored, which is right only because the calls below pass 0 and so ask
        // for plain ohms. The point is written only when a digit follows it.
        return integerDigits + (fractionDigits.empty() ? "" : "." + fractionDigits);
    };
    const auto ohms = [](const std::string& text) { return parseResistance(text, 0, 1e12, false).value; };
    // More than three digits are kept where the value needs them: 999.96 must not become 1000. The
    // last case equals the reader's upper limit, which is still accepted.
    const std::pair<double, const char*> plainCases[] = {
        {1234.5, "1234.5"}, {1234567, "1234567"}, {0.125, "0.125"}, {999.96, "999.96"}, {1e12, "1000000000000"}};
    for (const auto& [value, text] : plainCases) EXPECT_EQ(fewestDigitsReadingBack(value, plain, ohms, 0), text);
    EXPECT_EQ(fewestDigitsReadingBack(0.0, plain, ohms, 0), "") << "no digits for zero";
}

}  // namespace
}  // namespace vntl
