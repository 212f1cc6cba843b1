#pragma once

// The real-time filter: the host's audio runs through the discrete model of
// the compiled network at up to four times the host rate, with smoothed knobs
// and gain, crossfades between models and for bypass, a dry path delayed by
// the resampling latency, and recovery from non-finite output. Networks come
// from the message thread through a lock-free hand-off: one pending slot that
// the audio thread empties, eight retired slots that every publication (and
// the processor's timer) frees.

#include "engine/dsp/filter_kernel.h"
#include "engine/dsp/resampler.h"
#include "engine/model/setup.h"
#include "engine/simulation/knob_update.h"
#include "engine/simulation/network_compiler.h"
#include "engine/simulation/state_space.h"

#include <array>
#include <atomic>
#include <memory>
#include <vector>

namespace vntl {

constexpr int filterGroupLength = 32;  // host samples between control updates
constexpr int retiredSlotCount = 8;

class FilterEngine {
public:
    FilterEngine();
    // Frees every network still held. Processing and the timer have stopped.
    ~FilterEngine();
    FilterEngine(const FilterEngine&) = delete;
    FilterEngine& operator=(const FilterEngine&) = delete;

    // Host rate in Hz and channel count (kept to 1..2). Allocates; never while
    // a block is processed. Keeps the current network and the slots; resets.
    void prepare(double rate, int channelCount);

    // The latency prepare measures at this host rate, without preparing.
    // Allocates.
    static int latencyAt(double rate);
    // The rate prepare runs at for this host rate: 48 kHz for one that is no
    // positive number.
    static double usableRate(double rate) noexcept;

    // Forgets every sound so far, while no block is processed: filter,
    // half-band and dry-delay memories are cleared, knobs and gain stand at
    // their targets, bypass at its end, and the model that is current or
    // waiting is heard from the next sample on, without crossfade or ramp.
    // Allocates nothing.
    void reset() noexcept;

    // audio thread: filters the first min(channels, channelCount) channels in
    // place. Before any prepare the audio passes untouched. A block whose
    // output (or processed signal) is not finite, a non-finite input sample
    // among the causes, comes out silent on every channel and clears all
    // filter memory, the dry delay and any model crossfade.
    void process(float* const* channelData, int channelCount, int sampleCount) noexcept;

    // Hands a network, accepted or refused, to the audio thread; a network that
    // was still waiting, and those the audio thread has set aside, are deleted
    // here. On the thread that rebuilds models (the message thread; the audio
    // thread in offline rendering), never on the real-time path. The second
    // form attaches the knob rotations and gain (dB) the circuit comes with:
    // it is heard with them from its first sample, whatever the knob and gain
    // inputs say at that moment.
    void publishModel(std::unique_ptr<CompiledNetwork> network);
    void publishModel(std::unique_ptr<CompiledNetwork> network, const std::array<double, knobSlotCount>& knobs,
                      double gainDb);

    // Deletes the networks the audio thread has set aside; any thread but the
    // real-time audio thread (the processor's timer, preparation, offline
    // blocks, and every publication).
    void freeRetiredModels();

    // message thread: the switch positions of the last published network.
    std::array<int, switchSlotCount> modelSwitchPositions() const;
    // A published network waits for the audio thread to take it over; any
    // thread.
    bool modelWaiting() const noexcept { return pending.load() != nullptr; }

    // Written by the processor with sequentially consistent exchanges; read
    // by the audio thread once per group (knobs, gain) or per group and block
    // (bypass).
    // A NaN knob or gain is no value: the last usable one stays (the processor
    // sends NaN while a new circuit is on its way, so that the running one
    // keeps its own settings); knobs are kept to 0..1 and the gain below a
    // ceiling, so infinities act as limits. Knobs and gain also wait while a
    // published network waits for adoption. An adopted network is heard at
    // once with the knobs and gain it came with (else those standing then),
    // while the circuit it replaces fades out with its own.
    std::array<std::atomic<double>, knobSlotCount> knobTarget{};  // rotation 0..1 by knob slot
    std::atomic<double> gainDb{0.0};                              // output gain of the processed signal
    std::atomic<bool> bypass{false};

    int latency = 0;  // host samples of the resampling chain; read after prepare

    // audio thread: host samples until the next group starts, 0 at its start.
    int samplesToGroupStart() const noexcept { return (filterGroupLength - groupPosition) % filterGroupLength; }

private:
    friend struct FilterEngineInspector;  // tests

    enum class Modes { None, Still, Movement };  // the coordinates modal states are held in

    void startGroup() noexcept;
    bool adoptPendingModel(bool fresh) noexcept;
    void rebuildDiscreteModel() noexcept;
    void processChunk(int count, int lanes) noexcept;
    void followKnobs(bool fresh) noexcept;
    void stepStill(int count, int lanes) noexcept;
    void stepGlideInModes(int count, int lanes) noexcept;
    bool modesCurrent(Modes kind, int lanes) const noexcept;
    void keepModes(Modes kind, int lanes) noexcept;
    void writeStates() noexcept;
    void settleModel() noexcept;
    void modelChanged() noexcept;
    double gainAt(int hostSample) const noexcept;  // linear, of this chunk's sample
    // The chunk's processed signal at the host rate: at x1 the steps' own output.
    const LanePair* processedOut() const noexcept { return mode == 0 ? oversampled.data() : hostOut.data(); }
    // The chunk's output from hostOut (and the dry delay); false when a
    // sample is not finite.
    bool writeProcessed(float* const* channelData, int n, int done, int count, double from, double to) noexcept;
    bool writeMixed(float* const* channelData, int n, int done, int count, double from, double to,
                    bool bypassed) noexcept;
    void clearFilterMemory() noexcept;
    bool park(CompiledNetwork* network) noexcept;
    double knobTargetAt(int slot) noexcept;
    double acceptKnob(int slot, double target) noexcept;
    void takeGain() noexcept;
    void acceptGain(double db) noexcept;

    double sampleRate = 48000.0;  // Hz
    int channels = 2;
    int factor = 4;  // oversampling, 1 << mode
    int mode = 2;    // 0: x1, 1: x2, 2: x4

    // Hand-off. A network belongs to exactly one of: its publisher, `pending`,
    // `current` or one retired slot. Sequentially consistent throughout.
    std::atomic<CompiledNetwork*> pending{nullptr};
    std::array<std::atomic<CompiledNetwork*>, retiredSlotCount> retired{};
    std::unique_ptr<CompiledNetwork> current;  // audio thread only
    std::array<std::atomic<int>, switchSlotCount> switchPositions{};

    // Everything below belongs to the audio thread (and to prepare).
    std::unique_ptr<StateSpaceWork> work;
    std::unique_ptr<FixedStateSpace> continuous;
    // A moving knob: the model follows by low-rank updates, and the glide
    // across the group runs in the modes of the movement's base model, or
    // else uses the change's factors when its rank is small.
    std::unique_ptr<KnobUpdate> knobUpdate;
    ModelChange modelChange;
    bool glideByChange = false;
    bool glideInModes = false;
    const MovementModes* movementModes = nullptr;  // this group's, while glideInModes
    ModalGlide modalGlide;                         // the group's glide, laid out for the steps
    unsigned modalGlideBase = 0;                   // the movement base it was laid out for (0: none)
    bool modelPending = false;                     // `model` is the knob update's latest, still to be written out
    bool knobUpdates = true;                       // off: every knob rebuild in full (tests compare the two)
    KernelSet kernels = fastestKernels();          // one build throughout, so that block sizes change no bit
    FixedStateSpace model;
    FixedStateSpace oldModel;       // faded out after an adoption
    FixedStateSpace previousModel;  // before the last knob rebuild, for the glide across a group
    bool interpolate = false;
    // Still knobs: `model` by its modes where it has a safe modal form, else a
    // host sample at a time; made when first needed.
    ModalForm modal;
    bool modalUsable = false;
    BlockModel blockModel;
    bool stillFormCurrent = false;
    std::array<StateVector, 2> state{};
    // `state` in the coordinates of a modal form: the still model's, or the
    // movement base's while a glide runs in its modes. These are the states
    // the steps follow while `state` holds what they last wrote back
    // (`stateWritten`); anything else that sets `state` (an adoption, a
    // cleared memory, a glide of another kind) is taken over at the next chunk.
    Modes modesHeld = Modes::None;
    unsigned movementHeld = 0;  // the base whose modes they are
    ModalForm movementForm;     // that base's form: the knob update moves on to the next base alone
    std::array<ModalGlideState, 2> modes{};
    int modesLanes = 0;          // the channels they were run for
    bool statesInModes = false;  // `state` is behind the modal states: written out when read
    std::array<StateVector, 2> stateWritten{};
    std::array<StateVector, 2> oldState{};
    bool crossfading = false;
    int crossfadePos = 0;      // oversampled samples into the model crossfade
    int crossfadeLength = 1;   // oversampled samples, 20 ms
    double fadeGain = 1.0;     // linear gain the faded-out model keeps
    bool gainedChunk = false;  // the chunk's processed signal holds its gains already
    bool startFresh = true;    // nothing heard since the reset: the next model comes in at once

    Resampler resampler;

    std::array<double, knobSlotCount> knobSmoothed{};  // what the model is built with
    std::array<double, knobSlotCount> knobSmoothedFirst{};
    std::array<double, knobSlotCount> knobBuilt{};
    std::array<double, knobSlotCount> knobAccepted{};  // last usable target: a NaN target is ignored
    double smoothingCoefficient = 0.0;                 // per group, both stages

    double gainTarget = 1.0;  // linear, reached at the end of the group
    double gainStart = 1.0;
    double gainTakenDb = 0.0;  // the dB value gainTarget was computed from

    double bypassMix = 1.0;   // 0 processed, 1 delayed dry
    double bypassStep = 0.0;  // per host sample
    int groupPosition = 0;    // host samples into the group, across blocks

    std::array<std::vector<float>, 2> dryDelay;  // latency + 1 samples each
    int dryWriteIndex = 0;

    // One chunk (at most one group) of both channels: host-rate input and
    // output, the oversampled signal, and its copy for the faded-out model.
    static constexpr int maxOversampled = filterGroupLength * 4;
    std::array<LanePair, filterGroupLength> hostIn{};
    std::array<LanePair, filterGroupLength> hostOut{};
    std::array<LanePair, maxOversampled> oversampled{};
    std::array<LanePair, maxOversampled> fadedOut{};
};

}  // namespace vntl
