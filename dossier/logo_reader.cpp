#include "dossier/logo_reader.h"

#include "dossier/svg_markup.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <locale>
#include <map>
#include <sstream>

namespace vntl {

namespace {

constexpr double kappa = 0.5522847498307936;  // a quarter circle's handle, as a fraction of the radius

std::string trimmed(const std::string& text) {
    const std::size_t first = text.find_first_not_of(" \t\r\n");
    if (first == std::string::npos) return {};
    return text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
}

// The element's name without its prefix, and whether it is another
// vocabulary's (a drawing program's own data), by the namespace it is in.
std::string kindOf(const SvgElement& element, bool& foreign) {
    foreign = !element.svg;
    return element.localName();
}

std::string lowered(std::string text) {
    for (char& c : text)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return text;
}

// The text of a path's points limit, for a logo that would draw more.
std::string tooManyPoints() {
    return "il dessine plus de " + countText(mostLogoPoints) +
           " points de tracé, plus que la couverture ne peut utilement en dessiner";
}

// A number alone, in the C locale; false for anything else.
bool wholeNumber(const std::string& text, double& value) {
    const std::string t = trimmed(text);
    std::size_t start = !t.empty() && t[0] == '+' ? 1 : 0;
    if (start >= t.size()) return false;
    const auto read = std::from_chars(t.data() + start, t.data() + t.size(), value);
    return read.ec == std::errc() && read.ptr == t.data() + t.size() && std::isfinite(value);
}

struct Unit {
    const char* name;
    double factor;
};

// A number alone, or followed by one of `units` and scaled by its factor.
template <std::size_t N>
bool numberInUnits(const std::string& text, const Unit (&units)[N], double& value) {
    const std::string t = trimmed(text);
    for (const Unit& unit : units) {
        const std::size_t n = std::char_traits<char>::length(unit.name);
        if (t.size() > n && t.compare(t.size() - n, n, unit.name) == 0) {
            if (!wholeNumber(t.substr(0, t.size() - n), value)) return false;
            value *= unit.factor;
            return true;
        }
    }
    return wholeNumber(t, value);
}

// A length in user units: a number, or one in px, pt, pc, mm, cm or in.
// Percentages and lengths of the font (em, ex) depend on what the cover does
// not know, and are refused.
bool readLength(const std::string& text, double& value) {
    static constexpr Unit units[] = {{"px", 1.0},         {"pt", 96.0 / 72.0}, {"pc", 16.0},
                                     {"mm", 96.0 / 25.4}, {"cm", 96.0 / 2.54}, {"in", 96.0}};
    return numberInUnits(text, units, value);
}

// Numbers separated by white space and commas (a points list, a dash
// array), read no further than one past `most`.
bool readNumberList(const std::string& text, std::vector<double>& numbers,
                    std::size_t most = static_cast<std::size_t>(-1)) {
    numbers.clear();
    std::string t = text;
    for (char& c : t)
        if (c == ',') c = ' ';
    std::istringstream in(t);
    in.imbue(std::locale::classic());
    std::string word;
    while (numbers.size() <= most && in >> word) {
        double value = 0.0;
        if (!wholeNumber(word, value)) return false;
        numbers.push_back(value);
    }
    return true;
}

struct Paint {
    enum class Kind { none, colour, current } kind = Kind::none;
    LogoColour colour;
    double alpha = 1.0;  // the colour's own, as #rgba or rgb(… / a) give it
};

int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

// One channel of a CSS colour function: a number on `scale`, or a percentage.
bool readChannel(const std::string& text, double scale, double& value) {
    std::string t = trimmed(text);
    const bool percent = !t.empty() && t.back() == '%';
    if (percent) t.pop_back();
    if (!wholeNumber(t, value)) return false;
    value = std::fmin(std::fmax(value / (percent ? 100.0 : scale), 0.0), 1.0);
    return true;
}

// A hue in degrees, or with its unit (deg, rad, grad, turn).
bool readHue(const std::string& text, double& degrees) {
    static constexpr Unit units[] = {{"grad", 0.9}, {"turn", 360.0}, {"deg", 1.0}, {"rad", 57.29577951308232}};
    return numberInUnits(text, units, degrees);
}

// The arguments of rgb(), rgba(), hsl() or hsla(), in either of CSS's forms:
// "a, b, c[, alpha]" or "a b c[ / alpha]".
bool colourArguments(const std::string& inside, std::vector<std::string>& parts) {
    parts.clear();
    std::string t = inside;
    if (t.find(',') != std::string::npos) {
        std::size_t from = 0;
        for (std::size_t comma; (comma = t.find(',', from)) != std::string::npos; from = comma + 1)
            parts.push_back(trimmed(t.substr(from, comma - from)));
        parts.push_back(trimmed(t.substr(from)));
    } else {
        const std::size_t slash = t.find('/');
        if (slash != std::string::npos) t.replace(slash, 1, " / ");
        std::istringstream in(t);
        std::string word;
        while (in >> word) parts.push_back(word);
        if (parts.size() == 5 && parts[3] == "/")
            parts.erase(parts.begin() + 3);
        else if (parts.size() != 3)
            return false;
    }
    return (parts.size() == 3 || parts.size() == 4) &&
           std::none_of(parts.begin(), parts.end(), [](const std::string& p) { return p.empty() || p == "/"; });
}

double hslChannel(double hue, double saturation, double lightness, double n) {
    const double k = std::fmod(n + hue / 30.0, 12.0);
    const double a = saturation * std::fmin(lightness, 1.0 - lightness);
    return lightness - a * std::fmax(-1.0, std::min({k - 3.0, 9.0 - k, 1.0}));
}

// A CSS colour: #rgb, #rgba, #rrggbb, #rrggbbaa, rgb(), rgba(), hsl(), hsla()
// or a colour name; `alpha` gets its opacity, 1 when it gives none.
bool readColour(const std::string& text, LogoColour& colour, double& alpha) {
    const std::string t = lowered(trimmed(text));
    alpha = 1.0;
    if (!t.empty() && t[0] == '#') {
        const std::size_t digits = t.size() - 1;
        if (digits != 3 && digits != 4 && digits != 6 && digits != 8) return false;
        const bool shortForm = digits <= 4;
        double channels[4] = {0.0, 0.0, 0.0, 1.0};
        for (std::size_t i = 0; i < (digits == 3 || digits == 6 ? 3u : 4u); ++i) {
            const int high = hexDigit(t[1 + i * (shortForm ? 1 : 2)]);
            const int low = hexDigit(t[shortForm ? 1 + i : 2 + i * 2]);
            if (high < 0 || low < 0) return false;
            channels[i] = (high * 16 + low) / 255.0;
        }
        colour = {channels[0], channels[1], channels[2]};
        alpha = channels[3];
        return true;
    }
    const std::size_t open = t.find('(');
    if (open != std::string::npos && t.back() == ')') {
        const std::string function = t.substr(0, open);
        std::vector<std::string> parts;
        if (!colourArguments(t.substr(open + 1, t.size() - open - 2), parts)) return false;
        if (parts.size() == 4 && !readChannel(parts[3], 1.0, alpha)) return false;
        if (function == "rgb" || function == "rgba") {
            double channels[3];
            for (std::size_t i = 0; i < 3; ++i)
                if (!readChannel(parts[i], 255.0, channels[i])) return false;
            colour = {channels[0], channels[1], channels[2]};
            return true;
        }
        if (function == "hsl" || function == "hsla") {
            double hue = 0.0, saturation = 0.0, lightness = 0.0;
            if (!readHue(parts[0], hue) || !readChannel(parts[1], 100.0, saturation) ||
                !readChannel(parts[2], 100.0, lightness))
                return false;
            hue = std::fmod(std::fmod(hue, 360.0) + 360.0, 360.0);
            colour = {hslChannel(hue, saturation, lightness, 0.0), hslChannel(hue, saturation, lightness, 8.0),
                      hslChannel(hue, saturation, lightness, 4.0)};
            return true;
        }
        return false;
    }
    // CSS's colour names.
    // clang-format off
    static const std::map<std::string, unsigned> names{
        {"aliceblue", 0xf0f8ff}, {"antiquewhite", 0xfaebd7}, {"aqua", 0x00ffff}, {"aquamarine", 0x7fffd4},
        {"azure", 0xf0ffff}, {"beige", 0xf5f5dc}, {"bisque", 0xffe4c4}, {"black", 0x000000},
        {"blanchedalmond", 0xffebcd}, {"blue", 0x0000ff}, {"blueviolet", 0x8a2be2}, {"brown", 0xa52a2a},
        {"burlywood", 0xdeb887}, {"cadetblue", 0x5f9ea0}, {"chartreuse", 0x7fff00}, {"chocolate", 0xd2691e},
        {"coral", 0xff7f50}, {"cornflowerblue", 0x6495ed}, {"cornsilk", 0xfff8dc}, {"crimson", 0xdc143c},
        {"cyan", 0x00ffff}, {"darkblue", 0x00008b}, {"darkcyan", 0x008b8b}, {"darkgoldenrod", 0xb8860b},
        {"darkgray", 0xa9a9a9}, {"darkgreen", 0x006400}, {"darkgrey", 0xa9a9a9}, {"darkkhaki", 0xbdb76b},
        {"darkmagenta", 0x8b008b}, {"darkolivegreen", 0x556b2f}, {"darkorange", 0xff8c00}, {"darkorchid", 0x9932cc},
        {"darkred", 0x8b0000}, {"darksalmon", 0xe9967a}, {"darkseagreen", 0x8fbc8f}, {"darkslateblue", 0x483d8b},
        {"darkslategray", 0x2f4f4f}, {"darkslategrey", 0x2f4f4f}, {"darkturquoise", 0x00ced1},
        {"darkviolet", 0x9400d3}, {"deeppink", 0xff1493}, {"deepskyblue", 0x00bfff}, {"dimgray", 0x696969},
        {"dimgrey", 0x696969}, {"dodgerblue", 0x1e90ff}, {"firebrick", 0xb22222}, {"floralwhite", 0xfffaf0},
        {"forestgreen", 0x228b22}, {"fuchsia", 0xff00ff}, {"gainsboro", 0xdcdcdc}, {"ghostwhite", 0xf8f8ff},
        {"gold", 0xffd700}, {"goldenrod", 0xdaa520}, {"gray", 0x808080}, {"green", 0x008000},
        {"greenyellow", 0xadff2f}, {"grey", 0x808080}, {"honeydew", 0xf0fff0}, {"hotpink", 0xff69b4},
        {"indianred", 0xcd5c5c}, {"indigo", 0x4b0082}, {"ivory", 0xfffff0}, {"khaki", 0xf0e68c},
        {"lavender", 0xe6e6fa}, {"lavenderblush", 0xfff0f5}, {"lawngreen", 0x7cfc00}, {"lemonchiffon", 0xfffacd},
        {"lightblue", 0xadd8e6}, {"lightcoral", 0xf08080}, {"lightcyan", 0xe0ffff},
        {"lightgoldenrodyellow", 0xfafad2}, {"lightgray", 0xd3d3d3}, {"lightgreen", 0x90ee90},
        {"lightgrey", 0xd3d3d3}, {"lightpink", 0xffb6c1}, {"lightsalmon", 0xffa07a}, {"lightseagreen", 0x20b2aa},
        {"lightskyblue", 0x87cefa}, {"lightslategray", 0x778899}, {"lightslategrey", 0x778899},
        {"lightsteelblue", 0xb0c4de}, {"lightyellow", 0xffffe0}, {"lime", 0x00ff00}, {"limegreen", 0x32cd32},
        {"linen", 0xfaf0e6}, {"magenta", 0xff00ff}, {"maroon", 0x800000}, {"mediumaquamarine", 0x66cdaa},
        {"mediumblue", 0x0000cd}, {"mediumorchid", 0xba55d3}, {"mediumpurple", 0x9370db},
        {"mediumseagreen", 0x3cb371}, {"mediumslateblue", 0x7b68ee}, {"mediumspringgreen", 0x00fa9a},
        {"mediumturquoise", 0x48d1cc}, {"mediumvioletred", 0xc71585}, {"midnightblue", 0x191970},
        {"mintcream", 0xf5fffa}, {"mistyrose", 0xffe4e1}, {"moccasin", 0xffe4b5}, {"navajowhite", 0xffdead},
        {"navy", 0x000080}, {"oldlace", 0xfdf5e6}, {"olive", 0x808000}, {"olivedrab", 0x6b8e23},
        {"orange", 0xffa500}, {"orangered", 0xff4500}, {"orchid", 0xda70d6}, {"palegoldenrod", 0xeee8aa},
        {"palegreen", 0x98fb98}, {"paleturquoise", 0xafeeee}, {"palevioletred", 0xdb7093}, {"papayawhip", 0xffefd5},
        {"peachpuff", 0xffdab9}, {"peru", 0xcd853f}, {"pink", 0xffc0cb}, {"plum", 0xdda0dd},
        {"powderblue", 0xb0e0e6}, {"purple", 0x800080}, {"rebeccapurple", 0x663399}, {"red", 0xff0000},
        {"rosybrown", 0xbc8f8f}, {"royalblue", 0x4169e1}, {"saddlebrown", 0x8b4513}, {"salmon", 0xfa8072},
        {"sandybrown", 0xf4a460}, {"seagreen", 0x2e8b57}, {"seashell", 0xfff5ee}, {"sienna", 0xa0522d},
        {"silver", 0xc0c0c0}, {"skyblue", 0x87ceeb}, {"slateblue", 0x6a5acd}, {"slategray", 0x708090},
        {"slategrey", 0x708090}, {"snow", 0xfffafa}, {"springgreen", 0x00ff7f}, {"steelblue", 0x4682b4},
        {"tan", 0xd2b48c}, {"teal", 0x008080}, {"thistle", 0xd8bfd8}, {"tomato", 0xff6347}, {"turquoise", 0x40e0d0},
        {"violet", 0xee82ee}, {"wheat", 0xf5deb3}, {"white", 0xffffff}, {"whitesmoke", 0xf5f5f5},
        {"yellow", 0xffff00}, {"yellowgreen", 0x9acd32}
    };
    // clang-format on
    const auto named = names.find(t);
    if (named == names.end()) return false;
    colour = {((named->second >> 16) & 0xff) / 255.0, ((named->second >> 8) & 0xff) / 255.0,
              (named->second & 0xff) / 255.0};
    return true;
}

// The style a shape is drawn with: SVG's inherited properties as they stand
// at an element, and the ones that apply to that element alone.
struct Style {
    Paint fill{Paint::Kind::colour, {}};
    bool fillEvenOdd = false;
    double fillOpacity = 1.0;
    Paint stroke;
    double strokeWidth = 1.0;
    int lineCap = 0;
    int lineJoin = 0;
    double miterLimit = 4.0;
    double strokeOpacity = 1.0;
    bool visible = true;
    LogoColour colour;  // currentColor
    double colourAlpha = 1.0;
    bool clipEvenOdd = false;
    // Not inherited:
    double opacity = 1.0;
    bool displayed = true;
    std::string clipPath;  // the id a clip-path property names, empty for none
};

// A style attribute's declarations, as CSS reads them: its comments are
// nothing (a "/* brand */" before a property would otherwise hide it), and
// a semicolon inside quotes or brackets belongs to its value.
std::vector<std::string> declarations(const std::string& style) {
    std::vector<std::string> found(1);
    char quote = 0;
    int depth = 0;
    for (std::size_t i = 0; i < style.size(); ++i) {
        const char c = style[i];
        if (quote != 0) {
            found.back() += c;
            if (c == '\\' && i + 1 < style.size())
                found.back() += style[++i];
            else if (c == quote)
                quote = 0;
            continue;
        }
        if (style.compare(i, 2, "/*") == 0) {
            const std::size_t end = style.find("*/", i + 2);
            i = end == std::string::npos ? style.size() : end + 1;
            found.back() += ' ';  // it parts what stands around it
            continue;
        }
        if (c == ';' && depth == 0) {
            found.emplace_back();
            continue;
        }
        if (c == '"' || c == '\'') quote = c;
        if (c == '(') ++depth;
        if (c == ')' && depth > 0) --depth;
        found.back() += c;
    }
    return found;
}

// Reads the properties of one element (its presentation attributes, then
// its style attribute, which wins) over the style it inherits.
class StyleReader {
public:
    StyleReader(Style& style, std::string& reason) : style_(style), reason_(reason) {}

    bool element(const SvgElement& element) {
        for (const auto& [name, value] : element.attributes)
            if (!property(name, value)) return false;
        const std::string* style = element.attribute("style");
        if (style == nullptr) return true;
        for (const std::string& declaration : declarations(*style)) {
            const std::size_t colon = declaration.find(':');
            if (colon == std::string::npos) {
                if (!trimmed(declaration).empty())
                    return refuse("déclaration de style « " + trimmed(declaration) + " » illisible");
                continue;
            }
            std::string value = trimmed(declaration.substr(colon + 1));
            if (const std::size_t important = lowered(value).find("!important"); important != std::string::npos)
                value = trimmed(value.substr(0, important));
            // CSS's property names are read in any case, as viewers read them.
            if (!property(lowered(trimmed(declaration.substr(0, colon))), value)) return false;
        }
        return true;
    }

private:
    Style& style_;
    std::string& reason_;

    bool refuse(const std::string& why) {
        reason_ = why;
        return false;
    }

    bool paint(const std::string& name, const std::string& value, Paint& paint) {
        const std::string word = lowered(value);
        if (word == "none" || word == "transparent") {
            paint.kind = Paint::Kind::none;
        } else if (word == "currentcolor") {
            paint.kind = Paint::Kind::current;
        } else if (word.compare(0, 4, "url(") == 0) {
            return refuse("il peint avec un dégradé ou un motif (" + name + ": " + value + ")");
        } else {
            LogoColour colour;
            double alpha = 1.0;
            if (!readColour(value, colour, alpha)) return refuse("couleur « " + value + " » illisible (" + name + ")");
            paint = {Paint::Kind::colour, colour, alpha};
        }
        return true;
    }

    bool fraction(const std::string& name, const std::string& value, double& result) {
        std::string number = value;
        const bool percent = !number.empty() && number.back() == '%';
        if (percent) number.pop_back();
        if (!wholeNumber(number, result)) return refuse("valeur « " + value + " » illisible (" + name + ")");
        result = std::fmin(std::fmax(percent ? result / 100.0 : result, 0.0), 1.0);
        return true;
    }

    bool keyword(const std::string& name, const std::string& value, std::initializer_list<const char*> words,
                 int& index) {
        int i = 0;
        for (const char* word : words) {
            if (lowered(value) == word) {
                index = i;
                return true;
            }
            ++i;
        }
        return refuse("valeur « " + value + " » non prise en charge (" + name + ")");
    }

    // What has no effect unless it is set: refused when set, since the cover
    // would draw the logo without it.
    bool mustBeNone(const std::string& name, const std::string& value, const char* what) {
        if (lowered(value) == "none" || value.empty()) return true;
        return refuse(std::string("il utilise ") + what + " (" + name + ": " + value + ")");
    }

    // CSS's keywords are read in any case, as viewers read them: "NONE"
    // hides what "none" hides.
    bool property(const std::string& name, const std::string& raw) {
        const std::string value = trimmed(raw);
        const std::string word = lowered(value);
        if (word == "inherit") return true;  // inherited properties already are; the others rarely say so
        int index = 0;
        if (name == "fill") return paint(name, value, style_.fill);
        if (name == "stroke") return paint(name, value, style_.stroke);
        if (name == "color")
            return readColour(value, style_.colour, style_.colourAlpha) ||
                   refuse("couleur « " + value + " » illisible (color)");
        if (name == "fill-rule" || name == "clip-rule") {
            if (!keyword(name, value, {"nonzero", "evenodd"}, index)) return false;
            (name == "fill-rule" ? style_.fillEvenOdd : style_.clipEvenOdd) = index == 1;
            return true;
        }
        if (name == "fill-opacity") return fraction(name, value, style_.fillOpacity);
        if (name == "stroke-opacity") return fraction(name, value, style_.strokeOpacity);
        if (name == "opacity") return fraction(name, value, style_.opacity);
        if (name == "stroke-width") {
            if (!readLength(value, style_.strokeWidth) || style_.strokeWidth < 0.0)
                return refuse("épaisseur de trait « " + value + " » non prise en charge");
            return true;
        }
        if (name == "stroke-linecap") return keyword(name, value, {"butt", "round", "square"}, style_.lineCap);
        if (name == "stroke-linejoin") {
            // miter-clip and arcs are SVG 2's, which no viewer draws alike.
            return keyword(name, value, {"miter", "round", "bevel"}, style_.lineJoin);
        }
        if (name == "stroke-miterlimit") {
            if (!wholeNumber(value, style_.miterLimit) || style_.miterLimit < 1.0)
                return refuse("limite d'onglet « " + value + " » illisible");
            return true;
        }
        if (name == "stroke-dasharray") {
            std::vector<double> dashes;
            if (word == "none" || (readNumberList(value, dashes) &&
                                   std::all_of(dashes.begin(), dashes.end(), [](double d) { return d == 0.0; })))
                return true;
            return refuse("il trace en pointillé (stroke-dasharray: " + value + ")");
        }
        if (name == "display") {
            style_.displayed = word != "none";
            return true;
        }
        if (name == "visibility") {
            style_.visible = word == "visible";
            return true;
        }
        if (name == "clip-path") {
            if (word == "none") return true;
            std::string id = value;
            if (word.compare(0, 4, "url(") == 0 && id.back() == ')') id = trimmed(id.substr(4, id.size() - 5));
            if (id.size() >= 2 && (id[0] == '"' || id[0] == '\'') && id.back() == id[0])
                id = id.substr(1, id.size() - 2);
            if (id.size() < 2 || id[0] != '#') return refuse("détourage « " + value + " » non pris en charge");
            style_.clipPath = id.substr(1);
            return true;
        }
        if (name == "mask") return mustBeNone(name, value, "un masque");
        if (name == "filter") return mustBeNone(name, value, "un filtre");
        if (name == "marker" || name == "marker-start" || name == "marker-mid" || name == "marker-end")
            return mustBeNone(name, value, "des marqueurs");
        if (name == "vector-effect") return mustBeNone(name, value, "un effet de trait");
        if (name == "paint-order") {
            if (word == "normal" || word == "fill" || word.compare(0, 11, "fill stroke") == 0) return true;
            return refuse("il peint le trait avant le fond (paint-order: " + value + ")");
        }
        if (name == "mix-blend-mode") {
            if (word == "normal") return true;
            return refuse("il utilise un mode de fusion (mix-blend-mode: " + value + ")");
        }
        return true;  // not drawn (ids, names, a drawing program's own data, font properties …)
    }
};

// The outline of a basic shape, in its own user space; false for one whose
// attributes cannot be read, or of more than `most` segments. A shape
// without area (no radius, no size) has no segments and draws nothing.
class ShapeOutline {
public:
    ShapeOutline(const SvgElement& element, std::vector<LogoSegment>& segments, std::size_t most, std::string& reason)
        : element_(element), segments_(segments), most_(most), reason_(reason) {}

    bool read(const std::string& kind) {
        segments_.clear();
        if (!readAny(kind)) return false;
        return segments_.size() <= most_ || refuse(tooManyPoints());
    }

private:
    const SvgElement& element_;
    std::vector<LogoSegment>& segments_;
    const std::size_t most_;
    std::string& reason_;

    bool readAny(const std::string& kind) {
        if (kind == "path") {
            const std::string* data = element_.attribute("d");
            if (data == nullptr || trimmed(*data).empty() || trimmed(*data) == "none") return true;  // nothing to draw
            switch (readPathData(*data, segments_, most_)) {
                case PathRead::read:
                case PathRead::tooLong:
                    return true;
                case PathRead::overflowingArc:
                    return refuse("tracé illisible : un arc dont les nombres débordent");
                case PathRead::unreadable:
                    break;
            }
            return refuse("tracé illisible");
        }
        if (kind == "rect") return rect();
        if (kind == "circle" || kind == "ellipse") {
            double cx = 0.0, cy = 0.0, rx = 0.0, ry = 0.0;
            if (!length("cx", cx) || !length("cy", cy)) return false;
            if (kind == "circle") {
                if (!length("r", rx)) return false;
                ry = rx;
            } else if (!length("rx", rx) || !length("ry", ry)) {
                return false;
            }
            if (rx > 0.0 && ry > 0.0) ellipse(cx, cy, rx, ry);
            return true;
        }
        if (kind == "line") {
            double x1 = 0.0, y1 = 0.0, x2 = 0.0, y2 = 0.0;
            if (!length("x1", x1) || !length("y1", y1) || !length("x2", x2) || !length("y2", y2)) return false;
            move('M', x1, y1);
            move('L', x2, y2);
            return true;
        }
        // polyline, polygon
        std::vector<double> points;
        const std::string* list = element_.attribute("points");
        if (list != nullptr && !readNumberList(*list, points, 2 * most_ + 1))
            return refuse("liste de points illisible (" + kind + ")");
        if (points.size() > 2 * most_) return refuse(tooManyPoints());
        if (points.size() % 2 != 0) return refuse("liste de points illisible (" + kind + ")");
        for (std::size_t i = 0; i + 1 < points.size(); i += 2) move(i == 0 ? 'M' : 'L', points[i], points[i + 1]);
        if (kind == "polygon" && !segments_.empty()) move('Z', 0.0, 0.0);
        return true;
    }

    bool refuse(const std::string& why) {
        reason_ = why;
        return false;
    }

    // An attribute's length, `value` left as it is when the attribute is absent.
    bool length(const char* name, double& value) {
        const std::string* text = element_.attribute(name);
        if (text == nullptr || readLength(*text, value)) return true;
        return refuse("longueur « " + *text + " » non prise en charge (" + name + ")");
    }

    void move(char kind, double x, double y) {
        LogoSegment s;
        s.kind = kind;
        s.x1 = x, s.y1 = y;
        segments_.push_back(s);
    }

    void curve(double x1, double y1, double x2, double y2, double x3, double y3) {
        LogoSegment s;
        s.kind = 'C';
        s.x1 = x1, s.y1 = y1, s.x2 = x2, s.y2 = y2, s.x3 = x3, s.y3 = y3;
        segments_.push_back(s);
    }

    // Clockwise from the rightmost point, as SVG draws it.
    void ellipse(double cx, double cy, double rx, double ry) {
        const double hx = rx * kappa, hy = ry * kappa;
        move('M', cx + rx, cy);
        curve(cx + rx, cy + hy, cx + hx, cy + ry, cx, cy + ry);
        curve(cx - hx, cy + ry, cx - rx, cy + hy, cx - rx, cy);
        curve(cx - rx, cy - hy, cx - hx, cy - ry, cx, cy - ry);
        curve(cx + hx, cy - ry, cx + rx, cy - hy, cx + rx, cy);
        move('Z', 0.0, 0.0);
    }

    bool rect() {
        double x = 0.0, y = 0.0, w = 0.0, h = 0.0, rx = -1.0, ry = -1.0;
        if (!length("x", x) || !length("y", y) || !length("width", w) || !length("height", h) || !length("rx", rx) ||
            !length("ry", ry))
            return false;
        if (!(w > 0.0) || !(h > 0.0)) return true;
        // One radius given stands for both; each at most half the side.
        if (rx < 0.0) rx = ry;
        if (ry < 0.0) ry = rx;
        rx = std::fmin(std::fmax(rx, 0.0), w / 2.0);
        ry = std::fmin(std::fmax(ry, 0.0), h / 2.0);
        if (rx == 0.0 || ry == 0.0) {
            move('M', x, y);
            move('L', x + w, y);
            move('L', x + w, y + h);
            move('L', x, y + h);
            move('Z', 0.0, 0.0);
            return true;
        }
        const double hx = rx * kappa, hy = ry * kappa;
        move('M', x + rx, y);
        move('L', x + w - rx, y);
        curve(x + w - rx + hx, y, x + w, y + ry - hy, x + w, y + ry);
        move('L', x + w, y + h - ry);
        curve(x + w, y + h - ry + hy, x + w - rx + hx, y + h, x + w - rx, y + h);
        move('L', x + rx, y + h);
        curve(x + rx - hx, y + h, x, y + h - ry + hy, x, y + h - ry);
        move('L', x, y + ry);
        curve(x, y + ry - hy, x + rx - hx, y, x + rx, y);
        move('Z', 0.0, 0.0);
        return true;
    }
};

bool flattens(const LogoMatrix& m) {
    return m.a * m.d - m.b * m.c == 0.0;
}

bool isShape(const std::string& kind) {
    return kind == "path" || kind == "rect" || kind == "circle" || kind == "ellipse" || kind == "line" ||
           kind == "polyline" || kind == "polygon";
}

// Elements that draw nothing themselves, whose content is drawn only where
// it is referenced (clip paths) or never.
bool isDefinition(const std::string& kind) {
    return kind == "defs" || kind == "clipPath" || kind == "linearGradient" || kind == "radialGradient" ||
           kind == "pattern" || kind == "mask" || kind == "filter" || kind == "marker" || kind == "symbol";
}

bool isIgnored(const std::string& kind) {
    return kind == "title" || kind == "desc" || kind == "metadata" || kind == "script";
}

// What the reason names for an element the cover cannot draw.
std::string elementWords(const std::string& kind) {
    if (kind == "text" || kind == "tspan" || kind == "textPath") return "du texte (élément " + kind + ")";
    if (kind == "image") return "une image (élément image)";
    if (kind == "use") return "une copie d'un autre élément (élément use)";
    if (kind == "style") return "une feuille de style (élément style)";
    if (kind == "svg") return "un document SVG dans le document (élément svg)";
    return "un élément « " + kind + " »";
}

// A style sheet changes how every element is drawn, wherever it stands
// (drawing programs put theirs among the definitions): its element's name,
// empty when there is none.
std::string styleSheetIn(const SvgElement& element) {
    for (const SvgElement& child : element.children) {
        bool foreign = false;
        if (kindOf(child, foreign) == "style" && !foreign) return "style";
        if (std::string found = styleSheetIn(child); !found.empty()) return found;
    }
    return {};
}

class LogoBuilder {
public:
    LogoBuilder(const SvgElement& root, Logo& logo, std::string& reason) : logo_(logo), reason_(reason) {
        collectIds(root);
    }

    bool group(const SvgElement& element, const Style& inherited, const LogoMatrix& outer) {
        for (const SvgElement& child : element.children) {
            bool foreign = false;
            const std::string kind = kindOf(child, foreign);
            if (foreign || isIgnored(kind) || isDefinition(kind)) continue;
            if (!isShape(kind) && kind != "g" && kind != "a" && kind != "switch")
                return refuse("il contient " + elementWords(kind) + ", que la couverture ne sait pas dessiner");
            if (kind == "switch") return refuse("il contient un choix selon le lecteur (élément switch)");
            Style style = inherited;
            style.opacity = 1.0;
            style.displayed = true;
            style.clipPath.clear();
            if (!StyleReader(style, reason_).element(child)) return false;
            if (!style.displayed) continue;
            LogoMatrix matrix = outer;
            if (const std::string* transform = child.attribute("transform")) {
                LogoMatrix own;
                if (!readTransformList(*transform, own))
                    return refuse("transformation « " + *transform + " » illisible");
                matrix = outer.after(own);
            }
            const std::size_t clipsBefore = clipStack_.size();
            bool clippedAway = false;
            if (!style.clipPath.empty() && !clip(style.clipPath, matrix, clippedAway)) return false;
            bool kept = true;
            if (clippedAway) {
                // Everything inside is clipped away: drawn as nothing.
            } else if (kind == "g" || kind == "a") {
                if (style.opacity < 1.0)
                    return refuse("il rend un groupe transparent (opacity), ce que la couverture ne sait pas dessiner");
                kept = group(child, style, matrix);
            } else {
                kept = shape(child, kind, style, matrix);
            }
            clipStack_.resize(clipsBefore);
            if (!kept) return false;
        }
        return true;
    }

private:
    using ClipKey = std::array<std::uint64_t, 7>;  // the outline and the matrix of a use

    Logo& logo_;
    std::string& reason_;
    std::map<std::string, const SvgElement*> ids_;
    std::vector<int> clipStack_;                      // the clips of the groups being read, indices into logo_.clips
    std::map<const SvgElement*, int> clipOutlineOf_;  // each clip path read, its index in logo_.clipOutlines
    std::map<ClipKey, int> clipUses_;                 // each use of a clip, its index in logo_.clips
    std::size_t pointsLeft_ = mostLogoPoints;
    // The clips of the last shape kept: the cover draws a clip once for the
    // shapes that follow each other under it, and again for the next run.
    std::vector<int> lastClips_;

    bool charge(std::size_t points) {
        if (points > pointsLeft_) return refuse(tooManyPoints());
        pointsLeft_ -= points;
        return true;
    }

    bool refuse(const std::string& why) {
        reason_ = why;
        return false;
    }

    void collectIds(const SvgElement& element) {
        if (const std::string* id = element.attribute("id")) ids_.emplace(*id, &element);
        for (const SvgElement& child : element.children) collectIds(child);
    }

    static LogoColour paintColour(const Paint& paint, const Style& style) {
        return paint.kind == Paint::Kind::current ? style.colour : paint.colour;
    }

    static double paintAlpha(const Paint& paint, const Style& style) {
        return paint.kind == Paint::Kind::current ? style.colourAlpha : paint.alpha;
    }

    bool shape(const SvgElement& element, const std::string& kind, const Style& style, const LogoMatrix& matrix) {
        LogoShape shape;
        if (!ShapeOutline(element, shape.outline.segments, pointsLeft_, reason_).read(kind) ||
            !charge(shape.outline.segments.size()))
            return false;
        // A transform that flattens the plane (scale(0)) draws nothing, as in SVG.
        if (shape.outline.segments.empty() || !style.visible || flattens(matrix)) return true;
        shape.outline.transform = matrix;
        shape.outline.evenOdd = style.fillEvenOdd;
        // A line or a polyline has no inside a viewer would fill differently from a PDF.
        shape.filled = style.fill.kind != Paint::Kind::none && kind != "line";
        shape.fill = paintColour(style.fill, style);
        shape.stroked = style.stroke.kind != Paint::Kind::none && style.strokeWidth > 0.0;
        shape.stroke = paintColour(style.stroke, style);
        shape.strokeWidth = style.strokeWidth;
        shape.lineCap = style.lineCap;
        shape.lineJoin = style.lineJoin;
        shape.miterLimit = style.miterLimit;
        // The element's opacity over both paints is theirs each only when one is drawn.
        if (style.opacity < 1.0 && shape.filled && shape.stroked)
            return refuse(
                "il rend transparente une forme remplie et tracée (opacity), ce que la couverture ne sait pas "
                "dessiner");
        shape.fillOpacity = style.fillOpacity * paintAlpha(style.fill, style) * style.opacity;
        shape.strokeOpacity = style.strokeOpacity * paintAlpha(style.stroke, style) * style.opacity;
        if (!shape.filled && !shape.stroked) return true;
        shape.clips = clipStack_;
        if (shape.clips != lastClips_) {
            for (const int use : shape.clips) {
                const auto outline = static_cast<std::size_t>(logo_.clips[static_cast<std::size_t>(use)].outline);
                if (!charge(logo_.clipOutlines[outline].segments.size())) return false;
            }
            lastClips_ = shape.clips;
        }
        logo_.shapes.push_back(std::move(shape));
        return true;
    }

    // The clip path named `id`, in the user space `matrix` gives, added to
    // the clips in force; `away` when it holds nothing, so that nothing under
    // it shows. Its outline is read once, and each use of it kept once,
    // however many elements it clips.
    bool clip(const std::string& id, const LogoMatrix& matrix, bool& away) {
        const auto found = ids_.find(id);
        bool foreign = false;
        if (found == ids_.end() || kindOf(*found->second, foreign) != "clipPath" || foreign)
            return refuse("le détourage « #" + id + " » n'existe pas");
        auto outline = clipOutlineOf_.find(found->second);
        if (outline == clipOutlineOf_.end()) {
            int index = -1;
            if (!readClipOutline(id, *found->second, index)) return false;
            outline = clipOutlineOf_.emplace(found->second, index).first;
        }
        away = outline->second < 0;
        if (away) return true;
        // Keyed by the matrix's bits, which order every value, not a number included.
        ClipKey key{};
        key[0] = static_cast<std::uint64_t>(outline->second);
        const double entries[] = {matrix.a, matrix.b, matrix.c, matrix.d, matrix.e, matrix.f};
        std::memcpy(&key[1], entries, sizeof entries);
        auto use = clipUses_.find(key);
        if (use == clipUses_.end()) {
            use = clipUses_.emplace(key, static_cast<int>(logo_.clips.size())).first;
            logo_.clips.push_back({outline->second, matrix});
        }
        clipStack_.push_back(use->second);
        return true;
    }

    // A clip path's outline into the logo's, `index` -1 when it holds none.
    // Only a clip of one outline can be drawn as the viewer would.
    bool readClipOutline(const std::string& id, const SvgElement& clipPath, int& index) {
        if (const std::string* units = clipPath.attribute("clipPathUnits");
            units != nullptr && trimmed(*units) != "userSpaceOnUse")
            return refuse("un détourage relatif à la forme (clipPathUnits: " + *units + ")");
        Style clipStyle;
        if (!StyleReader(clipStyle, reason_).element(clipPath)) return false;
        if (!clipStyle.clipPath.empty()) return refuse("un détourage lui-même détouré");
        LogoMatrix clipMatrix;
        if (const std::string* transform = clipPath.attribute("transform");
            transform != nullptr && !readTransformList(*transform, clipMatrix))
            return refuse("transformation « " + *transform + " » illisible");
        std::vector<LogoOutline> outlines;
        for (const SvgElement& child : clipPath.children) {
            bool foreign = false;
            const std::string kind = kindOf(child, foreign);
            if (foreign || isIgnored(kind)) continue;
            if (!isShape(kind)) return refuse("un détourage fait " + elementWords(kind).insert(0, "avec "));
            Style style = clipStyle;
            style.displayed = true;
            style.clipPath.clear();
            if (!StyleReader(style, reason_).element(child)) return false;
            if (!style.clipPath.empty()) return refuse("une forme de détourage elle-même détourée");
            if (!style.displayed || !style.visible) continue;
            LogoOutline outline;
            if (!ShapeOutline(child, outline.segments, pointsLeft_, reason_).read(kind) ||
                !charge(outline.segments.size()))
                return false;
            if (outline.segments.empty() || kind == "line") continue;  // no area
            outline.transform = clipMatrix;
            if (const std::string* transform = child.attribute("transform")) {
                LogoMatrix own;
                if (!readTransformList(*transform, own))
                    return refuse("transformation « " + *transform + " » illisible");
                outline.transform = clipMatrix.after(own);
            }
            if (flattens(outline.transform)) continue;  // no area left
            outline.evenOdd = style.clipEvenOdd;
            outlines.push_back(std::move(outline));
        }
        if (outlines.size() > 1)
            return refuse("un détourage de plusieurs formes (« #" + id + " »), que la couverture ne sait pas dessiner");
        if (outlines.empty()) return true;
        index = static_cast<int>(logo_.clipOutlines.size());
        logo_.clipOutlines.push_back(std::move(outlines.front()));
        return true;
    }
};

// The part of the viewBox a viewer shows, and how it stretches it, when the
// document sets its own size (width and height in absolute lengths) with a
// proportion other than the viewBox's: "slice" crops the viewBox to that
// proportion, "none" stretches it; "meet" (the default) shows the whole
// viewBox unstretched, as the cover does anyway. Sizes in percentages or
// none leave the viewBox's own proportion, whatever the attribute says.
void fitViewport(const SvgElement& root, Logo& logo, LogoMatrix& matrix) {
    const std::string* widthText = root.attribute("width");
    const std::string* heightText = root.attribute("height");
    const std::string* fitText = root.attribute("preserveAspectRatio");
    double width = 0.0, height = 0.0;
    if (widthText == nullptr || heightText == nullptr || fitText == nullptr || !readLength(*widthText, width) ||
        !readLength(*heightText, height) || !(width > 0.0) || !(height > 0.0))
        return;
    std::istringstream words(*fitText);
    std::string align, meetOrSlice;
    words >> align;
    if (align == "defer") words >> align;
    words >> meetOrSlice;
    const double wanted = width / height, own = logo.width / logo.height;
    if (align == "none") {
        const double k = wanted / own;
        matrix = LogoMatrix{k, 0.0, 0.0, 1.0, 0.0, 0.0}.after(matrix);
        logo.minX *= k;
        logo.width *= k;
        return;
    }
    static const char* const aligns[] = {"xMinYMin", "xMidYMin", "xMaxYMin", "xMinYMid", "xMidYMid",
                                         "xMaxYMid", "xMinYMax", "xMidYMax", "xMaxYMax"};
    const auto found = std::find(std::begin(aligns), std::end(aligns), align);
    if (found == std::end(aligns) || meetOrSlice != "slice") return;
    const auto index = found - std::begin(aligns);
    // The fraction of the viewBox's spare width or height left before the window.
    const double before[] = {0.0, 0.5, 1.0};
    if (wanted < own) {
        const double shown = logo.height * wanted;
        logo.minX += (logo.width - shown) * before[index % 3];
        logo.width = shown;
    } else {
        const double shown = logo.width / wanted;
        logo.minY += (logo.height - shown) * before[index / 3];
        logo.height = shown;
    }
}

}  // namespace

bool readLogo(const std::string& svg, Logo& logo, std::string& reason) {
    logo = Logo{};
    if (svg.size() > maxLogoBytes) {
        reason = "texte de plus de " + std::to_string(maxLogoBytes / (1024 * 1024)) + " Mio";
        return false;
    }
    SvgElement root;
    if (!readSvgMarkup(svg, root, reason, {mostLogoElements, mostLogoAttributes})) return false;
    bool foreign = false;
    if (kindOf(root, foreign) != "svg" || foreign) {
        reason = "ce n'est pas un document SVG";
        return false;
    }
    const std::string* viewBox = root.attribute("viewBox");
    const std::string* widthText = root.attribute("width");
    const std::string* heightText = root.attribute("height");
    if (viewBox != nullptr) {
        // Four numbers separated by white space.
        std::istringstream numbers(*viewBox);
        numbers.imbue(std::locale::classic());
        if (!(numbers >> logo.minX >> logo.minY >> logo.width >> logo.height) || !std::isfinite(logo.minX) ||
            !std::isfinite(logo.minY) || !std::isfinite(logo.width) || !std::isfinite(logo.height) ||
            !(logo.width > 0.0) || !(logo.height > 0.0)) {
            reason = "pas de viewBox lisible (quatre nombres séparés par des espaces, largeur et hauteur positives)";
            return false;
        }
    } else if (widthText == nullptr || heightText == nullptr || !readLength(*widthText, logo.width) ||
               !readLength(*heightText, logo.height) || !(logo.width > 0.0) || !(logo.height > 0.0)) {
        reason = "pas de viewBox lisible, ni de largeur et de hauteur absolues qui en tiennent lieu";
        return false;
    }
    Style style;
    if (!StyleReader(style, reason).element(root)) return false;
    LogoMatrix matrix;
    if (const std::string* transform = root.attribute("transform");
        transform != nullptr && !readTransformList(*transform, matrix)) {
        reason = "transformation « " + *transform + " » illisible";
        return false;
    }
    // Without a viewBox, the document's own size is its user space, drawn as it stands.
    if (viewBox != nullptr) fitViewport(root, logo, matrix);
    if (!style.displayed) {
        reason = "il ne dessine rien";
        return false;
    }
    if (style.opacity < 1.0) {
        reason = "il rend tout le logo transparent (opacity), ce que la couverture ne sait pas dessiner";
        return false;
    }
    if (!style.clipPath.empty()) {
        reason = "il détoure le document entier (clip-path sur l'élément svg)";
        return false;
    }
    if (const std::string sheet = styleSheetIn(root); !sheet.empty()) {
        reason = "il contient " + elementWords(sheet) + ", que la couverture ne sait pas lire";
        return false;
    }
    if (!LogoBuilder(root, logo, reason).group(root, style, matrix)) return false;
    if (logo.shapes.empty()) {
        reason = "il ne dessine rien";
        return false;
    }
    return true;
}

}  // namespace vntl
