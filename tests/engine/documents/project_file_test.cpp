/*
 * Checks the project file, which wraps a montage and a title block in a header giving kind, format
 * and schematic. Texts are either written by writeProject and opened again, or pieced together
 * from a header and a remainder so that one part at a time is wrong. Opening goes through the
 * header before the montage, and the message tells which step refused. A refusal leaves the
 * caller's montage and title block alone, whereas a value outside its type's limits is replaced
 * and reported in the message of a successful opening.
 */
#include "engine/documents/project_file.h"

#include "tests/engine/documents/document_test_schematics.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace vntl {
namespace {

using fixtures::expectSameMontage;
using fixtures::lowPass;
using fixtures::workbench;

const std::string producer = "Vantrel 1.0 (5.9.7)";

// A project of the workbench with `header` members (kind, format, schematic)
// and a montage of its own.
std::string project(const std::string& header, const std::string& rest = R"("montage":{})") {
    // The default remainder is an empty montage, so a row that only varies the header can't be
    // refused for lacking one. Passing "" leaves the montage out, comma included.
    return "{" + header + (rest.empty() ? "" : "," + rest) + "}";
}
// A header that passes every check for the workbench, so that whatever is refused after it comes
// from the montage.
const std::string goodHeader = R"("kind":"vantrel-project","format":1,"schematic":{"id":"banc-essai"})";

TEST(WriteProject, IndentedWithAFinalLineFeed) {
    const auto s = lowPass();
    TitleBlock block;
    block.title = "Filtre « doux »";
    const std::string text = writeProject(s, initialMontage(s), block, producer);
    // Searching backwards from position 0 can only match at the very start, so a result of 0 means
    // that the text begins with this piece.
    EXPECT_EQ(
        text.rfind("{\n  \"format\": 1,\n  \"kind\": \"vantrel-project\",\n  \"montage\": {\n    \"dcr\": {},\n", 0),
        0u);
    EXPECT_NE(
        text.find("\n  \"producer\": \"Vantrel 1.0 (5.9.7)\",\n  \"schematic\": {\n    \"id\": "
                  "\"brique-passe-bas\",\n    \"name\": \"Brique : passe-bas RC\",\n    \"version\": \"1.0\"\n  },"
                  "\n  \"titleBlock\": {\n"),
        std::string::npos)
        << text;
    EXPECT_NE(text.find("\"title\": \"Filtre « doux »\""), std::string::npos);
    // The last six characters close the title block and then the project, and end with the line
    // feed.
    EXPECT_EQ(text.substr(text.size() - 6), "  }\n}\n");
}

TEST(OpenProject, GivesBackWhatWasWritten) {
    fixtures::RecordMaker maker(1119);
    for (const auto& s : {lowPass(), workbench()}) {
        for (int n = 0; n < 50; ++n) {
            const auto montage = maker.montage(s);
            TitleBlock block;
            block.title = maker.text(30);
            block.site = maker.text(30);
            block.prefilled = maker.chance(0.5);
            std::string text = writeProject(s, montage, block, producer);
            // About half of the texts get CRLF line ends. JSON takes a carriage return as white
            // space between tokens, and a line feed inside a string is written escaped, so the
            // change touches the layout and never a title.
            if (maker.chance(0.5)) {  // as saved on disk
                std::string crlf;
                for (char c : text) crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
                text = crlf;
            }
            Montage backMontage;
            TitleBlock backBlock;
            std::string message;
            ASSERT_TRUE(openProject(s, text, backMontage, backBlock, message)) << message;
            // An empty message matters besides the success: a replaced value would be reported
            // here while the project still opened.
            EXPECT_EQ(message, "") << "nothing reset";
            expectSameMontage(backMontage, montage);
            EXPECT_EQ(backBlock, block);
        }
    }
}

// The rows follow the order of the checks: readable JSON, kind, format, schematic, montage. Format
// 2 without any schematic is told as newer, which shows that the format is judged first. The
// format must be an integer of at least 1, so 1.0 and "1" are refused. 4294967297 and -4294967295
// would both become 1 if cut to 32 bits, and the largest unsigned 64-bit number would become -1 if
// read as signed; each must be judged by its real value.
TEST(OpenProject, Refusals) {
    const auto s = workbench();
    const std::string notAProject = "Ce fichier n'est pas un projet de Vantrel.";
    const std::string noFormat = "Ce projet n'a pas de numéro de format lisible.";
    const std::string newer =
        "Ce projet vient d'une version plus récente de Vantrel : mettez le plug-in à jour pour l'ouvrir.";
    const std::string noSchematic = "Ce projet ne dit pas sur quel schéma il est fait.";
    const std::string kindFormat = R"("kind":"vantrel-project","format":1)";
    struct Case {
        std::string text;
        std::string message;
    };
    const Case cases[] = {
        {"{\"kind\":", "Ce fichier n'est pas un projet de Vantrel : son contenu est illisible."},
        {"", "Ce fichier n'est pas un projet de Vantrel : son contenu est illisible."},
        {"[]", notAProject},
        {project(R"("kind":"autre","format":1)"), notAProject},
        {project(R"("kind":7,"format":1)"), notAProject},
        {project(R"("format":1)"), notAProject},
        {project(R"("kind":"vantrel-project")"), noFormat},
        {project(R"("kind":"vantrel-project","format":1.0)"), noFormat},
        {project(R"("kind":"vantrel-project","format":"1")"), noFormat},
        {project(R"("kind":"vantrel-project","format":0)"), noFormat},
        {project(R"("kind":"vantrel-project","format":-3)"), noFormat},
        {project(R"("kind":"vantrel-project","format":-4294967295)"), noFormat},
        {project(R"("kind":"vantrel-project","format":2)"), newer},
        {project(R"("kind":"vantrel-project","format":4294967297)"), newer},
        {project(R"("kind":"vantrel-project","format":18446744073709551615)"), newer},
        {project(kindFormat), noSchematic},
        {project(kindFormat + R"(,"schematic":"banc-essai")"), noSchematic},
        {project(kindFormat + R"(,"schematic":{"name":"banc-essai"})"), noSchematic},
        {project(kindFormat + R"(,"schematic":{"id":5})"), noSchematic},
        {project(R"("kind":"vantrel-project","format":1,"schematic":{"id":"brique-passe-bas"})"),
         "Ce projet est fait sur le schéma « brique-passe-bas », pas sur « banc-essai »."},
        {project(goodHeader, ""), "Ce projet n'a pas de montage."},
        {project(goodHeader, R"("montage":"{}")"), "Ce projet n'a pas de montage."},
        {project(goodHeader, R"("montage":{"schematic":"brique-passe-bas"})"), "l'état ne correspond pas à ce schéma"},
        {project(goodHeader, R"("montage":{"values":{"r1":0}})"), "valeur invalide pour r1"},
    };
    for (const auto& c : cases) {
        // Gain 9 and the title "kept" are markers found in no row, so a partly filled result shows
        // up after the refusal.
        Montage montage = initialMontage(s);
        montage.gain = 9.0;
        TitleBlock block;
        block.title = "kept";
        std::string message;
        EXPECT_FALSE(openProject(s, c.text, montage, block, message)) << c.text;
        // For the last two rows the expected text is the montage reader's own message, passed on
        // without a project wording around it.
        EXPECT_EQ(message, c.message) << c.text;
        EXPECT_EQ(montage.gain, 9.0);
        EXPECT_EQ(block.title, "kept");
    }
}

// Within a project the montage may leave out its schematic id, which the header already gives;
// read alone, such a montage is refused. A title block that is absent or isn't an object becomes a
// default one, replacing the caller's "old" title.
TEST(OpenProject, CompletesABareMontageAndDefaultsTheTitleBlock) {
    const auto s = workbench();
    // An unknown key holding arrays nested 200000 deep must be passed over like any other. Code
    // that recursed once per level, when parsing or when freeing the document, could exhaust the
    // stack.
    const std::string deep = std::string(200000, '[') + std::string(200000, ']');
    const std::string rests[] = {R"("montage":{"gain":4})", R"("montage":{"gain":4},"titleBlock":"x")",
                                 R"("montage":{"gain":4,"deep":)" + deep + "}"};
    for (const auto& rest : rests) {
        Montage montage;
        TitleBlock block;
        block.title = "old";
        std::string message;
        ASSERT_TRUE(openProject(s, project(goodHeader, rest), montage, block, message)) << message;
        EXPECT_EQ(montage.gain, 4.0);
        EXPECT_EQ(block, TitleBlock());
        // What the montage leaves out is the schematic's own: its wire that
        // starts open is open.
        fixtures::expectSameSetup(montage.setup, defaultSetup(s));
    }
}

// A stored value outside its kind's range opens as the schematic's own, and
// the opening says which part; the rest of the project is read.
TEST(OpenProject, AValueOutOfRangeIsToldAndReadAsTheSchematicsOwn) {
    const auto s = workbench();
    Montage montage;
    TitleBlock block;
    std::string message;
    ASSERT_TRUE(openProject(s, project(goodHeader, R"("montage":{"gain":4,"values":{"c1":1e-300,"r1":3300}})"), montage,
                            block, message));
    // The message names the part by its label C1, not by its id c1.
    EXPECT_EQ(message, "Une valeur hors des limites de son type est remplacée par celle du schéma : « C1 ».");
    // Slot 2 is c1, back at the schematic's 2.2e-7, and slot 0 is r1, read as given. A tiny
    // positive value is replaced like this, while zero or a negative one refuses the whole
    // montage, as the refusal tests show.
    EXPECT_EQ(montage.setup.values[2], 2.2e-7);
    EXPECT_EQ(montage.setup.values[0], 3300.0);
    EXPECT_EQ(montage.gain, 4.0);
}

TEST(ProjectHeader, SchematicIdAndDocument) {
    std::string id = "before";
    std::string message;
    EXPECT_TRUE(projectSchematicId(writeProject(lowPass(), initialMontage(lowPass()), {}, producer), id, message));
    EXPECT_EQ(id, "brique-passe-bas");

    // The id is reset to a marker because a refusal must not write it, even though this header
    // holds a readable schematic id. The newer format alone is enough to refuse.
    id = "before";
    EXPECT_FALSE(
        projectSchematicId(project(R"("kind":"vantrel-project","format":2,"schematic":{"id":"x"})"), id, message));
    EXPECT_EQ(id, "before");
    EXPECT_EQ(message,
              "Ce projet vient d'une version plus récente de Vantrel : mettez le plug-in à jour pour l'ouvrir.");

    nlohmann::json document;
    // The parsed document is handed over even when the header is refused, so the caller can still
    // look at what the text held.
    EXPECT_FALSE(checkProjectHeader(R"({"kind":"autre"})", document, message));
    EXPECT_EQ(document["kind"], "autre");
    EXPECT_TRUE(checkProjectHeader(project(goodHeader), document, message));
}

}  // namespace
}  // namespace vntl
