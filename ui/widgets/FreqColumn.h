#pragma once

// One multi-position switch of a section: its enabled positions as small
// cells, each labelled with the frequency that position gives, the selected
// one lit. A click on a cell sets the switch's host parameter at once (and
// its linked partner's); the column only shows what the editor writes into
// it, so the lit cell moves at the editor's next pass. Message thread only.

#include "ui/widgets/PressTimes.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

class VantrelProcessor;

namespace ui {

class FreqColumn : public juce::Component {
public:
    explicit FreqColumn(VantrelProcessor& processor);

    // The cell of a shown position, empty for any other. The highest
    // position sits at the top of the first column, the lowest at the bottom
    // of the last.
    juce::Rectangle<float> cellBounds(int position) const;
    // The first shown position whose cell holds the point, else -1.
    int positionAt(juce::Point<float> point) const;

    void paint(juce::Graphics& g) override;
    void mouseDown(const juce::MouseEvent& e) override;
    void mouseMove(const juce::MouseEvent& e) override;
    void mouseExit(const juce::MouseEvent& e) override;

    VantrelProcessor& processor;
    juce::String label;
    int slot = -1;            // switch slot 0..4
    int currentPosition = 1;  // the effective position, written by the editor
    int hoveredPosition = -1;
    bool ineffective = false;         // the editor also dims the component when set
    std::vector<int> positions;       // shown, ascending: 1..N without the disabled ones
    std::vector<double> frequencies;  // Hz by position - 1, 0 when none; empty until known
    PressTimes presses;

    // Cell geometry: beyond this many positions the cells fold into two columns.
    static constexpr int rowsPerColumn = 8;
    static constexpr float cellLeft = 6.0f, cellTop = 70.0f;
    static constexpr float cellWidth = 60.0f, cellHeight = 21.0f;
    static constexpr float columnPitch = 72.0f, rowPitch = 25.0f;
};

// A position's frequency as its cell shows it: two or three significant
// digits in Hz, kHz or MHz, the current language's decimal separator and a
// plain space before the unit. Meant for f > 0.
juce::String switchFrequencyText(double hz);

}  // namespace ui
