#pragma once

// The About panel: a card centred over the darkened editor with the product,
// version and maker lines and a close button. While shown it covers the whole
// content area, so it also catches clicks outside the card. Message thread only.

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace ui {

class AboutView : public juce::Component {
public:
    AboutView();

    juce::Rectangle<float> cardBounds() const;
    juce::Rectangle<float> closeButtonBounds() const;

    void paint(juce::Graphics& g) override;
    void mouseMove(const juce::MouseEvent& e) override;
    void mouseUp(const juce::MouseEvent& e) override;
    bool keyPressed(const juce::KeyPress& key) override;

    std::function<void()> onClose;  // set by the editor
    int hoveredButton = -1;         // 0 over the close button

    static constexpr float cardWidth = 560.0f;
    static constexpr float cardHeight = 392.0f;
    static constexpr const char* version = "1.0";
    static constexpr const char* revision = "5.9.7";
};

}  // namespace ui
