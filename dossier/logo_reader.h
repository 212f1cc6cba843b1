#pragma once

// The maker's logo for the dossier's cover, read from its SVG text without an
// SVG library. What the cover can draw exactly is read: filled and stroked
// outlines (path, rect, circle, ellipse, line, polyline, polygon) in flat
// colours, in their groups, with their transforms, fill rules, opacities
// and clip paths of one outline. A logo using anything else (text, images,
// gradients, patterns, masks, filters, markers, dashes, style sheets,
// references to other elements…) is refused with the reason, and the cover
// is drawn without it: a logo is drawn as it is, or not at all.

#include "engine/documents/read_file.h"

#include <cstddef>
#include <string>
#include <vector>

namespace vntl {

struct LogoSegment {
    char kind = 'M';  // 'M' move to, 'L' line to, 'C' cubic Bézier to, 'Z' close the subpath
    double x1 = 0.0;  // M, L: the point; C: the first control point
    double y1 = 0.0;
    double x2 = 0.0;  // C: the second control point
    double y2 = 0.0;
    double x3 = 0.0;  // C: the end point
    double y3 = 0.0;
};

// SVG's matrix(a b c d e f): a point (x, y) goes to (a x + c y + e, b x + d y + f).
struct LogoMatrix {
    double a = 1.0, b = 0.0, c = 0.0, d = 1.0, e = 0.0, f = 0.0;

    // This map applied after `inner`.
    LogoMatrix after(const LogoMatrix& inner) const;
    void apply(double x, double y, double& outX, double& outY) const;
};

enum class PathRead {
    read,
    unreadable,      // not read to its end, or drawing before a move
    overflowingArc,  // an arc whose numbers overflow, which has no curve to draw
    tooLong,         // more segments than asked for at most
};

// Path data into segments with absolute points: M, L, H, V, C, S, Q, T, A
// and Z, in either case (quadratic curves and arcs become cubic curves),
// read no further than `mostSegments`.
PathRead readPathData(const std::string& data, std::vector<LogoSegment>& segments,
                      std::size_t mostSegments = static_cast<std::size_t>(-1));

// A transform list (matrix, translate, scale, rotate, skewX, skewY), the
// first applied last; false for one that is not read to its end.
bool readTransformList(const std::string& text, LogoMatrix& matrix);

// An outline in its own user space and the map from there to the viewBox's.
struct LogoOutline {
    std::vector<LogoSegment> segments;
    LogoMatrix transform;
    bool evenOdd = false;  // its fill (or clip) rule: even-odd, else non-zero
};

struct LogoColour {
    double red = 0.0, green = 0.0, blue = 0.0;  // 0 to 1
};

struct LogoShape {
    LogoOutline outline;
    bool filled = true;
    LogoColour fill;
    double fillOpacity = 1.0;
    bool stroked = false;
    LogoColour stroke;
    double strokeOpacity = 1.0;
    double strokeWidth = 1.0;  // in the outline's user space
    int lineCap = 0;           // 0 butt, 1 round, 2 square, as PDF numbers them
    int lineJoin = 0;          // 0 miter, 1 round, 2 bevel
    double miterLimit = 4.0;
    // Every clip that applies (their intersection), indices into Logo::clips;
    // a shape whose clip holds nothing is not kept.
    std::vector<int> clips;
};

// A clip path where it is used: its outline (an index into
// Logo::clipOutlines) in the user space of the element it clips, mapped by
// `transform` into the viewBox's.
struct LogoClip {
    int outline = 0;
    LogoMatrix transform;
};

struct Logo {
    double minX = 0.0, minY = 0.0, width = 0.0, height = 0.0;  // the viewBox
    std::vector<LogoShape> shapes;                             // in drawing order
    // Each clip path's outline, read once however many elements it clips,
    // its transform mapping it into the user space where it is used.
    std::vector<LogoOutline> clipOutlines;
    std::vector<LogoClip> clips;  // each use once, shared by the shapes it clips
};

// What the cover can usefully draw, at most 160 by 62 points: a drawing
// program's detailed logo has a few thousand elements and a hundred
// thousand path points in a few megabytes. Each costs memory and time to
// read and to write (500,000 rectangles took 665 MB), so a logo of more is
// refused before it is read whole. Points are the path segments the cover
// draws: those of the shapes, and a clip's once read and again each time it
// is drawn for a run of shapes under it.
constexpr std::size_t mostLogoElements = 50000;
constexpr std::size_t mostLogoAttributes = 500000;
constexpr std::size_t mostLogoPoints = 250000;

// A logo is a few kilobytes (the maker's, 7 kB), a drawing program's export
// with its metadata a megabyte or two: it is read as the other files a user
// names are, no larger than they may be.
constexpr std::size_t maxLogoBytes = maxNamedFileBytes;

// True when the viewBox (four numbers separated by white space, a positive
// width and height; without one, the document's own width and height in
// absolute lengths) was read and everything the SVG draws can be drawn; at
// least one shape is then kept. False with a French reason otherwise (the
// text is not SVG, uses what the cover cannot draw, draws nothing, or more
// than the cover can usefully draw).
bool readLogo(const std::string& svg, Logo& logo, std::string& reason);

}  // namespace vntl
