#include "engine/documents/undo_history.h"

#include "engine/model/edit_operations.h"

#include <utility>

namespace vntl {

namespace {

// Moves the newest step of `from` into the given state, leaving the state as
// it was at the back of `to`.
bool step(std::deque<UndoSnapshot>& from, std::deque<UndoSnapshot>& to, Setup& setup,
          std::vector<StoredSetting>& stored) {
    if (from.empty()) return false;
    to.push_back(UndoSnapshot{setup, stored});
    UndoSnapshot taken = std::move(from.back());
    from.pop_back();
    copyCircuitEdits(taken.setup, setup);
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
