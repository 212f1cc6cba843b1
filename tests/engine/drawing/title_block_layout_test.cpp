#include "engine/drawing/title_block_layout.h"

#include "engine/model/drawing_geometry.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vntl {
namespace {

constexpr double eps = 1e-9;
const std::string ellipsis = "\xE2\x80\xA6";

void expectBox(const Box& actual, const Box& expected) {
    EXPECT_NEAR(actual.minX, expected.minX, eps);
    EXPECT_NEAR(actual.minY, expected.minY, eps);
    EXPECT_NEAR(actual.maxX, expected.maxX, eps);
    EXPECT_NEAR(actual.maxY, expected.maxY, eps);
}

std::vector<const DisplayItem*> ofStyle(const DisplayList& list, int style) {
    std::vector<const DisplayItem*> found;
    for (const auto& item : list.items)
        if (item.style == style) found.push_back(&item);
    return found;
}

const HitZone* fieldZone(const DisplayList& list, int field) {
    for (const auto& zone : list.hitZones)
        if (zone.titleBlockField == field) return &zone;
    return nullptr;
}

// The value item that starts right after the caption found at (x0 + 0.5, yc).
const DisplayItem* valueNextTo(const DisplayList& list, const std::string& caption) {
    const DisplayItem* label = nullptr;
    for (const auto& item : list.items)
        if (item.style == DisplayItemStyle::TitleBlockCaption && item.text == caption) label = &item;
    if (label == nullptr) return nullptr;
    for (const auto& item : list.items)
        if (item.style == DisplayItemStyle::TitleBlockValue &&
            std::abs(item.box.minX - (label->box.maxX + 0.7)) < eps &&
            std::abs((item.box.minY + item.box.maxY) / 2 - (label->box.minY + label->box.maxY) / 2) < 0.7)
            return &item;
    return nullptr;
}

TEST(TitleBlockLayout, GridLinesBoxAndFieldZones) {
    DisplayList list;
    TitleBlockTexts texts;
    texts.show = true;
    const Box box = layoutTitleBlock(list, 100, 50, texts);
    expectBox(box, {44, 50, 100, 66});
    expectBox(list.titleBlockBox, box);

    const auto lines = ofStyle(list, DisplayItemStyle::TitleBlockLine);
    ASSERT_EQ(lines.size(), 10u);  // frame, six rules, three column rules
    EXPECT_EQ(lines[0]->points, (std::vector<Vec2>{{44, 50}, {100, 50}, {100, 66}, {44, 66}, {44, 50}}));
    const double rows[] = {53, 56.4, 58.4, 60.4, 62.4, 64.4};
    for (int k = 0; k < 6; ++k) {
        ASSERT_EQ(lines[1 + k]->points.size(), 2u);
        EXPECT_NEAR(lines[1 + k]->points[0].y, rows[k], eps);
        EXPECT_NEAR(lines[1 + k]->points[1].x, 100, eps);
    }
    EXPECT_EQ(lines[7]->points, (std::vector<Vec2>{{72, 56.4}, {72, 58.4}}));
    EXPECT_EQ(lines[8]->points, (std::vector<Vec2>{{84, 60.4}, {84, 62.4}}));
    EXPECT_EQ(lines[9]->points, (std::vector<Vec2>{{72, 62.4}, {72, 64.4}}));
    for (const auto* line : lines) EXPECT_EQ(line->owner, -1);

    // One zone per field, in field order but for the description's place;
    // each cell inset by 0.1.
    ASSERT_EQ(list.hitZones.size(), 8u);
    const Box cells[] = {{44, 50, 100, 53},     {44, 53, 100, 56.4},   {44, 56.4, 72, 58.4}, {72, 56.4, 100, 58.4},
                         {44, 58.4, 100, 60.4}, {84, 60.4, 100, 62.4}, {44, 62.4, 72, 64.4}, {72, 62.4, 100, 64.4}};
    for (int field = 0; field < 8; ++field) {
        const HitZone* zone = fieldZone(list, field);
        ASSERT_NE(zone, nullptr) << field;
        const Box& c = cells[field];
        expectBox(zone->box, {c.minX + 0.1, c.minY + 0.1, c.maxX - 0.1, c.maxY - 0.1});
        EXPECT_EQ(zone->component, -1);
        EXPECT_EQ(zone->position, -1);
        EXPECT_TRUE(zone->segments.empty());
    }

    // Empty values: field texts and flags are there, value items are not;
    // the schematic cell and the captions are.
    EXPECT_EQ(list.titleBlockTexts, std::vector<std::string>(8));
    EXPECT_EQ(list.titleBlockCut, std::vector<bool>(8, false));
    EXPECT_TRUE(ofStyle(list, DisplayItemStyle::TitleBlockValue).empty());
    EXPECT_EQ(ofStyle(list, DisplayItemStyle::TitleBlockCaption).size(), 9u);

    const auto producer = ofStyle(list, DisplayItemStyle::TitleBlockProducer);
    ASSERT_EQ(producer.size(), 1u);
    EXPECT_EQ(producer[0]->text, "Vantrel");
    expectBox(producer[0]->box, {99.5 - 0.42 * 7, 65.2 - 0.35, 99.5, 65.2 + 0.35});
    EXPECT_EQ(producer[0]->alignment, 1);
}

TEST(TitleBlockLayout, CaptionsAndValuesAreFittedToTheirCells) {
    TitleBlockTexts texts;
    // Title: the value starts at 44.5 + 0.39 × 5 + 0.7 = 47.15 and has room
    // for floor(52.35 / 0.84) = 62 characters at size 1.4.
    texts.values[0] = std::string(62, 'T');
    texts.values[2] = std::string(40, 'a');  // author: 27.5 - 0.39 × 6 - 0.7 wide at size 1
    texts.labels[3] = std::string(40, 'L');  // company label: room for 31 characters
    texts.values[3] = "ACME";
    texts.producer.clear();
    texts.created = "2024-05-01";
    texts.schematicName = "Kit";

    DisplayList list;
    layoutTitleBlock(list, 100, 50, texts);

    const DisplayItem* title = valueNextTo(list, "Titre");
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->text, texts.values[0]);
    EXPECT_EQ(title->textSize, 1.4);
    expectBox(title->box, {47.15, 51.5 - 0.7, 47.15 + 0.84 * 62, 51.5 + 0.7});
    EXPECT_FALSE(list.titleBlockCut[0]);

    // The author's room: floor((72 - 0.5 - (44.5 + 2.34 + 0.7)) / 0.6) = 39 characters.
    const DisplayItem* author = valueNextTo(list, "Auteur");
    ASSERT_NE(author, nullptr);
    EXPECT_EQ(author->text, std::string(38, 'a') + ellipsis);
    EXPECT_TRUE(list.titleBlockCut[2]);
    EXPECT_EQ(list.titleBlockTexts[2], texts.values[2]);

    // A label longer than 45 % of the inner width is shortened, and the value follows it.
    const std::string shortLabel = std::string(30, 'L') + ellipsis;
    const DisplayItem* company = valueNextTo(list, shortLabel);
    ASSERT_NE(company, nullptr);
    EXPECT_EQ(company->text, "ACME");
    EXPECT_NEAR(company->box.minX, 72.5 + 0.39 * 31 + 0.7, eps);

    EXPECT_NE(valueNextTo(list, texts.createdLabel), nullptr);
    EXPECT_EQ(list.titleBlockTexts[6], "2024-05-01");
    EXPECT_NE(valueNextTo(list, texts.schematicLabel), nullptr);  // shown, but no field

    // An empty producer still leaves its item, zero wide, ending at right - 0.5.
    const auto producer = ofStyle(list, DisplayItemStyle::TitleBlockProducer);
    ASSERT_EQ(producer.size(), 1u);
    expectBox(producer[0]->box, {99.5, 64.85, 99.5, 65.55});

    // One character more than the title's room is shortened.
    texts.values[0] += "T";
    DisplayList longer;
    layoutTitleBlock(longer, 100, 50, texts);
    EXPECT_EQ(valueNextTo(longer, "Titre")->text, std::string(61, 'T') + ellipsis);
    EXPECT_TRUE(longer.titleBlockCut[0]);
    EXPECT_EQ(longer.titleBlockTexts[0], texts.values[0]);
}

TEST(TitleBlockLayout, DescriptionWrapsOnTwoLines) {
    // The description's value starts at 44.5 + 0.39 × 11 + 0.7 = 49.49: 83 characters a line.
    TitleBlockTexts texts;
    std::string words;
    while (splitUtf8(words).size() < 250) words += "mot ";
    texts.values[1] = words;
    DisplayList list;
    layoutTitleBlock(list, 100, 50, texts);

    std::vector<const DisplayItem*> lines;
    for (const auto* item : ofStyle(list, DisplayItemStyle::TitleBlockValue)) lines.push_back(item);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_NEAR((lines[0]->box.minY + lines[0]->box.maxY) / 2, 53 + 1.088, eps);
    EXPECT_NEAR((lines[1]->box.minY + lines[1]->box.maxY) / 2, 53 + 2.38, eps);
    EXPECT_NEAR(lines[0]->box.minX, 49.49, eps);
    EXPECT_LE(splitUtf8(lines[1]->text).size(), 83u);
    EXPECT_EQ(lines[1]->text.substr(lines[1]->text.size() - ellipsis.size()), ellipsis);
    EXPECT_TRUE(list.titleBlockCut[1]);
    EXPECT_EQ(list.titleBlockTexts[1], words);

    // The caption sits on the first line, not on the cell's middle.
    for (const auto* caption : ofStyle(list, DisplayItemStyle::TitleBlockCaption))
        if (caption->text == "Description") {
            EXPECT_NEAR(caption->box.minY, 53 + 1.088 - 0.325, eps);
        }
}

// A line break starts a new line in the description's two lines; in a cell
// of one line it ends what is shown, marked as cut. No drawn text holds one.
TEST(TitleBlockLayout, LineBreaksStartNewLinesWithinTheCell) {
    TitleBlockTexts texts;
    texts.values[0] = "Égaliseur\npasse-bas";
    texts.values[1] = "Première ligne\r\nseconde ligne";
    texts.values[2] = "Jeanne\n";  // nothing after the break: nothing cut
    texts.values[3] = "\nACME";
    DisplayList list;
    layoutTitleBlock(list, 100, 50, texts);

    EXPECT_EQ(valueNextTo(list, "Titre")->text, "Égaliseur" + ellipsis);
    EXPECT_TRUE(list.titleBlockCut[0]);
    EXPECT_EQ(list.titleBlockTexts[0], texts.values[0]);
    std::vector<std::string> description;
    for (const auto* item : ofStyle(list, DisplayItemStyle::TitleBlockValue))
        if (std::abs(item->box.minX - 49.49) < eps) description.push_back(item->text);
    EXPECT_EQ(description, (std::vector<std::string>{"Première ligne", "seconde ligne"}));
    EXPECT_FALSE(list.titleBlockCut[1]);
    EXPECT_EQ(valueNextTo(list, "Auteur")->text, "Jeanne");
    EXPECT_FALSE(list.titleBlockCut[2]);
    EXPECT_EQ(valueNextTo(list, "Société")->text, ellipsis);
    EXPECT_TRUE(list.titleBlockCut[3]);
    for (const auto& item : list.items) EXPECT_EQ(item.text.find_first_of("\r\n"), std::string::npos) << item.text;
}

// With the renderer's measure, texts are fitted, wrapped and boxed at the
// widths it gives: here a "W" drawn three times as wide as the estimate's
// 0.6 em, as a glyph of a fallback font may be. The same texts measured by
// the estimate would run past their cells.
TEST(TitleBlockLayout, TextsAreFittedAtTheWidthsTheRendererMeasures) {
    const TextMeasure measure = [](const std::string& text, double size) {
        double columns = 0;
        for (const char c : text) columns += c == 'W' ? 3 : (static_cast<unsigned char>(c) & 0xC0) == 0x80 ? 0 : 1;
        return 0.6 * size * columns;
    };
    TitleBlockTexts texts;
    texts.values[0] = std::string(60, 'W');
    texts.values[1] = std::string(40, 'W') + " " + std::string(40, 'W') + " fin";
    texts.values[2] = std::string(30, 'W');
    texts.values[4] =
        "site \xE2\x80\xA8"
        "suite";  // a line separator ends the cell's line
    texts.producer = std::string(50, 'W');
    DisplayList list;
    layoutTitleBlock(list, 100, 50, texts, measure);
    for (const auto& item : list.items) {
        if (item.kind != DisplayItemKind::Text) continue;
        EXPECT_NEAR(item.box.maxX - item.box.minX, measure(item.text, item.textSize), eps) << item.text;
        EXPECT_LE(item.box.maxX,
                  (item.text.find('W') == 0 && item.box.minY < 57 && item.box.minY > 56.4 && item.box.minX < 72)
                      ? 72 - 0.5 + eps
                      : 100 - 0.5 + eps)
            << item.text;
    }
    // The title: as many W as 54 units hold less the label, then "…".
    const DisplayItem* title = valueNextTo(list, "Titre");
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(
        title->text,
        std::string(static_cast<std::size_t>((99.5 - title->box.minX - 0.6 * 1.4) / (1.8 * 1.4)), 'W') + ellipsis);
    std::vector<std::string> description;
    for (const auto* item : ofStyle(list, DisplayItemStyle::TitleBlockValue))
        if (std::abs(item->box.minX - 49.49) < eps) description.push_back(item->text);
    ASSERT_EQ(description.size(), 2u);
    EXPECT_EQ(description[0].find(' '), std::string::npos) << "a word of 40 W fills more than a line";
    EXPECT_TRUE(list.titleBlockCut[1]);
    EXPECT_TRUE(list.titleBlockCut[2]);
    EXPECT_EQ(valueNextTo(list, "Site ou adresse")->text, "site " + ellipsis);
    const auto producer = ofStyle(list, DisplayItemStyle::TitleBlockProducer);
    ASSERT_EQ(producer.size(), 1u);
    EXPECT_NEAR(producer[0]->box.maxX, 99.5, eps);
}

// Ideographs, kana and Hangul take about twice a Latin letter's width and
// marks over their letter none: the estimate counts them so, and the cut
// or wrapped texts stay within their cells. Before, a Japanese title of 40
// characters ran some 25 units past the cartouche.
TEST(TitleBlockLayout, WideCharactersAndMarksAreMeasuredByColumns) {
    auto repeated = [](const std::string& unit, int count) {
        std::string text;
        for (int i = 0; i < count; ++i) text += unit;
        return text;
    };
    const std::string kanji = "日";
    const std::string accented = "e\xCC\x81";  // e and U+0301
    TitleBlockTexts texts;
    texts.values[0] = repeated(kanji, 40);     // 80 columns where the title has 62
    texts.values[1] = repeated(kanji, 100);    // 200 columns where each line has 83
    texts.values[2] = repeated(accented, 39);  // the author's 39 columns exactly
    texts.values[4] = repeated("한", 20);      // the site's 40 columns hold them
    DisplayList list;
    layoutTitleBlock(list, 100, 50, texts);

    // The title: 30 ideographs and the ellipsis, 61 columns of 0.84.
    const DisplayItem* title = valueNextTo(list, "Titre");
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->text, repeated(kanji, 30) + ellipsis);
    EXPECT_NEAR(title->box.maxX, 47.15 + 0.84 * 61, eps);
    EXPECT_TRUE(list.titleBlockCut[0]);

    // The description: 41 ideographs a line, the second ending in "…".
    std::vector<std::string> description;
    for (const auto* item : ofStyle(list, DisplayItemStyle::TitleBlockValue))
        if (std::abs(item->box.minX - 49.49) < eps) description.push_back(item->text);
    EXPECT_EQ(description, (std::vector<std::string>{repeated(kanji, 41), repeated(kanji, 41) + ellipsis}));
    EXPECT_TRUE(list.titleBlockCut[1]);

    EXPECT_EQ(valueNextTo(list, "Auteur")->text, texts.values[2]);
    EXPECT_FALSE(list.titleBlockCut[2]);
    EXPECT_EQ(valueNextTo(list, "Site ou adresse")->text, texts.values[4]);
    EXPECT_FALSE(list.titleBlockCut[4]);

    // Every value within its cell, right margin kept.
    for (const auto* item : ofStyle(list, DisplayItemStyle::TitleBlockValue)) {
        EXPECT_LE(item->box.maxX, 99.5 + eps) << item->text;
        const bool leftCell = item->box.minY > 56.4 && item->box.maxY < 58.4 && item->box.minX < 72;
        if (leftCell) {
            EXPECT_LE(item->box.maxX, 71.5 + eps) << item->text;
        }
    }
}

TEST(WrapText, BreaksAtSpacesOrHardAndMarksWhatIsLeft) {
    struct Case {
        const char* text;
        int maxColumns;
        int maxLines;
        std::vector<std::string> lines;
        bool truncated;
    };
    const std::string e = ellipsis;
    const Case cases[] = {
        {"hello world", 5, 2, {"hello", "world"}, false},
        {"aa bb cc dd", 5, 2, {"aa bb", "cc dd"}, false},
        {"aa bb cc dd ee", 5, 2, {"aa bb", "cc d" + e}, true},
        {"abcdefgh", 4, 2, {"abcd", "efgh"}, false},
        {"abcdefghij", 4, 2, {"abcd", "efg" + e}, true},
        {"   lead", 4, 1, {"lead"}, false},
        {"\xC3\xA9t\xC3\xA9 \xC3\xA7"
         "a",
         3,
         2,
         {"\xC3\xA9t\xC3\xA9",
          "\xC3\xA7"
          "a"},
         false},
        {"a\tb c", 3, 1, {"a\t" + e}, true},    // a tab is an ordinary character
        {"ab\ncd", 5, 2, {"ab", "cd"}, false},  // a line break starts a new line
        {"ab\r\ncd\ref", 5, 3, {"ab", "cd", "ef"}, false},
        {"a\n\nb", 5, 3, {"a", "", "b"}, false},
        {"abcd\nef", 4, 2, {"abcd", "ef"}, false},  // a break just past a full line adds no empty one
        {"a\nb\nc", 5, 2, {"a", "b" + e}, true},
        {"a\n \n", 5, 1, {"a"}, false},  // only blanks and breaks left: nothing cut
        {"ab", 0, 1, {e}, true},
        {"", 5, 2, {}, false},
        {"     ", 5, 2, {}, false},
        {"text", 5, 0, {}, false},
        // Wide characters take two columns, marks none; lines break between
        // a letter and its marks never, between ideographs anywhere.
        {"日本語の題名", 5, 2, {"日本", "語の" + e}, true},
        {"日本語の題名", 5, 3, {"日本", "語の", "題名"}, false},
        {"日本語の題名", 4, 2, {"日本", "語" + e}, true},
        {"e\u0301e\u0301e\u0301 ab", 3, 2, {"e\u0301e\u0301e\u0301", "ab"}, false},
        {"ae\u0301\u0323b", 1, 3, {"a", "e\u0301\u0323", "b"}, false},
        {"日", 1, 1, {"日"}, false},  // one character at least, even wider than the line
        {"한국 문자", 4, 2, {"한국", "문자"}, false},
    };
    for (const auto& c : cases) {
        bool truncated = !c.truncated;
        EXPECT_EQ(wrapText(c.text, c.maxColumns, c.maxLines, truncated), c.lines) << c.text;
        EXPECT_EQ(truncated, c.truncated) << c.text;
    }
}

DisplayItem& addRectangle(DisplayList& list, Box box) {
    DisplayItem& item = list.addItem(DisplayItemKind::Rectangle, DisplayItemStyle::PositionBox);
    item.box = box;
    return item;
}

TEST(TitleBlockPlacement, InsideTheCornerWhenItIsFreeElseBelow) {
    TitleBlockTexts texts;
    texts.show = true;
    const Box drawing{0, 0, 100, 40};

    {  // Nothing within 3 of the corner: the cartouche goes inside and the bounds do not grow.
        DisplayList list;
        addRectangle(list, {0, 0, 10, 10});
        const Box bounds = placeTitleBlock(list, drawing, texts);
        EXPECT_TRUE(list.titleBlockInside);
        expectBox(list.titleBlockBox, {44, 24, 100, 40});
        expectBox(bounds, drawing);
    }
    {  // Too narrow or too low: below, whatever lies in the corner.
        for (const Box small : {Box{0, 0, 58.9, 40}, Box{0, 0, 100, 18.9}}) {
            DisplayList list;
            const Box bounds = placeTitleBlock(list, small, texts);
            EXPECT_FALSE(list.titleBlockInside);
            expectBox(list.titleBlockBox, {small.maxX - 56, small.maxY + 3, small.maxX, small.maxY + 19});
            expectBox(bounds, {0, 0, small.maxX, small.maxY + 19});
        }
    }
    {  // Exactly 59 × 19 is enough.
        DisplayList list;
        placeTitleBlock(list, {0, 0, 59, 19}, texts);
        EXPECT_TRUE(list.titleBlockInside);
    }
    {  // Empty bounds give the cartouche's own box.
        DisplayList list;
        expectBox(placeTitleBlock(list, {}, texts), {-56, 3, 0, 19});
    }
}

TEST(TitleBlockPlacement, ItemsNearTheCorner) {
    TitleBlockTexts texts;
    const Box drawing{0, 0, 100, 40};  // test zone: x 41 to 103, y 21 to 43
    struct Case {
        const char* what;
        int kind;
        std::vector<Vec2> points;
        Box box;
        Vec2 centre;
        double radius;
        bool inside;
    };
    const Case cases[] = {
        // A stroke counts 0.1 around it: 0.05 outside still touches the zone, 0.15 does not.
        {"stroke 0.05 outside", DisplayItemKind::Polyline, {{40.95, 0}, {40.95, 40}}, {}, {}, 0, false},
        {"stroke 0.15 outside", DisplayItemKind::Polyline, {{40.85, 0}, {40.85, 40}}, {}, {}, 0, true},
        // Only the segments count, not the polyline's whole box.
        {"L around the zone", DisplayItemKind::Polygon, {{0, 20}, {40, 20}, {40, 0}}, {}, {}, 0, true},
        // A lone point is a segment with itself.
        {"single point", DisplayItemKind::Polyline, {{50, 30}}, {}, {}, 0, false},
        {"text touching the edge", DisplayItemKind::Text, {}, {30, 20, 41, 21}, {}, 0, true},
        {"text overlapping", DisplayItemKind::Text, {}, {30, 20, 41.01, 21.01}, {}, 0, false},
        {"circle", DisplayItemKind::Circle, {}, {}, {40.5, 30}, 0.6, false},
        {"small circle", DisplayItemKind::Circle, {}, {}, {40.5, 30}, 0.4, true},
    };
    for (const auto& c : cases) {
        DisplayList list;
        DisplayItem& item = list.addItem(c.kind, DisplayItemStyle::Wire);
        item.points = c.points;
        item.box = c.box;
        item.centre = c.centre;
        item.radius = c.radius;
        placeTitleBlock(list, drawing, texts);
        EXPECT_EQ(list.titleBlockInside, c.inside) << c.what;
    }
}

}  // namespace
}  // namespace vntl
