#include "ui/bubbles/TextBubble.h"

#include "tests/ui/bubbles/bubble_test_support.h"
#include "ui/settings/Prefs.h"

#include <string>
#include <vector>

namespace {

class TextBubbleTest : public UiTest {
protected:
    TextBubbleTest() {
        parent.addChildComponent(bubble);
        bubble.onApply = [this](int field, const juce::String& text) {
            applied.push_back(std::to_string(field) + ":" + text.toStdString());
        };
    }

    void open(int field) { bubble.open(field, block, {100, 200, 80, 14}); }

    BubbleParent parent;
    ui::TextBubble bubble;
    vntl::TitleBlock block;
    std::vector<std::string> applied;
};

// Dates typed in the language's field order, through the real field and
// Return: what is stored, or nothing while the date cannot be used.
TEST_F(TextBubbleTest, DatesByLanguage) {
    struct Case {
        const char* language;
        const char* typed;
        const char* stored;  // nullptr: refused, nothing stored
    };
    const Case cases[] = {
        // French: day, month, year; any of the four separators, repeated or not.
        {"fr", "31/12/2024", "2024-12-31"},
        {"fr", "31.12.2024", "2024-12-31"},
        {"fr", "31-12-2024", "2024-12-31"},
        {"fr", "31 12 2024", "2024-12-31"},
        {"fr", "  /31//12.-2024/ ", "2024-12-31"},
        {"fr", "1/2/24", "2024-02-01"},
        {"fr", "1/2/7", "2007-02-01"},
        {"fr", "29/02/2024", "2024-02-29"},
        {"fr", "29/02/2000", "2000-02-29"},
        {"fr", "29/02/1900", nullptr},  // not a leap year
        {"fr", "29/02/2023", nullptr},
        {"fr", "31/04/2024", nullptr},
        {"fr", "0/5/2024", nullptr},
        {"fr", "12/13/2024", nullptr},
        {"fr", "01/02/124", nullptr},  // a three-digit year
        {"fr", "01/02/02024", nullptr},
        {"fr", "001/02/2024", nullptr},
        {"fr", "01/02/1899", nullptr},
        {"fr", "01/02/3000", nullptr},
        {"fr", "01/01/1900", "1900-01-01"},
        {"fr", "31/12/2999", "2999-12-31"},
        {"fr", "2024/12/31", nullptr},  // a four-digit first group read as the day
        {"fr", "31/12", nullptr},
        {"fr", "31/12/2024/1", nullptr},
        {"fr", "31/12/2024a", nullptr},
        {"fr", "31,12,2024", nullptr},
        {"fr", "31\u00a012\u00a02024", nullptr},
        {"fr", "", ""},  // empty: filled in when the dossier is exported
        {"fr", "   ", ""},
        // English: month, day, year.
        {"en", "12/31/2024", "2024-12-31"},
        {"en", "2/1/24", "2024-02-01"},
        {"en", "31/12/2024", nullptr},
    };
    for (const auto& c : cases) {
        TextCatalog::instance().setLanguage(c.language);
        for (int field : {6, 7}) {
            open(field);
            retype(bubble.textField, u8(c.typed));
            applied.clear();
            pressKey(bubble.textField, returnKey);
            const auto label = std::string(c.language) + " \"" + c.typed + "\"";
            EXPECT_EQ(bubble.valid, c.stored != nullptr) << label;
            if (c.stored != nullptr) {
                ASSERT_EQ(applied.size(), 1u) << label;
                EXPECT_EQ(applied[0], std::to_string(field) + ":" + c.stored) << label;
                EXPECT_FALSE(bubble.isVisible());
            } else {
                EXPECT_TRUE(applied.empty()) << label;
                EXPECT_TRUE(bubble.isVisible()) << label;
            }
        }
    }
}

// A stored date is shown in the language's order, and reads back as itself.
TEST_F(TextBubbleTest, OpeningShowsStoredDateInLanguageOrder) {
    block.created = "2024-03-09";
    for (const auto& [language, shown] : {std::pair{"fr", "09/03/2024"}, std::pair{"en", "03/09/2024"}}) {
        TextCatalog::instance().setLanguage(language);
        open(6);
        EXPECT_EQ(bubble.textField.getText(), shown);
        EXPECT_TRUE(bubble.valid);
        EXPECT_EQ(bubble.isoDate, "2024-03-09");
        EXPECT_EQ(bubble.fieldName, TextCatalog::instance().text("titleblock.created"));
    }
}

// The language changed from another window while a date is typed: the date
// is read in the order it was typed in, never with day and month swapped.
TEST_F(TextBubbleTest, ADateIsReadInTheOrderOfTheLanguageItWasTypedIn) {
    TextCatalog::instance().setLanguage("fr");
    open(6);
    retype(bubble.textField, u8("05/03/2026"));
    TextCatalog::instance().setLanguage("en");
    pressKey(bubble.textField, returnKey);
    ASSERT_EQ(applied.size(), 1u);
    EXPECT_EQ(applied[0], "6:2026-03-05");
}

// Typing takes each field to its limit, the user's details to the limits
// the settings keep them at; a longer stored text opens whole, typing adds
// nothing to it, and confirming it unchanged stores nothing. Texts other than
// dates are applied without surrounding spaces, and Escape stores nothing.
TEST_F(TextBubbleTest, LengthLimitsTrimmingAndEscape) {
    struct Case {
        int field;
        int limit;
    };
    for (const auto& c : {Case{5, 12}, Case{1, 240}, Case{0, 120}, Case{6, 20}, Case{2, ui::Prefs::authorLimit},
                          Case{3, ui::Prefs::companyLimit}, Case{4, ui::Prefs::contactLimit}}) {
        open(c.field);
        typeInto(bubble.textField, juce::String::repeatedString("7", c.limit + 1));
        EXPECT_EQ(bubble.textField.getText().length(), c.limit) << c.field;
    }
    EXPECT_EQ(ui::Prefs::companyLimit, 200);
    EXPECT_EQ(ui::Prefs::contactLimit, 300);

    // The user's company, longer than a title may be typed; a project's title
    // longer than that. Each opens whole and goes back untouched, space
    // included; typing adds nothing to a text past its limit.
    block.company = std::string(150, 'C') + " ";
    block.title = std::string(130, 'T');
    for (const auto& [field, stored] : {std::pair{3, &block.company}, std::pair{0, &block.title}}) {
        open(field);
        EXPECT_EQ(bubble.textField.getText(), juce::String(*stored)) << "opens whole";
        bubble.textField.moveCaretToEnd();
        if (field == 0) typeInto(bubble.textField, "X");
        EXPECT_EQ(bubble.textField.getText(), juce::String(*stored));
        applied.clear();
        pressKey(bubble.textField, returnKey);
        EXPECT_FALSE(bubble.isVisible());
        EXPECT_EQ(applied, std::vector<std::string>{std::to_string(field) + ":" + *stored});
    }
    applied.clear();

    open(2);
    retype(bubble.textField, u8("  Zo\u00e9 Martin "));
    pressKey(bubble.textField, returnKey);
    EXPECT_EQ(applied, std::vector<std::string>{u8("2:Zo\u00e9 Martin").toStdString()});

    applied.clear();
    open(3);
    typeInto(bubble.textField, "Corvath");
    pressKey(bubble.textField, escapeKey);
    EXPECT_FALSE(bubble.isVisible());
    bubble.apply();
    EXPECT_TRUE(applied.empty()) << "nothing applies once closed";
}

// The hint under the field: how to type a date, the error in its colour;
// the apply button filled only when the text can be applied.
TEST_F(TextBubbleTest, PaintsDateHintAndApplyState) {
    for (int palette = 0; palette < 2; ++palette) {
        currentPaletteIndex = palette;
        const auto& p = currentPalette();
        open(7);
        for (const char* typed : {"01/02/2024", "31/02/2024", ""}) {
            bubble.textField.setText(typed, false);
            bubble.validate();
            const auto image = render(bubble);
            EXPECT_EQ(boxShowsInk(image, bubble.hintBounds(), p.surface, p.error), !bubble.valid) << typed;
            EXPECT_EQ(boxShowsInk(image, bubble.hintBounds(), p.surface, p.textMuted), bubble.valid) << typed;
            const auto apply = bubble.applyBounds();
            EXPECT_TRUE(sameColour(pixelAt(image, {apply.getX() + 3, apply.getCentreY()}),
                                   bubble.valid ? p.accentDim : p.surface))
                << typed;
        }
    }
}

}  // namespace
