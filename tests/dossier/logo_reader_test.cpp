#include "dossier/logo_reader.h"

#include "dossier/svg_markup.h"

#include <gtest/gtest.h>

#include <cmath>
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

std::string fixture(const std::string& name) {
    std::ifstream file(std::string(VANTREL_TEST_DATA_DIR) + "/logos/" + name, std::ios::binary);
    EXPECT_TRUE(file) << name;
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

// Segments as text, "M10,20 L30,40 C1,2,3,4,5,6 Z", so a table row reads as the outline.
std::string outline(const std::vector<LogoSegment>& segments) {
    std::ostringstream out;
    for (const auto& s : segments) {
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
        // A quadratic curve is the cubic one with its control points two
        // thirds of the way; the smooth forms reflect the last control point.
        {"M0 0 Q3 6 6 0", "M0,0 C2,4,4,4,6,0"},
        {"M0 0 Q3 6 6 0 T12 0", "M0,0 C2,4,4,4,6,0 C8,-4,10,-4,12,0"},
        {"M0 0 C0 3 3 3 3 0 S6 -3 6 0", "M0,0 C0,3,3,3,3,0 C3,-3,6,-3,6,0"},
        {"M0 0 S3 3 6 0", "M0,0 C0,0,3,3,6,0"},  // with no curve before, the first control is the current point
        {"M0 0 A5 5 0 0 1 0 0", "M0,0"},         // an arc to where it starts draws nothing
        {"M0 0 A0 5 0 0 1 10 0", "M0,0 L10,0"},  // nor with a zero radius, but a line
    };
    for (const auto& c : cases) {
        std::vector<LogoSegment> segments;
        EXPECT_EQ(readPathData(c.data, segments), PathRead::read) << c.data;
        EXPECT_EQ(outline(segments), c.outline) << c.data;
    }
}

// An arc becomes cubic curves of a quarter turn at most, whose points lie on
// the circle: a half circle of radius 5 from (0, 0) to (10, 0) through (5, 5).
TEST(LogoReader, ArcsBecomeCurvesOnTheirCircle) {
    for (const char* data : {"M0 0 A5 5 0 0 0 10 0", "M0 0 a5,5 0 0,0 10,0", "M0 0A5 5 0 0010 0",
                             "M0 0 A2 2 0 0 0 10 0"}) {  // a radius too small is grown to reach
        std::vector<LogoSegment> segments;
        ASSERT_EQ(readPathData(data, segments), PathRead::read) << data;
        ASSERT_EQ(segments.size(), 3u) << data;
        for (std::size_t i = 1; i < segments.size(); ++i) {
            const LogoSegment& s = segments[i];
            EXPECT_EQ(s.kind, 'C');
            EXPECT_NEAR(std::hypot(s.x3 - 5, s.y3), 5, 1e-9) << data;
        }
        EXPECT_NEAR(segments[1].x3, 5, 1e-9) << data;
        EXPECT_NEAR(segments[1].y3, 5, 1e-9) << data;  // the sweep flag 0 runs through y > 0
        EXPECT_EQ(segments[2].x3, 10);
        EXPECT_EQ(segments[2].y3, 0);
    }
}

TEST(LogoReader, RefusedPathData) {
    const char* refused[] = {
        "10 10 L20 20",  // a number before any command
        "M0",            // a move without its second number
        "M0 0 L",
        "L10 10 M0 0",  // nothing to draw a line from
        "z M0 0",
        "M0 0 Z 5 5",     // a close takes no numbers
        "M0 0 L1e999 0",  // out of range
        "M0 0 L-inf 0",
        "M0 0 L+-1 0",
        "M0 0 A5 5 0 2 1 10 0",  // a flag is 0 or 1
        "M0 0 B1 1",
    };
    for (const char* data : refused) {
        std::vector<LogoSegment> segments;
        EXPECT_EQ(readPathData(data, segments), PathRead::unreadable) << data;
        Logo logo;
        std::string reason;
        EXPECT_FALSE(readLogo(svgWithPath(data), logo, reason)) << data;
        EXPECT_EQ(reason, "tracé illisible") << data;
    }
}

// An arc whose numbers overflow on the way has no centre or turn to draw
// (before, its piece count came from a number that was none, a conversion
// without defined result); the reader refuses it and says so. A turn of
// the ellipse past 360 degrees is the same turn, however large.
TEST(LogoReader, AnArcWhoseNumbersOverflowIsRefused) {
    const char* overflowing[] = {
        "M0 0 A1e200 1e200 0 0 1 10 0",    // a radius squared past the largest number
        "M0 0 A1e-200 1e-200 0 0 1 10 0",  // a radius whose square is none, grown by an infinite factor
        "M-1e308 0 A1 1 0 0 1 1e308 0",    // half the distance between its ends
        "M0 0 A1e-300 1 0 0 1 10 0",
    };
    for (const char* data : overflowing) {
        std::vector<LogoSegment> segments;
        EXPECT_EQ(readPathData(data, segments), PathRead::overflowingArc) << data;
        Logo logo;
        std::string reason;
        EXPECT_FALSE(readLogo(svgWithPath(data), logo, reason)) << data;
        EXPECT_EQ(reason, "tracé illisible : un arc dont les nombres débordent") << data;
    }
    std::vector<LogoSegment> turned, once;
    ASSERT_EQ(readPathData("M0 0 A5 2 1e308 0 1 10 0", turned), PathRead::read);
    ASSERT_EQ(readPathData("M0 0 A5 2 " + std::to_string(std::fmod(1e308, 360.0)) + " 0 1 10 0", once), PathRead::read);
    EXPECT_EQ(outline(turned).substr(0, 20), outline(once).substr(0, 20));
}

// Transform lists map a point the way SVG does: the last written applies first.
TEST(LogoReader, TransformLists) {
    struct Case {
        const char* transform;
        double x, y;  // where (1, 2) goes
    };
    const Case cases[] = {
        {"translate(-149.5,-56.25)", -148.5, -54.25},
        {"translate(12 7)", 13, 9},
        {"translate(12)", 13, 2},
        {"scale(0.1)", 0.1, 0.2},
        {"scale(2, 3)", 2, 6},
        {"rotate(90)", -2, 1},
        {"rotate(90 1 0)", -1, 0},
        {"matrix(1 0 0 1 5 6)", 6, 8},
        {"skewX(45)", 3, 2},
        {"skewY(45)", 1, 3},
        {"translate(10,0) scale(2)", 12, 4},
        {"scale(2),translate(10,0)", 22, 4},
        {" rotate ( 180 ) ", -1, -2},
    };
    for (const auto& c : cases) {
        LogoMatrix m;
        ASSERT_TRUE(readTransformList(c.transform, m)) << c.transform;
        double x = 0.0, y = 0.0;
        m.apply(1, 2, x, y);
        EXPECT_NEAR(x, c.x, 1e-12) << c.transform;
        EXPECT_NEAR(y, c.y, 1e-12) << c.transform;
    }
    for (const char* wrong : {"scale()", "translate(1 2 3)", "turn(3)", "scale(2", "rotate(1 2)", "matrix(1 2 3)"}) {
        LogoMatrix m;
        EXPECT_FALSE(readTransformList(wrong, m)) << wrong;
    }
}

TEST(LogoReader, ViewBox) {
    struct Case {
        const char* viewBox;
        bool read;
        double minX, minY, width, height;
    };
    const Case cases[] = {
        {"0 0 100 50", true, 0, 0, 100, 50}, {"-10 -10 450 600", true, -10, -10, 450, 600},
        {"0,0,100,50", false, 0, 0, 0, 0},  // commas are not read between viewBox numbers
        {"0 0 100", false, 0, 0, 0, 0},      {"0 0 0 50", false, 0, 0, 0, 0},  // nothing to scale
        {"0 0 100 -50", false, 0, 0, 0, 0},
    };
    for (const auto& c : cases) {
        Logo logo;
        std::string reason;
        ASSERT_EQ(readLogo(svgWithPath("M0 0H1", c.viewBox), logo, reason), c.read) << c.viewBox;
        if (!c.read) {
            EXPECT_EQ(reason.find("pas de viewBox lisible"), 0u) << reason;
            continue;
        }
        EXPECT_EQ(logo.minX, c.minX);
        EXPECT_EQ(logo.minY, c.minY);
        EXPECT_EQ(logo.width, c.width);
        EXPECT_EQ(logo.height, c.height);
    }
    // Without a viewBox, the document's own size in absolute lengths is its
    // user space, as SVG has it; before, such a logo was left out.
    struct Sized {
        const char* attributes;
        double width, height;  // 0 for a logo refused
    };
    const Sized sized[] = {
        {"width=\"200\" height=\"100\"", 200, 100},
        {"width=\"2in\" height=\"1in\" preserveAspectRatio=\"none\"", 192, 96},
        {"width=\" 30mm \" height=\"15.0px\"", 30 * 96 / 25.4, 15},
        {"width=\"100%\" height=\"50\"", 0, 0},  // a size that depends on where it is shown
        {"width=\"100\"", 0, 0},
        {"", 0, 0},
        {"width=\"0\" height=\"50\"", 0, 0},
    };
    for (const auto& c : sized) {
        const std::string svg = std::string("<svg ") + c.attributes + "><path d=\"M0 0H100V50Z\"/></svg>";
        Logo logo;
        std::string reason;
        ASSERT_EQ(readLogo(svg, logo, reason), c.width > 0) << reason << "\n" << svg;
        if (c.width == 0) {
            EXPECT_EQ(reason.find("pas de viewBox lisible"), 0u) << reason;
            continue;
        }
        EXPECT_EQ(logo.minX, 0);
        EXPECT_EQ(logo.minY, 0);
        EXPECT_DOUBLE_EQ(logo.width, c.width) << svg;
        EXPECT_DOUBLE_EQ(logo.height, c.height) << svg;
        double x = 0.0, y = 0.0;
        logo.shapes.at(0).outline.transform.apply(100.0, 50.0, x, y);
        EXPECT_EQ(x, 100.0) << svg;  // user units are the size's own
        EXPECT_EQ(y, 50.0) << svg;
    }
}

// A document that sets its own size in another proportion than its viewBox's
// is drawn as a viewer shows it: "none" stretches the viewBox, "slice" shows
// the part of it that fills that size; "meet", a size in percentages or no
// size at all leave the viewBox as it is.
TEST(LogoReader, TheDocumentsSizeFramesTheViewBox) {
    struct Case {
        const char* attributes;
        double minX, minY, width, height;
        double stretch;  // of x, from the viewBox's units to the frame's
    };
    const Case cases[] = {
        {"width=\"200\" height=\"50\" preserveAspectRatio=\"none\"", 0, 0, 200, 50, 2},
        {"width=\"2in\" height=\"1in\" preserveAspectRatio=\" none \"", 0, 0, 100, 50, 1},
        {"width=\"50\" height=\"50\" preserveAspectRatio=\"xMidYMid slice\"", 25, 0, 50, 50, 1},
        {"width=\"50\" height=\"50\" preserveAspectRatio=\"xMaxYMin slice\"", 50, 0, 50, 50, 1},
        {"width=\"400\" height=\"100\" preserveAspectRatio=\"defer xMinYMax slice\"", 0, 25, 100, 25, 1},
        {"width=\"50\" height=\"50\" preserveAspectRatio=\"xMidYMid meet\"", 0, 0, 100, 50, 1},
        {"width=\"50\" height=\"50\"", 0, 0, 100, 50, 1},
        {"width=\"100%\" height=\"50\" preserveAspectRatio=\"none\"", 0, 0, 100, 50, 1},
        {"preserveAspectRatio=\"none\"", 0, 0, 100, 50, 1},
    };
    for (const auto& c : cases) {
        std::string svg = svgWithPath("M10 10H20");
        svg.insert(svg.find(" viewBox"), std::string(" ") + c.attributes);
        Logo logo;
        std::string reason;
        ASSERT_TRUE(readLogo(svg, logo, reason)) << reason << "\n" << svg;
        EXPECT_DOUBLE_EQ(logo.minX, c.minX) << svg;
        EXPECT_DOUBLE_EQ(logo.minY, c.minY) << svg;
        EXPECT_DOUBLE_EQ(logo.width, c.width) << svg;
        EXPECT_DOUBLE_EQ(logo.height, c.height) << svg;
        ASSERT_EQ(logo.shapes.size(), 1u);
        double x = 0.0, y = 0.0;
        logo.shapes[0].outline.transform.apply(20.0, 10.0, x, y);
        EXPECT_DOUBLE_EQ(x, 20.0 * c.stretch) << svg;
        EXPECT_DOUBLE_EQ(y, 10.0) << svg;
    }
}

// Markup as drawing programs write it: either quote, any white space, the
// entities and character references, a DOCTYPE's own entities, comments and
// processing instructions.
TEST(LogoReader, Markup) {
    SvgElement root;
    std::string reason;
    ASSERT_TRUE(
        readSvgMarkup("\xEF\xBB\xBF<?xml version=\"1.0\"?>\n"
                      "<!DOCTYPE svg [ <!ENTITY ns \"http://www.w3.org/2000/svg\"> ]>\n"
                      "<svg xmlns=\"&ns;\"\n\tviewBox='0 0 1 1' id=\"a&amp;b&#233;&#x2126;\">"
                      "<!-- <path d=\"M0 0\"/> --><g/><desc>texte</desc></svg>",
                      root, reason))
        << reason;
    EXPECT_EQ(root.name, "svg");
    ASSERT_NE(root.attribute("viewBox"), nullptr);
    EXPECT_EQ(*root.attribute("viewBox"), "0 0 1 1");
    EXPECT_EQ(*root.attribute("xmlns"), "http://www.w3.org/2000/svg");
    EXPECT_EQ(*root.attribute("id"), "a&b\xC3\xA9\xE2\x84\xA6");
    ASSERT_EQ(root.children.size(), 2u);  // the comment is no element
    EXPECT_TRUE(root.children[1].hasText);

    const std::pair<const char*, const char*> malformed[] = {
        {"<svg><g></svg>", "balise « svg » mal fermée"},
        {"<svg>", "élément « svg » non fermé"},
        {"<svg a=\"1></svg>", "guillemet non fermé"},
        {"<svg a=1></svg>", "valeur sans guillemets"},
        {"<svg a=\"&nbsp;\"/>", "entité « &nbsp; » inconnue"},
        {"<svg/><svg/>", "du contenu suit l'élément racine"},
        {"texte", "aucun élément"},
        {"<svg><!-- </svg>", "commentaire non fermé"},
        {"<!DOCTYPE s [<!ENTITY a \"<g>&a;</g>\">]><svg>&a;</svg>", "l'entité « &a; » se contient elle-même"},
        {"<!DOCTYPE s [<!ENTITY a \"x&b;\"><!ENTITY b \"&a;\">]><svg id=\"&a;\"/>",
         "l'entité « &a; » se contient elle-même"},
        {"<!DOCTYPE s [<!ENTITY o \"<g>\">]><svg>&o;</g></svg>", "l'entité « &o; » laisse un élément ouvert"},
        {"<!DOCTYPE s [<!ENTITY c \"</g>\">]><svg><g>&c;</g></svg>", "balise « g » mal fermée"},
        {"<svg><!DOCTYPE s></svg>", "DOCTYPE après le début du document"},
    };
    for (const auto& [text, why] : malformed) {
        EXPECT_FALSE(readSvgMarkup(text, root, reason)) << text;
        EXPECT_EQ(reason, std::string("SVG mal formé : ") + why) << text;
    }
    // A hostile nesting never reaches the stack's end.
    std::string deep;
    for (int i = 0; i < 100000; ++i) deep += "<g>";
    EXPECT_FALSE(readSvgMarkup("<svg>" + deep, root, reason));
    EXPECT_NE(reason.find("200 niveaux"), std::string::npos) << reason;
}

// The tree as text: each element's name, "!" before one in another
// vocabulary's namespace, its children in brackets.
std::string tree(const SvgElement& element) {
    std::string text = (element.svg ? "" : "!") + element.name;
    if (element.children.empty()) return text;
    text += '[';
    for (const SvgElement& child : element.children) {
        if (text.back() != '[') text += ' ';
        text += tree(child);
    }
    return text + ']';
}

// An entity's text is read where it is used, as XML reads it: as markup
// between elements, as characters in an attribute or when it was written
// with a reference ("&lt;"). An element is in the namespace its prefix, or
// the default namespace, binds. Before, an entity holding an element lost
// it, and an element under a prefix bound to SVG was taken for a drawing
// program's own.
TEST(LogoReader, EntitiesAndNamespacesAreReadAsXmlReadsThem) {
    SvgElement root;
    std::string reason;
    ASSERT_TRUE(
        readSvgMarkup("<!DOCTYPE svg [\n"
                      "  <!ENTITY dot \"<circle r='2'/>\">\n"
                      "  <!ENTITY two \"&dot;<g>&dot;</g>\">\n"
                      "  <!ENTITY escaped \"&lt;rect/>\">\n"
                      "  <!ENTITY referenced \"&#38;#60;rect/>\">\n"
                      "  <!ENTITY svgNamespace \"http://www.w3.org/2000/svg\">\n"
                      "]>\n"
                      "<svg xmlns=\"&svgNamespace;\" xmlns:s=\"http://www.w3.org/2000/svg\" "
                      "xmlns:i=\"http://ns.adobe.com/Extensibility/1.0/\">"
                      "&dot;&two;<text>&escaped;&referenced;</text>"
                      "<s:rect/><i:pgf/><svg:rect/>"
                      "<g xmlns=\"http://example.org/other\"><rect/><s:rect/></g></svg>",
                      root, reason))
        << reason;
    EXPECT_EQ(tree(root), "svg[circle circle g[circle] text s:rect !i:pgf svg:rect !g[!rect s:rect]]");
    EXPECT_TRUE(root.children[3].hasText);

    // A prefix bound elsewhere is another vocabulary's, "svg" included.
    ASSERT_TRUE(readSvgMarkup("<svg:svg xmlns:svg=\"http://example.org/other\"/>", root, reason)) << reason;
    EXPECT_FALSE(root.svg);

    // A small hand-written logo may use its entity more often than its own
    // size allows: thirty dots of a 1.4 kB file add 2 kB. Before, it was
    // refused as malformed; entities naming each other ten times over still are.
    std::string dots = "<!DOCTYPE svg [<!ENTITY dot \"<circle r='3' fill='#c8102e' stroke='#222'/>\">]><svg>";
    for (int i = 0; i < 30; ++i) dots += "<g>&dot;</g>";
    ASSERT_TRUE(readSvgMarkup(dots + "</svg>", root, reason)) << reason;
    ASSERT_EQ(root.children.size(), 30u);
    EXPECT_EQ(tree(root.children.back()), "g[circle]");
    std::string bomb = "<!DOCTYPE svg [<!ENTITY a0 \"aaaaaaaaaa\">";
    for (char level = '1'; level <= '7'; ++level) {
        bomb.append("<!ENTITY a").push_back(level);
        bomb += " \"";
        for (int i = 0; i < 10; ++i) bomb.append("&a").append(1, static_cast<char>(level - 1)).append(";");
        bomb += "\">";
    }
    EXPECT_FALSE(readSvgMarkup(bomb + "]><svg id=\"&a7;\"/>", root, reason));
    EXPECT_EQ(reason, "SVG mal formé : ses entités se développent au-delà de la taille du document");
}

// A style attribute is read as CSS reads it: comments are nothing,
// property names and keywords are read in any case, and a semicolon
// belongs to a quoted value. Before, each of these drew the square black,
// or drew a hidden one, without a word.
TEST(LogoReader, AStyleIsReadAsCssReadsIt) {
    struct Case {
        const char* attributes;
        bool drawn;
        double red, green, blue;  // of its fill
    };
    const Case cases[] = {
        {"style=\"/* brand */ fill: red\"", true, 1, 0, 0},
        {"style=\"fill: /* the brand's */ #00f\"", true, 0, 0, 1},
        {"style=\"fill:red; /* ; fill: blue */\"", true, 1, 0, 0},
        {"style=\"fill:lime /* left open\"", true, 0, 1, 0},
        {"style=\"FILL: Red\"", true, 1, 0, 0},
        {"style=\"font-family: 'a;b'; fill: red\"", true, 1, 0, 0},
        {"style=\"fill: red !IMPORTANT\"", true, 1, 0, 0},
        {"style=\"DISPLAY: None\"", false, 0, 0, 0},
        {"display=\"NONE\"", false, 0, 0, 0},
        {"visibility=\"VISIBLE\"", true, 0, 0, 0},
        {"fill=\"NONE\" stroke=\"red\" style=\"stroke-width: 0\"", false, 0, 0, 0},
    };
    for (const auto& c : cases) {
        const std::string svg = std::string("<svg viewBox=\"0 0 10 10\"><rect width=\"5\" height=\"5\" ") +
                                c.attributes + "/><path d=\"M9 9H10V10Z\"/></svg>";
        Logo logo;
        std::string reason;
        ASSERT_TRUE(readLogo(svg, logo, reason)) << reason << "\n" << svg;
        ASSERT_EQ(logo.shapes.size(), c.drawn ? 2u : 1u) << svg;
        if (!c.drawn) continue;
        EXPECT_EQ(logo.shapes[0].fill.red, c.red) << svg;
        EXPECT_EQ(logo.shapes[0].fill.green, c.green) << svg;
        EXPECT_EQ(logo.shapes[0].fill.blue, c.blue) << svg;
    }
}

// What a logo draws is read whole: every shape in order, in its groups'
// transforms, with its fill rule, colours and clip; definitions, hidden
// elements and a drawing program's own data draw nothing.
TEST(LogoReader, EveryShapeIsReadAsDrawn) {
    Logo logo;
    std::string reason;
    ASSERT_TRUE(readLogo(fixture("three_shapes.svg"), logo, reason)) << reason;
    ASSERT_EQ(logo.shapes.size(), 3u);
    EXPECT_EQ(outline(logo.shapes[1].outline.segments), "M35,35 L65,35 L65,65 L35,65 Z");
    EXPECT_EQ(logo.shapes[2].outline.segments.size(), 6u);  // a circle: a move, four quarters, a close

    ASSERT_TRUE(readLogo(fixture("scaled.svg"), logo, reason)) << reason;
    ASSERT_EQ(logo.shapes.size(), 1u);
    EXPECT_EQ(logo.shapes[0].outline.transform.a, 0.1);
    EXPECT_EQ(logo.shapes[0].outline.transform.d, 0.1);

    ASSERT_TRUE(readLogo(fixture("ring.svg"), logo, reason)) << reason;
    ASSERT_EQ(logo.shapes.size(), 1u);
    EXPECT_TRUE(logo.shapes[0].outline.evenOdd);

    ASSERT_TRUE(readLogo(fixture("clipped.svg"), logo, reason)) << reason;
    ASSERT_EQ(logo.shapes.size(), 1u);  // the clip's outline is no shape
    ASSERT_EQ(logo.clips.size(), 1u);
    EXPECT_EQ(logo.shapes[0].clips, std::vector<int>{0});
    EXPECT_EQ(outline(logo.shapes[0].outline.segments), "M0,0 L100,0 L100,100 L0,100 Z");

    // A transform that flattens the plane draws nothing, a clip through one leaves nothing.
    ASSERT_TRUE(
        readLogo("<svg viewBox=\"0 0 9 9\"><clipPath id=\"c\"><rect width=\"9\" height=\"9\" "
                 "transform=\"scale(1 0)\"/></clipPath><g transform=\"scale(0)\"><path d=\"M0 0H5V5Z\" "
                 "stroke=\"red\"/></g><path d=\"M0 0H5V5Z\" clip-path=\"url(#c)\"/><path d=\"M0 0H1V1Z\"/></svg>",
                 logo, reason))
        << reason;
    ASSERT_EQ(logo.shapes.size(), 1u);
    EXPECT_EQ(outline(logo.shapes[0].outline.segments), "M0,0 L1,0 L1,1 Z");

    ASSERT_TRUE(readLogo(fixture("styled.svg"), logo, reason)) << reason;
    ASSERT_EQ(logo.shapes.size(), 2u);  // the hidden one is left out
    EXPECT_EQ(logo.shapes[0].fill.red, 1.0);
    EXPECT_EQ(logo.shapes[0].fill.green, 0.0);
    EXPECT_FALSE(logo.shapes[0].stroked);
    EXPECT_FALSE(logo.shapes[1].filled);
    EXPECT_TRUE(logo.shapes[1].stroked);
    EXPECT_EQ(logo.shapes[1].stroke.blue, 1.0);
    EXPECT_EQ(logo.shapes[1].strokeWidth, 10.0);
}

// What the cover cannot draw as the SVG means it refuses the logo, and the
// reason names it.
TEST(LogoReader, WhatCannotBeDrawnRefusesTheLogoAndSaysWhy) {
    const std::string open = "<svg viewBox=\"0 0 10 10\">";
    const std::pair<std::string, std::string> cases[] = {
        {fixture("text.svg"), "du texte (élément text)"},
        {fixture("image.svg"), "une image (élément image)"},
        {fixture("gradient.svg"), "dégradé"},
        {open + "<use href=\"#a\"/></svg>", "élément use"},
        {open + "<defs><style>.a{fill:red}</style></defs><path class=\"a\" d=\"M0 0H1V1Z\"/></svg>",
         "feuille de style"},
        {open + "<path mask=\"url(#m)\" d=\"M0 0H1V1Z\"/></svg>", "un masque"},
        {open + "<path style=\"filter:url(#f)\" d=\"M0 0H1V1Z\"/></svg>", "un filtre"},
        {open + "<path stroke=\"#000\" stroke-dasharray=\"2 1\" d=\"M0 0H1\"/></svg>", "pointillé"},
        {open + "<path marker-end=\"url(#arrow)\" d=\"M0 0H1\"/></svg>", "des marqueurs"},
        {open + "<g opacity=\"0.5\"><path d=\"M0 0H1V1Z\"/></g></svg>", "groupe transparent"},
        {open + "<path opacity=\"0.5\" stroke=\"red\" d=\"M0 0H1V1Z\"/></svg>", "remplie et tracée"},
        {open + "<path fill=\"hsl(0,0%)\" d=\"M0 0H1V1Z\"/></svg>", "couleur « hsl(0,0%) » illisible"},
        {open + "<rect width=\"50%\" height=\"1\"/></svg>", "longueur « 50% »"},
        {open + "<svg><path d=\"M0 0H1V1Z\"/></svg></svg>", "élément svg"},
        {open + "<path d=\"M0 0H1V1Z\" clip-path=\"url(#nowhere)\"/></svg>", "« #nowhere » n'existe pas"},
        {open + "<clipPath id=\"c\"><rect width=\"1\" height=\"1\"/><rect x=\"2\" width=\"1\" height=\"1\"/></clipPath>"
                "<path d=\"M0 0H5V5Z\" clip-path=\"url(#c)\"/></svg>",
         "plusieurs formes"},
        {open + "<clipPath id=\"c\" clipPathUnits=\"objectBoundingBox\"><rect width=\"1\" height=\"1\"/></clipPath>"
                "<path d=\"M0 0H5V5Z\" clip-path=\"url(#c)\"/></svg>",
         "relatif à la forme"},
        {open + "<path d=\"M0 0H1V1Z\" transform=\"spin(3)\"/></svg>", "transformation « spin(3) » illisible"},
        {open + "<path fill=\"none\" d=\"M0 0H1V1Z\"/></svg>", "il ne dessine rien"},
        {"<html><path d=\"M0 0H1V1Z\"/></html>", "ce n'est pas un document SVG"},
    };
    for (const auto& [svg, words] : cases) {
        Logo logo;
        std::string reason;
        EXPECT_FALSE(readLogo(svg, logo, reason)) << svg;
        EXPECT_NE(reason.find(words), std::string::npos) << reason << "\n" << svg;
    }
}

std::string repeated(const std::string& text, std::size_t count) {
    std::string all;
    all.reserve(text.size() * count);
    for (std::size_t i = 0; i < count; ++i) all += text;
    return all;
}

// A logo of more elements, attributes or path points than the cover can
// usefully draw is refused by its counts, before it is read whole, and says
// why; one at the limits is read. Before, a 30 MB logo of 500,000
// rectangles was read into 665 MB.
TEST(LogoReader, ALogoOfMoreThanTheCoverCanDrawIsRefusedByItsCounts) {
    const std::string open = "<svg viewBox=\"0 0 100 100\">";
    const std::string square = "<rect width=\"1\" height=\"1\"/>";
    const std::string tooManyPoints =
        "il dessine plus de 250\xC2\xA0"
        "000 points de tracé, plus que la couverture ne peut utilement en dessiner";
    const std::size_t half = mostLogoPoints / 2;
    const std::pair<std::string, std::string> cases[] = {
        // the root, its groups and a square
        {open + repeated("<g/>", mostLogoElements - 2) + square + "</svg>", ""},
        {open + repeated("<g/>", mostLogoElements - 1) + square + "</svg>",
         "il compte plus de 50\xC2\xA0"
         "000 éléments, plus que la couverture ne peut utilement en dessiner"},
        {"<svg viewBox=\"0 0 100 100\"" + repeated(" a=\"\"", mostLogoAttributes) + ">" + square + "</svg>",
         "il compte plus de 500\xC2\xA0"
         "000 attributs, bien plus qu'un logo n'en porte"},
        // a move and the lines after it
        {open + "<path d=\"M0 0" + repeated(" 1 1", mostLogoPoints - 1) + "\"/></svg>", ""},
        {open + "<path d=\"M0 0" + repeated(" 1 1", mostLogoPoints) + "\"/></svg>", tooManyPoints},
        {open + "<path d=\"M0 0" + repeated(" 1 1", half) + "\"/><path d=\"M0 0" + repeated(" 1 1", half) +
             "\"/></svg>",
         tooManyPoints},
        {open + "<polygon points=\"" + repeated("1 1 ", mostLogoPoints) + "\"/></svg>", tooManyPoints},
        {open + "<polyline points=\"" + repeated("1 1 ", 2 * mostLogoPoints) + "\"/></svg>", tooManyPoints},
        {open + "<clipPath id=\"c\"><path d=\"M0 0" + repeated(" 1 1", mostLogoPoints) + "\"/></clipPath>" +
             "<rect width=\"1\" height=\"1\" clip-path=\"url(#c)\"/></svg>",
         tooManyPoints},
    };
    for (const auto& [svg, refusal] : cases) {
        Logo logo;
        std::string reason;
        EXPECT_EQ(readLogo(svg, logo, reason), refusal.empty()) << reason << "\n" << svg.substr(0, 200);
        EXPECT_EQ(reason, refusal) << svg.substr(0, 200);
    }
}

// A clip is read once however many shapes use it, and kept once for each
// user space it is used in; drawn again for each run of shapes under it,
// which counts its points again. Before, each use copied its outline: a
// 1 MB logo of 10,000 squares under one clip of 10,000 points held a
// hundred million points.
TEST(LogoReader, AClipUsedByManyShapesIsReadOnce) {
    const std::string clip = "<clipPath id=\"c\"><path d=\"M0 0" + repeated(" 1 1", 998) + "Z\"/></clipPath>";
    const std::string clipped = "<rect width=\"1\" height=\"1\" clip-path=\"url(#c)\"/>";
    std::string moved;
    for (int i = 0; i < 100; ++i)
        moved +=
            "<rect width=\"1\" height=\"1\" clip-path=\"url(#c)\" transform=\"translate(" + std::to_string(i) + ")\"/>";
    struct Case {
        std::string content;
        std::size_t uses;  // 0 for a logo refused
    };
    const Case cases[] = {
        {"<g clip-path=\"url(#c)\">" + repeated("<rect width=\"1\" height=\"1\"/>", 1000) + "</g>", 1},
        {repeated(clipped, 1000), 1},
        {moved, 100},
        {repeated(clipped + "<rect width=\"1\" height=\"1\"/>", 300), 0},  // a run each: 300,000 points
    };
    for (const auto& c : cases) {
        const std::string svg = "<svg viewBox=\"0 0 100 100\">" + clip + c.content + "</svg>";
        Logo logo;
        std::string reason;
        ASSERT_EQ(readLogo(svg, logo, reason), c.uses > 0) << reason << "\n" << c.content.substr(0, 200);
        if (c.uses == 0) {
            EXPECT_NE(reason.find("points de tracé"), std::string::npos) << reason;
            continue;
        }
        ASSERT_EQ(logo.clipOutlines.size(), 1u);
        EXPECT_EQ(logo.clipOutlines[0].segments.size(), 1000u);
        EXPECT_EQ(logo.clips.size(), c.uses);
        for (const LogoShape& shape : logo.shapes) EXPECT_EQ(shape.clips.size(), 1u);
    }
}

// The maker's mark the plug-in ships: one outline that fills its 100 x 100
// viewBox around the centre the group's translation moves it to.
TEST(LogoReader, ShippedLogo) {
    std::ifstream file(VANTREL_LOGO_SVG, std::ios::binary);
    ASSERT_TRUE(file) << VANTREL_LOGO_SVG;
    const std::string svg{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};

    Logo logo;
    std::string reason;
    ASSERT_TRUE(readLogo(svg, logo, reason)) << reason;
    EXPECT_EQ(logo.width, 100.0);
    EXPECT_EQ(logo.height, 100.0);
    ASSERT_EQ(logo.shapes.size(), 1u);
    const LogoOutline& path = logo.shapes[0].outline;
    EXPECT_EQ(path.transform.e, 50.0);
    EXPECT_EQ(path.transform.f, 50.0);
    ASSERT_FALSE(path.segments.empty());
    EXPECT_EQ(path.segments.front().kind, 'M');
    EXPECT_EQ(path.segments.back().kind, 'Z');

    int closes = 0;
    double minX = 1e9, maxX = -1e9, minY = 1e9, maxY = -1e9;
    auto extend = [&](double x, double y) {
        path.transform.apply(x, y, x, y);
        minX = std::min(minX, x), maxX = std::max(maxX, x);
        minY = std::min(minY, y), maxY = std::max(maxY, y);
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
