#pragma once

// The keyboard focus of a window that a window manager takes away and gives
// back on each click (openbox does: it focuses the host's top-level window,
// and the framework takes the focus back into the plug-in's own). Message
// thread only.

#include <juce_gui_basics/juce_gui_basics.h>

namespace ui {

// Keeps the keyboard focus where the user put it in `window` through those
// round trips. The framework, once its window has the keyboard back, gives
// it to the component that held it when the window lost it, even when a
// click made meanwhile chose another: a field just opened then showed its
// caret while every key went to the window's root. And a click made while
// the keyboard was away found no focus to keep, so the focus moved off the
// field that had it.
class FocusKeeper : private juce::ComponentListener {
public:
    explicit FocusKeeper(juce::Component& window);
    ~FocusKeeper() override;
    FocusKeeper(const FocusKeeper&) = delete;
    FocusKeeper& operator=(const FocusKeeper&) = delete;

    // After the focus moved within the window (a click, a view taking it):
    // the component now holding it is the one given the keyboard back.
    void keepChoice();

private:
    // The top-level window comes to the front on every press, before the
    // press acts.
    void componentBroughtToFront(juce::Component& component) override;
    void componentParentHierarchyChanged(juce::Component& component) override;
    void followTopLevel();

    juce::Component& window;
    juce::Component::SafePointer<juce::Component> topLevel;
    bool keeping = false;  // while the framework's focus calls come back here
};

// Whether the keyboard focus has left `field` for good: it lies on another
// component, or on none while the field's window has the keyboard. A field
// that ends its entry on losing the focus ends it then only: while its
// window is without the keyboard (another application has it, or a window
// manager passes it through the host's window on a click), the keyboard
// comes back to the field.
bool focusMovedFrom(const juce::Component& field);

}  // namespace ui
