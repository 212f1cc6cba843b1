// The main menu, the preferences, projects and the dossier in a real plug-in
// window, driven as a user drives them through the X server's synthetic
// pointer and keys; the framework's own file dialogs and alerts are found
// on the desktop and answered the same way.

#include "engine/documents/project_file.h"
#include "engine/model/edit_operations.h"
#include "engine/model/schematic_reader.h"
#include "engine/model/series.h"
#include "tests/support/file_size_limit.h"
#include "ui/editor/MainMenu.h"
#include "ui/editor/VantrelEditor.h"
#include "ui/look/Palette.h"

#include <array>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <map>
#include <memory>
#include <optional>
#include <thread>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

// Last: it brings Xlib, whose macros would break the headers above.
#include "tests/e2e/window_support.h"

namespace {

using window::findChild;
using window::keepPicture;
using window::pump;
using window::showingWindow;
using window::waitFor;

// The plug-in and its window, as a host holds them.
struct Instance {
    Instance() {
        view.reset(dynamic_cast<VantrelEditor*>(processor.createEditorIfNeeded()));
        frame = window::showInHost(*view);
        pump(700);  // mapped, laid out, past the delayed repaints
    }
    ~Instance() {
        frame.reset();
        view.reset();
    }
    VantrelEditor& editor() { return *view; }

    VantrelProcessor processor;
    std::unique_ptr<VantrelEditor> view;
    std::unique_ptr<juce::Component> frame;  // the host's window
};

class WindowMenu : public ::testing::Test {
protected:
    void SetUp() override {
        // The drawing shown, tall enough for the whole kit.
        ui::Prefs shown;
        shown.showSchematic = true;
        shown.height = 1200;
        shown.schematicShare = 0.7f;
        ASSERT_TRUE(shown.save());
        VantrelProcessor::projectsFolder().deleteRecursively();
        first = std::make_unique<Instance>();
    }
    void TearDown() override {
        first.reset();
        ui::Prefs::filePath().deleteFile();
        VantrelProcessor::projectsFolder().deleteRecursively();
        TextCatalog::instance().setLanguage("fr");
    }

    VantrelEditor& editor() { return first->editor(); }
    VantrelProcessor& processor() { return first->processor; }

    // The whole window as the screen shows it, with whatever lies over it.
    void picture(const juce::String& name, Instance* instance = nullptr) {
        auto& shown = (instance != nullptr ? instance : first.get())->editor();
        keepPicture(user.look(user.onScreen(shown)), name);
    }

    // The item of the menu the editor builds, chosen as the top bar passes it on.
    void choose(int id) {
        juce::PopupMenu menu;
        editor().topBar.onBuildMenu(menu);
        editor().topBar.onMenuResult(id);
        pump(200);
    }

    // Answers the framework's file dialog titled so, once it shows: a
    // picture of it when named, a file name typed over the proposed one when
    // given, then its button. Whether the dialog showed and then closed.
    ::testing::AssertionResult answerDialog(const char* titleKey, const juce::String& buttonText,
                                            const char* typed = nullptr, const char* pictureName = nullptr) {
        const auto title = TextCatalog::instance().text(titleKey);
        const auto find = [&] {
            return showingWindow<juce::FileChooserDialogBox>([&](auto& d) { return d.getName() == title; });
        };
        if (!waitFor([&] { return find() != nullptr; })) return ::testing::AssertionFailure() << "no dialog " << title;
        auto& box = *find();
        if (pictureName != nullptr) picture(pictureName);
        if (typed != nullptr) {
            auto* field = findChild<juce::TextEditor>(*findChild<juce::FileBrowserComponent>(box));
            user.click(*field);
            user.key(XK_a, XK_Control_L);
            user.type(typed);
        }
        user.click(*findChild<juce::TextButton>(box, [&](auto& b) { return b.getButtonText() == buttonText; }));
        if (!waitFor([&] { return find() == nullptr; })) return ::testing::AssertionFailure() << title << " stays open";
        return ::testing::AssertionSuccess();
    }

    // Answers the framework's alert titled so, once it shows, with its
    // button; a picture of it first when named. Whether it showed and closed.
    ::testing::AssertionResult answerQuestion(const juce::String& title, const juce::String& button,
                                              const char* pictureName = nullptr) {
        const auto find = [&] {
            return showingWindow<juce::AlertWindow>([&](auto& a) { return a.getName() == title; });
        };
        if (!waitFor([&] { return find() != nullptr; })) return ::testing::AssertionFailure() << "no alert " << title;
        if (pictureName != nullptr) picture(pictureName);
        auto* pressed = findChild<juce::TextButton>(*find(), [&](auto& b) { return b.getButtonText() == button; });
        if (pressed == nullptr) return ::testing::AssertionFailure() << "no button " << button;
        user.click(*pressed);
        if (!waitFor([&] { return find() == nullptr; })) return ::testing::AssertionFailure() << title << " stays open";
        return ::testing::AssertionSuccess();
    }

    int wireZone(int wire) {
        const auto& zones = editor().schematicView.drawing.hitZones;
        for (size_t i = 0; i < zones.size(); ++i)
            if (zones[i].wire == wire) return static_cast<int>(i);
        return -1;
    }

    std::unique_ptr<Instance> first;
    window::User user;
};

TEST_F(WindowMenu, AClickedWireOpensAndCtrlZClosesIt) {
    const auto schematic = processor().currentSchematic();
    const int wire = schematic->wireIndex("w-mid");
    const bool described = vntl::defaultSetup(*schematic).openWires.at(static_cast<size_t>(wire));
    const int zone = wireZone(wire);
    ASSERT_GE(zone, 0);
    const auto& segment = editor().schematicView.drawing.hitZones[static_cast<size_t>(zone)].segments.at(0);
    const auto onWire = editor().schematicView.toScreen(
        {(segment.first.x + segment.second.x) / 2, (segment.first.y + segment.second.y) / 2});
    ASSERT_EQ(editor().schematicView.zoneAt(onWire), zone);

    user.click(editor().schematicView, onWire);
    EXPECT_EQ(processor().copySetup().openWires.at(static_cast<size_t>(wire)), !described);
    EXPECT_TRUE(editor().schematicView.canUndo);
    picture("wire-opened");

    user.key(XK_z, XK_Control_L);
    EXPECT_EQ(processor().copySetup().openWires.at(static_cast<size_t>(wire)), described);
    EXPECT_TRUE(editor().schematicView.canRedo);
    picture("wire-closed-by-undo");
}

// The user's details typed in the preferences reach an empty title block
// whole once confirmed (the field left, the panel closed), not as their
// first letter; a field the user filled in the title block keeps its text.
TEST_F(WindowMenu, TheUsersDetailsReachTheTitleBlockWholeOnceTyped) {
    processor().setTitleBlockField(4, "Studio B");
    choose(ui::menuPreferences);
    auto& panel = editor().preferencesView;
    ASSERT_TRUE(panel.isVisible());
    user.click(panel.authorField);
    user.type("ada lovelace");
    user.click(panel.companyField);
    user.type("corvath");
    pump(100);  // timer passes while the fields are being typed
    EXPECT_FALSE(processor().currentTitleBlock().prefilled);
    EXPECT_EQ(processor().currentTitleBlock().author, "ada lovelace");  // left
    EXPECT_EQ(processor().currentTitleBlock().company, "");             // being typed

    user.click(panel, panel.closeButtonBounds().getCentre());
    EXPECT_FALSE(panel.isVisible());
    ASSERT_TRUE(waitFor([&] { return processor().currentTitleBlock().prefilled; }));
    const auto block = processor().currentTitleBlock();
    EXPECT_EQ(block.author, "ada lovelace");
    EXPECT_EQ(block.company, "corvath");
    EXPECT_EQ(block.site, "Studio B");
    EXPECT_EQ(editor().schematicView.titleBlock, block);
}

// Each detail reaches the title block once the user confirms it, the way
// they confirm it: Return, Tab, the panel closed by Escape. A project saved
// then holds all three.
TEST_F(WindowMenu, EachConfirmedDetailReachesTheTitleBlock) {
    const auto block = [&] { return processor().currentTitleBlock(); };
    choose(ui::menuPreferences);
    auto& panel = editor().preferencesView;
    ASSERT_TRUE(panel.isVisible());
    user.click(panel.authorField);
    user.type("ada");
    user.key(XK_Return);
    EXPECT_TRUE(waitFor([&] { return block().author == "ada"; })) << block().author;

    user.click(panel.companyField);
    user.type("corvath");
    user.key(XK_Tab);
    EXPECT_TRUE(waitFor([&] { return block().company == "corvath"; })) << block().company;
    EXPECT_TRUE(panel.contactField.hasKeyboardFocus(false));

    user.type("studio b");
    user.key(XK_Escape);
    EXPECT_FALSE(panel.isVisible());
    EXPECT_TRUE(waitFor([&] { return block().site == "studio b"; })) << block().site;
    EXPECT_EQ(block().author, "ada");
    EXPECT_EQ(block().company, "corvath");

    const auto project = VantrelProcessor::projectsFolder().getChildFile("details.vtproj");
    project.getParentDirectory().createDirectory();
    editor().saveAsFileChosen(project);
    vntl::Montage montage;
    vntl::TitleBlock saved;
    std::string message;
    ASSERT_TRUE(vntl::openProject(*processor().currentSchematic(), project.loadFileAsString().toStdString(), montage,
                                  saved, message))
        << message;
    EXPECT_EQ(saved.author, "ada");
    EXPECT_EQ(saved.company, "corvath");
    EXPECT_EQ(saved.site, "studio b");
}

// A name typed without its extension names a file the chooser did not ask
// about: the editor asks in the chooser's own words before replacing it.
TEST_F(WindowMenu, AFileTheExtensionNamesIsReplacedOnlyOnceTheUserAgrees) {
    const auto folder = VantrelProcessor::projectsFolder();
    folder.createDirectory();
    const auto question = [] {
        return showingWindow<juce::AlertWindow>([](auto& a) { return a.getName() == TRANS("File already exists"); });
    };
    const auto answer = [&](const juce::File& file, const juce::String& button, const char* pictureName) {
        ASSERT_TRUE(waitFor([&] { return question() != nullptr; })) << file.getFileName();
        auto& box = *question();
        auto* text = findChild<juce::Label>(box);
        ASSERT_NE(text, nullptr);
        EXPECT_TRUE(text->getText().contains(file.getFullPathName())) << text->getText();
        picture(pictureName);
        user.click(*findChild<juce::TextButton>(box, [&](auto& b) { return b.getButtonText() == button; }));
        EXPECT_TRUE(waitFor([&] { return question() == nullptr; }));
    };

    // Refused: the project that was there stays.
    const auto project = folder.getChildFile("studio.vtproj");
    ASSERT_TRUE(project.replaceWithText("the studio's project"));
    choose(ui::menuSaveProjectAs);
    ASSERT_TRUE(answerDialog("project.saveTitle", TRANS("Save"), "studio"));
    answer(project, TRANS("Cancel"), "replace-project-question");
    EXPECT_EQ(project.loadFileAsString(), "the studio's project");
    EXPECT_TRUE(processor().currentProjectPath().isEmpty());

    // Agreed: the dossier replaces the file (no application to open it).
    const auto pdf = folder.getChildFile("dossier.pdf");
    ASSERT_TRUE(pdf.replaceWithText("the previous dossier"));
    const auto path = juce::SystemStats::getEnvironmentVariable("PATH", {});
    setenv("PATH", "", 1);
    choose(ui::menuDossier);
    ASSERT_TRUE(answerDialog("dossier.saveTitle", TRANS("Save"), "dossier"));
    answer(pdf, TRANS("Overwrite"), "replace-dossier-question");
    setenv("PATH", path.toRawUTF8(), 1);
    EXPECT_TRUE(pdf.loadFileAsString().startsWith("%PDF"));
}

// Every item, picked by its id as the top bar passes it on, does what it
// says; the file items go through the framework's own dialogs.
TEST_F(WindowMenu, EveryMainMenuItemDoesWhatItSays) {
    auto& p = processor();
    const auto schematic = p.currentSchematic();
    const int r3 = schematic->componentIndex("r3");
    const int c1 = schematic->componentIndex("c1");
    const auto edit = [&](std::function<void(vntl::Setup&)> change) {
        p.applySetupEdit([&](const vntl::Schematic& s, vntl::Setup& setup) {
            setup.refs.resize(s.components.size());
            change(setup);
            return true;
        });
        editor().refreshFromProcessor();
    };
    edit([&](vntl::Setup& s) {
        s.values[size_t(r3)] = 8660;
        s.refs[size_t(c1)] = "C9";
    });

    // The menu opened by its button in the top bar, over the window (the
    // view's window holds it beside the editor), and closed by Escape.
    auto& frame = *editor().getTopLevelComponent();
    user.click(editor().topBar, editor().topBar.layout.menuButton.getCentre());
    ASSERT_TRUE(waitFor([&] { return frame.getNumChildComponents() > 1; }));
    pump(200);  // drawn
    picture("menu-open");
    // No white corners (the palette is dark), whether or not the server lets
    // windows be see-through.
    const auto menuArea = frame.getChildComponent(1)->getScreenBounds();
    const auto seen = user.look(menuArea);
    for (const auto corner : {juce::Point<int>(0, 0), {seen.getWidth() - 1, seen.getHeight() - 1}})
        EXPECT_LT(seen.getPixelAt(corner.x, corner.y).getPerceivedBrightness(), 0.5f) << corner.toString();
    user.key(XK_Escape);
    ASSERT_TRUE(waitFor([&] { return frame.getNumChildComponents() == 1; }));

    const auto empty = juce::File::createTempFile("no-application");
    empty.createDirectory();
    const auto path = juce::SystemStats::getEnvironmentVariable("PATH", {});
    const auto wasOpen = [&](int id) {
        switch (id) {
            case ui::menuPreferences:
                return editor().preferencesView.isVisible();
            case ui::menuAbout:
                return editor().aboutView.isVisible();
            default:
                return false;
        }
    };

    std::map<int, std::function<void()>> checks{
        {ui::menuOpenProject,
         [&] { EXPECT_TRUE(answerDialog("project.openTitle", TRANS("Cancel"), nullptr, "open-dialog")); }},
        {ui::menuSaveProject,  // never saved: a file is asked for, the proposed one taken
         [&] {
             ASSERT_TRUE(answerDialog("project.saveTitle", TRANS("Save"), nullptr, "save-dialog"));
             const auto saved = VantrelProcessor::projectsFolder().getChildFile(
                 juce::String::fromUTF8(schematic->name.c_str()) + ".vtproj");
             EXPECT_TRUE(saved.existsAsFile());
             EXPECT_EQ(p.currentProjectPath(), saved.getFullPathName());
         }},
        {ui::menuSaveProjectAs,
         [&] {
             // The project saved just before is listed, so that it can be picked.
             const auto listed = [] {
                 auto* box = showingWindow<juce::FileChooserDialogBox>();
                 auto* list = box != nullptr ? findChild<juce::FileListComponent>(*box) : nullptr;
                 return list != nullptr && list->getModel()->getNumRows() == 1;
             };
             EXPECT_TRUE(waitFor(listed));
             ASSERT_TRUE(answerDialog("project.saveTitle", TRANS("Save"), "copie"));
             EXPECT_TRUE(VantrelProcessor::projectsFolder().getChildFile("copie.vtproj").existsAsFile());
         }},
        {ui::menuDossier,  // beside the project, under the schematic's name; no application to open it
         [&] {
             ASSERT_TRUE(answerDialog("dossier.saveTitle", TRANS("Save"), nullptr, "dossier-dialog"));
             const auto pdf = VantrelProcessor::projectsFolder().getChildFile(
                 juce::String::fromUTF8(schematic->name.c_str()) + ".pdf");
             ASSERT_TRUE(pdf.existsAsFile());
             juce::ChildProcess qpdf;
             ASSERT_TRUE(qpdf.start(juce::StringArray{VANTREL_QPDF, "--check", pdf.getFullPathName()}));
             const auto report = qpdf.readAllProcessOutput();
             EXPECT_EQ(qpdf.getExitCode(), 0u) << report;
             EXPECT_EQ(p.currentTitleBlock().created, juce::Time::getCurrentTime().formatted("%Y-%m-%d"));
         }},
        {ui::menuAdoptSeries,
         [&] { EXPECT_TRUE(vntl::isOnSeries(p.copySetup().values[size_t(r3)], vntl::PreferredSeries::E24)); }},
        {ui::menuResetCircuit,
         [&] {
             EXPECT_TRUE(vntl::sameEdits(p.copySetup(), vntl::defaultSetup(*schematic)));
             edit([&](vntl::Setup& s) { s.refs[size_t(c1)] = "C9"; });  // for the renumbering next
         }},
        {ui::menuRenumber, [&] { EXPECT_EQ(vntl::displayedReference(*schematic, p.copySetup(), c1), "C1"); }},
        {ui::menuCopyAToB,  // A is back to the schematic's own, as B is: nothing to ask
         [&] {
             p.selectMemory(1);
             EXPECT_TRUE(vntl::sameEdits(p.copySetup(), vntl::defaultSetup(*schematic)));
             edit([](vntl::Setup& s) { s.source = 600; });
             p.selectMemory(0);
         }},
        {ui::menuCopyBToA,  // A differs from B now: replaced once the user agrees
         [&] {
             EXPECT_TRUE(answerQuestion(TextCatalog::instance().text("menu.copyBToA"),
                                        TextCatalog::instance().text("memory.copyConfirm")));
             EXPECT_EQ(p.copySetup().source, 600);
         }},
        {ui::menuViewControls, [&] { EXPECT_FALSE(editor().prefs.showControls); }},
        {ui::menuViewControls + 1, [&] { EXPECT_FALSE(editor().prefs.showResponse); }},
        {ui::menuViewControls + 2,  // the last panel shown stays
         [&] {
             EXPECT_TRUE(editor().prefs.showSchematic);
             picture("schematic-alone");
         }},
        {ui::menuPreferences, [&] { picture("preferences"); }},
        {ui::menuAbout, [&] { picture("about"); }},
    };

    juce::PopupMenu menu;
    editor().topBar.onBuildMenu(menu);
    int picked = 0;
    for (juce::PopupMenu::MenuItemIterator it(menu); it.next();) {
        const int id = it.getItem().itemID;
        if (it.getItem().isSeparator) continue;
        ASSERT_TRUE(it.getItem().isEnabled) << id;
        ASSERT_EQ(checks.count(id), 1u) << id;
        if (id == ui::menuDossier) setenv("PATH", empty.getFullPathName().toRawUTF8(), 1);
        editor().topBar.onMenuResult(id);
        pump(300);
        checks.at(id)();
        setenv("PATH", path.toRawUTF8(), 1);
        if (wasOpen(id)) {
            user.key(XK_Escape);
            EXPECT_FALSE(wasOpen(id)) << id;
        }
        ++picked;
    }
    EXPECT_EQ(picked, static_cast<int>(checks.size()));
    empty.deleteRecursively();
}

// The language chip clicked in the open panel: the window, the drawing and
// the host's parameter names change language, and the panel stays in front.
TEST_F(WindowMenu, EnglishChosenInThePreferencesIsFollowedEverywhere) {
    choose(ui::menuPreferences);
    auto& panel = editor().preferencesView;
    ASSERT_TRUE(panel.isVisible());
    picture("preferences-french");
    const auto chips = panel.chips();
    const auto english = std::find_if(chips.begin(), chips.end(), [](const auto& c) { return c.text == "English"; });
    ASSERT_NE(english, chips.end());
    user.click(panel, english->bounds.getCentre());

    EXPECT_EQ(TextCatalog::instance().current, "en");
    EXPECT_EQ(processor().libraryLanguage, "en");
    EXPECT_EQ(editor().sections[0]->getName(), "Section Low");
    const auto& cartouche = editor().schematicView.drawing.items;
    EXPECT_TRUE(std::any_of(cartouche.begin(), cartouche.end(), [](const auto& item) { return item.text == "Title"; }));
    for (auto* parameter : processor().getParameters()) {
        const auto* named = dynamic_cast<juce::AudioProcessorParameterWithID*>(parameter);
        if (named == nullptr) continue;
        if (named->paramID == "gain") {
            EXPECT_EQ(parameter->getName(64), "Output gain");
        } else if (named->paramID == "knob1") {
            EXPECT_EQ(parameter->getName(64), "BOOST Low");
        }
    }
    // Still in front, and still taking the clicks.
    EXPECT_EQ(editor().content.getIndexOfChildComponent(&panel), editor().content.getNumChildComponents() - 1);
    picture("preferences-english");
    const auto french = panel.chips().front();
    EXPECT_EQ(french.text, juce::String::fromUTF8("Français"));
    user.click(panel, panel.closeButtonBounds().getCentre());
    EXPECT_FALSE(panel.isVisible());
    picture("english");

    // The settings are written a second after the last change.
    EXPECT_TRUE(waitFor([] { return ui::Prefs::load().language == "en"; }));
}

// Tab and Shift+Tab go round the preferences' three fields, from the panel
// as it opens and after Return in a field too, and leave the About panel
// focused; Escape then still closes each. Tab used to leave for the window
// behind, where Escape did nothing.
TEST_F(WindowMenu, TabKeepsTheKeysInAnOpenPanel) {
    choose(ui::menuPreferences);
    auto& panel = editor().preferencesView;
    ASSERT_TRUE(panel.isVisible());
    const std::array<juce::TextEditor*, 3> fields{&panel.authorField, &panel.companyField, &panel.contactField};
    const auto focusedField = [&] {
        for (size_t i = 0; i < fields.size(); ++i)
            if (fields[i]->hasKeyboardFocus(false)) return static_cast<int>(i);
        return -1;
    };
    const struct {
        KeySym key, modifier;
        int field;  // focused after the key, -1 the panel
    } steps[] = {{XK_Tab, NoSymbol, 0},   {XK_Tab, NoSymbol, 1},     {XK_Tab, NoSymbol, 2},
                 {XK_Tab, NoSymbol, 0},   {XK_Tab, XK_Shift_L, 2},   {XK_Return, NoSymbol, -1},
                 {XK_Tab, XK_Shift_L, 2}, {XK_Return, NoSymbol, -1}, {XK_Tab, NoSymbol, 0}};
    for (size_t i = 0; i < std::size(steps); ++i) {
        user.key(steps[i].key, steps[i].modifier);
        EXPECT_EQ(focusedField(), steps[i].field) << "step " << i;
    }
    user.key(XK_Escape);
    EXPECT_FALSE(panel.isVisible());

    choose(ui::menuAbout);
    auto& about = editor().aboutView;
    ASSERT_TRUE(about.isVisible());
    for (const KeySym modifier : {KeySym{NoSymbol}, KeySym{XK_Shift_L}}) {
        user.key(XK_Tab, modifier);
        EXPECT_TRUE(about.hasKeyboardFocus(false)) << (modifier == NoSymbol ? "Tab" : "Shift+Tab");
    }
    user.key(XK_Escape);
    EXPECT_FALSE(about.isVisible());
}

// Saved through the dialog with a name typed in, opened through the other
// dialog in a second instance on another schematic: the same session.
TEST_F(WindowMenu, ASavedProjectOpensAsTheSameSessionInASecondInstance) {
    auto& p = processor();
    const int wire = p.currentSchematic()->wireIndex("w-high");
    editor().schematicView.onWireClicked(wire);
    p.setTitleBlockField(0, "Studio");
    editor().storedView.onAdd();
    editor().storedView.finishRename(true);
    p.setParameterPlain("gain", 4.5f);
    pump(100);

    choose(ui::menuSaveProjectAs);
    ASSERT_TRUE(answerDialog("project.saveTitle", TRANS("Save"), "studio"));
    const auto file = VantrelProcessor::projectsFolder().getChildFile("studio.vtproj");
    ASSERT_TRUE(file.existsAsFile());
    picture("project-saved");

    Instance second;
    second.processor.selectSchematic("brique-creux");
    pump(100);
    second.editor().topBar.onMenuResult(ui::menuOpenProject);
    ASSERT_TRUE(answerDialog("project.openTitle", TRANS("Open"), "studio.vtproj"));

    auto& q = second.processor;
    EXPECT_EQ(q.currentSchematic()->id, p.currentSchematic()->id);
    EXPECT_TRUE(vntl::sameEdits(q.copySetup(), p.copySetup()));
    EXPECT_EQ(q.currentTitleBlock(), p.currentTitleBlock());
    EXPECT_EQ(q.storedSettings.size(), 1u);
    EXPECT_EQ(q.parameters.getRawParameterValue("gain")->load(), 4.5f);
    EXPECT_EQ(q.currentProjectPath(), file.getFullPathName());
    picture("project-opened", &second);
}

// A project that leaves out its open wires and holds values outside their
// parts' range opens as the schematic has them, and an alert over the window
// names the parts reset. Before, every wire closed and the values stayed: a
// 292-digit number in the value bubble, "1?" on the drawing.
TEST_F(WindowMenu, AProjectsValuesOutOfRangeOpenAsTheSchematicsOwnAndAreNamed) {
    const auto folder = juce::File::createTempFile("out-of-range");
    folder.createDirectory();
    const auto file = folder.getChildFile("hors.vtproj");
    ASSERT_TRUE(file.replaceWithText(R"({"kind": "vantrel-project", "format": 1, "schematic": {"id": "vantrel-kit"},)"
                                     R"( "montage": {"values": {"r1": 1e300, "c1": 1e-300, "r2": 2200}}})"));
    editor().projectFileChosen(file);
    juce::AlertWindow* alert = nullptr;
    ASSERT_TRUE(waitFor([&] { return (alert = showingWindow<juce::AlertWindow>()) != nullptr; }));
    EXPECT_EQ(alert->getName(), TextCatalog::instance().text("project.errorTitle"));
    auto* text = findChild<juce::Label>(*alert);
    ASSERT_NE(text, nullptr);
    EXPECT_TRUE(text->getText().endsWith(juce::String::fromUTF8(
        "Des valeurs hors des limites de leur type sont remplacées par celles du schéma : « R1 », « C1 ».")))
        << text->getText();
    pump(300);  // drawn
    picture("project-values-reset");
    ASSERT_TRUE(waitFor([&] { return window::takesTheKeys(*alert); }));
    user.key(XK_Return);
    EXPECT_TRUE(waitFor([] { return showingWindow<juce::AlertWindow>() == nullptr; }));

    const auto schematic = processor().currentSchematic();
    const auto own = vntl::defaultSetup(*schematic);
    const auto opened = processor().copySetup();
    for (const char* id : {"r1", "c1"}) {
        const auto i = static_cast<size_t>(schematic->componentIndex(id));
        EXPECT_EQ(opened.values[i], own.values[i]) << id;
    }
    EXPECT_EQ(opened.values[static_cast<size_t>(schematic->componentIndex("r2"))], 2200.0);
    EXPECT_EQ(opened.openWires, own.openWires) << "the wires the kit starts open";
    folder.deleteRecursively();
}

// Snapshots taken, renamed, undone and recalled, and memories copied over
// each other, as the user does them: the circuit playing stays, so the timer
// builds nothing and the host's knobs and gain reach it at once. Before,
// each advanced the circuit's generation: the timer built and crossfaded the
// same circuit again, and the host's automation waited for it.
TEST_F(WindowMenu, SnapshotsAndMemoryCopiesLeaveTheCircuitPlaying) {
    auto& p = processor();
    pump(100);
    const int generation = p.editGeneration.load();
    ASSERT_EQ(p.appliedGeneration.load(), generation);
    editor().storedView.onAdd();
    editor().storedView.finishRename(true);
    choose(ui::menuCopyAToB);  // over a memory without the snapshot: asked first
    ASSERT_TRUE(answerQuestion(TextCatalog::instance().text("menu.copyAToB"),
                               TextCatalog::instance().text("memory.copyConfirm")));
    p.selectMemory(1);                                                // as its button in the top bar does
    ASSERT_TRUE(waitFor([&] { return editor().shownMemory == 1; }));  // what the user then clicks in
    editor().storedView.onAdd();
    editor().storedView.finishRename(true);
    ASSERT_TRUE(p.undo());
    editor().storedView.onRecall(0);  // the snapshot copied from A: the circuit playing
    choose(ui::menuCopyAToB);         // onto the memory in use, equal
    choose(ui::menuCopyBToA);
    pump(200);  // the timer's ticks
    EXPECT_EQ(p.currentMemory, 1);
    EXPECT_EQ(p.storedSettings.size(), 1u);
    EXPECT_EQ(p.editGeneration.load(), generation);
    EXPECT_EQ(p.appliedGeneration.load(), generation);
    p.setParameterPlain("knob1", 0.9f);
    p.publishParameters();
    EXPECT_NEAR(p.engine.knobTarget[0].load(), 0.9, 1e-6);
}

// A user language in Greek and a title in Greek and Japanese: the window
// draws their letters (the embedded fonts have none of them) from the
// system's fonts, in the view bar and in the cartouche alike.
TEST_F(WindowMenu, GreekAndJapaneseTextsAreDrawnWithTheirLetters) {
    const auto folder = languagesFolder();
    ASSERT_TRUE(folder.createDirectory());
    const auto greek = folder.getChildFile("el.json");
    ASSERT_TRUE(greek.replaceWithText(juce::String::fromUTF8(R"({"language": "Ελληνικά", "code": "el", "strings": {
        "view.controls": "ΧΕΙΡΙΣΤΗΡΙΑ", "view.response": "ΑΠΟΚΡΙΣΗ", "view.schematic": "ΣΧΗΜΑ",
        "curve.title": "ΑΠΟΚΡΙΣΗ", "schematic.title": "ΣΧΗΜΑ", "titleblock.title": "Τίτλος"}})")));
    ui::Prefs greekSettings = ui::Prefs::load();
    greekSettings.language = "el";
    ASSERT_TRUE(greekSettings.save());
    first.reset();
    first = std::make_unique<Instance>();
    ASSERT_EQ(TextCatalog::instance().current, "el");
    processor().setTitleBlockField(0, juce::String::fromUTF8("Μίξη Α · 日本語のミックス").toStdString());
    const auto& view = editor().schematicView;
    const auto& items = view.drawing.items;
    const auto isTitle = [](const vntl::DisplayItem& item) {
        return item.style == vntl::DisplayItemStyle::TitleBlockValue && item.text.find("日本語") != std::string::npos;
    };
    ASSERT_TRUE(waitFor([&] { return std::any_of(items.begin(), items.end(), isTitle); }));

    // Pixels of the text colour where each text is drawn: none would be
    // there if its letters were missing. Waited for: the first text in a
    // script reads its font, which a loaded machine takes a while over.
    const auto inked = [&](juce::Component& view, juce::Rectangle<float> area) {
        const auto seen = user.look(view.localAreaToGlobal(area).getSmallestIntegerContainer());
        int count = 0;
        for (int y = 0; y < seen.getHeight(); ++y)
            for (int x = 0; x < seen.getWidth(); ++x)
                count += seen.getPixelAt(x, y).getPerceivedBrightness() > 0.5f ? 1 : 0;
        return count;
    };
    for (int tab = 0; tab < 3; ++tab)
        EXPECT_TRUE(waitFor([&] { return inked(editor().viewBar, editor().viewBar.tabBounds(tab)) > 20; }, 10000))
            << "tab " << tab;
    const auto title = std::find_if(items.begin(), items.end(), isTitle);
    const juce::Rectangle<float> box(view.toScreen({title->box.minX, title->box.minY}),
                                     view.toScreen({title->box.maxX, title->box.maxY}));
    // The Japanese half of the title, on its right.
    EXPECT_TRUE(
        waitFor([&] { return inked(editor().schematicView, box.withTrimmedLeft(box.getWidth() * 0.6f)) > 20; }, 10000));
    picture("greek-and-japanese");
    greek.deleteFile();
}

// A project opened brings its title block, though the session has a title
// of its own, and saved again it keeps it; the session's author fills the
// field the project left empty.
TEST_F(WindowMenu, AnOpenedProjectKeepsItsTitleWhenSavedAgain) {
    auto& p = processor();
    p.setTitleBlockField(0, "Mix A");
    const auto file = VantrelProcessor::projectsFolder().getChildFile("mixa.vtproj");
    file.getParentDirectory().createDirectory();
    editor().saveAsFileChosen(file);
    ASSERT_TRUE(file.existsAsFile());

    p.setTitleBlockField(0, "Mix B");
    p.setTitleBlockField(2, "Ada");
    choose(ui::menuOpenProject);
    ASSERT_TRUE(answerDialog("project.openTitle", TRANS("Open"), "mixa.vtproj"));
    EXPECT_EQ(p.currentTitleBlock().title, "Mix A");
    EXPECT_EQ(p.currentTitleBlock().author, "Ada");
    EXPECT_TRUE(waitFor([&] { return editor().schematicView.titleBlock.title == "Mix A"; }));

    choose(ui::menuSaveProject);  // to the file opened, at once
    vntl::Montage montage;
    vntl::TitleBlock saved;
    std::string message;
    ASSERT_TRUE(
        vntl::openProject(*p.currentSchematic(), file.loadFileAsString().toStdString(), montage, saved, message))
        << message;
    EXPECT_EQ(saved.title, "Mix A");
    EXPECT_EQ(saved.author, "Ada");
}

// The framework's own file dialog speaks the interface's language: its
// buttons, its file name caption and its question before a file is replaced.
TEST_F(WindowMenu, TheFileDialogSpeaksTheInterfacesLanguage) {
    auto& catalog = TextCatalog::instance();
    for (const char* language : {"en", "fr"}) {
        catalog.setLanguage(language);
        pump(100);  // the window follows the language
        choose(ui::menuSaveProjectAs);
        ASSERT_TRUE(waitFor([] { return showingWindow<juce::FileChooserDialogBox>() != nullptr; })) << language;
        auto& box = *showingWindow<juce::FileChooserDialogBox>();
        for (const char* key : {"dialog.save", "dialog.cancel", "dialog.newFolder"})
            EXPECT_NE(findChild<juce::TextButton>(box, [&](auto& b) { return b.getButtonText() == catalog.text(key); }),
                      nullptr)
                << language << " " << key;
        EXPECT_NE(findChild<juce::Label>(box, [&](auto& l) { return l.getText() == catalog.text("dialog.file"); }),
                  nullptr)
            << language;
        EXPECT_TRUE(answerDialog("project.saveTitle", catalog.text("dialog.cancel"), nullptr,
                                 (juce::String("save-dialog-") + language).toRawUTF8()));
    }
    EXPECT_EQ(TRANS("Are you sure you want to overwrite it?"), catalog.text("dialog.overwriteQuestion"));
    EXPECT_EQ(TRANS("There's already a file called: FLNM"), catalog.textWith("dialog.fileExistsText", "FLNM"));
}

// Copying a memory over one that differs asks first, in the interface's
// language; refused, the target stays; a copy over an equal memory asks
// nothing.
TEST_F(WindowMenu, CopyingAMemoryOverAnotherAsksFirst) {
    auto& p = processor();
    choose(ui::menuCopyAToB);  // both memories as the schematic describes them
    EXPECT_EQ(showingWindow<juce::AlertWindow>(), nullptr);

    p.selectMemory(1);
    p.setSourceLoad(600.0, 10000.0);
    editor().refreshFromProcessor();
    auto& catalog = TextCatalog::instance();
    for (const char* language : {"en", "fr"}) {
        catalog.setLanguage(language);
        pump(100);  // the window follows the language
        choose(ui::menuCopyAToB);
        EXPECT_TRUE(answerQuestion(catalog.text("menu.copyAToB"), catalog.text("dialog.cancel"),
                                   (juce::String("copy-question-") + language).toRawUTF8()))
            << language;
        EXPECT_EQ(p.copySetup().source, 600.0) << language;
    }
    choose(ui::menuCopyAToB);
    EXPECT_TRUE(answerQuestion(catalog.text("menu.copyAToB"), catalog.text("memory.copyConfirm")));
    EXPECT_EQ(p.copySetup().source, vntl::defaultSetup(*p.currentSchematic()).source);
}

// The host restores another session while the copy's question is open: OK
// overwrites nothing with contents the user never saw, and the question is
// asked again on the memories as they are now (OK copied the restored A over
// the restored B, as only the schematic was checked).
TEST_F(WindowMenu, ACopyIsAskedAgainWhenTheHostRestoredAnotherSessionUnderItsQuestion) {
    auto& p = processor();
    const auto memorySource = [&](int memory) {
        if (p.currentMemory == memory) return p.copySetup().source;
        const juce::ScopedLock held(p.lock);
        return p.sessions.sessions[p.schematic->id].memories[static_cast<size_t>(memory)].setup.source;
    };
    juce::MemoryBlock restored;  // another session: memory B on another source
    {
        VantrelProcessor other;
        other.selectMemory(1);
        other.setSourceLoad(100.0, 10000.0);
        other.selectMemory(0);
        other.getStateInformation(restored);
    }
    p.selectMemory(1);
    p.setSourceLoad(600.0, 10000.0);
    p.selectMemory(0);
    editor().refreshFromProcessor();

    const auto& catalog = TextCatalog::instance();
    const auto title = catalog.text("menu.copyAToB");
    const auto question = [&] {
        return showingWindow<juce::AlertWindow>(
            [&](auto& a) { return a.getName() == title && !a.getProperties().contains("answered"); });
    };
    choose(ui::menuCopyAToB);
    ASSERT_TRUE(waitFor([&] { return question() != nullptr; }));
    p.setStateInformation(restored.getData(), static_cast<int>(restored.getSize()));
    ASSERT_EQ(memorySource(1), 100.0);
    auto* asked = question();
    asked->getProperties().set("answered", true);
    user.click(*findChild<juce::TextButton>(
        *asked, [&](auto& b) { return b.getButtonText() == catalog.text("memory.copyConfirm"); }));
    EXPECT_EQ(memorySource(1), 100.0) << "B overwritten with contents the user never saw";
    ASSERT_TRUE(waitFor([&] { return question() != nullptr; })) << "not asked again";
    picture("copy-asked-again");

    // Asked again: Cancel keeps B as restored, and OK with nothing changed copies.
    EXPECT_TRUE(answerQuestion(title, catalog.text("dialog.cancel")));
    EXPECT_EQ(memorySource(1), 100.0);
    choose(ui::menuCopyAToB);
    EXPECT_TRUE(answerQuestion(title, catalog.text("memory.copyConfirm")));
    EXPECT_EQ(memorySource(1), memorySource(0));
}

// Once a file dialog or a question has closed, Ctrl+Z and Ctrl+Y reach the
// window again: the framework left the focus with no one, and the keys went
// nowhere until the user clicked in the window.
TEST_F(WindowMenu, UndoKeysWorkOnceADialogOrQuestionHasClosed) {
    auto& p = processor();
    const int r3 = p.currentSchematic()->componentIndex("r3");
    const double own = p.copySetup().values[size_t(r3)];
    const auto setR3 = [&] {
        p.applySetupEdit([&](const vntl::Schematic&, vntl::Setup& setup) {
            setup.values[size_t(r3)] = 8660;
            return true;
        });
        editor().refreshFromProcessor();
    };
    const auto undone = [&] {
        user.key(XK_z, XK_Control_L);
        return p.copySetup().values[size_t(r3)] == own;
    };

    setR3();
    choose(ui::menuSaveProjectAs);
    ASSERT_TRUE(answerDialog("project.saveTitle", TRANS("Save"), "keys"));
    EXPECT_TRUE(undone()) << "after the file dialog";

    setR3();  // memory A now differs from B: the copy asks first
    choose(ui::menuCopyAToB);
    const auto& catalog = TextCatalog::instance();
    ASSERT_TRUE(answerQuestion(catalog.text("menu.copyAToB"), catalog.text("dialog.cancel")));
    EXPECT_TRUE(undone()) << "after the question";
}

// A double-click on the button of a question or of a message answers it
// once; its second click, on the window below where the button stood, acts
// on nothing: it toggled the wire the drawing showed there, or opened the
// part's bubble (the framework counts it as a first click, the window under
// it not being the question's).
TEST_F(WindowMenu, TheSecondClickOnAQuestionsButtonActsOnNothingBelow) {
    auto& p = processor();
    auto& view = editor().schematicView;
    const auto& catalog = TextCatalog::instance();
    const struct {
        const char* name;
        std::function<void()> ask;
        juce::String title, button;
    } cases[] = {
        {"copy, confirmed", [&] { choose(ui::menuCopyAToB); }, catalog.text("menu.copyAToB"),
         catalog.text("memory.copyConfirm")},
        {"copy, cancelled", [&] { choose(ui::menuCopyAToB); }, catalog.text("menu.copyAToB"),
         catalog.text("dialog.cancel")},
        {"message", [&] { editor().showFileError("project.errorTitle", "?"); }, catalog.text("project.errorTitle"),
         "OK"},
    };
    for (const auto& c : cases) {
        p.selectMemory(1);  // B differs from A: the copy asks
        p.setSourceLoad(600.0 + 100.0 * static_cast<double>(&c - cases), 10000.0);
        p.selectMemory(0);
        editor().refreshFromProcessor();
        c.ask();
        juce::AlertWindow* alert = nullptr;
        ASSERT_TRUE(waitFor([&] {
            alert = showingWindow<juce::AlertWindow>([&](auto& a) { return a.getName() == c.title; });
            return alert != nullptr;
        })) << c.name;
        auto* button = findChild<juce::TextButton>(*alert, [&](auto& b) { return b.getButtonText() == c.button; });
        ASSERT_NE(button, nullptr) << c.name;
        const auto centre = button->getLocalBounds().getCentre().toFloat();

        // Something of the drawing that a click acts on brought under the button.
        const auto under = view.getLocalPoint(nullptr, button->localPointToGlobal(centre));
        ASSERT_TRUE(view.drawingArea().contains(under)) << c.name << " " << under.toString();
        bool clickable = false;
        for (const auto& zone : view.drawing.hitZones) {
            if (clickable) break;
            view.panBy(under -
                       view.toScreen({(zone.box.minX + zone.box.maxX) / 2, (zone.box.minY + zone.box.maxY) / 2}));
            clickable = view.isClickable(view.zoneAt(under));
        }
        ASSERT_TRUE(clickable) << c.name << ": nothing clickable brought under the button";
        const auto setup = p.copySetup();

        user.doubleClick(*button, centre);
        EXPECT_TRUE(waitFor([&] { return showingWindow<juce::AlertWindow>() == nullptr; })) << c.name;
        EXPECT_EQ(p.copySetup().openWires, setup.openWires) << c.name;
        EXPECT_EQ(p.copySetup().disabled, setup.disabled) << c.name;
        EXPECT_FALSE(editor().valueBubble.isVisible()) << c.name;
        EXPECT_FALSE(editor().textBubble.isVisible()) << c.name;
    }
}

// The host closes the window while it asks a question: the question closes
// with it, unanswered, and the next window takes the user's clicks (the
// question used to stay, holding every click and key of the next window).
TEST_F(WindowMenu, AQuestionOpenWhenTheWindowClosesClosesWithIt) {
    auto& p = processor();
    p.selectMemory(1);
    p.setSourceLoad(600.0, 10000.0);
    editor().refreshFromProcessor();
    choose(ui::menuCopyAToB);
    ASSERT_TRUE(waitFor([] { return showingWindow<juce::AlertWindow>() != nullptr; }));

    first->frame.reset();
    first->view.reset();
    EXPECT_TRUE(waitFor([] { return showingWindow<juce::AlertWindow>() == nullptr; }));
    EXPECT_EQ(p.copySetup().source, 600.0);
    first->view.reset(dynamic_cast<VantrelEditor*>(p.createEditorIfNeeded()));
    first->frame = window::showInHost(editor());
    pump(700);
    const bool shown = editor().prefs.showControls;
    user.click(editor().viewBar, editor().viewBar.tabBounds(0).getCentre());
    EXPECT_NE(editor().prefs.showControls, shown) << "the click was held";
}

// Settings that cannot be read are told once, over the first window that
// shows; the next window keeps quiet, and the file stays as it was.
TEST_F(WindowMenu, UnreadableSettingsAreToldOnce) {
    const auto file = ui::Prefs::filePath();
    const auto deep = juce::String::repeatedString("[", 60000);
    ASSERT_TRUE(file.replaceWithText(deep));
    auto second = std::make_unique<Instance>();
    juce::AlertWindow* alert = nullptr;
    ASSERT_TRUE(waitFor([&] { return (alert = showingWindow<juce::AlertWindow>()) != nullptr; }));
    EXPECT_EQ(alert->getName(), TextCatalog::instance().text("prefs.errorTitle"));
    auto* text = findChild<juce::Label>(*alert);
    ASSERT_NE(text, nullptr);
    EXPECT_TRUE(text->getText().contains(file.getFullPathName())) << text->getText();
    EXPECT_NEAR(alert->getScreenBounds().getCentreX(), second->frame->getScreenBounds().getCentreX(), 2);
    picture("settings-unreadable", second.get());
    ASSERT_TRUE(waitFor([&] { return window::takesTheKeys(*alert); }));
    user.key(XK_Return);
    EXPECT_TRUE(waitFor([] { return showingWindow<juce::AlertWindow>() == nullptr; }));
    second.reset();

    Instance third;
    pump(300);
    EXPECT_EQ(showingWindow<juce::AlertWindow>(), nullptr);
    EXPECT_EQ(file.loadFileAsString(), deep);
}

// The alert of a failed write names what failed and why, over the window
// and in its look; the file that was there stays.
TEST_F(WindowMenu, FailedWritesAreShownOverTheWindow) {
    const auto folder = juce::File::createTempFile("failed-writes");
    folder.createDirectory();
    const auto answer = [&](const char* titleKey, const juce::String& message, const juce::String& name) {
        juce::AlertWindow* alert = nullptr;
        waitFor([&] {
            alert = showingWindow<juce::AlertWindow>(
                [&](auto& a) { return a.getName() == TextCatalog::instance().text(titleKey); });
            return alert != nullptr;
        });
        ASSERT_NE(alert, nullptr) << titleKey;
        auto* text = findChild<juce::Label>(*alert);
        ASSERT_NE(text, nullptr);
        EXPECT_TRUE(text->getText().endsWith(message)) << text->getText();
        EXPECT_EQ(&alert->getLookAndFeel(), &editor().lookAndFeel);
        // Centred over the window.
        EXPECT_NEAR(alert->getScreenBounds().getCentreX(), first->frame->getScreenBounds().getCentreX(), 2);
        // Painted in the window's palette.
        const auto image = alert->createComponentSnapshot(alert->getLocalBounds());
        EXPECT_EQ(image.getPixelAt(alert->getWidth() - 6, alert->getHeight() / 2), currentPalette().panel);
        // The warning sign inside the column left of the text.
        EXPECT_EQ(image.getPixelAt(30, 56), currentPalette().error);
        picture(name);
        ASSERT_TRUE(waitFor([&] { return window::takesTheKeys(*alert); }));
        user.key(XK_Return);
        EXPECT_TRUE(waitFor([] { return showingWindow<juce::AlertWindow>() == nullptr; }));
    };

    // A project whose folder cannot be made: a file stands in its place.
    const auto blocker = folder.getChildFile("blocker");
    ASSERT_TRUE(blocker.replaceWithText("a file"));
    const auto project = blocker.getChildFile("projet.vtproj");
    editor().saveAsFileChosen(project);
    answer("project.errorTitle",
           juce::String::fromUTF8("Le projet n'a pas pu être écrit : ") + project.getFullPathName() + " (" +
               blocker.getFullPathName() + " n'est pas un dossier)",
           "project-error");

    // A dossier that cannot be written whole.
    const auto pdf = folder.getChildFile("dossier.pdf");
    ASSERT_TRUE(pdf.replaceWithText("the previous dossier"));
    {
        const test::FileSizeLimit limit(200000);  // the fonts pass, the PDF does not
        editor().dossierFileChosen(pdf);
    }
    answer("dossier.errorTitle",
           juce::String::fromUTF8("Le fichier n'a pas pu être écrit : ") + pdf.getFullPathName() +
               " (le fichier est trop grand pour ce disque)",
           "dossier-error");
    EXPECT_EQ(pdf.loadFileAsString(), "the previous dossier");

    // A project made on a schematic this plug-in does not carry.
    const auto foreign = folder.getChildFile("autre.vtproj");
    ASSERT_TRUE(foreign.replaceWithText(R"({"kind": "vantrel-project", "format": 1, "schematic": {"id": "inconnu"}})"));
    const auto before = processor().copySetup();
    editor().projectFileChosen(foreign);
    answer("project.errorTitle",
           juce::String::fromUTF8("Ce projet est fait sur le schéma « inconnu », que ce plug-in ne connaît pas."),
           "project-unknown");
    EXPECT_TRUE(vntl::sameEdits(processor().copySetup(), before));
    folder.deleteRecursively();
}

// A circuit the simulation refuses (here a user's description with two
// capacitors in parallel), or that gets no signal at its output as it stands
// (a switch left on its mute position), still gets its dossier, and the
// alert after the export says why, over the window.
TEST_F(WindowMenu, ADossierOfARefusedCircuitSaysWhy) {
    struct Case {
        const char* name;  // of the description in the test data
        const char* said;
        const char* picture;
    };
    const Case cases[] = {
        {"capacitor_loop", "Le composant C2 ferme une boucle formée seulement de condensateurs et de la source",
         "dossier-refused"},
        {"mute_switch", "« MUET » en position 2 : aucun signal n'atteint la sortie", "dossier-silent"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.picture);
        const auto description = juce::File(VANTREL_TEST_DATA_DIR).getChildFile(juce::String(c.name) + ".json");
        const auto loaded = vntl::loadSchematic(description.loadFileAsString().toStdString());
        ASSERT_TRUE(loaded.ok) << loaded.message;
        const auto schematic = std::make_shared<const vntl::Schematic>(loaded.schematic);
        {
            const juce::ScopedLock held(processor().lock);
            processor().library.push_back(schematic);
        }
        processor().switchSchematic(schematic);
        const auto folder = juce::File::createTempFile("refused");
        folder.createDirectory();
        juce::String error;
        ASSERT_TRUE(editor().writeDossier(folder.getChildFile("dossier.pdf"), error)) << error;
        juce::AlertWindow* alert = nullptr;
        ASSERT_TRUE(waitFor([&] { return (alert = showingWindow<juce::AlertWindow>()) != nullptr; }));
        EXPECT_EQ(alert->getName(), TextCatalog::instance().text("dossier.errorTitle"));
        auto* text = findChild<juce::Label>(*alert);
        ASSERT_NE(text, nullptr);
        EXPECT_TRUE(text->getText().contains(juce::String::fromUTF8(c.said))) << text->getText();
        picture(c.picture);
        ASSERT_TRUE(waitFor([&] { return window::takesTheKeys(*alert); }));
        user.key(XK_Return);
        EXPECT_TRUE(waitFor([] { return showingWindow<juce::AlertWindow>() == nullptr; }));
        folder.deleteRecursively();
    }
}

// A project file that is a pipe, or far larger than a project, is refused at
// once with the reason, read neither whole nor at all; nothing changes. A
// pipe used to freeze the window for good, waiting for a writer.
TEST_F(WindowMenu, AProjectFileThatIsNoneIsRefusedAtOnceWithTheReason) {
    const auto folder = juce::File::createTempFile("no-projects");
    folder.createDirectory();
    const auto pipe = folder.getChildFile("x.vtproj");
    ASSERT_EQ(mkfifo(pipe.getFullPathName().toRawUTF8(), 0600), 0);
    const auto huge = folder.getChildFile("huge.vtproj");
    ASSERT_TRUE(huge.create());
    ASSERT_EQ(truncate(huge.getFullPathName().toRawUTF8(), 17 * 1024 * 1024), 0);  // sparse: costs no disk

    // Should the opening wait for a writer, one comes and goes: the test
    // then fails on the message instead of hanging.
    std::atomic<bool> done{false};
    std::thread writer([&] {
        while (!done) {
            if (const int end = open(pipe.getFullPathName().toRawUTF8(), O_WRONLY | O_NONBLOCK); end >= 0) close(end);
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
    });

    const auto before = processor().copySetup();
    const struct {
        juce::File file;
        const char* reason;
    } cases[] = {{pipe, "ce n'est pas un fichier ordinaire"}, {huge, "fichier de plus de 16 Mio"}};
    for (const auto& c : cases) {
        editor().projectFileChosen(c.file);
        juce::AlertWindow* alert = nullptr;
        ASSERT_TRUE(waitFor([&] { return (alert = showingWindow<juce::AlertWindow>()) != nullptr; }));
        EXPECT_EQ(alert->getName(), TextCatalog::instance().text("project.errorTitle"));
        auto* text = findChild<juce::Label>(*alert);
        ASSERT_NE(text, nullptr);
        EXPECT_TRUE(text->getText().endsWith(juce::String::fromUTF8("Le projet n'a pas pu être lu : ") +
                                             c.file.getFullPathName() + " (" + juce::String::fromUTF8(c.reason) + ")"))
            << text->getText();
        ASSERT_TRUE(waitFor([&] { return window::takesTheKeys(*alert); }));
        user.key(XK_Return);
        EXPECT_TRUE(waitFor([] { return showingWindow<juce::AlertWindow>() == nullptr; }));
    }
    done = true;
    writer.join();
    EXPECT_TRUE(vntl::sameEdits(processor().copySetup(), before));
    EXPECT_TRUE(processor().currentProjectPath().isEmpty());
    folder.deleteRecursively();
}

}  // namespace
