// What the editor does when a view reports a user action: which processor
// operation it calls with which edit, what it changes in the settings, and
// how the editor follows up (a refresh at once, the settings marked changed,
// a new layout). Undo follows from the processor: every edit that really
// changes the Setup or the snapshots is recorded there. The bubbles' own
// callbacks are in EditorBubbles.cpp, the main menu's in MainMenu.cpp.
// An action on a view applies to the schematic and memory the view shows, or
// to nothing when the processor has moved on since the last refresh.
// Message thread only.

#include "ui/editor/VantrelEditor.h"

#include "plugin/Edits.h"
#include "text/TextCatalog.h"
#include "ui/look/Palette.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr float splitterHeight = 12.0f;
constexpr float minPanelHeight = 160.0f;  // of the response and schematic panels when split
constexpr float minShare = 0.05f;
constexpr float maxShare = 0.95f;

}  // namespace

void VantrelEditor::splitterDragged(float gripCentreY) {
    const float shared = layout.freeHeight - splitterHeight;
    if (shared <= 0.0f) return;
    float response = gripCentreY - layout.panelsTop - splitterHeight / 2.0f;
    // Below 320 pixels the two limits cross: the lower one wins.
    if (response < minPanelHeight)
        response = minPanelHeight;
    else if (response > shared - minPanelHeight)
        response = shared - minPanelHeight;
    prefs.schematicShare = juce::jlimit(minShare, maxShare, (shared - response) / shared);
    layoutChildren();  // the settings are marked once, at the end of the drag
}

void VantrelEditor::splitterDragEnded() {
    markSettingsDirty();
}

void VantrelEditor::curveDisplayChanged(const ui::CurveView::Layers& layers) {
    prefs.curve = layers.curve;
    prefs.reference = layers.reference;
    prefs.phase = layers.phase;
    prefs.scaleDb = layers.scaleDb;
    prefs.other = layers.other;
    curveSignature.clear();  // a layer turned on is computed at the next pass
    markSettingsDirty();
}

void VantrelEditor::toggleStoredPanel() {
    // The snapshots panel lives in the controls area: showing it shows both.
    if (prefs.showStored && prefs.showControls) {
        prefs.showStored = false;
    } else {
        prefs.showStored = true;
        prefs.showControls = true;
    }
    markSettingsDirty();
    layoutChildren();
    repaint();
}

void VantrelEditor::preferencesApplied(const ui::Prefs& changed) {
    // Only what the panel edits is taken: the panel's copy dates from its
    // opening, and the window may have been resized since.
    const float before = zoomFactor();
    const int previousPalette = prefs.palette;
    prefs.palette = changed.palette;
    prefs.language = changed.language;
    prefs.zoom = changed.zoom;
    prefs.resistors = changed.resistors;
    prefs.capacitors = changed.capacitors;
    prefs.inductors = changed.inductors;
    prefs.author = changed.author;
    prefs.company = changed.company;
    prefs.contact = changed.contact;

    // The window scales with the zoom, keeping its place on the screen, as
    // far as the screen reaches.
    const float now = zoomFactor();
    if (std::abs(now - before) > 1e-4f) {
        const juce::Point<int> scaled{juce::roundToInt(getWidth() * now / before),
                                      juce::roundToInt(getHeight() * now / before)};
        const auto size = now > before ? grownWithinWorkArea(scaled) : scaled;
        setSize(size.x, size.y);
    }
    markSettingsDirty();

    currentPaletteIndex = juce::jlimit(0, 1, changed.palette);
    TextCatalog::instance().setLanguage(changed.language);
    processor.setSeriesChoice(changed.seriesChoice());
    applyLanguageAndPalette();
    refreshFromProcessor();
    // The user fields took their colours when the panel opened.
    if (changed.palette != previousPalette && preferencesView.isVisible()) preferencesView.dressUserFields();
    preferencesView.repaint();
}

void VantrelEditor::closePreferencesPanel() {
    preferencesView.setVisible(false);
    grabKeyboardFocus();
    userDetailsConfirmed();
}

void VantrelEditor::userDetailsConfirmed() {
    // Only what changed: a field the user emptied in the title block on
    // purpose is not filled again by closing the panel.
    constexpr int fields[] = {2, 3, 4};  // author, company, site
    const std::array<juce::String, 3> details{prefs.author, prefs.company, prefs.contact};
    auto block = processor.currentTitleBlock();
    const std::string* stored[] = {&block.author, &block.company, &block.site};
    for (size_t i = 0; i < details.size(); ++i)
        if (details[i] != confirmedDetails[i] && details[i].isNotEmpty() && stored[i]->empty())
            processor.setTitleBlockField(fields[i], details[i].toStdString());
    confirmedDetails = details;  // the next tick shows them
}

void VantrelEditor::closeAboutPanel() {
    aboutView.setVisible(false);
    grabKeyboardFocus();
}

void VantrelEditor::seriesModeChanged(bool seriesMode) {
    if (!actionMeetsShownState()) return;
    processor.applySetupEdit(edits::seriesModeEdit(seriesMode));
    refreshFromProcessor();
}

void VantrelEditor::wireClicked(int wire) {
    if (!actionMeetsShownState()) return;
    processor.applySetupEdit(edits::wireEdit(wire));
    refreshFromProcessor();
}

void VantrelEditor::switchPositionClicked(int switchSlot, int position) {
    if (!actionMeetsShownState()) return;
    int code = 0;  // the last active position, or an invalid one, changes nothing
    processor.applySetupEdit(edits::positionEnableEdit(code, switchSlot, position));
    refreshFromProcessor();
}

void VantrelEditor::undoClicked() {
    if (!actionMeetsShownState()) return;
    processor.undo();
    refreshFromProcessor();
}

void VantrelEditor::redoClicked() {
    if (!actionMeetsShownState()) return;
    processor.redo();
    refreshFromProcessor();
}

void VantrelEditor::drawingViewChanged(const vntl::SchematicView& view) {
    placeOpenBubbles();  // the part or cell they edit moved with the drawing
    // Kept for the schematic the view shows, which the processor may have
    // left since the last refresh. Not an edit: no undo, no rebuild.
    if (schematicView.schematic == nullptr) return;
    const juce::ScopedLock held(processor.lock);
    const auto found = processor.sessions.sessions.find(schematicView.schematic->id);
    if (found != processor.sessions.sessions.end()) found->second.view = view;
}

std::vector<vntl::StoredSetting> VantrelEditor::copyStoredSettings() const {
    const juce::ScopedLock held(processor.lock);
    return processor.storedSettings;
}

vntl::SeriesChoice VantrelEditor::copySeriesChoice() const {
    const juce::ScopedLock held(processor.lock);
    return processor.seriesChoice;
}

void VantrelEditor::snapshotAdded() {
    if (!actionMeetsShownState()) return;
    auto list = copyStoredSettings();
    // The first free number: a number freed by a deletion is used again. A
    // language whose text has no "%1" gives one name for every number; the
    // search then stops after as many tries as there are entries, plus one.
    std::string name;
    for (size_t n = 1; n <= list.size() + 1; ++n) {
        name = TextCatalog::instance()
                   .textWith("stored.defaultName", juce::String(static_cast<juce::int64>(n)))
                   .toStdString();
        const bool taken = std::any_of(list.begin(), list.end(), [&](const auto& s) { return s.name == name; });
        if (!taken) break;
    }
    int index = -1;
    processor.applyStoredSettingsEdit(
        edits::appendStoredEdit(vntl::makeStoredSetting(processor.currentMontage(), name), index));
    list = copyStoredSettings();
    storedView.setRows(list);
    if (index >= 0 && static_cast<size_t>(index) < list.size()) storedView.beginRename(index);
}

void VantrelEditor::snapshotDeleted(int index) {
    if (!actionMeetsShownState()) return;
    processor.applyStoredSettingsEdit(edits::deleteStoredEdit(index));
    const auto list = copyStoredSettings();
    storedView.setRows(list);
    storedView.selectRow(std::min(index, static_cast<int>(list.size()) - 1));
}

void VantrelEditor::snapshotMoved(int from, int to) {
    if (!actionMeetsShownState()) return;
    processor.applyStoredSettingsEdit(edits::moveStoredEdit(from, to));
    storedView.setRows(copyStoredSettings());
}

void VantrelEditor::snapshotUpdated(int index) {
    if (!actionMeetsShownState()) return;
    processor.applyStoredSettingsEdit(edits::updateStoredEdit(index, processor.currentMontage()));
    refreshFromProcessor();
}

void VantrelEditor::snapshotRenamed(int index, const juce::String& name) {
    // The index names a row of the list shown, which may be another
    // memory's by now.
    if (!actionMeetsShownState()) return;
    processor.applyStoredSettingsEdit(edits::renameStoredEdit(index, name.toStdString()));
    refreshFromProcessor();
}

void VantrelEditor::snapshotRecalled(int index) {
    if (!actionMeetsShownState()) return;
    const auto list = copyStoredSettings();
    if (index >= 0 && static_cast<size_t>(index) < list.size()) {
        const auto& entry = list[static_cast<size_t>(index)];
        const auto schematic = processor.currentSchematic();
        // Only the slots the schematic binds; a stored position is brought
        // within the switch's positions.
        std::array<int, vntl::switchSlotCount> switches{};
        for (int k = 0; k < vntl::switchSlotCount; ++k)
            switches[static_cast<size_t>(k)] =
                juce::roundToInt(processor.parameterValues[static_cast<size_t>(6 + k)]->load());
        for (const auto& control : schematic->controls) {
            const auto slot = static_cast<size_t>(control.slot);
            if (control.isSwitch && slot < entry.switches.size())
                switches[slot] = std::min(std::max(entry.switches[slot], 1), std::max(control.positionCount, 1));
        }
        // Switches that make another circuit: its knobs and gain, set below,
        // wait for it instead of reaching the circuit playing. Otherwise they
        // reach the circuit playing as the host's own do, and no model starts.
        const bool newCircuit = processor.switchesChangeModel(switches);
        if (newCircuit) ++processor.editGeneration;
        for (const auto& control : schematic->controls) {
            const auto slot = static_cast<size_t>(control.slot);
            if (control.isSwitch && slot < entry.switches.size()) {
                processor.setParameterPlain(VantrelProcessor::switchParameterId(control.slot),
                                            static_cast<float>(switches[slot]));
            } else if (!control.isSwitch && slot < entry.knobs.size()) {
                processor.setParameterPlain(VantrelProcessor::knobParameterId(control.slot),
                                            static_cast<float>(std::clamp(entry.knobs[slot], 0.0, 1.0)));
            }
        }
        processor.setParameterPlain("gain", static_cast<float>(entry.gain));
        // The processor's link follow-up must not take the recall for a move
        // of the user's.
        for (int k = 0; k < vntl::switchSlotCount; ++k)
            processor.lastSwitchPositions[static_cast<size_t>(k)] =
                juce::roundToInt(processor.parameterValues[static_cast<size_t>(6 + k)]->load());
        if (newCircuit) processor.rebuildModel();  // heard at once, not at the timer's next tick
        processor.publishParameters();
    }
    refreshFromProcessor();
}
