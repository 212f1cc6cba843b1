// The dossier tool as a person runs it: what it writes, what it says and its
// exit status.

#include "dossier/logo_reader.h"
#include "engine/documents/montage.h"
#include "engine/documents/project_file.h"
#include "engine/model/schematic_reader.h"
#include "engine/model/text_clusters.h"
#include "pdf_test_support.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>

namespace vntl {
namespace {

using namespace pdfcheck;
namespace fs = std::filesystem;

ToolRun runDossierTool(const std::string& arguments) {
    return runTool(std::string(VANTREL_DOSSIER_TOOL) + " " + arguments);
}

// Every refusal says what is wrong, naming the argument, writes nothing and
// fails; the tool speaks one language.
TEST(DossierTool, RefusalsNameTheArgumentAndWriteNothing) {
    const std::string folder = scratchPath("out");
    std::filesystem::create_directories(folder);
    const std::string pdf = folder + "/d.pdf";
    struct Case {
        std::string arguments;
        int status;
        std::string message;
    };
    const Case cases[] = {
        {"vantrel-kit ''", 1, "SORTIE.pdf est vide"},
        {"vantrel-kit " + quoted(folder + "/absent/d.pdf"), 1,
         "dossier non écrit : le fichier n'a pas pu être écrit : " + folder + "/absent/d.pdf"},
        {"vantrel-kit " + quoted(folder), 1, "le fichier n'a pas pu être écrit"},  // a folder
        {"--colour rouge vantrel-kit " + quoted(pdf), 2, "--colour : option inconnue"},
        {"vantrel-kit " + quoted(pdf) + " encore", 2, "« encore » : argument de trop"},
        {"vantrel-kit " + quoted(pdf) + " --logo", 2, "--logo : la valeur manque"},
        {"vantrel-kit", 2, "SORTIE.pdf manque"},
        {"brique-inconnue " + quoted(pdf), 1, "« brique-inconnue » : ni schéma intégré"},
    };
    for (const auto& c : cases) {
        const ToolRun run = runDossierTool(c.arguments);
        EXPECT_EQ(run.status, c.status) << c.arguments << "\n" << run.output;
        EXPECT_NE(run.output.find(c.message), std::string::npos) << c.arguments << "\n" << run.output;
        for (const char* english : {"usage:", "cannot", "not written", "no logo", "parts"})
            EXPECT_EQ(run.output.find(english), std::string::npos) << c.arguments << "\n" << run.output;
        EXPECT_EQ(run.output.find(" pages ("), std::string::npos) << "no page list: " << run.output;
        EXPECT_FALSE(std::filesystem::exists(pdf)) << c.arguments;
    }
    EXPECT_TRUE(std::filesystem::is_directory(folder));
}

// A dossier the user made read-only is not replaced, though its folder is
// writable: the run fails and says why. Before, it was silently replaced.
TEST(DossierTool, AWriteProtectedDossierIsNotReplaced) {
    const std::string pdf = scratchPath("protege.pdf");
    { std::ofstream(pdf) << "ancien dossier"; }
    ASSERT_EQ(chmod(pdf.c_str(), 0444), 0);
    const ToolRun run = runDossierTool("brique-cloche " + quoted(pdf));
    EXPECT_EQ(run.status, 1) << run.output;
    EXPECT_NE(run.output.find("dossier non écrit : le fichier n'a pas pu être écrit : " + pdf +
                              " (le fichier est protégé en écriture)"),
              std::string::npos)
        << run.output;
    EXPECT_EQ(readBytes(pdf), "ancien dossier");
}

// The dossier written over the description, the project or the logo it is
// made from would destroy it: refused, by any name that leads there.
TEST(DossierTool, WritingOverAnInputIsRefused) {
    const fs::path folder = scratchPath("inputs");
    fs::remove_all(folder);
    fs::create_directories(folder);
    const std::string description = (folder / "cloche.json").string();
    const std::string project = (folder / "p.vtproj").string();
    const std::string logo = (folder / "logo.svg").string();
    fs::copy_file(fs::path(VANTREL_LOGO_SVG).parent_path() / "brique-cloche.json", description);
    fs::copy_file(VANTREL_LOGO_SVG, logo);
    const auto cloche = loadSchematic(readBytes(description));
    ASSERT_TRUE(cloche.ok) << cloche.message;
    {
        std::ofstream(project, std::ios::binary)
            << writeProject(cloche.schematic, initialMontage(cloche.schematic), {}, "essai");
    }
    fs::create_symlink("p.vtproj", folder / "lien.pdf");
    const std::pair<std::string, std::string> cases[] = {
        {quoted(description) + " " + quoted(description), "la description du schéma"},
        {"--project " + quoted(project) + " brique-cloche " + quoted(project), "le projet"},
        {"--project " + quoted(project) + " brique-cloche " + quoted((folder / "lien.pdf").string()), "le projet"},
        {"--logo " + quoted(logo) + " brique-cloche " + quoted(logo), "le logo"},
    };
    const std::string before[] = {readBytes(description), readBytes(project), readBytes(logo)};
    for (const auto& [arguments, input] : cases) {
        const ToolRun run = runDossierTool(arguments);
        EXPECT_EQ(run.status, 1) << arguments << "\n" << run.output;
        EXPECT_NE(run.output.find("serait écrit sur " + input), std::string::npos) << run.output;
    }
    EXPECT_EQ(readBytes(description), before[0]);
    EXPECT_EQ(readBytes(project), before[1]);
    EXPECT_EQ(readBytes(logo), before[2]);
}

// A project saved in Windows-1252 or UTF-16 is read as the plug-in's window
// reads it, its title whole. Before, the tool called it no project at all.
TEST(DossierTool, AProjectIsDecodedAsTheWindowDecodesIt) {
    const auto cloche =
        loadSchematic(readBytes((fs::path(VANTREL_LOGO_SVG).parent_path() / "brique-cloche.json").string()));
    ASSERT_TRUE(cloche.ok) << cloche.message;
    TitleBlock block;
    block.title = "Filtre du café";
    const std::string utf8 = writeProject(cloche.schematic, initialMontage(cloche.schematic), block, "essai");
    std::string windows1252, utf16 = "\xff\xfe";
    for (size_t i = 0; i < utf8.size(); ++i) {
        const bool e = utf8.compare(i, 2, "\xc3\xa9") == 0;  // the only character past ASCII
        windows1252 += e ? '\xe9' : utf8[i];
        utf16 += e ? std::string("\xe9\0", 2) : std::string(1, utf8[i]) + '\0';
        if (e) ++i;
    }
    // UTF-8 but for one stray byte: its accents kept, the byte shown as U+FFFD.
    std::string stray = utf8;
    stray.insert(stray.find("caf\xc3\xa9") + 5, "\xff");
    const std::pair<std::string, std::string> saved[] = {
        {"windows-1252", windows1252}, {"utf-16", utf16}, {"utf-8 with a stray byte", stray}};
    for (const auto& [name, bytes] : saved) {
        SCOPED_TRACE(name);
        const std::string project = scratchPath(name + ".vtproj");
        const std::string pdf = scratchPath(name + ".pdf");
        { std::ofstream(project, std::ios::binary) << bytes; }
        const ToolRun run = runDossierTool("--project " + quoted(project) + " brique-cloche " + quoted(pdf));
        ASSERT_EQ(run.status, 0) << run.output;
        const auto text = runTool(std::string(VANTREL_PDFTOTEXT) + " -enc UTF-8 -l 1 " + quoted(pdf) + " -").output;
        EXPECT_NE(text.find("Filtre du café"), std::string::npos) << text;
    }
}

// A logo the cover cannot draw is left out with a warning; the dossier is
// still written, and the run succeeds. A pipe, a device or a huge file is
// never read: the run neither hangs nor runs out of memory. A drawing
// program's export of 1.5 MB, its metadata included, is drawn: it was left
// out for its size.
TEST(DossierTool, UnusableLogoIsLeftOutWithAWarning) {
    const std::string logo = scratchPath("logo.svg");
    std::ofstream(logo) << R"(<svg viewBox="0 0 10 10"><path d="M0 0H5V5Z"/><text>Corvath</text></svg>)";
    const std::string exported = scratchPath("exported.svg");
    std::ofstream(exported) << R"(<svg viewBox="0 0 10 10"><metadata><!-- )" << std::string(1536 * 1024, 'm')
                            << R"( --></metadata><path d="M0 0H5V5Z"/></svg>)";
    const std::string pipe = scratchPath("pipe.svg");
    fs::remove(pipe);
    ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
    const std::string huge = scratchPath("huge.svg");
    { std::ofstream{huge}; }
    fs::resize_file(huge, maxLogoBytes + 1);  // sparse: never read anyway
    struct Case {
        std::string logo;
        std::string warning;  // empty: none
    };
    const Case cases[] = {
        {VANTREL_LOGO_SVG, ""},
        {exported, ""},
        {logo, "attention : logo laissé de côté : il contient du texte (élément text)"},
        {logo + ".absent", "attention : " + logo + ".absent : logo illisible (fichier introuvable)"},
        {pipe, "attention : " + pipe + " : logo illisible (ce n'est pas un fichier ordinaire)"},
        {"/dev/zero", "attention : /dev/zero : logo illisible (ce n'est pas un fichier ordinaire)"},
        {huge, "attention : " + huge + " : logo illisible (fichier de plus de 64 Mio)"},
        {fs::path(huge).parent_path().string(), "logo illisible (c'est un dossier)"},
    };
    for (const auto& c : cases) {
        const std::string pdf = scratchPath("logo.pdf");
        std::filesystem::remove(pdf);
        const ToolRun run = runDossierTool("--logo " + quoted(c.logo) + " brique-cloche " + quoted(pdf));
        EXPECT_EQ(run.status, 0) << run.output;
        EXPECT_EQ(run.output.find("attention"), c.warning.empty() ? std::string::npos : 0) << c.logo << run.output;
        if (!c.warning.empty()) {
            EXPECT_NE(run.output.find(c.warning), std::string::npos) << run.output;
        }
        EXPECT_NE(run.output.find(pdf + " : "), std::string::npos) << run.output;
        EXPECT_NE(run.output.find(" pages (garde, schema, composants"), std::string::npos) << run.output;
        EXPECT_EQ(readBytes(pdf).rfind("%PDF-", 0), 0u);
    }
}

// Texts of any length in any script, from a project: the dossier is
// written, sound, with the fonts that draw them, and names once the
// characters no font has (Tibetan here).
TEST(DossierTool, TextsOfAnyLengthInEveryScript) {
    const auto cloche =
        loadSchematic(readBytes((fs::path(VANTREL_LOGO_SVG).parent_path() / "brique-cloche.json").string()));
    ASSERT_TRUE(cloche.ok) << cloche.message;
    TitleBlock block;
    while (block.title.size() < 80000) block.title += "filtre passif à trois bandes ";
    block.title += "Dernier-mot";
    for (int i = 0; i < 22000; ++i) appendUtf8(block.description, 0x4E00 + static_cast<char32_t>(i % 5000));
    block.author = std::string(65000, 'c');
    block.site = "서울 한국 Ελλάδα עברית ཀཁ";
    const std::string project = scratchPath("long.vtproj");
    {
        std::ofstream(project, std::ios::binary)
            << writeProject(cloche.schematic, initialMontage(cloche.schematic), block, "essai");
    }
    const std::string pdf = scratchPath("long.pdf");
    const ToolRun run = runDossierTool("--project " + quoted(project) + " brique-cloche " + quoted(pdf));
    ASSERT_EQ(run.status, 0) << run.output.substr(0, 2000);
    const auto warning = run.output.find("attention : caractères absents de toutes les polices");
    EXPECT_NE(warning, std::string::npos) << run.output.substr(0, 2000);
    EXPECT_EQ(run.output.find("attention", warning + 1), std::string::npos) << "said once";
    EXPECT_NE(run.output.find("U+0F40 « ཀ »"), std::string::npos);

    EXPECT_EQ(runTool(std::string(VANTREL_QPDF) + " --check " + quoted(pdf)).status, 0);
    const auto fonts = runTool(std::string(VANTREL_PDFFONTS) + " " + quoted(pdf)).output;
    EXPECT_NE(fonts.find("+DroidSansFallback "), std::string::npos) << fonts;
    const auto text = runTool(std::string(VANTREL_PDFTOTEXT) + " -enc UTF-8 " + quoted(pdf) + " -").output;
    for (const std::string& shown :
         {std::string("Dernier-mot"), block.description.substr(0, 15), std::string("Ελλάδα"), std::string("서울 한국")})
        EXPECT_NE(text.find(shown), std::string::npos) << shown;
}

// A circuit the simulation refuses is written all the same, and the tool
// says why, as the PDF does, chart or no chart: before, it succeeded without
// a word, its charts empty, and then a circuit without knobs (so without
// charts) read as an ordinary dossier. So with a switch standing on a mute
// position: the tool says no signal reaches the output, and the PDF gives no
// loss of 400 dB.
TEST(DossierTool, ARefusedOrSilentCircuitIsWrittenWithTheReason) {
    struct Case {
        const char* name;  // of the description in the test data
        std::string said, printed, parts;
    };
    const Case cases[] = {
        {"capacitor_loop",
         "attention : le circuit n'est pas simulé, sa perte d'insertion manque : Le composant C2 ferme une boucle "
         "formée seulement de condensateurs et de la source : ce cas n'est pas simulé.\n",
         "Au neutre, le circuit n'est pas simulé", "3 composants"},
        {"mute_switch", "attention : « MUET » en position 2 : aucun signal n'atteint la sortie\n",
         "Au neutre, aucun signal n'atteint la sortie", "2 composants"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string description = std::string(VANTREL_TEST_DATA_DIR) + "/" + c.name + ".json";
        const std::string pdf = scratchPath(std::string(c.name) + ".pdf");
        const ToolRun run = runDossierTool(quoted(description) + " " + quoted(pdf));
        EXPECT_EQ(run.status, 0) << run.output;
        EXPECT_NE(run.output.find(c.said), std::string::npos) << run.output;
        EXPECT_NE(run.output.find(c.parts), std::string::npos) << run.output;
        ASSERT_TRUE(fs::exists(pdf));
        const std::string text = runTool(std::string(VANTREL_PDFTOTEXT) + " -enc UTF-8 " + quoted(pdf) + " -").output;
        std::string flat;  // the lines joined, as a reader reads them
        for (const char ch : text) flat += ch == '\n' ? ' ' : ch;
        EXPECT_NE(flat.find(c.printed), std::string::npos) << text;
        EXPECT_EQ(flat.find("perd environ"), std::string::npos) << text;
    }
}

}  // namespace
}  // namespace vntl
