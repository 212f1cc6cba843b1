#include "dossier/cover_page.h"

#include "dossier/dossier_pdf.h"
#include "dossier/logo_reader.h"
#include "pdf_test_support.h"
#include "tests/engine/test_circuits.h"

#include <gtest/gtest.h>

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
    LogoPath logo;
    ASSERT_TRUE(readLogoPath(request.logoSvg, logo));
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

}  // namespace
}  // namespace vntl
