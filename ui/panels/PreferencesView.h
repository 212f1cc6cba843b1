#pragma once

// The preferences panel: laid over the whole editor, which it dims, with a
// card of option chips (language, palette, zoom, the resistor, capacitor and
// inductor series), the user's author, company and contact texts, and a
// close button. It works on its own copy of the settings and reports every
// real change through onApply; the editor applies and stores them. Message
// thread only.

#include "ui/settings/Prefs.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <vector>

namespace ui {

class PreferencesView : public juce::Component {
public:
    // One option of a chip row: row 0 language, 1 palette, 2 zoom,
    // 3 resistors, 4 capacitors, 5 inductors; `index` within the row.
    struct Chip {
        int row = 0;
        int index = 0;
        juce::Rectangle<float> bounds;
        juce::String text;
        bool selected = false;
    };

    PreferencesView();
    ~PreferencesView() override;

    std::function<void(const Prefs&)> onApply;  // each is called only when set
    std::function<void()> onClose;
    // The user confirmed what a text field holds: the keyboard focus left it
    // (Return, Tab or a click elsewhere). Closing the panel confirms too.
    std::function<void()> onUserFieldsConfirmed;
    Prefs prefs;  // the editor puts its settings here each time it opens the panel
    juce::TextEditor authorField, companyField, contactField;
    int hoveredRow = -1;
    int hoveredChip = -1;
    bool closeHovered = false;

    // Measured anew at each call from the catalogue's texts and `prefs`, so
    // the chips follow a change of language at once.
    std::vector<Chip> chips() const;
    juce::Rectangle<float> panelBounds() const;
    juce::Rectangle<float> closeButtonBounds() const;
    // The top of row 0..9: six chip rows, the user title, three text fields.
    float rowTop(int row) const;

    // Takes the trimmed texts of the three fields; reports a change.
    void commitUserFields();
    // The user is typing in one of the three fields: what they hold is not
    // final until the keyboard focus leaves them or the panel closes.
    bool typingUserField() const;
    // Gives the fields the panel's look in the current palette and the texts
    // of `prefs`, without a change notification. Called when the panel opens.
    void dressUserFields();

    void mouseMove(const juce::MouseEvent& e) override;
    void mouseUp(const juce::MouseEvent& e) override;
    void paint(juce::Graphics& g) override;
    bool keyPressed(const juce::KeyPress& key) override;
    void resized() override;

    static constexpr float panelWidth = 560.0f;
    static constexpr float panelHeight = 502.0f;

private:
    // Takes the settings and reports them when they differ; true then.
    bool apply(const Prefs& changed);
};

}  // namespace ui
