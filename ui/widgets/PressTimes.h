#pragma once

// The framework counts a click as the second of a double-click by time and
// place alone, whatever component took the first: a double-click on a
// bubble's button that the first click closes brings its second click to
// what lay below. A component that keeps its own press times tells whether
// a double-click began on it. Message thread only.

#include <juce_gui_basics/juce_gui_basics.h>

namespace ui {

// How far, in pixels each way, the framework lets a mouse's second press of
// a double-click stray from its first.
constexpr float secondClickTolerance = 8.0f;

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

// The press that opened a menu, noted as the menu opens. The second press of
// a double-click on the menu's button closes the menu the first opened (the
// framework takes it for a press outside the menu): a menu closed so is
// opened again, once. Message thread only.
class MenuOpeningPress {
public:
    MenuOpeningPress() {
        const auto& mouse = juce::Desktop::getInstance().getMainMouseSource();
        at = mouse.getLastMouseDownTime();
        where = mouse.getLastMouseDownPosition();
    }
    // Whether the last press, which closed the menu, was the second click of
    // a double-click begun by the press that opened it.
    bool closedBySecondClick() const {
        const auto& mouse = juce::Desktop::getInstance().getMainMouseSource();
        const auto pressed = mouse.getLastMouseDownTime();
        const auto offset = mouse.getLastMouseDownPosition() - where;
        return pressed > at &&
               pressed - at < juce::RelativeTime::milliseconds(juce::MouseEvent::getDoubleClickTimeout()) &&
               std::abs(offset.x) < secondClickTolerance && std::abs(offset.y) < secondClickTolerance;
    }

private:
    juce::Time at;
    juce::Point<float> where;
};

}  // namespace ui
