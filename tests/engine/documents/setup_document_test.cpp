/*
 * Checks the JSON form of a single Setup, which writeSetup produces and readSetup applies against
 * a given schematic. Reading has three outcomes: the text is refused with a message and the output
 * stays as it was, it is accepted with an empty message, or it is accepted with a message naming
 * the values that were replaced by the schematic's own. Members that are missing or not recognised
 * leave the schematic's defaults in place. Knob rotations and switch positions are not carried, so
 * they come back as defaults.
 */
#include "engine/documents/setup_document.h"

#include "tests/engine/documents/document_test_schematics.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace vntl {
namespace {

using fixtures::expectSameSetup;
using fixtures::lowPass;
using fixtures::workbench;

// JSON has no infinity, so a load of this value is written as null under "rl" and null is read
// back as infinity.
constexpr double infinity = std::numeric_limits<double>::infinity();

// Takes members without their braces. The comma is added only when there are some, because a
// trailing comma would make the text invalid JSON.
std::string withBench(const std::string& members) {
    return R"({"schematic":"banc-essai")" + (members.empty() ? "" : "," + members) + "}";
}

Setup read(const Schematic& s, const std::string& text) {
    vntl::Setup out;
    std::string message;
    EXPECT_TRUE(readSetup(s, text, out, message)) << text << " -> " << message;
    return out;
}

// The full text is compared, which pins the alphabetical key order at each level, the empty
// objects that are still written, and the form of the numbers, such as 2.2e-08.
TEST(WriteSetup, DefaultLowPassInKeyOrder) {
    const auto s = lowPass();
    EXPECT_EQ(writeSetup(s, defaultSetup(s)),
              R"({"dcr":{},"disabled":{},"format":1,"links":{},"openWires":[],)"
              R"("refs":{"c1":"C1","p1":"P1","r1":"R1"},"rl":1000000.0,"rs":0.0,"schematic":"brique-passe-bas",)"
              R"("seriesMode":false,"tapers":{"p1":"revlog10A"},"values":{"c1":2.2e-08,"p1":10000.0,"r1":1000.0}})");
}

TEST(WriteSetup, EditedWorkbench) {
    const auto s = workbench();
    auto setup = defaultSetup(s);
    setup.openWires = {false, true, false};
    // Positions are written counting from 1, so the flags at indexes 1 and 4 become [2,5]. The
    // first switch has nothing disabled and gets no entry.
    setup.disabled[1] = {false, true, false, false, true, false};
    setup.linkStates = {false};
    setup.load = infinity;
    setup.source = 150.0;
    setup.seriesMode = true;
    setup.refs[0] = "R« 1 »";
    setup.refs[4] = "ignored for a switch";
    // Only index 0, the resistor r1, is left, so both p1 and p2 take their taper from the
    // schematic: log10A and lin.
    setup.tapers.resize(1);  // a short sequence stands for the schematic's tapers
    EXPECT_EQ(writeSetup(s, setup),
              R"({"dcr":{"l1":235.0},"disabled":{"switch2":[2,5]},"format":1,"links":{"switch2":false},)"
              R"("openWires":["w2"],"refs":{"c1":"C1","l1":"L1","p1":"P1","p2":"P2","r1":"R« 1 »",)"
              R"("r2":"R2 résistance de tête"},"rl":null,"rs":150.0,"schematic":"banc-essai","seriesMode":true,)"
              R"("tapers":{"p1":"log10A","p2":"lin"},"values":{"c1":2.2e-07,"l1":0.1,"p1":50000.0,"p2":1000.0,)"
              R"("r1":4700.0,"r2":1000000.0}})");
}

TEST(ReadSetup, RefusalsLeaveTheSetupUntouched) {
    const auto s = workbench();
    struct Case {
        std::string text;
        std::string message;
    };
    // When several things are wrong, the message names the first one met. Keys are visited in
    // alphabetical order, so c1 is reported before r1, and values are checked before winding
    // resistances, so r1 is reported before l1. Taper names are case-sensitive, and the length of
    // a reference is counted in bytes: nine "é" make 18 and are refused.
    const Case cases[] = {
        {"", "état illisible"},
        {"{\"schematic\":", "état illisible"},
        {"[]", "état illisible"},
        {"\"banc-essai\"", "état illisible"},
        {"{\"schematic\":\"banc-essai\",\"x\":\"\xff\"}", "état illisible"},  // not UTF-8
        {"{}", "l'état ne correspond pas à ce schéma"},
        {R"({"schematic":"brique-passe-bas"})", "l'état ne correspond pas à ce schéma"},
        {R"({"schematic":5})", "l'état ne correspond pas à ce schéma"},
        {withBench(R"("values":{"r1":0})"), "valeur invalide pour r1"},
        {withBench(R"("values":{"r1":-10})"), "valeur invalide pour r1"},
        {withBench(R"("values":{"r1":0,"c1":-1})"), "valeur invalide pour c1"},
        {withBench(R"("values":{"r1":0},"dcr":{"l1":-1})"), "valeur invalide pour r1"},
        {withBench(R"("dcr":{"l1":-1})"), "résistance de fil invalide pour l1"},
        {withBench(R"("tapers":{"p1":"log"})"), "loi inconnue pour p1 : log"},
        {withBench(R"("tapers":{"p2":"Lin"})"), "loi inconnue pour p2 : Lin"},
        {withBench(R"("refs":{"r1":""})"), "repère invalide pour r1"},
        {withBench(R"("refs":{"r1":"R12345678901234567"})"), "repère invalide pour r1"},
        {withBench(R"("refs":{"r1":"ééééééééé"})"), "repère invalide pour r1"},  // 18 bytes
        {withBench(R"("rs":"12")"), "état illisible"},
        {withBench(R"("rs":null)"), "état illisible"},
        {withBench(R"("rs":true)"), "état illisible"},
    };
    for (const auto& c : cases) {
        // The type is qualified because a TEST body belongs to a class derived from testing::Test,
        // whose member function Setup would hide the plain name.
        vntl::Setup out = defaultSetup(s);
        // These two values differ from the defaults, so a refusal that reset the output would show
        // up as well as one that applied half the text.
        out.values[0] = 12.0;
        out.knobs[2] = 0.3;
        const vntl::Setup before = out;
        std::string message = "unchanged";
        EXPECT_FALSE(readSetup(s, c.text, out, message)) << c.text;
        EXPECT_EQ(message, c.message) << c.text;
        expectSameSetup(out, before);
    }
}

TEST(ReadSetup, PassesOverWhatItDoesNotRecognise) {
    const auto s = workbench();
    const auto defaults = defaultSetup(s);
    // Several of these would be refused on another part: a zero value, a negative winding
    // resistance, an unknown taper, an empty reference. Here they sit on parts that have no such
    // property, so they are ignored. A string for r1 or a number for a reference is passed over,
    // and a 16-byte reference is still accepted.
    auto setup = read(s, withBench(R"("values":{"r1":"100","zz":0,"k1":0,"c1":1e-9},)"
                                   R"("dcr":{"r1":-5,"l1":0},"tapers":{"r1":"log","p1":"revlog10A"},)"
                                   R"("refs":{"k1":"","p1":5,"p2":"P123456789012345"},"other":[1,2])"));
    EXPECT_EQ(setup.values[0], 4700.0);
    EXPECT_EQ(setup.values[2], 1e-9);
    EXPECT_EQ(setup.values[4], 0.0);  // a switch's value is never read
    EXPECT_EQ(setup.dcr[0], 0.0);
    EXPECT_EQ(setup.dcr[3], 0.0);
    EXPECT_EQ(setup.tapers[1], Taper::RevLog10A);
    EXPECT_EQ(setup.refs, (std::vector<std::string>{"R1", "P1", "C1", "L1", "J1", "P123456789012345", "J2", "J3",
                                                    "R2 résistance de tête"}));
    EXPECT_EQ(setup.knobs, defaults.knobs);
    EXPECT_EQ(setup.switches, defaults.switches);

    // The schematic's own reference is accepted whatever its length.
    setup = read(s, withBench(R"("refs":{"r2":"R2 résistance de tête"})"));
    EXPECT_EQ(setup.refs[8], "R2 résistance de tête");
}

TEST(ReadSetup, SwitchesWiresLinksAndResistances) {
    const auto s = workbench();
    // The first position stays enabled even when the list names all of them.
    EXPECT_EQ(read(s, withBench(R"("disabled":{"switch1":[1,2,3]})")).disabled[0],
              (std::vector<bool>{false, true, true}));
    // Repeats are harmless, and numbers outside 1 to 3 are dropped. The text "3" does not count as
    // a number, so the third position stays enabled.
    EXPECT_EQ(read(s, withBench(R"("disabled":{"switch1":[2,2.0,7,"3",0,-1,true]})")).disabled[0],
              (std::vector<bool>{false, true, false}));
    // The first number is 2^64 - 1, which would become -1 if forced into a signed 64-bit integer.
    // It is passed over, and the 6 after it still disables the last position.
    EXPECT_EQ(read(s, withBench(R"("disabled":{"switch2":[18446744073709551615,6],"switch3":[1]})")).disabled[1],
              (std::vector<bool>{false, false, false, false, false, true}));

    // Only openable wires open; a list names every open wire, so one that
    // starts open is closed unless listed. Without a list (or with a damaged
    // one) the wires stand as the schematic has them: before, all closed.
    EXPECT_EQ(read(s, withBench(R"("openWires":["w1","w2",3,"nowhere"])")).openWires,
              (std::vector<bool>{false, true, false}));
    EXPECT_EQ(read(s, withBench(R"("openWires":[])")).openWires, (std::vector<bool>{false, false, false}));
    EXPECT_EQ(read(s, withBench("")).openWires, (std::vector<bool>{false, false, true}));
    EXPECT_EQ(read(s, withBench(R"("openWires":"w2")")).openWires, (std::vector<bool>{false, false, true}));

    EXPECT_EQ(read(s, withBench(R"("links":{"switch2":1})")).linkStates, std::vector<bool>{true});
    EXPECT_EQ(read(s, withBench(R"("links":{"switch2":false})")).linkStates, std::vector<bool>{false});

    struct Resistances {
        std::string members;
        double source;
        double load;
    };
    // Numbers out of range are brought to the nearest limit: a source of -5 becomes 0 and 25000
    // becomes 10000, while a load of 100 becomes 500. The load has no such upper limit, as 1e308
    // stays. A text for "rl" gives the default load, whereas a text for "rs" makes the whole read
    // fail.
    const Resistances cases[] = {
        {"", 0.0, 1e6},
        {R"("rs":-5,"rl":100)", 0.0, 500.0},
        {R"("rs":25000,"rl":null)", 10000.0, infinity},
        {R"("rs":47.5,"rl":"open")", 47.5, 1e6},
        {R"("rs":1e308,"rl":1e308)", 10000.0, 1e308},
    };
    for (const auto& c : cases) {
        const auto setup = read(s, withBench(c.members));
        EXPECT_EQ(setup.source, c.source) << c.members;
        EXPECT_EQ(setup.load, c.load) << c.members;
    }
    EXPECT_TRUE(read(s, withBench(R"("seriesMode":true)")).seriesMode);
    // The flag must be a real boolean; the number 1 does not turn it on.
    EXPECT_FALSE(read(s, withBench(R"("seriesMode":1)")).seriesMode);
}

TEST(ReadSetup, GivesBackWhatWasWritten) {
    fixtures::RecordMaker maker(1109);
    for (const auto& s : {lowPass(), workbench()}) {
        for (int n = 0; n < 300; ++n) {
            auto written = maker.setup(s);
            vntl::Setup back;
            std::string message;
            ASSERT_TRUE(readSetup(s, writeSetup(s, written), back, message)) << message;
            EXPECT_EQ(message, "") << "nothing reset";
            // Knob rotations and switch positions are not part of this document.
            const auto defaults = defaultSetup(s);
            // The generated setup may hold other rotations and positions, so both are set to what
            // readSetup is expected to supply before the comparison.
            written.knobs = defaults.knobs;
            written.switches = defaults.switches;
            expectSameSetup(back, written);
            EXPECT_EQ(writeSetup(s, back), writeSetup(s, written));
        }
    }
}

TEST(ReadSetup, DeepNestingIsPassedOver) {
    const auto s = workbench();
    const std::string deep = std::string(200000, '[') + std::string(200000, ']');
    // The nesting stands both where a number is expected and under an unknown key. The first
    // counts as a value of the wrong type, so r1 keeps its 4700.
    const auto setup = read(s, withBench(R"("values":{"r1":)" + deep + R"(},"x":)" + deep));
    EXPECT_EQ(setup.values[0], 4700.0);
}

// A part value or winding resistance outside its kind's range, which no edit
// makes, loses only itself: the part keeps the schematic's own and the reader
// names it as the user sees it. Before, 1e300 ohm and 1e-300 F were read as
// they stood, and printed as a 292-digit number, "1?" on the drawing and
// "0 pΩ". The ends of each range, and what lies within rounding of them, stay.
TEST(ReadSetup, AValueOutsideItsKindsRangeIsTheSchematicsOwn) {
    const auto s = workbench();
    const auto own = defaultSetup(s);
    const std::string one = "Une valeur hors des limites de son type est remplacée par celle du schéma : ";
    const std::string several = "Des valeurs hors des limites de leur type sont remplacées par celles du schéma : ";
    struct Case {
        std::string members;
        std::vector<double> values;  // r1, p1, c1, l1
        double dcr;                  // l1
        std::string message;
    };
    // Names follow the schematic's order, not the text's: c1 comes first in the second case, yet «
    // R9 » is listed before « C1 ». The name is the reference given in the same document. L1
    // appears twice when both its value and its winding resistance are replaced, and the sentence
    // turns plural from two entries on. Values just past a limit, such as 0.9999999995, are kept
    // as written and not rounded to 1.
    const Case cases[] = {
        {R"("values":{"r1":1e300})", {4700.0, 50000.0, 2.2e-7, 0.1}, 235.0, one + "« R1 »."},
        {R"("values":{"c1":1e-300,"r1":1e300},"refs":{"r1":"R9"})",
         {4700.0, 50000.0, 2.2e-7, 0.1},
         235.0,
         several + "« R9 », « C1 »."},
        {R"("values":{"p1":99,"l1":11},"dcr":{"l1":10001})",
         {4700.0, 50000.0, 2.2e-7, 0.1},
         235.0,
         several + "« P1 », « L1 », « L1 » (résistance de fil)."},
        {R"("dcr":{"l1":1e300})", {4700.0, 50000.0, 2.2e-7, 0.1}, 235.0, one + "« L1 » (résistance de fil)."},
        {R"("values":{"r1":1,"p1":1e7,"c1":1e-12,"l1":10},"dcr":{"l1":10000})", {1.0, 1e7, 1e-12, 10.0}, 10000.0, ""},
        {R"("values":{"r1":0.9999999995,"c1":0.0010000000005,"l1":9.9999999999e-7},"dcr":{"l1":0})",
         {0.9999999995, 50000.0, 0.0010000000005, 9.9999999999e-7},
         0.0,
         ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.members);
        vntl::Setup out;
        // A successful read must overwrite the message, with an empty text when nothing was
        // replaced.
        std::string message = "stale";
        ASSERT_TRUE(readSetup(s, withBench(c.members), out, message));
        EXPECT_EQ(message, c.message);
        // Indexes 0 to 3 are r1, p1, c1 and l1. Index 8 is r2, which no case mentions, so it must
        // keep its own value.
        EXPECT_EQ(std::vector<double>(out.values.begin(), out.values.begin() + 4), c.values);
        EXPECT_EQ(out.dcr[3], c.dcr);
        EXPECT_EQ(out.values[8], own.values[8]);
    }
}

}  // namespace
}  // namespace vntl
