#include "dossier/parts_pages.h"

#include "dossier/dossier_context.h"
#include "dossier/dossier_pdf.h"
#include "dossier/dossier_text.h"
#include "dossier/parts_list.h"
#include "dossier/switch_table.h"
#include "pdf_test_support.h"
#include "tests/engine/test_circuits.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>

namespace vntl {
namespace {

using namespace pdfcheck;

bool overlap(const PdfWord& a, const PdfWord& b) {
    constexpr double slack = 0.2;  // glyph boxes of neighbouring words may touch
    return a.xMin + slack < b.xMax && b.xMin + slack < a.xMax && a.yMin + slack < b.yMax && b.yMin + slack < a.yMax;
}

// A switch wired behind another's third position (a range switch feeding a
// fine one), at the default setting cut off: its positions are read where
// it carries signal, every part it brings in is bought, and the position
// feeding it names it. Its second position was never read: R7 was missing
// from the parts list, and the switch was said fitted for good on R6 (on
// nothing, when its first position is an off). An off whose contact is a
// point wired to nothing was still no position at all: the switch was said
// fitted for good on R7.
TEST(PartsPages, ASwitchBehindAnothersPositionIsListedWhole) {
    for (const std::string first : {"d1", "", "d0"}) {
        SCOPED_TRACE(first == "d1" ? "first position R6" : first.empty() ? "first position off" : "first position bare");
        test::CircuitBuilder b;
        b.resistor("R1", "in", "out", 1000);
        b.switchPart("S1", "out", {"a1", "a2", "a3"}, 0);
        b.resistor("R2", "a1", "gnd", 10e3);
        b.resistor("R3", "a2", "gnd", 22e3);
        b.switchPart("S3", "a3", {first, "d2"}, 1);
        b.resistor("R6", "d1", "gnd", 47e3);
        b.resistor("R7", "d2", "gnd", 68e3);
        Schematic schematic = b.schematic();
        schematic.controls[0].label = "GAMME";
        schematic.controls[1].label = "FIN";
        const DossierRequest request = requestFor(schematic);

        const auto rows = buildSwitchTable(schematic, request.setup, ",");
        ASSERT_EQ(rows.size(), 2u);
        ASSERT_EQ(rows[0].positions.size(), 3u);
        EXPECT_EQ(rows[0].positions[2].parts, "S3");
        EXPECT_FALSE(rows[1].allFixed);
        ASSERT_EQ(rows[1].positions.size(), 2u);
        EXPECT_EQ(rows[1].positions[0].parts, first == "d1" ? "R6 47\xC2\xA0kΩ" : "");
        EXPECT_EQ(rows[1].positions[1].parts, "R7 68\xC2\xA0kΩ");

        const std::string pdf = scratchPath("cascade.pdf");
        const DossierResult result = buildDossierPdf(request, pdf, nullptr);
        ASSERT_TRUE(result.ok) << result.error;
        EXPECT_EQ(result.switchRowCount, 2);
        EXPECT_EQ(result.partCount, first == "d1" ? 5 : 4);
        const auto pages = pdfWords(pdf);
        ASSERT_GE(pages.size(), 3u);
        // The page's lines, each word after the one left of it.
        std::map<long, std::map<double, std::string>> lines;
        for (const auto& word : pages[2].words) lines[std::lround(word.yMax)][word.xMin] = word.text;
        std::string text;
        for (const auto& [y, line] : lines) {
            for (const auto& [x, word] : line) text += word + " ";
            text += "| ";
        }
        for (const char* shown : {"R7 1 68 kΩ E24 |", "GAMME (S1) |", "3 S3 — |", "FIN (S3) |", "2 R7 68 kΩ — |"})
            EXPECT_NE(text.find(shown), std::string::npos) << shown << " in " << text;
        EXPECT_EQ(text.find("monté à demeure"), std::string::npos) << text;
    }
}

// The kit with long references, switch names and sections, and one switch
// left with a single position: rows wrap onto several lines, the tables flow
// over several pages, and no text leaves its column, its page or the room
// kept for the footer.
TEST(PartsPages, LongTextsStayInTheirColumnsAcrossPages) {
    Schematic kit = test::equaliserKit();
    for (Control& control : kit.controls) {
        if (!control.isSwitch) continue;
        control.section = "Section de " + control.section + " du correcteur, sélecteurs de fréquence";
        control.label = "Fréquence de coupure du filtre " + control.label + " avec un nom vraiment très long";
    }
    DossierRequest request = requestFor(kit);
    request.setup.refs.resize(kit.components.size());
    for (std::size_t i = 0; i < kit.components.size(); ++i)
        if (kit.components[i].kind != ComponentKind::Switch)
            request.setup.refs[i] =
                "repère très long du composant monté sur la carte principale " + kit.components[i].ref;
    // switch1 keeps its first position, and switch2, linked to it, follows.
    request.setup.disabled[0] = {false, true, true, true, true, true};

    const std::string pdf = scratchPath("long.pdf");
    const DossierResult result = buildDossierPdf(request, pdf, nullptr);
    ASSERT_TRUE(result.ok) << result.error;
    EXPECT_EQ(result.partCount, 24);
    EXPECT_EQ(result.switchRowCount, 4);
    const auto pages = pdfWords(pdf);
    ASSERT_EQ(pages.size(), result.sections.size());

    int continued = 0;
    bool fixedLine = false;
    for (std::size_t p = 0; p < pages.size(); ++p) {
        if (result.sections[p].rfind("composants", 0) != 0) continue;
        SCOPED_TRACE("page " + std::to_string(p + 1));
        if (result.sections[p] == "composants (suite)") {
            ++continued;
            EXPECT_EQ(pages[p].find("Liste").xMax, -1e9) << "no heading on a continuation page";
        }
        const PdfPageWords& page = pages[p];
        std::vector<PdfWord> body;
        for (const auto& word : page.words)
            if (word.yMin < page.height - 31) body.push_back(word);
        for (std::size_t i = 0; i < body.size(); ++i) {
            const PdfWord& word = body[i];
            fixedLine = fixedLine || word.text == "demeure";
            EXPECT_GE(word.xMin, 56 - 0.5) << word.text;
            EXPECT_LE(word.xMax, page.width - 56 + 0.5) << word.text;
            EXPECT_LE(word.yMax, page.height - 70 + 4) << word.text;
            for (std::size_t j = i + 1; j < body.size(); ++j)
                EXPECT_FALSE(overlap(word, body[j])) << word.text << " over " << body[j].text;
        }
    }
    EXPECT_GE(continued, 2);
    EXPECT_TRUE(fixedLine);
}

// A language's decimal separator of two bytes (U+00B7) or three (U+066B)
// reaches the parts list and the switches table whole: each value and
// frequency written with a decimal reads back with that separator.
TEST(PartsPages, ALanguagesSeparatorIsWrittenWhole) {
    const Schematic kit = test::equaliserKit();
    for (const std::string separator : {"\xC2\xB7", "\xD9\xAB"}) {
        DossierRequest request = requestFor(kit);
        request.decimalSeparator = separator;
        const std::string pdf = scratchPath("separator.pdf");
        const DossierResult result = buildDossierPdf(request, pdf, nullptr);
        ASSERT_TRUE(result.ok) << result.error;
        const std::string text = runTool(std::string(VANTREL_PDFTOTEXT) + " -enc UTF-8 " + quoted(pdf) + " -").output;
        const auto shown = [&](const std::string& written) {
            return text.find(replaceAll(written, "\xC2\xA0", " ")) != std::string::npos;
        };

        std::vector<std::string> written;
        for (const auto& row : buildPartsList(kit, request.setup, request.series, {}, separator))
            written.push_back(row.valueText);
        for (const auto& row : buildSwitchTable(kit, request.setup, separator))
            for (const auto& position : row.positions)
                written.push_back(frequencyText({}, position.frequency, separator));
        int decimals = 0;
        for (const auto& value : written) {
            if (value.find(separator) == std::string::npos) continue;
            ++decimals;
            EXPECT_TRUE(shown(value)) << value;
        }
        EXPECT_GE(decimals, 10) << separator;
    }
}

// The total speaks of one part in the singular, and a circuit without
// switches has no switches heading over nothing.
TEST(PartsPages, SingularTotalAndNoSwitchesHeadingWithoutSwitches) {
    struct Case {
        int resistors;
        bool withSwitch;
        std::string total;
    };
    const Case cases[] = {{1, false, "1 composant"}, {2, false, "2 composants"}, {1, true, "1 composant"}};
    for (const auto& c : cases) {
        test::CircuitBuilder builder;
        for (int i = 1; i <= c.resistors; ++i)
            builder.resistor("R" + std::to_string(i), i == 1 ? "in" : "out", i == 1 ? "out" : "gnd", 1000);
        if (c.withSwitch) builder.switchPart("S1", "out", {"gnd", ""}, 0, 2);
        const Schematic schematic = builder.schematic();
        const std::string name = std::to_string(c.resistors) + (c.withSwitch ? "-switch" : "");
        SCOPED_TRACE(name);
        PdfPageWriter writer;
        std::string error;
        ASSERT_TRUE(createDossierDocument(writer, fontFiles(), error)) << error;
        const DossierRequest request = requestFor(schematic);
        DossierResult result;
        DossierContext context(request, writer, result);
        drawPartsPages(context);
        EXPECT_EQ(result.switchRowCount, c.withSwitch ? 1 : 0);

        const auto pages = pdfWords(savedPdf(writer, name + ".pdf"));
        ASSERT_EQ(pages.size(), 1u);
        std::string text;
        for (const auto& word : pages[0].words) text += word.text + " ";
        EXPECT_NE(text.find(" " + c.total + " "), std::string::npos) << text;
        EXPECT_EQ(text.find("sélecteurs") != std::string::npos, c.withSwitch) << text;
    }
}

}  // namespace
}  // namespace vntl
