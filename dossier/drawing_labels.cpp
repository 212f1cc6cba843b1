#include "dossier/drawing_labels.h"

#include "engine/drawing/schematic_layout.h"
#include "engine/model/drawing_geometry.h"
#include "engine/model/symbol_geometry.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <utility>
#include <vector>

namespace vntl {

namespace {

using St = DisplayItemStyle;

// The smallest text a drawn label keeps, in points: a drawing too large for
// the page at its own proportions still names its parts (as 5-point print,
// the size of a component's own markings).
constexpr double readableTextSize = 5.0;
constexpr double shrinkStep = 0.85;        // from one size tried to the next
constexpr double textBaselineDrop = 0.35;  // of the text size, below the middle of its box
// As the layout sets labels about their symbol, in text heights: beside it,
// above or below it, and from one line to the next.
constexpr double sideGap = 0.4;
constexpr double overGap = 0.25;
constexpr double lineStep = 1.2;
// Between two texts on one line: half a character, so that "10k" and "R4"
// do not read as one word; never less than this many points.
constexpr double wordGap = 0.3;
constexpr double leastWordGap = 1.5;
// A text's box is one size high about its middle: its accents and
// descenders reach a little past it, and a line that close reads as
// underlining it. Lines and symbols keep this far (a share of its size).
constexpr double clearAcross = 0.05;
constexpr double clearAbove = 0.08;
constexpr double thickestStroke = 0.15;  // drawing units: a switch's lever

bool isCartoucheText(const DisplayItem& item) {
    return item.style == St::TitleBlockCaption || item.style == St::TitleBlockValue ||
           item.style == St::TitleBlockProducer;
}

bool isPartLabel(const DisplayItem& item) {
    return item.owner >= 0 &&
           (item.style == St::RefText || item.style == St::ValueText || item.style == St::AltValueText);
}

int fontOf(const DisplayItem& item) {
    return item.style == St::RefText || item.emphasis ? fontPlexMonoMedium : fontPlexMono;
}

double gapBetween(double lowA, double highA, double lowB, double highB) {
    return std::max({0.0, lowA - highB, lowB - highA});
}

double distance(const Box& a, const Box& b) {
    return std::hypot(gapBetween(a.minX, a.maxX, b.minX, b.maxX), gapBetween(a.minY, a.maxY, b.minY, b.maxY));
}

bool overlaps(const Box& a, const Box& b) {
    return a.minX < b.maxX && b.minX < a.maxX && a.minY < b.maxY && b.minY < a.maxY;
}

// What each kind of search lets a label do.
struct Rules {
    bool clearOfShapes = true;  // off every line and symbol, nothing between it and its own
    bool nearest = true;        // nearer its own symbol than any other
    bool far = false;           // also up to a few lines above or below each place beside it
};

// The box between two boxes: where they face each other, the strip across
// the gap; where one lies diagonally off the other, the corner between them.
Box between(const Box& a, const Box& b) {
    auto span = [](double lowA, double highA, double lowB, double highB) {
        if (highA <= lowB) return std::pair{highA, lowB};
        if (highB <= lowA) return std::pair{highB, lowA};
        return std::pair{std::max(lowA, lowB), std::min(highA, highB)};
    };
    const auto [x0, x1] = span(a.minX, a.maxX, b.minX, b.maxX);
    const auto [y0, y1] = span(a.minY, a.maxY, b.minY, b.maxY);
    return {x0, y0, x1, y1};
}

class Planner {
public:
    Planner(PdfPageWriter& writer, const PageTransform& t, const DisplayList& list, const Schematic& schematic,
            const Setup& setup)
        : writer(writer), t(t), list(list), shapes(ownerShapes(list.items)) {
        room = {drawingSideMargin, drawingTopMargin, writer.width - drawingSideMargin,
                writer.height - drawingBottomMargin};
        collectShapes(schematic);
        std::vector<std::size_t> fixed;
        std::vector<std::vector<std::size_t>> parts;  // each part's labels, its reference first
        for (std::size_t i = 0; i < list.items.size(); ++i) {
            const DisplayItem& item = list.items[i];
            if (item.kind != DisplayItemKind::Text || item.text.empty()) continue;
            if (!isPartLabel(item)) {
                fixed.push_back(i);
                continue;
            }
            const auto same = std::find_if(parts.begin(), parts.end(), [&](const auto& labels) {
                return list.items[labels.front()].owner == item.owner;
            });
            if (same == parts.end())
                parts.push_back({i});
            else
                same->push_back(i);
        }
        for (const std::size_t i : fixed) placeFixed(i);
        for (const auto& labels : parts)
            for (const std::size_t i : labels) {
                const DisplayItem& item = list.items[i];
                if (item.style != St::RefText)
                    reserved.push_back({original(item, item.text, sizesFor(item).front()).box, item.owner});
            }
        for (const auto& labels : parts) {
            std::vector<Label> group;
            for (const std::size_t i : labels) {
                const DisplayItem& item = list.items[i];
                // The layout may have cut a reference far out of the drawing; the page draws it whole or not at all.
                group.push_back(
                    {i, item.style == St::RefText ? displayedReference(schematic, setup, item.owner) : item.text});
            }
            placePart(group);
        }
    }

    std::map<std::size_t, PlacedText> placed;
    std::map<int, std::string> marks;
    double growth = 1.0;
    int crowded = 0;

private:
    struct Shape {
        int owner = -1;
        Box box;  // on the page
        bool isSwitch = false;
    };
    struct Line {
        Vec2 a, b;  // on the page
        int owner = -1;
    };
    struct Taken {
        Box box;
        int owner = -1;
    };
    enum Side { Right, Left, Below, Above };
    struct Label {
        std::size_t item = 0;
        std::string text;  // whole
    };

    PdfPageWriter& writer;
    const PageTransform& t;
    const DisplayList& list;
    std::vector<Box> shapes;  // per part, what its label is set beside, in drawing units (the layout's)
    Box room;                 // of the page, where the drawing goes
    std::vector<Shape> symbols;
    std::vector<Line> lines;   // every drawn line
    std::vector<Box> dots;     // circles and filled shapes, on the page
    std::vector<Taken> taken;  // texts placed so far
    // Where the layout set the values of the parts not placed yet: another
    // part's label taking that room would push a value, which cannot give
    // way as a reference can, out of its place.
    std::vector<Taken> reserved;

    Vec2 onPage(const Vec2& p) const { return {t.x(p.x), t.y(p.y)}; }
    Box onPage(const Box& b) const { return {t.x(b.minX), t.y(b.minY), t.x(b.maxX), t.y(b.maxY)}; }

    void collectShapes(const Schematic& schematic) {
        std::vector<bool> drawn(schematic.components.size(), false);
        for (const DisplayItem& item : list.items) {
            if (item.kind == DisplayItemKind::Text) continue;
            if (item.owner >= 0 && static_cast<std::size_t>(item.owner) < drawn.size())
                drawn[static_cast<std::size_t>(item.owner)] = true;
            if (item.kind == DisplayItemKind::Circle) {
                dots.push_back(onPage(Box{item.centre.x - item.radius, item.centre.y - item.radius,
                                          item.centre.x + item.radius, item.centre.y + item.radius}));
            } else if (item.kind == DisplayItemKind::Rectangle) {
                dots.push_back(onPage(item.box));
            } else if (item.kind == DisplayItemKind::Polygon) {
                dots.push_back(onPage(boundingBox(item.points)));
            } else {
                for (std::size_t i = 1; i < item.points.size(); ++i)
                    lines.push_back({onPage(item.points[i - 1]), onPage(item.points[i]), item.owner});
            }
        }
        for (std::size_t s = 0; s < schematic.symbols.size(); ++s) {
            const int c = schematic.symbols[s].component;
            if (c < 0 || static_cast<std::size_t>(c) >= drawn.size() || !drawn[static_cast<std::size_t>(c)]) continue;
            const SymbolGeometry g = symbolGeometry(schematic, static_cast<int>(s), DrawingOptions().symbolSize);
            symbols.push_back(
                {c, onPage(g.box), schematic.components[static_cast<std::size_t>(c)].kind == ComponentKind::Switch});
        }
    }

    const Shape* symbolOf(int owner) const {
        for (const Shape& shape : symbols)
            if (shape.owner == owner) return &shape;
        return nullptr;
    }

    double widthOf(const DisplayItem& item, const std::string& text, double size) {
        return writer.textWidth(fontOf(item), size, text, 0.0);
    }

    static PlacedText make(const std::string& text, double size, double left, double middle, double width) {
        return {text, left, middle + textBaselineDrop * size, size,
                Box{left, middle - size / 2.0, left + width, middle + size / 2.0}};
    }

    double naturalSize(const DisplayItem& item) const { return item.textSize * t.scale; }

    // Where the layout put the text, at the given size, keeping the end its
    // alignment anchors; a text past the page's side moves in.
    PlacedText original(const DisplayItem& item, const std::string& text, double size) {
        const double w = widthOf(item, text, size);
        const double middle = t.y((item.box.minY + item.box.maxY) / 2.0);
        const double left = t.x(item.box.minX), right = t.x(item.box.maxX);
        const auto owner = static_cast<std::size_t>(item.owner);
        const int side =
            item.owner >= 0 ? anchoredSide(item, owner < shapes.size() ? shapes[owner] : Box{}) : item.alignment;
        double x = side > 0 ? right - w : side == 0 ? (left + right - w) / 2.0 : left;
        if (!isCartoucheText(item)) x = std::max(std::min(x, room.maxX - w), room.minX);
        return make(text, size, x, middle, w);
    }

    // Over a text placed, or where a part not placed yet has its value.
    bool coversText(const Box& box, double size, int owner) const {
        constexpr double touch = 0.01;  // points: lines set one under the other only meet
        const double gap = std::max(wordGap * size, leastWordGap);
        auto covers = [&](const Taken& other) {
            const Box& o = other.box;
            return box.minX < o.maxX + gap && o.minX < box.maxX + gap && box.minY < o.maxY - touch &&
                   o.minY < box.maxY - touch;
        };
        return std::any_of(taken.begin(), taken.end(), covers) ||
               std::any_of(reserved.begin(), reserved.end(),
                           [&](const Taken& other) { return other.owner != owner && covers(other); });
    }

    bool onShapes(const PlacedText& text, int owner) const {
        const double stroke = thickestStroke / 2.0 * t.scale;
        const double across = clearAcross * text.size + stroke, above = clearAbove * text.size + stroke;
        const Box ink{text.box.minX - across, text.box.minY - above, text.box.maxX + across, text.box.maxY + above};
        for (const Line& line : lines)
            if (segmentHitsBox(line.a, line.b, ink)) return true;
        for (const Box& dot : dots)
            if (overlaps(ink, dot)) return true;
        // A switch's reference stands inside the span of its own contacts.
        // Symbols' boxes have room around their strokes already.
        for (const Shape& shape : symbols)
            if (!(shape.isSwitch && shape.owner == owner) && overlaps(text.box, shape.box)) return true;
        // Nothing but the part's own strokes and labels stands between a
        // label and its symbol: past a wire or another part's label, it
        // reads as whatever lies there.
        const Shape* own = symbolOf(owner);
        if (own == nullptr) return false;
        const Box gap = between(ink, own->box);
        for (const Line& line : lines)
            if (line.owner != owner && segmentHitsBox(line.a, line.b, gap)) return true;
        return std::any_of(taken.begin(), taken.end(),
                           [&](const Taken& other) { return other.owner != owner && overlaps(other.box, gap); });
    }

    // Nearer its own symbol than any other. Where the layout (or the
    // drawing's author) set it, another part must be clearly nearer to make
    // it read as that one's.
    bool nearestTo(const Box& box, int owner, bool laidOut) const {
        constexpr double clearlyNearer = 0.75;
        const Shape* own = symbolOf(owner);
        if (own == nullptr) return true;
        const double mine = distance(box, own->box);
        return std::all_of(symbols.begin(), symbols.end(), [&](const Shape& other) {
            const double theirs = distance(box, other.box);
            return other.owner == owner || (laidOut ? theirs >= clearlyNearer * mine : theirs > mine);
        });
    }

    bool fits(const PlacedText& text, int owner, const Rules& rules, bool laidOut) const {
        constexpr double slack = 0.5;  // points
        const Box& b = text.box;
        if (b.minX < room.minX - slack || b.maxX > room.maxX + slack || b.minY < room.minY - slack ||
            b.maxY > room.maxY + slack)
            return false;
        if (coversText(b, text.size, owner)) return false;
        if (rules.clearOfShapes && onShapes(text, owner)) return false;
        return !rules.nearest || nearestTo(b, owner, laidOut);
    }

    // A part's labels set together: as the layout set them, then one under
    // the other on each side of the symbol, its own side first (only the
    // first for a part without a symbol to go by).
    std::vector<std::vector<PlacedText>> arrangements(const std::vector<Label>& group, double size) {
        std::vector<std::vector<PlacedText>> all(1);
        for (const Label& label : group) all[0].push_back(original(list.items[label.item], label.text, size));
        const DisplayItem& first = list.items[group.front().item];
        const Shape* own = symbolOf(first.owner);
        if (own == nullptr) return all;
        const Box& s = own->box;
        const double ratio = size / std::max(first.textSize, 1e-9);  // points per drawing unit, at this size
        const double beside = sideGap * ratio, over = overGap * ratio, step = lineStep * size;
        const double cx = (s.minX + s.maxX) / 2.0, cy = (s.minY + s.maxY) / 2.0;
        const double n = static_cast<double>(group.size());
        for (const Side side : sidesFrom(all[0].front().box, s)) {
            std::vector<PlacedText> block;
            for (std::size_t i = 0; i < group.size(); ++i) {
                const DisplayItem& item = list.items[group[i].item];
                const double w = widthOf(item, group[i].text, size);
                const double j = static_cast<double>(i);
                if (side == Right || side == Left)
                    block.push_back(make(group[i].text, size, side == Right ? s.maxX + beside : s.minX - beside - w,
                                         cy + (j - (n - 1) / 2) * step, w));
                else
                    block.push_back(make(group[i].text, size, cx - w / 2,
                                         side == Below ? s.maxY + over + size / 2 + j * step
                                                       : s.minY - over - size / 2 - (n - 1 - j) * step,
                                         w));
            }
            all.push_back(std::move(block));
        }
        return all;
    }

    // The label's own side of the symbol first, then the opposite one, then the others.
    static std::vector<Side> sidesFrom(const Box& label, const Box& s) {
        Side mine = Below;
        if (label.minX >= s.maxX - 1e-6)
            mine = Right;
        else if (label.maxX <= s.minX + 1e-6)
            mine = Left;
        else if (label.maxY <= s.minY + 1e-6)
            mine = Above;
        const Side opposite[] = {Left, Right, Above, Below};
        std::vector<Side> order{mine, opposite[mine]};
        for (const Side side : {Right, Left, Above, Below})
            if (std::find(order.begin(), order.end(), side) == order.end()) order.push_back(side);
        return order;
    }

    // The places for one label beside the part's symbol: on each side, level
    // with it or a line's width aside, so that it stacks with a label placed
    // there already.
    std::vector<PlacedText> around(const DisplayItem& item, const std::string& text, double size) {
        std::vector<PlacedText> places{original(item, text, size)};
        const Shape* own = symbolOf(item.owner);
        if (own == nullptr) return places;
        const Box& s = own->box;
        const double w = widthOf(item, text, size);
        const double ratio = size / std::max(item.textSize, 1e-9);
        const double beside = sideGap * ratio, over = overGap * ratio, step = lineStep * size;
        const double cx = (s.minX + s.maxX) / 2.0, cy = (s.minY + s.maxY) / 2.0;
        for (const Side side : sidesFrom(places.front().box, s)) {
            if (side == Right || side == Left) {
                const double left = side == Right ? s.maxX + beside : s.minX - beside - w;
                for (const int k : {0, -1, 1}) places.push_back(make(text, size, left, cy + k * step / 2, w));
            } else {
                for (int row = 0; row < 2; ++row)
                    places.push_back(make(
                        text, size, cx - w / 2,
                        side == Below ? s.maxY + over + size / 2 + row * step : s.minY - over - size / 2 - row * step,
                        w));
            }
        }
        return places;
    }

    // The sizes tried, largest first: the drawing's own, shrinking to the
    // readable size; a text smaller than that grows to it.
    std::vector<double> sizesFor(const DisplayItem& item) const {
        const double natural = naturalSize(item);
        if (!(natural > readableTextSize)) return {readableTextSize};
        std::vector<double> sizes;
        for (double size = natural; size > readableTextSize; size *= shrinkStep) sizes.push_back(size);
        sizes.push_back(readableTextSize);
        return sizes;
    }

    std::optional<PlacedText> search(const DisplayItem& item, const std::string& text, const std::vector<double>& sizes,
                                     const Rules& rules) {
        for (const double size : sizes) {
            auto places = around(item, text, size);
            if (rules.far) {
                const std::size_t near = places.size();
                for (int count = 1; count <= 4; ++count)
                    for (const int direction : {-1, 1})
                        for (std::size_t i = 0; i < near; ++i) {
                            PlacedText moved = places[i];
                            const double shift = direction * count * lineStep * size;
                            moved.baseline += shift;
                            moved.box.minY += shift;
                            moved.box.maxY += shift;
                            places.push_back(moved);
                        }
            }
            for (std::size_t i = 0; i < places.size(); ++i)
                if (fits(places[i], item.owner, rules, i == 0)) return places[i];
        }
        return std::nullopt;
    }

    void keep(std::size_t index, const PlacedText& text) {
        const DisplayItem& item = list.items[index];
        const double natural = naturalSize(item);
        if (natural > 0.0 && text.size > natural) growth = std::max(growth, text.size / natural);
        taken.push_back({text.box, item.owner});
        placed.emplace(index, text);
    }

    // The cartouche, terminal and node names, wire labels and switch
    // positions keep their places, grown to the readable size when smaller,
    // and then step a line or two aside from one another.
    void placeFixed(std::size_t index) {
        const DisplayItem& item = list.items[index];
        const double natural = naturalSize(item);
        const bool grown = !isCartoucheText(item) && natural < readableTextSize && natural > 0.0;
        const PlacedText text = original(item, item.text, grown ? readableTextSize : natural);
        if (grown && coversText(text.box, text.size, -1))
            for (int count = 1; count <= 3; ++count)
                for (const int direction : {-1, 1}) {
                    PlacedText candidate = text;
                    const double shift = direction * count * text.size;
                    candidate.baseline += shift;
                    candidate.box.minY += shift;
                    candidate.box.maxY += shift;
                    if (!coversText(candidate.box, candidate.size, -1)) {
                        keep(index, candidate);
                        return;
                    }
                }
        keep(index, text);
    }

    struct Choice {
        std::size_t item = 0;
        PlacedText text;
        bool mark = false;
        bool crowded = false;  // not beside its own symbol alone, or over a line, a symbol or another text
    };

    // The part's labels set together in the first arrangement, at the
    // largest of the sizes, where they all fit.
    std::optional<std::vector<Choice>> together(const std::vector<Label>& group, const std::vector<double>& sizes) {
        const int owner = list.items[group.front().item].owner;
        for (const double size : sizes) {
            const auto all = arrangements(group, size);
            for (std::size_t a = 0; a < all.size(); ++a) {
                const std::size_t before = taken.size();
                std::vector<Choice> choices;
                for (std::size_t i = 0; i < group.size(); ++i) {
                    if (!fits(all[a][i], owner, {}, a == 0)) break;
                    choices.push_back({group[i].item, all[a][i]});
                    taken.push_back({all[a][i].box, owner});  // its siblings set beside it
                }
                taken.resize(before);
                if (choices.size() == group.size()) return choices;
            }
        }
        return std::nullopt;
    }

    // Each label on its own, values first: a value is the part itself and is
    // never cut; the reference can fall back on a mark.
    std::vector<Choice> alone(const std::vector<Label>& group) {
        std::vector<Choice> choices;
        for (const bool references : {false, true})
            for (const Label& label : group)
                if ((list.items[label.item].style == St::RefText) == references) {
                    choices.push_back(placeLabel(label.item, label.text, references));
                    taken.push_back({choices.back().text.box, list.items[label.item].owner});
                }
        return choices;
    }

    // A part's labels stay together, as the layout set them or on another
    // side of the symbol, unless each on its own keeps them larger: the
    // smallest first (a mark as the smallest of all), then the value.
    void placePart(const std::vector<Label>& group) {
        const int owner = list.items[group.front().item].owner;
        std::erase_if(reserved, [&](const Taken& r) { return r.owner == owner; });
        const std::vector<double> sizes = sizesFor(list.items[group.front().item]);
        auto chosen = together(group, {sizes.front()});
        if (!chosen) {
            const std::size_t before = taken.size();
            std::vector<Choice> each = alone(group);
            taken.resize(before);
            double least = 1e300, value = 1e300;
            for (const Choice& choice : each) {
                least = std::min(least, choice.mark ? 0.0 : choice.text.size);
                if (list.items[choice.item].style != St::RefText) value = std::min(value, choice.text.size);
            }
            std::vector<double> kept;
            for (const double size : sizes)
                if (size > least + 1e-9 || (size > least - 1e-9 && size >= value - 1e-9)) kept.push_back(size);
            chosen = together(group, kept);
            if (!chosen) chosen = std::move(each);
        }
        for (const Choice& choice : *chosen) {
            if (choice.mark) marks.emplace(owner, choice.text.text);
            crowded += choice.crowded;
            keep(choice.item, choice.text);
        }
    }

    // Whole where it fits, at the largest size, beside its own part; a
    // reference that fits nowhere as a mark, when the mark is the shorter. A
    // drawing whose parts lie closer than a letter is wide leaves some no such
    // place: then off the lines as near as it goes, and at the last where the
    // layout put it.
    Choice placeLabel(std::size_t index, const std::string& whole, bool reference) {
        const DisplayItem& item = list.items[index];
        const std::vector<double> sizes = sizesFor(item);
        if (auto place = search(item, whole, sizes, {})) return {index, *place};
        const std::string mark = referenceMark(marks.size());
        const bool marked = reference && widthOf(item, mark, 1.0) < widthOf(item, whole, 1.0);
        const std::string text = marked ? mark : whole;
        if (marked)
            if (auto place = search(item, text, sizes, {})) return {index, *place, true};
        for (const Rules rules : {Rules{true, false, true}, Rules{false, false, true}})
            if (auto place = search(item, text, {readableTextSize}, rules)) return {index, *place, marked, true};
        return {index, original(item, text, sizes.back()), marked, true};
    }
};

}  // namespace

std::string referenceMark(std::size_t n) {
    std::string letters;
    for (std::size_t k = n + 1; k > 0; k = (k - 1) / 26)
        letters.insert(letters.begin(), static_cast<char>('a' + (k - 1) % 26));
    return "[" + letters + "]";
}

LabelPlan::LabelPlan(PdfPageWriter& writer, const PageTransform& transform, const DisplayList& list,
                     const Schematic& schematic, const Setup& setup) {
    Planner planner(writer, transform, list, schematic, setup);
    placed = std::move(planner.placed);
    marks = std::move(planner.marks);
    growth = planner.growth;
    crowded = planner.crowded;
}

const PlacedText* LabelPlan::at(std::size_t item) const {
    const auto found = placed.find(item);
    return found != placed.end() ? &found->second : nullptr;
}

}  // namespace vntl
