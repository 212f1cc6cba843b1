/*
 * Shows the settings as rows of option chips and three text fields, and edits a local copy of
 * them. A chip click or a text edit builds a changed copy and passes it to apply, which stores it
 * in prefs and calls onApply only if something differs. The chips are not components: chips()
 * computes their rectangles from prefs and the catalogue, and painting, hovering and clicking each
 * call it. The text fields are real child components, placed in resized and filled by
 * dressUserFields, which has to run after prefs is set and before the panel is shown.
 */
#include "ui/panels/PreferencesView.h"

#include "text/TextCatalog.h"
#include "ui/look/DrawingHelpers.h"
#include "ui/look/Fonts.h"
#include "ui/look/Palette.h"
#include "ui/panels/Overlay.h"
#include "ui/widgets/KeyboardFocus.h"

#include <algorithm>
#include <array>

namespace ui {

namespace {

constexpr float margin = 26.0f;
constexpr float firstRowOffset = 62.0f;  // below the title
constexpr float rowPitch = 34.0f;
constexpr float chipsLeft = margin + 150.0f;  // after the label column
constexpr float chipHeight = 24.0f;
constexpr float chipSpare = 22.0f;  // room around a chip's text
constexpr float chipGap = 6.0f;
constexpr float labelWidth = 140.0f;
constexpr int fieldWidth = 358;
constexpr int fieldHeight = 28;
constexpr int chipRowCount = 6;
// Row 6 is left to the user title, which paint places by its own offset of 272, close to that
// row's top at 62 + 6 * 34 = 266.
constexpr int fieldRows[3] = {7, 8, 9};

// In each of these arrays the order is the chip order: chips() looks up the selected index here,
// and mouseUp turns the clicked index back into the value. Prefs::fromJson accepts its own lists
// of values, so an option added only here would be refused at the next load.
constexpr std::array<int, 3> zooms{100, 125, 150};
constexpr std::array<int, 4> resistorSeries{12, 24, 48, 96};
constexpr std::array<int, 3> capacitorSeries{6, 12, 24};
constexpr std::array<int, 2> inductorSeries{0, 12};  // free, E12

constexpr const char* chipRowLabels[chipRowCount] = {"prefs.language",  "prefs.palette",    "prefs.zoom",
                                                     "prefs.resistors", "prefs.capacitors", "prefs.inductors"};
constexpr const char* fieldLabels[3] = {"prefs.author", "prefs.company", "prefs.contact"};

juce::Font bodyFont() {
    return makeUiFont(12.0f, false, 0.0f);
}

juce::String seriesText(int number) {
    return "E" + juce::String(number);
}

// Gives -1 for a value that is not listed; no chip has that index, so the row then shows no
// selection.
template <size_t N>
int indexOf(const std::array<int, N>& values, int value) {
    const auto it = std::find(values.begin(), values.end(), value);
    return it == values.end() ? -1 : static_cast<int>(it - values.begin());
}

}  // namespace

PreferencesView::PreferencesView() {
    setName("PreferencesView");
    setWantsKeyboardFocus(true);
    // Tab goes from field to field within the panel: out of it, the keys
    // went to the window behind, and Escape no longer closed the panel.
    setFocusContainerType(FocusContainerType::keyboardFocusContainer);
    setVisible(false);
    // Typed no longer than the settings keep them.
    authorField.setInputRestrictions(Prefs::authorLimit);
    companyField.setInputRestrictions(Prefs::companyLimit);
    contactField.setInputRestrictions(Prefs::contactLimit);
    for (auto* field : {&authorField, &companyField, &contactField}) {
        addAndMakeVisible(*field);
        field->onTextChange = [this] { commitUserFields(); };
        field->onReturnKey = [this] {
            // The framework posts its change notification as a message, so the last edit may not
            // have been reported yet when Return arrives.
            commitUserFields();
            grabKeyboardFocus();  // the field loses the focus, which confirms it
        };
        // Left for another field or the panel; not while the window itself
        // is without the keyboard, which a window manager takes away on
        // each click: a name half typed reached the title block for good.
        field->onFocusLost = [this, field] {
            if (onUserFieldsConfirmed && ui::focusMovedFrom(*field)) onUserFieldsConfirmed();
        };
        field->onEscapeKey = [this] {
            if (onClose) onClose();
        };
    }
}

PreferencesView::~PreferencesView() = default;

bool PreferencesView::typingUserField() const {
    return isVisible() && (authorField.hasKeyboardFocus(false) || companyField.hasKeyboardFocus(false) ||
                           contactField.hasKeyboardFocus(false));
}

juce::Rectangle<float> PreferencesView::panelBounds() const {
    return {(static_cast<float>(getWidth()) - panelWidth) / 2.0f,
            (static_cast<float>(getHeight()) - panelHeight) / 2.0f, panelWidth, panelHeight};
}

float PreferencesView::rowTop(int row) const {
    // In a 700-high component the card starts at 99, so row 7 starts at 99 + 62 + 7 * 34 = 399.
    return panelBounds().getY() + firstRowOffset + rowPitch * static_cast<float>(row);
}

juce::Rectangle<float> PreferencesView::closeButtonBounds() const {
    return overlayCloseButton(panelBounds());
}

std::vector<PreferencesView::Chip> PreferencesView::chips() const {
    const auto& catalog = TextCatalog::instance();
    const auto font = bodyFont();
    const float left = panelBounds().getX() + chipsLeft;
    std::vector<Chip> result;
    // Appends one row's chips from left to right, in index order. A selectedIndex of -1 selects
    // none.
    auto addRow = [&](int row, const juce::StringArray& texts, int selectedIndex) {
        float x = left;
        for (int i = 0; i < texts.size(); ++i) {
            // A 40-wide text gives a 62-wide chip, and the next chip starts 68 further right.
            const float width = textWidth(texts[i], font) + chipSpare;
            result.push_back({row, i, {x, rowTop(row) + 4.0f, width, chipHeight}, texts[i], i == selectedIndex});
            x += width + chipGap;
        }
    };

    juce::StringArray languages;
    int language = -1;
    for (const auto& info : catalog.listLanguages()) {
        // The size before the add is the index this language is about to get. If the saved code is
        // not listed, language stays -1.
        if (info.code == prefs.language) language = languages.size();
        languages.add(info.name);
    }
    addRow(0, languages, language);
    // The palette number itself is the index, so these two texts must keep their order: 0 is
    // graphite, 1 is ambre.
    addRow(1, {catalog.text("menu.palette.graphite"), catalog.text("menu.palette.ambre")}, prefs.palette);
    juce::StringArray zoomTexts;
    for (const int zoom : zooms) zoomTexts.add(juce::String(zoom) + juce::String::fromUTF8("\u00a0%"));
    addRow(2, zoomTexts, indexOf(zooms, prefs.zoom));
    juce::StringArray resistors, capacitors;
    for (const int n : resistorSeries) resistors.add(seriesText(n));
    for (const int n : capacitorSeries) capacitors.add(seriesText(n));
    addRow(3, resistors, indexOf(resistorSeries, prefs.resistors));
    addRow(4, capacitors, indexOf(capacitorSeries, prefs.capacitors));
    // These texts must stay in the order of inductorSeries, where 0 stands for free.
    addRow(5, {catalog.text("menu.series.free"), seriesText(12)}, indexOf(inductorSeries, prefs.inductors));
    return result;
}

bool PreferencesView::apply(const Prefs& changed) {
    if (changed == prefs) return false;
    // Stored before the callback runs, so a second commit of the same texts, such as one on Return
    // and another on closing, compares equal and is not reported again.
    prefs = changed;
    if (onApply) onApply(prefs);
    return true;
}

void PreferencesView::commitUserFields() {
    // Starts from the current settings, so the chip choices pass through unchanged.
    Prefs changed = prefs;
    // Only the copy is trimmed, not the field: typing a space after "Ann" still gives "Ann", and
    // nothing is reported.
    changed.author = authorField.getText().trim();
    changed.company = companyField.getText().trim();
    changed.contact = contactField.getText().trim();
    apply(changed);
}

void PreferencesView::dressUserFields() {
    const auto& p = currentPalette();
    // In the order of the fields in the loop below, which steps through both together.
    const juce::String texts[3] = {prefs.author, prefs.company, prefs.contact};
    int i = 0;
    for (auto* field : {&authorField, &companyField, &contactField}) {
        field->setFont(makeUiFont(13.0f, false, 0.0f));
        // setFont alone affects only text entered later; this restyles what the field already
        // holds.
        field->applyFontToAllText(field->getFont());
        field->setColour(juce::TextEditor::backgroundColourId, p.panel);
        field->setColour(juce::TextEditor::textColourId, p.text);
        field->setColour(juce::TextEditor::outlineColourId, p.border);
        field->setColour(juce::TextEditor::focusedOutlineColourId, p.accentDim);
        field->setIndents(8, 5);
        field->setText(texts[i++], juce::dontSendNotification);
    }
}

void PreferencesView::mouseMove(const juce::MouseEvent& e) {
    // Both stay -1 off the chips, a pair that matches no chip in paint.
    int row = -1, chip = -1;
    for (const auto& c : chips()) {
        if (c.bounds.contains(e.position)) {
            row = c.row;
            chip = c.index;
        }
    }
    const bool overClose = closeButtonBounds().contains(e.position);
    if (row != hoveredRow || chip != hoveredChip || overClose != closeHovered) {
        hoveredRow = row;
        hoveredChip = chip;
        closeHovered = overClose;
        repaint();
    }
    setMouseCursor(chip >= 0 || overClose ? juce::MouseCursor::PointingHandCursor : juce::MouseCursor::NormalCursor);
}

void PreferencesView::mouseUp(const juce::MouseEvent& e) {
    // The second click of the double-click that opened the panel (on the
    // menu's item, beside the card) would close it again.
    if (e.getNumberOfClicks() > 1) return;
    if (!panelBounds().contains(e.position) || closeButtonBounds().contains(e.position)) {
        // Committed before onClose, so the final texts are reported while the panel is still open.
        commitUserFields();
        if (onClose) onClose();
        return;
    }
    const auto all = chips();
    const auto hit = std::find_if(all.begin(), all.end(), [&](const Chip& c) { return c.bounds.contains(e.position); });
    // Labels and empty parts of the card do nothing.
    if (hit == all.end()) return;

    Prefs changed = prefs;
    // Within range for the zoom and series arrays below, since chips() makes as many chips as each
    // has entries.
    const auto i = static_cast<size_t>(hit->index);
    switch (hit->row) {
        case 0: {
            // Listed again: the language files may have changed since painting.
            const auto languages = TextCatalog::instance().listLanguages();
            if (hit->index >= languages.size()) return;
            changed.language = languages[hit->index].code;
            break;
        }
        case 1:
            // The palette is stored as the index, whereas zoom and series are stored as values:
            // the third zoom chip stores 150, not 2.
            changed.palette = hit->index;
            break;
        case 2:
            changed.zoom = zooms[i];
            break;
        case 3:
            changed.resistors = resistorSeries[i];
            break;
        case 4:
            changed.capacitors = capacitorSeries[i];
            break;
        default:
            changed.inductors = inductorSeries[i];
            break;
    }
    // Clicking the chip already selected changes nothing, so there is no report and no repaint.
    if (apply(changed)) repaint();
}

bool PreferencesView::keyPressed(const juce::KeyPress& key) {
    const auto mods = key.getModifiers();
    // From the panel itself (as it opens, or after Return in a field), Tab
    // goes to its fields too, not to the window behind.
    if (key.getKeyCode() == juce::KeyPress::tabKey && hasKeyboardFocus(false) && !mods.isCtrlDown() &&
        !mods.isAltDown()) {
        (mods.isShiftDown() ? contactField : authorField).grabKeyboardFocus();
        return true;
    }
    if (key.getKeyCode() != juce::KeyPress::escapeKey || mods.isShiftDown() || mods.isCtrlDown() || mods.isAltDown())
        return false;
    commitUserFields();
    if (onClose) onClose();
    return true;
}

void PreferencesView::resized() {
    // The same left edge as the chips. Component bounds are whole pixels, so the float geometry is
    // rounded here.
    const int x = juce::roundToInt(panelBounds().getX() + chipsLeft);
    int i = 0;
    for (auto* field : {&authorField, &companyField, &contactField})
        field->setBounds(x, juce::roundToInt(rowTop(fieldRows[i++]) + 2.0f), fieldWidth, fieldHeight);
}

void PreferencesView::paint(juce::Graphics& g) {
    const auto& p = currentPalette();
    const auto& catalog = TextCatalog::instance();
    const auto panel = panelBounds();
    const float px = panel.getX();
    const float py = panel.getY();
    const auto font = bodyFont();

    // Drawn first, as it covers everything painted before it. The text fields are child
    // components, which the framework draws on top after this method.
    drawOverlayCard(g, panel);
    drawTextInBox(g, catalog.text("prefs.title"), makeUiFont(14.0f, true, 1.0f),
                  {px + margin, py + 20.0f, panelWidth - 2.0f * margin, 22.0f}, juce::Justification::centredLeft,
                  p.text, 1);

    // The 32-high box is centred 16 below the row's top, and so are the chips (4 + 24 / 2) and the
    // text fields (2 + 28 / 2).
    auto label = [&](const char* key, int row) {
        drawTextInBox(g, catalog.text(key), font, {px + margin, rowTop(row), labelWidth, 32.0f},
                      juce::Justification::centredLeft, p.textMuted, 1);
    };
    for (int row = 0; row < chipRowCount; ++row) label(chipRowLabels[row], row);

    for (const auto& chip : chips()) {
        const auto& r = chip.bounds;
        if (chip.selected) {
            g.setColour(p.accentDim);
            g.fillRoundedRectangle(r, 5.0f);
        }
        const bool hovered = chip.row == hoveredRow && chip.index == hoveredChip;
        // A selected chip is outlined in its fill colour whether hovered or not; only the others
        // show the hover.
        g.setColour(chip.selected ? p.accentDim : (hovered ? p.accent : p.border));
        g.drawRoundedRectangle(pixelOutline(r), 5.0f, 1.0f);
        drawTextInBox(g, chip.text, font, insetSides(r, 4.0f), juce::Justification::centred,
                      chip.selected ? p.onAccent : p.text, 1);
    }

    drawTextInBox(g, catalog.text("prefs.userTitle"), makeUiFont(11.0f, true, 2.0f),
                  {px + margin, py + 272.0f, panelWidth - 2.0f * margin, 20.0f}, juce::Justification::centredLeft,
                  p.textMuted, 1);
    for (int i = 0; i < 3; ++i) label(fieldLabels[i], fieldRows[i]);

    drawOverlayCloseButton(g, closeButtonBounds(), closeHovered);
}

}  // namespace ui
