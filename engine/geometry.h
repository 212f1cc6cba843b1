#pragma once

// Plain 2-D geometry shared by the schematic model and its drawing.
// Coordinates are drawing grid units: x grows to the right, y downwards.

namespace vntl {

struct Vec2 {
    double x = 0.0;
    double y = 0.0;

    friend bool operator==(const Vec2&, const Vec2&) = default;
};

// Axis-aligned box. Empty when it has no width or no height.
struct Box {
    double minX = 0.0;
    double minY = 0.0;
    double maxX = 0.0;
    double maxY = 0.0;

    bool isEmpty() const { return maxX <= minX || maxY <= minY; }

    friend bool operator==(const Box&, const Box&) = default;
};

}  // namespace vntl
