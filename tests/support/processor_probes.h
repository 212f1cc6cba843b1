#pragma once

// What the editor's tests read of the processor behind a window, each under
// the processor's lock as the editor itself would read it, and what the host
// is told.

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

// Counts the times the host is told the parameter names changed.
struct NameChanges : juce::AudioProcessorListener {
    void audioProcessorParameterChanged(juce::AudioProcessor*, int, float) override {}
    void audioProcessorChanged(juce::AudioProcessor*, const ChangeDetails& details) override {
        if (details.parameterInfoChanged) ++count;
    }
    int count = 0;
};

}  // namespace test
