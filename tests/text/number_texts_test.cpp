/*
 * Checks how numbers, signed values, resistances and dates are written in the current language.
 * Tables hold the French and the English result side by side, and the tests switch one catalogue
 * between the two and go through the table once for each. The switch has to come before the
 * formatting calls, since they take their separator and field order from the current language.
 * Small made-up languages cover separators and date orders that neither of the two has.
 */
#include "text_test_support.h"

#include <limits>

namespace {

constexpr double inf = std::numeric_limits<double>::infinity();
const char* const minus = "\xe2\x88\x92";  // U+2212

// Writes "-" as U+2212 and "O" as the capital omega, so the tables read
// plainly.
juce::String expect(const char* text) {
    // "~" becomes the infinity sign. Every "-" and "O" is replaced, so this does not suit texts
    // that hold real hyphens, such as stored dates: "-4700 O" comes out with the minus sign and
    // the omega.
    return u8(text).replace("-", u8(minus)).replace("O", u8("\xce\xa9")).replace("~", u8("\xe2\x88\x9e"));
}

}  // namespace

class NumberTextsTest : public TempHomeTest {
protected:
    // Each test gets its own catalogue, so the languages one test loads do not reach the next.
    void SetUp() override {
        TempHomeTest::SetUp();
        catalog = makeCatalog();
    }

    // Loads a language of a few texts and makes it current.
    void useLanguage(const juce::String& code, const juce::String& strings) {
        // A failed ASSERT leaves only this helper: the calling test goes on, with the earlier
        // language still current.
        ASSERT_TRUE(catalog->loadLanguageFile(languageJson(code, code, strings)));
        catalog->setLanguage(code);
        ASSERT_EQ(catalog->current, code);
    }

    std::unique_ptr<TextCatalog> catalog;
};

TEST_F(NumberTextsTest, NumbersUseTheLanguagesSeparatorAndTheMinusSign) {
    struct Case {
        double x;
        int decimals;
        const char* fr;
        const char* en;
    };
    // 0.125 is exact in binary, so it is a true half at two decimals and goes to the even 0.12,
    // just as 0.5 goes to 0 and 3.5 to 4.
    const Case cases[] = {
        {3.14159, 2, "3,14", "3.14"},
        {-12.5, 1, "-12,5", "-12.5"},
        {2.5, 0, "2", "2"},  // halves to even
        {3.5, 0, "4", "4"},
        {-2.5, 0, "-2", "-2"},
        {-0.4, 0, "0", "0"},  // no sign on a zero integer
        {-1.5, 0, "-2", "-2"},
        {0.5, 0, "0", "0"},
        {-0.001, 2, "-0,00", "-0.00"},  // a negative value keeps its sign in fixed notation
        {0.125, 2, "0,12", "0.12"},
        {1234567.891, 2, "1234567,89", "1234567.89"},  // no grouping
        {0.0, 1, "0,0", "0.0"},
        {3.0e9, 0, "3000000000", "3000000000"},  // beyond 32 bits, no wrap-around
    };
    for (const char* language : {"fr", "en"}) {
        catalog->setLanguage(language);
        // The language is compared as a juce::String below because two plain char pointers would
        // compare addresses, not letters.
        for (const auto& c : cases)
            EXPECT_EQ(catalog->formatNumber(c.x, c.decimals), expect(language == juce::String("fr") ? c.fr : c.en))
                << language << " " << c.x << " with " << c.decimals;
    }
}

TEST_F(NumberTextsTest, SignedValuesRoundAwayFromZeroAndSignOnlyNonZero) {
    struct Case {
        double x;
        int decimals;
        const char* fr;
        const char* en;
    };
    // Both rules differ from formatNumber(): 2.5 without decimals is "+3" here and "2" there, and
    // -0.001 with two decimals loses the sign it keeps there.
    const Case cases[] = {
        {3.456, 1, "+3,5", "+3.5"},   {-0.04, 1, "0,0", "0.0"},   // rounded to zero: no sign
        {-6.0, 0, "-6", "-6"},        {0.05, 1, "+0,1", "+0.1"},  // the halfway value goes away from zero
        {-0.001, 2, "0,00", "0.00"},  {0.0, 2, "0,00", "0.00"},      {2.5, 0, "+3", "+3"},
        {-3.25, 2, "-3,25", "-3.25"}, {48.0, 2, "+48,00", "+48.00"},
    };
    for (const char* language : {"fr", "en"}) {
        catalog->setLanguage(language);
        for (const auto& c : cases)
            EXPECT_EQ(catalog->formatSigned(c.x, c.decimals), expect(language == juce::String("fr") ? c.fr : c.en))
                << language << " " << c.x << " with " << c.decimals;
    }
}

TEST_F(NumberTextsTest, ResistancesTakeTheUnitOfTheirRangeAndDropTrailingZeros) {
    struct Case {
        double ohms;
        const char* fr;
        const char* en;
    };
    // 999.996 is below 1000, so it stays in ohms and only then rounds to 1000.00, written "1000".
    // 1234.567 is divided first: 1.234567 gives 1.23. Negative values stay in ohms whatever their
    // size, and both infinities and NaN share one sign.
    const Case cases[] = {
        {4700.0, "4,7 kO", "4.7 kO"},
        {2200.0, "2,2 kO", "2.2 kO"},
        {1500.0, "1,5 kO", "1.5 kO"},
        {600.0, "600 O", "600 O"},
        {100.0, "100 O", "100 O"},  // an integer keeps its zeros
        {0.0, "0 O", "0 O"},
        {47.0, "47 O", "47 O"},
        {0.005, "0,01 O", "0.01 O"},
        {999.996, "1000 O", "1000 O"},  // the unit is chosen before rounding
        {1000.0, "1 kO", "1 kO"},
        {10000.0, "10 kO", "10 kO"},
        {1234.567, "1,23 kO", "1.23 kO"},
        {1.0e6, "1 MO", "1 MO"},
        {2.5e6, "2,5 MO", "2.5 MO"},
        {inf, "~", "~"},
        {-inf, "~", "~"},
        {std::numeric_limits<double>::quiet_NaN(), "~", "~"},
        {-4700.0, "-4700 O", "-4700 O"},
    };
    for (const char* language : {"fr", "en"}) {
        catalog->setLanguage(language);
        for (const auto& c : cases)
            EXPECT_EQ(catalog->formatOhms(c.ohms), expect(language == juce::String("fr") ? c.fr : c.en))
                << language << " " << c.ohms;
    }
}

TEST_F(NumberTextsTest, OnlyTheFirstCharacterOfTheSeparatorCountsAndAnEmptyOneKeepsThePoint) {
    // The separator is a middle dot followed by a semicolon. The dot takes two bytes in UTF-8, so
    // the first character is meant here, not the first byte.
    useLanguage("xx", u8("\"number.decimal\": \"\xc2\xb7;\""));
    EXPECT_EQ(catalog->formatNumber(1.5, 1), u8("1\xc2\xb7"
                                                "5"));
    // Every point is replaced, not just the first.
    EXPECT_EQ(catalog->localiseDecimal("1.2.3"), u8("1\xc2\xb7"
                                                    "2\xc2\xb7"
                                                    "3"));
    EXPECT_EQ(catalog->formatOhms(4700), u8("4\xc2\xb7"
                                            "7 k\xce\xa9"));

    useLanguage("yy", "\"number.decimal\": \"\"");
    EXPECT_EQ(catalog->formatNumber(4.7, 1), "4.7");
    EXPECT_EQ(catalog->formatSigned(-4.7, 1), expect("-4.7"));
}

TEST_F(NumberTextsTest, DateFormatsGiveThreeDistinctFieldsOrTheDefault) {
    struct Case {
        const char* pattern;
        const char* order;
        // Entry i is the text after field i: the first two stand between fields, the last one
        // follows the third.
        const char* separators[3];
    };
    // J or D is the day, M the month, A or Y the year, in either case, and a run of one letter is
    // one field. "y-m-d" therefore gives the same order as "AAAA-MM-JJ".
    const Case cases[] = {
        {"JJ/MM/AAAA", "dmy", {"/", "/", ""}},
        {"MM/DD/YYYY", "mdy", {"/", "/", ""}},
        {"dd.mm.yyyy", "dmy", {".", ".", ""}},
        {"y-m-d", "ymd", {"-", "-", ""}},
        {"  JJ MM AAAA.", "dmy", {" ", " ", "."}},  // characters before the first field are dropped
        {"AAAA-MM-JJ h", "ymd", {"-", "-", " h"}},  // the rest, letters included, follows the third
        {"YYYY\xe5\xb9\xb4MM\xe6\x9c\x88"
         "DD\xe6\x97\xa5",
         "ymd",
         {"\xe5\xb9\xb4", "\xe6\x9c\x88", "\xe6\x97\xa5"}},
        {"JJ/MM", "dmy", {"/", "/", ""}},             // two fields: default
        {"JJ/JJ/AAAA", "dmy", {"/", "/", ""}},        // a field twice: default
        {"DJ/MM/AAAA", "dmy", {"/", "/", ""}},        // D then J are two day fields
        {"Date: JJ/MM/AAAA", "dmy", {"/", "/", ""}},  // D, a and J of the word: day, year, day
        {"", "dmy", {"/", "/", ""}},
    };
    for (const auto& c : cases) {
        const DateFormatPattern p = parseDateFormat(u8(c.pattern));
        EXPECT_EQ(p.count, 3) << c.pattern;
        // The length is given, so the three letters need no zero byte after them.
        EXPECT_EQ(std::string(p.order, 3), c.order) << c.pattern;
        for (int i = 0; i < 3; ++i) EXPECT_EQ(p.separators[i], u8(c.separators[i])) << c.pattern << " separator " << i;
    }
}

TEST_F(NumberTextsTest, StoredDatesFollowTheLanguagesFieldOrder) {
    struct Case {
        std::string iso;
        const char* fr;
        const char* en;
    };
    // The shape is measured in bytes: "é" takes two and fills the month, which makes 4 + 1 + 2 + 1
    // + 2 = 10. "2024-3-7" has 8 bytes and the date with a trailing space 11, so both come back as
    // they are.
    const Case cases[] = {
        {"2024-03-07", "07/03/2024", "03/07/2024"},
        {"abcd-ef-gh", "gh/ef/abcd", "ef/gh/abcd"},  // fields are not checked for digits
        {"2024-\xc3\xa9-07", "07/\xc3\xa9/2024", "\xc3\xa9/07/2024"},
        {"2024-3-7", "2024-3-7", "2024-3-7"},
        {"07/03/2024", "07/03/2024", "07/03/2024"},
        {"2024-03-07 ", "2024-03-07 ", "2024-03-07 "},
        {"", "", ""},
    };
    for (const char* language : {"fr", "en"}) {
        catalog->setLanguage(language);
        for (const auto& c : cases)
            EXPECT_EQ(catalog->formatDate(c.iso), u8(language == juce::String("fr") ? c.fr : c.en))
                << language << " " << c.iso;
    }

    useLanguage("iso", "\"date.format\": \"AAAA-MM-JJ h\"");
    EXPECT_EQ(catalog->formatDate("2024-03-07"), "2024-03-07") << "the third separator is never written";
    // Bytes that are not UTF-8 come back readable.
    EXPECT_EQ(catalog->formatDate("caf\xe9"), u8("caf\xc3\xa9"));
}
