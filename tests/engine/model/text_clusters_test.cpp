// What a reader sees as one character, and the columns each takes in the
// drawing's estimate of a text's width.

#include "engine/model/text_clusters.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vntl {
namespace {

TEST(TextClusters, MarksJoinersAndSelectorsStayWithTheirCharacter) {
    const std::pair<std::string, std::vector<std::size_t>> cases[] = {
        {"", {}},
        {"ab", {1, 2}},
        {"e\xCC\x81z", {3, 4}},                                 // e and U+0301
        {"\xCC\x81" "a", {2, 3}},                               // a mark with nothing before it stands alone
        {"a\xE2\x80\x8D" "b" "c", {5, 6}},                     // a zero-width joiner holds the next character
        {"x\xEF\xB8\x8F" "y", {4, 5}},                          // a variation selector
        {"\xE0\xA4\xA8\xE0\xA4\xBF" "a", {6, 7}},               // Devanagari na with its vowel sign
        {"\r\n\n", {2, 3}},                                     // "\r\n" is one break
        {"\xE4\xB8\xAD\xE6\x96\x87", {3, 6}},                   // CJK: one character each
    };
    for (const auto& [text, ends] : cases) EXPECT_EQ(clusterEnds(text), ends) << text;
    // A run of marks past Unicode's stream-safe 30 is cut, so that no character is wider than a page.
    std::string marks = "a";
    for (int i = 0; i < 40; ++i) marks += "\xCC\x81";
    EXPECT_EQ(clusterEnds(marks), (std::vector<std::size_t>{1 + 2 * 30, 1 + 2 * 40}));
}

// Ideographs, kana, Hangul, fullwidth forms and most emoji take two
// columns; marks over their letter, joiners, selectors and direction marks
// none; spacing marks, Latin, Greek, Hebrew, Arabic and halfwidth forms one.
TEST(TextClusters, ColumnsOfCharacters) {
    const std::pair<char32_t, int> cases[] = {
        {U'a', 1},   {0x00E9, 1}, {0x03A9, 1},  {0x05D0, 1},  {0x0627, 1},  // Latin, Greek, Hebrew, Arabic
        {0x0915, 1}, {0x0940, 1}, {0x0E01, 1},  {0xFF71, 1},                // Devanagari, its sign ी, Thai, ｱ
        {0x65E5, 2}, {0x3042, 2}, {0x30A2, 2},  {0xD55C, 2},  {0x1100, 2},  // 日 あ ア 한, a leading jamo
        {0x3000, 2}, {0xFF21, 2}, {0x1F600, 2}, {0x20000, 2},               // ideographic space, Ａ, 😀, Ext. B
        {0x0301, 0}, {0x05B7, 0}, {0x0E48, 0},  {0x094D, 0},  {0x20DD, 0},  // marks, enclosing too
        {0x200D, 0}, {0x200C, 0}, {0xFE0F, 0},  {0xE0100, 0}, {0x200F, 0},  // joiners, selectors, RLM
        {0x00AD, 0},                                                        // soft hyphen
    };
    for (const auto& [c, columns] : cases)
        EXPECT_EQ(characterColumns(c), columns) << std::hex << static_cast<unsigned>(c);
}

}  // namespace
}  // namespace vntl
