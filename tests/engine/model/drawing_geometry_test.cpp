/*
 * Pins down the text measuring, box, segment and number formatting helpers used for drawings. Text
 * is taken apart in layers: bytes into characters, characters into clusters that stay together,
 * and clusters into columns of 0.6 times the text size, which decide where fitText cuts. The
 * geometry cases concentrate on boundaries, where touching, overlapping and empty shapes must be
 * told apart. The last test changes the process-wide locale and has to put it back.
 */
#include "engine/model/drawing_geometry.h"

#include <gtest/gtest.h>

#include <locale>
#include <sstream>

namespace vntl {
namespace {

TEST(DrawingGeometry, TextWidthCountsColumnsNotBytes) {
    // Width is columns times 0.6 times the size: 5 x 0.6 x 0.9 = 2.7.
    EXPECT_DOUBLE_EQ(textWidth("abcde", 0.9), 2.7);
    EXPECT_DOUBLE_EQ(textWidth("4k7 \xCE\xA9", 1.0), 3.0);  // "Ω" is two bytes, one character
    EXPECT_DOUBLE_EQ(textWidth("\xC3\xA9t\xC3\xA9", 1.0), 1.8);
    EXPECT_DOUBLE_EQ(textWidth("", 2.0), 0.0);
    EXPECT_DOUBLE_EQ(textWidth("日本", 1.0), 2.4);            // wide: two columns each
    EXPECT_DOUBLE_EQ(textWidth("e\u0301t\u0301", 1.0), 1.2);  // marks over their letter: none
    EXPECT_DOUBLE_EQ(textWidth("\x80\xE2\x82", 1.0), 1.2);    // stray and truncated: one each
}

TEST(DrawingGeometry, ClustersKeepMarksJoinersAndSelectorsWithTheirCharacter) {
    // The joiner U+200D also pulls in the character after it, so b ends up in the cluster of e,
    // while the selector U+FE0F only attaches to the heart before it.
    EXPECT_EQ(splitClusters("ae\u0301\u0323\u200Db\u2764\uFE0Fc"),
              (std::vector<std::string>{"a", "e\u0301\u0323\u200Db", "\u2764\uFE0F", "c"}));
    // A mark with nothing to sit on forms its own cluster, both at the start of the text and after
    // a line break.
    EXPECT_EQ(splitClusters("\u0301x\n\u0301"), (std::vector<std::string>{"\u0301", "x", "\n", "\u0301"}));
    EXPECT_EQ(splitClusters("\x80\u0301"), (std::vector<std::string>{"\x80\u0301"}));
    EXPECT_TRUE(splitClusters("").empty());
}

TEST(DrawingGeometry, BoundingBoxAndUnion) {
    const Box point = boundingBox({{3, 4}});
    EXPECT_EQ(point, (Box{3, 4, 3, 4}));
    // A box around a single point has no extent and counts as empty, though its coordinates are
    // meaningful.
    EXPECT_TRUE(point.isEmpty());
    // With no points the box is inverted, its minimum above its maximum, so the first real point
    // would replace all four limits.
    EXPECT_EQ(boundingBox({}), (Box{1e300, 1e300, -1e300, -1e300}));
    EXPECT_EQ(boundingBox({{1, 5}, {-2, 3}, {4, -1}}), (Box{-2, -1, 4, 5}));

    const Box box{0, 0, 2, 2};
    const Box far = boundingBox({{50, 50}});
    EXPECT_EQ(box.unite(far), box);  // an empty box never widens the other
    EXPECT_EQ(far.unite(box), box);
    // When both boxes are empty the argument is returned, so the result here is the point at (3,
    // 4) and not the one at (50, 50).
    EXPECT_EQ(far.unite(point), point);
    EXPECT_EQ(box.unite(Box{1, -1, 5, 1}), (Box{0, -1, 5, 2}));
    EXPECT_EQ(boundingBox({}).unite(box), box);
}

TEST(DrawingGeometry, Utf8SplittingKeepsBrokenBytes) {
    EXPECT_EQ(splitUtf8("a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80"),
              (std::vector<std::string>{"a", "\xC3\xA9", "\xE2\x82\xAC", "\xF0\x9F\x98\x80"}));
    EXPECT_EQ(splitUtf8("\x80z"), (std::vector<std::string>{"\x80", "z"}));
    // A sequence cut off by the end of the text stays in one piece, so joining the pieces gives
    // back the original bytes.
    EXPECT_EQ(splitUtf8("a\xE2\x82"), (std::vector<std::string>{"a", "\xE2\x82"}));
    EXPECT_TRUE(splitUtf8("").empty());
}

TEST(DrawingGeometry, FitTextCutsWithAnEllipsis) {
    struct Case {
        std::string text;
        double width;
        std::string expected;
        bool cut;
    };
    // At size 1 a column is 0.6 wide, so a width of 3.0 holds five: four letters and the ellipsis.
    // Below one column not even the ellipsis fits and the result is empty, yet still reported as
    // cut.
    const std::vector<Case> cases = {
        {"abcdef", 3.0, "abcd\xE2\x80\xA6", true},
        {"abcdef", 3.6, "abcdef", false},  // room for exactly six
        {"abcdef", 0.5, "", true},
        {"abcdef", 0.6, "\xE2\x80\xA6", true},
        {"\xC3\xA9t\xC3\xA9s", 1.8, "\xC3\xA9t\xE2\x80\xA6", true},
        {"", 0.0, "", false},
        {"日本語", 3.6, "日本語", false},                                     // six columns
        {"日本語", 3.0, "日本\xE2\x80\xA6", true},                            // five: two ideographs and "…"
        {"日本語", 2.4, "日\xE2\x80\xA6", true},                              // four: the second would leave no room
        {"e\u0301e\u0301e\u0301", 1.8, "e\u0301e\u0301e\u0301", false},       // three columns
        {"e\u0301e\u0301e\u0301x", 1.8, "e\u0301e\u0301\xE2\x80\xA6", true},  // the marks stay with their letters
    };
    for (const auto& c : cases) {
        // Starts as the opposite of the expected value, so the check fails unless fitText writes
        // the flag in both outcomes.
        bool cut = !c.cut;
        EXPECT_EQ(fitText(c.text, 1.0, c.width, cut), c.expected) << c.text << " in " << c.width;
        EXPECT_EQ(cut, c.cut) << c.text << " in " << c.width;
    }
    bool cut = true;
    EXPECT_EQ(fitText("abc", 0.0, 1.0, cut), "abc");  // zero size: unlimited room, no overflow
    EXPECT_FALSE(cut);
}

TEST(DrawingGeometry, SegmentTests) {
    // Coordinates are compared with a tolerance: a difference of 1e-10 is ignored, one of 0.001 is
    // not.
    EXPECT_TRUE(samePoint({1, 2}, {1 + 1e-10, 2 - 1e-10}));
    EXPECT_FALSE(samePoint({1, 2}, {1, 2.001}));

    EXPECT_TRUE(pointOnSegment({2, 0}, {0, 0}, {5, 0}));
    EXPECT_TRUE(pointOnSegment({5, 0}, {0, 0}, {5, 0}));  // ends belong
    EXPECT_FALSE(pointOnSegment({6, 0}, {0, 0}, {5, 0}));
    EXPECT_TRUE(pointOnSegment({3, 1}, {3, 4}, {3, -2}));
    EXPECT_FALSE(pointOnSegment({3.5, 1}, {3, 4}, {3, -2}));

    EXPECT_FALSE(segmentsOverlap({0, 0}, {2, 0}, {2, 0}, {5, 0}));  // touching ends only
    // The second segment is given from right to left; the shared stretch from 2 to 3 must be found
    // whatever the order of the ends.
    EXPECT_TRUE(segmentsOverlap({0, 0}, {3, 0}, {5, 0}, {2, 0}));
    EXPECT_FALSE(segmentsOverlap({0, 0}, {3, 0}, {2, 1}, {5, 1}));  // parallel lines
    EXPECT_TRUE(segmentsOverlap({1, 0}, {1, 4}, {1, 3}, {1, 9}));
    EXPECT_FALSE(segmentsOverlap({0, 2}, {4, 2}, {2, 0}, {2, 4}));  // crossing
    EXPECT_FALSE(segmentsOverlap({0, 0}, {2, 2}, {0, 0}, {2, 2}));  // slanted never overlap

    const Box box{1, 1, 3, 3};
    EXPECT_TRUE(segmentHitsBox({0, 2}, {4, 2}, box));
    // Running along the border counts as a hit, whereas merely ending on it from outside, as in
    // the next case, does not.
    EXPECT_TRUE(segmentHitsBox({0, 1}, {4, 1}, box));   // along an edge
    EXPECT_FALSE(segmentHitsBox({0, 2}, {1, 2}, box));  // ends on the edge from outside
    EXPECT_FALSE(segmentHitsBox({0, 0.5}, {4, 0.5}, box));
    EXPECT_TRUE(segmentHitsBox({2, 2}, {2, 2.5}, box));  // wholly inside
    EXPECT_TRUE(segmentHitsBox({0, 0}, {4, 4}, box));
    EXPECT_FALSE(segmentHitsBox({0, 2}, {0.5, 2}, box));
}

// Under this facet a stream would print 1.5 as "1,5" and 12000 as "12 000", so any use of the
// global locale shows up in the text.
struct CommaDecimal : std::numpunct<char> {
    char do_decimal_point() const override { return ','; }
    std::string do_grouping() const override { return "\3"; }
    char do_thousands_sep() const override { return ' '; }
};

TEST(DrawingGeometry, FormatPointIgnoresTheGlobalLocale) {
    // The locale takes ownership of the facet, so the new needs no matching delete.
    const std::locale previous = std::locale::global(std::locale(std::locale::classic(), new CommaDecimal));
    EXPECT_EQ(formatPoint({1.5, -2}), "(1.5, -2)");
    // Six significant digits are kept: 1234567 becomes 1.23457e+06. Small numbers switch to an
    // exponent below 0.0001.
    EXPECT_EQ(formatPoint({1234567, 0.0001}), "(1.23457e+06, 0.0001)");
    EXPECT_EQ(formatPoint({12000, 0.00001}), "(12000, 1e-05)");
    // The global locale outlives this test, so leaving the comma in place could change the output
    // of tests that run later.
    std::locale::global(previous);
}

}  // namespace
}  // namespace vntl
