#pragma once

// The picture tool's table of views. Each entry makes one view, ready to
// paint, for the current palette and memory; the tool renders it at every
// palette, memory and scale. A new view is one more entry in views.cpp.

#include "plugin/VantrelProcessor.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>
#include <vector>

namespace pictures {

// What a view may need: a live processor (parameters, schematic, session)
// and the look and feel the editor would install.
struct Context {
    VantrelProcessor& processor;
    juce::LookAndFeel& lookAndFeel;
};

// What the view is drawn over in the editor.
enum class Backdrop { None, Window, Panel };

struct View {
    const char* name;
    int width;
    int height;
    Backdrop backdrop;
    std::function<std::unique_ptr<juce::Component>(Context&)> make;
};

const std::vector<View>& views();

}  // namespace pictures
