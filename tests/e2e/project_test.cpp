// Project files as a user hands them to the dossier tool: what a project
// leaves out is the schematic's own, and what it holds out of range is said.

#include "e2e.h"

#include <gtest/gtest.h>

namespace e2e {
namespace {

// A kit project whose montage leaves out its lists, two values outside their
// parts' range among them: the dossier is the kit's own, all 34 parts in
// service, and the tool warns of the two parts reset. Before, every wire was
// closed (20 parts, flat bass curves) and the values were printed as given.
TEST(DossierTool, AProjectIsReadAsTheSchematicHasWhatItLeavesOut) {
    const auto dir = scratchFolder("project");
    const auto project = (dir / "kit.vtproj").string();
    struct Case {
        const char* name;
        std::string montage;
        std::string warning;  // empty: none
    };
    const Case cases[] = {
        {"a bare montage", "{}", ""},
        {"values out of range", R"({"values": {"r1": 1e300, "c1": 1e-300, "r2": 2200}})",
         "attention : " + project +
             " : Des valeurs hors des limites de leur type sont remplacées par celles du schéma : « R1 », « C1 »."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        writeFile(dir / "kit.vtproj",
                  R"({"kind": "vantrel-project", "format": 1, "schematic": {"id": "vantrel-kit"}, "montage": )" +
                      c.montage + "}");
        const auto r = runDossierTool({"vantrel-kit", (dir / "kit.pdf").string(), "--project", project});
        ASSERT_EQ(r.exitCode, 0) << r.output;
        EXPECT_NE(r.output.find(", 34 composants, "), std::string::npos) << r.output;
        if (c.warning.empty())
            EXPECT_EQ(r.output.find("attention"), std::string::npos) << r.output;
        else
            EXPECT_NE(r.output.find(c.warning + "\n"), std::string::npos) << r.output;
    }
}

}  // namespace
}  // namespace e2e
