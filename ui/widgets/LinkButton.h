#pragma once

// The small pill between two linked switch columns of a section: a click
// links or unlinks them through an undoable edit of the Setup; linking also
// brings the follower to the leader's position. It shows the state the
// editor writes into `linked`. Message thread only.

#include <juce_gui_basics/juce_gui_basics.h>

class VantrelProcessor;

namespace ui {

class LinkButton : public juce::Component {
public:
    explicit LinkButton(VantrelProcessor& processor);

    void paint(juce::Graphics& g) override;
    void mouseUp(const juce::MouseEvent& e) override;

    VantrelProcessor& processor;
    int linkIndex = -1;  // into the schematic's switch links
    bool linked = true;  // written by the editor from the Setup

    static constexpr int width = 52, height = 18;
};

}  // namespace ui
