#pragma once

// The geometric check of a description's drawing, run by the description
// reader once everything else has been read.

#include "engine/model/schematic.h"

#include <string>

namespace vntl {

// Completes the position of every point left to the symbols (the first pin
// that falls on it places it; `hasPosition` keeps saying whether the
// description placed it) and checks that the drawing is clean. Returns an
// empty text when it is, else the French message of the first fault. A
// schematic without a drawing is left as it is.
std::string checkDrawing(Schematic& schematic);

}  // namespace vntl
