#include "ui/editor/VantrelEditor.h"

#include "engine/model/edit_operations.h"
#include "tests/support/processor_probes.h"
#include "tests/support/repaint_recorder.h"
#include "tests/ui/ui_test_support.h"
#include "ui/views/FrequencyWorker.h"

#include <cmath>

namespace {

// A processor with its editor, as a host opens it. The settings file lives in
// the test program's private HOME; each test starts without one. The timer is
// never run by a message loop here: tests call timerCallback themselves.
class EditorTest : public UiTest {
protected:
    void SetUp() override { ui::Prefs::filePath().deleteFile(); }
    void TearDown() override {
        ui::Prefs::filePath().deleteFile();
        UiTest::TearDown();
    }

    static void setParameter(VantrelProcessor& p, const char* id, float plain) {
        auto* parameter = p.parameters.getParameter(id);
        parameter->setValueNotifyingHost(parameter->convertTo0to1(plain));
    }

    static void tick(VantrelEditor& editor, int times = 1) {
        for (int i = 0; i < times; ++i) editor.timerCallback();
    }

    static juce::var savedSettings() { return juce::JSON::parse(ui::Prefs::filePath().loadFileAsString()); }

    VantrelProcessor processor;
};

TEST_F(EditorTest, OpensAtLeastAtTheMinimumSizeTimesTheZoom) {
    ui::Prefs asked;
    asked.width = 400;
    asked.height = 300;
    asked.zoom = 150;
    ASSERT_TRUE(asked.save());

    VantrelEditor editor(processor);
    EXPECT_EQ(editor.getWidth(), static_cast<int>(std::ceil(1.5f * editor.layout.minWidth)));
    EXPECT_EQ(editor.getHeight(), static_cast<int>(std::ceil(1.5f * editor.layout.minHeight)));
    // The content is the logical size, drawn at the zoom.
    EXPECT_EQ(editor.content.getWidth(), static_cast<int>(std::ceil(editor.getWidth() / 1.5f)));
    EXPECT_EQ(editor.content.getTransform().mat00, 1.5f);
}

TEST_F(EditorTest, AZoomedWindowBelowItsRealMinimumIsNeverStored) {
    ui::Prefs zoomed;
    zoomed.zoom = 150;
    ASSERT_TRUE(zoomed.save());
    VantrelEditor editor(processor);
    editor.setSize(1920, 1200);
    EXPECT_EQ(editor.prefs.width, 1920);

    // A host that imposes a size while the editor resizes itself: 1300 is
    // above the logical minimum (1024) but below it at 150 % (1536).
    editor.resizing = true;
    editor.setSize(1300, 1200);
    editor.resizing = false;
    EXPECT_EQ(editor.getWidth(), 1300);
    EXPECT_EQ(editor.prefs.width, 1920);
}

TEST_F(EditorTest, MetersRiseAtOnceAndFallByOneAndAHalfDecibelsPerTick) {
    VantrelEditor editor(processor);
    const float minus5 = std::pow(10.0f, -5.0f / 20.0f);
    struct Step {
        float peak;  // raised on both channels before the tick
        float shownDb;
    };
    const Step steps[] = {
        {0.0f, -101.5f},  // silence falls from the start level
        {1.0f, 0.0f},       {minus5, -1.5f}, {minus5, -3.0f}, {minus5, -4.5f},
        {minus5, -5.0f},    {minus5, -5.0f}, {2.0f, 6.0206f},  // a rise is shown at once, above 0 dB too
        {1.0e-6f, 4.5206f},                                    // at the silence threshold: still falling slowly
    };
    for (const auto& step : steps) {
        processor.peakLevels[0] = step.peak;
        processor.peakLevels[1] = step.peak;
        tick(editor);
        EXPECT_NEAR(editor.meterDb[0], step.shownDb, 1e-3f) << step.peak;
        EXPECT_NEAR(editor.topBar.meterDb[1], step.shownDb, 1e-3f) << step.peak;
        EXPECT_EQ(processor.peakLevels[0].load(), 0.0f);  // each peak is seen once
    }
    tick(editor, 100);
    EXPECT_EQ(editor.meterDb[0], -120.0f);

    // The clip flag is shown, not cleared; one output channel means one meter.
    processor.clipped = true;
    processor.releaseResources();
    juce::AudioProcessor::BusesLayout mono;
    mono.inputBuses.add(juce::AudioChannelSet::mono());
    mono.outputBuses.add(juce::AudioChannelSet::mono());
    ASSERT_TRUE(processor.setBusesLayout(mono));
    tick(editor);
    EXPECT_TRUE(editor.topBar.meterClip);
    EXPECT_TRUE(processor.clipped.load());
    EXPECT_FALSE(editor.topBar.meterStereo);
}

TEST_F(EditorTest, SettingsAreSavedOnTheThirtyFirstTickAfterTheLastChange) {
    const auto file = ui::Prefs::filePath();
    {
        VantrelEditor editor(processor);
        ASSERT_FALSE(file.exists());
        editor.setSize(1300, 810);  // a resize changes the settings
        tick(editor, 20);
        editor.setSize(1320, 820);  // still dragging: the wait starts again
        tick(editor, 30);
        EXPECT_FALSE(file.exists());
        tick(editor);
        ASSERT_TRUE(file.exists());
        EXPECT_EQ(static_cast<int>(savedSettings()["width"]), 1320);
        EXPECT_FALSE(editor.settingsDirty);

        editor.setSize(1340, 830);
        tick(editor, 5);
    }
    // Closed while still waiting: saved at once.
    EXPECT_EQ(static_cast<int>(savedSettings()["width"]), 1340);
}

// A settings file that cannot be read: the editor starts on the defaults,
// has it told, and never writes over the file, not even at close.
TEST_F(EditorTest, AnUnreadableSettingsFileIsNeverWrittenOver) {
    const auto file = ui::Prefs::filePath();
    const auto deep = juce::String::repeatedString("[", 60000);
    ASSERT_TRUE(file.getParentDirectory().createDirectory());
    ASSERT_TRUE(file.replaceWithText(deep));
    {
        VantrelProcessor second;  // reads the file too
        VantrelEditor editor(second);
        EXPECT_EQ(editor.prefs, ui::Prefs{});
        EXPECT_TRUE(editor.settingsNoticeDue) << "told once the window shows";
        editor.setSize(1300, 810);
        tick(editor, 40);
        EXPECT_FALSE(editor.settingsDirty);
        editor.setSize(1340, 830);
    }
    EXPECT_EQ(file.loadFileAsString(), deep);
}

TEST_F(EditorTest, ToggleViewOpensPanelsAtTheirRememberedHeights) {
    VantrelEditor editor(processor);
    ASSERT_EQ(editor.getHeight(), 800);
    ASSERT_FALSE(editor.prefs.showSchematic);

    editor.toggleView(2);  // first opening: 300 pixels and the gap
    EXPECT_TRUE(editor.prefs.showSchematic);
    EXPECT_EQ(editor.getHeight(), 800 + 312);
    EXPECT_FLOAT_EQ(editor.layout.schematic.getHeight(), 300.0f);
    EXPECT_TRUE(editor.schematicView.isVisible());
    EXPECT_TRUE(editor.splitter.isVisible());
    EXPECT_TRUE(editor.settingsDirty);

    // The user gives the schematic 400 pixels, closes it and opens it again.
    const float shared = editor.layout.response.getHeight() + editor.layout.schematic.getHeight();
    editor.prefs.schematicShare = 400.0f / shared;
    editor.layoutChildren();
    ASSERT_NEAR(editor.layout.schematic.getHeight(), 400.0f, 1e-3f);
    editor.toggleView(2);
    EXPECT_EQ(editor.getHeight(), 1112 - 412);
    EXPECT_NEAR(editor.rememberedHeights[2], 400.0f, 1e-3f);
    EXPECT_FALSE(editor.schematicView.isVisible());
    editor.toggleView(2);
    EXPECT_EQ(editor.getHeight(), 1112);
    EXPECT_NEAR(editor.layout.schematic.getHeight(), 400.0f, 1e-3f);

    // The last panel shown never closes.
    editor.toggleView(0);
    editor.toggleView(2);
    const int height = editor.getHeight();
    editor.toggleView(1);
    EXPECT_TRUE(editor.prefs.showResponse);
    EXPECT_EQ(editor.getHeight(), height);
    EXPECT_EQ(editor.viewBar.shown, (std::array<bool, 3>{false, true, false}));
}

// What an edit makes the editor redo: the curve, the drawing, a new request
// for the switch frequencies. Each is seen by what it overwrites.
TEST_F(EditorTest, AnEditRedoesExactlyWhatItChanged) {
    VantrelEditor editor(processor);
    editor.prefs.showSchematic = true;
    editor.layoutChildren();
    editor.refreshFromProcessor();
    const auto schematic = processor.currentSchematic();
    const int wire = schematic->wireIndex("w-mid");
    ASSERT_GE(wire, 0);

    struct Case {
        const char* edit;
        std::function<void()> apply;
        bool curve, drawing, frequencies;
    };
    const Case cases[] = {
        {"nothing", [] {}, false, false, false},
        {"knob turned", [&] { setParameter(processor, "knob4", 0.8f); }, true, false, false},
        {"gain", [&] { setParameter(processor, "gain", 6.0f); }, true, false, false},
        {"switch moved",
         [&] { setParameter(processor, "switch3", processor.currentSetup().switches[2] == 2 ? 3.0f : 2.0f); }, true,
         true, true},
        {"wire opened",
         [&] {
             processor.applySetupEdit(
                 [wire](const vntl::Schematic& s, vntl::Setup& setup) { return vntl::toggleWireOpen(s, setup, wire); });
         },
         true, true, true},
    };
    for (const auto& c : cases) {
        editor.curveView.magnitudes.assign(1, 1234.0);
        editor.schematicView.drawing = {};
        const int requests = editor.requestCounter;
        c.apply();
        editor.refreshFromProcessor();
        EXPECT_EQ(editor.curveView.magnitudes.size() > 1, c.curve) << c.edit;
        EXPECT_EQ(!editor.schematicView.drawing.items.empty(), c.drawing) << c.edit;
        EXPECT_EQ(editor.requestCounter != requests, c.frequencies) << c.edit;
    }
}

TEST_F(EditorTest, ColumnsShowTheEffectivePositionsLinksAndFrequencies) {
    VantrelEditor editor(processor);
    ui::FreqColumn* leader = nullptr;
    ui::FreqColumn* follower = nullptr;
    for (auto* section : editor.sections)
        for (auto* column : section->columns) {
            if (column->slot == 0) leader = column;
            if (column->slot == 1) follower = column;
        }
    ASSERT_NE(leader, nullptr);
    ASSERT_NE(follower, nullptr);
    ASSERT_EQ(editor.sections[0]->linkButtons.size(), 1u);

    // Linked: the follower stands where its leader does.
    setParameter(processor, "switch1", 3.0f);
    setParameter(processor, "switch2", 1.0f);
    editor.refreshFromProcessor();
    EXPECT_EQ(leader->currentPosition, 3);
    EXPECT_EQ(follower->currentPosition, 3);
    EXPECT_TRUE(editor.sections[0]->linkButtons[0]->linked);

    const auto schematic = processor.currentSchematic();
    processor.applySetupEdit([](const vntl::Schematic& s, vntl::Setup& setup) {
        vntl::setLinkState(s, setup, 0, false);
        return true;
    });
    editor.refreshFromProcessor();
    EXPECT_EQ(follower->currentPosition, 1);
    EXPECT_FALSE(editor.sections[0]->linkButtons[0]->linked);

    // The worker's answer to the newest request reaches the columns.
    for (int i = 0; i < 500 && follower->frequencies.empty(); ++i) {
        juce::Thread::sleep(10);
        editor.refreshFromProcessor();
    }
    const auto expected = computePositionFrequencies(
        *schematic, vntl::effectiveSetup(*schematic, processor.currentSetup(), processor.seriesChoice));
    EXPECT_EQ(follower->frequencies, expected.positions[1]);
    EXPECT_EQ(leader->frequencies, expected.positions[0]);
}

// An idle pass asks for no repaint at all: thirty times a second, the top
// bar and the sections painted again what they already showed. A change
// asks for what shows it, and painting that shows what a whole new paint
// shows (within the level the framework's clip edges may differ by).
TEST_F(EditorTest, AnIdlePassRepaintsNothingAndAChangeRepaintsWhatShowsIt) {
    VantrelEditor editor(processor);
    auto& recorder = RepaintRecorder::on(editor);
    auto shown = render(editor);
    // The repaints after opening, the worker's answers and the meters falling
    // to silence, painted as they come, until the worker has answered the
    // newest request and the meters rest at the floor.
    const auto settle = [&] {
        const auto deadline = juce::Time::getMillisecondCounterHiRes() + 30000.0;
        for (;;) {
            tick(editor);
            recorder.paintAsked(shown);
            if (editor.frequencyWorker.caughtUp() && editor.meterDb[0] <= -120.0f && editor.meterDb[1] <= -120.0f)
                return true;
            if (juce::Time::getMillisecondCounterHiRes() > deadline) return false;
            juce::Thread::sleep(2);
        }
    };
    ASSERT_TRUE(settle());
    tick(editor, 3);
    EXPECT_TRUE(recorder.asked().isEmpty()) << recorder.asked().getBounds().toString();

    const auto barArea = [&](juce::Rectangle<float> zone) {
        return editor.topBar.getBounds().getPosition() + zone.getSmallestIntegerContainer().getPosition();
    };
    setParameter(processor, "switch3", 2.0f);  // the host moves a switch
    tick(editor);
    EXPECT_TRUE(recorder.asked().intersects(editor.sections[1]->getBounds()));
    processor.setSourceLoad(600.0, 600.0);
    tick(editor);
    EXPECT_TRUE(recorder.asked().containsPoint(barArea(editor.topBar.layout.sourceLoad)));
    ASSERT_TRUE(settle());
    const auto whole = render(editor);
    for (int y = 0; y < whole.getHeight(); ++y)
        for (int x = 0; x < whole.getWidth(); ++x)
            ASSERT_TRUE(sameColour(shown.getPixelAt(x, y), whole.getPixelAt(x, y), 2)) << x << "," << y;
    tick(editor, 3);
    EXPECT_TRUE(recorder.asked().isEmpty());
}

// The drawing gets what the session keeps for its schematic (its view, its
// title block with the user's details filled in once) and the user's series.
TEST_F(EditorTest, TheDrawingShowsTheSessionOfItsSchematic) {
    ui::Prefs user;
    user.author = "Ada";
    user.resistors = 96;
    ASSERT_TRUE(user.save());
    {
        const juce::ScopedLock held(processor.lock);
        processor.sessions.sessions[processor.currentSchematic()->id].view = {1.5, 12.0, -4.0};
    }
    VantrelEditor editor(processor);
    EXPECT_EQ(editor.schematicView.view.zoom, 1.5);
    EXPECT_EQ(editor.schematicView.view.x, 12.0);
    EXPECT_EQ(editor.schematicView.titleBlock.author, "Ada");
    EXPECT_EQ(processor.currentTitleBlock().author, "Ada");
    EXPECT_EQ(editor.schematicView.producer, "Vantrel 1.0 (5.9.7)");
    EXPECT_EQ(editor.schematicView.resistorSeries, vntl::PreferredSeries::E96);

    // A schematic shown for the first time: fitted, nothing to undo.
    processor.selectSchematic("brique-cloche");
    editor.refreshFromProcessor();
    EXPECT_EQ(editor.schematicView.view.zoom, 0.0);
    EXPECT_FALSE(editor.schematicView.canUndo);
    EXPECT_FALSE(editor.schematicView.canRedo);
}

TEST_F(EditorTest, TwoWindowsOnDifferentMemoriesLeaveEachOtherAlone) {
    VantrelProcessor second;
    second.selectMemory(1);
    VantrelEditor first(processor), other(second);
    first.refreshFromProcessor();
    other.refreshFromProcessor();
    EXPECT_EQ(currentMemorySlot.load(), 1);  // the last window to change it

    // An idle pass in either window keeps its curve: nothing is re-applied.
    first.curveView.magnitudes.assign(1, 1234.0);
    other.curveView.magnitudes.assign(1, 1234.0);
    for (int i = 0; i < 3; ++i) {
        first.refreshFromProcessor();
        other.refreshFromProcessor();
    }
    EXPECT_EQ(first.curveView.magnitudes.size(), 1u);
    EXPECT_EQ(other.curveView.magnitudes.size(), 1u);
    EXPECT_EQ(currentMemorySlot.load(), 1);

    // A window whose own memory changes shows it.
    processor.selectMemory(1);
    processor.selectMemory(0);
    second.selectMemory(0);
    other.refreshFromProcessor();
    EXPECT_EQ(currentMemorySlot.load(), 0);
    EXPECT_EQ(other.seenMemory, 0);
}

// Opening a window applies the language and palette, and the memory's
// palette variant; the host hears of new parameter names once when the
// settings' language renames them, and not at all when no name changed,
// whichever memory the processor is on. Nor does typing in the
// preferences, which applies the settings at every keystroke.
TEST_F(EditorTest, OpeningAWindowTellsTheHostOfNewNamesOnlyWhenTheyChanged) {
    for (const char* language : {"fr", "en"}) {
        ui::Prefs settings;
        settings.language = language;
        ASSERT_TRUE(settings.save());
        for (const int memory : {0, 1}) {
            TextCatalog::instance().setLanguage("fr");
            VantrelProcessor shown;
            shown.selectMemory(memory);
            currentMemorySlot = 0;
            test::NameChanges changes;
            shown.addListener(&changes);
            {
                VantrelEditor editor(shown);
                editor.refreshFromProcessor();
                auto typed = editor.prefs;
                for (const char* author : {"A", "Ad", "Ada"}) {
                    typed.author = author;
                    editor.preferencesApplied(typed);
                }
                const int expected = juce::String(language) == "fr" ? 0 : 1;
                EXPECT_EQ(changes.count, expected) << language << ", memory " << memory;
                EXPECT_EQ(currentMemorySlot.load(), memory);
                EXPECT_EQ(editor.seenMemory, memory);
            }
            shown.removeListener(&changes);
        }
    }
}

TEST_F(EditorTest, TheFirstWindowIsAlreadyInTheSettingsLanguage) {
    ui::Prefs english;
    english.language = "en";
    ASSERT_TRUE(english.save());
    const auto french = processor.currentSchematic();
    {
        VantrelEditor editor(processor);
        EXPECT_EQ(processor.libraryLanguage, "en");
        EXPECT_NE(processor.currentSchematic(), french);
        EXPECT_EQ(processor.currentSchematic()->id, french->id);
        ASSERT_FALSE(editor.sectionList.empty());
        EXPECT_EQ(editor.sectionList[0].name, "Low");
        EXPECT_EQ(editor.sections[0]->title, "LOW");

        // Back to French: the schematics as read, the Setup untouched.
        const auto setup = processor.copySetup();
        TextCatalog::instance().setLanguage("fr");
        editor.refreshFromProcessor();
        EXPECT_EQ(processor.currentSchematic(), french);
        EXPECT_EQ(editor.sectionList[0].name, "Grave");
        EXPECT_TRUE(vntl::sameEdits(processor.copySetup(), setup));
    }
}

TEST_F(EditorTest, UndoAndRedoKeysAreTakenOthersPassedOn) {
    VantrelEditor editor(processor);
    const auto command = juce::ModifierKeys::commandModifier;
    const auto shift = juce::ModifierKeys::shiftModifier;
    const struct {
        juce::KeyPress key;
        bool used;
    } cases[] = {
        {juce::KeyPress('z', command, 0), true},
        {juce::KeyPress('Z', command, 0), true},
        {juce::KeyPress('y', command, 0), true},
        {juce::KeyPress('z', command | shift, 0), true},
        {juce::KeyPress('z', juce::ModifierKeys(), 0), false},
        {juce::KeyPress('a', command, 0), false},
    };
    for (const auto& c : cases) EXPECT_EQ(editor.keyPressed(c.key), c.used) << c.key.getTextDescription();

    const int wire = processor.currentSchematic()->wireIndex("w-mid");
    processor.applySetupEdit(
        [wire](const vntl::Schematic& s, vntl::Setup& setup) { return vntl::toggleWireOpen(s, setup, wire); });
    editor.refreshFromProcessor();
    ASSERT_TRUE(editor.schematicView.canUndo);
    editor.keyPressed(juce::KeyPress('z', command, 0));
    EXPECT_EQ(processor.copySetup().openWires, vntl::defaultSetup(*processor.currentSchematic()).openWires);
    EXPECT_TRUE(editor.schematicView.canRedo);  // refreshed at once
}

TEST_F(EditorTest, APressOutsideABubbleClosesItAndEndsItsPreview) {
    VantrelEditor editor(processor);
    int previewsEnded = 0;
    editor.valueBubble.onPreview = [&](const vntl::Setup* setup) { previewsEnded += setup == nullptr ? 1 : 0; };
    editor.valueBubble.open(processor.currentSchematic(), processor.copySetup(), 0, editor.prefs.seriesChoice(),
                            {100.0f, 300.0f, 20.0f, 10.0f});
    ASSERT_TRUE(editor.valueBubble.isVisible());

    editor.outsideClicks.mouseDown(mouseAt(editor.valueBubble.valueField, {5.0f, 5.0f}));
    EXPECT_TRUE(editor.valueBubble.isVisible());
    EXPECT_EQ(previewsEnded, 0);

    editor.outsideClicks.mouseDown(mouseAt(editor.curveView, {5.0f, 5.0f}));
    EXPECT_FALSE(editor.valueBubble.isVisible());
    EXPECT_EQ(previewsEnded, 1);
}

// The top bar's snapshots toggle opens the panel in the controls area, left
// of the sections, and closes it; with the controls hidden it shows both.
TEST_F(EditorTest, SnapshotsToggleShowsThePanelBesideTheSections) {
    VantrelEditor editor(processor);
    auto clickToggle = [&] {
        const auto at = editor.topBar.layout.storedToggle.getCentre();
        editor.topBar.mouseDown(mouseAt(editor.topBar, at));
        editor.topBar.mouseUp(mouseAt(editor.topBar, at));
    };
    clickToggle();
    EXPECT_TRUE(editor.storedView.isVisible());
    EXPECT_EQ(editor.storedView.getBounds(), editor.layout.storedPanel.toNearestInt());
    EXPECT_TRUE(editor.topBar.storedShown);
    EXPECT_GE(editor.sections[0]->getX(), editor.storedView.getRight() + 12);
    EXPECT_TRUE(editor.settingsDirty);

    clickToggle();
    EXPECT_FALSE(editor.storedView.isVisible());
    EXPECT_FALSE(editor.topBar.storedShown);

    editor.toggleView(0);
    ASSERT_FALSE(editor.prefs.showControls);
    clickToggle();
    EXPECT_TRUE(editor.prefs.showControls);
    EXPECT_TRUE(editor.storedView.isVisible());
    EXPECT_TRUE(editor.sections[0]->isVisible());
}

}  // namespace
