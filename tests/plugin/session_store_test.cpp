// Memories, schematics, title blocks, linked switches on the timer.

#include "plugin/Edits.h"

#include <gtest/gtest.h>

namespace {

float plain(VantrelProcessor& p, const char* id) {
    auto* parameter = p.parameters.getParameter(id);
    return parameter->convertFrom0to1(parameter->getValue());
}

TEST(SessionStore, MemoriesKeepTheirOwnState) {
    VantrelProcessor processor;
    processor.setParameterPlain("knob1", 0.7f);
    processor.setSourceLoad(600, 1e6);

    const int generation = processor.editGeneration.load();
    processor.selectMemory(0);
    EXPECT_EQ(processor.editGeneration.load(), generation) << "the memory in use: nothing happens";

    processor.selectMemory(5);  // clamped to B
    EXPECT_EQ(processor.currentMemory, 1);
    EXPECT_EQ(plain(processor, "knob1"), 0.0f);
    EXPECT_EQ(processor.copySetup().source, 0.0);
    EXPECT_FALSE(processor.undo()) << "B has its own, empty, history";

    processor.selectMemory(-3);
    EXPECT_EQ(processor.currentMemory, 0);
    EXPECT_FLOAT_EQ(plain(processor, "knob1"), 0.7f);
    EXPECT_EQ(processor.copySetup().source, 600.0);
    EXPECT_TRUE(processor.undo());
}

TEST(SessionStore, CopyingMemories) {
    VantrelProcessor processor;
    processor.setParameterPlain("knob2", 0.4f);
    processor.setSourceLoad(600, 1e6);
    const int generation = processor.editGeneration.load();
    processor.copyMemory(0, 1);
    EXPECT_EQ(processor.editGeneration.load(), generation) << "nothing playing changes";
    EXPECT_EQ(processor.currentMemory, 0);
    EXPECT_TRUE(processor.histories["vantrel-kit"][1].undoStack.empty());

    processor.selectMemory(1);
    EXPECT_FLOAT_EQ(plain(processor, "knob2"), 0.4f);
    EXPECT_EQ(processor.copySetup().source, 600.0);

    processor.setSourceLoad(100, 1e6);
    processor.copyMemory(0, 1);  // onto the current memory: applied and heard at once
    EXPECT_EQ(processor.copySetup().source, 600.0);
    EXPECT_FALSE(processor.undo()) << "the target's history is emptied";
}

TEST(SessionStore, SchematicsKeepTheirSessions) {
    VantrelProcessor processor;
    processor.setParameterPlain("knob4", 0.9f);
    processor.setTitleBlockField(5, "B");
    EXPECT_EQ(processor.currentTitleBlock().revision, "B");

    processor.selectSchematic("brique-cloche");
    EXPECT_EQ(processor.currentSchematic()->id, "brique-cloche");
    EXPECT_EQ(processor.currentTitleBlock().revision, "A");
    EXPECT_EQ(processor.copySetup().values.size(), processor.currentSchematic()->components.size());
    const auto& initial = processor.sessions.sessions.at("brique-cloche").memories;
    EXPECT_EQ(initial[0].gain, initial[1].gain);

    processor.selectSchematic("nothing");
    EXPECT_EQ(processor.currentSchematic()->id, "brique-cloche");

    processor.selectSchematic("vantrel-kit");
    EXPECT_FLOAT_EQ(plain(processor, "knob4"), 0.9f);
    EXPECT_EQ(processor.currentTitleBlock().revision, "B");
}

TEST(SessionStore, TitleBlockPrefillFillsOnlyEmptyFieldsOnce) {
    VantrelProcessor processor;
    processor.setTitleBlockField(2, "Z");
    processor.setTitleBlockField(9, "ignored");
    processor.prefillTitleBlock("", "", "");
    EXPECT_FALSE(processor.currentTitleBlock().prefilled);
    processor.prefillTitleBlock("X", "", "Y");
    auto block = processor.currentTitleBlock();
    EXPECT_EQ(block.author, "Z");
    EXPECT_EQ(block.site, "Y");
    EXPECT_TRUE(block.prefilled);
    processor.prefillTitleBlock("X", "C", "W");
    EXPECT_EQ(processor.currentTitleBlock().company, "");
}

TEST(SessionStore, LinkedSwitchesFollowEachOtherOnTheTimer) {
    struct Case {
        float leader, follower;  // moved to, from 3 and 3
        float expected;
    };
    const Case cases[] = {
        {3, 5, 5},  // only the follower moved: the leader follows it
        {4, 3, 4},  // only the leader moved
        {4, 5, 4},  // both moved: the leader wins
    };
    for (const auto& c : cases) {
        VantrelProcessor processor;
        processor.timerCallback();
        processor.setParameterPlain("switch1", c.leader);
        processor.setParameterPlain("switch2", c.follower);
        processor.timerCallback();
        EXPECT_EQ(plain(processor, "switch1"), c.expected);
        EXPECT_EQ(plain(processor, "switch2"), c.expected);
        EXPECT_EQ(processor.lastSwitchPositions[0].load(), static_cast<int>(c.expected));
    }

    VantrelProcessor unlinked;
    ASSERT_TRUE(unlinked.applySetupEdit(edits::linkEdit(0, false)));
    unlinked.setParameterPlain("switch2", 5);
    unlinked.timerCallback();
    EXPECT_EQ(plain(unlinked, "switch1"), 3.0f);
    EXPECT_FALSE(unlinked.needsRebuild()) << "the tick rebuilt for the moved switch";
}

// A host that sends its own value of every parameter before each block puts
// back the switch the link moved: from then on the link leaves the pair as the
// host holds it, until one of them moves again.
TEST(SessionStore, LinkedSwitchesLeaveAPairTheHostHoldsApart) {
    VantrelProcessor processor;
    processor.timerCallback();
    float leader = 5.0f;
    auto hostSends = [&] {
        processor.setParameterPlain("switch1", leader);
        processor.setParameterPlain("switch2", 3.0f);
    };
    hostSends();
    processor.timerCallback();
    EXPECT_EQ(plain(processor, "switch2"), 5.0f) << "the link follows the host's move once";
    for (int tick = 0; tick < 5; ++tick) {
        hostSends();
        processor.timerCallback();
        EXPECT_EQ(plain(processor, "switch1"), 5.0f);
        EXPECT_EQ(plain(processor, "switch2"), 3.0f);
    }
    leader = 6.0f;
    hostSends();
    processor.timerCallback();
    EXPECT_EQ(plain(processor, "switch2"), 6.0f) << "a new move is followed again";
    hostSends();
    processor.timerCallback();
    EXPECT_EQ(plain(processor, "switch1"), 6.0f);
    EXPECT_EQ(plain(processor, "switch2"), 3.0f);
}

// The host's answer to the link's write may come some ticks later (it goes
// through the host's queues and blocks): a tick that sees the pair agreeing
// in between still takes the answer for the host holding it. Once the host
// has had its time and blocks, a user's later move back is a move.
TEST(SessionStore, LinkedSwitchesWaitForTheHostsAnswer) {
    VantrelProcessor processor;
    processor.timerCallback();
    processor.setParameterPlain("switch1", 5.0f);
    processor.timerCallback();
    ASSERT_EQ(plain(processor, "switch2"), 5.0f);
    processor.timerCallback();  // the host has not answered yet
    processor.processedBlocks += 3;
    processor.setParameterPlain("switch2", 3.0f);  // its answer
    processor.timerCallback();
    EXPECT_EQ(plain(processor, "switch1"), 5.0f) << "the host's answer was taken for the user's move";

    VantrelProcessor accepting;  // a host that keeps the link's write
    accepting.timerCallback();
    accepting.setParameterPlain("switch1", 5.0f);
    accepting.timerCallback();
    ASSERT_EQ(plain(accepting, "switch2"), 5.0f);
    for (int tick = 0; tick < 8; ++tick) {
        accepting.processedBlocks += 1;
        accepting.timerCallback();
    }
    accepting.setParameterPlain("switch2", 3.0f);  // the user turns the follower back
    accepting.timerCallback();
    EXPECT_EQ(plain(accepting, "switch1"), 3.0f) << "a late move back was taken for the host's answer";
}

// The series change the circuit in series mode only.
TEST(SessionStore, SeriesChoiceRebuildsOnlyWhenChanged) {
    VantrelProcessor processor;
    const int generation = processor.editGeneration.load();
    processor.setSeriesChoice(vntl::SeriesChoice{});
    EXPECT_EQ(processor.editGeneration.load(), generation);
    vntl::SeriesChoice e96;
    e96.resistors = vntl::PreferredSeries::E96;
    processor.setSeriesChoice(e96);
    EXPECT_EQ(processor.editGeneration.load(), generation) << "series mode off";

    ASSERT_TRUE(processor.applySetupEdit(edits::seriesModeEdit(true)));
    const int inSeriesMode = processor.editGeneration.load();
    processor.setSeriesChoice(vntl::SeriesChoice{});
    EXPECT_EQ(processor.editGeneration.load(), inSeriesMode + 1);
    EXPECT_EQ(processor.appliedGeneration.load(), inSeriesMode + 1);
}

}  // namespace
