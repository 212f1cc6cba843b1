#pragma once

// Undo and redo of one memory of one schematic. A step is the state before an
// edit: the Setup and the memory's snapshots. Restoring a step brings back the
// circuit edits and the snapshots but never the knob rotations and switch
// positions, so that undoing never moves the host's parameters.

#include "engine/documents/montage.h"
#include "engine/model/setup.h"

#include <deque>
#include <vector>

namespace vntl {

struct UndoSnapshot {
    Setup setup;
    std::vector<StoredSetting> storedSettings;
};

// No lock of its own: the processor calls it under its processor lock.
class UndoHistory {
public:
    // Bounds the memory a history can take; undo and redo only move steps
    // between the stacks, so together they never exceed it.
    static constexpr size_t maxSteps = 100;

    // The state just before an edit takes effect. Discards every redo step.
    void record(const Setup& current, const std::vector<StoredSetting>& stored);

    // False, nothing changed, when there is nothing to undo (redo). Otherwise
    // the given current state becomes the previous (next) one, except its
    // knob rotations and switch positions.
    bool undo(Setup& setup, std::vector<StoredSetting>& stored);
    bool redo(Setup& setup, std::vector<StoredSetting>& stored);

    std::deque<UndoSnapshot> undoStack;  // oldest at the front
    std::deque<UndoSnapshot> redoStack;  // newest at the back
};

}  // namespace vntl
