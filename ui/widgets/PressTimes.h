#pragma once

// The framework counts a click as the second of a double-click by time and
// place alone, whatever component took the first: a double-click on a
// bubble's button that the first click closes brings its second click to
// what lay below. A component that keeps its own press times tells whether
// a double-click began on it. Message thread only.

#include <juce_gui_basics/juce_gui_basics.h>

namespace ui {

class PressTimes {
public:
    // From the component's mouseDown, before anything else reads the press.
    void pressed(const juce::MouseEvent& e) {
        previous = last;
        last = e.mouseDownTime;
    }
    // Whether `e`, of the press last recorded, is the second (or later) click
    // of a double-click whose click before was pressed on this component too.
    bool continuesHere(const juce::MouseEvent& e) const {
        const auto window = juce::RelativeTime::milliseconds(juce::MouseEvent::getDoubleClickTimeout());
        return e.getNumberOfClicks() > 1 && e.mouseDownTime - previous < window;
    }
    // The second (or later) click of a double-click begun elsewhere.
    bool beganElsewhere(const juce::MouseEvent& e) const { return e.getNumberOfClicks() > 1 && !continuesHere(e); }

private:
    juce::Time last, previous;
};

}  // namespace ui
