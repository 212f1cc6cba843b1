#pragma once

// Gives the framework's own widgets (popup menus, alert windows, text buttons
// and text editors) the editor's palette and typefaces. The views draw
// themselves and do not go through it. The colour ids are copied from the
// palette by applyPalette, which the editor calls again whenever the palette
// or the memory changes; everything else reads the current palette per call.

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

namespace ui {

class VantrelLookAndFeel : public juce::LookAndFeel_V4 {
public:
    VantrelLookAndFeel();
    ~VantrelLookAndFeel() override;

    void applyPalette();

    // Closes the alerts still open, as their Cancel would: called by the
    // window that opened them as it closes.
    void closeAlerts();

    // The framework makes an alert with its associated component's look and
    // feel but leaves the window (a desktop window, without a parent) on the
    // default one: the alert is given this one, and handed back to the
    // default if it outlives this one.
    juce::AlertWindow* createAlertWindow(const juce::String& title, const juce::String& message,
                                         const juce::String& button1, const juce::String& button2,
                                         const juce::String& button3, juce::MessageBoxIconType iconType, int numButtons,
                                         juce::Component* associatedComponent) override;

    juce::Font getTextButtonFont(juce::TextButton&, int buttonHeight) override;

    // The framework's box, with its icon kept inside the column the window
    // leaves for it: the framework's own icon is larger and runs under the
    // message.
    void drawAlertBox(juce::Graphics& g, juce::AlertWindow& alert, const juce::Rectangle<int>& textArea,
                      juce::TextLayout& textLayout) override;
    juce::Font getAlertWindowTitleFont() override;
    juce::Font getAlertWindowMessageFont() override;
    juce::Font getAlertWindowFont() override;

    void drawPopupMenuBackground(juce::Graphics& g, int width, int height) override;
    void drawPopupMenuItem(juce::Graphics& g, const juce::Rectangle<int>& area, bool isSeparator, bool isActive,
                           bool isHighlighted, bool isTicked, bool hasSubMenu, const juce::String& text,
                           const juce::String& shortcutKeyText, const juce::Drawable* icon,
                           const juce::Colour* textColour) override;
    juce::Font getPopupMenuFont() override;
    void getIdealPopupMenuItemSize(const juce::String& text, bool isSeparator, int standardMenuItemHeight,
                                   int& idealWidth, int& idealHeight) override;
    int getPopupMenuBorderSize() override;

private:
    std::vector<juce::Component::SafePointer<juce::AlertWindow>> alerts;
};

}  // namespace ui
