/*
 * Checks how a montage is turned into JSON text and read back against a schematic. Small texts are
 * built by hand, passed through the reading functions and compared with exact values, while
 * records from the fixtures make the whole round trip from writing to reading. The tests pin three
 * outcomes of reading: a position of the wrong type is passed over, a number beyond its range is
 * clamped, and a montage that can't be accepted is refused with a message and leaves the caller's
 * record as it was.
 */
#include "engine/documents/montage.h"

#include "engine/simulation/control_effect.h"
#include "engine/documents/setup_document.h"

#include "tests/engine/documents/document_test_schematics.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace vntl {
namespace {

using fixtures::expectSameMontage;
using fixtures::lowPass;
using fixtures::workbench;

// The schematic id comes first because a montage that doesn't name its schematic is refused. Empty
// members add no comma, so bench("") gives {"schematic":"banc-essai"}.
std::string bench(const std::string& members) {
    return R"({"schematic":"banc-essai")" + (members.empty() ? "" : "," + members) + "}";
}

// The check is an EXPECT because gtest's ASSERT macros can't be used in a function that returns a
// value. After a failed read the caller therefore still gets a montage and runs its own checks on
// it.
Montage read(const Schematic& s, const std::string& text) {
    Montage out;
    std::string message;
    EXPECT_TRUE(readMontage(s, text, out, message)) << text << " -> " << message;
    return out;
}

// The snapshot is taken after the gain and knobs are set, so it repeats gain -3.5 and knob1 0.25.
// Slot 5 has no control in this schematic and must be absent from both "knobs" objects. The whole
// text is compared, so a new key or another key order fails here.
TEST(WriteMontage, AddsControlsGainAndSnapshotsInKeyOrder) {
    const auto s = lowPass();
    Montage m = initialMontage(s);
    m.gain = -3.5;
    m.setup.knobs[0] = 0.25;
    m.setup.knobs[5] = 0.75;  // no control: not written
    m.storedSettings.push_back(makeStoredSetting(m, "Réglage « doux »"));
    EXPECT_EQ(writeMontageText(s, m),
              R"({"dcr":{},"disabled":{},"format":1,"gain":-3.5,"knobs":{"knob1":0.25},"links":{},"openWires":[],)"
              R"("refs":{"c1":"C1","p1":"P1","r1":"R1"},"rl":1000000.0,"rs":0.0,"schematic":"brique-passe-bas",)"
              R"("seriesMode":false,"storedSettings":[{"gain":-3.5,"knobs":{"knob1":0.25},)"
              R"("name":"Réglage « doux »","switches":{}}],"switches":{},"tapers":{"p1":"revlog10A"},)"
              R"("values":{"c1":2.2e-08,"p1":10000.0,"r1":1000.0}})");
}

// No schematic is involved: the copy takes slots that may have no control as well, and leaving
// those out is the writer's work.
TEST(MakeStoredSetting, CopiesEverySlot) {
    Montage m;
    m.setup.knobs = {0.1, 0.2, 0.3, 0.4, 0.5, 0.6};
    m.setup.switches = {1, 2, 3, 4, 5};
    m.gain = 7.0;
    const auto stored = makeStoredSetting(m, "");
    EXPECT_EQ(stored.knobs, m.setup.knobs);
    EXPECT_EQ(stored.switches, m.setup.switches);
    EXPECT_EQ(stored.gain, 7.0);
    EXPECT_EQ(stored.name, "");
}

TEST(ReadPositions, ClampsAndPassesOver) {
    const auto s = workbench();  // switch1 has 3 positions; knob1 on slot 0
    // Each row gives an object and what slot 0 and the gain must hold afterwards. A result of 0.5,
    // 2 and 1.0 means that nothing was taken from the object.
    struct Case {
        std::string object;
        double knob;
        int position;
        double gain;
    };
    const Case cases[] = {
        {R"({})", 0.5, 2, 1.0},
        {R"({"knobs":{"knob1":1.5}})", 1.0, 2, 1.0},
        {R"({"knobs":{"knob1":-0.25}})", 0.0, 2, 1.0},
        {R"({"knobs":{"knob1":"0.5"}})", 0.5, 2, 1.0},
        {R"({"knobs":{"knob1":true}})", 0.5, 2, 1.0},
        {R"({"knobs":{"knob1":0.375}})", 0.375, 2, 1.0},
        {R"({"knobs":[0.1]})", 0.5, 2, 1.0},
        {R"({"switches":{"switch1":0}})", 0.5, 1, 1.0},
        {R"({"switches":{"switch1":7}})", 0.5, 3, 1.0},
        {R"({"switches":{"switch1":2.9}})", 0.5, 2, 1.0},
        {R"({"switches":{"switch1":-0.5}})", 0.5, 1, 1.0},
        {R"({"switches":{"switch1":null}})", 0.5, 2, 1.0},
        // Beyond 32 bits: clamped, never wrapped round into range.
        {R"({"switches":{"switch1":4294967298}})", 0.5, 3, 1.0},
        {R"({"switches":{"switch1":-4294967295}})", 0.5, 1, 1.0},
        {R"({"switches":{"switch1":18446744073709551615}})", 0.5, 3, 1.0},
        {R"({"switches":{"switch1":-9223372036854775808}})", 0.5, 1, 1.0},
        {R"({"switches":{"switch1":1e300}})", 0.5, 3, 1.0},
        {R"({"switches":{"switch1":-1e300}})", 0.5, 1, 1.0},
        {R"({"gain":60})", 0.5, 2, 48.0},
        {R"({"gain":-30})", 0.5, 2, -24.0},
        {R"({"gain":"3"})", 0.5, 2, 1.0},
        {R"({"gain":-6.25})", 0.5, 2, -6.25},
    };
    for (const auto& c : cases) {
        // readPositions changes its arguments in place, so every row starts again from the
        // defaults; otherwise a clamped value would leak into the next row. The gain starts at
        // 1.0, inside the range of -24 to 48 that the rows show.
        auto knobs = defaultSetup(s).knobs;
        auto switches = defaultSetup(s).switches;
        double gain = 1.0;
        // 4294967298 is 2^32 + 2: cut to 32 bits it would become 2, a valid position, whereas
        // clamping gives 3. Fractions end in range too: 2.9 reads as 2 and -0.5 as 1.
        readPositions(s, nlohmann::json::parse(c.object), knobs, switches, gain);
        EXPECT_EQ(knobs[0], c.knob) << c.object;
        EXPECT_EQ(switches[0], c.position) << c.object;
        EXPECT_EQ(gain, c.gain) << c.object;
        // Slots that no row names must keep their defaults.
        EXPECT_EQ(knobs[1], 0.0) << c.object;
        EXPECT_EQ(switches[2], 1) << c.object;
    }
}

TEST(ReadMontage, Refusals) {
    const auto s = workbench();
    struct Case {
        std::string text;
        std::string message;
    };
    const Case cases[] = {
        {"", "montage illisible"},
        {"{\"gain\":", "montage illisible"},
        {"[]", "montage illisible"},
        {"{\"gain\":1e999}", "montage illisible"},  // the JSON library refuses a number beyond a double
        {"{}", "l'état ne correspond pas à ce schéma"},
        {R"({"schematic":"brique-passe-bas","gain":3})", "l'état ne correspond pas à ce schéma"},
        {bench(R"("values":{"c1":-1})"), "valeur invalide pour c1"},
    };
    for (const auto& c : cases) {
        // The record is given a gain and a snapshot that no row contains, so a reader that fills
        // it before refusing is caught. The row with "gain":3 would show 3 instead of 5.
        Montage out = initialMontage(s);
        out.gain = 5.0;
        out.storedSettings.push_back(StoredSetting{"keep", {}, {}, 1.0});
        const Montage before = out;
        std::string message;
        EXPECT_FALSE(readMontage(s, c.text, out, message)) << c.text;
        EXPECT_EQ(message, c.message) << c.text;
        expectSameMontage(out, before);
    }
    Montage out;
    std::string message;
    // An array is valid JSON, so the entry point that takes parsed JSON has to refuse it by
    // itself, with the same message as for text.
    EXPECT_FALSE(readMontageJson(s, nlohmann::json::array(), out, message));
    EXPECT_EQ(message, "montage illisible");
}

TEST(ReadMontage, DefaultsAndSnapshots) {
    const auto s = workbench();
    // A montage without a gain key gets the compensation gain of the default setup, not a fixed
    // number.
    const double compensation = compensationGain(s, defaultSetup(s));

    auto m = read(s, bench(""));
    EXPECT_EQ(m.gain, compensation);
    EXPECT_EQ(m.setup.knobs, defaultSetup(s).knobs);
    EXPECT_TRUE(m.storedSettings.empty());

    m = read(s, bench(R"("gain":12,"knobs":{"knob1":0.9},"storedSettings":[1,{"name":5},{},)"
                      R"({"name":"B","gain":-2,"switches":{"switch2":5}}])"));
    // Four entries are given and three kept: the number 1 is no object and is dropped, while
    // {"name":5} stays with an empty name. The ASSERT protects the indexing below.
    ASSERT_EQ(m.storedSettings.size(), 3u);
    EXPECT_EQ(m.storedSettings[0].name, "");
    EXPECT_EQ(m.storedSettings[1].name, "");
    // Without its own keys a snapshot takes the montage's gain as read and
    // the schematic's default rotations, not the montage's.
    EXPECT_EQ(m.storedSettings[1].gain, 12.0);
    EXPECT_EQ(m.storedSettings[1].knobs, defaultSetup(s).knobs);
    EXPECT_EQ(m.storedSettings[2].name, "B");
    EXPECT_EQ(m.storedSettings[2].gain, -2.0);
    // Only switch2, in slot 1, is named by the snapshot; the other four positions are the
    // schematic's defaults.
    EXPECT_EQ(m.storedSettings[2].switches, (std::array<int, 5>{2, 5, 1, 3, 1}));

    // An object in place of the list counts as no snapshots and doesn't make the reading fail.
    EXPECT_TRUE(read(s, bench(R"("storedSettings":{"name":"x"})")).storedSettings.empty());
}

TEST(ReadMontage, GivesBackWhatWasWritten) {
    fixtures::RecordMaker maker(1116);
    for (const auto& s : {lowPass(), workbench()}) {
        for (int n = 0; n < 200; ++n) {
            const auto written = maker.montage(s);
            Montage back;
            std::string message;
            ASSERT_TRUE(readMontage(s, writeMontageText(s, written), back, message)) << message;
            // A successful read can still carry a message about values it replaced, so success
            // alone doesn't prove that the text was taken whole.
            EXPECT_EQ(message, "") << "nothing reset";
            expectSameMontage(back, written);
        }
    }
}

}  // namespace
}  // namespace vntl
