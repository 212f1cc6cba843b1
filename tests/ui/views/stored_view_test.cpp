/*
 * Drives a stored-settings list panel by calling its mouse handlers directly, then compares its
 * public state, its painted pixels and the requests it sends through callbacks. The callbacks only
 * record text, so a request such as "move 0 1" never changes the list; a case that needs another
 * list passes one to setRows. Rows are counted from 0, and -1 stands for no row. The name field
 * answers some keys through the message queue, so those cases run the message loop before they
 * check the outcome.
 */
#include "ui/views/StoredView.h"

#include "tests/ui/ui_test_support.h"

#include <cmath>
#include <string>
#include <vector>

namespace {

// A panel 362 pixels high shows 12 rows (a 292-pixel list). Every callback
// is recorded as a short text, so a case states what the user's action
// asked of the editor.
class StoredViewTest : public UiTest {
protected:
    StoredViewTest() {
        // The list starts at y 34 and leaves 36 pixels below it for the toolbar, so 362 - 34 - 36
        // = 292 pixels hold twelve 24-pixel rows with 4 to spare.
        view.setBounds(0, 0, 220, 362);
        view.onRecall = [this](int i) { calls.push_back("recall " + std::to_string(i)); };
        view.onRename = [this](int i, const juce::String& name) {
            calls.push_back("rename " + std::to_string(i) + " " + name.toStdString());
        };
        view.onAdd = [this] { calls.push_back("add"); };
        view.onDelete = [this](int i) { calls.push_back("delete " + std::to_string(i)); };
        view.onUpdate = [this](int i) { calls.push_back("update " + std::to_string(i)); };
        view.onMove = [this](int from, int to) {
            calls.push_back("move " + std::to_string(from) + " " + std::to_string(to));
        };
    }

    // Names count from 1 while rows count from 0, so row 9 is "Snapshot 10". The knob values
    // repeat after ten rows and the switches after three; the name is what tells every row apart.
    static std::vector<vntl::StoredSetting> snapshots(int count) {
        std::vector<vntl::StoredSetting> list(static_cast<size_t>(count));
        for (int i = 0; i < count; ++i) {
            auto& s = list[static_cast<size_t>(i)];
            s.name = "Snapshot " + std::to_string(i + 1);
            s.knobs.fill(0.1 * (i % 10));
            s.switches.fill(1 + i % 3);
            s.gain = -3.0;
        }
        return list;
    }

    // Sends the release alone: rows and buttons act in mouseUp, so no mouseDown has to come first.
    void click(juce::Point<float> at) { view.mouseUp(mouseAt(view, at)); }

    // The name field reports Return, Escape and focus loss through posted
    // messages, as it does in a host.
    static void deliverPostedMessages() { juce::MessageManager::getInstance()->runDispatchLoopUntil(20); }

    // Feeds the text to the name field one character at a time, as key presses. The first one
    // replaces the whole name, because a rename opens with the name selected. An empty text
    // presses nothing.
    void type(const juce::String& text) {
        for (auto p = text.getCharPointer(); !p.isEmpty();) {
            // Advances by whole characters, not bytes, so the "é" of "Réglage" is a single key
            // press.
            const auto c = p.getAndAdvance();
            view.nameEditor.keyPressed(juce::KeyPress(static_cast<int>(c), {}, c));
        }
    }

    ui::StoredView view;
    // Requests in the order they were made. Cases that share a view clear this between them.
    std::vector<std::string> calls;
};

TEST_F(StoredViewTest, RowsShownFollowTheHeightAndTheScroll) {
    struct Case {
        int height;
        int visible;
    };
    // Whole rows in the height less 70, but at least one: 118 gives 48 / 24 = 2, 117 gives 47 / 24
    // = 1, and 80 or 40 leaves less than one row and still counts 1.
    for (const auto& c : {Case{362, 12}, Case{80, 1}, Case{40, 1}, Case{118, 2}, Case{117, 1}}) {
        view.setSize(220, c.height);
        EXPECT_EQ(view.visibleRows(), c.visible) << c.height;
    }

    view.setSize(220, 362);
    view.setRows(snapshots(20));
    // Set directly, this shows rows 5 to 16, so row 16 sits 11 rows below the top one.
    view.firstRow = 5;
    EXPECT_EQ(view.rowBounds(5), (juce::Rectangle<float>{10, 34, 200, 24}));
    EXPECT_EQ(view.rowBounds(16), (juce::Rectangle<float>{10, 34 + 11 * 24, 200, 24}));
    EXPECT_EQ(view.nameBounds(16), (juce::Rectangle<float>{12, 34 + 11 * 24, 196, 24}));
    // In turn: just above the rows shown, just below them, past the end of the list, and no row.
    // Each must give an empty rectangle, not one outside the list area.
    for (const int hidden : {4, 17, 20, -1}) {
        EXPECT_TRUE(view.rowBounds(hidden).isEmpty()) << hidden;
        EXPECT_TRUE(view.nameBounds(hidden).isEmpty()) << hidden;
    }

    view.setSize(220, 80);  // a smaller panel pulls the scroll back within the list
    view.setSize(220, 362);
    // With one row shown the largest start is 19, with twelve it is 20 - 12 = 8. Row 5 is in range
    // both times, so resizing there and back keeps it.
    EXPECT_EQ(view.firstRow, 5);
    view.setRows(snapshots(10));
    // Ten rows fit in the twelve places, so the largest start is 0.
    EXPECT_EQ(view.firstRow, 0);
}

TEST_F(StoredViewTest, WheelScrollsWithinTheListAndShowsWhere) {
    view.setRows(snapshots(20));
    const auto at = view.rowBounds(0).getCentre();
    for (int i = 0; i < 12; ++i) view.mouseWheelMove(mouseAt(view, at), wheel(0.0f, -0.2f));
    EXPECT_EQ(view.firstRow, 8);  // the last 12 of 20
    // A zero delta has no direction and must not count as a step either way.
    view.mouseWheelMove(mouseAt(view, at), wheel(0.0f, 0.0f));
    EXPECT_EQ(view.firstRow, 8);
    view.mouseWheelMove(mouseAt(view, at), wheel(0.0f, 0.5f));
    EXPECT_EQ(view.firstRow, 7);

    // The thumb: 3 pixels wide at x 213, 12/20 of the 292-pixel list tall,
    // starting 7/20 of the way down.
    const auto& p = paletteFor(0, 0);
    const auto image = render(view);
    // 34 + 102.2 puts the top at 136.2, and a height of 175.2 ends the thumb at 311.4. The probes
    // stay 2 pixels clear of both ends, so antialiased edges cannot blur the result.
    const float top = 34.0f + 7.0f * 292.0f / 20.0f;
    const float height = 292.0f * 12.0f / 20.0f;
    EXPECT_TRUE(sameColour(pixelAt(image, {214.5f, top + height / 2.0f}), p.border));
    EXPECT_TRUE(sameColour(pixelAt(image, {214.5f, top + height + 2.0f}), p.panel));
    EXPECT_TRUE(sameColour(pixelAt(image, {214.5f, top - 2.0f}), p.panel));
    // The thumb covers x 213 to 216, so 214.5 falls in its middle column and 217.5 to its right.
    EXPECT_TRUE(sameColour(pixelAt(image, {217.5f, top + height / 2.0f}), p.panel));

    // With three rows a thumb would fill the whole list from y 34 to 326, so the probe at y 60
    // would hit it if one were drawn.
    view.setRows(snapshots(3));
    view.mouseWheelMove(mouseAt(view, at), wheel(0.0f, -1.0f));
    EXPECT_EQ(view.firstRow, 0);
    EXPECT_TRUE(sameColour(pixelAt(render(view), {214.5f, 60.0f}), p.panel)) << "no thumb when all rows show";
}

TEST_F(StoredViewTest, NewListsClampSelectionAndScroll) {
    view.setRows(snapshots(20));
    view.selectRow(19);
    EXPECT_EQ(view.firstRow, 8);

    auto shorter = snapshots(19);
    view.setRows(shorter);
    EXPECT_EQ(view.selectedRow, 18);  // the deleted last row: its new last
    // Nineteen rows leave 19 - 12 = 7 as the largest start, so the scroll moves back along with
    // the selection.
    EXPECT_EQ(view.firstRow, 7);

    auto regained = shorter;  // what the panel does not show changes nothing
    for (auto& s : regained) s.gain = 6.0;
    view.setRows(regained);
    // The gain serves as a marker: still -3.0 here, it shows that setRows found the lists equal
    // and kept its own copy.
    EXPECT_EQ(view.rows[0].gain, -3.0);

    // The unary plus turns each lambda into a plain function pointer. Without it the lambdas have
    // four different types and the braced list could not be looped over.
    for (auto change :
         {+[](vntl::StoredSetting& s) { s.name += "!"; }, +[](vntl::StoredSetting& s) { s.knobs[5] += 1e-9; },
          +[](vntl::StoredSetting& s) { s.switches[4] += 1; },
          +[](vntl::StoredSetting& s) { s.knobs[0] = std::nan(""); }}) {
        auto changed = shorter;
        change(changed[3]);
        view.setRows(changed);
        EXPECT_EQ(view.rows[3].name, changed[3].name);
        EXPECT_EQ(view.rows[3].switches, changed[3].switches);
        EXPECT_EQ(view.rows[0].gain, -3.0);
        // Puts the common list back, so that every change is applied against the same starting
        // point.
        view.setRows(shorter);
    }
    // The last change left a NaN in row 3. Since NaN differs from every number, restoring the list
    // counts as a change and the knob reads 0.3 again.
    EXPECT_FALSE(std::isnan(view.rows[3].knobs[0])) << "a NaN never compares equal";

    view.setRows({});
    EXPECT_EQ(view.selectedRow, -1);
    EXPECT_EQ(view.firstRow, 0);
    // Starts at 1 because index 0 is the add button, the one action that needs no selected row.
    for (int b = 1; b < ui::StoredView::buttonCount; ++b) EXPECT_FALSE(view.buttonEnabled(b)) << b;
    EXPECT_TRUE(view.buttonEnabled(ui::StoredView::addButton));
}

TEST_F(StoredViewTest, SelectingScrollsTheRowIntoView) {
    view.setRows(snapshots(20));
    struct Case {
        int firstBefore, select;
        int selected, first;
    };
    // A row below the view becomes the last one shown: selecting 12 from 0 gives a start of 12 -
    // 11 = 1. A row above it becomes the first: 3 from 8 gives 3. An index past the end is
    // clamped, 25 to 19, and any negative one becomes -1.
    const Case cases[] = {
        {0, 11, 11, 0},  // the last row shown stays where it is
        {0, 12, 12, 1}, {0, 19, 19, 8}, {8, 3, 3, 3}, {8, 25, 19, 8}, {5, -1, -1, 5},  // none: no scroll
        {5, -7, -1, 5},
    };
    for (const auto& c : cases) {
        // The previous case may have scrolled, so the start is set again each time.
        view.firstRow = c.firstBefore;
        view.selectRow(c.select);
        EXPECT_EQ(view.selectedRow, c.selected) << c.select << " from " << c.firstBefore;
        EXPECT_EQ(view.firstRow, c.first) << c.select << " from " << c.firstBefore;
    }
}

TEST_F(StoredViewTest, ToolbarActsOnTheSelectionWhenEnabled) {
    view.setRows(snapshots(3));
    using B = ui::StoredView::Button;
    struct Case {
        int selected;
        B button;
        std::vector<std::string> calls;
        // A move takes the selection along to the row's new place at once, although the list here
        // stays as it was. Delete and update leave the selection alone; after a deletion the next
        // setRows clamps it.
        int selectedAfter;
    };
    const Case cases[] = {
        {-1, B::addButton, {"add"}, -1},
        {-1, B::deleteButton, {}, -1},
        {-1, B::upButton, {}, -1},
        {-1, B::downButton, {}, -1},
        {-1, B::updateButton, {}, -1},
        {0, B::upButton, {}, 0},
        {0, B::downButton, {"move 0 1"}, 1},
        {2, B::downButton, {}, 2},
        {2, B::upButton, {"move 2 1"}, 1},
        {1, B::deleteButton, {"delete 1"}, 1},
        {1, B::updateButton, {"update 1"}, 1},
    };
    for (const auto& c : cases) {
        view.selectRow(c.selected);
        calls.clear();
        click(view.buttonBounds(c.button).getCentre());
        EXPECT_EQ(calls, c.calls) << "button " << c.button << " with row " << c.selected;
        EXPECT_EQ(view.selectedRow, c.selectedAfter) << "button " << c.button << " with row " << c.selected;
    }
    // The second click of a double-click acts no more.
    view.selectRow(1);
    calls.clear();
    // Row 1 of three has a neighbour on both sides, so all five buttons are enabled and the
    // silence can come only from the click count of 2.
    for (int b = 0; b < ui::StoredView::buttonCount; ++b)
        view.mouseUp(mouseAt(view, view.buttonBounds(b).getCentre(), {}, {}, 2));
    EXPECT_TRUE(calls.empty());

    // Centred five across, 30 x 24, 6 apart, 8 above the foot.
    EXPECT_EQ(view.buttonBounds(0), (juce::Rectangle<float>{23, 330, 30, 24}));
    // Five buttons and four gaps take 5 * 30 + 4 * 6 = 174 pixels; (220 - 174) / 2 = 23 on the
    // left, and 23 + 174 = 197. Vertically, 362 - 8 - 24 = 330.
    EXPECT_EQ(view.buttonBounds(4).getRight(), 197.0f);
}

TEST_F(StoredViewTest, ClickSelectsAndRecallsADragDoesNot) {
    view.setRows(snapshots(3));
    click(view.rowBounds(2).getCentre());
    EXPECT_EQ(calls, std::vector<std::string>{"recall 2"});
    EXPECT_EQ(view.selectedRow, 2);

    calls.clear();
    // The centre of row 1 is at y 70, so a press 30 pixels lower, at y 100, began on row 2.
    const auto row1 = view.rowBounds(1).getCentre();
    view.mouseUp(mouseAt(view, row1, {}, row1 + juce::Point<float>{0, 30}));  // dragged onto the row
    view.mouseUp(mouseAt(view, {110, 200}));                                  // below the last row
    EXPECT_TRUE(calls.empty());
    EXPECT_EQ(view.selectedRow, 2);
}

TEST_F(StoredViewTest, HoverShowsCursorAndHint) {
    view.setRows(snapshots(2));
    const auto& p = paletteFor(0, 0);
    view.mouseMove(mouseAt(view, view.rowBounds(1).getCentre()));
    EXPECT_EQ(view.hoveredRow, 1);
    EXPECT_EQ(view.getMouseCursor(), juce::MouseCursor(juce::MouseCursor::PointingHandCursor));
    // Selects the other row, so one image holds both a selected fill and a hovered one.
    view.selectRow(0);
    auto image = render(view);
    const auto fillAt = [&](int row) {
        return pixelAt(image, view.rowBounds(row).getTopLeft() + juce::Point<float>{3, 4});
    };
    EXPECT_TRUE(sameColour(fillAt(1), p.surface, 1));
    // An alpha of 71 out of 255 lays about 28% of the accent over the panel; the tolerance of 1
    // absorbs rounding in the blend.
    EXPECT_TRUE(sameColour(fillAt(0), p.panel.overlaidWith(p.accentDim.withAlpha(juce::uint8(71))), 1));

    view.mouseMove(mouseAt(view, view.buttonBounds(ui::StoredView::updateButton).getCentre()));
    EXPECT_EQ(view.hoveredButton, ui::StoredView::updateButton);
    EXPECT_EQ(view.hoveredRow, -1);
    // Without a selection the update button is disabled but still hovered, so a further move
    // inside it must bring back the normal cursor.
    view.selectRow(-1);
    view.mouseMove(
        mouseAt(view, view.buttonBounds(ui::StoredView::updateButton).getCentre() + juce::Point<float>{1, 0}));
    EXPECT_EQ(view.getMouseCursor(), juce::MouseCursor(juce::MouseCursor::NormalCursor)) << "disabled button";

    // The hint sits at the right of the title's line: some accent there.
    image = render(view);
    // Glyph edges are blended with the background, so one pixel within 40 of the accent is enough,
    // and the search stops at the first.
    bool accentSeen = false;
    for (int x = 120; x < 202 && !accentSeen; ++x)
        for (int y = 12; y < 26 && !accentSeen; ++y) accentSeen = sameColour(image.getPixelAt(x, y), p.accent, 40);
    EXPECT_TRUE(accentSeen);

    view.mouseExit(mouseAt(view, {-5, -5}));
    EXPECT_EQ(view.hoveredButton, -1);
    EXPECT_EQ(view.hoveredRow, -1);
}

TEST_F(StoredViewTest, DoubleClickOpensTheNameWhollySelected) {
    view.setRows(snapshots(20));
    view.firstRow = 4;
    const auto at = view.rowBounds(9).getCentre();
    // A double-click arrives as two full press and release pairs, counted 1 and 2, followed by
    // mouseDoubleClick.
    for (const int clicks : {1, 2}) {
        view.mouseDown(mouseAt(view, at, {}, {}, clicks));
        view.mouseUp(mouseAt(view, at, {}, {}, clicks));
    }
    view.mouseDoubleClick(mouseAt(view, at, {}, {}, 2));
    // Unlike the toolbar, a row acts on the second release too, so the setting is recalled twice
    // before the rename opens.
    EXPECT_EQ(calls, (std::vector<std::string>{"recall 9", "recall 9"}));
    EXPECT_EQ(view.selectedRow, 9);
    EXPECT_EQ(view.renameRow, 9);
    EXPECT_TRUE(view.nameEditor.isVisible());
    EXPECT_EQ(view.nameEditor.getText(), "Snapshot 10");
    // "Snapshot 10" has 11 characters and the end of the range is exclusive.
    EXPECT_EQ(view.nameEditor.getHighlightedRegion(), juce::Range<int>(0, 11));
    EXPECT_EQ(view.nameEditor.getBounds(), view.nameBounds(9).toNearestInt());

    // Y 345 falls within the toolbar's 330 to 354. The open rename must neither move nor close.
    view.mouseDoubleClick(mouseAt(view, {110, 345}, {}, {}, 2));  // on the toolbar: no rename
    EXPECT_EQ(view.renameRow, 9);
}

// How a rename ends, and what reaches the editor.
TEST_F(StoredViewTest, RenameIsCommittedOnReturnFocusLossAndWheelDroppedOnEscape) {
    enum class End { returnKey, escapeKey, focusLoss, wheel };
    struct Case {
        const char* typed;  // UTF-8; replaces the whole selected name; empty: nothing typed
        End end;
        std::vector<std::string> calls;
    };
    const Case cases[] = {
        {"Bright", End::returnKey, {"rename 2 Bright"}},
        {"Bright", End::focusLoss, {"rename 2 Bright"}},
        {"Bright", End::wheel, {"rename 2 Bright"}},
        {"Bright", End::escapeKey, {}},
        {"  Bright  ", End::returnKey, {"rename 2 Bright"}},
        {"", End::returnKey, {}},             // unchanged
        {"Snapshot 3 ", End::returnKey, {}},  // unchanged once trimmed
        {"   ", End::focusLoss, {}},          // blanks only
        {"Réglage", End::returnKey, {"rename 2 Réglage"}},
    };
    for (const auto& c : cases) {
        // Gives row 2 the name "Snapshot 3" at the start of every case, which the two unchanged
        // cases rely on.
        view.setRows(snapshots(20));
        // The wheel case leaves the list scrolled, so the start is reset to keep row 2 in view.
        view.firstRow = 0;
        calls.clear();
        view.beginRename(2);
        type(juce::String::fromUTF8(c.typed));
        switch (c.end) {
            case End::returnKey:
                view.nameEditor.keyPressed(juce::KeyPress(juce::KeyPress::returnKey));
                break;
            case End::escapeKey:
                view.nameEditor.keyPressed(juce::KeyPress(juce::KeyPress::escapeKey));
                break;
            case End::focusLoss:
                view.nameEditor.focusLost(juce::Component::focusChangedByMouseClick);
                break;
            case End::wheel:
                // Twenty rows leave room to scroll. A wheel turn that moves nothing would leave
                // the rename open.
                view.mouseWheelMove(mouseAt(view, {100, 100}), wheel(0.0f, -1.0f));
                break;
        }
        // Must run before the checks, and also keeps a message left by one case from ending the
        // next case's rename.
        deliverPostedMessages();
        EXPECT_EQ(calls, c.calls) << c.typed << " ended by " << static_cast<int>(c.end);
        EXPECT_EQ(view.renameRow, -1);
        EXPECT_FALSE(view.nameEditor.isVisible());
    }
}

// A name pasted at any length is cut to what typing may bring it to; a
// longer name kept from a project opens whole and, confirmed, changes nothing.
TEST_F(StoredViewTest, PastingANameStopsAtTheLimitAStoredLongerNameStaysWhole) {
    auto rows = snapshots(2);
    rows[1].name = std::string(200, 'l');
    view.setRows(rows);
    view.beginRename(0);
    view.nameEditor.insertTextAtCaret(juce::String::repeatedString("x", 80000));  // as a paste does
    view.nameEditor.keyPressed(juce::KeyPress(juce::KeyPress::returnKey));
    deliverPostedMessages();
    EXPECT_EQ(calls, std::vector<std::string>{"rename 0 " + std::string(ui::StoredView::nameLimit, 'x')});

    calls.clear();
    view.beginRename(1);
    EXPECT_EQ(view.nameEditor.getText().length(), 200);
    // Drops the selection, so the insertion would append to the 200 characters instead of
    // replacing them. A name already over the limit takes no more text, and Return then finds it
    // unchanged.
    view.nameEditor.moveCaretToEnd();
    view.nameEditor.insertTextAtCaret("x");
    view.nameEditor.keyPressed(juce::KeyPress(juce::KeyPress::returnKey));
    deliverPostedMessages();
    EXPECT_TRUE(calls.empty());
}

// A rename left open on one row keeps its text when another row's opens
// (the toolbar's add opens the new row's name at once).
TEST_F(StoredViewTest, OpeningAnotherRenameCommitsTheFirst) {
    view.setRows(snapshots(3));
    view.beginRename(0);
    type("Warm");
    view.beginRename(2);
    // Checked without running the message loop: the second beginRename itself commits the first,
    // with the old row's index.
    EXPECT_EQ(calls, std::vector<std::string>{"rename 0 Warm"});
    EXPECT_EQ(view.renameRow, 2);
    EXPECT_EQ(view.nameEditor.getText(), "Snapshot 3");
    // Both renames share one field, so closing the first must not hide it from the second.
    EXPECT_TRUE(view.nameEditor.isVisible());
}

// A wheel turn that cannot scroll leaves the rename open; a rename whose
// row went away meanwhile (an undo) reports nothing.
TEST_F(StoredViewTest, RenameOutlivesAStillWheelButNotItsRow) {
    view.setRows(snapshots(3));
    view.beginRename(2);
    type("Gone");
    // Three rows all fit, so this turn has nowhere to scroll.
    view.mouseWheelMove(mouseAt(view, {100, 100}), wheel(0.0f, -1.0f));
    EXPECT_EQ(view.renameRow, 2);
    EXPECT_TRUE(view.nameEditor.isVisible());
    view.setRows(snapshots(2));
    // Row 2 is now past the end of the two-row list, so even a finish that asks to commit has no
    // row to name and must drop "Gone".
    view.finishRename(true);
    EXPECT_TRUE(calls.empty());
}

}  // namespace
