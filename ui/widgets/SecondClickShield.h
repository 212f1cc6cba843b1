#pragma once

// A double-click on the button of a question, a message or a dialog (windows
// of their own) answers it with its first click; its second lands on the
// window below, and the framework counts it there as a first click, since it
// was made on another window. The shield lies where that second click comes,
// for a double-click's time, and takes it: it acts on nothing below. Message
// thread only.

#include <juce_gui_basics/juce_gui_basics.h>

namespace ui {

class SecondClickShield : public juce::Component {
public:
    SecondClickShield();

    // Once a window of the process has closed over the shield's parent: when
    // a press closed it, that press's second click is taken.
    void raiseAfterPress();

    bool hitTest(int x, int y) override;

private:
    juce::Time until;
};

}  // namespace ui
