#pragma once

// The main menu behind the top bar's menu button: its items, ids, enabling
// and ticks. The editor fills it each time it opens (so it shows the state of
// that moment) and acts on the id chosen (MainMenu.cpp). Message thread only.

#include "plugin/VantrelProcessor.h"
#include "ui/settings/Prefs.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>

namespace ui {

// The ids of the main menu's items.
enum MainMenuId : int {
    menuOpenProject = 1001,
    menuSaveProject = 1002,
    menuSaveProjectAs = 1003,
    menuDossier = 1004,
    menuAdoptSeries = 900,
    menuResetCircuit = 800,
    menuRenumber = 810,
    menuCopyAToB = 300,
    menuCopyBToA = 301,
    menuViewControls = 1201,  // + 0, 1, 2: the three panels
    menuPreferences = 1100,
    menuAbout = 400,
};

// What enables or ticks the menu's items.
struct MainMenuState {
    bool offSeries = false;                        // some value lies off its series: adopting them changes something
    bool circuitEdited = false;                    // resetting the circuit changes something
    bool renumberable = false;                     // renumbering changes some reference
    std::array<bool, 3> shown{true, true, false};  // controls, response, schematic panels
};

// Reads the processor's state as copies, each in its own short hold of its
// lock, and works on them after the lock is released.
MainMenuState mainMenuState(const VantrelProcessor& processor, const Prefs& prefs);

void fillMainMenu(juce::PopupMenu& menu, const MainMenuState& state);

// Whether the file choosers open the desktop's own dialog where it has one
// (on Linux zenity's or kdialog's, in a process of their own), as users
// expect; otherwise the framework's dialog, in the window's process. Only
// the window tests turn it off: they answer the dialog in their own
// process, and must not depend on which dialog programs the machine has.
// Message thread.
extern bool desktopFileDialogs;

}  // namespace ui
