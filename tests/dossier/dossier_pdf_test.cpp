#include "dossier/dossier_pdf.h"

#include "dossier/curves_page.h"
#include "dossier/dossier_context.h"
#include "dossier/notes_page.h"
#include "dossier/page_footer.h"
#include "dossier_page_support.h"
#include "engine/documents/montage.h"
#include "engine/model/builtin_schematics.h"
#include "tests/engine/test_circuits.h"
#include "text/DossierTexts.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <iterator>
#include <limits>
#include <map>
#include <regex>

namespace vntl {
namespace {

using namespace pdfcheck;
namespace fs = std::filesystem;

std::vector<std::string> split(const std::string& text, char separator) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    for (std::size_t at; (at = text.find(separator, start)) != std::string::npos; start = at + 1)
        parts.push_back(text.substr(start, at - start));
    parts.push_back(text.substr(start));
    return parts;
}

TEST(DossierPdf, RefusedRequestsLeaveTheBytesAlone) {
    const Schematic kit = test::equaliserKit();
    DossierRequest missingFont = requestFor(kit);
    missingFont.fonts.paths[3] = "/nonexistent/IBMPlexMono_500Medium.ttf";
    const std::pair<DossierRequest, std::string> cases[] = {
        {DossierRequest{}, "aucun schéma"},
        {missingFont, "police introuvable : /nonexistent/IBMPlexMono_500Medium.ttf"},
    };
    for (const auto& [request, message] : cases) {
        std::string bytes = "avant";
        const DossierResult result = buildDossierPdf(request, "", &bytes);
        EXPECT_FALSE(result.ok);
        EXPECT_EQ(result.error, message);
        EXPECT_TRUE(result.sections.empty());
        EXPECT_TRUE(result.landscape.empty());
        EXPECT_EQ(bytes, "avant");
    }
}

TEST(DossierPdf, KitPagesInOrder) {
    const Schematic kit = test::equaliserKit();
    std::string bytes;
    const DossierResult result = buildDossierPdf(requestFor(kit), "", &bytes);
    ASSERT_TRUE(result.ok) << result.error;
    EXPECT_EQ(result.sections, (std::vector<std::string>{"garde", "schema", "composants", "composants (suite)",
                                                         "courbes", "courbes (suite)", "courbes (suite)", "notes"}));
    EXPECT_EQ(result.landscape, (std::vector<bool>{false, true, false, false, false, false, false, false}));
    EXPECT_EQ(result.partCount, 34);
    EXPECT_EQ(result.switchRowCount, 4);
    // Four knob charts (the mid section's at both ends of WIDTH) and the
    // description's three graphs of two switch sweeps over six positions.
    EXPECT_EQ(result.chartCount, 7);
    EXPECT_EQ(result.curveCount, 2 * 5 + 5 + 5 + 5 + 3 * 2 * 6);
    EXPECT_EQ(bytes.rfind("%PDF-", 0), 0u);

    // Without a path or bytes the document is still built, and discarded.
    EXPECT_TRUE(buildDossierPdf(requestFor(kit), "", nullptr).ok);
}

// What a reader's software sees of each built-in schematic's dossier: a sound
// file, one A4 page per section in its orientation, the fonts embedded, the
// cover's brand and title, the parts list's headings and every page's footer.
TEST(DossierPdf, EveryBuiltinReadsBackFromOutside) {
    for (const auto& loaded : loadBuiltinSchematics()) {
        const Schematic& schematic = loaded.schematic;
        SCOPED_TRACE(schematic.id);
        const std::string pdf = scratchPath(schematic.id + ".pdf");
        std::string bytes;
        const DossierResult result = buildDossierPdf(requestFor(schematic), pdf, &bytes);
        ASSERT_TRUE(result.ok) << result.error;
        EXPECT_EQ(readBytes(pdf), bytes);
        const std::size_t pages = result.sections.size();
        ASSERT_EQ(result.landscape.size(), pages);

        const auto check = runTool(std::string(VANTREL_QPDF) + " --check " + quoted(pdf));
        EXPECT_EQ(check.status, 0) << check.output;

        const auto info = runTool(std::string(VANTREL_PDFINFO) + " -f 1 -l 999 " + quoted(pdf)).output;
        EXPECT_TRUE(std::regex_search(info, std::regex("Pages: +" + std::to_string(pages) + "\n"))) << info;
        const std::regex sizeLine(R"(Page +(\d+) size: +([\d.]+) x ([\d.]+) pts)");
        std::size_t sized = 0;
        for (std::sregex_iterator at(info.begin(), info.end(), sizeLine), end; at != end; ++at, ++sized) {
            const std::size_t page = std::stoul((*at)[1]) - 1;
            const double width = std::stod((*at)[2]), height = std::stod((*at)[3]);
            ASSERT_LT(page, pages);
            EXPECT_NEAR(std::min(width, height), 595.276, 0.01);
            EXPECT_NEAR(std::max(width, height), 841.89, 0.01);
            EXPECT_EQ(width > height, result.landscape[page]) << "page " << page + 1;
        }
        EXPECT_EQ(sized, pages);

        const auto fonts = runTool(std::string(VANTREL_PDFFONTS) + " " + quoted(pdf)).output;
        for (const char* name : {"Jost-Regular", "Jost-Medium", "IBMPlexMono-Regular", "IBMPlexMono-Medium",
                                 "CourierPrime-Regular", "CourierPrime-Bold"}) {
            const std::regex embedded(std::string(R"(\+)") + name + R"(\S* .* yes yes yes )");
            EXPECT_TRUE(std::regex_search(fonts, embedded)) << name << "\n" << fonts;
        }
        // Nothing the six fonts lack: no fallback font brought in, nothing to say.
        EXPECT_EQ(fonts.find("DejaVu"), std::string::npos) << fonts;
        EXPECT_EQ(fonts.find("Droid"), std::string::npos) << fonts;
        EXPECT_TRUE(result.warnings.empty());

        const auto text = runTool(std::string(VANTREL_PDFTOTEXT) + " -enc UTF-8 " + quoted(pdf) + " -").output;
        const auto pageTexts = split(text, '\f');
        ASSERT_GE(pageTexts.size(), pages);
        for (const char* cover : {"VANTREL", "CORVATH", "Dossier technique"})
            EXPECT_NE(pageTexts[0].find(cover), std::string::npos) << cover;
        EXPECT_NE(pageTexts[0].find(schematic.name), std::string::npos) << schematic.name;
        for (const char* heading : {"Liste des composants", "Repères", "Qté", "Valeur", "Série"})
            EXPECT_NE(pageTexts[2].find(heading), std::string::npos) << heading;
        // The switches' heading only over switches.
        EXPECT_EQ(text.find("Les sélecteurs") != std::string::npos, result.switchRowCount > 0);
        for (std::size_t page = 0; page < pages; ++page) {
            const std::string footer = "page " + std::to_string(page + 1) + " / " + std::to_string(pages);
            EXPECT_NE(pageTexts[page].find(footer), std::string::npos) << footer;
        }
    }
}

// The stored settings page comes exactly when the memory holds snapshots,
// just before the notes; the notes give the network's loss at 1 kHz and the
// description's own notes under their heading only when it has some.
TEST(DossierPdf, SnapshotsAndNotesCloseTheDossier) {
    Schematic kit = test::equaliserKit();
    DossierRequest request = requestFor(kit);
    const Montage montage = initialMontage(kit);
    request.gainDb = montage.gain;
    const std::string loss = insertionLossText(kit, neutralSetup(kit, request.setup), ",");

    struct Case {
        std::vector<std::string> snapshots;
        std::vector<std::string> notes;
    };
    const Case cases[] = {{{}, {}}, {{"doux", "fort"}, {}}, {{"seul"}, {"Câbler la masse en étoile."}}};
    for (const auto& c : cases) {
        request.storedSettings.clear();
        for (const auto& name : c.snapshots) request.storedSettings.push_back(makeStoredSetting(montage, name));
        kit.notes = c.notes;
        const std::string pdf = scratchPath("closing.pdf");
        const DossierResult result = buildDossierPdf(request, pdf, nullptr);
        ASSERT_TRUE(result.ok) << result.error;
        const std::size_t pages = result.sections.size();
        ASSERT_GE(pages, 2u);
        EXPECT_EQ(result.sections.back(), "notes");
        EXPECT_EQ(std::count(result.sections.begin(), result.sections.end(), "reglages"), c.snapshots.empty() ? 0 : 1);
        EXPECT_EQ(result.sections[pages - 2], c.snapshots.empty() ? "courbes (suite)" : "reglages");

        const auto words = pdfWords(pdf);
        std::string notes, settings;
        for (const auto& word : words.back().words) notes += word.text + " ";
        for (const auto& word : words[pages - 2].words) settings += word.text + " ";
        EXPECT_NE(notes.find("1. Le réseau est entièrement passif"), std::string::npos) << notes;
        EXPECT_NE(notes.find("il perd environ " + loss + " dB à 1 kHz"), std::string::npos) << notes;
        EXPECT_EQ(notes.find("Notes du schéma") != std::string::npos, !c.notes.empty()) << notes;
        if (!c.notes.empty()) {
            EXPECT_NE(notes.find("Notes du schéma 1. Câbler la masse"), std::string::npos);
        }
        for (const auto& name : c.snapshots) EXPECT_NE(settings.find(" " + name + " "), std::string::npos) << name;
    }
}

// What a reader gets of long texts: every word inside its page and clear of
// the footer, every page counted in every footer, nothing the user wrote
// lost. The cover breaks words too long for a line, bounds the title and the
// description and marks a cut with "…"; whatever it cut stands whole on the
// notes page; notes too many for one page continue under their heading
// marked as continued; a line break in the description starts a new line in
// the cartouche.
TEST(DossierPdf, LongTextsStayOnTheirPagesAndNothingIsLost) {
    Schematic kit = test::equaliserKit();
    for (int i = 1; i <= 25; ++i) {
        char note[160];
        std::snprintf(note, sizeof note,
                      "Note-%02d : câbler la masse en étoile, au plus court, et garder les liaisons d'entrée loin "
                      "des selfs.",
                      i);
        kit.notes.push_back(note);
    }
    const std::string word54 = "Égaliseurpassifàtroisbandesdecorrectionpourlestudioxyz";
    const std::string address = "https://www.exemple.fr/documentation/montages/" + std::string(90, 'q') + "/fin";
    std::string description;
    for (int i = 1; i <= 12; ++i)
        description += "Ligne-" + std::string(i < 10 ? "0" : "") + std::to_string(i) + " de la description.\n";
    description += "Fin-de-la-description.";
    std::string longTitle;
    while (longTitle.size() < 799) longTitle += "Abcdefghij ";
    longTitle += "Dernier-mot";

    struct Case {
        std::string title;
        std::string site;
        std::string description;
    };
    const Case cases[] = {{word54, address, description}, {longTitle, "", ""}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.title.substr(0, 20));
        DossierRequest request = requestFor(kit);
        request.titleBlock.title = c.title;
        request.titleBlock.site = c.site;
        request.titleBlock.description = c.description;
        request.titleBlockTexts.values = {c.title, c.description, "", "", c.site, ""};
        const std::string pdf = scratchPath("long-texts.pdf");
        const DossierResult result = buildDossierPdf(request, pdf, nullptr);
        ASSERT_TRUE(result.ok) << result.error;
        const auto check = runTool(std::string(VANTREL_QPDF) + " --check " + quoted(pdf));
        EXPECT_EQ(check.status, 0) << check.output;
        const auto pages = pdfWords(pdf);
        ASSERT_EQ(pages.size(), result.sections.size());

        std::string notes;
        for (std::size_t p = 0; p < pages.size(); ++p) {
            const PdfPageWords& page = pages[p];
            SCOPED_TRACE("page " + std::to_string(p + 1) + ", " + result.sections[p]);
            const std::string footer = "page " + std::to_string(p + 1) + " / " + std::to_string(pages.size());
            EXPECT_NE(pageText(page.words).find(footer), std::string::npos);
            std::vector<PdfWord> body;  // above the footer's rule
            for (const auto& word : page.words) {
                EXPECT_GE(word.xMin, 0) << word.text;
                EXPECT_LE(word.xMax, page.width) << word.text;
                if (word.yMin > page.height - 31) continue;
                body.push_back(word);
                EXPECT_LE(word.yMax, page.height - 40) << word.text;
                if (p == 0) {
                    EXPECT_LE(word.xMax, page.width - 56 + 0.5) << word.text;
                }
            }
            const std::string text = pageText(body);
            if (result.sections[p].rfind("notes", 0) == 0) notes += text + " ";
            if (result.sections[p] == "notes (suite)") {
                EXPECT_EQ(text.rfind("Notes de montage (suite) ", 0), 0u) << text;
            }
        }

        const std::string cover = pageText(pages[0].words);
        std::string joined;  // the cover's words without their blanks: a broken word is whole again
        for (const auto& word : pages[0].words) joined += word.text;
        std::string titleJoined = c.title.substr(0, 60);
        titleJoined.erase(std::remove(titleJoined.begin(), titleJoined.end(), ' '), titleJoined.end());
        EXPECT_NE(joined.find(titleJoined), std::string::npos) << cover;
        EXPECT_NE(cover.find("Source et charge prévues source "), std::string::npos) << cover;
        EXPECT_NE(cover.find("Schéma de départ"), std::string::npos) << cover;
        if (c.title == longTitle) {
            // Three lines of title, the last marked as cut; the whole title on the notes page.
            EXPECT_NE(cover.find("…"), std::string::npos) << cover;
            EXPECT_EQ(cover.find("Dernier-mot"), std::string::npos);
            EXPECT_NE(notes.find("Titre Abcdefghij"), std::string::npos) << notes;
            EXPECT_NE(notes.find("Dernier-mot"), std::string::npos) << notes;
            continue;
        }
        EXPECT_NE(joined.find(address), std::string::npos) << cover;
        // Seven lines of the description, the seventh marked as cut; the
        // description whole on the notes page, once.
        EXPECT_NE(cover.find("Ligne-07 de la description.…"), std::string::npos) << cover;
        EXPECT_EQ(cover.find("Ligne-08"), std::string::npos) << cover;
        EXPECT_NE(notes.find("Description Ligne-01 de la description. Ligne-02"), std::string::npos) << notes;
        EXPECT_NE(notes.find("Ligne-12 de la description. Fin-de-la-description."), std::string::npos) << notes;
        EXPECT_EQ(notes.find(word54), std::string::npos) << "the title was not cut";
        EXPECT_GE(std::count(result.sections.begin(), result.sections.end(), "notes (suite)"), 1);
        for (int i = 1; i <= 25; ++i) {
            char note[16];
            std::snprintf(note, sizeof note, "Note-%02d", i);
            const auto at = notes.find(note);
            EXPECT_NE(at, std::string::npos) << note;
            EXPECT_EQ(notes.find(note, at + 1), std::string::npos) << note << " twice";
        }
        // The cartouche: the description's two first lines, one under the other.
        const PdfWord first = pages[1].find("Ligne-01");
        const PdfWord second = pages[1].find("Ligne-02");
        EXPECT_NEAR(second.xMin, first.xMin, 0.5);
        EXPECT_GT(second.yMin, first.yMax - 1);
        EXPECT_LT(second.yMin, first.yMax + (first.yMax - first.yMin));
    }
}

// A dossier written to a path replaces the file only once it is whole: a
// failed dossier leaves the old file as it was and no partial file beside it.
TEST(DossierPdf, SavingReplacesTheFileOnlyWhenWhole) {
    const Schematic kit = test::equaliserKit();
    const fs::path folder = scratchPath("folder");
    fs::remove_all(folder);
    fs::create_directories(folder / "a folder");
    const std::string target = (folder / "dossier.pdf").string();
    { std::ofstream(target) << "ancien"; }
    auto entries = [&] {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    };
    const std::vector<std::string> before = {"a folder", "dossier.pdf"};

    DossierRequest broken = requestFor(kit);
    broken.fonts.paths[0] = "/nonexistent.ttf";
    EXPECT_FALSE(buildDossierPdf(broken, target, nullptr).ok);
    EXPECT_EQ(readBytes(target), "ancien");
    EXPECT_EQ(entries(), before);

    const std::pair<std::string, std::string> refused[] = {
        {(folder / "missing" / "d.pdf").string(), "le dossier " + (folder / "missing").string() + " n'existe pas"},
        {(folder / "a folder").string(), "c'est un dossier"},
    };
    for (const auto& [path, reason] : refused) {
        std::string bytes = "avant";
        const DossierResult result = buildDossierPdf(requestFor(kit), path, &bytes);
        EXPECT_FALSE(result.ok);
        EXPECT_EQ(result.error, "le fichier n'a pas pu être écrit : " + path + " (" + reason + ")");
        EXPECT_EQ(bytes, "avant");
        EXPECT_EQ(entries(), before);
    }
    EXPECT_TRUE(fs::is_directory(folder / "a folder"));

    std::string bytes;
    ASSERT_TRUE(buildDossierPdf(requestFor(kit), target, &bytes).ok);
    EXPECT_EQ(readBytes(target), bytes);
    EXPECT_EQ(entries(), before);
    // Readable as any file the user creates there: the umask applies, not a private mode.
    const mode_t mask = umask(0);
    umask(mask);
    struct stat status {};
    ASSERT_EQ(stat(target.c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 0777, 0666 & ~mask);
}

TEST(DossierPdf, SharedTextsNameTheCircuitAndTheLoad) {
    const Schematic kit = test::equaliserKit();
    const double infinity = std::numeric_limits<double>::infinity();
    struct Case {
        double source, load;
        std::string line;
    };
    const Case cases[] = {
        {600, infinity, "source 600\xC2\xA0Ω, charge aucune (infinie)"},
        {600, std::nan(""), "source 600\xC2\xA0Ω, charge aucune (infinie)"},
        {0, 1e6, "source 0\xC2\xA0Ω, charge 1\xC2\xA0MΩ"},
    };
    for (const auto& c : cases) {
        DossierRequest request = requestFor(kit);
        request.setup.source = c.source;
        request.setup.load = c.load;
        request.titleBlock.revision.clear();
        PdfPageWriter writer;
        DossierResult result;
        const DossierContext context(request, writer, result);
        EXPECT_EQ(context.sourceLoadLine, c.line);
        EXPECT_EQ(context.titleText, kit.name);  // an empty title shows the schematic's name
        EXPECT_EQ(context.revisionText, "\xE2\x80\x94");
    }
}

// A language whose every text is four times as long as the French: every
// line wraps within its column, clear of the footer, with every word shown.
TEST(DossierPdf, LongTextsOfALanguageWrapWithinTheirColumns) {
    Schematic kit = test::equaliserKit();
    kit.notes = {"Câbler la masse en étoile."};
    DossierRequest request = requestFor(kit);
    for (const auto& [key, text] : dossierTexts()) {
        if (key.rfind("dossier.unit.", 0) == 0) continue;  // units stay short in every language
        const std::string longer = text + " " + text + " " + text + " " + text;
        request.texts[key] = key == "dossier.footer" || key == "dossier.page" ? text : longer;
    }
    request.titleBlockTexts.labels = {"Titre du montage tel que l'auteur l'a choisi pour ce dossier",
                                      "Description",
                                      "Auteur principal de ce montage et de ses réglages",
                                      "Société",
                                      "Site ou adresse",
                                      "Révision du montage"};
    request.producer = "Vantrel 1.0 (5.9.7), exporté depuis la session du studio principal de la maison";
    const Montage montage = initialMontage(kit);
    request.storedSettings = {makeStoredSetting(montage, "doux")};
    const std::string pdf = scratchPath("language.pdf");
    const DossierResult result = buildDossierPdf(request, pdf, nullptr);
    ASSERT_TRUE(result.ok) << result.error;
    const auto pages = pdfWords(pdf);
    std::string all;
    for (std::size_t p = 0; p < pages.size(); ++p) {
        const PdfPageWords& page = pages[p];
        SCOPED_TRACE("page " + std::to_string(p + 1) + ", " + result.sections[p]);
        // A chart's last frequency label is centred on its right edge; the schematic has its own margins.
        const double right = page.width - (result.sections[p] == "schema" ? 28 : 56) + 8;
        for (const auto& word : page.words) {
            EXPECT_GE(word.xMin, 28 - 0.5) << word.text;
            EXPECT_LE(word.xMax, word.yMin > page.height - 31 ? page.width - 28 + 0.5 : right) << word.text;
            if (word.yMin <= page.height - 31) {
                EXPECT_LE(word.yMax, page.height - 40) << word.text;
            }
        }
        all += pageText(page.words) + " ";
    }
    for (const char* key :
         {"dossier.document", "dossier.parts", "dossier.parts.refs", "dossier.kind.resistor", "dossier.switches",
          "dossier.switches.freq", "dossier.curves", "dossier.settings", "dossier.settings.name", "dossier.notes",
          "dossier.sourceLoad", "dossier.notes.schematic"}) {
        // Each long text whole, its last word included (a word broken at a line's end is joined again).
        const std::string& text = request.texts.at(key);
        const std::string last = text.substr(text.rfind(' ') + 1);
        EXPECT_NE(all.find(last), std::string::npos) << key;
    }
    EXPECT_NE(all.find("principal de la maison"), std::string::npos);
    EXPECT_NE(all.find("ses réglages"), std::string::npos);
}

// A heading taller than a page, in a user language of long headings, is
// drawn once, going on over the next page, and what it heads follows it:
// every word of every heading and of the text under it is on a page, above
// the footer. Before, each note started a new page under the repeated
// heading and fell below the bottom edge, and the dossier said success.
TEST(DossierPdf, HeadingsTallerThanAPageAreDrawnOnceAndTheirTextFollows) {
    Schematic kit = test::equaliserKit();
    kit.notes = {"Câbler la masse en étoile.", "Blinder les fils de sortie."};
    DossierRequest request = requestFor(kit);
    request.storedSettings = {makeStoredSetting(initialMontage(kit), "doux")};
    const char* keys[] = {"dossier.notes",    "dossier.parts",           "dossier.curves",       "dossier.settings",
                          "dossier.switches", "dossier.notes.schematic", "dossier.kind.resistor"};
    std::vector<std::string> headingWords;
    for (std::size_t k = 0; k < std::size(keys); ++k) {
        std::string heading;
        for (int w = 0; w < 500; ++w) {  // some 3 kB
            char word[16];
            std::snprintf(word, sizeof word, "k%zuw%03d", k, w);
            if (w > 0) heading += ' ';
            heading += word;
            headingWords.emplace_back(word);
        }
        request.texts[keys[k]] = heading;
    }
    const std::string pdf = scratchPath("headings.pdf");
    const DossierResult result = buildDossierPdf(request, pdf, nullptr);
    ASSERT_TRUE(result.ok) << result.error;
    EXPECT_EQ(runTool(std::string(VANTREL_QPDF) + " --check " + quoted(pdf)).status, 0);
    const auto pages = pdfWords(pdf);
    ASSERT_EQ(pages.size(), result.sections.size());
    EXPECT_LE(pages.size(), 30u) << "a page for each line of text";

    std::map<std::string, int> seen;
    std::string all;
    for (std::size_t p = 0; p < pages.size(); ++p) {
        const PdfPageWords& page = pages[p];
        SCOPED_TRACE("page " + std::to_string(p + 1) + ", " + result.sections[p]);
        std::vector<PdfWord> body;
        for (const auto& word : page.words) {
            if (word.yMin > page.height - 31) continue;  // the footer
            EXPECT_LE(word.yMax, page.height - 40) << word.text;
            EXPECT_GE(word.yMin, 0) << word.text;
            body.push_back(word);
            ++seen[word.text];
        }
        all += pageText(body) + " ";
    }
    for (const auto& word : headingWords) EXPECT_GE(seen[word], 1) << word;
    for (const char* text :
         {"Le réseau est entièrement passif", "Câbler la masse en étoile.", "2. Blinder les fils de sortie.",
          "hors série", "Repères", "R1", "Position", "doux", "20k"})
        EXPECT_NE(all.find(text), std::string::npos) << text;
}

// A table's column heads come again on every page the table continues on:
// in a user language of long heads they take a few lines at most, cut with
// "…", and leave the pages to the rows. Before, a head taller than a page
// came again on every page and every row fell below the bottom edge (49
// pages without one part), and the dossier said success.
TEST(DossierPdf, ColumnHeadsTallerThanAPageLeaveTheRowsTheirPages) {
    const Schematic kit = test::equaliserKit();
    for (const char* key : {"dossier.parts.refs", "dossier.parts.value", "dossier.switches.position",
                            "dossier.switches.freq", "dossier.settings.name"}) {
        SCOPED_TRACE(key);
        DossierRequest request = requestFor(kit);
        request.storedSettings = {makeStoredSetting(initialMontage(kit), "doux")};
        std::string head;
        for (int w = 0; w < 500; ++w) head += (w > 0 ? " tête" : "tête") + std::to_string(w);  // some 3 kB
        request.texts[key] = head;
        const std::string pdf = scratchPath("heads.pdf");
        const DossierResult result = buildDossierPdf(request, pdf, nullptr);
        ASSERT_TRUE(result.ok) << result.error;
        const auto pages = pdfWords(pdf);
        EXPECT_LE(pages.size(), 12u);
        std::string all;
        for (std::size_t p = 0; p < pages.size(); ++p) {
            const PdfPageWords& page = pages[p];
            for (const auto& word : page.words) {
                if (word.yMin > page.height - 31) continue;  // the footer
                EXPECT_LE(word.yMax, page.height - 40) << word.text << " on page " << p + 1;
                all += word.text + " ";
            }
        }
        for (const char* text : {"tête0 tête1", "…", "R1, R2 2 1 kΩ", "C19 1 µF", "doux"})
            EXPECT_NE(all.find(text), std::string::npos) << text;
        EXPECT_EQ(all.find("tête499"), std::string::npos);
    }
}

// A field that shows nothing, whether empty, blank or made of invisible
// characters, falls back as an empty one does: the title to the schematic's
// name, the name to its id, any other field to "—", on the cover and in
// every footer.
TEST(DossierPdf, BlankNamesFallBackAsEmptyOnes) {
    const std::string invisible = "\xC2\xA0\xE3\x80\x80\xE2\x80\x8B\xEF\xBB\xBF\xE2\x81\xA0\r\n";
    const std::pair<std::string, bool> blanks[] = {
        {"", true},
        {" \t ", true},
        {invisible, true},
        {"\x01\x7F", true},
        {"\xF3\xA0\x80\x81", true},
        {"a", false},
        {"\xC3\xA9", false},
        {"\xFF", false},
        {invisible + "x", false},
        {"\xE2\x80", false},
        {"\xC0\xA0", false},  // an overlong space: drawn as U+FFFD, as every malformed sequence
    };
    for (const auto& [text, blank] : blanks) EXPECT_EQ(isBlankText(text), blank) << text;

    Schematic schematic = builtinSchematic("brique-passe-bas");
    const std::string id = schematic.id;
    const std::string dash = "\xE2\x80\x94";
    struct Case {
        std::string title, name, revision;
        std::string titleText, schematicName, revisionText;
    };
    const Case cases[] = {
        {" \t ", "Passe-bas", "B", "Passe-bas", "Passe-bas", "B"},
        {"", "", "", id, id, dash},
        {invisible, invisible, invisible, id, id, dash},
        {" Titre ", " \t", "C", " Titre ", id, "C"},
    };
    for (const auto& c : cases) {
        schematic.name = c.name;
        DossierRequest request = requestFor(schematic);
        request.titleBlock.title = c.title;
        request.titleBlock.revision = c.revision;
        PdfPageWriter writer;
        DossierResult result;
        const DossierContext context(request, writer, result);
        EXPECT_EQ(context.titleText, c.titleText) << c.title;
        EXPECT_EQ(context.schematicName, c.schematicName) << c.name;
        EXPECT_EQ(context.revisionText, c.revisionText) << c.revision;
    }

    schematic.name = invisible;
    DossierRequest request = requestFor(schematic);
    request.titleBlock.title = invisible;
    request.titleBlock.revision = " ";
    request.titleBlock.author = invisible;
    const std::string pdf = scratchPath("blank.pdf");
    ASSERT_TRUE(buildDossierPdf(request, pdf, nullptr).ok);
    const auto pages = pdfWords(pdf);
    // The word drawn just under a label of the cover, or in large type for the title.
    auto under = [&](const std::string& label) {
        const PdfWord above = pages[0].find(label);
        for (const auto& word : pages[0].words)
            if (std::fabs(word.xMin - above.xMin) < 1 && word.yMin > above.yMax && word.yMin < above.yMax + 12)
                return word.text;
        return std::string();
    };
    EXPECT_EQ(under("Auteur"), dash);
    EXPECT_EQ(under("Schéma"), id);
    EXPECT_EQ(under("Révision"), dash);
    EXPECT_GT(pages[0].find(id).yMax - pages[0].find(id).yMin, 20) << "the title";
    for (const auto& page : pages) {
        std::vector<PdfWord> footer;
        for (const auto& word : page.words)
            if (word.yMin > page.height - 31) footer.push_back(word);
        EXPECT_EQ(pageText(footer).rfind(id + ", révision " + dash + " produit par", 0), 0u) << pageText(footer);
    }
}

// A title too long for the footer ends with "…" and keeps 24 points clear of
// the page number; short texts, and any of 3 bytes or fewer, stay whole.
TEST(DossierPdf, FooterShortensLongTitles) {
    PdfPageWriter writer;
    std::string error;
    ASSERT_TRUE(createDossierDocument(writer, fontFiles(), error)) << error;
    ASSERT_TRUE(writer.newPage(false));
    const std::string ellipsis = "\xE2\x80\xA6";
    const std::string accents = "\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9";  // "ééééé", two bytes each
    struct Case {
        std::string text;
        double room;
        std::string fitted;
    };
    const Case cases[] = {
        {"Égaliseur, révision A", 500, "Égaliseur, révision A"},
        {"abc", 1, "abc"},
        {"abcd", 1, "abc"},
        {accents, 1, "\xC3\xA9"},  // never cut inside a character
        {"abcdefgh", writer.textWidth(fontCourier, 7.5, "abcde" + ellipsis, 0), "abcde" + ellipsis},
        {"abc" + accents, writer.textWidth(fontCourier, 7.5, "abc" + ellipsis, 0), "abc" + ellipsis},
    };
    for (const auto& c : cases) EXPECT_EQ(fitFooterText(writer, c.text, c.room), c.fitted) << c.text;
    // The right text takes half the footer at most, shortening the producer's text before the page number.
    EXPECT_EQ(rightFooterText(writer, "produit par Vantrel", "page 2 / 9", 539), "produit par Vantrel  ·  page 2 / 9");
    const std::string right = rightFooterText(writer, "produit par " + std::string(200, 'V'), "page 2 / 9", 539);
    EXPECT_EQ(right.rfind("produit par VVV", 0), 0u);
    EXPECT_NE(right.find("V…  ·  page 2 / 9"), std::string::npos) << right;
    EXPECT_LE(writer.textWidth(fontCourier, 7.5, right, 0), (539 - 24) / 2.0);

    const Schematic kit = test::equaliserKit();
    DossierRequest request = requestFor(kit);
    request.titleBlock.title = std::string(60, 'x') + " " + std::string(60, 'y');
    const std::string pdf = scratchPath("long-title.pdf");
    ASSERT_TRUE(buildDossierPdf(request, pdf, nullptr).ok);
    for (const auto& page : pdfWords(pdf)) {
        const double right = page.find("produit").xMin;
        PdfWord last{};
        for (const auto& word : page.words)
            if (word.yMin > page.height - 31 && word.xMax < right && word.xMax > last.xMax) last = word;
        ASSERT_GE(last.text.size(), ellipsis.size());
        EXPECT_EQ(last.text.substr(last.text.size() - ellipsis.size()), ellipsis) << last.text;
        EXPECT_GE(right - last.xMax, 24 - 0.5);
    }
}

}  // namespace
}  // namespace vntl
