#pragma once

// The maker's logo for the dossier's cover, read from its SVG text without an
// SVG library: the viewBox, one translation and the outline of the first
// path with the commands M, L, H, V, C and Z. Anything else refuses the logo,
// and the cover is drawn without it.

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

// A point (x, y) of a segment lies at (x + offsetX, y + offsetY) in a frame
// whose origin is the viewBox's top-left corner, y downwards.
struct LogoPath {
    std::vector<LogoSegment> segments;  // absolute points, in path order
    double width = 0.0;                 // of the viewBox
    double height = 0.0;
    double offsetX = 0.0;  // minus the viewBox's minimum, plus the translation
    double offsetY = 0.0;
};

// A logo is a few kilobytes (the maker's, 7 kB); a text past this is not
// read, nor a file past it opened: a huge outline would only slow the
// dossier down and swell it.
constexpr std::size_t maxLogoBytes = 1024 * 1024;

// True when a viewBox with a positive finite size was read and the whole
// path data made at least one segment, starting with a move. On false the
// path is not to be used. False for a text longer than maxLogoBytes.
bool readLogoPath(const std::string& svg, LogoPath& path);

// The value of the first attribute `name="…"` preceded by a space at or
// after byte `from`; empty when there is none. No single quotes, no entities.
std::string svgAttribute(const std::string& svg, const std::string& name, std::size_t from);

}  // namespace vntl
