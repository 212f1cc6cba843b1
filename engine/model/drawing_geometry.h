#pragma once

// Small geometric and text helpers shared by the drawing, its checks and the
// hit test. Coordinates are drawing grid units (x to the right, y downwards).
// The grid is whole numbers, so 1e-9 is "the same place" throughout.

#include "engine/model/geometry.h"

#include <string>
#include <vector>

namespace vntl {

// Estimated width of a text, made without its fonts: 0.6 × size per column
// (characterColumns in text_clusters.h: two for an East Asian wide
// character, none for a mark that sits over its letter, a joiner or a
// selector, one for any other and for a stray byte).
double textWidth(const std::string& text, double size);

// Component-wise extent of the points; an empty list gives the inverted box
// (1e300, 1e300, -1e300, -1e300), which any union replaces.
Box boundingBox(const std::vector<Vec2>& points);

// The text cut into its UTF-8 characters; a stray byte is one character and a
// truncated last character keeps the bytes that remain.
std::vector<std::string> splitUtf8(const std::string& text);

// The text cut into what a reader sees as one character: each character of
// splitUtf8 with the marks, joiners and selectors that follow it (never
// after a line break), as text_clusters.h groups them.
std::vector<std::string> splitClusters(const std::string& text);

// The columns of a piece of text as textWidth counts them.
int textColumns(const std::string& text);

// The byte offset just after the cluster of splitClusters that starts at
// byte `start` (within the text), with its columns.
std::size_t clusterEndAt(const std::string& text, std::size_t start, int& columns);

// The text when its estimated width fits in `width`; otherwise its head, cut
// between clusters, followed by "…" (or the ellipsis alone, or nothing, as
// room allows), with `cut` set.
std::string fitText(const std::string& text, double size, double width, bool& cut);

bool samePoint(Vec2 a, Vec2 b);

// For an axis-parallel segment a-b, ends included.
bool pointOnSegment(Vec2 p, Vec2 a, Vec2 b);

// Two horizontal (or two vertical) segments on one line sharing more than a
// touching end.
bool segmentsOverlap(Vec2 a1, Vec2 a2, Vec2 b1, Vec2 b2);

// The segment runs through the box (edges included) over more than a single
// point.
bool segmentHitsBox(Vec2 a, Vec2 b, const Box& box);

// "(x, y)" with six significant digits and a decimal point, whatever the locale.
std::string formatPoint(Vec2 p);

}  // namespace vntl
