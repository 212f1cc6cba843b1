#pragma once

// The response panel: the circuit's frequency response from 20 Hz to 20 kHz
// on a logarithmic axis, with the phase, a reference curve (the circuit as
// the schematic gives it) and the curve with the other value mode as layers
// that the legend switches on and off, a choice of dB scale and a cursor
// readout under the mouse. The editor computes the curves and writes them
// into the public members; the view only draws them and reports display
// changes. Message thread only.

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <vector>

namespace ui {

class CurveView : public juce::Component {
public:
    // What is shown; kept in the user settings.
    struct Layers {
        bool curve = true;
        bool reference = true;
        bool phase = false;
        int scaleDb = 12;  // half-span of the dB axis: 6, 12, 18 or 24
        bool other = true;
    };

    // Layer indices: 0 main curve, 1 reference, 2 phase, 3 other value mode.
    struct LegendItem {
        float x, y, width, height;
        int layer;
    };

    // Where the main curve leaves the plot: a stretch of it beyond the top
    // (above) or bottom edge, marked at its middle frequency with its
    // farthest level.
    struct OffChartMark {
        double frequency;
        double level;  // dB
        bool above;
    };

    // One horizontal line of the dB grid; the label is empty where none is written.
    struct GridLine {
        double level;  // dB
        juce::String label;
    };

    CurveView();
    ~CurveView() override;

    // Geometry, from the view's size and the dB scale.
    juce::Rectangle<float> plotArea() const;
    juce::Rectangle<float> scaleButtonBounds() const;
    float xOf(double frequency) const;
    float yOf(double level) const;

    std::vector<LegendItem> legendItems() const;
    // The dB grid, with a level written every text step.
    std::vector<GridLine> levelGrid() const;
    // The degrees that span the dB axis's half-height: 90, 180 or a multiple of 360.
    double phaseScale() const;
    // The phase texts at the written levels (dB positions), when the phase shows.
    std::vector<GridLine> phaseLabels() const;
    // One mark for each stretch of the shown main curve beyond the plot, so
    // that a curve off the chart is not lost; marks too close to the one
    // before on the same edge give way to the farther of the two.
    std::vector<OffChartMark> offChartMarks() const;
    juce::String offChartText(const OffChartMark& mark) const;
    // The main curve's level at a frequency, interpolated in log frequency.
    double levelAt(double frequency) const;
    juce::String cursorReadout(double frequency, double level) const;

    juce::Path curvePath(const std::vector<double>& values, double factor) const;
    static void strokeLayer(juce::Graphics& g, const juce::Path& path, int layer, juce::Colour colour);
    void scaleMenuChosen(int id);
    // Opened again, once, when a double-click's second press closes it (see
    // `MenuOpeningPress`), when `reopenOnSecondClick`.
    void showScaleMenu(bool reopenOnSecondClick);

    void paint(juce::Graphics& g) override;
    void mouseMove(const juce::MouseEvent& e) override;
    void mouseExit(const juce::MouseEvent& e) override;
    void mouseUp(const juce::MouseEvent& e) override;

    std::function<void(const Layers&)> onDisplayChanged;  // after a legend toggle or a scale choice

    // Written by the editor. The four curves share `frequencies` (Hz, ascending).
    std::vector<double> frequencies;
    std::vector<double> magnitudes;  // dB
    std::vector<double> phases;      // degrees, unwrapped
    std::vector<double> referenceMagnitudes;
    bool curveValid = false;
    bool referenceValid = false;
    std::vector<double> otherMagnitudes;
    bool otherValid = false;
    bool otherIsExact = false;  // the other curve uses exact values, the main one series values

    Layers layers;
    double cursorFrequency = 0.0;  // Hz under the mouse; 0: no cursor

private:
    bool layerShown(int layer) const;
    bool& layerFlag(int layer);
    juce::String legendText(int layer) const;
};

}  // namespace ui
