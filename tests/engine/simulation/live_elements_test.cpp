#include "engine/simulation/live_elements.h"

#include "engine/simulation/network_compiler.h"
#include "tests/engine/test_circuits.h"

#include <gtest/gtest.h>

namespace vntl {
namespace {

using test::CircuitBuilder;

TEST(LiveEdges, AnAnchorOnEachSide) {
    // Points: 0, 1 anchors; a cycle 1-2-3-1 holding one anchor; a dead end 0-4.
    const std::vector<bool> anchors = {true, true, false, false, false, true};
    const std::vector<std::pair<int, int>> edges = {
        {0, 1},                  // bridge between anchors: live
        {1, 2}, {2, 3}, {3, 1},  // a cycle whose part holds anchors 0 and 1: live
        {0, 4},                  // dead end: not live
        {5, 5},                  // a point joined to itself, one anchor: not live
    };
    EXPECT_EQ(liveEdges(6, anchors, edges), (std::vector<bool>{true, true, true, true, false, false}));
    // The same cycle hanging off a single anchor is dead.
    EXPECT_EQ(liveEdges(4, {false, true, false, false}, {{1, 2}, {2, 3}, {3, 1}}), std::vector<bool>(3, false));
}

// A switch choosing among three resistors to ground, a fourth position open;
// a dead-end wire and a part behind an open wire.
Schematic selector() {
    CircuitBuilder b;
    b.resistor("R0", "in", "out", 1000);                   // 0
    b.switchPart("S1", "out", {"a", "b", "c", ""}, 0, 1);  // 1
    b.resistor("RA", "a", "gnd", 1000);                    // 2
    b.resistor("RB", "b", "gnd", 1000);                    // 3
    b.resistor("RC", "c", "gnd", 1000);                    // 4
    b.wire("stub", "out", "dead");                         // 0
    b.wire("gate", "out", "g", true);                      // 1, open
    b.resistor("RG", "g", "gnd", 1000);                    // 5
    return b.schematic();
}

TEST(LiveElements, SwitchPositionsBringTheirPartsIn) {
    const Schematic s = selector();
    vntl::Setup setup = test::setupWith(s, 0.0, 1e4);
    const LiveElements live = liveElements(s, setup);
    EXPECT_EQ(live.components, (std::vector<bool>{true, true, true, true, true, false}));
    // The fourth position, wired to nothing, is the switch's off: usable too.
    EXPECT_EQ(live.contacts[1], (std::vector<bool>{true, true, true, true}));
    EXPECT_TRUE(live.contacts[0].empty());
    EXPECT_EQ(live.wires, (std::vector<bool>{false, false}));
    // Points: in, out, gnd, a, b, c, dead, g; no position has a contact at "".
    EXPECT_EQ(live.points, (std::vector<bool>{true, true, true, true, true, true, false, false}));

    setup.disabled[0] = {false, false, true, false};  // position 3 (RC) disabled
    const LiveElements fewer = liveElements(s, setup);
    EXPECT_FALSE(fewer.components[4]);
    EXPECT_EQ(fewer.contacts[1], (std::vector<bool>{true, true, false, true}));

    setup.disabled[0] = {false, true, true, true};  // one position left
    const LiveElements single = liveElements(s, setup);
    EXPECT_FALSE(single.components[1]);
    EXPECT_TRUE(single.singleContact[1]);
    EXPECT_EQ(single.components, (std::vector<bool>{true, false, true, false, false, false}));
}

// An on/off jumper left off, whose "on" puts C2 across C1: a setting the
// simulation refuses still puts C2 on the board, and the jumper has two
// settings, not one wired for good.
TEST(LiveElements, ARefusedSettingStillBringsItsPartsIn) {
    CircuitBuilder b;
    b.resistor("R1", "in", "out", 1000);         // 0
    b.capacitor("C1", "out", "gnd", 1e-8);       // 1
    b.switchPart("J1", "out", {"", "c"}, 0, 1);  // 2
    b.capacitor("C2", "c", "gnd", 1e-8);         // 3
    const Schematic& s = b.schematic();
    vntl::Setup on = test::setupWith(s, 0.0, 1e4);
    on.switches[0] = 2;
    ASSERT_FALSE(compileNetwork(s, on)->ok);
    const LiveElements live = liveElements(s, test::setupWith(s, 0.0, 1e4));
    EXPECT_EQ(live.components, (std::vector<bool>{true, true, true, true}));
    EXPECT_FALSE(live.singleContact[2]);
    EXPECT_EQ(live.contacts[2], (std::vector<bool>{true, true}));
}

TEST(LiveElements, WithoutSwitchesEqualsTheCompiledNetwork) {
    CircuitBuilder b;
    b.resistor("R1", "in", "out", 1000);
    b.resistor("R2", "out", "gnd", 1000);
    b.resistor("R3", "out", "x", 1000);  // a dead end
    const Schematic& s = b.schematic();
    const vntl::Setup setup = test::setupWith(s, 0.0, 1e4);
    const LiveElements live = liveElements(s, setup);
    EXPECT_EQ(live.components, compileNetwork(s, setup)->inService);
    EXPECT_FALSE(live.points[static_cast<size_t>(3)]);  // x
}

// S2 hangs on S1's third position, its first position an off: R7, behind
// S2's second, carries signal only with both moved from the default. S2 is
// reached with S1 at 3, where its positions are to be read.
TEST(LiveElements, ASwitchBehindAnothersPositionBringsItsPartsIn) {
    CircuitBuilder b;
    b.resistor("R1", "in", "out", 1000);               // 0
    b.switchPart("S1", "out", {"a1", "a2", "a3"}, 0);  // 1
    b.resistor("R2", "a1", "gnd", 1000);               // 2
    b.switchPart("S2", "a3", {"", "d2"}, 1);           // 3
    b.resistor("R7", "d2", "gnd", 1000);               // 4
    const Schematic& s = b.schematic();
    const LiveElements live = liveElements(s, test::setupWith(s, 0.0, 1e4));
    EXPECT_EQ(live.components, (std::vector<bool>{true, true, true, true, true}));
    EXPECT_EQ(live.contacts[3], (std::vector<bool>{true, true}));
    EXPECT_EQ(live.reachedAt[1], (std::vector<int>{1, 1, 1, 1, 1}));  // where the Setup has them
    EXPECT_EQ(live.reachedAt[3], (std::vector<int>{3, 1, 1, 1, 1}));
    EXPECT_TRUE(live.reachedAt[0].empty());
}

TEST(LiveElements, RefusedEverywhereShowsTheWholeCircuit) {
    CircuitBuilder b;
    b.wire("short", "in", "gnd");
    b.resistor("R1", "in", "out", 1000);
    b.resistor("R2", "x", "y", 1000);
    const Schematic& s = b.schematic();
    const LiveElements live = liveElements(s, test::setupWith(s, 0.0, 1e4));
    EXPECT_EQ(live.components, (std::vector<bool>{true, true}));
}

TEST(LiveElements, KitFollowerMovesWithItsLeader) {
    const Schematic kit = test::equaliserKit();
    vntl::Setup setup = defaultSetup(kit);
    const LiveElements all = liveElements(kit, setup);
    for (size_t i = 0; i < kit.components.size(); ++i) EXPECT_TRUE(all.components[i]) << kit.components[i].ref;

    // The link on, the leader's disabled positions govern the follower too.
    setup.disabled[0] = {true, true, false, false, false, false};
    const LiveElements linked = liveElements(kit, setup);
    for (const char* id : {"c13", "c14", "c19", "c20"})
        EXPECT_FALSE(linked.components[static_cast<size_t>(kit.componentIndex(id))]) << id;
    EXPECT_TRUE(linked.components[static_cast<size_t>(kit.componentIndex("c15"))]);
}

}  // namespace
}  // namespace vntl
