#pragma once

// The editor's geometry as one pure function of the sections and controls,
// the logical window size, the panels shown and a few measured text widths:
// every rectangle of the top bar, the sections with their knobs, switch
// columns and link buttons, the snapshots, response and schematic panels, the
// splitter and the view bar, and the window's minimum size. All lengths are
// logical pixels (the window is this times the zoom factor). Message thread.

#include "engine/model/schematic.h"
#include "engine/model/setup.h"

#include <juce_graphics/juce_graphics.h>

#include <optional>
#include <vector>

// One control of a section.
struct SectionControl {
    int control = -1;  // index in the schematic's control list
    bool isSwitch = false;
    int slot = -1;               // knob slot or switch slot
    std::vector<int> positions;  // switch positions shown, 1-based, ascending; empty for a knob
    int link = -1;               // switch link shared with the next control of the section; -1 none
};

struct SectionInfo {
    juce::String name;
    std::vector<SectionControl> controls;
};

struct LayoutInput {
    std::vector<SectionInfo> sections;
    float width = 1280.0f;  // logical size
    float height = 800.0f;
    bool showControls = true;
    bool showResponse = true;
    bool showSchematic = false;
    float schematicShare = 0.45f;  // of the height the two panels share
    // Measured text widths: the product line, the compensate button's text,
    // the gain label and the snapshots toggle's text.
    float titleWidth = 190.0f;
    float compensateWidth = 60.0f;
    float gainLabelWidth = 28.0f;
    bool showStored = false;
    float storedToggleWidth = 60.0f;
};

using LayoutRect = juce::Rectangle<float>;

// In the coordinates of the editor's content.
struct SectionLayout {
    LayoutRect area;
    std::vector<LayoutRect> items;  // one per control, in control order
    std::vector<LayoutRect> links;  // one per link button, in order
};

struct EditorLayout {
    bool compact = false;  // logical width below 1200: no gain track
    // Top bar.
    LayoutRect logo, makerLine, bar, titleLine, schematicName, sourceLoad, gainLabel, gainTrack, gainValue, compensate,
        memories, meters, clip, menuButton, storedToggle;
    LayoutRect storedPanel;  // empty when not shown
    std::vector<SectionLayout> sections;
    float sectionHeight = 0.0f;
    LayoutRect response, splitter, schematic, viewBar;  // empty when not shown
    float minWidth = 1024.0f;
    float minHeight = 0.0f;
    // The least a screen too small for the minimum may squeeze the window
    // to, every part still on it: the sections without the snapshots panel
    // beside them (its switch stays in reach), the top bar with the
    // schematic's name, each panel shown at its smallest.
    float fitWidth = 0.0f;
    float fitHeight = 0.0f;
    float panelsTop = 0.0f;
    float freeHeight = 0.0f;  // height left for the panels
};

// The schematic's controls grouped into sections, with the switch positions
// the Setup leaves enabled and the links between neighbouring switches.
std::vector<SectionInfo> buildSectionList(const vntl::Schematic& schematic, const vntl::Setup& setup);

// Pure; allocates only its result.
EditorLayout computeEditorLayout(const LayoutInput& input);

// The window's minimum size in pixels at scale `z`: the layout's minimum,
// or, when the screen leaves less `room` than that from the window's
// top-left corner (right and bottom margins taken off), that room, though
// never below the layout's fitting size. No room known: the minimum.
juce::Point<int> minimumWithinRoom(const EditorLayout& layout, float z, std::optional<juce::Point<int>> room);
