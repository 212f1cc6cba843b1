// Draws a schematic description as an SVG picture, for people to look at
// what the layout makes of it: the screen look of the schematic view (or the
// dossier's paper look with --document), optionally with the hit zones and
// the text boxes overlaid.
//
//   vantrel_schematic_svg [options] description.json [out.svg]
//
// Without out.svg the picture goes to standard output.

#include "engine/drawing/display_list.h"
#include "engine/simulation/network_compiler.h"
#include "engine/drawing/schematic_layout.h"
#include "engine/model/schematic_reader.h"
#include "engine/model/setup.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <locale>
#include <sstream>
#include <string>
#include <vector>

namespace {

constexpr const char* usage =
    "usage: vantrel_schematic_svg [options] description.json [out.svg]\n"
    "  --document       dossier look: document mode (what can ever be in service), no zones\n"
    "  --overlay        overlay hit zones (filled) and text boxes (outlined)\n"
    "  --scale N        pixels per drawing unit (default 16; the view's zoom 1 is 10)\n"
    "  --ambre          the amber palette instead of graphite (screen look)\n"
    "  --memory-b       memory B's accent colours (screen look)\n"
    "  --no-cartouche   leave the title block out\n"
    "  --title TEXT     title written in the title block\n";

// 0xAARRGGBB, as the editor's palettes give them.
struct Look {
    std::uint32_t panel, text, textMuted, textFaint, accent, accentDim, onAccent, edited, error;
};

// The values follow Look's member order, panel first and error last, so a member added or moved in
// Look must be matched here and in ambre.
constexpr Look graphite{0xff1b1e22, 0xffdde1e6, 0xff8a929b, 0xff5d646d, 0xff5cc2c9,
                        0xff3e8f95, 0xff141619, 0xffe3a64a, 0xffd9705f};
// Graphite's accent and edited hues are exchanged here (0xffe3a64a and 0xff5cc2c9), which keeps an
// edited value distinct from the accent in either palette.
constexpr Look ambre{0xff1e1a15, 0xffece5da, 0xffa39886, 0xff6e6457, 0xffe3a64a,
                     0xffae7a30, 0xff17140f, 0xff5cc2c9, 0xffd9705f};

// Colour and opacity are kept apart because SVG takes them as two attributes; rgb carries no alpha
// byte, and alpha runs from 0 to 255.
struct Colour {
    std::uint32_t rgb = 0;
    int alpha = 255;
};

// Replaces the palette's own alpha rather than multiplying by it: 0xffdde1e6 with 115 gives rgb
// 0xdde1e6 and alpha 115.
Colour withAlpha(std::uint32_t argb, int alpha) {
    return {argb & 0xffffffu, alpha};
}
// Keeps the alpha of the palette entry, which is 0xff in both palettes and in the memory B
// accents, hence opaque.
Colour solid(std::uint32_t argb) {
    return withAlpha(argb, static_cast<int>(argb >> 24));
}

// Numbers as SVG wants them, whatever the system's language: a dot for the decimals, at most five
// of them, no padding.
std::string num(double v) {
    std::ostringstream out;
    out.imbue(std::locale::classic());
    out.precision(5);
    // Fixed notation always writes the dot here, and it stops the trimming of zeros: 2.5 goes from
    // "2.50000" to "2.5", and 100 from "100.00000" to "100." and then "100", keeping its own
    // zeros.
    out << std::fixed << v;
    std::string s = out.str();
    while (!s.empty() && s.back() == '0') s.pop_back();
    if (!s.empty() && s.back() == '.') s.pop_back();
    // A tiny negative such as -0.000001 rounds to "-0.00000" and is trimmed to "-0".
    return s == "-0" ? "0" : s;
}

std::string hex(std::uint32_t rgb) {
    static const char* digits = "0123456789abcdef";
    std::string s = "#";
    // Six digits from the highest down, bits 20 to 23 first; anything above bit 23 is ignored.
    // 0x3060ff gives "#3060ff".
    for (int shift = 20; shift >= 0; shift -= 4) s += digits[(rgb >> shift) & 0xf];
    return s;
}

// fill="..." fill-opacity="..." or stroke="..." stroke-opacity="...".
std::string paint(const char* what, Colour c) {
    std::string s = std::string(what) + "=\"" + hex(c.rgb) + "\"";
    // Full opacity is SVG's default and is left out. An alpha of 115 becomes 115 / 255, written
    // 0.45098.
    if (c.alpha < 255) s += std::string(" ") + what + "-opacity=\"" + num(c.alpha / 255.0) + "\"";
    return s;
}

// Makes schematic texts and the title fit for element content. Each input character is looked at
// once, so the ampersand of an entity just written is not escaped again. The bytes of a multi-byte
// UTF-8 character match none of the cases and pass through unchanged.
std::string escape(const std::string& text) {
    std::string out;
    for (char ch : text) {
        switch (ch) {
            case '&':
                out += "&amp;";
                break;
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            case '"':
                out += "&quot;";
                break;
            default:
                out += ch;
        }
    }
    return out;
}

// Returns the file's bytes as they are, with no line-end translation. `ok` tells whether the file
// could be opened; an empty file is therefore ok and gives an empty string, which is left to
// loadSchematic to judge.
std::string readFile(const std::string& path, bool& ok) {
    std::ifstream in(path, std::ios::binary);
    ok = static_cast<bool>(in);
    std::ostringstream content;
    content << in.rdbuf();
    return content.str();
}

// The defaults are what a run with no options gets. An empty output stands for standard output.
struct Options {
    bool document = false;
    bool overlay = false;
    double scale = 16.0;
    bool ambre = false;
    bool memoryB = false;
    bool cartouche = true;
    std::string title;
    std::string input;
    std::string output;
};

// Turns a laid-out display list into SVG text. The list, options and look are held by reference
// and must outlive the writer; main builds it from its own locals and calls write() in the same
// expression. Lengths in the list are drawing units, and each is multiplied by the scale on its
// way out.
class SvgWriter {
public:
    SvgWriter(const vntl::DisplayList& list, const Options& options, const Look& look)
        : list(list), options(options), look(look), s(options.scale) {}

    // SVG paints elements in the order they are written, so the order here is the stacking:
    // background, then the items as the layout listed them, then the overlay on top.
    std::string write() const {
        const vntl::Box& b = list.bounds;
        // The picture is as large as the list's bounds: 40 units wide at 16 pixels per unit gives
        // 640.
        const double width = (b.maxX - b.minX) * s;
        const double height = (b.maxY - b.minY) * s;
        std::ostringstream svg;
        // The viewBox can start at 0 0 because X() and Y() subtract the bounds' minimum from every
        // position.
        svg << "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" << num(width) << "\" height=\"" << num(height)
            << "\" viewBox=\"0 0 " << num(width) << ' ' << num(height) << "\">\n";
        // On screen the background is the panel colour, the same one screenItem fills hollow
        // shapes with, so those look empty while covering the lines beneath them.
        svg << "<rect width=\"100%\" height=\"100%\" "
            << paint("fill", options.document ? Colour{0xffffff, 255} : solid(look.panel)) << "/>\n";
        for (const vntl::DisplayItem& item : list.items) svg << (options.document ? paperItem(item) : screenItem(item));
        if (options.overlay) svg << overlay();
        svg << "</svg>\n";
        return svg.str();
    }

private:
    const vntl::DisplayList& list;
    const Options& options;
    const Look& look;
    double s;

    // For positions only: with minX at -2 and a scale of 16, x = 3 lands at 80. Widths, heights
    // and radii are multiplied by s alone, since the shift would falsify them.
    double X(double x) const { return (x - list.bounds.minX) * s; }
    double Y(double y) const { return (y - list.bounds.minY) * s; }

    // Moves to the first point and draws lines to the others: (0,0) and (1,0) at scale 16, with
    // the bounds starting at 0, give "M0 0 L16 0". `close` adds the Z that joins the last point to
    // the first.
    std::string pathData(const std::vector<vntl::Vec2>& points, bool close) const {
        std::string d;
        for (size_t i = 0; i < points.size(); ++i)
            d += (i == 0 ? "M" : " L") + num(X(points[i].x)) + ' ' + num(Y(points[i].y));
        if (close) d += " Z";
        return d;
    }

    std::string rectAttributes(const vntl::Box& box) const {
        return "x=\"" + num(X(box.minX)) + "\" y=\"" + num(Y(box.minY)) + "\" width=\"" +
               num((box.maxX - box.minX) * s) + "\" height=\"" + num((box.maxY - box.minY) * s) + "\"";
    }

    // The text starts at the box's left edge and is not fitted to the box: its drawn width depends
    // on the font the renderer finds. The overlay's outlines show the difference.
    std::string text(const vntl::DisplayItem& item, Colour colour, bool medium) const {
        const double size = item.textSize * s;
        // Baseline 0.35 × size below the box's middle, as the dossier sets it;
        // every SVG renderer places that alike.
        const double baseline = Y((item.box.minY + item.box.maxY) / 2) + 0.35 * size;
        return "<text x=\"" + num(X(item.box.minX)) + "\" y=\"" + num(baseline) +
               "\" font-family=\"IBM Plex Mono, DejaVu Sans Mono, monospace\" font-size=\"" + num(size) + "\"" +
               (medium ? " font-weight=\"500\"" : "") + ' ' + paint("fill", colour) + '>' + escape(item.text) +
               "</text>\n";
    }

    // The schematic view's colour rules: open, then edited, then inactive, then by style.
    Colour screenColour(const vntl::DisplayItem& item) const {
        using St = vntl::DisplayItemStyle;
        // Open wins over every other state, and edited then only chooses between the error colour
        // and the faint one.
        if (item.open) return solid(item.edited ? look.error : look.textFaint);
        // Edited colours wires, their breaks, their texts and value texts. Any other edited style
        // falls through to the rules below, as if it were not edited.
        if (item.edited) {
            if (item.style == St::Wire || item.style == St::WireBreak || item.style == St::WireText)
                return solid(look.edited);
            // An inactive edited value keeps its hue at 140 / 255, about 55 %, so the edit still
            // shows; an inactive edited wire stays at full strength.
            if (item.style == St::ValueText) return item.inactive ? withAlpha(look.edited, 140) : solid(look.edited);
        }
        if (item.inactive) return solid(look.textFaint);
        switch (item.style) {
            case St::SwitchLever:
            case St::NodeName:
                return solid(look.accent);
            case St::LinkDash:
            case St::RefText:
            case St::TerminalName:
            case St::WireText:
            case St::PositionNumber:
            case St::TitleBlockCaption:
                return solid(look.textMuted);
            case St::PositionBox:
                // For an enabled box this colour is the fill behind the tick, for the others it is
                // the outline; see the Rectangle case of screenItem.
                return solid(item.enabled ? look.accentDim : look.textFaint);
            case St::ValueText:
            case St::TitleBlockValue:
                return solid(look.text);
            case St::AltValueText:
            case St::TitleBlockProducer:
                return solid(look.textFaint);
            case St::TitleBlockLine:
                return withAlpha(look.text, 115);
            default:
                return withAlpha(look.text, 199);
        }
    }

    std::string screenItem(const vntl::DisplayItem& item) const {
        using K = vntl::DisplayItemKind;
        using St = vntl::DisplayItemStyle;
        const Colour colour = screenColour(item);
        // The common line width, 0.12 unit but at least one pixel: 1.92 at scale 16, and the floor
        // takes over below a scale of about 8.3.
        const double lw = std::max(0.12 * s, 1.0);
        switch (item.kind) {
            case K::Polyline: {
                // A single point makes no line, and the round caps could otherwise leave a dot.
                if (item.points.size() < 2) return {};
                const double width = item.style == St::SwitchLever ? 1.5 * lw : lw;
                // At scale 16 the dashes are 7.2 long with gaps of 4.8. The round caps reach half
                // a line width into each gap from both sides, so a 1.92 line leaves 2.88 clear.
                std::string dash =
                    item.dashed ? " stroke-dasharray=\"" + num(0.45 * s) + ' ' + num(0.3 * s) + "\"" : "";
                return "<path d=\"" + pathData(item.points, false) + "\" fill=\"none\" " + paint("stroke", colour) +
                       " stroke-width=\"" + num(width) + "\" stroke-linejoin=\"miter\" stroke-linecap=\"round\"" +
                       dash + "/>\n";
            }
            case K::Polygon:
                return "<path d=\"" + pathData(item.points, true) + "\" " + paint("fill", colour) + "/>\n";
            case K::Circle: {
                const std::string at = "cx=\"" + num(X(item.centre.x)) + "\" cy=\"" + num(Y(item.centre.y)) +
                                       "\" r=\"" + num(item.radius * s) + "\" ";
                if (item.filled) return "<circle " + at + paint("fill", colour) + "/>\n";
                // Filled with the panel colour, not left transparent, so that lines drawn earlier
                // do not show through the ring.
                return "<circle " + at + paint("fill", solid(look.panel)) + ' ' + paint("stroke", colour) +
                       " stroke-width=\"" + num(lw) + "\"/>\n";
            }
            case K::Rectangle: {
                // Only rx is given; SVG then uses the same radius for ry.
                const std::string corner = " rx=\"" + num(0.15 * s) + "\" ";
                // An enabled position is a filled box with a tick over it, and no outline.
                if (item.style == St::PositionBox && item.enabled) {
                    Colour fill = colour;
                    // Only the fill is weakened; the tick keeps its full colour and stays
                    // readable.
                    if (item.lastActive) fill.alpha = 115;
                    const vntl::Box& b = item.box;
                    const double x = X(b.minX), y = Y(b.minY), w = (b.maxX - b.minX) * s, h = (b.maxY - b.minY) * s;
                    // The tick's three points are fractions of the box, so it follows the box's
                    // size. In a 16 by 16 box at the origin it runs from (3.52, 8.32) down to
                    // (6.88, 12) and up to (12.8, 4).
                    return "<rect " + rectAttributes(b) + corner + paint("fill", fill) + "/>\n<path d=\"M" +
                           num(x + 0.22 * w) + ' ' + num(y + 0.52 * h) + " L" + num(x + 0.43 * w) + ' ' +
                           num(y + 0.75 * h) + " L" + num(x + 0.8 * w) + ' ' + num(y + 0.25 * h) + "\" fill=\"none\" " +
                           paint("stroke", solid(look.onAccent)) + " stroke-width=\"" + num(std::max(0.1 * s, 1.0)) +
                           "\" stroke-linejoin=\"round\" stroke-linecap=\"round\"/>\n";
                }
                // A position that is not enabled stays transparent; other rectangles take the
                // panel colour and hide what was drawn before them.
                const std::string fill =
                    item.style == St::PositionBox ? std::string("fill=\"none\"") : paint("fill", solid(look.panel));
                return "<rect " + rectAttributes(item.box) + corner + fill + ' ' + paint("stroke", colour) +
                       " stroke-width=\"" + num(lw) + "\"/>\n";
            }
            case K::Text:
                return text(item, colour, item.style == St::RefText || item.emphasis);
            default:
                return {};
        }
    }

    // The dossier's paper look: black, a few styles in grey, no state marks.
    std::string paperItem(const vntl::DisplayItem& item) const {
        using K = vntl::DisplayItemKind;
        using St = vntl::DisplayItemStyle;
        const bool grey = item.style == St::TerminalName || item.style == St::PositionNumber ||
                          item.style == St::TitleBlockCaption || item.style == St::TitleBlockProducer;
        const Colour colour{grey ? 0x666666u : 0x000000u, 255};
        // Paper lines may be thinner than screen ones, down to 0.3 pixel: 0.11 unit at scale 16 is
        // 1.76.
        auto width = [&](double units) { return num(std::max(units * s, 0.3)); };
        switch (item.kind) {
            case K::Polyline: {
                if (item.points.size() < 2) return {};
                const double w = item.style == St::SwitchLever      ? 0.15
                                 : item.style == St::TitleBlockLine ? 0.06
                                 : item.style == St::LinkDash       ? 0.08
                                                                    : 0.11;
                // Longer dashes and gaps than on screen. No round caps are asked for here, so the
                // gaps keep their full length, 8 pixels at scale 16.
                std::string dash = item.dashed ? " stroke-dasharray=\"" + num(0.6 * s) + ' ' + num(0.5 * s) + "\"" : "";
                return "<path d=\"" + pathData(item.points, false) + "\" fill=\"none\" " + paint("stroke", colour) +
                       " stroke-width=\"" + width(w) + "\"" + dash + "/>\n";
            }
            case K::Polygon:
                if (item.points.size() < 3) return {};
                return "<path d=\"" + pathData(item.points, true) + "\" " + paint("fill", colour) + "/>\n";
            case K::Circle:
                // Filled circles are outlined as well, so a dot comes out half a line width larger
                // in radius than item.radius; on screen it does not.
                return "<circle cx=\"" + num(X(item.centre.x)) + "\" cy=\"" + num(Y(item.centre.y)) + "\" r=\"" +
                       num(item.radius * s) + "\" " + paint("fill", item.filled ? colour : Colour{0xffffff, 255}) +
                       ' ' + paint("stroke", colour) + " stroke-width=\"" + width(0.11) + "\"/>\n";
            case K::Rectangle:
                return "<rect " + rectAttributes(item.box) + " fill=\"none\" " + paint("stroke", colour) +
                       " stroke-width=\"" + width(0.08) + "\"/>\n";
            case K::Text:
                return text(item, colour, item.style == St::RefText || item.emphasis);
            default:
                return {};
        }
    }

    // Zones filled by sort (components blue, wires orange, positions green,
    // title-block fields violet); text boxes outlined in magenta.
    std::string overlay() const {
        // Drawn half transparent throughout, so the schematic stays visible beneath the zones.
        std::string out = "<g>\n";
        for (const vntl::HitZone& zone : list.hitZones) {
            std::uint32_t rgb = 0x3060ff;
            // The first match decides, so a title-block field is violet whatever its other members
            // hold. Fields and wires count from 0, positions from 1, hence the different
            // comparisons; a zone with none of them is a component's and stays blue.
            if (zone.titleBlockField >= 0)
                rgb = 0xa040ff;
            else if (zone.wire >= 0)
                rgb = 0xff8020;
            else if (zone.position > 0)
                rgb = 0x20c040;
            out += "<rect " + rectAttributes(zone.box) + ' ' + paint("fill", {rgb, 50}) + ' ' +
                   paint("stroke", {rgb, 160}) + " stroke-width=\"1\"/>\n";
            // A zone may carry line segments besides its box; each is stroked 0.4 unit wide, 6.4
            // pixels at scale 16.
            for (const auto& [a, b] : zone.segments)
                out += "<path d=\"" + pathData({a, b}, false) + "\" fill=\"none\" " + paint("stroke", {rgb, 120}) +
                       " stroke-width=\"" + num(0.4 * s) + "\"/>\n";
        }
        // These are the boxes text() places its strings by, so a text that runs past its outline
        // is wider than the layout allowed for.
        for (const vntl::DisplayItem& item : list.items)
            if (item.kind == vntl::DisplayItemKind::Text)
                out += "<rect " + rectAttributes(item.box) + " fill=\"none\" " + paint("stroke", {0xff20c0, 200}) +
                       " stroke-width=\"0.75\"/>\n";
        return out + "</g>\n";
    }
};

// Fills `options` from the command line. On false it may be partly filled, and main then prints
// the usage and stops. Options and paths may come in any order.
bool parseArguments(int argc, char** argv, Options& options) {
    std::vector<std::string> positional;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--document")
            options.document = true;
        else if (arg == "--overlay")
            options.overlay = true;
        else if (arg == "--ambre")
            options.ambre = true;
        else if (arg == "--memory-b")
            options.memoryB = true;
        else if (arg == "--no-cartouche")
            options.cartouche = false;
        else if ((arg == "--scale" || arg == "--title") && i + 1 < argc) {
            // The next argument is taken as the value even when it begins with a dash, so a title
            // may start with one. When nothing follows, the option falls to the dash test below
            // and is refused.
            const std::string value = argv[++i];
            if (arg == "--title") {
                options.title = value;
                continue;
            }
            std::istringstream in(value);
            // The scale is read with a dot whatever the system's language, as num() writes it.
            in.imbue(std::locale::classic());
            // A scale of zero or less is refused, since the picture's width and height are
            // multiples of it.
            if (!(in >> options.scale) || options.scale <= 0) return false;
        } else if (!arg.empty() && arg[0] == '-') {
            // Unknown options are refused rather than taken for file names; a lone "-" is too.
            return false;
        } else {
            positional.push_back(arg);
        }
    }
    if (positional.empty() || positional.size() > 2) return false;
    options.input = positional[0];
    if (positional.size() == 2) options.output = positional[1];
    return true;
}

}  // namespace

// Exit codes: 2 for a wrong command line, 1 when the description cannot be read, loaded or drawn
// or the output cannot be written, 0 otherwise. Messages go to standard error, so they never mix
// with a picture sent to standard output.
int main(int argc, char** argv) {
    Options options;
    if (!parseArguments(argc, argv, options)) {
        std::cerr << usage;
        return 2;
    }
    bool readOk = false;
    const std::string json = readFile(options.input, readOk);
    if (!readOk) {
        std::cerr << "cannot read " << options.input << '\n';
        return 1;
    }
    const vntl::SchematicLoadResult loaded = vntl::loadSchematic(json);
    if (!loaded.ok) {
        std::cerr << options.input << ": " << loaded.message << '\n';
        return 1;
    }
    const vntl::Schematic& schematic = loaded.schematic;
    // A description can load well and still hold no drawing, which leaves nothing to lay out.
    if (!schematic.hasDrawing) {
        std::cerr << options.input << ": the description has no drawing\n";
        return 1;
    }
    // The same setup goes to the compiler and to the layout, so the parts in service belong to the
    // switch positions drawn.
    const vntl::Setup setup = vntl::defaultSetup(schematic);

    vntl::DrawingOptions drawing;
    drawing.documentMode = options.document;
    drawing.titleBlock.show = options.cartouche;
    drawing.titleBlock.schematicName = schematic.name;
    drawing.titleBlock.values[0] = options.title;
    // The view passes the parts in service of its last compilation, none when refused.
    std::vector<bool> inService;
    // Document mode does not compile the network, so inService stays empty there. A refused
    // network also leaves it empty, but the picture is still drawn and the exit code stays 0.
    if (!options.document) {
        const auto network = vntl::compileNetwork(schematic, setup);
        if (network->ok)
            inService = network->inService;
        else
            std::cerr << "network refused (every part drawn out of service): " << network->message << '\n';
    }
    const vntl::DisplayList list = vntl::layoutSchematic(schematic, setup, inService, drawing);

    // A copy, because memory B replaces two of its colours below. The paper look uses none of
    // them.
    Look look = options.ambre ? ambre : graphite;
    if (options.memoryB) {
        look.accent = options.ambre ? 0xffd8c45a : 0xff6fa8e4;
        look.accentDim = options.ambre ? 0xff9f8f38 : 0xff47739f;
    }
    const std::string svg = SvgWriter(list, options, look).write();
    if (options.output.empty()) {
        std::cout << svg;
        return 0;
    }
    // Binary keeps the line ends as written on every platform.
    std::ofstream out(options.output, std::ios::binary);
    out << svg;
    // Tested after the write, this also catches a file that could not be opened: the stream is
    // already failed and the write does nothing.
    if (!out) {
        std::cerr << "cannot write " << options.output << '\n';
        return 1;
    }
    return 0;
}
