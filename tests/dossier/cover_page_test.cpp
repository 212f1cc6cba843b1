#include "dossier/cover_page.h"

#include "dossier/dossier_pdf.h"
#include "dossier/logo_reader.h"
#include "pdf_test_support.h"
#include "tests/engine/test_circuits.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

namespace vntl {
namespace {

using namespace pdfcheck;

TEST(CoverPage, FieldCountsItsValueLines) {
    PdfPageWriter writer;
    std::string error;
    ASSERT_TRUE(createDossierDocument(writer, fontFiles(), error)) << error;
    ASSERT_TRUE(writer.newPage(false));
    const std::pair<std::string, int> cases[] = {
        {"", 1},  // shown as "—"
        {"Studio B", 1},
        {"12 rue des Halles, 75001 Paris, bâtiment C, deuxième étage", 2},
        {std::string(30, 'a') + " " + std::string(30, 'b') + " " + std::string(30, 'c') + " " + std::string(30, 'd'),
         3},
        {"un\ndeux\ntrois\nquatre", 3},  // counted no further than 3
    };
    for (const auto& [value, lines] : cases) EXPECT_EQ(coverField(writer, 56, 500, 240, "Site", value), lines) << value;
}

// A banner of 20:1 and an outline that runs far out of its viewBox.
const std::string banner = R"(<svg viewBox="0 0 2000 100"><path d="M0 0 H2000 V100 H0 Z"/></svg>)";
const std::string overflowing = R"(<svg viewBox="0 0 100 100"><path d="M0 0 H2000 V2000 H0 Z"/></svg>)";

// The brand lines stand beside the logo, 16 points after its right edge, or
// at the margin when there is no usable logo.
TEST(CoverPage, BrandLinesFollowTheLogo) {
    const Schematic kit = test::equaliserKit();
    DossierRequest request = requestFor(kit);
    Logo logo;
    std::string reason;
    ASSERT_TRUE(readLogo(request.logoSvg, logo, reason)) << reason;
    const std::pair<std::string, double> cases[] = {
        {request.logoSvg, 56 + 62 * logo.width / logo.height + 16},
        {"", 56},
        {"<svg viewBox=\"0 0 10 10\"><path d=\"Q 1 2 3 4\"/></svg>", 56},  // refused by the reader
        {banner, 56 + 160 + 16},  // as wide as its box, 160 points, however wide it is
    };
    for (const auto& [svg, brandX] : cases) {
        request.logoSvg = svg;
        const std::string pdf = scratchPath("cover.pdf");
        ASSERT_TRUE(buildDossierPdf(request, pdf, nullptr).ok);
        const auto cover = pdfWords(pdf).at(0);
        EXPECT_NEAR(cover.find("VANTREL").xMin, brandX, 0.5);
        EXPECT_NEAR(cover.find("CORVATH").xMin, brandX, 0.5);
        EXPECT_NEAR(cover.find(kit.name.substr(0, kit.name.find(' '))).xMin, 56, 0.5);  // the title is not moved
    }
}

// A logo is drawn within its box, 62 points high from 56 down and at most
// 160 wide from 56 across, and no further than its viewBox: nothing of it
// reaches the brand lines, the rule below or the title.
TEST(CoverPage, LogoStaysInItsBox) {
    const Schematic kit = test::equaliserKit();
    DossierRequest request = requestFor(kit);
    for (const std::string* svg : {&banner, &overflowing}) {
        request.logoSvg = *svg;
        const std::string pdf = scratchPath("logo.pdf");
        ASSERT_TRUE(buildDossierPdf(request, pdf, nullptr).ok);
        const Image cover = renderPage(pdf);
        EXPECT_GT(cover.ink(56, 56, 216, 118), 300);
        EXPECT_EQ(cover.ink(0, 0, 56, 200), 0);
        EXPECT_EQ(cover.ink(217, 50, 230, 130), 0);  // between the box and the brand lines
        EXPECT_EQ(cover.ink(56, 40, 230, 55), 0);
        EXPECT_EQ(cover.ink(56, 139, cover.width, 195), 0);  // below the rule, above the title
        const auto words = pdfWords(pdf).at(0);
        EXPECT_LT(words.find("VANTREL").xMax, words.find("Dossier").xMin);
    }
}

std::string logoFixture(const std::string& name) {
    std::ifstream file(std::string(VANTREL_TEST_DATA_DIR) + "/logos/" + name, std::ios::binary);
    EXPECT_TRUE(file) << name;
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

// Each logo drawn as an SVG viewer shows it, probed at points of its
// 100 x 100 viewBox, which the cover draws 62 points wide from (56, 56).
// Before, a clip path was drawn as a black square, only the first shape
// was drawn, scale(0.1) was ignored and an even-odd ring was filled in.
TEST(CoverPage, EachLogoIsDrawnAsItsSvgShowsIt) {
    struct Probe {
        double x, y;  // in the viewBox
        bool ink;
    };
    struct Case {
        const char* file;
        std::vector<Probe> probes;
    };
    const Case cases[] = {
        {"three_shapes.svg", {{15, 15, true}, {50, 50, true}, {85, 85, true}, {50, 15, false}, {15, 85, false}}},
        {"scaled.svg", {{50, 25, true}, {5, 45, true}, {50, 75, false}, {95, 95, false}}},
        {"ring.svg", {{20, 20, true}, {80, 50, true}, {50, 50, false}, {40, 60, false}, {5, 5, false}}},
        {"clipped.svg",
         {{50, 50, true}, {15, 50, true}, {50, 85, true}, {5, 5, false}, {95, 95, false}, {92, 8, false}}},
    };
    const Schematic kit = test::equaliserKit();
    DossierRequest request = requestFor(kit);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        request.logoSvg = logoFixture(c.file);
        const std::string pdf = scratchPath("logo.pdf");
        const DossierResult result = buildDossierPdf(request, pdf, nullptr);
        ASSERT_TRUE(result.ok) << result.error;
        EXPECT_TRUE(result.warnings.empty()) << result.warnings.front();
        const Image cover = renderPage(pdf);
        for (const Probe& p : c.probes) {
            const double x = 56 + 0.62 * p.x, y = 56 + 0.62 * p.y;
            EXPECT_EQ(cover.ink(x - 1, y - 1, x + 1, y + 1) > 0, p.ink) << p.x << ", " << p.y;
        }
    }
}

// Colours, strokes and what a drawing program adds (its own elements,
// metadata, hidden layers) as the SVG means them.
TEST(CoverPage, ALogoKeepsItsColoursAndStrokes) {
    const Schematic kit = test::equaliserKit();
    DossierRequest request = requestFor(kit);
    request.logoSvg = logoFixture("styled.svg");
    const std::string pdf = scratchPath("styled.pdf");
    const DossierResult result = buildDossierPdf(request, pdf, nullptr);
    ASSERT_TRUE(result.ok) << result.error;
    EXPECT_TRUE(result.warnings.empty());
    const Image cover = renderPage(pdf);
    auto at = [](double v) { return static_cast<int>(56 + 0.62 * v); };
    EXPECT_TRUE(cover.near(at(25), at(25), 255, 0, 0, 40));      // the red square
    EXPECT_TRUE(cover.near(at(80), at(75), 0, 0, 255, 40));      // the blue stroke, 10 units wide about y 75
    EXPECT_TRUE(cover.near(at(80), at(66), 255, 255, 255, 40));  // above it
    EXPECT_TRUE(cover.near(at(75), at(25), 255, 255, 255, 40));  // the hidden square
}

// A shape both filled and stroked is painted as SVG paints it, its stroke
// over its fill: the stroke's inner half shows the fill through it where
// it is transparent, its outer half the page. Painted with one tracing of
// the path when the stroke is opaque; a transparent one is painted on its
// own, since a PDF reader knocks out the fill under a stroke traced with it.
TEST(CoverPage, AShapeFilledAndStrokedHasItsStrokeOverItsFill) {
    struct Case {
        const char* stroke;      // the attributes of a red square's blue stroke, 10 wide
        int inner[3], outer[3];  // in the stroke's halves
        int together;            // paintings of fill and stroke with one tracing
    };
    const Case cases[] = {
        {"stroke=\"#00f\"", {0, 0, 255}, {0, 0, 255}, 1},
        {"stroke=\"#00f\" stroke-opacity=\"0.5\"", {128, 0, 128}, {128, 128, 255}, 0},
    };
    const Schematic kit = test::equaliserKit();
    DossierRequest request = requestFor(kit);
    const auto square = [](const std::string& stroke) {
        return "<svg viewBox=\"0 0 100 100\"><rect x=\"25\" y=\"25\" width=\"50\" height=\"50\" fill=\"red\" "
               "stroke-width=\"10\" " +
               stroke + "/></svg>";
    };
    request.logoSvg = square("");
    const std::string unstroked = scratchPath("unstroked.pdf");
    ASSERT_TRUE(buildDossierPdf(request, unstroked, nullptr).ok);
    const int elsewhere = countLinesEndingWith(pageContent(unstroked), "\nB");  // the other pages' own
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stroke);
        request.logoSvg = square(c.stroke);
        const std::string pdf = scratchPath("stroked.pdf");
        const DossierResult result = buildDossierPdf(request, pdf, nullptr);
        ASSERT_TRUE(result.ok) << result.error;
        EXPECT_TRUE(result.warnings.empty()) << result.warnings.front();
        EXPECT_EQ(countLinesEndingWith(pageContent(pdf), "\nB") - elsewhere, c.together);
        const Image cover = renderPage(pdf);
        auto at = [](double v) { return static_cast<int>(56 + 0.62 * v); };
        EXPECT_TRUE(cover.near(at(50), at(50), 255, 0, 0, 16));  // the fill
        EXPECT_TRUE(cover.near(at(27.5), at(50), c.inner[0], c.inner[1], c.inner[2], 24));
        EXPECT_TRUE(cover.near(at(22), at(50), c.outer[0], c.outer[1], c.outer[2], 24));
    }
}

// A colour in any of CSS's syntaxes is drawn as it reads, its alpha a
// transparency over the white page. Before, every one of these was called
// an unreadable colour and the whole logo was left out.
TEST(CoverPage, ALogoColourInAnyCssSyntaxIsDrawnAsItReads) {
    struct Case {
        const char* paint;  // the attributes of a square that paint it
        int red, green, blue;
    };
    const Case cases[] = {
        {"fill=\"rgb(255 0 0)\"", 255, 0, 0},
        {"fill=\"rgba(0, 0, 255, 1)\"", 0, 0, 255},
        {"fill=\"rgb(0% 100% 0% / 50%)\"", 128, 255, 128},
        {"fill=\"hsl(120, 100%, 25%)\"", 0, 128, 0},
        {"style=\"fill: hsl(0.5turn 100% 50%)\"", 0, 255, 255},
        {"fill=\"hsla(240deg, 100%, 50%, 0.5)\"", 128, 128, 255},
        {"fill=\"#FF000080\"", 255, 128, 128},
        {"fill=\"#00f8\"", 119, 119, 255},
        {"fill=\"rebeccapurple\"", 102, 51, 153},
        {"fill=\"DarkOrange\"", 255, 140, 0},
        {"style=\"fill:lightslategrey\"", 119, 136, 153},
        {"color=\"#0f08\" fill=\"currentColor\"", 119, 255, 119},
        {"fill=\"darkgrey\"", 169, 169, 169},  // lighter than grey, as CSS has it
    };
    std::string svg = "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 100 100\">";
    for (std::size_t i = 0; i < std::size(cases); ++i)
        svg += "<rect x=\"" + std::to_string(i % 4 * 25) + "\" y=\"" + std::to_string(i / 4 * 25) +
               "\" width=\"20\" height=\"20\" " + cases[i].paint + "/>";
    svg += "</svg>";
    const Schematic kit = test::equaliserKit();
    DossierRequest request = requestFor(kit);
    request.logoSvg = svg;
    const std::string pdf = scratchPath("css_colours.pdf");
    const DossierResult result = buildDossierPdf(request, pdf, nullptr);
    ASSERT_TRUE(result.ok) << result.error;
    EXPECT_TRUE(result.warnings.empty()) << result.warnings.front();
    const Image cover = renderPage(pdf);
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        const auto x = static_cast<int>(56 + 0.62 * (i % 4 * 25 + 10));
        const auto y = static_cast<int>(56 + 0.62 * (i / 4 * 25 + 10));
        EXPECT_TRUE(cover.near(x, y, c.red, c.green, c.blue, 16)) << c.paint;
    }
}

// A logo the cover cannot draw as it is is left out, with the reason among
// the dossier's warnings; the rest of the cover is drawn as without a logo.
TEST(CoverPage, ALogoThatCannotBeDrawnIsLeftOutAndSaid) {
    const Schematic kit = test::equaliserKit();
    DossierRequest request = requestFor(kit);
    std::string crowded = "<svg viewBox=\"0 0 10 10\">";
    for (std::size_t i = 0; i < mostLogoElements; ++i) crowded += "<rect width=\"1\" height=\"1\"/>";
    crowded += "</svg>";
    const std::pair<std::string, const char*> cases[] = {
        {logoFixture("text.svg"), "logo laissé de côté : il contient du texte (élément text)"},
        {logoFixture("gradient.svg"), "logo laissé de côté : il peint avec un dégradé"},
        {logoFixture("image.svg"), "logo laissé de côté : il contient une image (élément image)"},
        {logoFixture("entities.svg"),
         "logo laissé de côté : SVG mal formé : ses entités se développent au-delà de la taille"},
        // its size squeezes the viewBox to nothing
        {logoFixture("squeezed.svg"), "logo laissé de côté : il serait dessiné sur moins d'un point de large"},
        {crowded,
         "logo laissé de côté : il compte plus de 50\xC2\xA0"
         "000 éléments, plus que la couverture ne peut"},
        {R"(<svg viewBox="0 0 10 10"><path d="M0 0 A1e200 1e200 0 0 1 10 0Z"/></svg>)",
         "logo laissé de côté : tracé illisible : un arc dont les nombres débordent"},
    };
    for (const auto& [svg, warning] : cases) {
        SCOPED_TRACE(warning);
        request.logoSvg = svg;
        const std::string pdf = scratchPath("refused.pdf");
        const DossierResult result = buildDossierPdf(request, pdf, nullptr);
        ASSERT_TRUE(result.ok) << result.error;
        ASSERT_EQ(result.warnings.size(), 1u);
        EXPECT_EQ(result.warnings[0].rfind(warning, 0), 0u) << result.warnings[0];
        EXPECT_EQ(renderPage(pdf).ink(56, 56, 118, 72), 0);  // above the brand line, where the logo would be
        EXPECT_NEAR(pdfWords(pdf).at(0).find("VANTREL").xMin, 56, 0.5);
    }
}

// What XML and CSS mean is drawn, at points of the 100 x 100 frame the
// cover draws 62 points wide from (56, 56). Before, the commented style
// was drawn black, the entity's circle and the prefixed square were lost
// (the last two logos left out as drawing nothing), and the logo sized
// without a viewBox was left out, all but the last without a word.
TEST(CoverPage, ALogoIsDrawnAsItsMarkupMeansIt) {
    struct Probe {
        double x, y;  // in the frame
        int red, green, blue;
    };
    struct Case {
        const char* name;
        std::string svg;
        std::vector<Probe> probes;
    };
    const std::string open = "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 100 100\"";
    const Case cases[] = {
        {"a commented style",
         open + "><rect width=\"100\" height=\"50\" style=\"/* brand */ fill: red\"/><rect y=\"50\" "
                "width=\"100\" height=\"50\" style=\"fill:#00f; /* ; fill: red */\"/></svg>",
         {{50, 25, 255, 0, 0}, {50, 75, 0, 0, 255}}},
        {"an entity's circle",
         "<!DOCTYPE svg [<!ENTITY dot \"<circle cx='50' cy='50' r='30' fill='#00f'/>\">]>" + open + ">&dot;</svg>",
         {{50, 50, 0, 0, 255}, {5, 5, 255, 255, 255}}},
        {"an element under a prefix bound to SVG",
         "<s:svg xmlns:s=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 100 100\"><s:g><s:rect width=\"50\" "
         "height=\"100\" fill=\"lime\"/></s:g><i:rect xmlns:i=\"http://example.org/i\" x=\"50\" width=\"50\" "
         "height=\"100\"/></s:svg>",
         {{25, 50, 0, 255, 0}, {75, 50, 255, 255, 255}}},
        {"a size and no viewBox",
         "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"200\" height=\"200\"><rect width=\"100\" "
         "height=\"100\"/></svg>",
         {{25, 25, 0, 0, 0}, {75, 75, 255, 255, 255}}},
    };
    const Schematic kit = test::equaliserKit();
    DossierRequest request = requestFor(kit);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        request.logoSvg = c.svg;
        const std::string pdf = scratchPath("markup.pdf");
        const DossierResult result = buildDossierPdf(request, pdf, nullptr);
        ASSERT_TRUE(result.ok) << result.error;
        EXPECT_TRUE(result.warnings.empty()) << result.warnings.front();
        const Image cover = renderPage(pdf);
        for (const Probe& p : c.probes) {
            const auto x = static_cast<int>(56 + 0.62 * p.x), y = static_cast<int>(56 + 0.62 * p.y);
            EXPECT_TRUE(cover.near(x, y, p.red, p.green, p.blue, 16)) << p.x << ", " << p.y;
        }
    }
}

// A clip that many shapes stand under is set once for them all, on the
// written page as in the logo read: before, it was written again for each
// shape (a clip of 3,000 points over 1,200 shapes made a 26 MB cover in
// 12 s). The shapes are still clipped as the SVG clips them.
TEST(CoverPage, AClipSharedByManyShapesIsSetOnceForThem) {
    // A disc of radius 40 about the centre, over a grid of 400 squares.
    std::string squares;
    for (int i = 0; i < 400; ++i)
        squares += "<rect x=\"" + std::to_string(i % 20 * 5) + "\" y=\"" + std::to_string(i / 20 * 5) +
                   "\" width=\"5\" height=\"5\" CLIP/>";
    const auto logo = [&](const std::string& groupClip, const std::string& ownClip) {
        std::string own = squares;
        for (std::size_t at = own.find("CLIP"); at != std::string::npos; at = own.find("CLIP", at))
            own.replace(at, 4, ownClip);
        return "<svg viewBox=\"0 0 100 100\"><clipPath id=\"disc\"><circle cx=\"50\" cy=\"50\" r=\"40\"/>"
               "</clipPath><g " +
               groupClip + ">" + own + "</g></svg>";
    };
    const Schematic kit = test::equaliserKit();
    DossierRequest request = requestFor(kit);
    const auto clips = [&](const std::string& svg, Image* cover) {
        request.logoSvg = svg;
        const std::string pdf = scratchPath("clip.pdf");
        const DossierResult result = buildDossierPdf(request, pdf, nullptr);
        EXPECT_TRUE(result.ok && result.warnings.empty()) << result.error;
        if (cover != nullptr) *cover = renderPage(pdf);
        return countLinesEndingWith(pageContent(pdf), "W");
    };
    const int unclipped = clips(logo("", ""), nullptr);
    for (const auto& [group, own] :
         {std::pair<std::string, std::string>{"clip-path=\"url(#disc)\"", ""}, {"", "clip-path=\"url(#disc)\""}}) {
        SCOPED_TRACE(group + own);
        Image cover;
        EXPECT_EQ(clips(logo(group, own), &cover), unclipped + 1);
        const auto at = [](double v) { return static_cast<int>(56 + 0.62 * v); };
        EXPECT_TRUE(cover.near(at(50), at(50), 0, 0, 0, 16));
        EXPECT_TRUE(cover.near(at(50), at(15), 0, 0, 0, 16));
        EXPECT_TRUE(cover.near(at(5), at(5), 255, 255, 255, 16));  // a corner, outside the disc
        EXPECT_TRUE(cover.near(at(93), at(93), 255, 255, 255, 16));
    }
}

}  // namespace
}  // namespace vntl
