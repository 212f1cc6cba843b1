#include "engine/drawing/renumbering.h"

#include "tests/engine/test_circuits.h"

#include <gtest/gtest.h>

namespace vntl {
namespace {

// Resistors in series from "in" to "out", each placed at a symbol position;
// "R9" hangs off a point nothing else reaches, so it is never in service.
struct Placed {
    std::string ref;
    double x, y;
};

Schematic drawnChain(const std::vector<Placed>& parts, bool withDeadPart) {
    test::CircuitBuilder b;
    std::string from = "in";
    for (size_t i = 0; i < parts.size(); ++i) {
        const std::string to = i + 1 == parts.size() ? "out" : std::string("n") + std::to_string(i);
        b.resistor(parts[i].ref, from, to, 1000);
        from = to;
    }
    b.resistor("gnd-leg", "out", "gnd", 1000);
    if (withDeadPart) b.resistor("R9", "island", "gnd", 1000);
    Schematic s = b.schematic();
    s.hasDrawing = true;
    // Symbols far to the right for the parts the placement list does not name.
    for (size_t c = 0; c < s.components.size(); ++c) {
        DrawingSymbol symbol;
        symbol.component = static_cast<int>(c);
        symbol.x = c < parts.size() ? parts[c].x : 100.0 + 10.0 * static_cast<double>(c);
        symbol.y = c < parts.size() ? parts[c].y : 0.0;
        s.symbolOfComponent.push_back(static_cast<int>(s.symbols.size()));
        s.symbols.push_back(symbol);
    }
    return s;
}

std::vector<std::string> refs(const Schematic& s) {
    return assignReferences(s, defaultSetup(s));
}

TEST(Renumbering, RowsMeasuredFromTheirFirstEntryThenLeftToRight) {
    // Centres (horizontal resistor: x + 2, y): rows {0, 2.5} and {5}; within
    // the first row by x.
    const auto s = drawnChain({{"R4", 20, 0}, {"R7", 0, 2.5}, {"R2", 10, 5}, {"R1", 30, 0}}, false);
    const auto r = refs(s);
    EXPECT_EQ((std::vector<std::string>{r[0], r[1], r[2], r[3]}), (std::vector<std::string>{"R2", "R1", "R4", "R3"}));
    EXPECT_EQ(r[4], "gnd-leg") << "no trailing digit: untouched";
}

TEST(Renumbering, ThreeUnitsApartShareARowButNotThreePointOne) {
    EXPECT_EQ(refs(drawnChain({{"R1", 10, 0}, {"R2", 0, 3}}, false))[0], "R2");
    EXPECT_EQ(refs(drawnChain({{"R1", 10, 0}, {"R2", 0, 3.1}}, false))[0], "R1");
}

TEST(Renumbering, PartsNeverInServiceContinueTheCount) {
    const auto s = drawnChain({{"R5", 20, 0}, {"R6", 0, 0}}, true);
    const auto r = refs(s);
    EXPECT_EQ(r[0], "R2");
    EXPECT_EQ(r[1], "R1");
    EXPECT_EQ(r[3], "R3") << "the dead part R9 is numbered after every live R";
}

TEST(Renumbering, PrefixesCountApartAndComeFromTheSchematic) {
    auto s = drawnChain({{"RV3", 20, 0}, {"R8", 10, 0}, {"RV1", 0, 0}, {"12", 30, 0}}, false);
    auto setup = defaultSetup(s);
    setup.refs[1] = "Q77";  // an earlier renumbering: the prefix still comes from the schematic
    const auto r = assignReferences(s, setup);
    EXPECT_EQ(r[0], "RV2");
    EXPECT_EQ(r[1], "R1");
    EXPECT_EQ(r[2], "RV1");
    EXPECT_EQ(r[3], "12") << "digits only: untouched";
}

TEST(Renumbering, ApplyChangesOnceAndNeedsADrawing) {
    auto s = drawnChain({{"R2", 0, 0}, {"R1", 10, 0}}, false);
    auto setup = defaultSetup(s);
    EXPECT_TRUE(applyReferences(s, setup));
    EXPECT_EQ(setup.refs[0], "R1");
    EXPECT_EQ(setup.refs[1], "R2");
    EXPECT_FALSE(applyReferences(s, setup)) << "a second renumbering changes nothing";

    s.hasDrawing = false;
    auto plain = defaultSetup(s);
    EXPECT_FALSE(applyReferences(s, plain));
    EXPECT_EQ(plain.refs, defaultSetup(s).refs);
}

}  // namespace
}  // namespace vntl
