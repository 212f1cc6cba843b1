#pragma once

// The popup in which one text of the schematic's title block is edited:
// title, description, author, company, site, revision, or one of the two
// dates. A date is typed in the order of the language's date format, checked
// to exist, and handed on as YYYY-MM-DD; an empty date is allowed (the
// dossier fills it in). A child of the editor's content, hidden until opened.
// Message thread only.

#include "engine/documents/title_block.h"
#include "text/TextCatalog.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <optional>
#include <string>

namespace ui {

// A typed date read in the pattern's field order: "YYYY-MM-DD", "" for an
// empty text, nothing when it cannot be read or does not exist. Groups of
// digits are separated by spaces, "/", "." or "-"; a year of one or two
// digits is in the 2000s.
std::optional<std::string> readTypedDate(const juce::String& typed, const DateFormatPattern& order);

class TextBubble : public juce::Component {
public:
    TextBubble();

    // Opens the bubble on a field (0 title ... 5 revision, 6 created,
    // 7 revised) of `block` below `area`, or above it near the bottom (in the
    // parent's coordinates): sets the field's name and length limit, shows
    // its whole text (a date in the language's order), places, shows and
    // focuses it.
    void open(int titleBlockField, const vntl::TitleBlock& block, juce::Rectangle<float> area);

    // Below `area`, the cell it edits, or above it near the bottom, within
    // `frame` (at opening the parent less its margin): at opening, and again
    // whenever the window's layout or the drawing moves that cell.
    void place(juce::Rectangle<float> area, juce::Rectangle<float> frame);
    void validate();
    // Hands the text on; the stored text as it was when the field still
    // shows what the bubble opened on.
    void apply();
    // Hides the bubble without storing anything: Escape, or a click outside it.
    void dismiss();

    bool isDateField() const { return field == 6 || field == 7; }
    // The most characters typing may bring the field's text to; a longer
    // stored text is shown and kept whole.
    static int maxLength(int titleBlockField);

    juce::Rectangle<float> applyBounds() const;
    juce::Rectangle<float> hintBounds() const;

    void paint(juce::Graphics& g) override;
    void resized() override;
    void mouseMove(const juce::MouseEvent& e) override;
    void mouseUp(const juce::MouseEvent& e) override;

    std::function<void(int field, const juce::String& text)> onApply;
    juce::TextEditor textField;
    juce::String fieldName;  // as shown in the title
    int field = -1;
    bool applyHovered = false;
    bool valid = true;
    std::string isoDate;  // the date read, YYYY-MM-DD, or empty
    // The date order of the language the bubble opened in: what is typed was
    // typed in it, should another window change the language meanwhile.
    juce::String dateFormat;
    juce::String openedStored;  // the stored text the bubble opened on
    juce::String openedText;    // what the field showed then

    static constexpr int bubbleWidth = 420;
    static constexpr int bubbleHeight = 118;
};

}  // namespace ui
