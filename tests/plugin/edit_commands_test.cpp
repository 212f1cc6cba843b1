// The edit pipeline: undo records, generations, rebuilds, and the edits.

#include "plugin/Edits.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

// Callers must check that the index is not negative before using it as a subscript.
int wireIndex(const VantrelProcessor& p, const char* id) {
    return p.currentSchematic()->wireIndex(id);
}

TEST(EditCommands, OpeningAWireAndUndoingIt) {
    VantrelProcessor processor;
    // Turning a knob is no edit: the generation is still expected to be 1 after the wire edit
    // below.
    processor.setParameterPlain("knob1", 0.3f);
    const int wire = wireIndex(processor, "w-mid");
    ASSERT_GE(wire, 0);

    EXPECT_TRUE(processor.applySetupEdit(edits::wireEdit(wire)));
    EXPECT_TRUE(processor.copySetup().openWires[static_cast<size_t>(wire)]);
    EXPECT_EQ(processor.editGeneration.load(), 1);
    EXPECT_EQ(processor.appliedGeneration.load(), 1) << "a circuit change is built at once";

    EXPECT_TRUE(processor.undo());
    EXPECT_FALSE(processor.copySetup().openWires[static_cast<size_t>(wire)]);
    // Undo counts as a further edit and moves the generation on to 2, not back to 0.
    EXPECT_EQ(processor.editGeneration.load(), 2);
    EXPECT_EQ(processor.appliedGeneration.load(), 2);
    EXPECT_FLOAT_EQ(processor.currentSetup().knobs[0], 0.3f) << "undo never moves a knob";

    EXPECT_TRUE(processor.redo());
    EXPECT_TRUE(processor.copySetup().openWires[static_cast<size_t>(wire)]);
    // One edit was undone, so the first redo uses up all there is to repeat.
    EXPECT_FALSE(processor.redo());
}

TEST(EditCommands, NoChangeRecordsNothing) {
    VantrelProcessor processor;
    const auto before = processor.copySetup();
    const int r1 = processor.currentSchematic()->componentIndex("r1");
    // Passes the value, taper and resistance r1 is expected to have already, so the edit must be
    // reported as no change.
    EXPECT_FALSE(processor.applySetupEdit(edits::valueEdit(r1, 1000.0, vntl::Taper::Lin, 0.0)));
    EXPECT_FALSE(processor.applySetupEdit(edits::seriesModeEdit(false))) << "claims a change, changes nothing";
    EXPECT_FALSE(processor.undo());
    EXPECT_EQ(processor.editGeneration.load(), 0);
    EXPECT_TRUE(vntl::sameEdits(before, processor.copySetup()));
}

TEST(EditCommands, ReferencesOnlyAreRecordedButNotBuilt) {
    VantrelProcessor processor;
    // A reference is drawn, never simulated.
    const int r1 = processor.currentSchematic()->componentIndex("r1");
    // An edit is a callable that alters the Setup it is given and returns whether it claims a
    // change.
    ASSERT_TRUE(processor.applySetupEdit([r1](const vntl::Schematic&, vntl::Setup& s) {
        s.refs[static_cast<size_t>(r1)] = "R99";
        return true;
    }));
    EXPECT_EQ(processor.editGeneration.load(), 1);
    // The applied generation catches up with the edit even though the circuit is the same;
    // otherwise needsRebuild() could not be false here.
    EXPECT_EQ(processor.appliedGeneration.load(), 1);
    EXPECT_FALSE(processor.needsRebuild());
    EXPECT_TRUE(processor.undo());
}

TEST(EditCommands, SourceAndLoad) {
    VantrelProcessor processor;
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        double source, load;
        double expectedSource, expectedLoad;
    };
    // Out-of-range numbers are pulled to the nearest limit, 20000 to 10000 and 100 to 500. One
    // unusable argument refuses the pair: with a NaN source, the valid load of 1e3 is not taken
    // either.
    const Case cases[] = {
        {20000, 100, 10000, 500}, {0, inf, 0, inf},    // the ideal source and no load are both valid
        {-5, 1e6, 0, 1e6},        {nan, 1e3, 0, 1e6},  // refused: the Setup keeps what it had
        {600, -inf, 0, 1e6},                           // refused
        {600, nan, 0, 1e6},                            // refused
    };
    for (const auto& c : cases) {
        // Every case starts from 0 and 1e6, so a refused call shows up as exactly these values.
        processor.setSourceLoad(0, 1e6);
        processor.setSourceLoad(c.source, c.load);
        const auto s = processor.copySetup();
        EXPECT_EQ(s.source, c.expectedSource) << c.source << " " << c.load;
        EXPECT_EQ(s.load, c.expectedLoad) << c.source << " " << c.load;
    }
}

TEST(EditCommands, StoredSettingsEditsBuildNothing) {
    VantrelProcessor processor;
    int index = -1;
    for (const char* name : {"A", "B", "C", "D"}) {
        vntl::StoredSetting s;
        s.name = name;
        ASSERT_TRUE(processor.applyStoredSettingsEdit(edits::appendStoredEdit(s, index)));
    }
    // Each append writes its new position into index, so the fourth leaves 3.
    EXPECT_EQ(index, 3);
    EXPECT_FALSE(processor.needsRebuild()) << "snapshots are no circuit";
    // The entry is taken out and put back at index 2 of the result: A leaves BCD and lands after
    // C.
    ASSERT_TRUE(processor.applyStoredSettingsEdit(edits::moveStoredEdit(0, 2)));
    std::string order;
    for (const auto& s : processor.storedSettings) order += s.name;
    EXPECT_EQ(order, "BCAD");
    // Entry 0 is B by now, so this renames it to its own name. Index 4 in the next edit is one
    // past the last entry.
    EXPECT_FALSE(processor.applyStoredSettingsEdit(edits::renameStoredEdit(0, "B")));
    EXPECT_FALSE(processor.applyStoredSettingsEdit(edits::deleteStoredEdit(4)));
    // Reverts the move, which shows that the two refused edits left no record.
    EXPECT_TRUE(processor.undo());
    order.clear();
    for (const auto& s : processor.storedSettings) order += s.name;
    EXPECT_EQ(order, "ABCD");
}

TEST(EditCommands, HistoryKeepsTheNewestHundred) {
    VantrelProcessor processor;
    // The sources run from 1 to 101, each different from the last, so each call is recorded.
    for (int i = 0; i < 101; ++i) processor.setSourceLoad(i + 1, 1e6);
    int undone = 0;
    while (processor.undo()) ++undone;
    EXPECT_EQ(undone, 100);
    // The oldest record, the step from the default to 1, was dropped as the 101st came in; a
    // hundred undos lead from 101 back to 1 and no further.
    EXPECT_EQ(processor.copySetup().source, 1.0);
}

TEST(EditCommands, PositionEnableReportsItsCode) {
    VantrelProcessor processor;
    // Starting at 2 makes the 0 below proof that success writes the code; the refused edit must
    // then turn that 0 back into 2.
    int code = 2;
    EXPECT_TRUE(processor.applySetupEdit(edits::positionEnableEdit(code, 2, 1)));
    EXPECT_EQ(code, 0);
    EXPECT_FALSE(processor.applySetupEdit(edits::positionEnableEdit(code, 2, 9)));
    EXPECT_EQ(code, 2);
}

}  // namespace
