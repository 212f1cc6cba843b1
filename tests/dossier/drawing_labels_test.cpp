#include "dossier/drawing_labels.h"

#include "dossier/dossier_context.h"
#include "dossier/dossier_pdf.h"
#include "dossier/schematic_page.h"
#include "dossier_page_support.h"
#include "engine/drawing/schematic_layout.h"
#include "engine/model/schematic_reader.h"
#include "engine/model/symbol_geometry.h"
#include "engine/model/value_text.h"
#include "pdf_test_support.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <map>
#include <string>
#include <vector>

namespace vntl {
namespace {

using namespace pdfcheck;

std::string dataFile(const char* name) {
    return readBytes(std::string(VANTREL_TEST_DATA_DIR) + "/" + name);
}

// The small drawing with its references in other scripts, too long to
// stand whole where the layout sets them; R3's too long for any room beside it.
std::string longReferencesInOtherScripts() {
    auto description = nlohmann::json::parse(dataFile("drawing_small.json"));
    const std::string load = "負荷抵抗器-二十二キロオーム-第三番";
    const std::map<std::string, std::string> references = {
        {"R1", "Сопротивление-входа-1"},   {"C1", "電解コンデンサ一号"},     {"L1", "Πηνίο-φίλτρου-2"},
        {"R4", "Резистор-земли"},          {"S1", "Переключатель-нагрузки"}, {"P1", "音量ポテンショメータ"},
        {"C2", "Πυκνωτής-φορτίου-τρίτος"}, {"R3", load + load + load}};
    for (auto& part : description["components"]) part["ref"] = references.at(part["id"].get<std::string>());
    return description.dump();
}

// A word's box as the dossier sets it, one size high: pdftotext's box holds
// the font's whole height (1.3 of its size, the baseline 0.275 of it above
// the bottom), the dossier's reaches from 0.85 of the size above the
// baseline to 0.15 below.
struct Ink {
    Box box;
    double size = 0.0;
};

Ink inkOf(const PdfWord& word) {
    const double size = (word.yMax - word.yMin) / 1.3;
    const double baseline = word.yMax - 0.275 * size;
    return {{word.xMin, baseline - 0.85 * size, word.xMax, baseline + 0.15 * size}, size};
}

double gapBetween(double lowA, double highA, double lowB, double highB) {
    return std::max({0.0, lowA - highB, lowB - highA});
}

double distance(const Box& a, const Box& b) {
    return std::hypot(gapBetween(a.minX, a.maxX, b.minX, b.maxX), gapBetween(a.minY, a.maxY, b.minY, b.maxY));
}

bool overlaps(const Box& a, const Box& b) {
    constexpr double slack = 0.3;  // points: a stroke's width
    return a.minX + slack < b.maxX && b.minX + slack < a.maxX && a.minY + slack < b.maxY && b.minY + slack < a.maxY;
}

// A drawn part as the page shows it: its symbol's box, on the page, and the
// texts that name it.
struct Part {
    int component = -1;
    bool isSwitch = false;
    Box box;
    std::string reference;
    std::vector<std::string> values;
};

// A label found on the page: its words (a value such as "100k log" is two)
// and the box they make together.
struct Found {
    std::string text;
    Box box;
    std::vector<const PdfWord*> words;
};

struct Page {
    std::vector<std::string> warnings;
    std::vector<PdfWord> words;
    std::vector<Part> parts;
    std::string lists;  // the parts list and switches table, words joined without spaces, as a long reference wraps

    // The part whose symbol lies nearest the box.
    const Part* nearest(const Box& box) const {
        const Part* best = nullptr;
        double least = 1e300;
        for (const Part& part : parts)
            if (const double d = distance(box, part.box); d < least) {
                least = d;
                best = &part;
            }
        return best;
    }
    // A text reads as the part's when no other part's symbol is clearly
    // nearer (by a quarter): a label the layout set between two parts reads
    // as the one it is centred on.
    bool readsAs(const Box& box, const Part& part) const {
        const double mine = distance(box, part.box);
        return std::all_of(parts.begin(), parts.end(), [&](const Part& other) {
            return &other == &part || distance(box, other.box) >= 0.75 * mine;
        });
    }

    // The texts reading `text` (words one space apart on one line) that
    // stand nearer `part` than any other part.
    std::vector<Found> labels(const std::string& text, const Part& part) const {
        std::vector<std::string> pieces;
        for (std::size_t at = 0; at <= text.size();) {
            const auto end = std::min(text.find(' ', at), text.size());
            pieces.push_back(text.substr(at, end - at));
            at = end + 1;
        }
        std::vector<Found> found;
        for (const PdfWord& first : words) {
            if (first.text != pieces[0]) continue;
            Found label{text, inkOf(first).box, {&first}};
            for (std::size_t p = 1; p < pieces.size() && label.words.size() == p; ++p) {
                const PdfWord& last = *label.words.back();
                const double space = 0.6 * inkOf(last).size;
                for (const PdfWord& next : words)
                    if (next.text == pieces[p] && std::abs(next.yMax - last.yMax) < 0.3 &&
                        std::abs(next.xMin - last.xMax - space) < 0.3 * space) {
                        label.words.push_back(&next);
                        label.box = label.box.unite(inkOf(next).box);
                        break;
                    }
            }
            if (label.words.size() == pieces.size() && readsAs(label.box, part)) found.push_back(label);
        }
        return found;
    }
};

// The dossier written, and its drawing's parts placed on the page as the
// page's own layout places them.
Page written(const Schematic& schematic, const std::string& name) {
    DossierRequest request = requestFor(schematic);
    const std::string pdf = scratchPath(name);
    const DossierResult result = buildDossierPdf(request, pdf, nullptr);
    EXPECT_TRUE(result.ok) << result.error;
    const auto pages = pdfWords(pdf);
    Page page;
    page.warnings = result.warnings;
    if (pages.size() < 3) {
        ADD_FAILURE() << "no parts page";
        return page;
    }
    for (const PdfWord& word : pages[1].words)
        if (word.yMin < pages[1].height - drawingBottomMargin) page.words.push_back(word);  // not the footer
    for (std::size_t p = 2; p < pages.size() && p < 4; ++p)
        for (const PdfWord& word : pages[p].words) page.lists += word.text;

    PdfPageWriter writer;
    std::string error;
    EXPECT_TRUE(createDossierDocument(writer, fontFiles(), error)) << error;
    DossierResult ignored;
    DossierContext context(request, writer, ignored);
    const DisplayList list = schematicPageLayout(context);
    const bool landscape = wantsLandscape(list.bounds);
    PageTransform t;
    EXPECT_TRUE(fitDrawing(list.bounds, landscape ? pages[1].width : pages[1].height,
                           landscape ? pages[1].height : pages[1].width, t));
    for (std::size_t s = 0; s < schematic.symbols.size(); ++s) {
        const int c = schematic.symbols[s].component;
        const bool drawn = std::any_of(list.items.begin(), list.items.end(), [&](const DisplayItem& item) {
            return item.owner == c && item.kind != DisplayItemKind::Text;
        });
        if (!drawn) continue;
        const Box g = symbolGeometry(schematic, static_cast<int>(s), DrawingOptions().symbolSize).box;
        Part part{c,
                  schematic.components[static_cast<std::size_t>(c)].kind == ComponentKind::Switch,
                  Box{t.x(g.minX), t.y(g.minY), t.x(g.maxX), t.y(g.maxY)},
                  displayedReference(schematic, request.setup, c),
                  {}};
        for (const DisplayItem& item : list.items)
            if (item.owner == c && item.style == DisplayItemStyle::ValueText) part.values.push_back(item.text);
        page.parts.push_back(part);
    }
    return page;
}

Schematic loaded(const std::string& description) {
    const SchematicLoadResult result = loadSchematic(description);
    EXPECT_TRUE(result.ok) << result.message;
    return result.schematic;
}

// Every part's reference and value is drawn whole, nearer its own symbol
// than any other, over no other text and no symbol; a reference with no room
// anywhere is a short mark that the parts list (a switch's, the switches
// table) repeats after it. Before: twelve capacitors on a rotary switch at a
// pitch of 4 lost three references, the others were a bare "…", and each
// value stood beside the next capacitor; a jumper's label took R1's "10k";
// long references were cut or dropped.
TEST(DrawingLabels, EveryPartIsNamedWholeBesideItsSymbol) {
    struct Case {
        const char* name;
        Schematic schematic;
    };
    const Case cases[] = {
        {"rotary", loaded(dataFile("drawing_rotary.json"))},
        {"jumper", loaded(dataFile("drawing_jumper.json"))},
        {"scripts", loaded(longReferencesInOtherScripts())},
        {"kit", builtinSchematic("vantrel-kit")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Page page = written(c.schematic, std::string(c.name) + ".pdf");
        ASSERT_FALSE(page.parts.empty());
        for (const std::string& warning : page.warnings) EXPECT_EQ(warning.find("le dessin du sch"), std::string::npos);
        std::vector<Found> labels;
        for (const Part& part : page.parts) {
            SCOPED_TRACE(part.reference);
            for (const std::string& value : part.values) {
                const auto found = page.labels(value, part);
                if (found.empty())
                    ADD_FAILURE() << "value " << value << " not drawn whole beside its part";
                else
                    labels.push_back(found.front());
            }
            auto found = page.labels(part.reference, part);
            if (found.empty()) {
                // Its mark, and the mark after the reference in the lists.
                for (const PdfWord& word : page.words)
                    if (word.text.size() >= 3 && word.text.front() == '[' && word.text.back() == ']' &&
                        page.readsAs(inkOf(word).box, part) &&
                        page.lists.find(part.reference + word.text) != std::string::npos)
                        found.push_back({word.text, inkOf(word).box, {&word}});
            }
            if (found.empty())
                ADD_FAILURE() << "reference neither drawn beside its part nor marked";
            else
                labels.push_back(found.front());
        }

        for (const Found& label : labels) {
            SCOPED_TRACE(label.text);
            EXPECT_GE(inkOf(*label.words.front()).size, 5.0 - 0.05) << "smaller than 5 points";
            for (const Part& part : page.parts)
                if (!(part.isSwitch && page.nearest(label.box) == &part)) {
                    EXPECT_FALSE(overlaps(label.box, part.box)) << "over the symbol of " << part.reference;
                }
            for (const PdfWord& word : page.words) {
                if (std::find(label.words.begin(), label.words.end(), &word) != label.words.end()) continue;
                EXPECT_FALSE(overlaps(label.box, inkOf(word).box)) << "over " << word.text;
            }
        }
        for (const PdfWord& word : page.words)
            EXPECT_EQ(word.text.find("\xE2\x80\xA6"), std::string::npos) << word.text;
    }
}

// A ladder of sixty resistors with long references and sixty capacitors at
// a pitch of 4, on a page where a letter is wider than the room between two
// parts: every value is drawn whole and every reference whole or as its
// mark, and the labels that find no free place beside their own symbol are
// counted in a warning.
TEST(DrawingLabels, ACrowdedDrawingNamesEveryPartAndSaysSo) {
    nlohmann::json points = nlohmann::json::array(), components = nlohmann::json::array(),
                   symbols = nlohmann::json::array();
    points.push_back({{"id", "in"}, {"x", 0}, {"y", 0}, {"terminal", "w"}});
    std::string previous = "in";
    constexpr int rungs = 60;
    for (int i = 0; i < rungs; ++i) {
        const std::string n = std::to_string(i), node = "n" + n, ground = "g" + n;
        points.push_back({{"id", node}});
        points.push_back({{"id", ground}, {"ground", true}});
        components.push_back({{"id", "R" + n},
                              {"ref", "Résistance-de-l-échelon-" + n},
                              {"type", "resistor"},
                              {"pins", {previous, node}},
                              {"value", 1000 + 10 * i}});
        components.push_back(
            {{"id", "C" + n}, {"type", "capacitor"}, {"pins", {node, ground}}, {"value", 1e-9 * (i + 1)}});
        symbols.push_back({{"component", "R" + n}, {"x", 4 * i}, {"y", 0}});
        symbols.push_back({{"component", "C" + n}, {"x", 4 * i + 4}, {"y", 0}, {"rotation", 90}});
        previous = node;
    }
    points.push_back({{"id", "out"}, {"x", 4 * rungs + 4}, {"y", 0}, {"terminal", "e"}});
    const nlohmann::json description = {
        {"format", 1},
        {"schematic", {{"id", "echelle"}, {"name", "Échelle"}, {"input", "in"}, {"output", "out"}, {"ground", "g0"}}},
        {"points", points},
        {"wires", {{{"id", "w"}, {"from", previous}, {"to", "out"}}}},
        {"components", components},
        {"controls", nlohmann::json::array()},
        {"drawing", {{"symbols", symbols}}}};
    const Schematic schematic = loaded(description.dump());
    const std::string pdf = scratchPath("crowded.pdf");
    const DossierResult result = buildDossierPdf(requestFor(schematic), pdf, nullptr);
    ASSERT_TRUE(result.ok) << result.error;
    const auto crowded = std::find_if(result.warnings.begin(), result.warnings.end(), [](const std::string& w) {
        return w.rfind("le dessin du schéma est trop serré : ", 0) == 0;
    });
    EXPECT_NE(crowded, result.warnings.end());

    const auto pages = pdfWords(pdf);
    ASSERT_GE(pages.size(), 3u);
    std::vector<std::string> drawn;
    for (const PdfWord& word : pages[1].words) drawn.push_back(word.text);
    std::string listed;
    for (std::size_t p = 2; p < pages.size(); ++p)
        for (const PdfWord& word : pages[p].words) listed += word.text;
    auto isDrawn = [&](const std::string& text) { return std::find(drawn.begin(), drawn.end(), text) != drawn.end(); };
    for (std::size_t c = 0; c < schematic.components.size(); ++c) {
        const Component& part = schematic.components[c];
        const std::string value = valueText(part, part.value, part.taper, ",");
        EXPECT_TRUE(isDrawn(value)) << value;
        const std::string& reference = part.ref;
        bool named = isDrawn(reference);
        for (const std::string& word : drawn)
            named = named || (word.front() == '[' && listed.find(reference + word) != std::string::npos);
        EXPECT_TRUE(named) << reference;
    }
}

TEST(DrawingLabels, MarksRunThroughTheAlphabet) {
    const std::pair<std::size_t, const char*> cases[] = {{0, "[a]"},   {25, "[z]"},   {26, "[aa]"},
                                                         {27, "[ab]"}, {701, "[zz]"}, {702, "[aaa]"}};
    for (const auto& [n, mark] : cases) EXPECT_EQ(referenceMark(n), mark) << n;
}

}  // namespace
}  // namespace vntl
