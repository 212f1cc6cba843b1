#pragma once

// What the editor's tests read of the processor behind a window, each under
// the processor's lock as the editor itself would read it.

#include "plugin/VantrelProcessor.h"

namespace test {

// A preview is being heard: rebuilds use the audition Setup.
inline bool auditioning(VantrelProcessor& processor) {
    const juce::ScopedLock held(processor.lock);
    return processor.auditionActive;
}

// The current schematic's current memory has an edit to undo.
inline bool canUndo(VantrelProcessor& processor) {
    const juce::ScopedLock held(processor.lock);
    const auto found = processor.histories.find(processor.schematic->id);
    return found != processor.histories.end() &&
           !found->second[static_cast<size_t>(processor.currentMemory)].undoStack.empty();
}

}  // namespace test
