/*
 * Edits one title block text in a popup and gives the result to `onApply` with the field's index.
 * `open` keeps both the stored text and what the field showed at first, and `apply` compares with
 * the latter to tell an untouched entry from an edited one. A change to the text runs `validate`,
 * which sets `valid` for `paint` and `apply`; for a date it also leaves the ISO form in `isoDate`,
 * the text that is handed on. `open` has to come first, as it sets `field` and `dateFormat`, on
 * which the others depend.
 */
#include "ui/bubbles/TextBubble.h"

#include "text/TextCatalog.h"
#include "ui/bubbles/BubbleParts.h"
#include "ui/look/DrawingHelpers.h"
#include "ui/look/Fonts.h"
#include "ui/look/Palette.h"
#include "ui/settings/Prefs.h"

#include <array>
#include <cstdio>

namespace ui {

namespace {

// In the order of the field index, which `storedText` and `maxLength` share: 3 is the company in
// all of them, so a moved or added field has to change in each.
constexpr const char* fieldNameKeys[8] = {"titleblock.title",   "titleblock.description", "titleblock.author",
                                          "titleblock.company", "titleblock.site",        "titleblock.revision",
                                          "titleblock.created", "titleblock.revised"};

constexpr int firstYear = 1900;
constexpr int endYear = 3000;  // excluded

bool isLeapYear(int year) {
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

// `month` has to be 1 to 12, as it indexes the table unchecked; `readTypedDate` tests it earlier
// in the same condition. February has 29 days in 2024 and 28 in 1900.
int daysInMonth(int year, int month) {
    constexpr int days[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return month == 2 && isLeapYear(year) ? 29 : days[month - 1];
}

// Returns a reference into `block`, good only as long as the block lives. `field` must be 0 to 7,
// which `open` has checked.
const std::string& storedText(const vntl::TitleBlock& block, int field) {
    const std::array<const std::string*, 8> texts = {&block.title, &block.description, &block.author,  &block.company,
                                                     &block.site,  &block.revision,    &block.created, &block.revised};
    return *texts[static_cast<size_t>(field)];
}

}  // namespace

// Cuts the text into runs of digits, then assigns each run to the year, month or day by the letter
// at its place in `order`. With day, month, year, "3/4/26" becomes "2026-04-03".
std::optional<std::string> readTypedDate(const juce::String& typed, const DateFormatPattern& order) {
    const juce::String text = typed.trim();
    if (text.isEmpty()) return std::string();

    juce::StringArray groups;
    juce::String group;
    for (auto p = text.getCharPointer(); !p.isEmpty(); ++p) {
        const juce::juce_wchar c = *p;
        if (c >= '0' && c <= '9') {
            group += juce::String::charToString(c);
            continue;
        }
        if (c != ' ' && c != '/' && c != '.' && c != '-') return std::nullopt;
        // Empty groups are skipped, so "3 / 4 / 26" reads like "3/4/26".
        if (group.isNotEmpty()) groups.add(group);
        group.clear();
    }
    // No separator follows the last digits, so their group is still pending here.
    if (group.isNotEmpty()) groups.add(group);
    if (groups.size() != 3) return std::nullopt;

    int year = 0, month = 0, day = 0;
    for (int i = 0; i < 3; ++i) {
        const juce::String& digits = groups[i];
        const int length = digits.length();
        // Four digits at most also keeps `getIntValue` far from overflow.
        if (length > 4) return std::nullopt;
        const int number = digits.getIntValue();
        switch (order.order[i]) {
            case 'y':
                if (length == 3) return std::nullopt;
                // One or two digits count from 2000: "7" is 2007 and "95" is 2095. Four digits are
                // taken as they stand.
                year = length <= 2 ? 2000 + number : number;
                break;
            case 'm':
                if (length > 2) return std::nullopt;
                month = number;
                break;
            default:
                if (length > 2) return std::nullopt;
                day = number;
                break;
        }
    }
    // The month is tested before `daysInMonth` uses it as an index. A pattern that lacks the year,
    // month or day leaves that number at 0, which is refused here too.
    if (year < firstYear || year >= endYear || month < 1 || month > 12 || day < 1 || day > daysInMonth(year, month))
        return std::nullopt;

    char iso[32];  // room for any int, though the fields are checked above
    std::snprintf(iso, sizeof iso, "%04d-%02d-%02d", year, month, day);
    return std::string(iso);
}

TextBubble::TextBubble() {
    setName("TextBubble");
    setWantsKeyboardFocus(true);
    // Tab goes from field to field within the bubble: out of it, what was
    // typed next went to no field while the bubble stayed open.
    setFocusContainerType(FocusContainerType::keyboardFocusContainer);
    // A click on the bubble itself (its title, a taper button) leaves the
    // keys with the field that had them: taken by the bubble, the typing
    // and Return went nowhere.
    setMouseClickGrabsKeyboardFocus(false);
    addAndMakeVisible(textField);
    textField.onTextChange = [this] { validate(); };
    textField.onReturnKey = [this] { apply(); };
    textField.onEscapeKey = [this] { dismiss(); };
    setSize(bubbleWidth, bubbleHeight);
    setVisible(false);
}

int TextBubble::maxLength(int titleBlockField) {
    switch (titleBlockField) {
        case 1:
            return 240;
        case 2:
            return Prefs::authorLimit;
        case 3:
            return Prefs::companyLimit;
        case 4:
            return Prefs::contactLimit;
        case 5:
            return 12;
        case 6:
        case 7:
            return 20;
        default:
            return 120;
    }
}

void TextBubble::open(int titleBlockField, const vntl::TitleBlock& block, juce::Rectangle<float> area) {
    // An index outside the tables leaves the bubble as it was, open or hidden.
    if (titleBlockField < 0 || titleBlockField > 7) return;
    const auto& catalog = TextCatalog::instance();
    field = titleBlockField;
    fieldName = catalog.text(fieldNameKeys[field]);
    dateFormat = catalog.text("date.format");
    applyHovered = false;

    styleTextField(textField);
    textField.setFont(makeUiFont(13.0f, false, 0.0f));
    // The limit holds back typing only: a longer stored text (a project's,
    // the user's details) is shown whole, and can be shortened.
    textField.setInputRestrictions(maxLength(field));
    const auto& stored = storedText(block, field);
    openedStored = fromUtf8(stored);
    openedText = isDateField() ? catalog.formatDate(stored) : openedStored;
    // Set without a change message, hence the direct call to `validate`, which also replaces the
    // validity left by the previous field.
    textField.setText(openedText, false);
    validate();

    place(area, placementFrame(*this));
    setVisible(true);
    toFront(false);
    textField.grabKeyboardFocus();
    textField.selectAll();
    repaint();
}

void TextBubble::place(juce::Rectangle<float> area, juce::Rectangle<float> frame) {
    setTopLeftPosition(
        placeBelowOrAbove(area, {static_cast<float>(getWidth()), static_cast<float>(getHeight())}, frame));
}

void TextBubble::validate() {
    // Other texts have nothing to check, even when empty. `isoDate` keeps its old content then,
    // which does no harm because `apply` reads it for dates only.
    if (!isDateField()) {
        valid = true;
    } else {
        const auto date = readTypedDate(textField.getText(), parseDateFormat(dateFormat));
        valid = date.has_value();
        // An empty date and an unreadable one both leave this empty; only `valid` tells them
        // apart.
        isoDate = date.value_or(std::string());
    }
    repaint();
}

void TextBubble::apply() {
    if (!isVisible()) return;
    if (textField.getText() == openedText) {
        // Confirmed unchanged: the stored text goes back as it was, untrimmed
        // (and a stored date the bubble cannot read stays).
        setVisible(false);
        if (onApply) onApply(field, openedStored);
        return;
    }
    // Read again here, since the text editor posts its change messages and the last key may not
    // have reached `validate` yet.
    validate();
    if (!valid) return;
    // Hidden before the callback, so that a second call from within it stops at the visibility
    // test above.
    setVisible(false);
    const juce::String text = isDateField() ? juce::String::fromUTF8(isoDate.c_str()) : textField.getText().trim();
    if (onApply) onApply(field, text);
}

void TextBubble::dismiss() {
    setVisible(false);
}

juce::Rectangle<float> TextBubble::applyBounds() const {
    return applyButtonBounds(static_cast<float>(getWidth()), static_cast<float>(getHeight()));
}

juce::Rectangle<float> TextBubble::hintBounds() const {
    const auto applyBox = applyBounds();
    // From the left margin to 10 px before the button: 12 + (x - 22) = x - 10.
    return {12.0f, applyBox.getY(), applyBox.getX() - 22.0f, 24.0f};
}

void TextBubble::paint(juce::Graphics& g) {
    const auto& p = currentPalette();
    const auto& catalog = TextCatalog::instance();
    const auto left = juce::Justification::centredLeft;
    const float width = static_cast<float>(getWidth());
    drawBubbleBackground(g, {0.5f, 0.5f, width - 1.0f, static_cast<float>(getHeight()) - 1.0f});
    drawTextInBox(g, catalog.textWith("titleblock.bubble", fieldName), makeUiFont(12.5f, true, 0.0f),
                  {12.0f, 12.0f, width - 24.0f, 18.0f}, left, p.text, 1);

    juce::String hint;
    juce::Colour hintColour = p.textMuted;
    if (!isDateField())
        hint = catalog.text("titleblock.hint");
    else if (!valid) {
        hint = catalog.text("titleblock.dateError");
        hintColour = p.error;
    } else if (textField.getText().trim().isNotEmpty())
        hint = catalog.textWith("titleblock.dateHint", dateFormat);
    else
        hint = catalog.text("titleblock.dateAuto");
    drawTextInBox(g, hint, makeUiFont(11.0f, false, 0.0f), hintBounds(), left, hintColour, 1);
    drawPillButton(g, applyBounds(), catalog.text("value.apply"), true, applyHovered, valid);
}

void TextBubble::resized() {
    textField.setBounds(12, 38, getWidth() - 24, 26);
}

void TextBubble::mouseMove(const juce::MouseEvent& e) {
    trackApplyHover(*this, applyBounds(), e.position, applyHovered);
}

void TextBubble::mouseUp(const juce::MouseEvent& e) {
    // A bad date needs no test here, as `apply` refuses it.
    if (applyBounds().contains(e.position)) apply();
}

}  // namespace ui
