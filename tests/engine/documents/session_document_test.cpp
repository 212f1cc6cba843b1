/*
 * Checks how a SessionState is written to JSON text and read back, using a resolver that turns
 * schematic ids into Schematic pointers. The round-trip tests write a state, read it through
 * readBack and compare the two with expectSameSession. The other tests feed hand-written JSON to
 * the reader, or look into the written text, to pin down what is refused, skipped, replaced by a
 * default or left out. A document is refused as a whole when it has no "schematics" object; below
 * that level, damage costs only the part it touches.
 */
#include "engine/documents/session_document.h"

#include "tests/engine/documents/document_test_schematics.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace vntl {
namespace {

using fixtures::expectSameMontage;

// Three hand-made schematics standing for the built-in library.
struct Library {
    Schematic lowPass = fixtures::lowPass();
    Schematic highPass = [] {
        auto s = fixtures::lowPass();
        s.id = "brique-passe-haut";
        return s;
    }();
    Schematic bench = fixtures::workbench();

    // The returned function captures this and hands out pointers to the members, so the Library
    // must outlive both the resolver and any pointer obtained from it. An unknown id gives
    // nullptr, which is how the tests present a schematic that the library lacks.
    SchematicResolver resolver() const {
        return [this](const std::string& id) -> const Schematic* {
            for (const Schematic* s : {&lowPass, &highPass, &bench})
                if (s->id == id) return s;
            return nullptr;
        };
    }
};

// Only the two memories are filled in; the active memory, view and title block keep their
// defaults. Tests rely on that to see which keys a session without edits leaves out.
SchematicSession shown(const Schematic& s) {
    SchematicSession session;
    session.memories = {initialMontage(s), initialMontage(s)};
    return session;
}

void expectSameSession(const SessionState& a, const SessionState& b) {
    EXPECT_EQ(a.current, b.current);
    // The sizes must match before the loop, because j advances in step with i and is never
    // compared with its own end. A mismatch returns from this helper only, so the calling test
    // carries on.
    ASSERT_EQ(a.sessions.size(), b.sessions.size());
    for (auto i = a.sessions.begin(), j = b.sessions.begin(); i != a.sessions.end(); ++i, ++j) {
        EXPECT_EQ(i->first, j->first);
        expectSameMontage(i->second.memories[0], j->second.memories[0]);
        expectSameMontage(i->second.memories[1], j->second.memories[1]);
        EXPECT_EQ(i->second.activeMemory, j->second.activeMemory);
        EXPECT_EQ(i->second.view.zoom, j->second.view.zoom);
        EXPECT_EQ(i->second.view.x, j->second.view.x);
        EXPECT_EQ(i->second.view.y, j->second.view.y);
        EXPECT_EQ(i->second.titleBlock, j->second.titleBlock);
    }
}

SessionState readBack(const std::string& text, const Library& library) {
    SessionState out;
    std::string message;
    // EXPECT rather than ASSERT, since the fatal form returns without a value and cannot be used
    // in a function that returns one. After a failed read the caller therefore still receives
    // whatever out holds.
    EXPECT_TRUE(readSession(text, library.resolver(), out, message)) << message;
    return out;
}

TEST(Session, WholeSessionWrittenAndReadBack) {
    const Library library;
    fixtures::RecordMaker maker(1117);
    SessionState state;
    state.current = "banc-essai";
    state.sessions["brique-passe-bas"] = shown(library.lowPass);
    auto& bench = state.sessions["banc-essai"];
    bench.memories = {maker.montage(library.bench), maker.montage(library.bench)};
    // The stored setting is built from the same montage it is added to, so this memory carries a
    // snapshot as well as generated values, and both have to survive the trip.
    bench.memories[1].storedSettings.push_back(makeStoredSetting(bench.memories[1], "Réglage B"));
    bench.activeMemory = 1;
    bench.view = {2.5, -120.25, 340.0};
    bench.titleBlock.title = "Banc « A/B »";
    bench.titleBlock.revised = "2024-05-06";
    auto& highPass = state.sessions["brique-passe-haut"];
    highPass = shown(library.highPass);
    highPass.memories[0] = maker.montage(library.highPass);
    highPass.titleBlock.prefilled = true;

    const std::string text = writeSession(state, library.resolver());
    // Searching backwards from position 0 makes this a prefix test. Keys are written in byte
    // order: "current" before "format" before "schematics", "banc-essai" before the two "brique"
    // ids although it was added second, and "A" before "active" because capitals sort first.
    EXPECT_EQ(text.rfind(R"({"current":"banc-essai","format":2,"schematics":{"banc-essai":{"A":{)", 0), 0u);
    expectSameSession(readBack(text, library), state);
}

TEST(Session, GivesBackWhatWasWritten) {
    const Library library;
    // A fixed seed, so the generated sessions can be reproduced when a round fails.
    fixtures::RecordMaker maker(2117);
    for (int n = 0; n < 40; ++n) {
        SessionState state;
        state.current = maker.text(12);
        for (const Schematic* s : {&library.lowPass, &library.highPass, &library.bench}) {
            // Schematics are left out at random, so the number of entries varies from round to
            // round and can be zero.
            if (maker.chance(0.3)) continue;
            SchematicSession session;
            session.memories = {maker.montage(*s), maker.montage(*s)};
            session.activeMemory = maker.pick(2);
            // With unit() at 0.5 this gives a zoom of 0.8 + 1.1 = 1.9 and an x of 0. Rounds that
            // skip the line keep the default view.
            if (maker.chance(0.5)) session.view = {0.8 + 2.2 * maker.unit(), 20000 * maker.unit() - 10000, -9999.5};
            if (maker.chance(0.5)) session.titleBlock.author = maker.text(40);
            state.sessions[s->id] = session;
        }
        expectSameSession(readBack(writeSession(state, library.resolver()), library), state);
    }
}

TEST(Session, ShownButNeverEdited) {
    const Library library;
    SessionState state;
    state.current = "brique-passe-bas";
    state.sessions["brique-passe-bas"] = shown(library.lowPass);
    state.sessions["inconnu"] = shown(library.lowPass);  // the resolver does not know it
    const auto document = nlohmann::json::parse(writeSession(state, library.resolver()));
    ASSERT_EQ(document["schematics"].size(), 1u);
    const auto& entry = document["schematics"]["brique-passe-bas"];
    // The three keys are "A", "B" and "active". Both memories are written even when never edited,
    // while a default view and a default title block add no key.
    EXPECT_EQ(entry.size(), 3u);
    EXPECT_EQ(entry["active"], "A");
    EXPECT_TRUE(entry["A"].is_object());
    EXPECT_TRUE(entry["B"].is_object());
}

TEST(Session, Refusals) {
    const Library library;
    struct Case {
        std::string text;
        std::string message;
    };
    // "{}" is refused although "current" is optional, because "schematics" must be present and
    // must be an object; an array or null will not do.
    const Case cases[] = {
        {"", "session illisible"},
        {"[]", "session illisible"},
        {"{}", "session illisible"},
        {R"({"schematics":[]})", "session illisible"},
        {R"({"current":"x","schematics":null})", "session illisible"},
    };
    for (const auto& c : cases) {
        // The output starts with recognisable content, so a reader that cleared or partly filled
        // it before refusing would be noticed.
        SessionState out;
        out.current = "kept";
        out.sessions["brique-passe-bas"] = shown(library.lowPass);
        std::string message;
        EXPECT_FALSE(readSession(c.text, library.resolver(), out, message)) << c.text;
        EXPECT_EQ(message, c.message) << c.text;
        EXPECT_EQ(out.current, "kept");
        EXPECT_EQ(out.sessions.size(), 1u);
    }
}

TEST(Session, EntriesViewsAndActiveMemory) {
    const Library library;
    auto state = readBack(R"({"schematics":{}})", library);
    EXPECT_EQ(state.current, "");
    EXPECT_TRUE(state.sessions.empty());

    // Format 9 is accepted although the writer puts 2. The unknown id and the entry that is a
    // string are skipped, which leaves two of the four. The letter is matched exactly: "b" falls
    // back to memory 0, "B" selects memory 1.
    state = readBack(R"({"format":9,"current":"x","schematics":{"inconnu":{},"brique-passe-bas":"texte",)"
                     R"("brique-passe-haut":{"active":"b"},"banc-essai":{"active":"B"}}})",
                     library);
    EXPECT_EQ(state.current, "x");
    ASSERT_EQ(state.sessions.size(), 2u);
    EXPECT_EQ(state.sessions["brique-passe-haut"].activeMemory, 0);
    EXPECT_EQ(state.sessions["banc-essai"].activeMemory, 1);

    struct View {
        std::string object;
        double zoom, x, y;
    };
    // A number out of range drops the whole view: zoom 10 is kept with its x and y, but 10.5 turns
    // all three into 0. A coordinate that is merely absent reads as 0 and leaves the zoom alone.
    const View views[] = {
        {R"({"zoom":10,"x":5,"y":-5})", 10, 5, -5},      {R"({"zoom":1.5})", 1.5, 0, 0},
        {R"({"zoom":10.5,"x":5,"y":-5})", 0, 0, 0},      {R"({"zoom":0,"x":5,"y":-5})", 0, 0, 0},
        {R"({"zoom":2,"x":100000})", 0, 0, 0},           {R"({"zoom":2,"y":-100000})", 0, 0, 0},
        {R"({"zoom":2,"y":1e308,"x":-1e308})", 0, 0, 0}, {R"([2,1,1])", 0, 0, 0},
    };
    for (const auto& v : views) {
        auto read = readBack(R"({"schematics":{"brique-passe-bas":{"view":)" + v.object + "}}}", library);
        const auto& view = read.sessions["brique-passe-bas"].view;
        EXPECT_EQ(view.zoom, v.zoom) << v.object;
        EXPECT_EQ(view.x, v.x) << v.object;
        EXPECT_EQ(view.y, v.y) << v.object;
    }
}

// A field of the wrong type reads as its default; the rest of the entry, and
// every other entry, are read as they are.
TEST(Session, ADamagedFieldLosesOnlyItself) {
    const Library library;
    TitleBlock block;
    block.title = "Kit";
    Montage edited = initialMontage(library.lowPass);
    edited.gain = 6.0;
    // Every case carries this same valid ending, so memory B and the title block must come through
    // whatever is wrong in the fields before them.
    const std::string kept =
        R"("B":)" + writeMontageText(library.lowPass, edited) + R"(,"titleBlock":)" + writeTitleBlockText(block);
    struct Case {
        std::string current, fields;
        std::string readCurrent;
        int active;
        double zoom, x, y;
    };
    // A zoom of the wrong type reads as 0, which is no valid zoom, so x = 3 and y = 4 go with it.
    // A wrong x or y costs only itself: zoom 2 stays and the coordinate becomes 0.
    const Case cases[] = {
        {R"("brique-passe-bas")", R"("active":0)", "brique-passe-bas", 0, 0, 0, 0},
        {"null", R"("active":"B")", "", 1, 0, 0, 0},
        {"5", R"("active":["B"],"view":{"zoom":2,"x":3,"y":4})", "", 0, 2, 3, 4},
        {"{}", R"("view":{"zoom":"2","x":3,"y":4})", "", 0, 0, 0, 0},
        {"true", R"("view":{"zoom":2,"x":"3","y":null})", "", 0, 2, 0, 0},
        {R"("x")", R"("active":"B","view":{"zoom":true,"x":3})", "x", 1, 0, 0, 0},
    };
    for (const auto& c : cases) {
        const std::string text = R"({"current":)" + c.current + R"(,"schematics":{"brique-passe-haut":{},)" +
                                 R"("brique-passe-bas":{)" + c.fields + "," + kept + "}}}";
        const auto state = readBack(text, library);
        EXPECT_EQ(state.current, c.readCurrent) << text;
        ASSERT_EQ(state.sessions.size(), 2u) << text;
        const auto& session = state.sessions.at("brique-passe-bas");
        EXPECT_EQ(session.activeMemory, c.active) << text;
        EXPECT_EQ(session.view.zoom, c.zoom) << text;
        EXPECT_EQ(session.view.x, c.x) << text;
        EXPECT_EQ(session.view.y, c.y) << text;
        expectSameMontage(session.memories[1], edited);
        EXPECT_EQ(session.titleBlock, block) << text;
    }
}

TEST(Session, BadMemoriesFallBackToTheInitialMontage) {
    const Library library;
    Montage edited = initialMontage(library.bench);
    // Memory B is moved away from the initial montage so that it cannot be mistaken for the
    // fallback expected in memory A.
    edited.setup.values[0] = 330.0;
    edited.gain = 6.0;
    const std::string b = writeMontageText(library.bench, edited);
    const std::string other = writeMontageText(library.lowPass, initialMontage(library.lowPass));
    // Memory A is in turn a montage of another schematic, a string, a montage with a zero
    // resistor, and absent. Each time A becomes the initial montage while B is kept; the last
    // entry also has a title block of the wrong type, which reads as the default.
    const std::string entries[] = {
        R"({"A":)" + other + R"(,"B":)" + b + "}",
        R"({"A":"montage","B":)" + b + "}",
        R"({"A":{"schematic":"banc-essai","values":{"r1":0}},"B":)" + b + "}",
        R"({"B":)" + b + R"(,"titleBlock":"x"})",
    };
    for (const auto& entry : entries) {
        auto state = readBack(R"({"schematics":{"banc-essai":)" + entry + "}}", library);
        const auto& session = state.sessions["banc-essai"];
        expectSameMontage(session.memories[0], initialMontage(library.bench));
        expectSameMontage(session.memories[1], edited);
        EXPECT_EQ(session.titleBlock, TitleBlock());
    }
}

TEST(Session, DefaultTitleBlockIsLeftOut) {
    const Library library;
    SessionState state;
    state.sessions["brique-passe-bas"] = shown(library.lowPass);
    EXPECT_EQ(writeSession(state, library.resolver()).find("titleBlock"), std::string::npos);
    // The flag alone makes the block differ from the default, and the block is then written with
    // its empty texts too.
    state.sessions["brique-passe-bas"].titleBlock.prefilled = true;
    EXPECT_NE(writeSession(state, library.resolver()).find(R"("titleBlock":{"author":"")"), std::string::npos);
    // A negative zoom keeps the whole view out of the text, x and y included.
    state.sessions["brique-passe-bas"].view = {-1.0, 3.0, 4.0};
    EXPECT_EQ(writeSession(state, library.resolver()).find("view"), std::string::npos);
}

TEST(Session, DeepNestingIsPassedOver) {
    const Library library;
    // Well-formed JSON nested 200000 levels deep, enough to exhaust the stack of code that
    // recurses once per level. It is placed under a key the montage does not use and in the title,
    // where a string is expected; the entry must survive both.
    const std::string deep = std::string(200000, '[') + std::string(200000, ']');
    auto state = readBack(R"({"schematics":{"banc-essai":{"A":{"schematic":"banc-essai","x":)" + deep +
                              R"(},"titleBlock":{"title":)" + deep + "}}}}",
                          library);
    EXPECT_EQ(state.sessions.size(), 1u);
}

}  // namespace
}  // namespace vntl
