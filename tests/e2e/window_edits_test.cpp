// Clicks, keys and memory switches at a person's working speed in a real
// plug-in window: each action acts at once, on what the window showed when
// the user made it, and nothing typed goes elsewhere.

#include "engine/model/edit_operations.h"
#include "plugin/Edits.h"

#include <optional>
#include <string>

// Last: it brings Xlib, whose macros would break the headers above.
#include "tests/e2e/window_editor.h"

namespace {

using window::pump;
using window::waitFor;

class WindowEdits : public EditorWindow {
protected:
    // The first knob control's slot and its rotation now.
    int knobSlot() const {
        for (const auto& control : processor.currentSchematic()->controls)
            if (!control.isSwitch) return control.slot;
        return -1;
    }
    float knob(int slot) { return processor.parameterValues[static_cast<size_t>(slot)]->load(); }
    // The gain of a memory of a schematic, whichever is shown.
    float memoryGain(int memory, const std::string& schematic = "vantrel-kit") {
        const juce::ScopedLock held(processor.lock);
        if (processor.schematic->id == schematic && processor.currentMemory == memory)
            return processor.parameterValues[11]->load();
        return static_cast<float>(processor.sessions.sessions[schematic].memories[static_cast<size_t>(memory)].gain);
    }
    juce::Point<float> gainValue() const { return editor->topBar.layout.gainValue.getCentre(); }
    // The host closes the window, and later opens a new one.
    void closeAndReopen() {
        frame.reset();
        editor.reset();
        editor = std::make_unique<VantrelEditor>(processor);
        frame = window::showInHost(*editor);
        pump(700);
    }
};

// Keys typed right after a click on a part reach the bubble it opens: the
// click acts on its release. A double-click on it opens the bubble once and
// leaves it open.
TEST_F(WindowEdits, KeysTypedRightAfterAClickOnAPartReachItsBubble) {
    const int r3 = part("r3");
    user.doubleClick(editor->schematicView, partValue(r3));
    ASSERT_TRUE(editor->valueBubble.isVisible());
    EXPECT_TRUE(editor->valueBubble.valueField.hasKeyboardFocus(false));
    user.type("10k");
    user.key(XK_Return);
    EXPECT_EQ(processor.copySetup().values.at(static_cast<size_t>(r3)), 10000.0);

    user.quickClick(editor->schematicView, partValue(r3));
    user.type("47k");
    user.key(XK_Return);
    EXPECT_EQ(processor.copySetup().values.at(static_cast<size_t>(r3)), 47000.0);
    EXPECT_EQ(undoSteps(), 2u);
}

// A double-click on a button that opens a menu (the top bar's, the curve's
// scale) leaves the menu open, and a pick in it still acts: the second
// click, on the button, closed the menu the first had opened.
TEST_F(WindowEdits, ADoubleClickOnAMenuButtonLeavesItsMenuOpen) {
    auto& bar = editor->topBar;
    auto& curve = editor->curveView;
    const auto menuOpen = [] { return juce::ModalComponentManager::getInstance()->getNumModalComponents() > 0; };
    const struct {
        const char* name;
        juce::Component& view;
        juce::Point<float> at;
    } buttons[] = {
        {"schematic", bar, bar.layout.schematicName.getCentre()},
        {"source and load", bar, bar.layout.sourceLoad.getCentre()},
        {"main menu", bar, bar.layout.menuButton.getCentre()},
        {"curve's scale", curve, curve.scaleButtonBounds().getCentre()},
    };
    for (const auto& button : buttons) {
        user.doubleClick(button.view, button.at);
        EXPECT_TRUE(menuOpen()) << button.name;
        window::keepPicture(user.look(user.onScreen(*editor)), "menu-after-double-click");
        user.key(XK_Escape);
        ASSERT_TRUE(waitFor([&] { return !menuOpen(); })) << button.name;
    }
    // The schematic menu's second item picked by the keyboard, once opened by a double-click.
    user.doubleClick(bar, bar.layout.schematicName.getCentre());
    ASSERT_TRUE(menuOpen());
    user.key(XK_Down);
    user.key(XK_Down);
    user.key(XK_Return);
    EXPECT_TRUE(waitFor([&] { return processor.currentSchematic()->id != "vantrel-kit"; }));
}

// A double-click edits at most once: on a wire its first click toggles it and
// the second nothing; where a click does nothing it fits the zoomed view.
TEST_F(WindowEdits, ADoubleClickEditsAtMostOnceAndFitsWhereAClickDoesNothing) {
    auto& view = editor->schematicView;
    view.setView(1.5, view.viewCentre());
    pump(100);
    const int wire = clickableWire();
    ASSERT_GE(wire, 0);
    const bool described = processor.copySetup().openWires.at(static_cast<size_t>(wire));

    user.doubleClick(view, onWire(wire));
    EXPECT_EQ(processor.copySetup().openWires.at(static_cast<size_t>(wire)), !described);
    EXPECT_EQ(undoSteps(), 1u);
    EXPECT_EQ(view.view.zoom, 1.5) << "not fitted";

    std::optional<juce::Point<float>> empty;
    const auto area = view.drawingArea().reduced(20.0f);
    for (float y = area.getY(); y < area.getBottom() && !empty; y += 9.0f)
        for (float x = area.getX(); x < area.getRight() && !empty; x += 9.0f)
            if (view.zoneAt({x, y}) < 0 && view.zoneAt({x, y + 8.0f}) < 0 && view.zoneAt({x + 8.0f, y}) < 0)
                empty = juce::Point<float>{x, y};
    ASSERT_TRUE(empty.has_value());
    user.doubleClick(view, *empty);
    EXPECT_EQ(view.view.zoom, 0.0) << "fitted";
    EXPECT_EQ(undoSteps(), 1u);
}

// Memory B clicked right after a wire edits nothing of B; a wire clicked right
// after memory B is B's, as the window shows B by then. A value typed in A
// goes nowhere once B is clicked.
TEST_F(WindowEdits, AClickActsOnTheMemoryShownWhenItWasMade) {
    const int wire = clickableWire();
    ASSERT_GE(wire, 0);
    const auto w = static_cast<size_t>(wire);
    const bool described = processor.copySetup().openWires.at(w);

    user.quickClick(editor->schematicView, onWire(wire));
    user.quickClick(editor->topBar, memoryCell(1));
    EXPECT_EQ(processor.currentMemory, 1);
    EXPECT_EQ(memorySetup(0).openWires.at(w), !described);
    EXPECT_EQ(memorySetup(1).openWires.at(w), described);
    user.quickClick(editor->schematicView, onWire(wire));
    EXPECT_EQ(memorySetup(1).openWires.at(w), !described);
    EXPECT_EQ(memorySetup(0).openWires.at(w), !described);

    const int r1 = part("r1");
    const double own = memorySetup(1).values.at(static_cast<size_t>(r1));
    user.quickClick(editor->schematicView, partValue(r1));
    user.type("47k");
    user.quickClick(editor->topBar, memoryCell(0));
    user.key(XK_Return);
    EXPECT_EQ(processor.currentMemory, 0);
    EXPECT_FALSE(editor->valueBubble.isVisible());
    EXPECT_EQ(memorySetup(0).values.at(static_cast<size_t>(r1)), own);
    EXPECT_EQ(memorySetup(1).values.at(static_cast<size_t>(r1)), own);
}

// A snapshot's name being typed is committed to that snapshot when the user
// switches memory or clicks another row; the row clicked is recalled, and
// the new snapshot is recalled by a click once its name is committed.
TEST_F(WindowEdits, ASnapshotNameGoesToTheSnapshotItWasTypedFor) {
    auto& stored = editor->storedView;
    ASSERT_TRUE(stored.isShowing());
    const auto add = stored.buttonBounds(ui::StoredView::addButton).getCentre();
    const auto row = [&](int i) { return stored.rowBounds(i).getCentre(); };

    // In B, one snapshot; then in A one whose name is typed as B is clicked.
    user.click(editor->topBar, memoryCell(1));
    user.click(stored, add);
    user.key(XK_Return);
    const auto bName = memorySnapshots(1).at(0).name;
    user.click(editor->topBar, memoryCell(0));
    user.click(stored, add);
    ASSERT_EQ(stored.renameRow, 0);
    user.type("lead");
    user.quickClick(editor->topBar, memoryCell(1));
    EXPECT_EQ(memorySnapshots(0).at(0).name, "lead");
    EXPECT_EQ(memorySnapshots(1).at(0).name, bName);
    EXPECT_EQ(stored.renameRow, -1);
    EXPECT_EQ(stored.rows.at(0).name, bName);

    // In B, a second snapshot named while the first row is clicked.
    const int slot = knobSlot();
    ASSERT_GE(slot, 0);
    user.click(stored, add);
    ASSERT_EQ(stored.renameRow, 1);
    user.type("warm");
    processor.setParameterPlain(VantrelProcessor::knobParameterId(slot), 0.9f);
    user.quickClick(stored, row(0));
    EXPECT_EQ(stored.renameRow, -1);
    EXPECT_EQ(memorySnapshots(1).at(1).name, "warm");
    EXPECT_EQ(memorySnapshots(1).at(0).name, bName);
    EXPECT_EQ(stored.selectedRow, 0);
    EXPECT_NE(knob(slot), 0.9f) << "the row clicked is recalled";

    processor.setParameterPlain(VantrelProcessor::knobParameterId(slot), 0.9f);
    user.click(stored, row(1));
    EXPECT_EQ(stored.selectedRow, 1);
    EXPECT_EQ(knob(slot), static_cast<float>(memorySnapshots(1).at(1).knobs.at(static_cast<size_t>(slot))));
}

// A gain typed for memory A reaches A, and never B, when B is clicked before
// the gain is confirmed; the same when another schematic is chosen.
TEST_F(WindowEdits, AGainTypedGoesToTheMemoryItWasTypedFor) {
    processor.setParameterPlain("gain", -2.0f);
    user.click(editor->topBar, memoryCell(1));
    processor.setParameterPlain("gain", 5.0f);
    user.click(editor->topBar, memoryCell(0));
    ASSERT_FLOAT_EQ(memoryGain(0), -2.0f);

    user.doubleClick(editor->topBar, gainValue());
    ASSERT_NE(editor->topBar.gainEntry, nullptr);
    user.type("3");
    user.quickClick(editor->topBar, memoryCell(1));
    user.key(XK_Return);
    EXPECT_EQ(processor.currentMemory, 1);
    EXPECT_FLOAT_EQ(memoryGain(0), 3.0f);
    EXPECT_FLOAT_EQ(memoryGain(1), 5.0f);

    // In B, a gain typed as the schematic menu opens on another schematic.
    user.doubleClick(editor->topBar, gainValue());
    user.type("7");
    user.quickClick(editor->topBar, editor->topBar.layout.schematicName.getCentre());
    user.key(XK_Down);
    user.key(XK_Down);
    user.key(XK_Return);
    user.key(XK_Return);
    ASSERT_NE(processor.currentSchematic()->id, "vantrel-kit");
    EXPECT_FLOAT_EQ(memoryGain(1), 7.0f);
    EXPECT_FLOAT_EQ(memoryGain(0), 3.0f);
    EXPECT_NE(processor.parameterValues[11]->load(), 7.0f);
}

// What the user typed when the host closes the window is kept: a
// snapshot's name, a title-block text, a gain. A part's value still being
// typed is not: nothing was confirmed, and what plays returns to the Setup.
TEST_F(WindowEdits, WhatIsTypedWhenTheWindowClosesIsKept) {
    auto& stored = editor->storedView;
    user.click(stored, stored.buttonBounds(ui::StoredView::addButton).getCentre());
    ASSERT_EQ(stored.renameRow, 0);
    user.type("lead");
    closeAndReopen();
    EXPECT_EQ(memorySnapshots(0).at(0).name, "lead");

    user.click(editor->schematicView, titleBlockCell(0));
    ASSERT_TRUE(editor->textBubble.isVisible());
    user.type("my title");
    closeAndReopen();
    EXPECT_EQ(processor.currentTitleBlock().title, "my title");

    user.doubleClick(editor->topBar, gainValue());
    user.type("4");
    closeAndReopen();
    EXPECT_FLOAT_EQ(memoryGain(0), 4.0f);

    const auto r1 = static_cast<size_t>(part("r1"));
    const double own = processor.copySetup().values.at(r1);
    user.click(editor->schematicView, partValue(part("r1")));
    user.type("47k");
    closeAndReopen();
    EXPECT_EQ(processor.copySetup().values.at(r1), own);
    EXPECT_FALSE(processor.auditionActive);
}

// The second click of a double-click never acts again: "+" adds one
// snapshot and opens its name for typing, "-" deletes one, a link button
// toggles its link once, the snapshots switch once, and the logo opens the
// About panel, which the second click, beside its card, left open.
TEST_F(WindowEdits, ADoubleClickOnAButtonActsOnce) {
    auto& stored = editor->storedView;
    const auto button = [&](int b) { return stored.buttonBounds(b).getCentre(); };
    user.doubleClick(stored, button(ui::StoredView::addButton));
    EXPECT_EQ(memorySnapshots(0).size(), 1u);
    ASSERT_EQ(stored.renameRow, 0);
    EXPECT_TRUE(stored.nameEditor.hasKeyboardFocus(false));
    user.type("lead");
    user.key(XK_Return);
    EXPECT_EQ(memorySnapshots(0).at(0).name, "lead");

    user.click(stored, button(ui::StoredView::addButton));
    user.key(XK_Return);
    ASSERT_EQ(memorySnapshots(0).size(), 2u);
    user.doubleClick(stored, button(ui::StoredView::deleteButton));
    EXPECT_EQ(memorySnapshots(0).size(), 1u);

    auto* link = window::findChild<ui::LinkButton>(*editor);
    ASSERT_NE(link, nullptr);
    const bool linked = processor.copySetup().linkStates.at(0);
    const size_t steps = undoSteps();
    user.doubleClick(*link, link->getLocalBounds().getCentre().toFloat());
    EXPECT_EQ(processor.copySetup().linkStates.at(0), !linked);
    EXPECT_EQ(undoSteps(), steps + 1);

    const bool storedShown = editor->prefs.showStored;
    user.doubleClick(editor->topBar, editor->topBar.layout.storedToggle.getCentre());
    EXPECT_EQ(editor->prefs.showStored, !storedShown);
    user.doubleClick(editor->topBar, editor->topBar.layout.logo.getCentre());
    EXPECT_TRUE(editor->aboutView.isVisible());
}

// Buttons that step take every press at working speed, whatever the
// framework counts as a double or triple click: three presses on "down"
// 150 ms apart move the snapshot three places (a press counted as a second
// click was dropped, and moved it one), three on "up" bring it back, and
// three on the drawing's undo and redo undo and redo three moves.
TEST_F(WindowEdits, EveryPressOnAButtonThatStepsSteps) {
    processor.applyStoredSettingsEdit([](std::vector<vntl::StoredSetting>& list) {
        for (const char* name : {"a", "b", "c", "d"}) list.push_back({name, {}, {}, 0.0});
        return true;
    });
    editor->refreshFromProcessor();
    auto& stored = editor->storedView;
    auto& view = editor->schematicView;
    user.click(stored, stored.rowBounds(0).getCentre());
    ASSERT_EQ(stored.selectedRow, 0);
    const auto names = [&] {
        std::string order;
        for (const auto& entry : memorySnapshots(0)) order += entry.name;
        return order;
    };
    const struct {
        const char* press;
        juce::Component* view;
        juce::Point<float> at;
        const char* order;  // of the snapshots after three presses
        int selected;
    } steps[] = {
        {"down", &stored, stored.buttonBounds(ui::StoredView::downButton).getCentre(), "bcda", 3},
        {"up", &stored, stored.buttonBounds(ui::StoredView::upButton).getCentre(), "abcd", 0},
        {"undo", &view, view.undoButtonBounds().getCentre(), "bcda", 0},
        {"redo", &view, view.redoButtonBounds().getCentre(), "abcd", 0},
    };
    for (const auto& step : steps) {
        user.presses(*step.view, step.at, 3, 150);
        EXPECT_EQ(names(), step.order) << step.press;
        EXPECT_EQ(stored.selectedRow, step.selected) << step.press;
    }

    // The clip light lit again between two quick presses goes out again.
    auto& bar = editor->topBar;
    const auto clip = bar.layout.clip.getCentre();
    processor.clipped = true;
    ASSERT_TRUE(waitFor([&] { return bar.meterClip; }));
    user.quickClick(bar, clip);
    EXPECT_FALSE(processor.clipped.load());
    processor.clipped = true;
    ASSERT_TRUE(waitFor([&] { return bar.meterClip; }));
    user.quickClick(bar, clip);
    EXPECT_FALSE(processor.clipped.load()) << "the second press was dropped";
}

// A double-click on a bubble's Apply button applies once; its second click,
// on what the bubble no longer covers, toggles no wire, disables no switch
// position, opens no other part and turns no knob back to its default.
TEST_F(WindowEdits, TheSecondClickOnABubblesApplyReachesNothingBelow) {
    auto& view = editor->schematicView;
    auto& bubble = editor->valueBubble;
    // A part whose bubble opens with its Apply button over something clickable.
    std::optional<juce::Point<float>> value;
    juce::Point<float> apply;
    for (const auto& zone : view.drawing.hitZones) {
        if (zone.component < 0 || value) continue;
        const juce::Rectangle<float> area(view.toScreen({zone.box.minX, zone.box.minY}),
                                          view.toScreen({zone.box.maxX, zone.box.maxY}));
        editor->openValueBubble(zone.component, area);
        apply = bubble.applyBounds().getCentre() + (bubble.getPosition() - view.getPosition()).toFloat();
        if (view.isClickable(view.zoneAt(apply))) value = area.getCentre();
        bubble.dismiss();
    }
    ASSERT_TRUE(value.has_value()) << "no Apply button over a clickable zone";

    const auto before = processor.copySetup();
    user.click(view, *value);
    ASSERT_TRUE(bubble.isVisible());
    const int part = bubble.component;
    user.type("1k");
    user.doubleClick(view, apply);
    const auto after = processor.copySetup();
    EXPECT_EQ(after.values.at(static_cast<size_t>(part)), 1000.0);
    EXPECT_EQ(undoSteps(), 1u);
    EXPECT_EQ(after.openWires, before.openWires);
    EXPECT_EQ(after.disabled, before.disabled);
    EXPECT_FALSE(bubble.isVisible());
    EXPECT_FALSE(editor->textBubble.isVisible());

    // The source and load bubble lies over the controls: a knob, at this size.
    for (const int slot : {0, 1, 2, 3, 4, 5})
        processor.setParameterPlain(VantrelProcessor::knobParameterId(slot), 0.9f);
    auto& bar = editor->topBar;
    auto& sourceLoad = openSourceLoad();
    ASSERT_TRUE(sourceLoad.isVisible());
    user.type("1k");
    const auto applyAt =
        sourceLoad.applyBounds().getCentre() + (sourceLoad.getPosition() - bar.getPosition()).toFloat();
    user.doubleClick(bar, applyAt);
    EXPECT_FALSE(sourceLoad.isVisible());
    EXPECT_EQ(processor.copySetup().source, 1000.0);
    for (const int slot : {0, 1, 2, 3, 4, 5}) EXPECT_EQ(knob(slot), 0.9f) << "knob" << slot + 1;
}

// A snapshot's name is typed up to 120 characters; a longer one kept from a
// project opens whole, typing adds nothing to it, and Return keeps it.
TEST_F(WindowEdits, ASnapshotNameIsTypedUpToItsLimit) {
    auto& stored = editor->storedView;
    user.click(stored, stored.buttonBounds(ui::StoredView::addButton).getCentre());
    user.key(XK_Return);
    const std::string nearly(117, 'n');
    processor.applyStoredSettingsEdit(edits::renameStoredEdit(0, nearly));
    pump(100);  // the panel shows it
    user.doubleClick(stored, stored.rowBounds(0).getCentre());
    ASSERT_EQ(stored.renameRow, 0);
    user.key(XK_End);
    user.type("abcde");
    user.key(XK_Return);
    EXPECT_EQ(memorySnapshots(0).at(0).name, nearly + "abc");

    const std::string longer(200, 'l');
    processor.applyStoredSettingsEdit(edits::renameStoredEdit(0, longer));
    pump(100);
    user.doubleClick(stored, stored.rowBounds(0).getCentre());
    ASSERT_EQ(stored.renameRow, 0);
    EXPECT_EQ(stored.nameEditor.getText(), juce::String(longer));
    user.key(XK_End);
    user.type("x");
    user.key(XK_Return);
    EXPECT_EQ(memorySnapshots(0).at(0).name, longer);
}

}  // namespace

namespace {

// Ctrl+Z and Ctrl+Y pressed in a field, more often than there is typing to
// undo, stay the field's: no edit of the circuit behind it is undone or
// redone, and the field stays open with what it holds. The key used to pass
// up to the window once the field had nothing left to undo, undoing the
// last edit and closing the bubble.
TEST_F(WindowEdits, UndoKeysInAFieldNeverReachTheCircuitBehindIt) {
    const int wire = clickableWire();
    ASSERT_GE(wire, 0);
    user.click(editor->schematicView, onWire(wire));
    user.key(XK_z, XK_Control_L);
    user.click(editor->schematicView, onWire(wire));  // one step to undo, one to redo
    ASSERT_EQ(undoSteps(), 1u);
    const auto edited = processor.copySetup().openWires;

    auto& stored = editor->storedView;
    const struct {
        const char* name;
        std::function<void()> open;
        std::function<juce::TextEditor*()> field;
    } fields[] = {
        {"value", [&] { user.click(editor->schematicView, partValue(part("r1"))); },
         [&] { return editor->valueBubble.isVisible() ? &editor->valueBubble.valueField : nullptr; }},
        {"title block", [&] { user.click(editor->schematicView, titleBlockCell(0)); },
         [&] { return editor->textBubble.isVisible() ? &editor->textBubble.textField : nullptr; }},
        {"source", [&] { openSourceLoad(); },
         [&] { return editor->sourceLoadBubble.isVisible() ? &editor->sourceLoadBubble.sourceField : nullptr; }},
        {"snapshot name", [&] { user.click(stored, stored.buttonBounds(ui::StoredView::addButton).getCentre()); },
         [&] { return stored.renameRow >= 0 ? &stored.nameEditor : nullptr; }},
        {"gain", [&] { user.doubleClick(editor->topBar, gainValue()); },
         [&] { return editor->topBar.gainEntry.get(); }},
    };
    for (const auto& f : fields) {
        f.open();
        auto* field = f.field();
        ASSERT_NE(field, nullptr) << f.name;
        ASSERT_TRUE(field->hasKeyboardFocus(false)) << f.name;
        const auto opened = field->getText();
        const size_t steps = undoSteps();  // "+" made one
        user.type("1");
        for (const KeySym key : {XK_z, XK_z, XK_z, XK_y, XK_y, XK_y, XK_z, XK_z}) user.key(key, XK_Control_L);
        EXPECT_EQ(processor.copySetup().openWires, edited) << f.name;
        EXPECT_EQ(undoSteps(), steps) << f.name;
        EXPECT_EQ(f.field(), field) << f.name << " closed";
        EXPECT_EQ(field->getText(), opened) << f.name;
        user.key(XK_Escape);
    }
}

}  // namespace

namespace {

// Once a field has closed, by Return or Escape, Ctrl+Z reaches the window at
// once. The gain field left the keyboard focus with no one: the keys went
// nowhere until the user clicked the window.
TEST_F(WindowEdits, UndoKeysReachTheWindowOnceAFieldHasClosed) {
    const int wire = clickableWire();
    ASSERT_GE(wire, 0);
    auto& stored = editor->storedView;
    const struct {
        const char* name;
        std::function<void()> openAndType;
    } fields[] = {
        {"value", [&] { user.click(editor->schematicView, partValue(part("r1"))), user.type("2k"); }},
        {"title block", [&] { user.click(editor->schematicView, titleBlockCell(0)), user.type("ab"); }},
        {"source", [&] { openSourceLoad(), user.type("1k"); }},
        {"snapshot name", [&] { user.click(stored, stored.buttonBounds(ui::StoredView::addButton).getCentre()); }},
        {"gain", [&] { user.doubleClick(editor->topBar, gainValue()), user.type("2"); }},
    };
    for (const auto& f : fields)
        for (const KeySym closing : {XK_Return, XK_Escape}) {
            user.click(editor->schematicView, onWire(wire));
            f.openAndType();
            user.key(closing);
            const size_t steps = undoSteps();
            ASSERT_GT(steps, 0u);
            user.key(XK_z, XK_Control_L);
            EXPECT_EQ(undoSteps(), steps - 1) << f.name << (closing == XK_Return ? ", Return" : ", Escape");
        }
}

}  // namespace

namespace {

// The host restores another list of snapshots while one is being renamed:
// the name field closes, and what was typed renames no snapshot. It stayed
// open over the rows that replaced the list (over an empty list, too), and
// Return gave the name to whichever snapshot now had that row.
TEST_F(WindowEdits, ASnapshotNameTypedWhenTheHostRestoresAnotherListGoesNowhere) {
    auto& stored = editor->storedView;
    const auto saved = [&] {
        juce::MemoryBlock state;
        processor.getStateInformation(state);
        return state;
    };
    const auto restore = [&](const juce::MemoryBlock& state) {
        processor.setStateInformation(state.getData(), static_cast<int>(state.getSize()));
        pump(200);  // the window follows at its next tick
    };
    const auto none = saved();
    user.click(stored, stored.buttonBounds(ui::StoredView::addButton).getCentre());
    user.type("other");
    user.key(XK_Return);
    const auto other = saved();
    processor.applyStoredSettingsEdit(edits::renameStoredEdit(0, "lead"));
    user.click(stored, stored.buttonBounds(ui::StoredView::addButton).getCentre());
    user.key(XK_Return);
    ASSERT_EQ(memorySnapshots(0).size(), 2u);

    const struct {
        const char* name;
        const juce::MemoryBlock& state;
        int row;
    } cases[] = {{"no snapshots", none, 1}, {"another snapshot", other, 0}};
    for (const auto& c : cases) {
        const auto before = saved();
        user.doubleClick(stored, stored.rowBounds(c.row).getCentre());
        ASSERT_EQ(stored.renameRow, c.row) << c.name;
        user.type("typed");
        restore(c.state);
        EXPECT_EQ(stored.renameRow, -1) << c.name;
        EXPECT_FALSE(stored.nameEditor.isVisible()) << c.name;
        user.key(XK_Return);
        for (const auto& snapshot : memorySnapshots(0)) EXPECT_NE(snapshot.name, "typed") << c.name;
        restore(before);
    }
}

}  // namespace

namespace {

// A double-click outside the About card closes the panel with its first
// click; its second, on what lay below, acts on nothing: no snapshot of the
// list is recalled or opened for renaming, the gain's thumb does not jump
// nor its field open, the drawing's undo takes nothing back and its mode
// switch stays. The row's snapshot was recalled, the knobs with it, and the
// gain jumped to where the second click fell, some 16 dB louder here; the
// gain's field opened and took the keys; the drawing's undo closed the wire
// just opened, and its series switch switched the circuit.
TEST_F(WindowEdits, TheSecondClickThatClosedAPanelActsOnNothingBelow) {
    auto& stored = editor->storedView;
    auto& bar = editor->topBar;
    user.click(stored, stored.buttonBounds(ui::StoredView::addButton).getCentre());
    user.key(XK_Return);
    const int slot = knobSlot();
    processor.setParameterPlain(VantrelProcessor::knobParameterId(slot), 0.9f);
    const float gain = memoryGain(0);

    // A wire opened, so that the drawing's undo has a step to take.
    auto& view = editor->schematicView;
    user.click(view, onWire(clickableWire()));
    ASSERT_TRUE(waitFor([&] { return view.canUndo; }));
    const auto setup = processor.copySetup();
    const auto steps = undoSteps();

    const struct {
        const char* name;
        juce::Component& view;
        juce::Point<float> point;
    } below[] = {
        {"snapshot", stored, stored.rowBounds(0).getCentre()},
        {"gain track", bar,
         bar.layout.gainTrack.getCentre() + juce::Point<float>(bar.layout.gainTrack.getWidth() / 3, 0)},
        {"gain value", bar, bar.layout.gainValue.getCentre()},
        {"drawing's undo", view, view.undoButtonBounds().getCentre()},
        {"series mode", view, view.modeButtonBounds(true).getCentre()},
    };
    for (const auto& b : below) {
        user.click(bar, bar.layout.logo.getCentre());
        ASSERT_TRUE(editor->aboutView.isVisible()) << b.name;
        const auto inAbout = editor->aboutView.getLocalPoint(&b.view, b.point);
        ASSERT_FALSE(editor->aboutView.cardBounds().contains(inAbout)) << b.name;
        user.doubleClick(b.view, b.point);
        EXPECT_FALSE(editor->aboutView.isVisible()) << b.name;
        EXPECT_EQ(knob(slot), 0.9f) << b.name;
        EXPECT_EQ(stored.renameRow, -1) << b.name;
        EXPECT_EQ(memoryGain(0), gain) << b.name;
        EXPECT_FALSE(bar.entryActive) << b.name;
        EXPECT_EQ(undoSteps(), steps) << b.name;
        EXPECT_EQ(processor.copySetup().openWires, setup.openWires) << b.name;
        EXPECT_EQ(processor.copySetup().seriesMode, setup.seriesMode) << b.name;
    }
}

}  // namespace
