#pragma once

// The editor's bottom-right corner: dragging it resizes the window within the
// editor's size limits. Three short diagonal strokes. Message thread only.

#include <juce_gui_basics/juce_gui_basics.h>

namespace ui {

class ResizeGrip : public juce::ResizableCornerComponent {
public:
    using juce::ResizableCornerComponent::ResizableCornerComponent;

    void paint(juce::Graphics& g) override;
};

}  // namespace ui
