// The main menu, the two panels it opens, and the file actions that go
// through a chooser: opening a project, saving one under a new name,
// exporting the dossier. Each chooser hands its file to a function that
// takes the file itself, so the actions also run without a dialog.
// Message thread only.

#include "ui/editor/MainMenu.h"

#include "engine/documents/montage.h"
#include "engine/documents/project_file.h"
#include "engine/documents/read_file.h"
#include "engine/drawing/renumbering.h"
#include "engine/model/edit_operations.h"
#include "plugin/Edits.h"
#include "text/TextCatalog.h"
#include "text/TextDecoding.h"
#include "ui/editor/VantrelEditor.h"
#include "ui/look/Fonts.h"

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>

namespace ui {

bool desktopFileDialogs = true;

MainMenuState mainMenuState(const VantrelProcessor& processor, const Prefs& prefs) {
    vntl::SeriesChoice series;
    {
        const juce::ScopedLock held(processor.lock);
        series = processor.seriesChoice;
    }
    const auto setup = processor.copySetup();
    const auto schematic = processor.currentSchematic();

    MainMenuState state;
    state.offSeries = vntl::hasOffSeriesValues(*schematic, setup, series);
    auto reset = setup;
    vntl::resetCircuit(*schematic, reset);
    state.circuitEdited = !vntl::sameEdits(reset, setup);
    const auto references = vntl::assignReferences(*schematic, setup);
    for (size_t c = 0; c < references.size() && !state.renumberable; ++c)
        state.renumberable = references[c] != vntl::displayedReference(*schematic, setup, static_cast<int>(c));
    state.shown = {prefs.showControls, prefs.showResponse, prefs.showSchematic};
    return state;
}

void fillMainMenu(juce::PopupMenu& menu, const MainMenuState& state) {
    const auto& catalog = TextCatalog::instance();
    menu.addItem(menuOpenProject, catalog.text("menu.open"), true, false);
    menu.addItem(menuSaveProject, catalog.text("menu.save"), true, false);
    menu.addItem(menuSaveProjectAs, catalog.text("menu.saveAs"), true, false);
    menu.addItem(menuDossier, catalog.text("menu.dossier"), true, false);
    menu.addSeparator();
    menu.addItem(menuAdoptSeries, catalog.text("menu.adoptSeries"), state.offSeries, false);
    menu.addItem(menuResetCircuit, catalog.text("menu.resetCircuit"), state.circuitEdited, false);
    menu.addItem(menuRenumber, catalog.text("menu.renumber"), state.renumberable, false);
    menu.addSeparator();
    menu.addItem(menuCopyAToB, catalog.text("menu.copyAToB"), true, false);
    menu.addItem(menuCopyBToA, catalog.text("menu.copyBToA"), true, false);
    menu.addSeparator();
    // The one panel left shown cannot be closed.
    const char* viewKeys[] = {"menu.view.controls", "menu.view.response", "menu.view.schematic"};
    const auto shownCount = std::count(state.shown.begin(), state.shown.end(), true);
    for (size_t i = 0; i < state.shown.size(); ++i)
        menu.addItem(menuViewControls + static_cast<int>(i), catalog.text(viewKeys[i]),
                     !(state.shown[i] && shownCount == 1), state.shown[i]);
    menu.addSeparator();
    menu.addItem(menuPreferences, catalog.text("menu.preferences"), true, false);
    menu.addItem(menuAbout, catalog.text("menu.about"), true, false);
}

}  // namespace ui

namespace {

// A project is some tens of kilobytes; a file far larger is none, and is not
// read into memory.
constexpr std::size_t maxProjectBytes = 16 * 1024 * 1024;

// The desktop's viewer for a file, given its path as its one argument. The
// framework's File::startAsProcess hands the path to /bin/sh in double
// quotes, where "$(...)" and backquotes in a name (a title proposes them) ran
// as commands, and runs a file that may be run instead of opening it.
void openInViewer(const juce::File& file) {
    const std::string path = file.getFullPathName().toStdString();
    std::string program = "xdg-open";
    char* const arguments[] = {program.data(), const_cast<char*>(path.c_str()), nullptr};
    // The viewer is left running in a session of its own; the process
    // between is waited for at once, so that no child of the host's is left.
    const pid_t middle = fork();
    if (middle == 0) {
        setsid();
        if (fork() == 0) execvp(arguments[0], arguments);
        _exit(0);
    }
    if (middle > 0) waitpid(middle, nullptr, 0);
}

// A folder the user is offered: created when missing, so the dialog opens in it.
juce::File preparedFolder(const juce::File& folder) {
    folder.createDirectory();
    return folder;
}

}  // namespace

void VantrelEditor::buildMainMenu(juce::PopupMenu& menu) {
    ui::fillMainMenu(menu, ui::mainMenuState(processor, prefs));
}

void VantrelEditor::mainMenuChosen(int id) {
    switch (id) {
        case ui::menuOpenProject:
            chooseProjectToOpen();
            break;
        case ui::menuSaveProject:
            saveProject(false);
            break;
        case ui::menuSaveProjectAs:
            saveProject(true);
            break;
        case ui::menuDossier:
            chooseDossierFile();
            break;
        case ui::menuAdoptSeries:
            processor.applySetupEdit(edits::adoptSeriesEdit(copySeriesChoice()));
            refreshFromProcessor();
            break;
        case ui::menuResetCircuit:
            processor.applySetupEdit(edits::revertAllEdit());
            refreshFromProcessor();
            break;
        case ui::menuRenumber:
            processor.applySetupEdit(edits::renumberEdit());
            refreshFromProcessor();
            break;
        case ui::menuCopyAToB:
        case ui::menuCopyBToA:
            copyMemoryOnceAgreed(id == ui::menuCopyAToB ? 0 : 1);
            break;
        case ui::menuViewControls:
        case ui::menuViewControls + 1:
        case ui::menuViewControls + 2:
            toggleView(id - ui::menuViewControls);
            break;
        case ui::menuPreferences:
            showPreferencesPanel();
            break;
        case ui::menuAbout:
            showAboutPanel();
            break;
        default:
            break;
    }
}

std::array<std::string, 2> VantrelEditor::memoryTexts(bool livePositions) const {
    const auto schematic = processor.currentSchematic();
    auto shown = processor.currentMontage();
    vntl::Montage other = vntl::initialMontage(*schematic);
    {
        const juce::ScopedLock held(processor.lock);
        const auto session = processor.sessions.sessions.find(schematic->id);
        if (session != processor.sessions.sessions.end())
            other = session->second.memories[static_cast<size_t>(1 - processor.currentMemory)];
    }
    if (!livePositions) {
        shown.setup.knobs = {};
        shown.setup.switches = {};
        shown.gain = 0.0;
    }
    // The knobs and gain as their host parameters hold them, which is how
    // the live ones come: a memory stored with more digits is the same one.
    const auto asParameter = [this](const juce::String& id, double& value) {
        if (const auto* parameter = processor.parameters.getParameter(id))
            value = parameter->getNormalisableRange().snapToLegalValue(static_cast<float>(value));
    };
    const auto text = [&](vntl::Montage montage) {
        asParameter("gain", montage.gain);
        for (size_t k = 0; k < montage.setup.knobs.size(); ++k)
            asParameter(VantrelProcessor::knobParameterId(static_cast<int>(k)), montage.setup.knobs[k]);
        return vntl::writeMontageText(*schematic, montage);
    };
    return {text(shown), text(other)};
}

bool VantrelEditor::memoriesDiffer() const {
    const auto texts = memoryTexts(true);
    return texts[0] != texts[1];
}

std::string VantrelEditor::copyQuestionState() const {
    // The knobs, switches and gain of the memory shown move under the
    // question (the host's automation) in the user's sight, and are copied
    // as they then stand; all else of both memories is what the user agreed
    // to copy and to lose.
    const auto texts = memoryTexts(false);
    return processor.currentSchematic()->id + '\n' + std::to_string(processor.currentMemory) + '\n' + texts[0] + '\n' +
           texts[1];
}

void VantrelEditor::copyMemoryOnceAgreed(int from) {
    if (!memoriesDiffer()) return copyMemory(from);
    const auto& catalog = TextCatalog::instance();
    const char* letters[] = {"top.memoryA", "top.memoryB"};
    // The copy is of the memories the question was asked on: a host that
    // restored another session (or schematic) under the question brought
    // contents the user never saw, so the question is asked again on them.
    const auto asked = copyQuestionState();
    juce::AlertWindow::showOkCancelBox(
        juce::MessageBoxIconType::WarningIcon, catalog.text(from == 0 ? "menu.copyAToB" : "menu.copyBToA"),
        formatText(catalog.text("memory.copyQuestion"), catalog.text(letters[1 - from]), catalog.text(letters[from])),
        catalog.text("memory.copyConfirm"), catalog.text("dialog.cancel"), this,
        juce::ModalCallbackFunction::create(
            [editor = juce::Component::SafePointer<VantrelEditor>(this), asked, from](int result) {
                if (editor == nullptr) return;
                editor->takeFocusBack();
                if (result == 0) return;
                if (editor->copyQuestionState() == asked)
                    editor->copyMemory(from);
                else
                    editor->copyMemoryOnceAgreed(from);
            }));
}

void VantrelEditor::copyMemory(int from) {
    // No undo entry: the target memory's history is cleared instead.
    processor.copyMemory(from, 1 - from);
    repaint();
}

void VantrelEditor::closeBubbles() {
    // Each ends its preview, and with it the audition of a value not applied.
    valueBubble.dismiss();
    sourceLoadBubble.dismiss();
    textBubble.dismiss();
}

void VantrelEditor::showPreferencesPanel() {
    closeBubbles();
    preferencesView.setBounds(0, 0, content.getWidth(), content.getHeight());
    preferencesView.prefs = prefs;
    preferencesView.dressUserFields();
    confirmedDetails = {prefs.author, prefs.company, prefs.contact};
    preferencesView.setVisible(true);
    preferencesView.toFront(true);
    preferencesView.resized();
    preferencesView.repaint();
}

void VantrelEditor::showAboutPanel() {
    closeBubbles();
    aboutView.setBounds(0, 0, content.getWidth(), content.getHeight());
    aboutView.setVisible(true);
    aboutView.toFront(false);
    aboutView.resized();
    aboutView.repaint();
    aboutView.grabKeyboardFocus();
}

void VantrelEditor::showFileError(const char* titleKey, const juce::String& message) {
    // The editor as associated component: the alert takes its look and
    // feel and is centred on it.
    juce::AlertWindow::showMessageBoxAsync(
        juce::MessageBoxIconType::WarningIcon, TextCatalog::instance().text(titleKey), message, {}, this,
        juce::ModalCallbackFunction::create([editor = juce::Component::SafePointer<VantrelEditor>(this)](int) {
            if (editor != nullptr) editor->takeFocusBack();
        }));
}

void VantrelEditor::takeFocusBack() {
    // The framework gives the focus to no one when its modal windows close,
    // and the host's window passes no keys down to an editor without it.
    if (isShowing() && juce::ModalComponentManager::getInstance()->getNumModalComponents() == 0) grabKeyboardFocus();
    secondClickShield.raiseAfterPress();
}

void VantrelEditor::launchChooser(const juce::String& title, const juce::File& start, const juce::String& pattern,
                                  bool saving, void (VantrelEditor::*chosen)(const juce::File&)) {
    using Browser = juce::FileBrowserComponent;
    // Files selectable in save mode too: the framework's own dialog, used
    // where the desktop offers none, picks no file without it.
    const int flags = saving ? Browser::saveMode | Browser::canSelectFiles | Browser::warnAboutOverwriting
                             : Browser::openMode | Browser::canSelectFiles;
    // Replacing the chooser closes any still open.
    fileChooser = std::make_unique<juce::FileChooser>(title, start, pattern, ui::desktopFileDialogs);
    fileChooser->launchAsync(
        flags, [editor = juce::Component::SafePointer<VantrelEditor>(this), chosen](const juce::FileChooser& result) {
            if (editor == nullptr) return;
            editor->takeFocusBack();
            const auto file = result.getResult();
            if (file.getFullPathName().isNotEmpty()) (editor.getComponent()->*chosen)(file);
        });
}

void VantrelEditor::chooseProjectToOpen() {
    launchChooser(TextCatalog::instance().text("project.openTitle"), preparedFolder(VantrelProcessor::projectsFolder()),
                  "*.vtproj", false, &VantrelEditor::projectFileChosen);
}

void VantrelEditor::projectFileChosen(const juce::File& file) {
    const auto fail = [this](const juce::String& message) {
        showFileError("project.errorTitle", message);
        refreshFromProcessor();
    };
    // As the settings and language files are read: a pipe put there would
    // block the window for good, a huge file hold it and its memory.
    std::string bytes, reason;
    if (!vntl::readRegularFile(file.getFullPathName().toStdString(), maxProjectBytes, bytes, reason))
        return fail(juce::String::fromUTF8("Le projet n'a pas pu être lu : ") + file.getFullPathName() + " (" +
                    fromUtf8(reason) + ")");
    const std::string text = vntl::decodedFileText(bytes.data(), bytes.size());
    std::string id, message;
    if (!vntl::projectSchematicId(text, id, message)) return fail(fromUtf8(message));

    SchematicPtr schematic;
    {
        const juce::ScopedLock held(processor.lock);
        for (const auto& s : processor.library)
            if (s->id == id) schematic = s;
    }
    if (schematic == nullptr) return fail(TextCatalog::instance().textWith("project.unknownSchematic", fromUtf8(id)));

    vntl::Montage montage;
    vntl::TitleBlock titleBlock;
    if (!vntl::openProject(*schematic, text, montage, titleBlock, message)) return fail(fromUtf8(message));

    if (processor.currentSchematic()->id != id) processor.selectSchematic(id);
    {
        // One undo entry for the whole opening, in the memory it lands in.
        const juce::ScopedLock held(processor.lock);
        const auto memory = static_cast<size_t>(processor.currentMemory);
        processor.histories[id][memory].record(processor.setup, processor.storedSettings);
        // The project's title block, so that saving it again writes back what
        // was opened; the session's details fill only the ones it leaves empty.
        const auto session = processor.sessions.sessions.find(id);
        if (session != processor.sessions.sessions.end()) {
            auto& kept = session->second.titleBlock;
            for (const auto& [opened, details] : {std::pair{&titleBlock.author, &kept.author},
                                                  {&titleBlock.company, &kept.company},
                                                  {&titleBlock.site, &kept.site}})
                if (opened->empty()) *opened = *details;
            titleBlock.prefilled = titleBlock.prefilled || kept.prefilled;
            kept = titleBlock;
        }
        processor.projectPaths[id][memory] = file.getFullPathName();
    }
    processor.applyMontage(montage);
    refreshFromProcessor();
    if (!message.empty()) showFileError("project.errorTitle", fromUtf8(message));  // the parts reset
}

void VantrelEditor::writeUnlessRefused(const juce::File& chosen, const juce::File& target,
                                       std::function<void(const juce::File&)> write) {
    // The chooser asked about the name as typed; the extension added since
    // may name another file that is there.
    if (target == chosen || !target.exists()) {
        write(target);
        return;
    }
    juce::AlertWindow::showOkCancelBox(
        juce::MessageBoxIconType::WarningIcon, TRANS("File already exists"),
        TRANS("There's already a file called: FLNM").replace("FLNM", target.getFullPathName()) + "\n\n" +
            TRANS("Are you sure you want to overwrite it?"),
        TRANS("Overwrite"), TRANS("Cancel"), this,
        juce::ModalCallbackFunction::create(
            [editor = juce::Component::SafePointer<VantrelEditor>(this), target, write](int result) {
                if (editor == nullptr) return;
                editor->takeFocusBack();
                if (result != 0) write(target);
            }));
}

void VantrelEditor::saveAsFileChosen(const juce::File& file) {
    writeUnlessRefused(file, file.hasFileExtension("vtproj") ? file : file.withFileExtension("vtproj"),
                       [this](const juce::File& target) {
                           juce::String error;
                           if (!processor.saveProjectFile(target, error)) showFileError("project.errorTitle", error);
                       });
}

juce::File VantrelEditor::proposedDossierFile() const {
    // Beside the project when there is one.
    const auto projectPath = processor.currentProjectPath();
    const auto folder = juce::File::isAbsolutePath(projectPath) ? juce::File(projectPath).getParentDirectory()
                                                                : VantrelProcessor::projectsFolder();
    return folder.getChildFile(proposedFileName(".pdf"));
}

void VantrelEditor::chooseDossierFile() {
    const auto proposed = proposedDossierFile();
    preparedFolder(proposed.getParentDirectory());
    launchChooser(TextCatalog::instance().text("dossier.saveTitle"), proposed, "*.pdf", true,
                  &VantrelEditor::dossierFileChosen);
}

void VantrelEditor::dossierFileChosen(const juce::File& file) {
    writeUnlessRefused(file, file.hasFileExtension("pdf") ? file : file.withFileExtension("pdf"),
                       [this](const juce::File& target) {
                           juce::String error;
                           if (writeDossier(target, error)) {
                               // Without an application for PDF files nothing opens, and nothing fails.
                               if (target.existsAsFile()) openInViewer(target);
                           } else {
                               showFileError("dossier.errorTitle", error);
                           }
                           refreshFromProcessor();
                       });
}
