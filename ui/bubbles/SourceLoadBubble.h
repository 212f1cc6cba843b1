#pragma once

// The popup in which free values are typed for the impedance that drives the
// simulated network (the source) and the one it drives (the load), when none
// of the top bar's presets suits. It checks both entries as they are typed,
// says what is wrong with the first bad one, and hands every readable pair to
// `onPreview` so that the editor can let it be heard before it is applied. A
// child of the editor's content, hidden until opened. Message thread only.

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace ui {

class SourceLoadBubble : public juce::Component {
public:
    SourceLoadBubble();

    // Opens the bubble on the current source and load (ohms; an infinite
    // load is no load) below `area`, in the parent's coordinates: fills
    // the fields, places, shows and focuses it.
    void open(double sourceOhms, double loadOhms, juce::Rectangle<float> area);

    // Below `area`, the box it was opened from, within the parent: at
    // opening, and again whenever the window's layout moves that box.
    void place(juce::Rectangle<float> area);
    void updateFromText();
    void apply();
    // Hides the bubble and ends its preview: Escape, or a click outside it.
    void dismiss();

    juce::Rectangle<float> applyBounds() const;

    void paint(juce::Graphics& g) override;
    void resized() override;
    void mouseMove(const juce::MouseEvent& e) override;
    void mouseUp(const juce::MouseEvent& e) override;

    std::function<void(double sourceOhms, double loadOhms)> onApply;
    // Both given: preview the pair; both null: end the preview.
    std::function<void(const double* sourceOhms, const double* loadOhms)> onPreview;
    juce::TextEditor sourceField, loadField;
    // The last pair read without error.
    double source = 0.0;
    double load = 0.0;
    bool valid = false;
    bool applyHovered = false;
    // The pair the bubble was opened on.
    double openedSource = 0.0;
    double openedLoad = 0.0;
    juce::String errorText;  // under the fields; empty when none

    static constexpr int bubbleWidth = 330;
    static constexpr int bubbleHeight = 172;
    static constexpr double sourceMax = 10000.0;
    static constexpr double loadMin = 500.0;
    static constexpr double loadMax = 1.0e12;
};

}  // namespace ui
