#pragma once

// Where the X server shows a component. The framework keeps the screen
// position of a window embedded in a host's window, as a plug-in's view is,
// from the last time the view moved inside its parent: it misses the host's
// window being framed under a title bar, placed or moved to another screen
// by the window manager. Message thread only.

#include <juce_gui_basics/juce_gui_basics.h>

#include <optional>

namespace ui {

// The top-left corner of `component` on the screen, in the framework's
// logical pixels, once the server shows it (its window and every window
// that holds it are mapped); none before that, nor without a window.
std::optional<juce::Point<int>> shownScreenPosition(const juce::Component& component);

// Brings the framework's idea of where `component` lies on the screen up to
// the server's, for the menus, dialogs and alerts it places there: for a
// window embedded in another, it reads where the outer window lies only
// when the embedded one moves within it.
void followShownPosition(const juce::Component& component);

}  // namespace ui
