#include "engine/dsp/filter_engine.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace vntl {

// The audio thread meets the others only through these; a lock inside one
// would break the real-time promise.
static_assert(std::atomic<double>::is_always_lock_free && std::atomic<bool>::is_always_lock_free &&
              std::atomic<int>::is_always_lock_free && std::atomic<CompiledNetwork*>::is_always_lock_free);

namespace {

constexpr double smoothingSeconds = 0.015;  // time constant of each knob smoothing stage
constexpr double rampSeconds = 0.02;        // model crossfade and bypass ramp
constexpr double rebuildThreshold = 1e-7;   // smoothed knob movement that rebuilds the model
constexpr double settledThreshold = 1e-9;   // smoothing this close to the target lands on it
constexpr double groupStep = 1.0 / filterGroupLength;
constexpr double maxGainDb = 120.0;  // far above the host's range; keeps an infinite gain out

}  // namespace

FilterEngine::FilterEngine()
    : work(std::make_unique<StateSpaceWork>()),
      continuous(std::make_unique<FixedStateSpace>()),
      knobUpdate(std::make_unique<KnobUpdate>()) {}

FilterEngine::~FilterEngine() {
    delete pending.exchange(nullptr);
    for (auto& slot : retired) delete slot.exchange(nullptr);
}

void FilterEngine::prepare(double rate, int channelCount) {
    sampleRate = usableRate(rate);
    channels = std::clamp(channelCount, 1, 2);
    resampler.design(sampleRate);
    mode = resampler.mode();
    factor = resampler.factor();
    latency = resampler.measureLatency(sampleRate);

    smoothingCoefficient = 1.0 - std::exp(-filterGroupLength / (sampleRate * smoothingSeconds));
    crossfadeLength = std::max(1L, std::lround(factor * sampleRate * rampSeconds));
    bypassStep = 1.0 / (sampleRate * rampSeconds);
    for (auto& line : dryDelay) line.assign(static_cast<std::size_t>(latency) + 1, 0.0f);
    reset();
}

double FilterEngine::usableRate(double rate) noexcept {
    return std::isfinite(rate) && rate > 0.0 ? rate : 48000.0;
}

int FilterEngine::latencyAt(double rate) {
    Resampler chain;
    chain.design(usableRate(rate));
    return chain.measureLatency(usableRate(rate));
}

// ---- Hand-off ---------------------------------------------------------------

void FilterEngine::publishModel(std::unique_ptr<CompiledNetwork> network) {
    if (!network) return;
    // Whatever the audio thread set aside goes here too, so that no timer is
    // needed for the slots the coming adoption parks its predecessor in.
    freeRetiredModels();
    for (int s = 0; s < switchSlotCount; ++s)
        switchPositions[static_cast<std::size_t>(s)].exchange(network->switchPositions[static_cast<std::size_t>(s)]);
    // The audio thread takes networks only by exchange, so one that comes back
    // here was never seen by it.
    delete pending.exchange(network.release());
}

void FilterEngine::publishModel(std::unique_ptr<CompiledNetwork> network,
                                const std::array<double, knobSlotCount>& knobs, double gainDb) {
    if (!network) return;
    network->heardKnobs = knobs;
    network->heardGainDb = gainDb;
    publishModel(std::move(network));
}

void FilterEngine::freeRetiredModels() {
    for (auto& slot : retired) delete slot.exchange(nullptr);
}

std::array<int, switchSlotCount> FilterEngine::modelSwitchPositions() const {
    std::array<int, switchSlotCount> positions{};
    for (std::size_t s = 0; s < positions.size(); ++s) positions[s] = switchPositions[s].load();
    return positions;
}

bool FilterEngine::park(CompiledNetwork* network) noexcept {
    for (auto& slot : retired) {
        CompiledNetwork* expected = nullptr;
        if (slot.compare_exchange_strong(expected, network)) return true;
    }
    return false;  // cannot happen: a free slot was counted and only this thread fills slots
}

namespace {

// A knob or gain a circuit comes in with: the value it was published with,
// unless nothing has been heard yet (then the value asked now is the newer),
// and the value asked when it came with none.
double comingValue(double published, double asked, bool fresh) {
    return std::isnan(published) || (fresh && !std::isnan(asked)) ? asked : published;
}

}  // namespace

// Answers whether an accepted network came in. `fresh`: nothing has been
// heard since the reset, so there is nothing to fade from.
bool FilterEngine::adoptPendingModel(bool fresh) noexcept {
    if (pending.load() == nullptr) return false;
    // A change during a crossfade waits for its end: adopting now would drop
    // the circuit still fading out at once, a click as loud as it still was.
    if (crossfading) return false;
    const auto isFree = [](const std::atomic<CompiledNetwork*>& slot) { return slot.load() == nullptr; };
    if (std::none_of(retired.begin(), retired.end(), isFree)) return false;  // try again at the next group
    CompiledNetwork* network = pending.exchange(nullptr);
    if (network == nullptr) return false;
    if (!network->ok) {  // a refused network never replaces the running model
        park(network);
        return false;
    }

    const bool hadCurrent = current != nullptr;
    // State keys name parts of one schematic; another one's parts share none.
    const bool sameParts = hadCurrent && current->schematicId == network->schematicId;
    interpolate = false;
    settleModel();
    writeStates();
    oldModel = model;
    oldState = state;
    CompiledNetwork* previous = current.release();
    current.reset(network);
    if (previous != nullptr) park(previous);
    // The circuit comes in with its own knobs, not half-way from those of the
    // circuit it replaces.
    for (int j = 0; j < knobSlotCount; ++j) {
        const auto k = static_cast<std::size_t>(j);
        const double target = acceptKnob(j, comingValue(network->heardKnobs[k], knobTarget[k].load(), fresh));
        knobSmoothedFirst[k] = target;
        knobSmoothed[k] = target;
    }
    rebuildDiscreteModel();

    // A capacitor or inductor keeps its key across compilations, so a part that
    // stays in service keeps its charge or current.
    for (std::size_t c = 0; c < state.size(); ++c) {
        StateVector carried{};
        for (int i = 0; i < model.order && sameParts; ++i) {
            for (int j = 0; j < oldModel.order; ++j) {
                if (oldModel.stateKey[static_cast<std::size_t>(j)] == model.stateKey[static_cast<std::size_t>(i)]) {
                    carried[static_cast<std::size_t>(i)] = oldState[c][static_cast<std::size_t>(j)];
                    break;
                }
            }
        }
        carried[maxStates] = oldState[c][maxStates];
        state[c] = carried;
    }
    crossfading = hadCurrent && !fresh;
    crossfadePos = 0;
    if (fresh) bypassMix = bypass.load() ? 1.0 : 0.0;  // no dry signal to come from either
    return true;
}

// ---- Audio thread -----------------------------------------------------------

void FilterEngine::rebuildDiscreteModel() noexcept {
    if (stateSpaceMatrices(*current, knobSmoothed, *work, *continuous))
        discretise(*continuous, factor * sampleRate, model);
    else
        model = FixedStateSpace{};  // a singular circuit: the processed path falls silent
    knobBuilt = knobSmoothed;
    modelPending = false;
    modelChanged();
    knobUpdate->forget();
}

// The forms made from `model` are out of date (stepStill makes them anew).
void FilterEngine::modelChanged() noexcept {
    stillFormCurrent = false;
}

// A glide in a movement's modes leaves `model` unwritten; what reads it
// writes it first.
void FilterEngine::settleModel() noexcept {
    if (!modelPending) return;
    knobUpdate->assemble(knobUpdate->latest(), model);
    modelPending = false;
    modelChanged();
}

double FilterEngine::knobTargetAt(int slot) noexcept {
    return acceptKnob(slot, knobTarget[static_cast<std::size_t>(slot)].load());
}

double FilterEngine::acceptKnob(int slot, double target) noexcept {
    const auto k = static_cast<std::size_t>(slot);
    if (!std::isnan(target)) knobAccepted[k] = std::clamp(target, 0.0, 1.0);
    return knobAccepted[k];
}

void FilterEngine::takeGain() noexcept {
    acceptGain(gainDb.load());
}

void FilterEngine::acceptGain(double db) noexcept {
    if (std::isnan(db)) return;  // keep the last usable gain
    const double bounded = std::min(db, maxGainDb);
    // pow once per group is a noticeable part of a block: only when the value moved.
    if (bounded != gainTakenDb) {
        gainTakenDb = bounded;
        gainTarget = std::pow(10.0, bounded / 20.0);
    }
}

void FilterEngine::clearFilterMemory() noexcept {
    state = {};
    oldState = {};
    modes = {};
    modesHeld = Modes::None;
    statesInModes = false;
    resampler.reset();
    for (auto& line : dryDelay) std::fill(line.begin(), line.end(), 0.0f);
}

void FilterEngine::reset() noexcept {
    clearFilterMemory();
    dryWriteIndex = 0;
    crossfading = false;
    crossfadePos = 0;
    interpolate = false;
    groupPosition = 0;
    startFresh = true;
    for (int j = 0; j < knobSlotCount; ++j) {
        const double target = knobTargetAt(j);
        knobSmoothedFirst[static_cast<std::size_t>(j)] = target;
        knobSmoothed[static_cast<std::size_t>(j)] = target;
    }
    takeGain();
    gainStart = gainTarget;
    bypassMix = bypass.load() || current == nullptr ? 1.0 : 0.0;
    if (current != nullptr) rebuildDiscreteModel();
}

void FilterEngine::startGroup() noexcept {
    const bool fresh = startFresh;
    startFresh = false;
    const double heard = gainTarget;  // the running circuit's gain
    const bool wasCrossfading = crossfading;
    if (adoptPendingModel(fresh)) {
        // The new circuit is heard at its own gain (its knobs were taken by
        // the adoption); the old one fades out at its own.
        fadeGain = heard;
        acceptGain(comingValue(current->heardGainDb, gainDb.load(), fresh));
        gainStart = gainTarget;
        if (crossfading) {
            // The memories of the way down hold what was heard, at the old gain,
            // from now until the crossfade ends (processChunk); the charges
            // carried over come in as loud as they were heard, not louder for
            // a higher gain.
            if (!wasCrossfading) resampler.scaleDownMemory(heard);
            const double ratio = gainTarget != 0.0 ? heard / gainTarget : 0.0;
            writeStates();
            for (StateVector& s : state)
                for (int i = 0; i < model.order; ++i) s[static_cast<std::size_t>(i)] *= ratio;
        }
        glideByChange = false;
        return;
    }
    // A network waiting for a free slot brings its own knobs and gain. Before
    // anything is heard, knobs and gain stand at once where they are asked.
    const bool waiting = pending.load() != nullptr;
    gainStart = gainTarget;
    if (!waiting) takeGain();
    if (fresh) gainStart = gainTarget;
    // Bypass too: a host sends it with the first block after a stop, or
    // flushes it in between, and nothing was heard to fade from.
    if (fresh) bypassMix = bypass.load() || current == nullptr ? 1.0 : 0.0;

    const double c = fresh ? 1.0 : smoothingCoefficient;
    double largest = 0.0;
    for (std::size_t j = 0; j < knobSmoothed.size(); ++j) {
        const double target = waiting ? knobAccepted[j] : knobTargetAt(static_cast<int>(j));
        // A knob that stands at its target stays there: nothing to smooth.
        if (knobSmoothedFirst[j] != target || knobSmoothed[j] != target) {
            knobSmoothedFirst[j] += (target - knobSmoothedFirst[j]) * c;
            knobSmoothed[j] += (knobSmoothedFirst[j] - knobSmoothed[j]) * c;
            if (std::abs(knobSmoothedFirst[j] - target) <= settledThreshold &&
                std::abs(knobSmoothed[j] - target) <= settledThreshold) {
                knobSmoothedFirst[j] = target;
                knobSmoothed[j] = target;
            }
        }
        largest = std::max(largest, std::abs(knobSmoothed[j] - knobBuilt[j]));
    }

    interpolate = false;
    glideByChange = false;
    glideInModes = false;
    if (current != nullptr && largest > rebuildThreshold) followKnobs(fresh);
}

// The model at the new knob positions, and how the group glides to it. The
// low-rank update where it serves, the glide in the modes of the movement's
// base where it has them; otherwise the full rebuild, which overwrites
// whatever a failed update left in `model` and drops the update's base, so
// the next update starts from the model in use.
void FilterEngine::followKnobs(bool fresh) noexcept {
    const double modelRate = factor * sampleRate;
    // A model still to be written out belongs to the base; a new base writes it first.
    const unsigned base = knobUpdate->generation();
    const bool tracked =
        knobUpdates && knobUpdate->track(*current, knobBuilt, knobSmoothed, modelRate, modelPending ? &model : nullptr);
    if (modelPending && knobUpdate->generation() != base) {
        modelPending = false;
        modelChanged();
    }
    if (tracked) {
        knobBuilt = knobSmoothed;
        const Correction& previous = knobUpdate->previous();
        const Correction& next = knobUpdate->latest();
        const MovementModes* inModes = !fresh && next.rank <= maxGlideRank ? knobUpdate->modes() : nullptr;
        if (inModes != nullptr) {
            movementModes = inModes;
            if (modalGlideBase != knobUpdate->generation()) {  // a new base: its fixed part
                prepareModalGlide(*inModes, modalGlide);
                modalGlideBase = knobUpdate->generation();
            }
            glideBetween(inModes->base, previous, next, modalGlide);
            modelPending = true;
            modelChanged();
            interpolate = true;
            glideInModes = true;
            glideByChange = true;
            return;
        }
        settleModel();
        previousModel = model;
        knobUpdate->assemble(next, model);
        if (isFinite(model)) {
            knobUpdate->changeBetween(previous, next, modelChange);
            modelChanged();
            glideByChange = modelChange.rank <= maxGlideRank && modelChange.rank < model.order;
            interpolate = !fresh;
            return;
        }
        model = previousModel;  // the rebuild glides from the model in use, never from this one
    }
    settleModel();
    previousModel = model;
    rebuildDiscreteModel();
    interpolate = !fresh && previousModel.order == model.order;
}

void FilterEngine::processChunk(int count, int lanes) noexcept {
    const int steps = count * factor;
    resampler.up(lanes, hostIn.data(), oversampled.data(), count);

    // Host samples of this chunk that still belong to the model crossfade; the
    // old model runs on its own states from a copy of the same input.
    int fading = 0;
    if (crossfading) {
        fading = std::min(count, (crossfadeLength - crossfadePos + factor - 1) / factor);
        std::copy_n(oversampled.begin(), fading * factor, fadedOut.begin());
    }
    if (interpolate && glideInModes) {
        stepGlideInModes(count, lanes);
    } else if (interpolate && glideByChange) {
        writeStates();
        stepLanesGliding(previousModel, modelChange, state[0], state[1], lanes, oversampled.data(), steps,
                         factor * groupPosition, factor * filterGroupLength);
    } else if (interpolate) {
        writeStates();
        stepLanesInterpolated(previousModel, model, state[0], state[1], lanes, oversampled.data(), steps,
                              factor * groupPosition, factor * filterGroupLength);
    } else {
        stepStill(count, lanes);
    }
    // While two circuits sound, each at its own gain, the gains go in before
    // the way down (the memories of the way down hold gained samples from the
    // crossfade's start to its end); otherwise the gain comes after it.
    gainedChunk = crossfading;
    if (gainedChunk) {
        for (int h = 0; h < count; ++h) {
            const double g = gainAt(h);
            for (int i = h * factor; i < (h + 1) * factor; ++i)
                for (double& lane : oversampled[static_cast<std::size_t>(i)]) lane *= g;
        }
    }
    if (fading > 0) {
        stepLanes(oldModel, oldState[0], oldState[1], lanes, fadedOut.data(), fading * factor);
        for (int i = 0; i < fading * factor; ++i)
            for (double& lane : fadedOut[static_cast<std::size_t>(i)]) lane *= fadeGain;
        blendLanes(fadedOut.data(), oversampled.data(), fading * factor, crossfadePos, crossfadeLength);
        crossfadePos += fading * factor;
        if (crossfadePos >= crossfadeLength) crossfading = false;
    }

    if (mode != 0) resampler.down(lanes, oversampled.data(), hostOut.data(), count);
    if (gainedChunk && !crossfading) {
        const double g = gainAt(count - 1);
        resampler.scaleDownMemory(g != 0.0 ? 1.0 / g : 0.0);  // the gain comes after the way down again
    }
}

void FilterEngine::stepStill(int count, int lanes) noexcept {
    settleModel();
    if (!stillFormCurrent) {
        writeStates();  // from the coordinates about to change
        if (modesHeld == Modes::Still) modesHeld = Modes::None;
        modalUsable = makeModalForm(model, modal);
        if (!modalUsable) makeBlockModel(model, factor, blockModel);
        stillFormCurrent = true;
    }
    if (!modalUsable) {
        // The model advances a whole host sample at a time.
        writeStates();
        stepLaneBlocks(blockModel, state[0], state[1], lanes, oversampled.data(), count);
        return;
    }
    if (!modesCurrent(Modes::Still, lanes)) {
        writeStates();
        for (std::size_t c = 0; c < static_cast<std::size_t>(lanes); ++c) toModes(modal, state[c], modes[c].z);
    }
    stepModalLanes(modal, modes[0].z, modes[1].z, lanes, oversampled.data(), count * factor, kernels);
    keepModes(Modes::Still, lanes);
}

void FilterEngine::stepGlideInModes(int count, int lanes) noexcept {
    if (!modesCurrent(Modes::Movement, lanes)) {
        writeStates();
        movementForm = movementModes->base;
        for (std::size_t c = 0; c < static_cast<std::size_t>(lanes); ++c) {
            toModes(movementForm, state[c], modes[c].z);
            startModalGlide(*movementModes, modes[c]);
        }
    }
    stepModalGlideLanes(modalGlide, modes[0], modes[1], lanes, oversampled.data(), count * factor,
                        factor * groupPosition, factor * filterGroupLength, kernels);
    keepModes(Modes::Movement, lanes);
}

// The modal states of this kind can go on: they are ahead of `state`, or
// `state` is as they left it.
bool FilterEngine::modesCurrent(Modes kind, int lanes) const noexcept {
    return modesHeld == kind && modesLanes == lanes &&
           (kind != Modes::Movement || movementHeld == knobUpdate->generation()) &&
           (statesInModes || std::memcmp(&state, &stateWritten, sizeof state) == 0);
}

void FilterEngine::keepModes(Modes kind, int lanes) noexcept {
    modesHeld = kind;
    modesLanes = lanes;
    movementHeld = knobUpdate->generation();
    statesInModes = true;
}

// `state` from the modal states: before anything else reads it or their
// coordinates change, and at the end of every block.
void FilterEngine::writeStates() noexcept {
    if (!statesInModes) return;
    const ModalForm& form = modesHeld == Modes::Still ? modal : movementForm;
    for (std::size_t c = 0; c < static_cast<std::size_t>(modesLanes); ++c) fromModes(form, modes[c].z, state[c]);
    stateWritten = state;
    statesInModes = false;
}

double FilterEngine::gainAt(int h) const noexcept {
    return gainStart + (gainTarget - gainStart) * (groupPosition + h + 1) * groupStep;
}

// The processed signal alone, bypass at rest: no dry sample is mixed in, and
// the dry delay only needs the chunk's last samples for when bypass comes.
bool FilterEngine::writeProcessed(float* const* channelData, int n, int done, int count, double from,
                                  double to) noexcept {
    const auto length = static_cast<int>(dryDelay[0].size());
    const int kept = std::min(count, length);
    int index = (dryWriteIndex + count - kept) % length;
    for (int h = count - kept; h < count; ++h) {
        for (int c = 0; c < n; ++c)
            dryDelay[static_cast<std::size_t>(c)][static_cast<std::size_t>(index)] =
                static_cast<float>(hostIn[static_cast<std::size_t>(h)][static_cast<std::size_t>(c)]);
        index = index + 1 == length ? 0 : index + 1;
    }
    dryWriteIndex = index;

    // x - x is 0 for a finite x and NaN otherwise: one test for the chunk.
    const LanePair* wet = processedOut();
    float* first = channelData[0] + done;
    float* second = channelData[n - 1] + done;
    float notFinite = 0.0f;
    auto write = [&](int h, double g) {
        const auto left = static_cast<float>(wet[h][0] * g);
        first[h] = left;
        notFinite += left - left;
        if (n == 2) {
            const auto right = static_cast<float>(wet[h][1] * g);
            second[h] = right;
            notFinite += right - right;
        }
    };
    if (from == to) {  // a steady gain, most of the time: the same for every sample
        for (int h = 0; h < count; ++h) write(h, to);
    } else {
        for (int h = 0; h < count; ++h) write(h, from + (to - from) * (groupPosition + h + 1) * groupStep);
    }
    return notFinite == 0.0f;
}

// Bypass moving or on, or no circuit: the smoothstep between the processed
// signal and the delayed dry one, sample by sample.
bool FilterEngine::writeMixed(float* const* channelData, int n, int done, int count, double from, double to,
                              bool bypassed) noexcept {
    const auto length = static_cast<int>(dryDelay[0].size());
    const bool processed = current != nullptr;
    const double target = bypassed ? 1.0 : 0.0;
    bool finite = true;
    for (int h = 0; h < count; ++h) {
        const double g = from + (to - from) * (groupPosition + h + 1) * groupStep;
        bypassMix =
            bypassMix < target ? std::min(bypassMix + bypassStep, target) : std::max(bypassMix - bypassStep, target);
        const double w = bypassMix * bypassMix * (3.0 - 2.0 * bypassMix);
        // Wrapped by comparison: a division per sample shows in the profile.
        const int read = dryWriteIndex >= latency ? dryWriteIndex - latency : dryWriteIndex - latency + length;
        for (int c = 0; c < n; ++c) {
            auto& line = dryDelay[static_cast<std::size_t>(c)];
            line[static_cast<std::size_t>(dryWriteIndex)] =
                static_cast<float>(hostIn[static_cast<std::size_t>(h)][static_cast<std::size_t>(c)]);
            const double dry = line[static_cast<std::size_t>(read)];
            const double wet = processed ? processedOut()[h][static_cast<std::size_t>(c)] : 0.0;
            // Fully bypassed, the dry sample passes bit for bit; the processed
            // signal is still watched so that its memory is cleared.
            const double out = w == 1.0 ? dry : (1.0 - w) * wet * g + w * dry;
            const auto written = static_cast<float>(out);
            finite = finite && std::isfinite(wet * g) && std::isfinite(written);
            channelData[c][done + h] = written;
        }
        dryWriteIndex = dryWriteIndex + 1 == length ? 0 : dryWriteIndex + 1;
    }
    return finite;
}

void FilterEngine::process(float* const* channelData, int channelCount, int sampleCount) noexcept {
    const int n = std::min(channels, channelCount);
    const auto length = static_cast<int>(dryDelay[0].size());
    if (channelData == nullptr || n < 1 || sampleCount < 1 || length == 0) return;

    bool finite = true;
    for (int done = 0; done < sampleCount;) {
        if (groupPosition == 0) startGroup();
        const int count = std::min(filterGroupLength - groupPosition, sampleCount - done);

        // A non-finite input sample goes through like any other: the output
        // check below then silences the block and clears what it reached.
        const float* first = channelData[0] + done;
        const float* second = n == 2 ? channelData[1] + done : nullptr;
        for (int h = 0; h < count; ++h)
            hostIn[static_cast<std::size_t>(h)] = {first[h], second != nullptr ? second[h] : 0.0};
        const bool processed = current != nullptr;
        if (processed) processChunk(count, n);
        // The gain glides across the group, unless the chunk holds it already.
        const bool gained = processed && gainedChunk;
        const double from = gained ? 1.0 : gainStart;
        const double to = gained ? 1.0 : gainTarget;
        const bool bypassed = bypass.load() || !processed;
        if (!bypassed && bypassMix == 0.0)
            finite = writeProcessed(channelData, n, done, count, from, to) && finite;
        else
            finite = writeMixed(channelData, n, done, count, from, to, bypassed) && finite;
        groupPosition = (groupPosition + count) % filterGroupLength;
        done += count;
    }

    if (!finite) {
        for (int c = 0; c < n; ++c) std::fill_n(channelData[c], sampleCount, 0.0f);
        clearFilterMemory();
        crossfading = false;
    }
    writeStates();
}

}  // namespace vntl
