// The logo's geometry: path data and transform lists, SVG's grammar read in
// the C locale whatever the host's, quadratic curves and arcs turned into
// the cubic curves a PDF draws.

#include "dossier/logo_reader.h"

#include <charconv>
#include <cmath>

namespace vntl {

namespace {

constexpr double pi = 3.14159265358979323846;

bool isSeparator(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == ',' || c == '\v';
}
bool isDigit(char c) {
    return c >= '0' && c <= '9';
}
bool isLetter(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

// Numbers of SVG's grammar, each able to follow the previous without a
// separator when a sign or a second point starts it.
class NumberReader {
public:
    explicit NumberReader(const std::string& text) : text_(text) {}

    void skipSeparators() {
        while (at_ < text_.size() && isSeparator(text_[at_])) ++at_;
    }
    bool atEnd() const { return at_ >= text_.size(); }
    char peek() const { return text_[at_]; }
    char take() { return text_[at_++]; }
    std::size_t position() const { return at_; }

    // A finite number; false when none starts here.
    bool number(double& value) {
        skipSeparators();
        if (atEnd()) return false;
        std::size_t start = at_;
        if (text_[start] == '+') ++start;  // from_chars takes no plus sign
        if (start >= text_.size() ||
            !(isDigit(text_[start]) || text_[start] == '.' || (text_[start] == '-' && start == at_)))
            return false;
        const auto read = std::from_chars(text_.data() + start, text_.data() + text_.size(), value);
        if (read.ec != std::errc() || !std::isfinite(value)) return false;
        at_ = static_cast<std::size_t>(read.ptr - text_.data());
        return true;
    }

    bool point(double& x, double& y) { return number(x) && number(y); }

    // An arc's flag: one character, 0 or 1, which the next number may follow at once.
    bool flag(bool& value) {
        skipSeparators();
        if (atEnd() || (text_[at_] != '0' && text_[at_] != '1')) return false;
        value = text_[at_++] == '1';
        return true;
    }

private:
    const std::string& text_;
    std::size_t at_ = 0;
};

LogoSegment curve(double x1, double y1, double x2, double y2, double x3, double y3) {
    LogoSegment s;
    s.kind = 'C';
    s.x1 = x1, s.y1 = y1, s.x2 = x2, s.y2 = y2, s.x3 = x3, s.y3 = y3;
    return s;
}

LogoSegment lineTo(char kind, double x, double y) {
    LogoSegment s;
    s.kind = kind;
    s.x1 = x, s.y1 = y;
    return s;
}

// An elliptical arc from (x0, y0) to (x, y) as cubic curves of at most a
// quarter turn each (SVG's endpoint parameterisation: radii grown when too
// small, a zero radius or no distance giving a line or nothing). False for
// one whose numbers overflow on the way (a radius squared past the largest
// double, or one whose square is none): its centre and turn would be
// wrong, or no numbers at all, and so would its curves.
bool appendArc(std::vector<LogoSegment>& segments, double x0, double y0, double rx, double ry, double angleDegrees,
               bool largeArc, bool sweep, double x, double y) {
    if (x0 == x && y0 == y) return true;
    rx = std::fabs(rx);
    ry = std::fabs(ry);
    if (rx == 0.0 || ry == 0.0) {
        segments.push_back(lineTo('L', x, y));
        return true;
    }
    const double phi = std::fmod(angleDegrees, 360.0) * pi / 180.0;  // a turn of 1e308 degrees is one
    const double cosPhi = std::cos(phi), sinPhi = std::sin(phi);
    const double dx = (x0 - x) / 2.0, dy = (y0 - y) / 2.0;
    const double x1p = cosPhi * dx + sinPhi * dy;
    const double y1p = -sinPhi * dx + cosPhi * dy;
    const double lambda = (x1p * x1p) / (rx * rx) + (y1p * y1p) / (ry * ry);
    if (lambda > 1.0) {
        rx *= std::sqrt(lambda);
        ry *= std::sqrt(lambda);
    }
    const double numerator = rx * rx * ry * ry - rx * rx * y1p * y1p - ry * ry * x1p * x1p;
    const double denominator = rx * rx * y1p * y1p + ry * ry * x1p * x1p;
    if (!std::isfinite(lambda) || !std::isfinite(numerator) || !std::isfinite(denominator)) return false;
    double factor = denominator > 0.0 ? std::sqrt(std::fmax(numerator, 0.0) / denominator) : 0.0;
    if (largeArc == sweep) factor = -factor;
    const double cxp = factor * rx * y1p / ry;
    const double cyp = -factor * ry * x1p / rx;
    const double cx = cosPhi * cxp - sinPhi * cyp + (x0 + x) / 2.0;
    const double cy = sinPhi * cxp + cosPhi * cyp + (y0 + y) / 2.0;
    const auto angle = [](double ux, double uy, double vx, double vy) {
        return std::atan2(ux * vy - uy * vx, ux * vx + uy * vy);
    };
    const double theta = angle(1.0, 0.0, (x1p - cxp) / rx, (y1p - cyp) / ry);
    double delta = angle((x1p - cxp) / rx, (y1p - cyp) / ry, (-x1p - cxp) / rx, (-y1p - cyp) / ry);
    if (!sweep && delta > 0.0) delta -= 2.0 * pi;
    if (sweep && delta < 0.0) delta += 2.0 * pi;
    if (!std::isfinite(rx) || !std::isfinite(ry) || !std::isfinite(cx) || !std::isfinite(cy) || !std::isfinite(theta) ||
        !std::isfinite(delta))
        return false;

    const int pieces = std::max(1, static_cast<int>(std::ceil(std::fabs(delta) / (pi / 2.0) - 1e-9)));
    const double step = delta / pieces;
    const double handle = 4.0 / 3.0 * std::tan(step / 4.0);
    // A point of the unit circle's angle on the ellipse, turned by phi about the centre.
    const auto onEllipse = [&](double ux, double uy, double& px, double& py) {
        px = cx + cosPhi * rx * ux - sinPhi * ry * uy;
        py = cy + sinPhi * rx * ux + cosPhi * ry * uy;
    };
    double t = theta;
    for (int i = 0; i < pieces; ++i) {
        const double c1 = std::cos(t), s1 = std::sin(t);
        const double c2 = std::cos(t + step), s2 = std::sin(t + step);
        double ax, ay, bx, by, ex, ey;
        onEllipse(c1 - handle * s1, s1 + handle * c1, ax, ay);
        onEllipse(c2 + handle * s2, s2 - handle * c2, bx, by);
        if (i + 1 == pieces) {
            ex = x, ey = y;  // exactly where the arc was asked to end
        } else {
            onEllipse(c2, s2, ex, ey);
        }
        if (!std::isfinite(ax) || !std::isfinite(ay) || !std::isfinite(bx) || !std::isfinite(by) ||
            !std::isfinite(ex) || !std::isfinite(ey))
            return false;
        segments.push_back(curve(ax, ay, bx, by, ex, ey));
        t += step;
    }
    return true;
}

}  // namespace

LogoMatrix LogoMatrix::after(const LogoMatrix& m) const {
    return {a * m.a + c * m.b, b * m.a + d * m.b,     a * m.c + c * m.d,
            b * m.c + d * m.d, a * m.e + c * m.f + e, b * m.e + d * m.f + f};
}

void LogoMatrix::apply(double x, double y, double& outX, double& outY) const {
    outX = a * x + c * y + e;
    outY = b * x + d * y + f;
}

PathRead readPathData(const std::string& data, std::vector<LogoSegment>& segments, std::size_t mostSegments) {
    segments.clear();
    NumberReader reader(data);
    double x = 0.0, y = 0.0;                // current point
    double startX = 0.0, startY = 0.0;      // the subpath's start
    double controlX = 0.0, controlY = 0.0;  // the last curve's second control point, for S and T
    char previous = 0;                      // the last command's kind, upper case
    char command = 0;
    for (;;) {
        // Checked once per command, which adds four segments at most.
        if (segments.size() > mostSegments) return PathRead::tooLong;
        reader.skipSeparators();
        if (reader.atEnd()) return segments.empty() ? PathRead::unreadable : PathRead::read;
        if (isLetter(reader.peek())) {
            command = reader.take();
            // A line or close from no current point would fail the whole PDF page in libharu.
            if (segments.empty() && command != 'M' && command != 'm') return PathRead::unreadable;
        } else if (command == 0 || command == 'Z' || command == 'z') {
            return PathRead::unreadable;  // numbers before any command, or after a close that takes none
        }
        const bool relative = command >= 'a' && command <= 'z';
        const char kind = relative ? static_cast<char>(command - 'a' + 'A') : command;
        const double baseX = relative ? x : 0.0;
        const double baseY = relative ? y : 0.0;
        // The reflection of the last control point, for a smooth curve after one of its kind.
        const auto reflected = [&](char after, double& rx, double& ry) {
            const bool smooth =
                previous == after || (after == 'C' && previous == 'S') || (after == 'Q' && previous == 'T');
            rx = smooth ? 2.0 * x - controlX : x;
            ry = smooth ? 2.0 * y - controlY : y;
        };
        double nextControlX = x, nextControlY = y;
        switch (kind) {
            case 'M':
            case 'L': {
                double px, py;
                if (!reader.point(px, py)) return PathRead::unreadable;
                px += baseX, py += baseY;
                segments.push_back(lineTo(kind, px, py));
                x = px, y = py;
                if (kind == 'M') {
                    startX = x, startY = y;
                    command = relative ? 'l' : 'L';  // further pairs draw lines
                }
                break;
            }
            case 'H':
            case 'V': {
                double v;
                if (!reader.number(v)) return PathRead::unreadable;
                if (kind == 'H')
                    x = v + baseX;
                else
                    y = v + baseY;
                segments.push_back(lineTo('L', x, y));
                break;
            }
            case 'C':
            case 'S': {
                double x1, y1, x2, y2, px, py;
                if (kind == 'C') {
                    if (!reader.point(x1, y1)) return PathRead::unreadable;
                    x1 += baseX, y1 += baseY;
                } else {
                    reflected('C', x1, y1);
                }
                if (!reader.point(x2, y2) || !reader.point(px, py)) return PathRead::unreadable;
                x2 += baseX, y2 += baseY, px += baseX, py += baseY;
                segments.push_back(curve(x1, y1, x2, y2, px, py));
                nextControlX = x2, nextControlY = y2;
                x = px, y = py;
                break;
            }
            case 'Q':
            case 'T': {
                double qx, qy, px, py;
                if (kind == 'Q') {
                    if (!reader.point(qx, qy)) return PathRead::unreadable;
                    qx += baseX, qy += baseY;
                } else {
                    reflected('Q', qx, qy);
                }
                if (!reader.point(px, py)) return PathRead::unreadable;
                px += baseX, py += baseY;
                // The same curve as a cubic one: control points two thirds of the way to the quadratic's.
                segments.push_back(curve(x + 2.0 / 3.0 * (qx - x), y + 2.0 / 3.0 * (qy - y), px + 2.0 / 3.0 * (qx - px),
                                         py + 2.0 / 3.0 * (qy - py), px, py));
                nextControlX = qx, nextControlY = qy;
                x = px, y = py;
                break;
            }
            case 'A': {
                double rx, ry, angle, px, py;
                bool largeArc = false, sweep = false;
                if (!reader.number(rx) || !reader.number(ry) || !reader.number(angle) || !reader.flag(largeArc) ||
                    !reader.flag(sweep) || !reader.point(px, py))
                    return PathRead::unreadable;
                px += baseX, py += baseY;
                if (!appendArc(segments, x, y, rx, ry, angle, largeArc, sweep, px, py)) return PathRead::overflowingArc;
                x = px, y = py;
                break;
            }
            case 'Z':
                segments.push_back(lineTo('Z', 0.0, 0.0));
                x = startX, y = startY;
                break;
            default:
                return PathRead::unreadable;  // no such command
        }
        previous = kind;
        controlX = nextControlX, controlY = nextControlY;
    }
}

bool readTransformList(const std::string& text, LogoMatrix& matrix) {
    matrix = LogoMatrix{};
    NumberReader reader(text);
    for (;;) {
        reader.skipSeparators();
        if (reader.atEnd()) return true;
        std::string name;
        while (!reader.atEnd() && isLetter(reader.peek())) name += reader.take();
        while (!reader.atEnd() &&
               (reader.peek() == ' ' || reader.peek() == '\t' || reader.peek() == '\n' || reader.peek() == '\r'))
            reader.take();
        if (reader.atEnd() || reader.take() != '(') return false;
        double v[6];
        int count = 0;
        for (;;) {
            reader.skipSeparators();
            if (!reader.atEnd() && reader.peek() == ')') {
                reader.take();
                break;
            }
            if (count == 6 || !reader.number(v[count])) return false;
            ++count;
        }
        LogoMatrix step;
        if (name == "matrix" && count == 6) {
            step = {v[0], v[1], v[2], v[3], v[4], v[5]};
        } else if (name == "translate" && (count == 1 || count == 2)) {
            step.e = v[0];
            step.f = count == 2 ? v[1] : 0.0;
        } else if (name == "scale" && (count == 1 || count == 2)) {
            step.a = v[0];
            step.d = count == 2 ? v[1] : v[0];
        } else if (name == "rotate" && (count == 1 || count == 3)) {
            const double turn = v[0] * pi / 180.0;
            const LogoMatrix rotation{std::cos(turn), std::sin(turn), -std::sin(turn), std::cos(turn), 0.0, 0.0};
            const double cx = count == 3 ? v[1] : 0.0, cy = count == 3 ? v[2] : 0.0;
            step = LogoMatrix{1, 0, 0, 1, cx, cy}.after(rotation).after(LogoMatrix{1, 0, 0, 1, -cx, -cy});
        } else if (name == "skewX" && count == 1) {
            step.c = std::tan(v[0] * pi / 180.0);
        } else if (name == "skewY" && count == 1) {
            step.b = std::tan(v[0] * pi / 180.0);
        } else {
            return false;
        }
        matrix = matrix.after(step);
    }
}

}  // namespace vntl
