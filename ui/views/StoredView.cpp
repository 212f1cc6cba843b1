/*
 * Shows a scrolling list of stored settings with a toolbar, and turns mouse and keyboard input
 * into callbacks. Only setRows() changes the panel's copy of the list. Drawing and hit testing
 * share rowBounds() and buttonBounds(), so what is painted is what can be clicked. Row positions
 * depend on firstRow, which has to be clamped again when the height or the number of rows changes.
 * A callback may lead straight back into setRows(), so indexes are saved and the rename state is
 * cleared before calling out.
 */
#include "ui/views/StoredView.h"

#include "text/TextCatalog.h"
#include "ui/look/DrawingHelpers.h"
#include "ui/look/Fonts.h"
#include "ui/look/Palette.h"
#include "ui/widgets/KeyboardFocus.h"

#include <algorithm>
#include <cmath>

namespace ui {

namespace {

constexpr float listTop = 34.0f;    // below the title
constexpr float listSpare = 70.0f;  // title above the list, toolbar below it
constexpr float rowHeight = 24.0f;
constexpr float rowInset = 10.0f;
constexpr float buttonWidth = 30.0f;
constexpr float buttonHeight = 24.0f;
constexpr float buttonPitch = 36.0f;                           // 6 pixels between buttons
constexpr float toolbarWidth = 4 * buttonPitch + buttonWidth;  // 174
constexpr float toolbarFromBottom = 32.0f;

// Indexed by Button, so the order has to follow that enum.
constexpr const char* hintKeys[StoredView::buttonCount] = {"stored.add", "stored.delete", "stored.up", "stored.down",
                                                           "stored.update"};

// A setting that differs in its gain alone compares equal, so the copy in rows can go on holding
// an older gain.
bool sameShownContent(const vntl::StoredSetting& a, const vntl::StoredSetting& b) {
    // Plain == on the doubles: a NaN rotation never compares equal, so a
    // list holding one is always taken.
    return a.name == b.name && a.knobs == b.knobs && a.switches == b.switches;
}

juce::Font nameFont() {
    return makeUiFont(12.5f, false, 0.0f);
}

juce::String nameOf(const vntl::StoredSetting& row) {
    return juce::String::fromUTF8(row.name.c_str());
}

void paintIcon(juce::Graphics& g, int button, juce::Point<float> c) {
    juce::Path path;
    switch (button) {
        case StoredView::addButton:
            g.fillRect(c.x - 5.0f, c.y - 0.75f, 10.0f, 1.5f);
            g.fillRect(c.x - 0.75f, c.y - 5.0f, 1.5f, 10.0f);
            return;
        case StoredView::deleteButton:
            g.fillRect(c.x - 5.0f, c.y - 0.75f, 10.0f, 1.5f);
            return;
        case StoredView::upButton:
            path.addTriangle(c.x - 5.0f, c.y + 3.0f, c.x + 5.0f, c.y + 3.0f, c.x, c.y - 3.5f);
            g.fillPath(path);
            return;
        case StoredView::downButton:
            path.addTriangle(c.x - 5.0f, c.y - 3.0f, c.x + 5.0f, c.y - 3.0f, c.x, c.y + 3.5f);
            g.fillPath(path);
            return;
        default: {
            // A circular arrow; the framework's arc angles run clockwise
            // from straight up.
            constexpr float radius = 5.0f;
            constexpr float start = 0.6f;
            path.addCentredArc(c.x, c.y, radius, radius, 0.0f, start, 5.6f, true);
            g.strokePath(path, juce::PathStrokeType(1.4f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));
            // With angles clockwise from straight up and y growing downwards, a point on the
            // circle is (sin, -cos) from the centre: here about 2.8 to the right and 4.1 up.
            const juce::Point<float> tip{c.x + radius * std::sin(start), c.y - radius * std::cos(start)};
            juce::Path head;
            head.addTriangle(tip.x - 3.2f, tip.y - 2.2f, tip.x + 1.6f, tip.y - 0.4f, tip.x - 1.2f, tip.y + 2.8f);
            g.fillPath(head);
            return;
        }
    }
}

}  // namespace

StoredView::StoredView() {
    setName("StoredView");
    nameEditor.setVisible(false);
    addChildComponent(nameEditor);
    nameEditor.onReturnKey = [this] { finishRename(true); };
    nameEditor.onEscapeKey = [this] { finishRename(false); };
    // Focus loss arrives as a posted message: by then a new rename may have
    // taken the focus back, and that one must stay open; so does this one
    // while the window itself is without the keyboard.
    nameEditor.onFocusLost = [this] {
        if (ui::focusMovedFrom(nameEditor)) finishRename(true);
    };
}

StoredView::~StoredView() = default;

// Counts whole rows: at a height of 200 the list has 130 pixels, and 130 / 24 is 5.4, so 5. The
// result is at least 1 even when no row fits, so selectRow() can still scroll to a row.
int StoredView::visibleRows() const {
    const float listHeight = std::max(static_cast<float>(getHeight()) - listSpare, 0.0f);
    return std::max(static_cast<int>(listHeight / rowHeight), 1);
}

// The last start that still fills the list is count - visibleRows(): 8 rows with 5 visible allow 0
// to 3. When all rows fit, the inner max makes that 0.
int StoredView::clampedFirstRow(int first) const {
    if (first < 0) return 0;
    return std::min(first, std::max(static_cast<int>(rows.size()) - visibleRows(), 0));
}

// A row outside the visible range gets an empty rectangle, which no point can hit and which gives
// the name field no size. With firstRow 1, row 3 is at 34 + 2 * 24 = 82.
juce::Rectangle<float> StoredView::rowBounds(int i) const {
    const int count = static_cast<int>(rows.size());
    if (i < firstRow || i >= count || i >= firstRow + visibleRows()) return {};
    return {rowInset, listTop + static_cast<float>(i - firstRow) * rowHeight,
            std::max(static_cast<float>(getWidth()) - 2.0f * rowInset, 0.0f), rowHeight};
}

juce::Rectangle<float> StoredView::nameBounds(int i) const {
    const auto row = rowBounds(i);
    if (row.getWidth() <= 0.0f || row.getHeight() <= 0.0f) return row;
    return {row.getX() + 2.0f, row.getY(), std::max(static_cast<float>(getWidth()) - 24.0f, 0.0f), row.getHeight()};
}

// Centres the toolbar: at a width of 200 the first button is at (200 - 174) / 2 = 13, and button 2
// at 13 + 72 = 85.
juce::Rectangle<float> StoredView::buttonBounds(int button) const {
    const float x = (static_cast<float>(getWidth()) - toolbarWidth) / 2.0f + buttonPitch * static_cast<float>(button);
    return {x, static_cast<float>(getHeight()) - toolbarFromBottom, buttonWidth, buttonHeight};
}

// Both the drawing and mouseUp() ask this, so a button drawn faint also ignores the click. Moving
// needs a neighbour on that side.
bool StoredView::buttonEnabled(int button) const {
    const int count = static_cast<int>(rows.size());
    switch (button) {
        case addButton:
            return true;
        case deleteButton:
        case updateButton:
            return selectedRow >= 0;
        case upButton:
            return selectedRow > 0;
        case downButton:
            return selectedRow >= 0 && selectedRow < count - 1;
        default:
            return false;
    }
}

int StoredView::rowAt(juce::Point<float> point) const {
    const int last = std::min(firstRow + visibleRows(), static_cast<int>(rows.size()));
    for (int i = firstRow; i < last; ++i)
        if (rowBounds(i).contains(point)) return i;
    return -1;
}

int StoredView::buttonAt(juce::Point<float> point) const {
    for (int i = 0; i < buttonCount; ++i)
        if (buttonBounds(i).contains(point)) return i;
    return -1;
}

void StoredView::setRows(const std::vector<vntl::StoredSetting>& newRows) {
    // The size is compared first because this form of std::equal reads as many elements of newRows
    // as rows has. An unchanged list leaves an open rename, the selection and the scroll position
    // alone.
    if (newRows.size() == rows.size() && std::equal(rows.begin(), rows.end(), newRows.begin(), sameShownContent))
        return;
    // Changed under a rename (the host restored another state): the row the
    // name was typed for may be gone, or be another snapshot by now.
    finishRename(false);
    rows = newRows;
    const int count = static_cast<int>(rows.size());
    // The index is kept, not the snapshot: when the selected row is deleted, the one that moves up
    // into its place becomes selected. An emptied list gives -1, no selection.
    if (selectedRow >= count) selectedRow = count - 1;
    firstRow = clampedFirstRow(firstRow);
    repaint();
}

void StoredView::selectRow(int i) {
    if (i < -1) {
        selectedRow = -1;
    } else {
        selectedRow = std::min(i, static_cast<int>(rows.size()) - 1);
        if (selectedRow >= 0) {
            // Scrolls by the least that shows the row: with 5 visible from 0, row 6 moves firstRow
            // to 6 - 5 + 1 = 2 and becomes the bottom one.
            if (selectedRow < firstRow)
                firstRow = selectedRow;
            else if (selectedRow >= firstRow + visibleRows() - 1)
                firstRow = selectedRow - visibleRows() + 1;
        }
    }
    repaint();
}

void StoredView::placeNameEditor() {
    nameEditor.setBounds(nameBounds(renameRow).toNearestInt());
}

void StoredView::beginRename(int i) {
    if (i < 0 || i >= static_cast<int>(rows.size())) return;
    // A rename still open on another row keeps what was typed there.
    if (renameRow >= 0 && renameRow != i) finishRename(true);
    // Selecting first scrolls the row into view; nameBounds() would otherwise be empty for a
    // hidden row when the field is placed.
    selectRow(i);
    renameRow = i;
    const auto& p = currentPalette();
    // Font and colours are set at each rename so that the current palette applies, and before
    // setText(), because a TextEditor gives them to text inserted afterwards.
    nameEditor.setFont(nameFont());
    nameEditor.setColour(juce::TextEditor::backgroundColourId, p.panel);
    nameEditor.setColour(juce::TextEditor::textColourId, p.text);
    nameEditor.setColour(juce::TextEditor::outlineColourId, p.accentDim);
    nameEditor.setColour(juce::TextEditor::focusedOutlineColourId, p.accent);
    nameEditor.setIndents(6, 3);
    // The limit holds back typing and pasting only: a longer name kept from
    // a project is shown whole, and can be shortened.
    nameEditor.setInputRestrictions(nameLimit);
    nameEditor.setText(nameOf(rows[static_cast<size_t>(i)]), juce::dontSendNotification);
    placeNameEditor();
    nameEditor.setVisible(true);
    nameEditor.grabKeyboardFocus();
    nameEditor.selectAll();
    repaint();
}

void StoredView::finishRename(bool commit) {
    if (renameRow < 0) return;
    const int i = renameRow;
    // Cleared before anything that can come back here: onRename may lead to setRows(), whose own
    // finishRename() then returns at the check above.
    renameRow = -1;
    const auto name = nameEditor.getText().trim();
    nameEditor.setVisible(false);
    const bool stillARow = i < static_cast<int>(rows.size());
    // A blank name counts as a cancel, and so does one equal to the stored name, compared as
    // UTF-8. rows is not changed here; the new name shows once setRows() brings it.
    if (commit && name.isNotEmpty() && stillARow && name.toStdString() != rows[static_cast<size_t>(i)].name && onRename)
        onRename(i, name);
    repaint();
}

void StoredView::mouseMove(const juce::MouseEvent& e) {
    const int button = buttonAt(e.position);
    const int row = rowAt(e.position);
    // Moves within the same row or button cost no repaint. The cursor is set regardless, since a
    // change of selection can enable the button already under the pointer.
    if (button != hoveredButton || row != hoveredRow) {
        hoveredButton = button;
        hoveredRow = row;
        repaint();
    }
    const bool clickable = row >= 0 || (button >= 0 && buttonEnabled(button));
    setMouseCursor(clickable ? juce::MouseCursor::PointingHandCursor : juce::MouseCursor::NormalCursor);
}

void StoredView::mouseExit(const juce::MouseEvent&) {
    hoveredRow = -1;
    hoveredButton = -1;
    repaint();
}

void StoredView::mouseDown(const juce::MouseEvent& e) {
    // Records the press that mouseUp() and mouseDoubleClick() ask about later.
    presses.pressed(e);
}

void StoredView::mouseUp(const juce::MouseEvent& e) {
    // The second click of a double-click whose first closed a panel or a
    // bubble above the list: no click on a row, to recall or rename it.
    if (e.mouseWasDraggedSinceMouseDown() || presses.beganElsewhere(e)) return;
    // Buttons are tried before rows. visibleRows() grants one row at any height, and below a
    // height of 90 that row reaches into the toolbar, where the button then wins.
    if (const int button = buttonAt(e.position); button >= 0) {
        if (!buttonEnabled(button)) return;
        // The second click of a double-click acted with the first: "+" would
        // add a second snapshot, "-" delete one more, the replace record an
        // undo step that changes nothing. The arrows step: each press moves
        // the row one place, however quickly the presses follow.
        const bool steps = button == upButton || button == downButton;
        if (!steps && e.getNumberOfClicks() > 1) return;
        // Read before the callback, which may bring in a new list through setRows() and lower
        // selectedRow.
        const int selected = selectedRow;
        switch (button) {
            case addButton:
                if (onAdd) onAdd();
                break;
            case deleteButton:
                if (onDelete) onDelete(selected);
                break;
            case upButton:
                if (onMove) onMove(selected, selected - 1);
                // The highlight goes with the moved snapshot, so pressing the arrow again moves
                // the same one on.
                selectRow(selected - 1);
                break;
            case downButton:
                if (onMove) onMove(selected, selected + 1);
                selectRow(selected + 1);
                break;
            default:
                if (onUpdate) onUpdate(selected);
                break;
        }
        return;
    }
    if (const int row = rowAt(e.position); row >= 0) {
        selectRow(row);
        if (onRecall) onRecall(row);
    }
}

void StoredView::mouseDoubleClick(const juce::MouseEvent& e) {
    // JUCE sends the double-click after the second mouseUp(), so the row has by then been selected
    // and recalled, and the name field opens last.
    if (!presses.continuesHere(e)) return;
    if (const int row = rowAt(e.position); row >= 0) beginRename(row);
}

void StoredView::mouseWheelMove(const juce::MouseEvent&, const juce::MouseWheelDetails& wheel) {
    // Turning the wheel towards the user scrolls down the list.
    const int step = wheel.deltaY < 0.0f ? 1 : (wheel.deltaY > 0.0f ? -1 : 0);
    const int first = clampedFirstRow(firstRow + step);
    if (first == firstRow) return;
    firstRow = first;
    // The name field would otherwise stay over a row that moved away.
    finishRename(true);
    repaint();
}

void StoredView::resized() {
    // Clamped first: a taller panel shows more rows, and placeNameEditor() works from firstRow.
    firstRow = clampedFirstRow(firstRow);
    if (renameRow >= 0) placeNameEditor();
}

void StoredView::paint(juce::Graphics& g) {
    const auto& p = currentPalette();
    const auto& catalog = TextCatalog::instance();
    const float w = static_cast<float>(getWidth());
    const float h = static_cast<float>(getHeight());

    drawPanel(g, {0.0f, 0.0f, w, h});
    drawTextInBox(g, catalog.text("stored.title"), makeUiFont(11.0f, true, 2.5f), {18.0f, 11.0f, w - 36.0f, 16.0f},
                  juce::Justification::centredLeft, p.textMuted, 1);

    const float listWidth = std::max(w - 2.0f * rowInset, 0.0f);
    if (rows.empty()) {
        const float e = std::max(listWidth - 8.0f, 0.0f);
        drawTextInBox(g, catalog.text("stored.empty1"), makeUiFont(12.0f, false, 0.0f), {14.0f, 40.0f, e, 18.0f},
                      juce::Justification::centredLeft, p.textMuted, 1);
        const auto hintFont = makeUiFont(11.0f, false, 0.0f);
        float y = 60.0f;
        for (const char* key : {"stored.empty2", "stored.empty3", "stored.empty4"}) {
            drawTextInBox(g, catalog.text(key), hintFont, {14.0f, y, e, 16.0f}, juce::Justification::centredLeft,
                          p.textFaint, 1);
            y += 16.0f;
        }
    }

    const int count = static_cast<int>(rows.size());
    const int last = std::min(firstRow + visibleRows(), count);
    for (int i = firstRow; i < last; ++i) {
        const auto r = rowBounds(i);
        const juce::Rectangle<float> back{r.getX(), r.getY() + 1.0f, r.getWidth(),
                                          std::max(r.getHeight() - 2.0f, 0.0f)};
        const bool selected = i == selectedRow;
        if (selected || i == hoveredRow) {
            // The cast selects the withAlpha() overload that takes 0 to 255, not the one from 0 to
            // 1; 71 is about 28 per cent.
            g.setColour(selected ? p.accentDim.withAlpha(static_cast<juce::uint8>(71)) : p.surface);
            g.fillRoundedRectangle(back, 4.0f);
        }
        if (i == renameRow) continue;  // the name field lies over it
        const auto n = nameBounds(i);
        drawTextInBox(g, nameOf(rows[static_cast<size_t>(i)]), nameFont(),
                      {n.getX() + 8.0f, n.getY(), std::max(n.getWidth() - 8.0f, 0.0f), n.getHeight()},
                      juce::Justification::centredLeft,
                      selected ? p.accent : p.text.withAlpha(static_cast<juce::uint8>(217)), 1);
    }

    // The bar's top and length are shares of the list height: with 10 rows, 5 visible, firstRow 2
    // and a list height of 130, it starts at 34 + 26 = 60 and is 65 long.
    if (count > visibleRows()) {
        const float listHeight = std::max(h - listSpare, 0.0f);
        const float n = static_cast<float>(count);
        g.setColour(p.border);
        g.fillRoundedRectangle(listWidth + 13.0f, listTop + static_cast<float>(firstRow) * listHeight / n, 3.0f,
                               listHeight * static_cast<float>(visibleRows()) / n, 1.5f);
    }

    paintToolbar(g);

    // The hint is shown for disabled buttons too, in the right-hand part of the title's line.
    if (hoveredButton >= 0 && hoveredButton < buttonCount)
        drawTextInBox(g, catalog.text(hintKeys[hoveredButton]), makeUiFont(11.0f, false, 0.0f),
                      {0.45f * w, 11.0f, 0.55f * w - 18.0f, 16.0f}, juce::Justification::centredRight, p.accent, 1);
}

void StoredView::paintToolbar(juce::Graphics& g) {
    const auto& p = currentPalette();
    for (int i = 0; i < buttonCount; ++i) {
        const auto r = buttonBounds(i);
        const bool enabled = buttonEnabled(i);
        const bool hovered = enabled && i == hoveredButton;
        g.setColour(hovered ? p.accent : (enabled ? p.border : p.border.withAlpha(static_cast<juce::uint8>(102))));
        g.drawRoundedRectangle(r.getX() + 0.5f, r.getY() + 0.5f, buttonWidth - 1.0f, buttonHeight - 1.0f, 5.0f, 1.0f);
        g.setColour(hovered ? p.accent : (enabled ? p.text : p.textFaint));
        paintIcon(g, i, r.getCentre());
    }
}

}  // namespace ui
