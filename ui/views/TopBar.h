#pragma once

// The band across the top of the window: the maker's logo and the product
// line, the schematic menu, the source/load presets, the output gain, the
// compensate button, the A/B memories, two level meters with a clip lamp,
// the snapshots toggle and the main menu. It draws everything itself inside
// the rectangles of the editor layout and hit-tests the same rectangles; its
// only child is a short-lived field for typing a gain.
//
// The bar calls the processor itself for the schematic, the presets, the
// memories, gain compensation and the clip lamp, and is bound to the "gain"
// parameter; the editor does the rest through the callbacks. Message thread.

#include "ui/views/EditorLayout.h"
#include "ui/widgets/PressTimes.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <functional>
#include <memory>
#include <string>

class VantrelProcessor;

namespace ui {

// A source/load preset of the menu; ids 1.. in table order.
struct SourceLoadPreset {
    const char* key;  // its name in the catalogue
    double sourceOhms;
    double loadOhms;  // +infinity: no load
};

const std::array<SourceLoadPreset, 5>& sourceLoadPresets();

// A value matches a preset's when both are infinite (or not numbers), or when
// they differ by at most a millionth of the preset (of 1 ohm below 1 ohm).
bool matchesPresetValue(double value, double presetValue);

// The index of the first preset matching both values, -1 when none does.
int matchingPreset(double sourceOhms, double loadOhms);

class TopBar : public juce::Component {
public:
    explicit TopBar(VantrelProcessor& processor);
    ~TopBar() override;

    // Each is called only when set.
    std::function<void(juce::PopupMenu&)> onBuildMenu;  // fills the main menu as it opens
    std::function<void(int)> onMenuResult;              // the main-menu item chosen
    std::function<void(juce::Rectangle<float>)> onCustomSourceLoad;
    std::function<void()> onToggleStored;
    std::function<void()> onShowAbout;

    std::unique_ptr<juce::Drawable> logoDrawable;  // null when the logo could not be read
    bool storedShown = false;                      // written by the editor's layout pass
    VantrelProcessor& processor;
    juce::ParameterAttachment gainAttachment;
    float gainDb = 0.0f;  // as shown
    float dragStartDb = 0.0f;
    bool dragging = false;     // one host gesture, press to release
    bool entryActive = false;  // the gain field is open and not yet finished
    // The schematic and memory the gain field was opened for: what is typed
    // there is their gain, never another's.
    std::string entrySchematicId;
    int entryMemory = -1;
    EditorLayout layout;  // written by the editor's layout pass
    std::array<float, 2> meterDb{-100.0f, -100.0f};
    bool meterStereo = true;
    bool meterClip = false;
    std::unique_ptr<juce::TextEditor> gainEntry;
    // What the bar last painted of the processor's state.
    const vntl::Schematic* paintedSchematic = nullptr;  // compared, never dereferenced
    double paintedSource = -1.0;
    double paintedLoad = -1.0;
    int paintedMemory = -1;

    enum Zone {
        noZone,
        schematicZone,
        sourceLoadZone,
        gainTrackZone,
        gainValueZone,
        compensateZone,
        memoryAZone,
        memoryBZone,
        clipZone,
        menuZone,
        storedZone,
        logoZone
    };

    // From the editor's 33 ms timer; repaints only the meters, and only when
    // something visible changed.
    void setMeters(float leftDb, float rightDb, bool stereo, bool clip);
    // From the editor after each synchronisation: the processor's schematic,
    // source and load, and memory. Repaints the zone of each that differs
    // from what the bar last painted there, and nothing else.
    void showState(const vntl::Schematic* schematic, double sourceOhms, double loadOhms, int memory);
    int zoneAt(juce::Point<float> point) const;
    // From the editor's layout pass: the bar's rectangles, and the gain field
    // kept over the value it edits.
    void applyLayout(const EditorLayout& newLayout);
    // Ends the gain field, applying its text or not (never once the processor
    // has left the schematic or memory it was opened for); the field itself
    // is deleted later, never inside its own callback.
    void finishGainEntry(bool apply);

    // The menus' completions.
    void schematicMenuChosen(int id);
    void presetMenuChosen(int id);
    void mainMenuChosen(int id);

    void paint(juce::Graphics& g) override;
    void mouseMove(const juce::MouseEvent& e) override;
    void mouseDown(const juce::MouseEvent& e) override;
    void mouseDrag(const juce::MouseEvent& e) override;
    void mouseUp(const juce::MouseEvent& e) override;
    void mouseDoubleClick(const juce::MouseEvent& e) override;

private:
    PressTimes presses;
    juce::Rectangle<float> memoryCell(int memory) const;
    void paintSchematicName(juce::Graphics& g);
    void paintSourceLoad(juce::Graphics& g);
    void paintGain(juce::Graphics& g);
    void paintButtons(juce::Graphics& g);
    void paintMeters(juce::Graphics& g);
    void openGainEntry();
    // Opened again, once, when a double-click's second press closes it (see
    // `MenuOpeningPress`), when `reopenOnSecondClick`.
    void showMenu(juce::PopupMenu& menu, juce::Rectangle<float> area, void (TopBar::*chosen)(int),
                  bool reopenOnSecondClick = true);
    void openSchematicMenu();
    void openPresetMenu();
    void openMainMenu();
};

}  // namespace ui
