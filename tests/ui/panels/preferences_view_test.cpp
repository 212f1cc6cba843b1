/*
 * Checks the preferences panel: where its chips and fields lie, what a click or key changes, and
 * how it paints. The view holds its own prefs; a change is written there and then reported whole
 * through onApply, while onClose asks for the panel to be closed. The fixture records both,
 * together with their order. Text fields notify through posted messages, so tests that type have
 * to run the message loop before looking at the result. Chip positions depend on measured text and
 * are therefore asked from the view, not written down.
 */
#include "ui/panels/PreferencesView.h"

#include "tests/ui/ui_test_support.h"
#include "ui/look/Fonts.h"

#include <string>
#include <vector>

namespace {

// The panel laid over a 1280 x 800 editor: its card's origin is (360, 149).
class PreferencesViewTest : public UiTest {
protected:
    PreferencesViewTest() {
        // The card measures 560 x 502, so its origin is (1280 - 560) / 2 = 360 by (800 - 502) / 2
        // = 149. The fixed coordinates in the tests follow from this size.
        view.setBounds(0, 0, 1280, 800);
        // Keeps a copy of every report, so a test can check the intermediate states as well as the
        // last one.
        view.onApply = [this](const ui::Prefs& p) { applied.push_back(p); };
        view.onClose = [this] {
            ++closed;
            // Notes how many reports came before the close: 1 means the commit was made first, 0
            // that it came too late or not at all.
            closedAfterApplies = static_cast<int>(applied.size());
        };
    }

    // Finds a chip by row and index in a fresh list. The reference points into shown, which the
    // next call overwrites, so use it at once and do not keep it. A chip that does not exist
    // throws, which ends the test as a failure.
    const ui::PreferencesView::Chip& chip(int row, int index) {
        shown = view.chips();
        for (const auto& c : shown)
            if (c.row == row && c.index == index) return c;
        throw std::runtime_error("no chip " + std::to_string(row) + "/" + std::to_string(index));
    }

    // Sends the release alone; the panel acts on mouseUp and needs no press before it.
    void click(juce::Point<float> at) { view.mouseUp(mouseAt(view, at)); }

    // Runs the message loop for 20 ms. TextEditor posts its change, Return and Escape
    // notifications instead of calling handlers directly, so before this call they have not
    // arrived.
    static void deliverPostedMessages() { juce::MessageManager::getInstance()->runDispatchLoopUntil(20); }

    // Types by character, not by byte. Because messages are delivered after each key, the handler
    // sees "A", "Ab" and "Abc" in turn; delivered at the end, every notification would find the
    // full text.
    static void type(juce::TextEditor& field, const juce::String& text) {
        for (auto p = text.getCharPointer(); !p.isEmpty();) {
            const auto c = p.getAndAdvance();
            field.keyPressed(juce::KeyPress(static_cast<int>(c), {}, c));
            deliverPostedMessages();  // one keystroke at a time, as a user types
        }
    }

    ui::PreferencesView view;
    std::vector<ui::PreferencesView::Chip> shown;
    std::vector<ui::Prefs> applied;
    int closed = 0;
    // Stays -1 until the panel first asks to be closed.
    int closedAfterApplies = -1;
};

// Every chip is as wide as its text measures in the current language, plus
// 22, and follows the previous one 6 further right.
TEST_F(PreferencesViewTest, ChipsAndFieldsArePlacedFromMeasuredText) {
    const auto font = makeUiFont(12.0f, false, 0.0f);
    const auto nbsp = juce::String::fromUTF8("\u00a0%");
    for (const char* language : {"fr", "en"}) {
        auto& catalog = TextCatalog::instance();
        // This switches the catalog alone. view.prefs still holds "fr", so the selected language
        // chip is the first one in both passes.
        catalog.setLanguage(language);
        juce::StringArray languageNames;
        // The names come from the catalog, since installed user languages add chips to this row.
        for (const auto& info : catalog.listLanguages()) languageNames.add(info.name);
        ASSERT_GE(languageNames.size(), 2);
        const juce::StringArray rows[6] = {
            languageNames,
            {catalog.text("menu.palette.graphite"), catalog.text("menu.palette.ambre")},
            {"100" + nbsp, "125" + nbsp, "150" + nbsp},
            {"E12", "E24", "E48", "E96"},
            {"E6", "E12", "E24"},
            {catalog.text("menu.series.free"), "E12"},
        };
        // The chip each row selects; a user language left by another test is never it.
        const bool selected[6][4] = {{true, false},        {true, false},
                                     {true, false, false}, {false, true, false, false},
                                     {false, true, false}, {true, false}};

        const auto chips = view.chips();
        // The view returns one flat list, row after row; k runs through it across the rows.
        size_t k = 0;
        for (int row = 0; row < 6; ++row) {
            // Each row starts again at 536, the card's 360 plus 176. Rows lie 34 apart from 215
            // on, so row 5 is at 385.
            float x = 536.0f;
            for (int i = 0; i < rows[row].size(); ++i, ++k) {
                ASSERT_LT(k, chips.size());
                const auto& c = chips[k];
                const float width = textWidth(rows[row][i], font) + 22.0f;
                EXPECT_EQ(c.row, row);
                EXPECT_EQ(c.index, i);
                EXPECT_EQ(c.text, rows[row][i]);
                EXPECT_EQ(c.bounds, (juce::Rectangle<float>{x, 215.0f + 34.0f * float(row), width, 24.0f}))
                    << language << " row " << row << " chip " << i;
                // The test on i protects the table, which has four columns, when the language row
                // holds more chips than that.
                EXPECT_EQ(c.selected, i < 4 && selected[row][i]) << language << " row " << row << " chip " << i;
                x += width + 6.0f;
            }
        }
        // Together with the ASSERT in the loop this proves that no chip is missing and none is
        // left over.
        EXPECT_EQ(k, chips.size());

        const float closeWidth = textWidth(catalog.text("prefs.close"), font) + 32.0f;
        // The right edge is fixed at 360 + 560 - 26 = 894, so a longer label extends the button to
        // the left.
        EXPECT_EQ(view.closeButtonBounds(), (juce::Rectangle<float>{894.0f - closeWidth, 597.0f, closeWidth, 28.0f}))
            << language;
    }
    EXPECT_EQ(view.authorField.getBounds(), juce::Rectangle<int>(536, 451, 358, 28));
    EXPECT_EQ(view.companyField.getBounds(), juce::Rectangle<int>(536, 485, 358, 28));
    EXPECT_EQ(view.contactField.getBounds(), juce::Rectangle<int>(536, 519, 358, 28));
    // The card's origin is now (1001 - 560) / 2 = 220.5 by (700 - 502) / 2 = 99. The field's x of
    // 396.5 has to be rounded, while its y is 99 + 302 = 401.
    view.setBounds(0, 0, 1001, 700);  // a half-pixel origin: fields on whole pixels
    EXPECT_EQ(view.authorField.getPosition(), juce::Point<int>(juce::roundToInt(220.5f + 176.0f), 401));
}

TEST_F(PreferencesViewTest, ChipClickAppliesOnlyARealChange) {
    struct Case {
        int row, index;
        std::function<void(ui::Prefs&)> change;  // empty: the chip already chosen
    };
    // The cases build on each other and their order matters: the second {1, 1} is a repeat because
    // the row before it chose that palette, and {5, 0} is a change because inductors were just set
    // to 12.
    const Case cases[] = {
        {2, 0, {}},
        {2, 1, [](ui::Prefs& p) { p.zoom = 125; }},
        {2, 2, [](ui::Prefs& p) { p.zoom = 150; }},
        {1, 1, [](ui::Prefs& p) { p.palette = 1; }},
        {1, 1, {}},
        {0, 1, [](ui::Prefs& p) { p.language = "en"; }},
        {3, 3, [](ui::Prefs& p) { p.resistors = 96; }},
        {4, 0, [](ui::Prefs& p) { p.capacitors = 6; }},
        {5, 1, [](ui::Prefs& p) { p.inductors = 12; }},
        {5, 0, [](ui::Prefs& p) { p.inductors = 0; }},
    };
    ui::Prefs expected;
    for (const auto& c : cases) {
        applied.clear();
        click(chip(c.row, c.index).bounds.getCentre());
        if (c.change) {
            // The change is added to everything chosen so far, so the report must carry the
            // earlier choices too, not just the new value.
            c.change(expected);
            ASSERT_EQ(applied.size(), 1u) << "row " << c.row << " chip " << c.index;
            EXPECT_TRUE(applied[0] == expected) << "row " << c.row << " chip " << c.index;
        } else {
            EXPECT_TRUE(applied.empty()) << "row " << c.row << " chip " << c.index;
        }
        EXPECT_TRUE(view.prefs == expected);
        EXPECT_TRUE(chip(c.row, c.index).selected);
    }
    EXPECT_EQ(closed, 0);

    // 3 is the middle of the 6 wide gap between two chips, and 12 is half of a chip's height.
    const auto between = chip(2, 0).bounds.getTopRight() + juce::Point<float>{3.0f, 12.0f};
    click(between);
    click(view.panelBounds().getCentre());
    EXPECT_EQ(closed, 0);
    // The one report is left from the last case of the loop; the two clicks on empty places added
    // none.
    EXPECT_EQ(applied.size(), 1u);
}

TEST_F(PreferencesViewTest, OutsideTheCardOrOnCloseCommitsThenCloses) {
    // The second point is one pixel left of the card, whose edge is at 360.
    for (const auto at :
         {juce::Point<float>{20, 20}, juce::Point<float>{359, 400}, view.closeButtonBounds().getCentre()}) {
        applied.clear();
        closed = 0;
        // The point is part of the text so that each pass has a real change to commit; the same
        // name twice would be reported once. The leading blank has to be trimmed, and with no
        // notification sent, nothing is applied before the click.
        view.companyField.setText(" Corvath " + at.toString(), juce::dontSendNotification);
        click(at);
        EXPECT_EQ(closed, 1) << at.toString();
        ASSERT_EQ(applied.size(), 1u) << at.toString();
        EXPECT_EQ(applied[0].company, "Corvath " + at.toString());
        EXPECT_EQ(closedAfterApplies, 1) << "committed before closing";
    }
    // The second click of the double-click that opened the panel.
    closed = 0;
    view.mouseUp(mouseAt(view, {20, 20}, {}, {}, 2));
    EXPECT_EQ(closed, 0);
}

TEST_F(PreferencesViewTest, UserFieldsReportTrimmedChangesAsTyped) {
    view.prefs.author = "Ada";
    view.prefs.contact = "corvath.example";
    // Copies the user's details from prefs into the fields; setting prefs alone leaves the fields
    // as they were.
    view.dressUserFields();
    EXPECT_EQ(view.authorField.getText(), "Ada");
    EXPECT_EQ(view.contactField.getText(), "corvath.example");
    // Without this wait the check below would pass even if a change notification were still
    // queued.
    deliverPostedMessages();
    EXPECT_TRUE(applied.empty()) << "dressing is no change";

    type(view.companyField, "Abc");
    ASSERT_EQ(applied.size(), 3u);
    EXPECT_EQ(applied[0].company, "A");
    EXPECT_EQ(applied[2].company, "Abc");
    EXPECT_EQ(applied[2].author, "Ada");
    type(view.companyField, " ");
    // "Abc " trims to "Abc", which prefs already holds, so there is nothing to report.
    EXPECT_EQ(applied.size(), 3u) << "a trailing blank changes nothing";

    // Escape in a field closes without a further commit.
    view.authorField.setText("Ada Lovelace", juce::dontSendNotification);
    view.authorField.keyPressed(juce::KeyPress(juce::KeyPress::escapeKey));
    deliverPostedMessages();
    EXPECT_EQ(closed, 1);
    // The new author is still in the field and not yet reported; the Return below commits that
    // same text as the fourth report.
    EXPECT_EQ(applied.size(), 3u);

    // Return in a field commits.
    view.authorField.keyPressed(juce::KeyPress(juce::KeyPress::returnKey));
    deliverPostedMessages();
    ASSERT_EQ(applied.size(), 4u);
    EXPECT_EQ(applied[3].author, "Ada Lovelace");
    // Still the one close from Escape: Return commits but leaves the panel open.
    EXPECT_EQ(closed, 1);
}

TEST_F(PreferencesViewTest, EscapeAloneOnThePanelCommitsThenCloses) {
    using juce::KeyPress;
    // An uncommitted text is left waiting, so that a commit by any of the refused keys would show
    // up in applied.
    view.contactField.setText("mail", juce::dontSendNotification);
    for (const int mods :
         {juce::ModifierKeys::shiftModifier, juce::ModifierKeys::ctrlModifier, juce::ModifierKeys::altModifier})
        EXPECT_FALSE(view.keyPressed(KeyPress(KeyPress::escapeKey, mods, 0))) << mods;
    // On the panel itself Return is left unhandled, unlike Return in a field, which commits.
    EXPECT_FALSE(view.keyPressed(KeyPress(KeyPress::returnKey)));
    EXPECT_EQ(closed, 0);
    EXPECT_TRUE(applied.empty());

    EXPECT_TRUE(view.keyPressed(KeyPress(KeyPress::escapeKey)));
    EXPECT_EQ(closed, 1);
    ASSERT_EQ(applied.size(), 1u);
    EXPECT_EQ(applied[0].contact, "mail");
    EXPECT_EQ(closedAfterApplies, 1) << "committed before closing";
}

TEST_F(PreferencesViewTest, HoverOutlinesAChipButSelectionWins) {
    currentPaletteIndex = 1;
    const auto& p = paletteFor(1, 0);
    // Probes on a chip's top outline, which lies on a whole pixel row.
    const auto edge = [&](const ui::PreferencesView::Chip& c) {
        return juce::Point<float>{c.bounds.getCentreX(), c.bounds.getY() + 0.5f};
    };
    const auto inside = [&](const ui::PreferencesView::Chip& c) {
        return c.bounds.getTopLeft() + juce::Point<float>{3, 4};
    };

    // In row 3 chip 2 is E48, which is not selected, chip 1 is the selected E24 and chip 0 the
    // plain E12. One rendering thus shows a hovered, a selected and a resting chip.
    view.mouseMove(mouseAt(view, chip(3, 2).bounds.getCentre()));
    EXPECT_EQ(view.hoveredRow, 3);
    EXPECT_EQ(view.hoveredChip, 2);
    EXPECT_EQ(view.getMouseCursor(), juce::MouseCursor(juce::MouseCursor::PointingHandCursor));
    auto image = render(view);
    EXPECT_TRUE(sameColour(pixelAt(image, edge(chip(3, 2))), p.accent, 30));
    EXPECT_TRUE(sameColour(pixelAt(image, edge(chip(3, 0))), p.border, 30));
    EXPECT_TRUE(sameColour(pixelAt(image, inside(chip(3, 1))), p.accentDim, 2)) << "E24, selected";
    EXPECT_TRUE(sameColour(pixelAt(image, inside(chip(3, 2))), p.surface, 2));
    EXPECT_TRUE(sameColour(pixelAt(image, {5, 5}), juce::Colours::black.withAlpha(juce::uint8(0x73)), 1));

    view.mouseMove(mouseAt(view, chip(3, 1).bounds.getCentre()));
    image = render(view);
    // A selected chip keeps its accentDim outline under the pointer and does not take the accent
    // one.
    EXPECT_TRUE(sameColour(pixelAt(image, edge(chip(3, 1))), p.accentDim, 30));

    const auto close = view.closeButtonBounds();
    // Read from the rendering above, in which the pointer was on a chip, so the close button shows
    // its resting colour.
    EXPECT_TRUE(sameColour(pixelAt(image, close.getTopLeft() + juce::Point<float>{4, 4}), p.accentDim));
    view.mouseMove(mouseAt(view, close.getCentre()));
    EXPECT_TRUE(view.closeHovered);
    // Moving on to the close button also clears the chip hover; -1 stands for no chip.
    EXPECT_EQ(view.hoveredChip, -1);
    EXPECT_TRUE(sameColour(pixelAt(render(view), close.getTopLeft() + juce::Point<float>{4, 4}), p.accent));

    view.mouseMove(mouseAt(view, view.panelBounds().getCentre()));
    EXPECT_FALSE(view.closeHovered);
    EXPECT_EQ(view.hoveredRow, -1);
    EXPECT_EQ(view.getMouseCursor(), juce::MouseCursor(juce::MouseCursor::NormalCursor));
}

}  // namespace
