#pragma once

// The popup in which one part of the schematic is edited: its value, and the
// taper of a potentiometer or the winding resistance of an inductor. While
// the user types it says what it understood or why it cannot use it, offers
// the nearest values of the part's preferred series, and hands a Setup with
// the typed value to `onPreview` so that the editor can let it be heard and
// seen before anything is applied. A child of the editor's content, hidden
// until opened. Message thread only.

#include "engine/model/schematic.h"
#include "engine/model/series.h"
#include "engine/model/setup.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

namespace ui {

// The series values the bubble offers for a value: the nearest, and beside
// it the next lower and higher ones, so that each appears once (4712 ohms
// offers 4k3, 4k7 and 5k1, not 4k7 twice). Within the range, as the
// engine's neighbours are.
vntl::SeriesNeighbours offeredNeighbours(double value, vntl::PreferredSeries series, vntl::ValueRange range);

class ValueBubble : public juce::Component {
public:
    ValueBubble();

    // Opens the bubble on a component of `schematic`, as `setup` holds it,
    // with the user's series, beside `area` (the clicked value, in the
    // parent's coordinates): fills the fields, sizes, places, shows and
    // focuses it. The editor first ends any other bubble's preview.
    void open(std::shared_ptr<const vntl::Schematic> shownSchematic, const vntl::Setup& currentSetup,
              int componentIndex, const vntl::SeriesChoice& series, juce::Rectangle<float> area);

    // Beside `area`, the value it edits, within `frame` (at opening the
    // parent less its margin): at opening, and again whenever the window's
    // layout or the drawing moves that value.
    void place(juce::Rectangle<float> area, juce::Rectangle<float> frame);
    // Writes the value's compact text into the value field, quietly, and reads it back.
    void setValueText(double newValue, vntl::Taper newTaper);
    void updateFromText();
    void apply();
    // Hides the bubble and hands the value on, unless the part already holds it.
    void applyValue(double applied);
    // Hands `onPreview` the opened Setup with this value; it lives for the call only.
    void preview(double previewValue, vntl::Taper previewTaper, double previewDcr);
    // Hides the bubble and ends its preview: Escape, or a click outside it.
    void dismiss();

    // The series the part is offered in: the user's for resistors, capacitors
    // and inductors, the usual values for potentiometers.
    vntl::PreferredSeries bubbleSeries() const;
    bool hasSeriesRow() const;
    static int heightFor(vntl::ComponentKind componentKind, vntl::PreferredSeries series);

    // Geometry in bubble coordinates: neighbour i (0 lower, 1 nearest,
    // 2 higher), taper button j (0 lin, 1 log, 2 revlog).
    static juce::Rectangle<float> neighbourBounds(int i);
    static juce::Rectangle<float> taperBounds(int j);
    juce::Rectangle<float> applyBounds() const;
    juce::Rectangle<float> revertBounds() const;
    // 1..3 a neighbour, 11..13 a taper, 20 revert, 21 apply, 0 elsewhere.
    int zoneAt(juce::Point<float> point) const;

    void paint(juce::Graphics& g) override;
    void resized() override;
    void mouseMove(const juce::MouseEvent& e) override;
    void mouseExit(const juce::MouseEvent& e) override;
    void mouseUp(const juce::MouseEvent& e) override;
    void mouseWheelMove(const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel) override;

    std::function<void(int component, double value, vntl::Taper taper, double dcr)> onApply;
    std::function<void(int component)> onRevert;
    std::function<void(const vntl::Setup*)> onPreview;  // null ends the preview

    // Shared with the editor, so that the schematic outlives an open bubble
    // even when the editor switches schematics.
    std::shared_ptr<const vntl::Schematic> schematic;
    vntl::Setup setup;  // copied from the processor at opening
    int component = -1;
    vntl::ComponentKind kind = vntl::ComponentKind::Resistor;
    vntl::PreferredSeries resistorSeries = vntl::PreferredSeries::E24;
    vntl::PreferredSeries capacitorSeries = vntl::PreferredSeries::E12;
    vntl::PreferredSeries inductorSeries = vntl::PreferredSeries::Free;
    juce::TextEditor valueField, dcrField;
    // The last reading without error.
    double value = 0.0;
    double dcr = 0.0;
    vntl::Taper taper = vntl::Taper::Lin;
    bool valid = false;     // the typed texts can be applied
    bool hasError = false;  // resultText is an error message
    juce::String resultText;
    vntl::SeriesNeighbours neighbours;
    int hoveredZone = 0;
    bool updating = false;  // set while the bubble writes its own fields
    float wheelSum = 0.0f;  // wheel movement not yet turned into a step

    static constexpr int bubbleWidth = 330;
    // Wheel movement that makes one series step: a notch of most mice
    // reports more, a touchpad reports many smaller movements.
    static constexpr float wheelThreshold = 0.08f;

private:
    // The value the opened Setup holds for the component.
    double setupValue() const;
    bool offered(int neighbour) const;
    double neighbourValue(int neighbour) const;
};

}  // namespace ui
