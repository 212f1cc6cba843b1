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

    // An empty box stands for "nothing here": it never widens the other one,
    // even when it lies far away (the box of a single point, for instance).
    Box unite(const Box& other) const {
        if (isEmpty()) return other;
        if (other.isEmpty()) return *this;
        return {minX < other.minX ? minX : other.minX, minY < other.minY ? minY : other.minY,
                maxX > other.maxX ? maxX : other.maxX, maxY > other.maxY ? maxY : other.maxY};
    }

    friend bool operator==(const Box&, const Box&) = default;
};

}  // namespace vntl
