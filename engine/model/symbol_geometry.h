#pragma once

// Where a drawn symbol's pins lie and which box its body occupies, shared by
// the layout, the drawing check, reference renumbering and the hit test.
// A symbol is drawn in its own local frame (pin 1 at the origin, the body
// along +x), then mirrored, rotated and moved to its place.

#include "engine/model/geometry.h"
#include "engine/model/schematic.h"

#include <vector>

namespace vntl {

// The symbol size every caller passes (the drawing's default).
constexpr double defaultSymbolSize = 1.3;

struct SymbolGeometry {
    // Resistor, capacitor, inductor: pin 1, pin 2. Potentiometer: pin 1,
    // wiper, pin 3. Switch: the common, then one point per position (with or
    // without a contact).
    std::vector<Vec2> pins;
    Box box;  // the body, not the pins; a switch's contacts grown by 0.45
};

// A local point of the symbol in drawing coordinates: mirror (x -> -x), then
// rotation (0, 90, 180, 270; anything else counts as 0), then the symbol's place.
Vec2 symbolPoint(const DrawingSymbol& symbol, double x, double y);

// The drawing-space box of two local corners.
Box symbolBox(const DrawingSymbol& symbol, double x1, double y1, double x2, double y2);

// `symbolIndex` must be a valid index into schematic.symbols.
SymbolGeometry symbolGeometry(const Schematic& schematic, int symbolIndex, double size);

// Appends nine points of a half circle of radius r from local x = start to
// start + 2r, bulging towards negative local y.
void arcPoints(std::vector<Vec2>& out, const DrawingSymbol& symbol, double start, double radius);

// The wire's from-point, its bends, its to-point; repeated points are kept.
std::vector<Vec2> wirePath(const Schematic& schematic, const Wire& wire);

// For a potentiometer whose wiper sits on an end's point: 2 (pin 3's point,
// checked first) or 0 (pin 1's); -1 otherwise and for every other kind.
int wiperTiedEnd(const Component& component);

}  // namespace vntl
