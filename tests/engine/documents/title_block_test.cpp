/*
 * Checks the JSON form of a TitleBlock and its equality. The two readers differ in where they
 * start: readTitleBlockText parses text and begins from a default block, leaving the output
 * untouched when it returns false, while readTitleBlock takes parsed JSON and changes only the
 * fields it finds with the right type.
 */
#include "engine/documents/title_block.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace vntl {
namespace {

// Each field differs from its default, so one that is forgotten in writing, reading or resetting
// shows up in a comparison.
TitleBlock filled() {
    TitleBlock block;
    block.title = "Égaliseur « trois bandes »";
    block.description = "Ligne 1\nLigne 2 \"citée\"";
    // The literal is split because a hex escape takes in every hex digit that follows, and B is
    // one. The two bytes are a UTF-8 no-break space.
    block.author =
        "A\xc2\xa0"
        "B";
    block.company = "Studio";
    block.site = "https://exemple.fr/é";
    block.revision = "C";
    block.created = "2024-03-01";
    block.revised = "2024-04-02";
    block.prefilled = true;
    return block;
}

TEST(TitleBlock, DefaultWrittenAndReadBack) {
    const std::string text = writeTitleBlockText(TitleBlock());
    EXPECT_EQ(text, R"({"author":"","company":"","created":"","description":"","prefilled":false,)"
                    R"("revised":"","revision":"A","site":"","title":""})");
    TitleBlock back = filled();
    ASSERT_TRUE(readTitleBlockText(text, back));
    EXPECT_EQ(back, TitleBlock());
}

TEST(TitleBlock, TextsBeyondAsciiTravelUnescaped) {
    const auto block = filled();
    const std::string text = writeTitleBlockText(block);
    EXPECT_NE(text.find("\"title\":\"Égaliseur « trois bandes »\""), std::string::npos) << text;
    TitleBlock back;
    ASSERT_TRUE(readTitleBlockText(text, back));
    EXPECT_EQ(back, block);
}

TEST(TitleBlock, ReadingTextsStartsFromTheDefault) {
    struct Case {
        std::string text;
        bool ok;
        std::string title;
        std::string revision;
        bool prefilled;
    };
    // An accepted text resets what it does not mention, so the revision goes from "C" back to "A".
    // A list, a cut-off object and a bare string are refused.
    const Case cases[] = {
        {R"({"title":"T","revision":3})", true, "T", "A", false},
        {R"({"prefilled":"true","author":null})", true, "", "A", false},
        {R"({"prefilled":true,"revision":"B"})", true, "", "B", true},
        {R"([{"title":"T"}])", false, "Égaliseur « trois bandes »", "C", true},
        {R"({"title":)", false, "Égaliseur « trois bandes »", "C", true},
        {R"("title")", false, "Égaliseur « trois bandes »", "C", true},
    };
    for (const auto& c : cases) {
        TitleBlock block = filled();
        EXPECT_EQ(readTitleBlockText(c.text, block), c.ok) << c.text;
        EXPECT_EQ(block.title, c.title) << c.text;
        EXPECT_EQ(block.revision, c.revision) << c.text;
        EXPECT_EQ(block.prefilled, c.prefilled) << c.text;
        EXPECT_EQ(block.company, c.ok ? "" : "Studio") << c.text;
    }
}

TEST(TitleBlock, ReadingAnObjectKeepsWhatItLacks) {
    TitleBlock block = filled();
    readTitleBlock(nlohmann::json::parse(R"({"site":"ici","created":7})"), block);
    // A number is no valid date text, so "created" keeps the value it had, unlike in the text
    // reader, where it would fall back to the default.
    EXPECT_EQ(block.site, "ici");
    EXPECT_EQ(block.created, "2024-03-01");
    EXPECT_EQ(block.title, filled().title);
    readTitleBlock(nlohmann::json("not an object"), block);
    EXPECT_EQ(block.site, "ici");
}

TEST(TitleBlock, EqualityCountsThePrefilledFlag) {
    TitleBlock a, b;
    b.prefilled = true;
    EXPECT_FALSE(a == b);
    b.prefilled = false;
    b.revised = "x";
    EXPECT_FALSE(a == b);
    b.revised.clear();
    EXPECT_TRUE(a == b);
}

}  // namespace
}  // namespace vntl
