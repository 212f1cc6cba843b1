#pragma once

// Placeholder of the band across the top of the window: it has only what the
// editor writes and calls, and paints its background. The real bar (logo,
// schematic and source/load menus, gain, memories, meters, main menu)
// replaces this file.

#include "plugin/VantrelProcessor.h"
#include "ui/EditorLayout.h"
#include "ui/Palette.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <functional>

namespace ui {

class TopBar : public juce::Component {
public:
    explicit TopBar(VantrelProcessor& owner) : processor(owner) { setName("TopBar"); }

    // Message thread, every editor tick.
    void setMeters(float leftDb, float rightDb, bool stereo, bool clip) {
        meterDb = {leftDb, rightDb};
        meterStereo = stereo;
        meterClip = clip;
    }

    void paint(juce::Graphics& g) override { g.fillAll(currentPalette().panel); }

    std::function<void(juce::PopupMenu&)> onBuildMenu;
    std::function<void(int)> onMenuResult;
    std::function<void(juce::Rectangle<float>)> onCustomSourceLoad;
    std::function<void()> onToggleStored;
    std::function<void()> onShowAbout;
    bool storedShown = false;
    VantrelProcessor& processor;
    EditorLayout layout;
    std::array<float, 2> meterDb{-100.0f, -100.0f};
    bool meterStereo = true;
    bool meterClip = false;
};

}  // namespace ui
