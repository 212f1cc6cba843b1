#pragma once

// The plug-in window. Only the part the views need so far is declared here;
// the window itself (construction, views, synchronisation) fills the class in.

#include "ui/Prefs.h"

// The interface scale for a zoom percentage: 1 below 100 %, at most 1.5.
float zoomFactorFor(int zoomPercent);

class VantrelEditor {
public:
    // The scale of the window and of its content, from the settings' zoom.
    float zoomFactor() const { return zoomFactorFor(prefs.zoom); }

    ui::Prefs prefs;
};
