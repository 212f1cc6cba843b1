#include "engine/model/edit_operations.h"
#include "tests/engine/dsp/filter_engine_access.h"
#include "tests/ui/editor/editor_fixture.h"

#include <algorithm>
#include <functional>
#include <vector>

namespace {

class EditorCallbacks : public EditorFixture {
protected:
    std::vector<std::string> snapshotNames() {
        std::vector<std::string> names;
        for (const auto& s : editor->copyStoredSettings()) names.push_back(s.name);
        return names;
    }

    float parameter(const juce::String& id) { return processor.parameters.getRawParameterValue(id)->load(); }

    // A snapshot list as names and first knobs, enough to tell lists apart.
    static std::vector<std::string> described(const std::vector<vntl::StoredSetting>& list) {
        std::vector<std::string> texts;
        for (const auto& s : list) texts.push_back(s.name + " " + std::to_string(s.knobs[0]));
        return texts;
    }
};

// The response panel keeps at least 160 pixels, and so does the schematic
// panel while the shared height allows both.
TEST_F(EditorCallbacks, SplitterKeepsBothPanelsAtLeast160PixelsHigh) {
    struct Case {
        float freeHeight, gripY, share;
    };
    const Case cases[] = {
        {312.0f, 100.0f + 6.0f + 100.0f, 140.0f / 300.0f},  // shared 300: below 160 gives 160
        {312.0f, 100.0f + 6.0f + 200.0f, 160.0f / 300.0f},  // any other place gives 140
        {612.0f, 100.0f, 440.0f / 600.0f},                  // dragged to the very top
        {612.0f, 100.0f + 6.0f + 300.0f, 0.5f},
        {612.0f, 2000.0f, 160.0f / 600.0f},
    };
    for (const auto& c : cases) {
        editor->layout.freeHeight = c.freeHeight;
        editor->layout.panelsTop = 100.0f;
        editor->splitterDragged(c.gripY);
        EXPECT_NEAR(editor->prefs.schematicShare, c.share, 1e-6f) << c.freeHeight << " " << c.gripY;
    }
    EXPECT_FALSE(editor->settingsDirty);  // marked once, when the drag ends
    editor->splitterDragEnded();
    EXPECT_TRUE(editor->settingsDirty);

    editor->layout.freeHeight = 12.0f;  // no height to share
    const float share = editor->prefs.schematicShare;
    editor->splitterDragged(300.0f);
    EXPECT_EQ(editor->prefs.schematicShare, share);
}

TEST_F(EditorCallbacks, CurveLayersGoToTheSettingsAndRecomputeTheCurve) {
    editor->curveDisplayChanged({false, false, true, 18, false});
    EXPECT_FALSE(editor->prefs.curve);
    EXPECT_FALSE(editor->prefs.reference);
    EXPECT_TRUE(editor->prefs.phase);
    EXPECT_EQ(editor->prefs.scaleDb, 18);
    EXPECT_FALSE(editor->prefs.other);
    EXPECT_TRUE(editor->curveSignature.isEmpty());
    EXPECT_TRUE(editor->settingsDirty);
}

// The snapshots panel lives in the controls area: opening it shows both.
TEST_F(EditorCallbacks, SnapshotsToggleShowsTheControlsWithIt) {
    editor->toggleView(0);
    ASSERT_FALSE(editor->prefs.showControls);
    editor->topBar.onToggleStored();
    EXPECT_TRUE(editor->prefs.showStored);
    EXPECT_TRUE(editor->prefs.showControls);
    EXPECT_TRUE(editor->storedView.isVisible());
    editor->topBar.onToggleStored();
    EXPECT_FALSE(editor->prefs.showStored);
    EXPECT_TRUE(editor->prefs.showControls);
    EXPECT_FALSE(editor->storedView.isVisible());
}

// Default names take the first free number; a deletion selects the entry
// that took the deleted one's place.
TEST_F(EditorCallbacks, SnapshotsGetFreeNumbersAndDeletionsKeepASelection) {
    for (int i = 0; i < 3; ++i) editor->storedView.onAdd();
    EXPECT_EQ(editor->storedView.renameRow, 2);  // the new entry opens for renaming
    editor->storedView.finishRename(false);
    editor->storedView.onDelete(1);
    EXPECT_EQ(editor->storedView.selectedRow, 1);
    editor->storedView.onAdd();
    editor->storedView.finishRename(false);
    EXPECT_EQ(snapshotNames(), (std::vector<std::string>{"Réglage 1", "Réglage 3", "Réglage 2"}));
    EXPECT_EQ(undoSteps(), 5u);

    editor->storedView.onDelete(2);
    EXPECT_EQ(editor->storedView.selectedRow, 1);  // the new last one
    editor->storedView.onDelete(0);
    editor->storedView.onDelete(0);
    EXPECT_EQ(editor->storedView.selectedRow, -1);
    editor->storedView.onDelete(0);  // nothing left: refused, not recorded
    EXPECT_EQ(undoSteps(), 8u);
}

// A language whose default name has no number gives every new snapshot the
// same name, instead of searching for a free one for ever.
TEST_F(EditorCallbacks, ADefaultNameWithoutNumberStillAddsSnapshots) {
    ASSERT_TRUE(TextCatalog::instance().loadLanguageFile(
        R"({"code": "xq", "language": "Test", "strings": {"stored.defaultName": "Snapshot"}})"));
    TextCatalog::instance().setLanguage("xq");
    editor->storedView.onAdd();
    editor->storedView.onAdd();
    EXPECT_EQ(snapshotNames(), (std::vector<std::string>{"Snapshot", "Snapshot"}));
}

TEST_F(EditorCallbacks, RenameAndUpdateAreUndoableWhenTheyChangeSomething) {
    editor->storedView.onAdd();
    const size_t steps = undoSteps();
    editor->storedView.onRename(0, juce::String::fromUTF8("Réglage 1"));
    EXPECT_EQ(undoSteps(), steps);
    editor->storedView.onRename(0, "Voix");
    EXPECT_EQ(snapshotNames(), std::vector<std::string>{"Voix"});
    EXPECT_EQ(undoSteps(), steps + 1);

    processor.setParameterPlain("knob1", 0.9f);
    editor->storedView.onUpdate(0);
    const auto updated = editor->copyStoredSettings().at(0);
    EXPECT_EQ(updated.name, "Voix");
    EXPECT_NEAR(updated.knobs[0], 0.9, 1e-6);
    editor->storedView.onMove(0, 1);  // outside the list: refused
    EXPECT_EQ(undoSteps(), steps + 2);
}

// A recall sets the parameters the schematic binds, within their ranges,
// without an undo entry and without the link follow-up taking it for a move.
TEST_F(EditorCallbacks, RecallBringsStoredPositionsWithinEachSwitch) {
    const auto schematic = processor.currentSchematic();
    vntl::StoredSetting stored;
    stored.name = "extrêmes";
    stored.knobs = {1.7, -0.5, 0.25, 0.5, 0.75, 1.0};
    stored.switches = {99, 0, -3, 2, 12};
    stored.gain = 99.0;
    processor.applyStoredSettingsEdit([&](std::vector<vntl::StoredSetting>& list) {
        list.push_back(stored);
        return true;
    });
    const auto setup = processor.copySetup();
    const size_t steps = undoSteps();

    editor->storedView.onRecall(0);
    for (const auto& control : schematic->controls) {
        const auto slot = static_cast<size_t>(control.slot);
        if (control.isSwitch) {
            const int expected = std::clamp(stored.switches[slot], 1, control.positionCount);
            EXPECT_EQ(parameter(VantrelProcessor::switchParameterId(control.slot)), expected) << control.parameter;
            EXPECT_EQ(processor.lastSwitchPositions[slot].load(), expected) << control.parameter;
        } else {
            EXPECT_FLOAT_EQ(parameter(VantrelProcessor::knobParameterId(control.slot)),
                            static_cast<float>(std::clamp(stored.knobs[slot], 0.0, 1.0)))
                << control.parameter;
        }
    }
    EXPECT_EQ(parameter("gain"), 48.0f);
    EXPECT_EQ(undoSteps(), steps);
    EXPECT_TRUE(vntl::sameEdits(processor.copySetup(), setup));

    editor->storedView.onRecall(5);  // outside the list: nothing moves
    EXPECT_EQ(parameter("gain"), 48.0f);
}

// A recall whose switches leave the circuit as it plays starts no model: its
// knobs and gain reach the circuit playing at once, as the host's do. One
// whose switches make another circuit builds it at once, the recalled knobs
// and gain with it. Before, every recall advanced the edit generation: the
// same circuit was built again at the timer's next tick, and the knobs and
// gain, the host's automation too, waited for it.
TEST_F(EditorCallbacks, ARecallStartsAModelOnlyForAnotherCircuit) {
    vntl::FilterEngineInspector inspect{processor.engine};
    processor.prepareToPlay(48000.0, 512);
    juce::AudioBuffer<float> block(2, 512);
    juce::MidiBuffer midi;
    const auto playing = vntl::makeStoredSetting(processor.currentMontage(), "joué");
    const auto& controls = processor.currentSchematic()->controls;
    const auto aSwitch = std::find_if(controls.begin(), controls.end(), [](const auto& c) { return c.isSwitch; });
    ASSERT_NE(aSwitch, controls.end());
    const int slot = aSwitch->slot;
    struct Case {
        const char* name;
        int switchPosition;
        bool newCircuit;
    };
    const Case cases[] = {
        {"the switches as they play", playing.switches[static_cast<size_t>(slot)], false},
        {"a switch on another position", playing.switches[static_cast<size_t>(slot)] % 2 + 1, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        processor.applyStoredSettingsEdit([&](std::vector<vntl::StoredSetting>& list) {
            list.assign(1, playing);
            list[0].knobs[0] = 0.15 + (playing.knobs[0] > 0.5 ? 0.0 : 0.5);
            list[0].gain = 4.0;
            list[0].switches[static_cast<size_t>(slot)] = c.switchPosition;
            return true;
        });
        block.clear();
        processor.processBlock(block, midi);
        ASSERT_FALSE(inspect.hasPending());
        const int generation = processor.editGeneration.load();
        ASSERT_EQ(processor.appliedGeneration.load(), generation);

        editor->storedView.onRecall(0);
        EXPECT_EQ(processor.editGeneration.load(), generation + (c.newCircuit ? 1 : 0));
        EXPECT_EQ(processor.appliedGeneration.load(), processor.editGeneration.load()) << "nothing waits";
        EXPECT_EQ(inspect.hasPending(), c.newCircuit) << "a model published";
        EXPECT_FALSE(processor.needsRebuild());
        const auto recalled = editor->copyStoredSettings().at(0);
        EXPECT_NEAR(processor.engine.knobTarget[0].load(), recalled.knobs[0], 1e-6);
        EXPECT_NEAR(processor.engine.gainDb.load(), 4.0, 1e-6);
        processor.timerCallback();
        EXPECT_EQ(processor.editGeneration.load(), generation + (c.newCircuit ? 1 : 0)) << "the timer builds nothing";
    }
}

TEST_F(EditorCallbacks, DrawingEditsAreUndoableAndRefreshAtOnce) {
    const auto schematic = processor.currentSchematic();
    const int wire = schematic->wireIndex("w-mid");
    const bool open = vntl::defaultSetup(*schematic).openWires.at(static_cast<size_t>(wire));
    editor->schematicView.onWireClicked(wire);
    EXPECT_EQ(processor.copySetup().openWires.at(static_cast<size_t>(wire)), !open);
    EXPECT_TRUE(editor->schematicView.canUndo);
    editor->schematicView.onUndo();
    EXPECT_EQ(processor.copySetup().openWires.at(static_cast<size_t>(wire)), open);
    EXPECT_TRUE(editor->schematicView.canRedo);
    editor->schematicView.onRedo();
    EXPECT_EQ(processor.copySetup().openWires.at(static_cast<size_t>(wire)), !open);

    editor->schematicView.onModeChanged(true);
    EXPECT_TRUE(processor.copySetup().seriesMode);

    // Every position of the first switch but its last: the last one stays.
    const auto& control = schematic->controls.at(static_cast<size_t>(schematic->controlForSwitchSlot(0)));
    for (int position = 1; position < control.positionCount; ++position)
        editor->schematicView.onSwitchPositionClicked(0, position);
    const size_t steps = undoSteps();
    editor->schematicView.onSwitchPositionClicked(0, control.positionCount);
    editor->schematicView.onSwitchPositionClicked(0, control.positionCount + 1);
    EXPECT_EQ(undoSteps(), steps);
    EXPECT_EQ(vntl::effectiveSwitchPosition(*schematic, processor.copySetup(), 0), control.positionCount);
}

// A snapshot's name being typed is committed by any press outside its field,
// before what is pressed acts; a press in the field leaves it open.
TEST_F(EditorCallbacks, APressOutsideTheNameFieldCommitsTheName) {
    auto& stored = editor->storedView;
    stored.onAdd();
    stored.onAdd();
    ASSERT_EQ(stored.renameRow, 1);
    stored.nameEditor.setText("Voix", juce::dontSendNotification);
    editor->outsideClicks.mouseDown(mouseAt(stored.nameEditor, {5.0f, 5.0f}));
    EXPECT_EQ(stored.renameRow, 1);
    editor->outsideClicks.mouseDown(mouseAt(stored, stored.rowBounds(0).getCentre()));
    EXPECT_EQ(stored.renameRow, -1);
    EXPECT_EQ(snapshotNames(), (std::vector<std::string>{"Réglage 1", "Voix"}));
}

// The host switches memory or schematic between two passes: an action the
// user took on the views meanwhile named what they showed, so it changes
// nothing, and the views catch up at once. A snapshot's name being typed
// ends with the list it was typed in.
TEST_F(EditorCallbacks, ActionsOnAnOutdatedViewChangeNothingAndCatchUp) {
    auto& view = editor->schematicView;
    auto& stored = editor->storedView;
    const auto schematic = processor.currentSchematic();
    const int wire = schematic->wireIndex("w-mid");
    const struct {
        const char* what;
        std::function<void()> act;
    } actions[] = {
        {"wire", [&] { view.onWireClicked(wire); }},
        {"switch position", [&] { view.onSwitchPositionClicked(0, 1); }},
        {"series mode", [&] { view.onModeChanged(true); }},
        {"undo", [&] { view.onUndo(); }},
        {"Ctrl+Z", [&] { editor->keyPressed(juce::KeyPress('z', juce::ModifierKeys::commandModifier, 0)); }},
        {"part",
         [&] {
             view.onComponentClicked(schematic->componentIndex("r1"), {10, 40, 30, 12});
         }},
        {"title-block cell",
         [&] {
             view.onTitleBlockFieldClicked(0, {10, 40, 30, 12});
         }},
        {"snapshot added", [&] { stored.onAdd(); }},
        {"snapshot renamed", [&] { stored.onRename(0, "Voix"); }},
        {"snapshot updated", [&] { stored.onUpdate(0); }},
        {"snapshot deleted", [&] { stored.onDelete(0); }},
        {"snapshot moved", [&] { stored.onMove(0, 1); }},
        {"snapshot recalled", [&] { stored.onRecall(1); }},
    };
    // Each memory holds two snapshots and one edit to undo.
    for (const int memory : {1, 0}) {
        processor.selectMemory(memory);
        editor->refreshFromProcessor();
        processor.setParameterPlain("knob1", 0.25f * static_cast<float>(memory + 1));
        stored.onAdd();
        stored.onAdd();
        stored.finishRename(false);
        view.onWireClicked(schematic->wireIndex("w-high"));
    }
    const auto setupA = processor.copySetup();
    const auto snapshotsA = described(editor->copyStoredSettings());
    processor.selectMemory(1);
    const auto setupB = processor.copySetup();
    const auto snapshotsB = described(editor->copyStoredSettings());
    const float knobB = parameter("knob1");

    for (const auto& action : actions) {
        processor.selectMemory(0);
        editor->refreshFromProcessor();
        processor.selectMemory(1);  // by the host: A still shows
        const size_t steps = undoSteps();
        action.act();
        EXPECT_TRUE(vntl::sameEdits(processor.copySetup(), setupB)) << action.what;
        EXPECT_EQ(described(editor->copyStoredSettings()), snapshotsB) << action.what;
        EXPECT_EQ(parameter("knob1"), knobB) << action.what;
        EXPECT_EQ(undoSteps(), steps) << action.what;
        EXPECT_FALSE(editor->valueBubble.isVisible() || editor->textBubble.isVisible()) << action.what;
        EXPECT_EQ(editor->shownMemory, 1) << action.what;
        EXPECT_EQ(described(stored.rows), snapshotsB) << action.what;
    }
    processor.selectMemory(0);
    EXPECT_TRUE(vntl::sameEdits(processor.copySetup(), setupA));
    EXPECT_EQ(described(editor->copyStoredSettings()), snapshotsA);

    editor->refreshFromProcessor();
    stored.beginRename(1);
    stored.nameEditor.setText("Voix", juce::dontSendNotification);
    processor.selectMemory(1);
    editor->refreshFromProcessor();
    EXPECT_EQ(stored.renameRow, -1);
    EXPECT_EQ(described(editor->copyStoredSettings()), snapshotsB);
    processor.selectMemory(0);
    EXPECT_EQ(described(editor->copyStoredSettings()), snapshotsA);
}

// The drawing's zoom and pan go to the session of the schematic shown, and
// are no edit.
TEST_F(EditorCallbacks, DrawingViewIsKeptInTheSessionOnly) {
    editor->toggleView(2);
    editor->refreshFromProcessor();
    const int generation = processor.editGeneration.load();
    editor->schematicView.onViewChanged({1.5, 3.0, -2.0});
    const juce::ScopedLock held(processor.lock);
    const auto& view = processor.sessions.sessions.at(processor.schematic->id).view;
    EXPECT_EQ(view.zoom, 1.5);
    EXPECT_EQ(view.y, -2.0);
    EXPECT_EQ(processor.editGeneration.load(), generation);
}

TEST_F(EditorCallbacks, PreferencesApplyScaleTheWindowAndReachTheProcessor) {
    ASSERT_EQ(editor->getWidth(), 1280);
    editor->showPreferencesPanel();
    auto changed = editor->preferencesView.prefs;
    changed.zoom = 150;
    changed.resistors = 96;
    changed.palette = 1;
    editor->preferencesView.onApply(changed);
    EXPECT_EQ(editor->getWidth(), 1920);
    EXPECT_EQ(editor->getHeight(), 1200);
    EXPECT_EQ(editor->preferencesView.getBounds(), editor->content.getLocalBounds());
    EXPECT_EQ(currentPaletteIndex.load(), 1);
    // The open panel's fields take the new palette too.
    EXPECT_EQ(editor->preferencesView.authorField.findColour(juce::TextEditor::backgroundColourId),
              paletteFor(1, currentMemorySlot.load()).panel);
    EXPECT_EQ(processor.seriesChoice.resistors, vntl::PreferredSeries::E96);

    // The window resized by the host meanwhile: the panel's older size is not taken.
    editor->setSize(2000, 1250);
    changed.language = "en";
    editor->preferencesView.onApply(changed);
    EXPECT_EQ(editor->getWidth(), 2000);
    EXPECT_EQ(editor->prefs.width, 2000);
    EXPECT_EQ(processor.libraryLanguage, "en");
    EXPECT_EQ(editor->sectionList.at(0).name, "Low");
    EXPECT_EQ(processor.parameterDisplayName("knob1"), "BOOST Low");
    EXPECT_EQ(processor.parameterDisplayName("gain"), "Output gain");

    // Written on the 31st tick after the last change.
    for (int i = 0; i < 31; ++i) editor->timerCallback();
    const auto saved = ui::Prefs::load();
    EXPECT_EQ(saved.language, "en");
    EXPECT_EQ(saved.zoom, 150);
    EXPECT_EQ(saved.resistors, 96);
}

// Sections rebuilt after a language change go below whatever is open, which
// keeps the clicks over it.
TEST_F(EditorCallbacks, OpenPanelsAndBubblesStayInFrontOfRebuiltSections) {
    struct Case {
        const char* name;
        std::function<juce::Component&()> open;
    };
    const Case cases[] = {
        {"preferences",
         [&]() -> juce::Component& {
             editor->showPreferencesPanel();
             return editor->preferencesView;
         }},
        {"about",
         [&]() -> juce::Component& {
             editor->showAboutPanel();
             return editor->aboutView;
         }},
        {"text bubble",
         [&]() -> juce::Component& {
             editor->toggleView(2);
             editor->refreshFromProcessor();
             editor->openTextBubble(0, {20.0f, 40.0f, 100.0f, 20.0f});
             return editor->textBubble;
         }},
    };
    const char* languages[] = {"en", "fr", "en"};
    int turn = 0;
    for (const auto& c : cases) {
        auto& open = c.open();
        const auto before = editor->sections[0]->getName();
        if (&open == &editor->preferencesView) {
            // The language chip clicked on the panel itself.
            auto prefs = editor->preferencesView.prefs;
            prefs.language = languages[turn];
            editor->preferencesView.onApply(prefs);
        } else {
            TextCatalog::instance().setLanguage(languages[turn]);
            editor->refreshFromProcessor();
        }
        ++turn;
        ASSERT_NE(editor->sections[0]->getName(), before) << c.name;  // rebuilt
        for (auto* section : editor->sections)
            EXPECT_LT(editor->content.getIndexOfChildComponent(section),
                      editor->content.getIndexOfChildComponent(&open))
                << c.name;
        const auto inside = open.getBounds().getCentre();
        auto* hit = editor->content.getComponentAt(inside);
        EXPECT_TRUE(hit == &open || open.isParentOf(hit)) << c.name;
        open.setVisible(false);
    }
}

}  // namespace

// A detail typed in the preferences reaches the title block's empty field
// when the window closes with the panel open; closing the panel without
// changing a detail fills nothing the user emptied.
TEST_F(EditorCallbacks, DetailsTypedReachTheTitleBlockWhenTheWindowCloses) {
    processor.prefillTitleBlock("", "Corvath", "");  // filled once before: the tick fills nothing more
    editor->showPreferencesPanel();
    auto typed = editor->prefs;
    typed.author = "Ada";
    editor->preferencesApplied(typed);
    editor.reset();
    EXPECT_EQ(processor.currentTitleBlock().author, "Ada");

    processor.setTitleBlockField(2, "");
    editor = std::make_unique<VantrelEditor>(processor);
    editor->prefs.author = "Ada";
    editor->showPreferencesPanel();
    editor->closePreferencesPanel();
    EXPECT_EQ(processor.currentTitleBlock().author, "");
}
