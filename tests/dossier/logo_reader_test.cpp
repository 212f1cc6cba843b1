#include "dossier/logo_reader.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <sstream>

namespace vntl {
namespace {

std::string svgWithPath(const std::string& data, const std::string& viewBox = "0 0 100 50",
                        const std::string& transform = "") {
    std::string svg = "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"" + viewBox + "\">";
    svg += transform.empty() ? "<g>" : "<g transform=\"" + transform + "\">";
    return svg + "<path d=\"" + data + "\" fill=\"#000\"/></g></svg>";
}

// Segments as text, "M10,20 L30,40 C1,2,3,4,5,6 Z", so a table row reads as the outline.
std::string outline(const LogoPath& path) {
    std::ostringstream out;
    for (const auto& s : path.segments) {
        if (out.tellp() > 0) out << ' ';
        out << s.kind;
        if (s.kind == 'M' || s.kind == 'L') out << s.x1 << ',' << s.y1;
        if (s.kind == 'C') out << s.x1 << ',' << s.y1 << ',' << s.x2 << ',' << s.y2 << ',' << s.x3 << ',' << s.y3;
    }
    return out.str();
}

TEST(LogoReader, PathDataCommands) {
    struct Case {
        const char* data;
        const char* outline;
    };
    const Case cases[] = {
        {"M10 20 30 40", "M10,20 L30,40"},  // pairs after a move draw lines
        {"m10 20 5 5", "M10,20 L15,25"},    // relative ones too
        {"M0 0h10v5H0z", "M0,0 L10,0 L10,5 L0,5 Z"},
        {"M1 1c1 1 2 2 3 3", "M1,1 C2,2,3,3,4,4"},  // every point relative to where the curve starts
        {"M0 0 z m1 1 l1 0", "M0,0 Z M1,1 L2,1"},   // a close goes back to the subpath's start
        {"M5 5 L10 10 Z l1 1", "M5,5 L10,10 Z L6,6"},
        {"M-1.5-2.5.5.5", "M-1.5,-2.5 L0.5,0.5"},  // numbers run together on a sign or a second point
        {"M1e1,+2E-1 V3 v1", "M10,0.2 L10,3 L10,4"},
        {" \n\tM 1 , 2 \r\n", "M1,2"},
    };
    for (const auto& c : cases) {
        LogoPath path;
        EXPECT_TRUE(readLogoPath(svgWithPath(c.data), path)) << c.data;
        EXPECT_EQ(outline(path), c.outline) << c.data;
    }
}

TEST(LogoReader, RefusedPathData) {
    const char* refused[] = {
        "",                      // no outline
        "M0 0 A5 5 0 0 1 10 0",  // arcs are not read
        "M0 0 Q5 5 10 0",
        "10 10 L20 20",  // a number before any command
        "M0",            // a move without its second number
        "M0 0 L",
        "L10 10 M0 0",  // nothing to draw a line from
        "z M0 0",
        "M0 0 Z 5 5",     // a close takes no numbers
        "M0 0 L1e999 0",  // out of range
        "M0 0 L-inf 0",
        "M0 0 L+-1 0",
    };
    for (const char* data : refused) {
        LogoPath path;
        EXPECT_FALSE(readLogoPath(svgWithPath(data), path)) << data;
    }
}

TEST(LogoReader, ViewBoxAndTranslation) {
    struct Case {
        const char* viewBox;
        const char* transform;
        bool read;
        double width, height, offsetX, offsetY;
    };
    const Case cases[] = {
        {"0 0 100 50", "", true, 100, 50, 0, 0},
        {"-10 -10 450 600", "", true, 450, 600, 10, 10},
        {"0 0 858 921", "translate(-149.5,-56.25)", true, 858, 921, -149.5, -56.25},
        {"0 0 10 10", "translate(12 7)", true, 10, 10, 12, 7},
        {"0 0 10 10", "translate(12)", true, 10, 10, 12, 0},
        {"5 5 10 10", "scale(2)", true, 10, 10, -5, -5},  // other transforms are ignored
        {"0,0,100,50", "", false, 0, 0, 0, 0},            // commas are not read between viewBox numbers
        {"0 0 100", "", false, 0, 0, 0, 0},
        {"0 0 0 50", "", false, 0, 0, 0, 0},  // nothing to scale
        {"0 0 100 -50", "", false, 0, 0, 0, 0},
    };
    for (const auto& c : cases) {
        LogoPath path;
        ASSERT_EQ(readLogoPath(svgWithPath("M0 0", c.viewBox, c.transform), path), c.read) << c.viewBox;
        if (!c.read) continue;
        EXPECT_EQ(path.width, c.width);
        EXPECT_EQ(path.height, c.height);
        EXPECT_EQ(path.offsetX, c.offsetX) << c.viewBox << " " << c.transform;
        EXPECT_EQ(path.offsetY, c.offsetY) << c.viewBox << " " << c.transform;
    }

    LogoPath path;
    EXPECT_FALSE(readLogoPath("<svg viewBox=\"0 0 10 10\"><rect width=\"10\"/></svg>", path));  // no path
    EXPECT_FALSE(readLogoPath("<svg><path d=\"M0 0\"/></svg>", path));                          // no viewBox
}

TEST(LogoReader, Attributes) {
    const std::string svg = "<a x=\"1\"\ty=\"2\" z='3' w=\"4\" v=\"open";
    EXPECT_EQ(svgAttribute(svg, "x", 0), "1");
    EXPECT_EQ(svgAttribute(svg, "x", 3), "");  // searched from that byte on
    EXPECT_EQ(svgAttribute(svg, "y", 0), "");  // after a tab, not a space
    EXPECT_EQ(svgAttribute(svg, "z", 0), "");  // single quotes
    EXPECT_EQ(svgAttribute(svg, "w", 0), "4");
    EXPECT_EQ(svgAttribute(svg, "v", 0), "");  // no closing quote
    EXPECT_EQ(svgAttribute(svg, "x", svg.size() + 1), "");
}

// The maker's mark the plug-in ships: one outline that fills its 100 x 100
// viewBox around the centre the group's translation moves it to.
TEST(LogoReader, ShippedLogo) {
    std::ifstream file(VANTREL_LOGO_SVG, std::ios::binary);
    ASSERT_TRUE(file) << VANTREL_LOGO_SVG;
    const std::string svg{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};

    LogoPath path;
    ASSERT_TRUE(readLogoPath(svg, path));
    EXPECT_EQ(path.width, 100.0);
    EXPECT_EQ(path.height, 100.0);
    EXPECT_EQ(path.offsetX, 50.0);
    EXPECT_EQ(path.offsetY, 50.0);
    ASSERT_FALSE(path.segments.empty());
    EXPECT_EQ(path.segments.front().kind, 'M');
    EXPECT_EQ(path.segments.back().kind, 'Z');

    int closes = 0;
    double minX = 1e9, maxX = -1e9, minY = 1e9, maxY = -1e9;
    auto extend = [&](double x, double y) {
        minX = std::min(minX, x + path.offsetX), maxX = std::max(maxX, x + path.offsetX);
        minY = std::min(minY, y + path.offsetY), maxY = std::max(maxY, y + path.offsetY);
    };
    for (const auto& s : path.segments) {
        closes += s.kind == 'Z';
        if (s.kind == 'M' || s.kind == 'L') extend(s.x1, s.y1);
        if (s.kind == 'C') extend(s.x3, s.y3);
    }
    EXPECT_EQ(closes, 3);  // the C, the node and the lead
    EXPECT_GE(minX, 0.0);
    EXPECT_LE(maxX, 100.0);
    EXPECT_GE(minY, 0.0);
    EXPECT_LE(maxY, 100.0);
    EXPECT_GT(maxX - minX, 80.0);  // fills most of the frame
    EXPECT_GT(maxY - minY, 80.0);
}

}  // namespace
}  // namespace vntl
