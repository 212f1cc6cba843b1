#pragma once

// Placeholder of the section panels: a section holds its knobs and switch
// columns, and link buttons join linked columns. Only what the editor builds,
// writes and lays out is here; the columns and buttons draw next to nothing.
// The real panel, columns and buttons replace this file.

#include "plugin/VantrelProcessor.h"
#include "ui/DrawingHelpers.h"
#include "ui/Knob.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <utility>
#include <vector>

namespace ui {

// One multi-position switch, bound to "switch1".."switch5".
class FreqColumn : public juce::Component {
public:
    explicit FreqColumn(VantrelProcessor& owner) : processor(owner) {}

    VantrelProcessor& processor;
    juce::String label;
    int slot = 0;
    int currentPosition = 1;
    int hoveredPosition = -1;
    bool ineffective = false;
    std::vector<int> positions;       // shown, ascending
    std::vector<double> frequencies;  // Hz by position - 1; empty until computed
};

// Toggles one switch link between two neighbouring columns.
class LinkButton : public juce::Component {
public:
    LinkButton(VantrelProcessor& owner, int link) : processor(owner), linkIndex(link) {}

    VantrelProcessor& processor;
    int linkIndex = -1;
    bool linked = true;
};

class SectionView : public juce::Component {
public:
    void paint(juce::Graphics& g) override { drawPanel(g, getLocalBounds().toFloat()); }

    std::vector<Knob*> knobs;
    std::vector<FreqColumn*> columns;
    std::vector<LinkButton*> linkButtons;
    std::vector<std::pair<FreqColumn*, FreqColumn*>> linkedColumns;
    juce::String title;
    juce::OwnedArray<juce::Component> children;
    std::vector<juce::Component*> layoutOrder;
};

}  // namespace ui
