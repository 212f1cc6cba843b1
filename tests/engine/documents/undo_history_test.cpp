/*
 * Checks UndoHistory, which keeps past and undone states on two stacks. The caller records the
 * state as it stands before an edit; undo and redo then swap the live setup and stored settings
 * with the newest entry of the matching stack, and return false without changing anything when
 * that stack is empty. Knobs and switches stay where the user last put them.
 */
#include "engine/documents/undo_history.h"

#include "tests/engine/documents/document_test_schematics.h"

#include <gtest/gtest.h>

namespace vntl {
namespace {

using fixtures::expectSameSetup;
using fixtures::workbench;

// A step whose identity shows in the first value and in the snapshot names.
struct State {
    vntl::Setup setup;
    std::vector<StoredSetting> stored;
};

// For n = 5 the first value is 1005 and the snapshot is named "step 5", so a test can tell which
// step it was given.
State numbered(const Schematic& s, int n) {
    State state{defaultSetup(s), {}};
    state.setup.values[0] = 1000.0 + n;
    state.stored.push_back(StoredSetting{"step " + std::to_string(n), {}, {}, 0.0});
    return state;
}

TEST(UndoHistory, EmptyHistoryChangesNothing) {
    const auto s = workbench();
    UndoHistory history;
    auto state = numbered(s, 1);
    const auto before = state;
    EXPECT_FALSE(history.undo(state.setup, state.stored));
    EXPECT_FALSE(history.redo(state.setup, state.stored));
    expectSameSetup(state.setup, before.setup);
    EXPECT_EQ(state.stored.size(), 1u);
}

TEST(UndoHistory, KeepsTheNewestHundredSteps) {
    const auto s = workbench();
    UndoHistory history;
    for (int n = 0; n < 105; ++n) {
        const auto step = numbered(s, n);
        history.record(step.setup, step.stored);
    }
    // Steps 0 to 104 were recorded and the limit is 100, so 0 to 4 are gone. The live state, 105,
    // was never recorded; the first undo saves it for redo, which is why the last redo below ends
    // on 1105.
    auto state = numbered(s, 105);
    for (int n = 104; n >= 5; --n) {
        ASSERT_TRUE(history.undo(state.setup, state.stored)) << n;
        EXPECT_EQ(state.setup.values[0], 1000.0 + n);
        EXPECT_EQ(state.stored[0].name, "step " + std::to_string(n));
    }
    EXPECT_FALSE(history.undo(state.setup, state.stored));
    // By now the steps have all moved to the redo stack, and moving them neither adds nor loses
    // any.
    EXPECT_EQ(history.undoStack.size() + history.redoStack.size(), UndoHistory::maxSteps);

    // All the way forward again, back to the state before the first undo.
    for (int n = 0; n < 100; ++n) ASSERT_TRUE(history.redo(state.setup, state.stored));
    EXPECT_FALSE(history.redo(state.setup, state.stored));
    EXPECT_EQ(state.setup.values[0], 1105.0);
    EXPECT_EQ(state.stored[0].name, "step 105");
}

TEST(UndoHistory, RecordingDiscardsRedo) {
    const auto s = workbench();
    UndoHistory history;
    auto state = numbered(s, 1);
    history.record(state.setup, state.stored);
    state = numbered(s, 2);
    ASSERT_TRUE(history.undo(state.setup, state.stored));
    history.record(state.setup, state.stored);
    EXPECT_FALSE(history.redo(state.setup, state.stored));
    EXPECT_TRUE(history.redoStack.empty());
}

TEST(UndoHistory, NeverMovesKnobsOrSwitches) {
    const auto s = workbench();
    UndoHistory history;
    State before = numbered(s, 1);
    history.record(before.setup, before.stored);

    // The edit: every circuit field changes, the snapshots too; meanwhile
    // the knobs and switches move.
    State after{fixtures::RecordMaker(108).setup(s), {}};
    // Set by hand so that these fields surely differ from the recorded state, whatever the
    // generator produced.
    after.setup.values[0] = 2200.0;
    after.setup.refs[0] = "R99";
    after.setup.knobs[0] = 0.9;
    after.setup.switches[0] = 3;
    const State edited = after;

    ASSERT_TRUE(history.undo(after.setup, after.stored));
    // Everything comes from the recorded state except the knobs and switches, which keep their
    // positions from after the edit.
    auto expected = before.setup;
    expected.knobs = edited.setup.knobs;
    expected.switches = edited.setup.switches;
    expectSameSetup(after.setup, expected);
    EXPECT_EQ(after.stored.size(), 1u);

    after.setup.knobs[0] = 0.1;  // moved again before the redo
    ASSERT_TRUE(history.redo(after.setup, after.stored));
    expected = edited.setup;
    // The redo brings back the edited circuit but not its knob position of 0.9; the knob stays at
    // 0.1, where it was moved in between.
    expected.knobs[0] = 0.1;
    expectSameSetup(after.setup, expected);
    EXPECT_TRUE(after.stored.empty());
}

}  // namespace
}  // namespace vntl
