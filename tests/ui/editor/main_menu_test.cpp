/*
 * Checks the main menu on two levels. The plain tests fill a juce::PopupMenu from a hand-written
 * ui::MainMenuState and compare its items and texts with what is expected. The fixture tests work
 * on a live processor and editor: they change the Setup, read the menu state back, or hand an item
 * id straight to mainMenuChosen without opening a menu. They then look at the Setup, the undo
 * history and the panels. History and Setup are read for the memory selected at that moment, so
 * the order of selectMemory calls matters.
 */
#include "ui/editor/MainMenu.h"

#include "engine/model/edit_operations.h"
#include "engine/model/series.h"
#include "tests/ui/editor/editor_fixture.h"

#include <functional>
#include <vector>

namespace {

// A menu entry reduced to what the state decides, compared by value so that one EXPECT_EQ checks a
// whole menu, its order and length included.
struct Item {
    int id;  // 0 for a separator
    bool enabled, ticked;
    bool operator==(const Item& o) const { return id == o.id && enabled == o.enabled && ticked == o.ticked; }
};

// Lets a failed comparison print readable entries, such as {900 off} or {1201 on ticked}. It has
// to stay in the namespace of Item, where the test framework's lookup finds it.
std::ostream& operator<<(std::ostream& out, const Item& i) {
    return out << "{" << i.id << (i.enabled ? " on" : " off") << (i.ticked ? " ticked}" : "}");
}

// Flattens the menu in display order. A separator gets id 0 whatever id it carries, and keeps the
// framework's defaults of enabled and not ticked, hence {0, true, false} in the expected list. The
// iterator is not asked to recurse, so a submenu would count as one entry.
std::vector<Item> itemsOf(juce::PopupMenu& menu) {
    std::vector<Item> items;
    for (juce::PopupMenu::MenuItemIterator it(menu); it.next();) {
        const auto& item = it.getItem();
        items.push_back({item.isSeparator ? 0 : item.itemID, item.isEnabled, item.isTicked});
    }
    return items;
}

// Every item in its place, with the enabling and ticks of the state.
TEST(MainMenu, ItemsIdsEnablingAndTicksFollowTheState) {
    struct Case {
        const char* name;
        ui::MainMenuState state;
        bool adopt, reset, renumber;
        std::array<Item, 3> views;
    };
    // A panel shown alone is ticked but disabled, so the menu offers no way to hide it: with
    // {false, false, true}, item 1203 is expected as {1203, false, true}. The last case sets only
    // the second flag, which shows that reset is enabled independently of adopt and renumber.
    const Case cases[] = {
        {"as described",
         {false, false, false, {true, true, false}},
         false,
         false,
         false,
         {{{1201, true, true}, {1202, true, true}, {1203, true, false}}}},
        {"edited, schematic alone",
         {true, true, true, {false, false, true}},
         true,
         true,
         true,
         {{{1201, true, false}, {1202, true, false}, {1203, false, true}}}},
        {"response alone",
         {false, true, false, {false, true, false}},
         false,
         true,
         false,
         {{{1201, true, false}, {1202, false, true}, {1203, true, false}}}},
    };
    for (const auto& c : cases) {
        juce::PopupMenu menu;
        ui::fillMainMenu(menu, c.state);
        // The ids are written as numbers, so a changed id constant fails here; the tests further
        // down use the ui:: names and would follow the change.
        const std::vector<Item> expected{
            {1001, true, false},
            {1002, true, false},
            {1003, true, false},
            {1004, true, false},
            {0, true, false},
            {900, c.adopt, false},
            {800, c.reset, false},
            {810, c.renumber, false},
            {0, true, false},
            {300, true, false},
            {301, true, false},
            {0, true, false},
            c.views[0],
            c.views[1],
            c.views[2],
            {0, true, false},
            {1100, true, false},
            {400, true, false},
        };
        EXPECT_EQ(itemsOf(menu), expected) << c.name;
    }
}

// The About item's text comes from the catalogue, in every language.
TEST(MainMenu, EveryItemHasItsCatalogueText) {
    for (const char* language : {"fr", "en"}) {
        TextCatalog::instance().setLanguage(language);
        juce::PopupMenu menu;
        ui::fillMainMenu(menu, {});
        for (juce::PopupMenu::MenuItemIterator it(menu); it.next();) {
            const auto& item = it.getItem();
            if (!item.isSeparator) {
                // A leading bracket is what this test takes as the sign of a missing text.
                EXPECT_FALSE(item.text.startsWith("[")) << item.text;
            }
            if (item.itemID == ui::menuAbout) {
                EXPECT_EQ(item.text, TextCatalog::instance().text("menu.about"));
            }
        }
    }
    // The catalogue is one instance for the whole process, so English left set here would carry
    // over into later tests.
    TextCatalog::instance().setLanguage("fr");
}

class MainMenuEditor : public EditorFixture {
protected:
    // The processor is told true whatever the change did, so an edit that alters nothing is also
    // reported as made.
    void edit(const std::function<void(const vntl::Schematic&, vntl::Setup&)>& change) {
        processor.applySetupEdit([&](const vntl::Schematic& s, vntl::Setup& setup) {
            change(s, setup);
            return true;
        });
    }

    // The tests use the result as an index into values and refs without checking it, so the id
    // must exist in the current schematic.
    int component(const char* id) { return processor.currentSchematic()->componentIndex(id); }
};

TEST_F(MainMenuEditor, EnablingIsReadFromTheProcessor) {
    struct Case {
        const char* name;
        std::function<void(const vntl::Schematic&, vntl::Setup&)> change;
        bool offSeries, circuitEdited, renumberable;
    };
    // The cases tell the flags apart. 8660 lies between the E24 values 8200 and 9100, so it is off
    // the series but leaves nothing to renumber; swapped references do the reverse. Both count as
    // an edited circuit.
    const Case cases[] = {
        {"as described", [](const vntl::Schematic&, vntl::Setup&) {}, false, false, false},
        {"a resistor off E24",
         [&](const vntl::Schematic&, vntl::Setup& s) { s.values[size_t(component("r3"))] = 8660; }, true, true, false},
        {"references swapped",
         [&](const vntl::Schematic& schematic, vntl::Setup& s) {
             // Grown to one entry per component first, since refs may be shorter and the writes by
             // index would then fall outside it.
             s.refs.resize(schematic.components.size());
             s.refs[size_t(component("r1"))] = "R2";
             s.refs[size_t(component("r2"))] = "R1";
         },
         false, true, true},
    };
    for (const auto& c : cases) {
        edit(c.change);
        const auto state = ui::mainMenuState(processor, editor->prefs);
        EXPECT_EQ(state.offSeries, c.offSeries) << c.name;
        EXPECT_EQ(state.circuitEdited, c.circuitEdited) << c.name;
        EXPECT_EQ(state.renumberable, c.renumberable) << c.name;
        // Takes the edit back before the next case; otherwise the 8660 would still be off the
        // series when the references are swapped.
        processor.undo();
    }
}

// Each circuit item is one undo step when it changes something, and none
// when chosen again.
TEST_F(MainMenuEditor, CircuitItemsRecordUndoOnlyWhenTheyChangeSomething) {
    const int r3 = component("r3");
    struct Case {
        int id;
        std::function<void(const vntl::Schematic&, vntl::Setup&)> prepare;
        std::function<bool(const vntl::Schematic&, const vntl::Setup&)> done;
    };
    const Case cases[] = {
        {ui::menuAdoptSeries, [&](const vntl::Schematic&, vntl::Setup& s) { s.values[size_t(r3)] = 8660; },
         [&](const vntl::Schematic&, const vntl::Setup& s) {
             return vntl::isOnSeries(s.values[size_t(r3)], vntl::PreferredSeries::E24) && !s.seriesMode;
         }},
        {ui::menuResetCircuit, [&](const vntl::Schematic&, vntl::Setup& s) { s.values[size_t(r3)] = 8660; },
         [](const vntl::Schematic& schematic, const vntl::Setup& s) {
             return vntl::sameEdits(s, vntl::defaultSetup(schematic));
         }},
        {ui::menuRenumber,
         [&](const vntl::Schematic& schematic, vntl::Setup& s) {
             s.refs.resize(schematic.components.size());
             s.refs[size_t(component("c1"))] = "C9";
         },
         [&](const vntl::Schematic& schematic, const vntl::Setup& s) {
             return vntl::displayedReference(schematic, s, component("c1")) == "C1";
         }},
    };
    for (const auto& c : cases) {
        edit(c.prepare);
        // Counted after prepare, which is itself an undoable edit. In the first case prepare makes
        // 1 step, the item brings it to 2, and choosing it again must leave 2.
        const size_t before = undoSteps();
        editor->mainMenuChosen(c.id);
        EXPECT_TRUE(c.done(*processor.currentSchematic(), processor.copySetup())) << c.id;
        EXPECT_EQ(undoSteps(), before + 1) << c.id;
        editor->mainMenuChosen(c.id);
        EXPECT_EQ(undoSteps(), before + 1) << c.id << " chosen again";
    }
}

TEST_F(MainMenuEditor, CopyingAMemoryReplacesTheTargetAndClearsItsHistory) {
    EXPECT_FALSE(editor->memoriesDiffer()) << "both as the schematic describes them";
    const int wire = processor.currentSchematic()->wireIndex("w-mid");
    processor.selectMemory(1);
    // Gives the target its own content and history; without this edit, the empty history expected
    // at the end would prove nothing.
    edit([](const vntl::Schematic& s, vntl::Setup& setup) {
        vntl::resetCircuit(s, setup);
        setup.source = 600;
    });
    processor.selectMemory(0);
    edit([&](const vntl::Schematic& s, vntl::Setup& setup) { vntl::toggleWireOpen(s, setup, wire); });
    const auto a = processor.copySetup();

    EXPECT_TRUE(editor->memoriesDiffer());  // the menu asks first (the window tests answer it)
    // The argument is the memory copied from, so memory 1 receives the Setup of memory 0.
    editor->copyMemory(0);
    EXPECT_FALSE(editor->memoriesDiffer());
    EXPECT_EQ(undoSteps(), 1u);  // A keeps its own history
    processor.selectMemory(1);
    EXPECT_TRUE(vntl::sameEdits(processor.copySetup(), a));
    EXPECT_EQ(undoSteps(), 0u);
}

// The view items are the view bar's tabs; the last panel shown stays.
TEST_F(MainMenuEditor, ViewItemsShowAndHideThePanels) {
    const int height = editor->getHeight();
    // The offset is the panel's index: 0 controls, 1 response, 2 schematic. The schematic is
    // opened first because the other two could not both be closed while they were the only panels
    // shown.
    editor->mainMenuChosen(ui::menuViewControls + 2);
    EXPECT_TRUE(editor->prefs.showSchematic);
    EXPECT_GT(editor->getHeight(), height);
    editor->mainMenuChosen(ui::menuViewControls);
    editor->mainMenuChosen(ui::menuViewControls + 1);
    EXPECT_EQ(editor->viewBar.shown, (std::array<bool, 3>{false, false, true}));
    editor->mainMenuChosen(ui::menuViewControls + 2);
    EXPECT_TRUE(editor->prefs.showSchematic);
}

// Both panels cover the content, close an open bubble and end its preview;
// the preferences start from the editor's settings.
TEST_F(MainMenuEditor, PanelsOpenOverTheContentAndCloseTheBubbles) {
    // Changed on the open editor, so the panel can show these values only if it is filled from the
    // editor's settings when it opens.
    editor->prefs.author = "Ada";
    editor->prefs.zoom = 125;
    for (const int id : {ui::menuPreferences, ui::menuAbout}) {
        // A null Setup marks the end of a preview. The handler is replaced before each opening, so
        // each pass counts from zero.
        int previewsEnded = 0;
        editor->valueBubble.onPreview = [&](const vntl::Setup* s) { previewsEnded += s == nullptr ? 1 : 0; };
        editor->valueBubble.open(processor.currentSchematic(), processor.copySetup(), component("r3"),
                                 editor->prefs.seriesChoice(), {100.0f, 300.0f, 20.0f, 10.0f});
        editor->textBubble.setVisible(true);
        editor->mainMenuChosen(id);
        EXPECT_FALSE(editor->valueBubble.isVisible()) << id;
        EXPECT_FALSE(editor->textBubble.isVisible()) << id;
        EXPECT_EQ(previewsEnded, 1) << id;
        // The panels have different types, so the conditional needs one branch cast to their
        // common base.
        juce::Component& panel =
            id == ui::menuPreferences ? static_cast<juce::Component&>(editor->preferencesView) : editor->aboutView;
        EXPECT_TRUE(panel.isVisible()) << id;
        EXPECT_EQ(panel.getBounds(), editor->content.getLocalBounds()) << id;
        // The last child is painted in front of its siblings. In the second pass those include the
        // preferences panel, which the test has not closed yet.
        EXPECT_EQ(editor->content.getIndexOfChildComponent(&panel), editor->content.getNumChildComponents() - 1) << id;
    }
    EXPECT_TRUE(editor->preferencesView.prefs == editor->prefs);
    EXPECT_EQ(editor->preferencesView.authorField.getText(), "Ada");

    editor->preferencesView.onClose();
    editor->aboutView.onClose();
    EXPECT_FALSE(editor->preferencesView.isVisible());
    EXPECT_FALSE(editor->aboutView.isVisible());
}

}  // namespace
