/*
 * Turns a zoom percentage into a scale: 125 gives 1.25.
 */
#include "ui/VantrelEditor.h"

#include <algorithm>

float zoomFactorFor(int zoomPercent) {
    if (zoomPercent < 100) return 1.0f;
    return static_cast<float>(std::min(zoomPercent, 150)) / 100.0f;
}
