#include "dossier/logo_reader.h"

#include <charconv>
#include <cmath>
#include <locale>
#include <sstream>

namespace vntl {

namespace {

bool isSeparator(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == ',' || c == '\v';
}
bool isDigit(char c) {
    return c >= '0' && c <= '9';
}
bool isLetter(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

// Reads SVG path data: numbers in the C locale whatever the host's locale,
// each one able to follow the previous without a separator when a sign or a
// second point starts it.
class PathData {
public:
    explicit PathData(const std::string& data) : data_(data) {}

    void skipSeparators() {
        while (at_ < data_.size() && isSeparator(data_[at_])) ++at_;
    }
    bool atEnd() const { return at_ >= data_.size(); }
    char peek() const { return data_[at_]; }
    char take() { return data_[at_++]; }

    // A finite number; false when none starts here.
    bool number(double& value) {
        skipSeparators();
        if (atEnd()) return false;
        std::size_t start = at_;
        if (data_[start] == '+') ++start;  // from_chars takes no plus sign
        if (start >= data_.size() ||
            !(isDigit(data_[start]) || data_[start] == '.' || (data_[start] == '-' && start == at_)))
            return false;
        const auto read = std::from_chars(data_.data() + start, data_.data() + data_.size(), value);
        if (read.ec != std::errc() || !std::isfinite(value)) return false;
        at_ = static_cast<std::size_t>(read.ptr - data_.data());
        return true;
    }

    bool point(double& x, double& y) { return number(x) && number(y); }

private:
    const std::string& data_;
    std::size_t at_ = 0;
};

// The whole path data into segments. The first command must be a move: a
// line or close from no current point fails the whole PDF page in libharu.
bool readPathData(const std::string& data, std::vector<LogoSegment>& segments) {
    PathData reader(data);
    double x = 0.0, y = 0.0;            // current point
    double startX = 0.0, startY = 0.0;  // the subpath's start
    char command = 0;
    for (;;) {
        reader.skipSeparators();
        if (reader.atEnd()) return !segments.empty();
        if (isLetter(reader.peek())) {
            command = reader.take();
            if (segments.empty() && command != 'M' && command != 'm') return false;
        } else if (command == 0 || command == 'Z' || command == 'z') {
            return false;  // numbers before any command, or after a close that takes none
        }
        const bool relative = command >= 'a' && command <= 'z';
        const double baseX = relative ? x : 0.0;
        const double baseY = relative ? y : 0.0;
        LogoSegment segment;
        switch (relative ? static_cast<char>(command - 'a' + 'A') : command) {
            case 'M':
            case 'L':
                if (!reader.point(segment.x1, segment.y1)) return false;
                segment.kind = command == 'M' || command == 'm' ? 'M' : 'L';
                segment.x1 += baseX;
                segment.y1 += baseY;
                x = segment.x1;
                y = segment.y1;
                if (segment.kind == 'M') {
                    startX = x;
                    startY = y;
                    command = relative ? 'l' : 'L';  // further pairs draw lines
                }
                break;
            case 'H':
                if (!reader.number(segment.x1)) return false;
                segment.kind = 'L';
                segment.x1 += baseX;
                segment.y1 = y;
                x = segment.x1;
                break;
            case 'V':
                if (!reader.number(segment.y1)) return false;
                segment.kind = 'L';
                segment.x1 = x;
                segment.y1 += baseY;
                y = segment.y1;
                break;
            case 'C':
                if (!reader.point(segment.x1, segment.y1) || !reader.point(segment.x2, segment.y2) ||
                    !reader.point(segment.x3, segment.y3))
                    return false;
                segment.kind = 'C';
                segment.x1 += baseX, segment.y1 += baseY;
                segment.x2 += baseX, segment.y2 += baseY;
                segment.x3 += baseX, segment.y3 += baseY;
                x = segment.x3;
                y = segment.y3;
                break;
            case 'Z':
                segment.kind = 'Z';
                x = startX;
                y = startY;
                break;
            default:
                return false;  // arcs, quadratic and smooth curves are not read
        }
        segments.push_back(segment);
    }
}

}  // namespace

std::string svgAttribute(const std::string& svg, const std::string& name, std::size_t from) {
    if (from > svg.size()) return {};
    const std::string opening = " " + name + "=\"";
    const auto found = svg.find(opening, from);
    if (found == std::string::npos) return {};
    const auto start = found + opening.size();
    const auto end = svg.find('"', start);
    return end == std::string::npos ? std::string() : svg.substr(start, end - start);
}

bool readLogoPath(const std::string& svg, LogoPath& path) {
    path = LogoPath{};
    if (svg.size() > maxLogoBytes) return false;

    std::istringstream viewBox(svgAttribute(svg, "viewBox", 0));
    viewBox.imbue(std::locale::classic());
    double minX = 0.0, minY = 0.0;
    if (!(viewBox >> minX >> minY >> path.width >> path.height)) return false;
    if (!std::isfinite(minX) || !std::isfinite(minY) || !(path.width > 0.0 && path.height > 0.0) ||
        !std::isfinite(path.width) || !std::isfinite(path.height))
        return false;
    path.offsetX = -minX;
    path.offsetY = -minY;

    // One translation, wherever it stands; any other transform is ignored.
    const std::string transform = svgAttribute(svg, "transform", 0);
    if (transform.size() > 9 && transform.compare(0, 10, "translate(") == 0) {
        std::string numbers = transform.substr(10);
        for (char& c : numbers)
            if (c == ',' || c == ')') c = ' ';
        std::istringstream in(numbers);
        in.imbue(std::locale::classic());
        double tx = 0.0, ty = 0.0;
        if (!(in >> tx) || !std::isfinite(tx)) tx = 0.0;
        if (!(in >> ty) || !std::isfinite(ty)) ty = 0.0;
        path.offsetX += tx;
        path.offsetY += ty;
    }

    const auto element = svg.size() >= 5 ? svg.find("<path") : std::string::npos;
    if (element == std::string::npos) return false;
    const std::string data = svgAttribute(svg, "d", element);
    return !data.empty() && readPathData(data, path.segments);
}

}  // namespace vntl
