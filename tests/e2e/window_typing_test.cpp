// Typing in a real plug-in window at working speed: every field takes the
// keys of the click that opened it or moved into it, and Ctrl+Z and Ctrl+Y
// act where the user is. The program runs these once more under a window
// manager, which passes the keyboard through the host's window on every
// click before the plug-in takes it back.

#include <functional>
#include <optional>

// Last: it brings Xlib, whose macros would break the headers above.
#include "tests/e2e/window_editor.h"

namespace {

using window::waitFor;

class WindowTyping : public EditorWindow {
protected:
    float gain() { return processor.parameterValues[11]->load(); }
    juce::Point<float> gainValue() const { return editor->topBar.layout.gainValue.getCentre(); }
    // Near the right end of a field's text box, where a click puts the caret
    // after the text.
    static juce::Point<float> endOf(const juce::Component& field) {
        return {static_cast<float>(field.getWidth()) - 4.0f, static_cast<float>(field.getHeight()) / 2.0f};
    }
    // A point of the drawing where a click reaches no part, wire or cell.
    std::optional<juce::Point<float>> emptyPlace() const {
        const auto& view = editor->schematicView;
        const auto area = view.drawingArea().reduced(20.0f);
        for (float y = area.getY(); y < area.getBottom(); y += 9.0f)
            for (float x = area.getX(); x < area.getRight(); x += 9.0f)
                if (view.zoneAt({x, y}) < 0 && view.zoneAt({x, y + 8.0f}) < 0 && view.zoneAt({x + 8.0f, y}) < 0)
                    return juce::Point<float>{x, y};
        return std::nullopt;
    }
    void addSnapshot() {
        auto& stored = editor->storedView;
        user.quickClick(stored, stored.buttonBounds(ui::StoredView::addButton).getCentre());
    }
};

// Each kind of field takes what is typed right after the click that opens
// it or moves into it: digits and letters, the arrows, Home, Ctrl+A, a
// paste, and Return. Under a window manager every key went to the window's
// root instead: the gain stayed at its +18.50 dB, R3 at its 6k8 and a new
// snapshot kept its first name, the field open with its text selected.
TEST_F(WindowTyping, EachFieldTakesTheKeysRightAfterItsClick) {
    auto& bar = editor->topBar;
    auto& view = editor->schematicView;
    auto& value = editor->valueBubble;
    auto& sourceLoad = editor->sourceLoadBubble;
    auto& panel = editor->preferencesView;
    const int r3 = part("r3"), l1 = part("l1");
    ASSERT_GE(l1, 0);
    const auto setup = [&] { return processor.copySetup(); };
    const struct {
        const char* name;
        std::function<void()> typeIn;
        std::function<bool()> landed;
    } fields[] = {
        {"gain",
         [&] {
             user.doubleClick(bar, gainValue());
             user.type("-6");
             user.key(XK_Return);
         },
         [&] { return gain() == -6.0f && bar.gainEntry == nullptr; }},
        {"value",
         [&] {
             user.quickClick(view, partValue(r3));
             user.type("2k");
             user.key(XK_Home);
             user.type("2");
             user.key(XK_Return);
         },
         [&] { return setup().values.at(static_cast<size_t>(r3)) == 22000.0 && !value.isVisible(); }},
        {"winding resistance",
         [&] {
             user.quickClick(view, partValue(l1));
             user.quickClick(value.dcrField, endOf(value.dcrField));
             user.key(XK_a, XK_Control_L);
             user.type("3");
             user.key(XK_Return);
         },
         [&] { return setup().dcr.at(static_cast<size_t>(l1)) == 3.0 && !value.isVisible(); }},
        {"load, pasted",
         [&] {
             juce::SystemClipboard::copyTextToClipboard("10k");
             openSourceLoad();
             user.quickClick(sourceLoad.loadField, endOf(sourceLoad.loadField));
             user.key(XK_a, XK_Control_L);
             user.key(XK_v, XK_Control_L);
             user.key(XK_Return);
         },
         [&] { return setup().load == 10000.0 && !sourceLoad.isVisible(); }},
        {"title block",
         [&] {
             user.quickClick(view, titleBlockCell(0));
             user.type("bc");
             user.key(XK_Left);
             user.key(XK_Left);
             user.type("a");
             user.key(XK_Return);
         },
         [&] { return processor.currentTitleBlock().title == "abc" && !editor->textBubble.isVisible(); }},
        {"snapshot name",
         [&] {
             addSnapshot();
             user.type("lead");
             user.key(XK_Return);
         },
         [&] { return memorySnapshots(0).size() == 1 && memorySnapshots(0).at(0).name == "lead"; }},
        {"preferences",
         [&] {
             editor->showPreferencesPanel();
             user.quickClick(panel.companyField, endOf(panel.companyField));
             user.type("corvath");
             user.key(XK_Tab);
             user.type("studio");
             user.key(XK_Escape);
         },
         [&] { return editor->prefs.company == "corvath" && editor->prefs.contact == "studio" && !panel.isVisible(); }},
    };
    for (const auto& f : fields) {
        f.typeIn();
        EXPECT_TRUE(waitFor(f.landed)) << f.name;
    }
}

// A click inside an open field, to put the caret after what was typed,
// leaves the field open and typing on. Under a window manager that click
// took the keyboard through the host's window, and the field's loss of the
// focus ended the entry: the gain was set to what was typed so far, the
// user details reached the title block half typed.
TEST_F(WindowTyping, AClickInsideAnOpenFieldLeavesItTyping) {
    auto& bar = editor->topBar;
    auto& stored = editor->storedView;
    auto& panel = editor->preferencesView;
    const int r1 = part("r1");
    const struct {
        const char* name;
        std::function<juce::TextEditor*()> open;
        const char* typed;
        std::function<bool()> landed;
    } fields[] = {
        {"gain",
         [&] {
             user.doubleClick(bar, gainValue());
             return bar.gainEntry.get();
         },
         "12", [&] { return gain() == 12.0f; }},
        {"snapshot name",
         [&] {
             addSnapshot();
             return stored.renameRow >= 0 ? &stored.nameEditor : nullptr;
         },
         "lead", [&] { return memorySnapshots(0).at(0).name == "lead"; }},
        {"value",
         [&] {
             user.quickClick(editor->schematicView, partValue(r1));
             return &editor->valueBubble.valueField;
         },
         "47k", [&] { return processor.copySetup().values.at(static_cast<size_t>(r1)) == 47000.0; }},
        {"author",
         [&] {
             editor->showPreferencesPanel();
             user.click(panel.authorField, endOf(panel.authorField));
             return &panel.authorField;
         },
         "ada", [&] { return editor->prefs.author == "ada" && processor.currentTitleBlock().author == "ada"; }},
    };
    for (const auto& f : fields) {
        auto* field = f.open();
        ASSERT_NE(field, nullptr) << f.name;
        // The first letter, then a click in the field, then the rest.
        const juce::String typed(f.typed);
        user.type(typed.substring(0, 1).toRawUTF8());
        user.quickClick(*field, endOf(*field));
        user.type(typed.substring(1).toRawUTF8());
        EXPECT_TRUE(field->isShowing()) << f.name;
        EXPECT_TRUE(field->hasKeyboardFocus(false)) << f.name;
        EXPECT_EQ(field->getText(), typed) << f.name;
        EXPECT_EQ(processor.currentTitleBlock().author, "") << f.name << ": confirmed while typed";
        user.key(XK_Return);
        EXPECT_TRUE(waitFor(f.landed)) << f.name;
        if (panel.isVisible()) user.key(XK_Escape);
    }
}

// Ctrl+Z and Ctrl+Y act where the user is: once a click on an empty place
// of the drawing has closed a field, on the window's history, whatever field
// had the keys before; in a new snapshot's name, on its typing, the snapshot
// staying. Under a window manager Ctrl+Z in a new snapshot's name removed
// the snapshot.
TEST_F(WindowTyping, UndoKeysActWhereTheUserIs) {
    auto& view = editor->schematicView;
    auto& stored = editor->storedView;
    const auto empty = emptyPlace();
    ASSERT_TRUE(empty.has_value());
    user.click(view, onWire(clickableWire()));
    ASSERT_EQ(undoSteps(), 1u);

    const struct {
        const char* name;
        std::function<void()> open;
    } fields[] = {
        {"value", [&] { user.click(view, partValue(part("r1"))); }},
        {"title block", [&] { user.click(view, titleBlockCell(0)); }},
        {"source and load", [&] { openSourceLoad(); }},
        {"gain", [&] { user.doubleClick(editor->topBar, gainValue()); }},
    };
    for (const auto& f : fields) {
        f.open();
        user.type("1");
        user.quickClick(view, *empty);
        const auto steps = undoSteps();
        user.key(XK_z, XK_Control_L);
        EXPECT_EQ(undoSteps(), steps - 1) << f.name;
        user.key(XK_y, XK_Control_L);
        EXPECT_EQ(undoSteps(), steps) << f.name;
    }

    addSnapshot();
    ASSERT_EQ(stored.renameRow, 0);
    const auto steps = undoSteps();
    const auto first = stored.nameEditor.getText();
    user.type("lead");
    user.key(XK_z, XK_Control_L);
    EXPECT_EQ(stored.nameEditor.getText(), first);
    EXPECT_EQ(undoSteps(), steps);
    EXPECT_EQ(memorySnapshots(0).size(), 1u);
    user.key(XK_y, XK_Control_L);
    EXPECT_EQ(stored.nameEditor.getText(), "lead");
    user.key(XK_Return);
    EXPECT_EQ(memorySnapshots(0).at(0).name, "lead");
}

}  // namespace
