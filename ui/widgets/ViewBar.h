#pragma once

// The strip along the bottom of the window: one tab per panel (controls,
// response curve, schematic). A click asks the editor to show or hide that
// panel; the editor writes the new states back into `shown`. Message thread only.

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <functional>

namespace ui {

class ViewBar : public juce::Component {
public:
    ViewBar();

    // Tab 0..2, measured anew at each call from the current language's texts.
    juce::Rectangle<float> tabBounds(int index) const;

    void paint(juce::Graphics& g) override;
    void mouseMove(const juce::MouseEvent& e) override;
    void mouseExit(const juce::MouseEvent& e) override;
    void mouseUp(const juce::MouseEvent& e) override;

    std::function<void(int)> onTabClicked;  // 0 controls, 1 response, 2 schematic
    std::array<bool, 3> shown{true, true, false};
    int hoveredTab = -1;

private:
    int tabAt(juce::Point<float> point) const;
};

}  // namespace ui
