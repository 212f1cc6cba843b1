// Every document written from a built-in schematic's state reads back as the
// same record: default states, edited ones and renumbered references.

#include "engine/model/builtin_schematics.h"
#include "engine/documents/montage.h"
#include "engine/documents/project_file.h"
#include "engine/drawing/renumbering.h"
#include "engine/documents/session_document.h"
#include "engine/documents/setup_document.h"

#include "tests/engine/documents/document_test_schematics.h"

#include <gtest/gtest.h>

namespace vntl {
namespace {

using fixtures::expectSameMontage;

// Moves each schematic out of its load result, so the returned vector owns them and no result is
// used again.
std::vector<Schematic> builtins() {
    std::vector<Schematic> all;
    for (auto& result : loadBuiltinSchematics()) all.push_back(std::move(result.schematic));
    return all;
}

// The memories the product can hold for a schematic: as described, edited,
// and edited then renumbered.
std::vector<Montage> montagesOf(const Schematic& s, fixtures::RecordMaker& maker) {
    // Gives 31 montages: the initial one, then 30 edited ones, of which those at n = 0, 3, ... 27,
    // ten in all, go through renumbering.
    std::vector<Montage> montages{initialMontage(s)};
    for (int n = 0; n < 30; ++n) {
        auto m = maker.montage(s);
        if (n % 3 == 0) applyReferences(s, m.setup);
        montages.push_back(std::move(m));
    }
    return montages;
}

// Takes each montage through three writers and their readers in turn. A reader that refuses ends
// the test there, since the record it was to fill could not be compared.
TEST(BuiltinDocuments, SetupsMontagesAndProjectsReadBackAsWritten) {
    fixtures::RecordMaker maker(1121);
    for (const auto& s : builtins()) {
        SCOPED_TRACE(s.id);
        for (const auto& m : montagesOf(s, maker)) {
            Montage back;
            std::string message;
            ASSERT_TRUE(readMontage(s, writeMontageText(s, m), back, message)) << message;
            expectSameMontage(back, m);

            // The namespace is needed: googletest's Test class has a private member function named
            // Setup, there to catch a misspelt SetUp, and in a test body the bare name would find
            // it before the type.
            vntl::Setup setup;
            ASSERT_TRUE(readSetup(s, writeSetup(s, m.setup), setup, message)) << message;
            // Writing what was read must give the same text again; the fields themselves are
            // compared through the montage, which holds the same setup.
            EXPECT_EQ(writeSetup(s, setup), writeSetup(s, m.setup));

            TitleBlock block;
            block.title = maker.text(30);
            block.revision = "C";
            Montage projectMontage;
            TitleBlock projectBlock;
            ASSERT_TRUE(
                openProject(s, writeProject(s, m, block, "Vantrel 1.0 (5.9.7)"), projectMontage, projectBlock, message))
                << message;
            expectSameMontage(projectMontage, m);
            EXPECT_EQ(projectBlock, block);
        }
    }
}

TEST(BuiltinDocuments, ASessionOfEverySchematicReadsBack) {
    const auto all = builtins();
    // Hands out pointers into all, so that vector must outlive the resolver and must not grow
    // while one is in use. An unknown id gives null.
    const SchematicResolver resolver = [&all](const std::string& id) -> const Schematic* {
        for (const auto& s : all)
            if (s.id == id) return &s;
        return nullptr;
    };
    fixtures::RecordMaker maker(1117);
    SessionState state;
    // Needs at least four built-in schematics.
    state.current = all[3].id;
    for (const auto& s : all) {
        SchematicSession session;
        session.memories = {maker.montage(s), initialMontage(s)};
        session.activeMemory = 1;
        session.view = {1.5, 12, -4};
        session.titleBlock.author = "Corvath";
        state.sessions[s.id] = session;
    }
    SessionState back;
    std::string message;
    ASSERT_TRUE(readSession(writeSession(state, resolver), resolver, back, message)) << message;
    EXPECT_EQ(back.current, state.current);
    // Sessions are keyed by id, so two schematics sharing one would also fail here.
    ASSERT_EQ(back.sessions.size(), all.size());
    for (const auto& [id, session] : state.sessions) {
        const auto& read = back.sessions.at(id);
        expectSameMontage(read.memories[0], session.memories[0]);
        expectSameMontage(read.memories[1], session.memories[1]);
        EXPECT_EQ(read.activeMemory, 1);
        EXPECT_EQ(read.view.zoom, 1.5);
        EXPECT_EQ(read.titleBlock, session.titleBlock);
    }
}

}  // namespace
}  // namespace vntl
