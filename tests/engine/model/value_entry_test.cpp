/*
 * Pins down how typed text becomes a component value or a resistance: which spellings are read,
 * which are refused, and which status, value and taper come back. The tests are tables of text and
 * expected result, run through parseComponentValue, parseResistance or parseWindingResistance and
 * compared in expectParsed. A text that reads but lies outside the permitted range still reports
 * the number it stands for, whereas an unreadable one reports 0. The last test covers the text
 * helpers for replacing signs, removing blanks and lowering case.
 */
#include "engine/model/value_entry.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace vntl {
namespace {

// The value expected when a load resistance is given as infinite.
constexpr double inf = std::numeric_limits<double>::infinity();
using S = ValueParseStatus;

struct Case {
    ComponentKind kind;
    const char* text;
    ValueParseStatus status;
    double value;
};

// Zero and infinity are compared exactly. EXPECT_DOUBLE_EQ allows a few units in the last place,
// which would let a denormal pass for zero and the largest finite double pass for infinity.
void expectParsed(const ParsedValue& r, ValueParseStatus status, double value, const std::string& what) {
    EXPECT_EQ(r.status, status) << what;
    if (value == 0.0 || std::isinf(value))
        EXPECT_EQ(r.value, value) << what;
    else
        EXPECT_DOUBLE_EQ(r.value, value) << what;
}

TEST(ParseComponentValue, AcceptedForms) {
    constexpr auto R = ComponentKind::Resistor;
    constexpr auto C = ComponentKind::Capacitor;
    constexpr auto L = ComponentKind::Inductor;
    // A prefix letter, or R for resistors, may stand where the decimal point would: 4k75 is 4.75
    // times 1000. Case matters for some letters: 4M7 is 4.7e6 but 4m7 is 0.0047 and so too small,
    // K equals k, and a capital N is not read as nano. The micro sign and the F after it are
    // separate literals because a hex escape swallows any hex digit that follows, and F is one.
    const Case cases[] = {
        {R, "4k7", S::Ok, 4700},
        {R, "4K7", S::Ok, 4700},
        {R, "4,7k", S::Ok, 4700},
        {R, "4.7 k\xCE\xA9", S::Ok, 4700},
        {R, "4 k 7", S::Ok, 4700},
        {R, "47", S::Ok, 47},
        {R, "47R", S::Ok, 47},
        {R, "10 ohms", S::Ok, 10},
        {R, "10 \xCE\xA9", S::Ok, 10},
        {R, "10\xE2\x84\xA6", S::Ok, 10},
        {R, "4R7", S::Ok, 4.7},
        {R, "4k75", S::Ok, 4750},
        {R, ",5k", S::Ok, 500},
        {R, "5.", S::Ok, 5},
        {R, "4M7", S::Ok, 4.7e6},
        {R, "20M", S::TooLarge, 2e7},
        {R, "4m7", S::TooSmall, 0.0047},
        {R, "0R5", S::TooSmall, 0.5},
        {R, "0,5", S::TooSmall, 0.5},
        {R, "10ohmohms", S::Ok, 10},
        {R, "10ohmsohm", S::Unreadable, 0},
        {R, "10\xC2\xA0k", S::Ok, 10000},
        {C, "4n7", S::Ok, 4.7e-9},
        {C, "4.7nF", S::Ok, 4.7e-9},
        {C, "4,7 nf", S::Ok, 4.7e-9},
        {C,
         "100\xC2\xB5"
         "F",
         S::Ok, 1e-4},
        {C,
         "100\xCE\xBC"
         "F",
         S::Ok, 1e-4},
        {C, "100uF", S::Ok, 1e-4},
        {C, "22p", S::Ok, 2.2e-11},
        {C, "1F", S::TooLarge, 1},
        {C, "2mF", S::TooLarge, 0.002},
        {C, "0,5p", S::TooSmall, 5e-13},
        {C, "4R7", S::Unreadable, 0},
        {C, "10NF", S::Unreadable, 0},
        {L, "100mH", S::Ok, 0.1},
        {L, "100 mh", S::Ok, 0.1},
        {L, "4,7mH", S::Ok, 0.0047},
        {L, "22\xC2\xB5H", S::Ok, 2.2e-5},
        {L, "1H", S::Ok, 1},
        {L, "20H", S::TooLarge, 20},
        {L, "0,5\xC2\xB5", S::TooSmall, 5e-7},
        {L, "4R7", S::Unreadable, 0},
    };
    for (const auto& c : cases) {
        const auto r = parseComponentValue(c.kind, c.text);
        expectParsed(r, c.status, c.value, c.text);
        // None of these kinds takes a taper, so the flag has to stay off.
        EXPECT_FALSE(r.taperGiven) << c.text;
    }
    // The nearest double to the decimal written, wherever the point or the
    // letter stands: adding up digit weights would land a bit off.
    EXPECT_EQ(parseComponentValue(C, "100uF").value, 1e-4);
    EXPECT_EQ(parseComponentValue(C, "22p").value, 2.2e-11);
    // Compared with EXPECT_EQ, so not even the last bit may differ: 1 + 0.1 + 0.03 summed in steps
    // is not guaranteed to give the double nearest 1.13.
    EXPECT_EQ(parseComponentValue(R, "1R13").value, 1.13);
    EXPECT_EQ(parseComponentValue(R, "4k712").value, 4712.0);
    // Two spellings of one value must give the same double, so that parts entered either way
    // compare equal.
    EXPECT_EQ(parseComponentValue(C, "0u1").value, parseComponentValue(C, "100n").value);
}

TEST(ParseComponentValue, RefusedForms) {
    // Among the refused forms are signs, exponents, a point together with a letter used as one
    // (4.7k5), two different separators (1.000,5), a prefix or a point without digits, and capital
    // U, N and P.
    for (const char* text : {"R47", "1e3", "-5", "4.7k5", "10meg", "100G", "1.000,5", "k", ".", "4U7", "4N7", "4P7",
                             "+5", "4k7k", "1\xE2\x88\x9E"}) {
        const auto r = parseComponentValue(ComponentKind::Resistor, text);
        EXPECT_EQ(r.status, S::Unreadable) << text;
        // A partial reading must not leak out: 4.7k5 gives 0, not 4700.
        EXPECT_EQ(r.value, 0.0) << text;
    }
    // Blank text, the no-break space included, has a status of its own, so a caller can tell a
    // field left empty from one with a mistake in it.
    for (const char* text : {"", "   ", "\t \t", "\xC2\xA0"})
        EXPECT_EQ(parseComponentValue(ComponentKind::Resistor, text).status, S::Empty) << '"' << text << '"';
    // An overlong digit string overflows to infinity and is refused.
    EXPECT_EQ(parseComponentValue(ComponentKind::Resistor, std::string(400, '9')).status, S::Unreadable);
    // A switch's range is 0..0.
    EXPECT_EQ(parseComponentValue(ComponentKind::Switch, "1").status, S::TooLarge);
}

// The word may come before or after the number, with or without a space, in either case. Without
// one the taper is Lin and taperGiven is false, which is how 10k differs from 10k lin.
TEST(ParseComponentValue, PotentiometerTaperWords) {
    struct PotCase {
        const char* text;
        ValueParseStatus status;
        double value;
        bool taperGiven;
        Taper taper;
    };
    // 10krevlog has to match the longer word, since revlog also ends in log. A lone word leaves no
    // number and is unreadable, yet its taper is still reported. A trailing space is accepted but
    // a trailing tab is not, and then the word isn't recognised either.
    const PotCase cases[] = {
        {"10k log", S::Ok, 1e4, true, Taper::Log10A},       {"log 10k", S::Ok, 1e4, true, Taper::Log10A},
        {"10k\tlog", S::Ok, 1e4, true, Taper::Log10A},      {"10krevlog", S::Ok, 1e4, true, Taper::RevLog10A},
        {"1M revlog ", S::Ok, 1e6, true, Taper::RevLog10A}, {"10K LIN", S::Ok, 1e4, true, Taper::Lin},
        {"lin10k", S::Ok, 1e4, true, Taper::Lin},           {"10k", S::Ok, 1e4, false, Taper::Lin},
        {"10 kohms lin", S::Ok, 1e4, true, Taper::Lin},     {"50", S::TooSmall, 50, false, Taper::Lin},
        {"log", S::Unreadable, 0, true, Taper::Log10A},     {"10k log\t", S::Unreadable, 0, false, Taper::Lin},
    };
    for (const auto& c : cases) {
        const auto r = parseComponentValue(ComponentKind::Pot, c.text);
        expectParsed(r, c.status, c.value, c.text);
        EXPECT_EQ(r.taperGiven, c.taperGiven) << c.text;
        EXPECT_EQ(r.taper, c.taper) << c.text;
    }
    // Taper words mean nothing to other kinds.
    EXPECT_EQ(parseComponentValue(ComponentKind::Resistor, "10k log").status, S::Unreadable);
}

// One text is read under three sets of rules: a load from 500 to 1e12 that may be infinite, a
// source from 0 to 10000 that may not, and a winding. So 2 ohms is too small as a load but fine
// for the other two.
TEST(ParseResistance, SourceLoadAndWindingResistance) {
    struct Row {
        const char* text;
        ValueParseStatus load, source, winding;
        double loadValue, sourceValue, windingValue;
    };
    // An infinite source counts as too large and an infinite winding as unreadable; both report 0,
    // not infinity. Ordinary numbers out of range keep their value, as 12k does.
    const Row rows[] = {
        {"inf", S::Ok, S::TooLarge, S::Unreadable, inf, 0, 0},
        {"Inf", S::Ok, S::TooLarge, S::Unreadable, inf, 0, 0},
        {"\xE2\x88\x9E", S::Ok, S::TooLarge, S::Unreadable, inf, 0, 0},
        {"infini", S::Ok, S::TooLarge, S::Unreadable, inf, 0, 0},
        {"infinite", S::Ok, S::TooLarge, S::Unreadable, inf, 0, 0},
        {"600", S::Ok, S::Ok, S::Ok, 600, 600, 600},
        {"2 ohms", S::TooSmall, S::Ok, S::Ok, 2, 2, 2},
        {"0", S::TooSmall, S::Ok, S::Ok, 0, 0, 0},
        {"12k", S::Ok, S::TooLarge, S::TooLarge, 12000, 12000, 12000},
        {"10M", S::Ok, S::TooLarge, S::TooLarge, 1e7, 1e7, 1e7},
        {"-1", S::Unreadable, S::Unreadable, S::Unreadable, 0, 0, 0},
        {"4R7", S::TooSmall, S::Ok, S::Ok, 4.7, 4.7, 4.7},
        {"10ohmohms", S::Unreadable, S::Unreadable, S::Unreadable, 0, 0, 0},
        {" ", S::Empty, S::Empty, S::Empty, 0, 0, 0},
    };
    for (const auto& r : rows) {
        expectParsed(parseResistance(r.text, 500, 1e12, true), r.load, r.loadValue, std::string("load ") + r.text);
        expectParsed(parseResistance(r.text, 0, 10000, false), r.source, r.sourceValue,
                     std::string("source ") + r.text);
        expectParsed(parseWindingResistance(r.text), r.winding, r.windingValue, std::string("winding ") + r.text);
    }
    // The upper limit of 10000 has a little slack: an excess of one part in 1e9 passes, and one
    // part in 1e8 is refused.
    EXPECT_EQ(parseWindingResistance("10000.00001").status, S::Ok);
    EXPECT_EQ(parseWindingResistance("10000.0001").status, S::TooLarge);
}

// A language's own separator reads back as a point; one that means something
// else in a value keeps that meaning.
TEST(ParseComponentValue, TheLanguagesSeparator) {
    constexpr auto R = ComponentKind::Resistor;
    constexpr auto L = ComponentKind::Inductor;
    const std::string middleDot = "\xC2\xB7", arabic = "\xD9\xAB";  // U+00B7, U+066B
    struct Row {
        ComponentKind kind;
        std::string text, separator;
        ValueParseStatus status;
        double value;
    };
    // The last four rows pass separators that already have a meaning. Replacing them blindly would
    // turn 4k7 into 4.7, -5 into 0.5 and 47 into 4, so k, the space, the minus and digits are left
    // as they are. A separator unknown to the call, such as the middle dot with an empty one,
    // makes the text unreadable.
    const Row rows[] = {
        {L, "4" + middleDot + "7mH", middleDot, S::Ok, 4.7e-3},
        {L, "4" + arabic + "7\xC2\xA0mH", arabic, S::Ok, 4.7e-3},
        {L, "4,7mH", arabic, S::Ok, 4.7e-3},  // the comma and the point still are
        {L, "4" + middleDot + "7mH", "", S::Unreadable, 0},
        {L, "4" + arabic + "7mH", middleDot, S::Unreadable, 0},
        {R, "4k7", "k", S::Ok, 4700},
        {R, "4 k 7", " ", S::Ok, 4700},
        {R, "-5", "-", S::Unreadable, 0},
        {R, "47", "7", S::Ok, 47},
    };
    for (const auto& r : rows)
        expectParsed(parseComponentValue(r.kind, r.text, r.separator), r.status, r.value, r.text + " " + r.separator);
    // The separator reaches the resistance readers too: 2.2 with a kilo prefix gives 2200.
    expectParsed(parseResistance("2" + arabic + "2 k\xCE\xA9", 0, 10000, false, arabic), S::Ok, 2200, "source");
    expectParsed(parseWindingResistance("4" + middleDot + "7", middleDot), S::Ok, 4.7, "winding");
}

TEST(NormaliseValueText, ReplacesEveryOccurrence) {
    // Both ohm signs vanish, both micro signs become u, the infinity sign becomes inf and the
    // no-break space a plain one. The omega at the end shows that replacing goes on past the first
    // match.
    EXPECT_EQ(normaliseValueText("\xCE\xA9\xE2\x84\xA6"
                                 "4\xC2\xB5\xCE\xBC\xE2\x88\x9E\xC2\xA0"
                                 "x\xCE\xA9"),
              "4uuinf x");
    EXPECT_EQ(removeBlanks(" 4 k\t7 "), "4k7");
    // Only A to Z change. The two bytes of the accented capital stay as they are, which keeps the
    // UTF-8 intact.
    EXPECT_EQ(lowerAscii("AbZ\xC3\x89"), "abz\xC3\x89");
}

}  // namespace
}  // namespace vntl
