#include "engine/undo_history.h"

#include <utility>

namespace vntl {

namespace {

// Every field of the edit state but the knob rotations and switch positions.
void copyEdits(const Setup& from, Setup& to) {
    if (&from == &to) return;
    to.values = from.values;
    to.dcr = from.dcr;
    to.tapers = from.tapers;
    to.openWires = from.openWires;
    to.disabled = from.disabled;
    to.linkStates = from.linkStates;
    to.source = from.source;
    to.load = from.load;
    to.seriesMode = from.seriesMode;
    to.refs = from.refs;
}

// Moves the newest step of `from` into the given state, leaving the state as
// it was at the back of `to`.
bool step(std::deque<UndoSnapshot>& from, std::deque<UndoSnapshot>& to, Setup& setup,
          std::vector<StoredSetting>& stored) {
    if (from.empty()) return false;
    to.push_back(UndoSnapshot{setup, stored});
    UndoSnapshot taken = std::move(from.back());
    from.pop_back();
    copyEdits(taken.setup, setup);
    stored = std::move(taken.storedSettings);
    return true;
}

}  // namespace

void UndoHistory::record(const Setup& current, const std::vector<StoredSetting>& stored) {
    undoStack.push_back(UndoSnapshot{current, stored});
    while (undoStack.size() > maxSteps) undoStack.pop_front();
    std::deque<UndoSnapshot>().swap(redoStack);
}

bool UndoHistory::undo(Setup& setup, std::vector<StoredSetting>& stored) {
    return step(undoStack, redoStack, setup, stored);
}

bool UndoHistory::redo(Setup& setup, std::vector<StoredSetting>& stored) {
    return step(redoStack, undoStack, setup, stored);
}

}  // namespace vntl
