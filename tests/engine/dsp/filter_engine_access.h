#pragma once

// The filter engine's audio-thread state, opened to the tests.

#include "engine/dsp/filter_engine.h"

#include <algorithm>
#include <memory>

namespace vntl {

struct FilterEngineInspector {
    FilterEngine& engine;

    int mode() const { return engine.mode; }
    std::size_t dryLength() const { return engine.dryDelay[0].size(); }
    const CompiledNetwork* current() const { return engine.current.get(); }
    bool hasPending() const { return engine.pending.load() != nullptr; }
    const FixedStateSpace& model() const { return engine.model; }
    std::array<StateVector, 2>& state() { return engine.state; }
    const std::array<double, knobSlotCount>& knobSmoothed() const { return engine.knobSmoothed; }
    double gainTarget() const { return engine.gainTarget; }
    bool crossfading() const { return engine.crossfading; }
    int crossfadeLength() const { return engine.crossfadeLength; }

    // Every knob movement rebuilds the model in full, as before knob updates.
    void rebuildKnobsInFull() { engine.knobUpdates = false; }
    // The modal kernels of one build, before anything is processed.
    void useKernels(KernelSet set) { engine.kernels = set; }
    // This group's glide runs on the factors of an updated model's change.
    bool glidingByChange() const { return engine.interpolate && engine.glideByChange; }

    // The adoption step alone, as the next group start would run it once
    // audio has been heard.
    void adopt() { engine.adoptPendingModel(false); }

    // Every retired slot taken, by networks the audio thread might have set
    // aside after the last publication freed them.
    void fillRetiredSlots() {
        for (auto& slot : engine.retired) {
            CompiledNetwork* expected = nullptr;
            auto parked = std::make_unique<CompiledNetwork>();
            if (slot.compare_exchange_strong(expected, parked.get())) parked.release();
        }
    }

    // No state, half-band memory or dry sample left.
    bool memoryClear() const {
        const auto zero = [](double x) { return x == 0.0; };
        for (const auto* states : {&engine.state, &engine.oldState})
            for (const StateVector& s : *states)
                if (!std::all_of(s.begin(), s.end(), zero)) return false;
        const Resampler& r = engine.resampler;
        for (const auto* stages : {&r.up2x, &r.up4x, &r.down4x, &r.down2x})
            for (const Halfband& h : *stages)
                for (const auto* v : {&h.upInput, &h.upOutput, &h.downInput, &h.downOutput})
                    if (!std::all_of(v->begin(), v->end(), zero) || h.downHeld != 0.0) return false;
        for (const auto& line : engine.dryDelay)
            if (!std::all_of(line.begin(), line.end(), [](float x) { return x == 0.0f; })) return false;
        return true;
    }
};

}  // namespace vntl
