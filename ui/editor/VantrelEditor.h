#pragma once

// The plug-in window. It owns every view, the user's settings, the look and
// feel, the switch-frequency worker and a 33 ms timer, but never the model:
// on every tick and after every action it compares the processor's state
// with what it last showed and updates only what changed.
//
// Message thread only, apart from the worker's own thread. The methods are
// spread over files by concern: VantrelEditor.cpp (life cycle, painting,
// keys, resizing, the timer), EditorSync.cpp (following the processor),
// EditorLayoutChildren.cpp (placing the views, showing and hiding panels),
// EditorCallbacks.cpp (what the views' callbacks do), EditorBubbles.cpp
// (opening the bubbles, their previews and what they apply), MainMenu.cpp
// (the main menu, its panels and file choosers) and ProjectExport.cpp
// (saving the project, the dossier).

#include "dossier/dossier_request.h"
#include "engine/documents/replace_file.h"
#include "plugin/VantrelProcessor.h"
#include "ui/bubbles/SourceLoadBubble.h"
#include "ui/bubbles/TextBubble.h"
#include "ui/bubbles/ValueBubble.h"
#include "ui/look/VantrelLookAndFeel.h"
#include "ui/panels/AboutView.h"
#include "ui/panels/PreferencesView.h"
#include "ui/settings/Prefs.h"
#include "ui/views/CurveView.h"
#include "ui/views/EditorLayout.h"
#include "ui/views/FrequencyWorker.h"
#include "ui/views/SchematicView.h"
#include "ui/views/SectionView.h"
#include "ui/views/StoredView.h"
#include "ui/views/TopBar.h"
#include "ui/widgets/KeyboardFocus.h"
#include "ui/widgets/ResizeGrip.h"
#include "ui/widgets/SecondClickShield.h"
#include "ui/widgets/Splitter.h"
#include "ui/widgets/ViewBar.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <string>

// The interface scale for a zoom percentage: 1 below 100 %, at most 1.5.
float zoomFactorFor(int zoomPercent);

class VantrelEditor : public juce::AudioProcessorEditor, private juce::Timer {
public:
    explicit VantrelEditor(VantrelProcessor& owner);
    ~VantrelEditor() override;

    void paint(juce::Graphics& g) override;
    bool keyPressed(const juce::KeyPress& key) override;
    // The focus taken by a view once the window had lost the keyboard (a
    // menu's choice, a dialog closed) stays with it when the window gets the
    // keyboard back.
    void focusOfChildComponentChanged(FocusChangeType cause) override;
    void resized() override;
    // Every 33 ms: delayed repaints, synchronisation, meters, delayed save.
    void timerCallback() override;

    // --- Following the processor (EditorSync.cpp) ---------------------------
    void refreshFromProcessor();
    void applyLanguageAndPalette();
    void rebuildControls();
    void updateCurve(const vntl::Setup& live);

    // --- Layout (EditorLayoutChildren.cpp) ---------------------------------
    void layoutChildren();
    void toggleView(int view);  // 0 controls, 1 response, 2 schematic
    // A size the editor grows itself to, kept within the work area of the
    // display it is on (8 pixels from its right and bottom edges), but never
    // below the minimum size; unchanged while it is not on screen.
    juce::Point<int> grownWithinWorkArea(juce::Point<int> size) const;
    // The work area of the display the editor is on, where the X server
    // shows it (below the host's title bar and frame); none while it is not
    // on screen.
    std::optional<juce::Rectangle<int>> workAreaOnScreen() const;
    // The room from the editor's top-left corner to that limit; none while
    // the editor is not on screen.
    std::optional<juce::Point<int>> roomOnScreen() const;
    // The minimum size in pixels, as far as the screen lets it go.
    juce::Point<int> minimumOnScreen() const;
    // Once on screen, and again on another screen: a window larger than its
    // room (a size kept from a larger screen, a zoom the screen cannot hold)
    // is brought within it.
    void keepWithinWorkArea();
    // From the timer: fits the window when it first shows and whenever the
    // host puts it on another screen.
    void followScreen();

    // The scale of the window and of its content: the settings' zoom, as far
    // as the screen lets the minimum size go (never below 100 %).
    float zoomFactor() const { return std::min(zoomFactorFor(prefs.zoom), screenScaleLimit); }
    // The settings are written 31 ticks after the last call, or at close.
    void markSettingsDirty();
    // Writes the settings file, unless the one there could not be read: that
    // one stays as the user left it.
    void saveSettings();

    // --- What the views' callbacks do (EditorCallbacks.cpp) ----------------
    void splitterDragged(float gripCentreY);
    void splitterDragEnded();
    void curveDisplayChanged(const ui::CurveView::Layers& layers);
    void toggleStoredPanel();
    void preferencesApplied(const ui::Prefs& changed);
    void closePreferencesPanel();
    // The user's details confirmed in the preferences reach the current title
    // block's empty fields: each one changed since it was last confirmed.
    void userDetailsConfirmed();
    void closeAboutPanel();
    void seriesModeChanged(bool seriesMode);
    void wireClicked(int wire);
    void switchPositionClicked(int switchSlot, int position);
    void undoClicked();
    void redoClicked();
    void drawingViewChanged(const vntl::SchematicView& view);
    void valueApplied(int component, double value, vntl::Taper taper, double dcr);
    void valueReverted(int component);
    void sourceLoadApplied(double sourceOhms, double loadOhms);
    void titleBlockTextApplied(int field, const juce::String& text);
    void snapshotAdded();
    void snapshotDeleted(int index);
    void snapshotMoved(int from, int to);
    void snapshotUpdated(int index);
    void snapshotRenamed(int index, const juce::String& name);
    void snapshotRecalled(int index);
    void openValueBubble(int component, juce::Rectangle<float> area);
    void openTextBubble(int field, juce::Rectangle<float> area);
    void openSourceLoadBubble(juce::Rectangle<float> area);
    void valuePreviewed(const vntl::Setup* setup);
    void sourceLoadPreviewed(const double* sourceOhms, const double* loadOhms);
    void buildMainMenu(juce::PopupMenu& menu);
    void mainMenuChosen(int id);
    void showPreferencesPanel();
    void showAboutPanel();

    // Copies of the processor's snapshots and series choice, each taken in
    // one short hold of its lock.
    std::vector<vntl::StoredSetting> copyStoredSettings() const;
    vntl::SeriesChoice copySeriesChoice() const;

    // --- Main menu and file actions (MainMenu.cpp) --------------------------
    // The texts of the memory shown and of the other one, of the current
    // schematic; the shown one's knobs, switches and gain left out unless
    // `livePositions`.
    std::array<std::string, 2> memoryTexts(bool livePositions) const;
    // Whether the other memory holds another circuit, gain or snapshots than
    // the one shown.
    bool memoriesDiffer() const;
    // What the copy question is asked on: the schematic, the memory shown
    // and both memories' contents.
    std::string copyQuestionState() const;
    // Copies one memory over the other; when the target differs, only once
    // the user agreed to lose it.
    void copyMemoryOnceAgreed(int from);
    void copyMemory(int from);  // at once
    // Hides the open bubbles, ending their previews.
    void closeBubbles();
    // A warning box titled by the catalogue key, over this window.
    void showFileError(const char* titleKey, const juce::String& message);
    // Once a dialog or question of the window's has closed: the keys (undo,
    // redo) reach the window again, as they did before it opened, unless
    // another one is open by then.
    void takeFocusBack();
    // A file chooser in place of the open one (which it closes), opening or
    // saving files of the pattern; the file chosen goes to `chosen` while the
    // editor lives, and nothing happens when none is.
    void launchChooser(const juce::String& title, const juce::File& start, const juce::String& pattern, bool saving,
                       void (VantrelEditor::*chosen)(const juce::File&));
    void chooseProjectToOpen();
    void chooseDossierFile();
    // The file actions, given the chosen file (tests give it without a dialog).
    void projectFileChosen(const juce::File& file);
    void saveAsFileChosen(const juce::File& file);
    // Writes `target`, the chosen file with the extension the editor gives
    // it, at once; when that is another file that exists, only once the user
    // agreed to replace it, asked in the chooser's own words.
    void writeUnlessRefused(const juce::File& chosen, const juce::File& target,
                            std::function<void(const juce::File&)> write);
    void dossierFileChosen(const juce::File& file);  // then opens it with the system's application
    juce::File proposedDossierFile() const;

    // --- Project saving and the dossier (ProjectExport.cpp) ----------------
    void saveProject(bool saveAs);
    // The PDF written to `target`; false with a message in `error`, which
    // says why in the interface's language.
    bool writeDossier(const juce::File& target, juce::String& error);
    static juce::String reasonText(const vntl::ReplaceFailure& failure);
    // Fills the request for the schematic, which the caller keeps alive;
    // stores today as the creation date when the title block has none.
    vntl::DossierRequest dossierRequestFor(const vntl::Schematic& schematic);
    juce::File proposedProjectFile() const;
    // The title, else the schematic's name, made legal as a file name.
    juce::String proposedFileName(const char* extension) const;
    void prefillTitleBlock();  // with the settings' author, company and contact

    // --- Bubbles (EditorBubbles.cpp) ----------------------------------------
    // After every change of `previewSetup`: the curve follows at once, the
    // sound once the open bubble has held the preview for
    // `auditionDelayTicks` (so that typing 4712 is not heard as 4, 47 and
    // 471 on the way), or at once when the preview ended with its bubble.
    void previewChanged(bool bubbleOpen);
    // Remembers what a bubble is opened on, to close it once that is outdated.
    void noteBubbleOpening(const vntl::Schematic& schematic);
    // After a relayout (a host resize, a panel shown, the zoom) or a move of
    // the drawing: each open bubble goes back beside what it edits, inside
    // the window, keeping what was typed.
    void placeOpenBubbles();
    void closeBubblesOnOutdatedState();
    // Whether the processor is still on the schematic and memory the open
    // bubble was opened on.
    bool bubbleStateIsCurrent() const;

    // --- What the views show (EditorSync.cpp) -------------------------------
    // Whether the views show the processor's schematic and memory, as of the
    // last refresh.
    bool showsProcessorState() const;
    // An action the user took on the views belongs to what they showed: when
    // the processor has moved on since (the host, or a switch not shown yet),
    // it is dropped, the views catch up, and this answers false.
    bool actionMeetsShownState();

    // Closes the bubbles on any press outside them and commits a snapshot's
    // name or a gain being typed on any press outside its field, before what
    // was pressed acts, the second press of a double-click excepted; a
    // release that switched memory or schematic is shown at once. After
    // each, the focus the click gave stays where it went when a window
    // manager takes the keyboard away and gives it back.
    class OutsideClicks : public juce::MouseListener {
    public:
        explicit OutsideClicks(VantrelEditor& owner) : editor(owner) {}
        void mouseDown(const juce::MouseEvent& e) override;
        void mouseUp(const juce::MouseEvent& e) override;
        void mouseDoubleClick(const juce::MouseEvent& e) override;

    private:
        void closeWhatThePressLeaves(const juce::MouseEvent& e);
        VantrelEditor& editor;
    };

    // --- Members, in construction order ------------------------------------
    VantrelProcessor& processor;
    bool settingsUnreadable = false;  // a settings file was there, refused as a whole
    ui::Prefs prefs;
    ui::VantrelLookAndFeel lookAndFeel;
    ui::TopBar topBar;
    juce::OwnedArray<ui::SectionView> sections;
    std::array<int, 3> repaintCountdowns{};         // ticks before each delayed full repaint
    std::array<int, 2> appliedMinimumSize{-1, -1};  // last given to the host window, pixels
    ui::CurveView curveView;
    ui::Splitter splitter;
    ui::SchematicView schematicView;
    ui::ViewBar viewBar;
    EditorLayout layout;
    std::vector<SectionInfo> sectionList;
    std::shared_ptr<const vntl::Schematic> controlsSchematic;
    juce::String controlsSignature, curveSignature, frequencySignature;
    const vntl::Schematic* viewStateSchematic = nullptr;  // compared, never dereferenced
    // Keeps alive the schematic that the schematic view draws from (it holds
    // a plain pointer), whatever the processor switches to meanwhile.
    std::shared_ptr<const vntl::Schematic> drawingSchematic;
    ui::StoredView storedView;
    ui::PreferencesView preferencesView;
    // Author, company and contact as last confirmed (or as the panel opened on).
    std::array<juce::String, 3> confirmedDetails;
    ui::AboutView aboutView;
    std::unique_ptr<juce::FileChooser> fileChooser;
    ui::ValueBubble valueBubble;
    ui::SourceLoadBubble sourceLoadBubble;
    ui::TextBubble textBubble;
    std::unique_ptr<ui::ResizeGrip> resizeGrip;
    ui::SecondClickShield secondClickShield;
    std::optional<vntl::Setup> previewSetup;
    int previewCounter = 0;
    int auditionDueTicks = 0;  // ticks before `previewSetup` is heard; 0 none due
    // Where the value and text bubbles' part and cell lie, in drawing units.
    vntl::Box valueBubbleAnchor, textBubbleAnchor;
    // The schematic, memory and edit generation the open bubble was opened on.
    std::string bubbleSchematicId;
    int bubbleMemory = -1;
    int bubbleGeneration = -1;
    // The schematic and memory the views show, as of the last refresh.
    std::string shownSchematicId;
    int shownMemory = -1;
    OutsideClicks outsideClicks{*this};
    ui::FocusKeeper focusKeeper{*this};
    int requestCounter = 0;
    ui::FrequencyWorker frequencyWorker;
    int seenRevision = -1;
    int seenPalette = -1;
    // The memory whose palette variant this editor last applied (the
    // process-wide slot at that time). Compared with the processor's memory
    // instead of the slot, which another window may hold on its own memory:
    // comparing with the slot made two windows re-apply each other's memory
    // on every tick.
    int seenMemory = -1;
    std::array<float, 2> meterDb{-100.0f, -100.0f};
    bool settingsDirty = false;
    int dirtyTicks = 0;
    // Whether this editor still has to tell that the settings could not be
    // read (which is told once per process, over a window that shows).
    bool settingsNoticeDue = false;
    bool resizing = false;
    bool constructing = true;
    // The largest scale at which the layout's minimum size fits the room on
    // screen, below 1 only where the window cannot give way enough; no limit
    // while the editor is not on screen.
    float screenScaleLimit = std::numeric_limits<float>::max();
    // The work area the window was last fitted to; none before it showed.
    std::optional<juce::Rectangle<int>> fittedWorkArea;
    juce::Point<int> fittedTopLeft;            // where the view was on it
    int settleTicks = 0;                       // since the window first showed, while it settles
    int screenCheckTicks = 0;                  // since the screen was last looked at
    std::array<float, 3> rememberedHeights{};  // of each panel when last closed
    juce::Component content;                   // every view but the grip, scaled by the zoom

    static constexpr int timerIntervalMs = 33;
    static constexpr int saveAfterTicks = 30;        // the save comes on the tick after these
    static constexpr int auditionDelayTicks = 9;     // about 300 ms: a pause in typing
    static constexpr int screenCheckEveryTicks = 6;  // about 200 ms, once the window shows
    static constexpr int screenSettleTicks = 60;     // about 2 s after it first shows
};
