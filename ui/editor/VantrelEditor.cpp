// The editor's life cycle, painting, keys, resizing, the timer and the
// outside-click listener. Message thread only.

#include "ui/editor/VantrelEditor.h"

#include "text/TextCatalog.h"
#include "ui/look/Palette.h"

#include <algorithm>
#include <cmath>
#include <utility>

float zoomFactorFor(int zoomPercent) {
    if (zoomPercent < 100) return 1.0f;
    return static_cast<float>(std::min(zoomPercent, 150)) / 100.0f;
}

namespace {

constexpr float meterFallPerTickDb = 1.5f;  // about 45 dB a second
constexpr float silenceDb = -120.0f;
constexpr float silencePeak = 1.0e-6f;
constexpr int gripSize = 22;
// Full repaints about 100, 300 and 600 ms after a resize: some hosts leave
// parts of a resized window unpainted.
constexpr std::array<int, 3> repaintDelaysTicks{3, 9, 18};

// Whether an editor of this process has told that the settings could not be read.
bool unreadableSettingsTold = false;  // message thread

}  // namespace

VantrelEditor::VantrelEditor(VantrelProcessor& owner)
    : juce::AudioProcessorEditor(owner),
      processor(owner),
      prefs(ui::Prefs::load(&settingsUnreadable)),
      topBar(owner),
      settingsNoticeDue(settingsUnreadable) {
    lookAndFeel.applyPalette();
    frequencyWorker.startThread(juce::Thread::Priority::low);

    // The settings' palette and language apply before anything is drawn.
    currentPaletteIndex = juce::jlimit(0, 1, prefs.palette);
    TextCatalog::instance().setLanguage(prefs.language);
    lookAndFeel.applyPalette();
    setLookAndFeel(&lookAndFeel);

    addAndMakeVisible(content);
    content.setInterceptsMouseClicks(false, true);
    content.addAndMakeVisible(topBar);
    content.addAndMakeVisible(curveView);
    content.addChildComponent(splitter);
    content.addChildComponent(schematicView);

    schematicView.onViewChanged = [this](const vntl::SchematicView& view) { drawingViewChanged(view); };
    schematicView.onWireClicked = [this](int wire) { wireClicked(wire); };
    schematicView.onSwitchPositionClicked = [this](int slot, int position) { switchPositionClicked(slot, position); };
    schematicView.onUndo = [this] { undoClicked(); };
    schematicView.onRedo = [this] { redoClicked(); };
    schematicView.onComponentClicked = [this](int component, juce::Rectangle<float> area) {
        openValueBubble(component, area);
    };
    setWantsKeyboardFocus(true);

    content.addChildComponent(valueBubble);
    content.addChildComponent(sourceLoadBubble);
    valueBubble.onApply = [this](int component, double value, vntl::Taper taper, double dcr) {
        valueApplied(component, value, taper, dcr);
    };
    valueBubble.onRevert = [this](int component) { valueReverted(component); };
    valueBubble.onPreview = [this](const vntl::Setup* setup) { valuePreviewed(setup); };
    sourceLoadBubble.onApply = [this](double source, double load) { sourceLoadApplied(source, load); };
    sourceLoadBubble.onPreview = [this](const double* source, const double* load) {
        sourceLoadPreviewed(source, load);
    };
    topBar.onCustomSourceLoad = [this](juce::Rectangle<float> area) { openSourceLoadBubble(area); };
    topBar.onShowAbout = [this] { showAboutPanel(); };

    content.addChildComponent(textBubble);
    schematicView.onTitleBlockFieldClicked = [this](int field, juce::Rectangle<float> area) {
        openTextBubble(field, area);
    };
    textBubble.onApply = [this](int field, const juce::String& text) { titleBlockTextApplied(field, text); };
    schematicView.onModeChanged = [this](bool seriesMode) { seriesModeChanged(seriesMode); };

    processor.setSeriesChoice(prefs.seriesChoice());

    content.addChildComponent(aboutView);
    aboutView.onClose = [this] { closeAboutPanel(); };
    content.addChildComponent(preferencesView);
    preferencesView.onApply = [this](const ui::Prefs& changed) { preferencesApplied(changed); };
    preferencesView.onClose = [this] { closePreferencesPanel(); };
    preferencesView.onUserFieldsConfirmed = [this] { userDetailsConfirmed(); };
    content.addChildComponent(storedView);
    topBar.onToggleStored = [this] { toggleStoredPanel(); };
    storedView.onRecall = [this](int index) { snapshotRecalled(index); };
    storedView.onRename = [this](int index, const juce::String& name) { snapshotRenamed(index, name); };
    storedView.onUpdate = [this](int index) { snapshotUpdated(index); };
    storedView.onMove = [this](int from, int to) { snapshotMoved(from, to); };
    storedView.onDelete = [this](int index) { snapshotDeleted(index); };
    storedView.onAdd = [this] { snapshotAdded(); };

    addMouseListener(&outsideClicks, true);

    content.addAndMakeVisible(viewBar);
    topBar.onBuildMenu = [this](juce::PopupMenu& menu) { buildMainMenu(menu); };
    topBar.onMenuResult = [this](int id) { mainMenuChosen(id); };

    curveView.layers = {prefs.curve, prefs.reference, prefs.phase, prefs.scaleDb, prefs.other};
    curveView.repaint();
    curveView.onDisplayChanged = [this](const ui::CurveView::Layers& layers) { curveDisplayChanged(layers); };
    viewBar.onTabClicked = [this](int panel) { toggleView(panel); };
    splitter.onDrag = [this](float y) { splitterDragged(y); };
    splitter.onDragEnd = [this] { splitterDragEnded(); };

    applyLanguageAndPalette();
    rebuildControls();
    setResizable(true, false);  // the grip below replaces the framework's corner
    layoutChildren();

    resizeGrip = std::make_unique<ui::ResizeGrip>(this, getConstrainer());
    resizeGrip->setName("ResizeGrip");
    resizeGrip->setRepaintsOnMouseActivity(true);
    addAndMakeVisible(*resizeGrip);
    resizeGrip->setAlwaysOnTop(true);
    addChildComponent(secondClickShield);

    constructing = false;

    const float z = zoomFactor();
    setSize(std::max(prefs.width, static_cast<int>(std::ceil(z * layout.minWidth))),
            std::max(prefs.height, static_cast<int>(std::ceil(z * layout.minHeight))));

    refreshFromProcessor();
    startTimer(timerIntervalMs);
}

VantrelEditor::~VantrelEditor() {
    stopTimer();
    removeMouseListener(&outsideClicks);
    // The host closing the window is no choice of the user's to drop what
    // was typed: a snapshot's name, a title-block text and a gain are kept
    // as Return would keep them (the fields' focus loss would come too late).
    storedView.finishRename(true);
    textBubble.apply();
    topBar.finishGainEntry(true);
    // A preview never outlives its bubble: the sound returns to the applied
    // state, also when it still plays a preview the typing has left.
    if (previewSetup || auditionDueTicks > 0) processor.clearAuditionSetup();
    // Closing the window closes the panel: what the user typed there is confirmed.
    if (preferencesView.isVisible()) userDetailsConfirmed();
    // A question or a message of this window has nowhere to go once it is
    // closed; left open, it would hold the next window's every click and key.
    lookAndFeel.closeAlerts();
    if (settingsDirty) saveSettings();
    setLookAndFeel(nullptr);
}

void VantrelEditor::markSettingsDirty() {
    settingsDirty = true;
    dirtyTicks = 0;
}

void VantrelEditor::saveSettings() {
    // Overwriting a file that could not be read would lose what the user may
    // still mend in it; the settings of this window stay in effect until it closes.
    if (!settingsUnreadable) prefs.save();
    settingsDirty = false;
}

void VantrelEditor::paint(juce::Graphics& g) {
    g.fillAll(paletteFor(currentPaletteIndex.load(), currentMemorySlot.load()).background);
}

bool VantrelEditor::keyPressed(const juce::KeyPress& key) {
    const auto command = juce::ModifierKeys::commandModifier;
    const auto shift = juce::ModifierKeys::shiftModifier;
    const bool undo = key == juce::KeyPress('z', command, 0);
    const bool redo = key == juce::KeyPress('y', command, 0) || key == juce::KeyPress('z', command | shift, 0);
    if (!undo && !redo) return false;  // the host's shortcuts keep working
    // A text field passes the keys on once it has no typing left to undo or
    // redo: they would undo an edit behind the field (the snapshot being
    // named, say) and close its bubble. In a field they stay the field's.
    if (auto* focused = juce::Component::getCurrentlyFocusedComponent();
        dynamic_cast<juce::TextEditor*>(focused) != nullptr && isParentOf(focused))
        return true;
    // The history of the memory shown, not of one the host switched to since.
    if (!actionMeetsShownState()) return true;
    if (undo)
        processor.undo();
    else
        processor.redo();
    refreshFromProcessor();
    return true;
}

void VantrelEditor::focusOfChildComponentChanged(FocusChangeType) {
    if (hasKeyboardFocus(true)) focusKeeper.keepChoice();
}

void VantrelEditor::resized() {
    layoutChildren();
    repaintCountdowns = repaintDelaysTicks;
    if (resizeGrip != nullptr) resizeGrip->setBounds(getWidth() - gripSize, getHeight() - gripSize, gripSize, gripSize);
    if (constructing) return;

    // The window is in pixels, the layout's minimum in logical pixels: a
    // zoomed window between the two is below its real minimum, and storing
    // it would open the next window too small.
    const float z = zoomFactor();
    const int minWidth = static_cast<int>(std::ceil(z * layout.minWidth));
    const int minHeight = static_cast<int>(std::ceil(z * layout.minHeight));
    if (getWidth() >= minWidth && getHeight() >= minHeight &&
        (getWidth() != prefs.width || getHeight() != prefs.height)) {
        prefs.width = getWidth();
        prefs.height = getHeight();
        markSettingsDirty();
    }
}

void VantrelEditor::timerCallback() {
    for (auto& ticks : repaintCountdowns)
        if (ticks > 0 && --ticks == 0) repaint();

    refreshFromProcessor();

    if (auditionDueTicks > 0 && --auditionDueTicks == 0) {
        if (previewSetup)
            processor.setAuditionSetup(*previewSetup);
        else
            processor.clearAuditionSetup();
    }

    // Each peak is taken once: the audio thread raises it, this resets it.
    for (size_t channel = 0; channel < 2; ++channel) {
        const float peak = processor.peakLevels[channel].exchange(0.0f);
        const float level = peak > silencePeak ? 20.0f * std::log10(peak) : silenceDb;
        meterDb[channel] = std::max(meterDb[channel] - meterFallPerTickDb, level);
    }
    const auto* output = processor.getBus(false, 0);
    const bool stereo = output != nullptr && output->getNumberOfChannels() > 1;
    topBar.setMeters(meterDb[0], meterDb[1], stereo, processor.clipped.load());

    // Written once the settings have been still for about a second, so that
    // dragging the window's edge does not write the file at every step.
    if (settingsDirty && ++dirtyTicks > saveAfterTicks) saveSettings();

    followScreen();

    // Over the window, once it shows; the other windows of the process keep quiet.
    if (settingsNoticeDue && isShowing()) {
        settingsNoticeDue = false;
        if (!std::exchange(unreadableSettingsTold, true))
            showFileError("prefs.errorTitle",
                          TextCatalog::instance().textWith("prefs.readError", ui::Prefs::filePath().getFullPathName()));
    }
}

void VantrelEditor::OutsideClicks::mouseDown(const juce::MouseEvent& e) {
    closeWhatThePressLeaves(e);
    editor.focusKeeper.keepChoice();
}

void VantrelEditor::OutsideClicks::closeWhatThePressLeaves(const juce::MouseEvent& e) {
    auto* pressed = e.originalComponent;
    if (pressed == &editor.secondClickShield) return;  // acts on nothing
    // The second press of a double-click belongs to the first click, which
    // acted already: what that click opened (a bubble, a snapshot's name, the
    // gain field) stays open. The drawing tells it by what the first click
    // was made on.
    const bool repeat =
        pressed == &editor.schematicView ? editor.schematicView.repeatsLastClick(e) : e.getNumberOfClicks() > 1;
    if (repeat) return;
    const auto inside = [pressed](const juce::Component* field) {
        return field != nullptr && (pressed == field || field->isParentOf(pressed));
    };
    // Committed to the snapshot, memory and schematic they were typed for,
    // before the press can switch memory or schematic, recall, add or move
    // anything. (A press on another row, or on the top bar, keeps its field
    // focused: its focus loss would not come.)
    if (!inside(&editor.storedView.nameEditor)) editor.storedView.finishRename(true);
    if (!inside(editor.topBar.gainEntry.get())) editor.topBar.finishGainEntry(true);
    const auto outside = [pressed](const juce::Component& bubble) {
        return bubble.isVisible() && &bubble != pressed && !bubble.isParentOf(pressed);
    };
    // Each dismissal hides its bubble and ends its preview.
    if (outside(editor.valueBubble)) editor.valueBubble.dismiss();
    if (outside(editor.sourceLoadBubble)) editor.sourceLoadBubble.dismiss();
    if (outside(editor.textBubble)) editor.textBubble.dismiss();
}

void VantrelEditor::OutsideClicks::mouseUp(const juce::MouseEvent&) {
    // The top bar switches memory on a release: the views show the switch
    // before the next click can act on what they showed.
    if (!editor.showsProcessorState()) editor.refreshFromProcessor();
    editor.focusKeeper.keepChoice();
}

void VantrelEditor::OutsideClicks::mouseDoubleClick(const juce::MouseEvent&) {
    editor.focusKeeper.keepChoice();  // the gain's field, a snapshot's name opened
}
