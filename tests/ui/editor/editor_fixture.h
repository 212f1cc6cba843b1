#pragma once

// A processor with its editor, as a host opens them, for the tests of what
// the editor does on the user's behalf. The settings file lives in the test
// program's private HOME and is removed around each test; no message loop
// runs the editor's timer.

#include "tests/ui/ui_test_support.h"
#include "ui/editor/VantrelEditor.h"

#include <memory>

class EditorFixture : public UiTest {
protected:
    void SetUp() override {
        ui::Prefs::filePath().deleteFile();
        editor = std::make_unique<VantrelEditor>(processor);
    }
    void TearDown() override {
        editor.reset();
        ui::Prefs::filePath().deleteFile();
        UiTest::TearDown();
    }

    // Steps in the undo history of the current schematic and memory.
    size_t undoSteps() {
        const juce::ScopedLock held(processor.lock);
        return processor.histories[processor.schematic->id][static_cast<size_t>(processor.currentMemory)]
            .undoStack.size();
    }

    VantrelProcessor processor;
    std::unique_ptr<VantrelEditor> editor;
};
