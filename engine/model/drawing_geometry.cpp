/*
 * Estimates and cuts UTF-8 text without fonts, and tests points, segments and boxes on the drawing
 * grid within a small tolerance. Text is walked by byte offset: pieceLength says how far a
 * character reaches, characterAt decodes it, and clusterEndAt joins characters into clusters for
 * splitClusters and fitText. Widths and cuts both count columns through characterColumns, so a
 * text that fitText keeps whole is one whose textWidth fits the room, give or take rounding.
 * Nothing is kept between calls; results depend on the arguments alone.
 */
#include "engine/model/drawing_geometry.h"

#include "engine/model/text_clusters.h"

#include <algorithm>
#include <cmath>
#include <locale>
#include <sstream>
#include <utility>

namespace vntl {

namespace {

constexpr double samePlace = 1e-9;  // grid units
// Below this clipAxis does not divide, since the quotient would be huge or undefined.
constexpr double parallel = 1e-15;  // direction component counted as zero
constexpr double charWidth = 0.6;   // × text size, per column
constexpr char32_t notACharacter = 0xFFFD;
constexpr char32_t zeroWidthJoiner = 0x200D;
// A longer run of marks is split: the next character starts a new cluster, so one cluster holds at
// most 31 characters.
constexpr int mostExtending = 30;  // after a cluster's first character, as clusterEnd

bool isContinuationByte(unsigned char byte) {
    return (byte & 0xC0) == 0x80;
}

// The bytes of the character at `at` as splitUtf8 cuts it.
std::size_t pieceLength(const std::string& text, std::size_t at) {
    // The length comes from the lead byte alone, and a stray continuation byte counts as 1. The
    // result is at least 1 while `at` is inside the text, which is what makes the loops below end.
    const auto lead = static_cast<unsigned char>(text[at]);
    const std::size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
    return std::min(length, text.size() - at);
}

// The character of the piece of `length` bytes at `at`; U+FFFD for a stray
// or truncated one.
char32_t characterAt(const std::string& text, std::size_t at, std::size_t length) {
    const auto lead = static_cast<unsigned char>(text[at]);
    // Unlike in pieceLength, a continuation byte in lead position gives 0 here, which matches no
    // length and so yields U+FFFD.
    const std::size_t expected = lead < 0x80 ? 1 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 0;
    if (expected != length) return notACharacter;
    if (length == 1) return lead;
    // The shift leaves the lead's payload bits: 0x1F for two bytes, 0x0F for three, 0x07 for four.
    // For E2 80 A6 the value goes 0x2, 0x80, 0x2026.
    char32_t character = lead & (0x7F >> length);
    for (std::size_t i = 1; i < length; ++i) {
        const auto byte = static_cast<unsigned char>(text[at + i]);
        if (!isContinuationByte(byte)) return notACharacter;
        character = (character << 6) | (byte & 0x3F);
    }
    return character;
}

// Narrows [t0, t1] to the part of a + t·d whose coordinate lies in [lo, hi].
bool clipAxis(double a, double d, double lo, double hi, double& t0, double& t1) {
    // The coordinate does not change along the segment, so the range either stays whole or the
    // segment misses the box.
    if (std::abs(d) < parallel) return a >= lo && a <= hi;
    double ta = (lo - a) / d;
    double tb = (hi - a) / d;
    // A segment running towards lower coordinates meets `hi` first.
    if (ta > tb) std::swap(ta, tb);
    t0 = std::max(t0, ta);
    t1 = std::min(t1, tb);
    // True does not mean a hit: the range may now be inverted (t0 > t1), which segmentHitsBox
    // finds out from the difference.
    return true;
}

}  // namespace

double textWidth(const std::string& text, double size) {
    return charWidth * size * static_cast<double>(textColumns(text));
}

int textColumns(const std::string& text) {
    int columns = 0;
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t length = pieceLength(text, at);
        columns += characterColumns(characterAt(text, at, length));
        at += length;
    }
    return columns;
}

// The first character is taken whatever it is, so the end lies past `start` and callers that loop
// on it advance.
std::size_t clusterEndAt(const std::string& text, std::size_t start, int& columns) {
    std::size_t at = start;
    std::size_t length = pieceLength(text, at);
    char32_t previous = characterAt(text, at, length);
    columns = characterColumns(previous);
    at += length;
    for (int extending = 0; at < text.size() && extending < mostExtending; ++extending) {
        length = pieceLength(text, at);
        const char32_t c = characterAt(text, at, length);
        // A line break closes its cluster at once. After a joiner the next character belongs to
        // the cluster even if it is an ordinary one; otherwise it must be an extending one.
        if (previous == '\n' || previous == '\r' || !(previous == zeroWidthJoiner || extendsCluster(c))) break;
        // Joined characters add up: two wide ones around a joiner count 2 + 0 + 2 = 4 columns.
        columns += characterColumns(c);
        previous = c;
        at += length;
    }
    return at;
}

Box boundingBox(const std::vector<Vec2>& points) {
    // A single point gives a box without width or height, which Box::isEmpty reports as empty and
    // unite ignores.
    Box box{1e300, 1e300, -1e300, -1e300};
    for (const Vec2& p : points) {
        box.minX = std::min(box.minX, p.x);
        box.minY = std::min(box.minY, p.y);
        box.maxX = std::max(box.maxX, p.x);
        box.maxY = std::max(box.maxY, p.y);
    }
    return box;
}

std::vector<std::string> splitUtf8(const std::string& text) {
    std::vector<std::string> characters;
    size_t i = 0;
    while (i < text.size()) {
        const auto lead = static_cast<unsigned char>(text[i]);
        // Same rule as pieceLength; the two must change together, or columns and pieces would
        // disagree.
        const size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
        const size_t taken = std::min(length, text.size() - i);
        characters.push_back(text.substr(i, taken));
        i += taken;
    }
    return characters;
}

std::vector<std::string> splitClusters(const std::string& text) {
    std::vector<std::string> clusters;
    int columns = 0;
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t end = clusterEndAt(text, at, columns);
        clusters.push_back(text.substr(at, end - at));
        at = end;
    }
    return clusters;
}

std::string fitText(const std::string& text, double size, double width, bool& cut) {
    // Kept as a double: a zero size makes the room infinite, which no int holds.
    const double room = std::floor(width / (charWidth * size) + 1e-9);
    cut = false;
    // Read only as far as the room reaches: a text of 80 kB costs no more than a short one.
    double used = 0.0;
    std::size_t head = 0;  // the longest start of whole clusters that leaves a column for "…"
    bool headFits = true;
    for (std::size_t at = 0; at < text.size();) {
        int columns = 0;
        const std::size_t end = clusterEndAt(text, at, columns);
        used += columns;
        // With room 5, "abcdefgh" keeps its head at 4 columns, goes over at the sixth character
        // and becomes "abcd…".
        headFits = headFits && used <= room - 1.0;
        if (headFits) head = end;
        if (used > room) {
            cut = true;
            break;
        }
        at = end;
    }
    if (!cut) return text;
    // With room 0 even the ellipsis is too wide; with room 1 the head is still 0 and the ellipsis
    // stands alone.
    if (room <= 0.0) return {};
    return text.substr(0, head) + "\xE2\x80\xA6";
}

bool samePoint(Vec2 a, Vec2 b) {
    return std::abs(a.x - b.x) < samePlace && std::abs(a.y - b.y) < samePlace;
}

bool pointOnSegment(Vec2 p, Vec2 a, Vec2 b) {
    // A segment of no length also comes here and then matches like samePoint, give or take the
    // closed ends. A slanted one would be taken for a horizontal at a.y, hence the axis-parallel
    // precondition.
    if (std::abs(a.x - b.x) < samePlace)
        return std::abs(p.x - a.x) < samePlace && p.y >= std::min(a.y, b.y) - samePlace &&
               p.y <= std::max(a.y, b.y) + samePlace;
    return std::abs(p.y - a.y) < samePlace && p.x >= std::min(a.x, b.x) - samePlace &&
           p.x <= std::max(a.x, b.x) + samePlace;
}

bool segmentsOverlap(Vec2 a1, Vec2 a2, Vec2 b1, Vec2 b2) {
    const auto sharedLength = [](double a1, double a2, double b1, double b2) {
        // Lowest upper end minus highest lower end: 0..4 and 3..6 share 1, 0..4 and 4..6 share 0,
        // and spans apart give a negative length.
        return std::min(std::max(a1, a2), std::max(b1, b2)) - std::max(std::min(a1, a2), std::min(b1, b2));
    };
    if (std::abs(a1.y - a2.y) < samePlace && std::abs(b1.y - b2.y) < samePlace)
        return std::abs(a1.y - b1.y) <= samePlace && sharedLength(a1.x, a2.x, b1.x, b2.x) > samePlace;
    if (std::abs(a1.x - a2.x) < samePlace && std::abs(b1.x - b2.x) < samePlace)
        return std::abs(a1.x - b1.x) <= samePlace && sharedLength(a1.y, a2.y, b1.y, b2.y) > samePlace;
    // Perpendicular segments may cross or touch, but they share no length.
    return false;
}

bool segmentHitsBox(Vec2 a, Vec2 b, const Box& box) {
    // Both axes narrow the same range of t, from 0 at a to 1 at b. From (0, 0) to (10, 0), a box
    // with x 4..6 and y -1..1 leaves 0.4..0.6, a hit.
    double t0 = 0.0;
    double t1 = 1.0;
    if (!clipAxis(a.x, b.x - a.x, box.minX, box.maxX, t0, t1)) return false;
    if (!clipAxis(a.y, b.y - a.y, box.minY, box.maxY, t0, t1)) return false;
    // The tolerance applies here to a fraction of the segment, not to grid units. Grazing a corner
    // leaves t0 equal to t1 and is no hit.
    return t1 - t0 > samePlace;
}

std::string formatPoint(Vec2 p) {
    std::ostringstream out;
    out.imbue(std::locale::classic());
    out << '(' << p.x << ", " << p.y << ')';
    return out.str();
}

}  // namespace vntl
