#pragma once

// The audio processor the host talks to. It owns the schematic library, the
// current schematic and its edit state, the per-schematic session (memories A
// and B, view, title block), the undo histories, the host parameters, the
// filter engine and the meters.
//
// Threads: the framework's message thread (construction, timer, editor,
// session store and edits), the host's audio thread (processBlock), and
// whatever thread the host uses for preparation and state calls. `lock`, a
// re-entrant critical section, guards the session members; the audio thread
// never takes it in real-time processing.

#include "engine/documents/montage.h"
#include "engine/documents/session_document.h"
#include "engine/documents/title_block.h"
#include "engine/documents/undo_history.h"
#include "engine/dsp/filter_engine.h"
#include "engine/model/schematic.h"
#include "engine/model/series.h"
#include "engine/model/setup.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

using SchematicPtr = std::shared_ptr<const vntl::Schematic>;
using SchematicLibrary = std::vector<SchematicPtr>;

// An edit of the Setup: changes the copy it is given and answers whether it did.
using SetupEdit = std::function<bool(const vntl::Schematic&, vntl::Setup&)>;
// An edit of the current memory's snapshots; its answer is trusted.
using StoredSettingsEdit = std::function<bool(std::vector<vntl::StoredSetting>&)>;

class Vst3Processing;

class VantrelProcessor : public juce::AudioProcessor, public juce::VST3ClientExtensions, private juce::Timer {
public:
    VantrelProcessor();
    ~VantrelProcessor() override;

    // --- Fixed answers to the host -----------------------------------------
    const juce::String getName() const override { return "Vantrel"; }
    void prepareToPlay(double sampleRate, int maximumBlockSize) override;
    void releaseResources() override;
    void reset() override;
    void processBlock(juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    void processBlockBypassed(juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    using juce::AudioProcessor::processBlock;
    using juce::AudioProcessor::processBlockBypassed;
    double getTailLengthSeconds() const override { return 0.5; }
    bool acceptsMidi() const override { return false; }
    bool producesMidi() const override { return false; }
    juce::AudioProcessorParameter* getBypassParameter() const override;
    juce::AudioProcessorEditor* createEditor() override;
    bool hasEditor() const override;
    // One program, named: a nameless only program fails Steinberg's validator.
    int getNumPrograms() override { return 1; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram(int) override {}
    const juce::String getProgramName(int) override { return "Default"; }
    void changeProgramName(int, const juce::String&) override {}
    void getStateInformation(juce::MemoryBlock& destination) override;
    void setStateInformation(const void* data, int sizeInBytes) override;
    bool isBusesLayoutSupported(const BusesLayout& layouts) const override;
    // The VST3 wrapper's audio processor interface, behind one of our own
    // that cuts overlong blocks and hears the rate at set-up (Vst3Processing).
    void setPlayHead(juce::AudioPlayHead* playHead) override;
    int32_t queryIAudioProcessor(const Steinberg::TUID iid, void** obj) override;

    // --- Library and accessors ---------------------------------------------
    static SchematicLibrary loadBuiltinSchematics();
    static SchematicPtr parseBuiltinSchematic(const char* data, size_t size);

    SchematicPtr currentSchematic() const;
    vntl::Setup copySetup() const;     // as stored
    vntl::Setup currentSetup() const;  // with the live knob rotations and switch positions

    // --- Host parameters ----------------------------------------------------
    static juce::String knobParameterId(int index);
    static juce::String switchParameterId(int index);
    static juce::String knobValueText(float value, int maximumLength);
    juce::String parameterDisplayName(const juce::String& identifier) const;
    void refreshParameterNames();

    // --- Audio ---------------------------------------------------------------
    // Live values -> engine inputs; knobs and gain wait (NaN) while a circuit
    // change is on its way (the edit generation ahead of the applied one).
    void publishParameters();

    // --- Model rebuild and timer -------------------------------------------
    bool needsRebuild() const;
    // True when switches on these positions (one per slot) make another
    // circuit than the last model handed to the engine was built for.
    bool switchesChangeModel(const std::array<int, vntl::switchSlotCount>& switches) const;
    void rebuildModel();
    // A change the editor must see (the edit generation moves on) that leaves
    // the simulated circuit as it is: the model playing stays, unless a
    // rebuild was due anyway.
    void advanceWithoutRebuild();
    void setAuditionSetup(const vntl::Setup& setup);
    void clearAuditionSetup();

    // --- Session store ------------------------------------------------------
    SchematicPtr findBuiltinSchematic(const std::string& id) const;
    void setParameterPlain(const juce::String& identifier, float plain);
    vntl::Montage currentMontage() const;
    void applyMontage(const vntl::Montage& montage);
    void switchSchematic(const SchematicPtr& schematic);
    void selectSchematic(const std::string& id);
    void selectMemory(int memory);
    void copyMemory(int from, int to);
    void compensateGain();
    void setSeriesChoice(const vntl::SeriesChoice& choice);
    static juce::File projectsFolder();
    vntl::TitleBlock currentTitleBlock() const;
    void setTitleBlockField(int field, const std::string& text);
    void prefillTitleBlock(const std::string& author, const std::string& company, const std::string& site);
    juce::String currentProjectPath() const;

    // --- Edit commands --------------------------------------------------------
    bool applySetupEdit(const SetupEdit& edit);
    bool applyStoredSettingsEdit(const StoredSettingsEdit& edit);
    bool undo();
    bool redo();
    void setSourceLoad(double sourceOhms, double loadOhms);

    // --- Projects -----------------------------------------------------------
    bool saveProjectFile(const juce::File& file, juce::String& error);

    // The development version and the producer text of projects.
    static constexpr const char* devVersion = "5.9.7";
    static constexpr const char* producerText = "Vantrel 1.0 (5.9.7)";

    // --- Members (the editor reads several of them directly) ----------------
    // Guarded by `lock`:
    SchematicLibrary library;          // in `libraryLanguage`, menu order
    SchematicLibrary originalLibrary;  // base texts; never changed
    juce::String libraryLanguage{"fr"};
    std::map<juce::String, SchematicLibrary> translatedLibraries;
    SchematicPtr schematic;  // always an entry of `library`
    vntl::Setup setup;       // knobs and switches may lag the parameters
    vntl::SessionState sessions;
    std::map<std::string, std::array<vntl::UndoHistory, 2>> histories;
    vntl::SeriesChoice seriesChoice;
    std::vector<vntl::StoredSetting> storedSettings;  // of the current memory
    // The current memory's own gain in dB, of which the gain parameter holds
    // the nearest of its 0.01 dB steps (applyMontage, compensateGain).
    double memoryGain = 0.0;
    std::map<std::string, std::array<juce::String, 2>> projectPaths;
    int currentMemory = 0;  // 0 = A, 1 = B
    juce::CriticalSection lock;

    // Advanced by every change of the edited Setup, so that the editor redraws;
    // a change of the simulated circuit also builds a new model for it.
    std::atomic<int> editGeneration{0};
    // Guarded by `lock`: the audition Setup, applied while it has as many
    // component values as the current schematic.
    bool auditionActive = false;
    vntl::Setup auditionSetup;
    vntl::Setup appliedSetup;  // effective Setup of the last network handed over
    std::atomic<int> appliedGeneration{-1};
    std::array<std::atomic<int>, vntl::switchSlotCount> lastSwitchPositions{};
    // Blocks the host has had processed, a block cut in slices once: whether
    // it has answered a link's write yet.
    std::atomic<std::uint64_t> processedBlocks{0};
    // The rate the engine runs at since the host activated the plug-in, 0
    // while it is inactive.
    std::atomic<double> activeRate{0.0};

    // Display names of the parameters, behind a small spin lock (built before
    // the parameters exist: the host asks for names only afterwards).
    mutable std::atomic<int> parameterNamesLock{0};
    std::map<juce::String, juce::String> parameterNames;

    juce::AudioProcessorValueTreeState parameters;
    // Live values: knobs 0-5, switches 6-10, gain 11 (plain units); 12 the
    // bypass parameter object; 13 the bypass value.
    std::array<std::atomic<float>*, 14> parameterValues{};
    juce::AudioProcessorParameter* bypassParameter = nullptr;

    std::array<std::atomic<float>, 2> peakLevels{};
    std::atomic<bool> clipped{false};

    vntl::FilterEngine engine;
    std::unique_ptr<Vst3Processing> vst3;

    // Message thread, every 33 ms: frees retired networks, makes linked
    // switches follow each other, rebuilds when due. Public for tests.
    void timerCallback() override;

private:
    void process(juce::AudioBuffer<float>& buffer, bool bypassed) noexcept;
    void rebuildOffline() noexcept;
    void reportLatencyAt(double rate);  // while inactive
    juce::AudioProcessorValueTreeState::ParameterLayout createParameterLayout();
    void keepParameterValuesFinite();                           // once `parameters` listens to them
    bool stepHistory(bool forward);                             // undo or redo
    vntl::SchematicSession& sessionFor(const SchematicPtr& s);  // under `lock`
    vntl::UndoHistory& historyForCurrent();                     // under `lock`
    float liveValue(int index) const;
    void setSwitchNotifying(int slot, int position);
    void storeTitleBlock(const vntl::TitleBlock& block);
    vntl::SchematicResolver resolver() const;
    SchematicPtr currentLibraryFront() const;

    // Linked switches follow each other: a follower moved alone drags its
    // leader along, otherwise the follower takes the leader's position. On
    // the timer in real time, and offline in the host's pauses; offline
    // while blocks come, on the audio thread at every call, where the host's
    // changes are due, so that a render does not depend on when a tick
    // comes. Under `linkMutex`.
    void followLinks();
    // Offline audio thread, before a call's audio.
    void followLinksOffline() noexcept;
    // Offline, on the timer, once `processedBlocks` stood at `blocksSeen` for
    // a second: the link rule unless a block has come since.
    void followLinksInPause(std::uint64_t blocksSeen);
    std::mutex linkMutex;  // never taken on the real-time path

    // What the link rule remembers of each link of `linkSchematic` (under
    // `linkMutex`): its own last write, and whether the host holds the pair
    // apart against it.
    struct LinkMemory {
        int wroteSlot = -1;  // switch slot the link set, -1 none
        int wroteFrom = 0;   // that switch's position before
        bool hostHolds = false;
        std::uint64_t blocksAtWrite = 0;  // `processedBlocks` when the link wrote
        int ticksSinceWrite = 0;
    };
    std::vector<LinkMemory> linkMemory;
    const vntl::Schematic* linkSchematic = nullptr;
    // The timer's watch on offline rendering (message thread): whether blocks
    // still come.
    std::uint64_t blocksAtLastTick = 0;
    int ticksWithoutBlocks = 0;
    static constexpr int renderPauseTicks = 30;  // about a second

    // Serialises rebuilds (message thread, preparation, offline audio) so that
    // a publication and its generation always go together; never taken on the
    // real-time path.
    std::mutex rebuildMutex;
    // Guarded by `rebuildMutex`: the model published last was built offline
    // by the timer while no block came. The knobs and gain it was built with
    // are those of the pause, not necessarily those the next block brings
    // to the group start where it is taken over: that block builds it again.
    bool builtInPause = false;
    void buildModel(bool inPause);  // under `rebuildMutex`
    // Offline, on the timer, once `processedBlocks` stood at `blocksSeen` for
    // a second: builds what is due unless a block has come since.
    void rebuildInPause(std::uint64_t blocksSeen);
    // Offline audio thread, before a block's audio: a model built in a pause
    // waits to be taken over.
    bool pauseModelWaiting();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(VantrelProcessor)
};
