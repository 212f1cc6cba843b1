#include "dossier/schematic_page.h"

#include "dossier/dossier_pdf.h"
#include "engine/model/schematic_reader.h"
#include "pdf_test_support.h"
#include "tests/engine/test_circuits.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <filesystem>

#include <cmath>

namespace vntl {
namespace {

using namespace pdfcheck;

constexpr double a4Short = 595.276;
constexpr double a4Long = 841.89;

// The drawing fills the page less 28 points left, right and top and 48 at
// the bottom, centred in that room, limited by whichever side fills first.
TEST(SchematicPage, DrawingFitsItsPage) {
    struct Case {
        Box bounds;
        bool landscape;
        bool byWidth;
    };
    const Case cases[] = {
        {{-10, 5, 190, 105}, true, true},  // twice as wide as high
        {{0, 0, 100, 100}, true, false},   // square: landscape, limited by the height
        {{0, 0, 100, 300}, false, false},  // tall
        {{0, 0, 100, 110}, false, true},   // nearly square, portrait
    };
    for (const auto& c : cases) {
        EXPECT_EQ(wantsLandscape(c.bounds), c.landscape);
        const double width = c.landscape ? a4Long : a4Short, height = c.landscape ? a4Short : a4Long;
        PageTransform t;
        ASSERT_TRUE(fitDrawing(c.bounds, width, height, t));
        const double left = t.x(c.bounds.minX), right = t.x(c.bounds.maxX);
        const double top = t.y(c.bounds.minY), bottom = t.y(c.bounds.maxY);
        EXPECT_NEAR(left - 0, width - right, 1e-9);
        EXPECT_NEAR(top - 28, height - 48 - bottom, 1e-9);
        if (c.byWidth)
            EXPECT_NEAR(left, 28, 1e-9);
        else
            EXPECT_NEAR(top, 28, 1e-9);
        EXPECT_GE(left, 28 - 1e-9);
        EXPECT_GE(top, 28 - 1e-9);
    }
    PageTransform t;
    EXPECT_FALSE(fitDrawing({0, 0, 0, 0}, a4Long, a4Short, t));  // a schematic without a drawing
    EXPECT_FALSE(fitDrawing({0, 0, 100, 0}, a4Long, a4Short, t));
}

double length(const std::vector<Vec2>& line) {
    double total = 0;
    for (std::size_t i = 1; i < line.size(); ++i)
        total += std::hypot(line[i].x - line[i - 1].x, line[i].y - line[i - 1].y);
    return total;
}

// Dashes of any length, as the library's whole-point patterns cannot draw them.
TEST(SchematicPage, DashesKeepTheirExactLengthsAroundCorners) {
    const double on = 0.6 * 5.3, off = 0.5 * 5.3;
    const auto straight = dashSegments({{0, 0}, {20, 0}}, on, off);
    ASSERT_EQ(straight.size(), 4u);  // 3 whole periods of 5.83 and a dash cut short
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_NEAR(length(straight[i]), on, 1e-9);
        EXPECT_NEAR(straight[i].front().x, i * (on + off), 1e-9);
    }
    EXPECT_NEAR(length(straight[3]), 20 - 3 * (on + off), 1e-9);

    // A dash that meets a corner turns with the line, as a stroked pattern would.
    const auto corner = dashSegments({{0, 0}, {2, 0}, {2, 10}}, on, off);
    ASSERT_GE(corner.size(), 2u);
    EXPECT_EQ(corner[0].size(), 3u);
    EXPECT_NEAR(length(corner[0]), on, 1e-9);
    EXPECT_NEAR(corner[1].front().y, on + off - 2, 1e-9);

    EXPECT_TRUE(dashSegments({{0, 0}}, on, off).empty());
    EXPECT_EQ(dashSegments({{0, 0}, {5, 0}}, on, 0).size(), 1u);  // no gap: the whole line
}

// The kit's drawing, its cartouche and its texts stay inside the page's
// margins, clear of the footer.
TEST(SchematicPage, KitDrawingStaysInsideItsMargins) {
    const Schematic kit = test::equaliserKit();
    const std::string pdf = scratchPath("kit.pdf");
    ASSERT_TRUE(buildDossierPdf(requestFor(kit), pdf, nullptr).ok);
    const auto pages = pdfWords(pdf);
    ASSERT_GE(pages.size(), 2u);
    const PdfPageWords& page = pages[1];
    for (const char* word : {"ENTRÉE", "SORTIE", "R1", "J3", "Réseau", "Vantrel"})
        EXPECT_GT(page.find(word).xMax, 0) << word;
    for (const auto& word : page.words) {
        if (word.yMin > page.height - 31) continue;  // the footer
        EXPECT_GE(word.xMin, 28 - 0.5) << word.text;
        EXPECT_LE(word.xMax, page.width - 28 + 0.5) << word.text;
        EXPECT_GE(word.yMin, 28 - 0.5) << word.text;
        EXPECT_LE(word.yMax, page.height - 48 + 0.5) << word.text;
    }
}

// Title-block texts in glyphs of the fallback fonts, far wider than 0.6 em
// (ǅ from DejaVu Sans, ൠ and ஔ from FreeSerif), are fitted at the widths they
// are drawn with: every word stays in the cartouche, the author's left of
// the "Société" label. Before, they ran off the page and over the label.
TEST(SchematicPage, TitleBlockTextsInWideGlyphsStayInTheirCells) {
    const auto repeated = [](const char* glyph, int times) {
        std::string text;
        for (int i = 0; i < times; ++i) text += glyph;
        return text;
    };
    const std::string dz = "\xC7\x85", llu = "\xE0\xB5\xA0", au = "\xE0\xAE\x94";
    const Schematic kit = test::equaliserKit();
    DossierRequest request = requestFor(kit);
    request.titleBlockTexts.values = {repeated(dz.c_str(), 60),  repeated(llu.c_str(), 90), repeated(au.c_str(), 40),
                                      repeated(llu.c_str(), 40), repeated(dz.c_str(), 80),  repeated(au.c_str(), 12)};
    const std::string pdf = scratchPath("wide.pdf");
    const DossierResult result = buildDossierPdf(request, pdf, nullptr);
    ASSERT_TRUE(result.ok) << result.error;
    const PdfPageWords page = pdfWords(pdf).at(1);
    const PdfWord title = page.find("Titre"), company = page.find("Société"), author = page.find("Auteur");
    const PdfWord producer = page.find("(5.9.7)");  // the last of the cartouche, ending 0.5 units inside it
    ASSERT_GT(title.xMax, 0);
    ASSERT_GT(company.xMax, 0);
    ASSERT_GT(producer.xMax, 0);
    int values = 0;
    for (const auto& word : page.words) {
        // The cartouche: from its first label down, from its left edge across.
        if (word.yMin < title.yMin - 4 || word.yMin > page.height - 48 || word.xMin < title.xMin - 1) continue;
        EXPECT_LE(word.xMax, producer.xMax + 0.5) << word.text;
        if (word.text.rfind(au, 0) == 0 && std::abs(word.yMin - author.yMin) < 3) {
            EXPECT_LT(word.xMax, company.xMin) << "the author's value over the company's label";
        }
        values += word.text.rfind(dz, 0) == 0 || word.text.rfind(llu, 0) == 0 || word.text.rfind(au, 0) == 0;
    }
    EXPECT_EQ(values, 7);  // title, two lines of description, author, company, site, revision
}

// A description without a drawing gets its page all the same, saying so in
// the dossier's language, above the footer (words as pdftotext escapes them).
TEST(SchematicPage, AnUndrawnSchematicSaysSo) {
    Schematic undrawn = test::equaliserKit();
    undrawn.hasDrawing = false;
    const std::map<std::string, std::string> english = {{"dossier.schematicPage", "Schematic"},
                                                        {"dossier.schematicNone", "This schematic has no drawing."}};
    for (const auto& [texts, message] :
         {std::pair{std::map<std::string, std::string>{}, "Schéma Ce schéma n&apos;a pas de dessin."},
          std::pair{english, "Schematic This schematic has no drawing."}}) {
        DossierRequest request = requestFor(undrawn);
        request.texts = texts;
        const std::string pdf = scratchPath("undrawn.pdf");
        const DossierResult result = buildDossierPdf(request, pdf, nullptr);
        ASSERT_TRUE(result.ok) << result.error;
        ASSERT_GE(result.sections.size(), 2u);
        EXPECT_EQ(result.sections[1], "schema");
        EXPECT_FALSE(result.landscape[1]);
        const PdfPageWords page = pdfWords(pdf)[1];
        std::string body;
        for (const auto& word : page.words)
            if (word.yMax < page.height - 40) body += (body.empty() ? "" : " ") + word.text;
        EXPECT_EQ(body, message);
    }
}

}  // namespace
}  // namespace vntl

namespace vntl {
namespace {

using namespace pdfcheck;

// A drawing over the whole range of coordinates the reader accepts: R1 at
// its left end, R2 and C1 at its right end, a wire between them.
const char* hugeDrawing = R"({"format": 1,
  "schematic": {"id": "immense", "name": "Immense", "input": "in", "output": "out", "ground": "gnd"},
  "points": [{"id": "in", "x": -10000, "y": 0, "terminal": "w"}, {"id": "a", "node": "A"}, {"id": "b", "x": 9991, "y": 0},
             {"id": "c"}, {"id": "out", "x": 9999, "y": 0, "terminal": "e"}, {"id": "gnd", "ground": true}],
  "wires": [{"id": "w1", "from": "a", "to": "b"}, {"id": "w2", "from": "c", "to": "out"}],
  "components": [
    {"id": "r1", "ref": "R1", "type": "resistor", "pins": ["in", "a"], "value": 10000},
    {"id": "r2", "ref": "R2", "type": "resistor", "pins": ["b", "c"], "value": 4700},
    {"id": "c1", "ref": "C1", "type": "capacitor", "pins": ["out", "gnd"], "value": 1e-8}],
  "controls": [],
  "drawing": {"symbols": [{"component": "r1", "x": -10000, "y": 0}, {"component": "r2", "x": 9991, "y": 0},
                          {"component": "c1", "x": 9999, "y": 0, "rotation": 90}]}})";

struct Drawn {
    DossierResult result;
    std::vector<PdfPageWords> pages;
};

Drawn written(const std::string& description, const std::string& name) {
    const SchematicLoadResult loaded = loadSchematic(description);
    EXPECT_TRUE(loaded.ok) << loaded.message;
    const std::string pdf = scratchPath(name);
    Drawn drawn{buildDossierPdf(requestFor(loaded.schematic), pdf, nullptr), pdfWords(pdf)};
    EXPECT_TRUE(drawn.result.ok) << drawn.result.error;
    EXPECT_GE(drawn.pages.size(), 3u);
    return drawn;
}

// Before, every label of such a drawing was 0.07 points high: its labels now
// stay readable, apart, and the dossier says the drawing cannot be drawn legibly.
TEST(SchematicPage, AHugeDrawingKeepsReadableLabelsAndSaysSo) {
    const Drawn drawn = written(hugeDrawing, "huge.pdf");
    ASSERT_EQ(drawn.result.warnings.size(), 1u);
    EXPECT_EQ(drawn.result.warnings[0].rfind("le dessin du schéma (20", 0), 0u) << drawn.result.warnings[0];
    EXPECT_NE(drawn.result.warnings[0].find("est trop étendu pour être lisible sur une page"), std::string::npos);
    for (const char* label : {"R1", "10k", "R2", "4k7", "C1", "10n", "ENTRÉE", "SORTIE", "A"}) {
        const PdfWord word = drawn.pages[1].find(label);
        EXPECT_GE(word.yMax - word.yMin, 4.5) << label;
        EXPECT_GE(word.xMin, 0) << label;
        EXPECT_LE(word.xMax, drawn.pages[1].width) << label;
    }
    // Grown at the page's edge, the node's name and the terminal's stood on
    // each other. pdftotext's boxes hold the font's whole height: lines set
    // one under the other meet; a text over another shares most of its height.
    const auto& words = drawn.pages[1].words;
    for (const auto& one : words)
        for (const auto& other : words) {
            if (&one == &other || one.yMax - one.yMin < 4.5 || other.yMax - other.yMin < 4.5) continue;
            const double across = std::min(other.xMax, one.xMax) - std::max(other.xMin, one.xMin);
            const double down = std::min(other.yMax, one.yMax) - std::max(other.yMin, one.yMin);
            EXPECT_FALSE(across > 0.1 && down > (one.yMax - one.yMin) / 2) << one.text << " over " << other.text;
        }
}

// A 300-character reference gives way to its neighbours' labels: with no
// room beside its part even at 5 points, it is drawn as a short mark, over no
// other word, where its short form stands, and given whole, followed by the
// mark, in the parts list (a switch's, in the switches table). Before, it was
// drawn cut to its first characters and "…", which named no part.
TEST(SchematicPage, ALongReferenceGivesWayAndStaysWholeInThePartsList) {
    auto description = nlohmann::json::parse(readBytes(
        (std::filesystem::path(VANTREL_LOGO_SVG).parent_path().parent_path() / "tests/data/drawing_small.json")
            .string()));
    for (const char* id : {"R4", "S1"}) {
        SCOPED_TRACE(id);
        const std::string reference = id + std::string(299, '4');
        auto longer = description;
        for (auto& part : longer["components"])
            if (part["id"] == id) part["ref"] = reference;
        const Drawn drawn = written(longer.dump(), "longref.pdf");
        EXPECT_TRUE(drawn.result.warnings.empty());

        const auto& words = drawn.pages[1].words;
        for (const auto& word : words) {
            EXPECT_NE(word.text.rfind(id + std::string("4"), 0), 0u) << "drawn cut";
            EXPECT_EQ(word.text.find("\xE2\x80\xA6"), std::string::npos) << word.text;
        }
        const PdfWord mark = drawn.pages[1].find("[a]");
        ASSERT_GT(mark.xMax, 0);
        // pdftotext's boxes hold the font's whole height: lines set one under
        // the other meet; a text over another shares most of its height.
        for (const auto& other : words) {
            if (other.text == mark.text) continue;
            const double across = std::min(other.xMax, mark.xMax) - std::max(other.xMin, mark.xMin);
            const double down = std::min(other.yMax, mark.yMax) - std::max(other.yMin, mark.yMin);
            const double lower = std::min(other.yMax - other.yMin, mark.yMax - mark.yMin);
            EXPECT_FALSE(across > 0.1 && down > lower / 2) << other.text << " under the mark";
        }
        // The switch's mark stands by its common, over the middle one of its
        // three contacts.
        if (std::string(id) == "S1") {
            EXPECT_LT(mark.xMin, drawn.pages[1].find("3").xMin) << "the last contact's number";
        }

        std::string whole;
        for (std::size_t p = 2; p < drawn.pages.size(); ++p)
            for (const auto& word : drawn.pages[p].words) whole += word.text;
        EXPECT_NE(whole.find(reference + "[a]"), std::string::npos);
    }
}

}  // namespace
}  // namespace vntl
