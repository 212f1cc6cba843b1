#pragma once

// The thin grip between the response panel and the schematic panel; dragging
// it shares the height between them. Message thread only.

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace ui {

class Splitter : public juce::Component {
public:
    Splitter();

    void paint(juce::Graphics& g) override;
    void mouseDown(const juce::MouseEvent& e) override;
    void mouseDrag(const juce::MouseEvent& e) override;
    void mouseUp(const juce::MouseEvent& e) override;
    void mouseEnter(const juce::MouseEvent& e) override;
    void mouseExit(const juce::MouseEvent& e) override;

    // The y, in the parent's coordinates, that the grip's centre would have if
    // the point grabbed stayed under the pointer.
    std::function<void(float)> onDrag;
    std::function<void()> onDragEnd;
    float grabY = 0.0f;  // y of the press inside the splitter
};

}  // namespace ui
