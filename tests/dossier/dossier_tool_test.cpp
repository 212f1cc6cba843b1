// The dossier tool as a person runs it: what it writes, what it says and its
// exit status.

#include "pdf_test_support.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace vntl {
namespace {

using namespace pdfcheck;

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

// A logo the cover cannot draw is left out with a warning; the dossier is
// still written, and the run succeeds.
TEST(DossierTool, UnusableLogoIsLeftOutWithAWarning) {
    const std::string logo = scratchPath("logo.svg");
    std::ofstream(logo) << R"(<svg viewBox="0 0 10 10"><path d="M 0 0 A 1 1 0 0 1 5 5"/></svg>)";  // an arc
    struct Case {
        std::string logo;
        std::string warning;  // empty: none
    };
    const Case cases[] = {
        {VANTREL_LOGO_SVG, ""},
        {logo, "attention : " + logo + " : logo inutilisable"},
        {logo + ".absent", "attention : " + logo + ".absent : logo illisible"},
    };
    for (const auto& c : cases) {
        const std::string pdf = scratchPath("logo.pdf");
        std::filesystem::remove(pdf);
        const ToolRun run = runDossierTool("--logo " + quoted(c.logo) + " brique-cloche " + quoted(pdf));
        EXPECT_EQ(run.status, 0) << run.output;
        EXPECT_EQ(run.output.find("attention"), c.warning.empty() ? std::string::npos : 0) << run.output;
        if (!c.warning.empty()) {
            EXPECT_NE(run.output.find(c.warning), std::string::npos) << run.output;
        }
        EXPECT_NE(run.output.find(pdf + " : "), std::string::npos) << run.output;
        EXPECT_NE(run.output.find(" pages (garde, schema, composants"), std::string::npos) << run.output;
        EXPECT_EQ(readBytes(pdf).rfind("%PDF-", 0), 0u);
    }
}

}  // namespace
}  // namespace vntl
