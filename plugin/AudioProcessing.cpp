// The processor's side of the audio path: preparation, the audio callback,
// the publication of knob, gain and bypass values to the engine, and the
// meters. The filtering itself is the engine's.

#include "plugin/VantrelProcessor.h"

#include "plugin/Vst3Processing.h"

#include <cmath>
#include <limits>

void VantrelProcessor::publishParameters() {
    std::array<double, vntl::knobSlotCount> knobs{};
    for (int k = 0; k < vntl::knobSlotCount; ++k) knobs[static_cast<size_t>(k)] = liveValue(k);
    double gain = liveValue(11);
    // Read after the values: whoever sets knobs and gain for a circuit still
    // to be built advances the edit generation first, so such values are
    // never seen without the change they belong to. The circuit playing keeps
    // its own (NaN is no value for the engine); the new one brings them.
    if (editGeneration.load() != appliedGeneration.load()) {
        knobs.fill(std::numeric_limits<double>::quiet_NaN());
        gain = std::numeric_limits<double>::quiet_NaN();
    }
    for (int k = 0; k < vntl::knobSlotCount; ++k)
        engine.knobTarget[static_cast<size_t>(k)].exchange(knobs[static_cast<size_t>(k)]);
    engine.gainDb.exchange(gain);
    engine.bypass.exchange(liveValue(13) > 0.5f);
}

// Any thread the host uses for preparation; no block is processed meanwhile.
// Nothing was heard before: the model of the settings standing now, pending,
// is heard from the first sample on with clean memories.
void VantrelProcessor::prepareToPlay(double sampleRate, int) {
    engine.freeRetiredModels();  // the model built below must find a free slot
    rebuildModel();
    publishParameters();
    auto* output = getBus(false, 0);
    const int channels = std::max(output != nullptr ? output->getNumberOfChannels() : 0, 1);
    engine.prepare(sampleRate, channels);
    if (engine.latency != getLatencySamples()) {
        setLatencySamples(engine.latency);  // also tells the host
    }
    // What the engine runs at: a host that activated it at a rate it cannot
    // use (none set up, 0, NaN) has it at 48 kHz, and another rate set up
    // then would be half taken as well.
    activeRate.store(vntl::FilterEngine::usableRate(sampleRate));
}

// The host deactivates the plug-in: the engine keeps its preparation.
void VantrelProcessor::releaseResources() {
    activeRate.store(0.0);
}

// As soon as the rate is known, before activation too: some hosts read the
// latency only before they activate the plug-in.
void VantrelProcessor::reportLatencyAt(double rate) {
    setLatencySamples(vntl::FilterEngine::latencyAt(rate));  // tells the host when it changed
}

// The host's reset (its processing stops): the next block starts from silence.
void VantrelProcessor::reset() {
    publishParameters();
    engine.reset();
}

void VantrelProcessor::processBlock(juce::AudioBuffer<float>& buffer, juce::MidiBuffer&) {
    process(buffer, false);
}

void VantrelProcessor::processBlockBypassed(juce::AudioBuffer<float>& buffer, juce::MidiBuffer&) {
    process(buffer, true);
}

// Audio thread, offline only: the due model built and handed over here, so
// that an automated switch is heard without the message loop the timer
// needs.
void VantrelProcessor::rebuildOffline() noexcept {
    try {
        rebuildModel();
    } catch (...) {
        // Out of memory while compiling offline: keep the running model.
    }
}

// Audio thread. In real time: no lock, no allocation, atomics only.
void VantrelProcessor::process(juce::AudioBuffer<float>& buffer, bool bypassed) noexcept {
    const juce::ScopedNoDenormals noDenormals;
    const int samples = buffer.getNumSamples();
    for (int ch = getTotalNumInputChannels(); ch < getTotalNumOutputChannels(); ++ch) buffer.clear(ch, 0, samples);
    auto* output = getBus(false, 0);
    const int channels = std::min(output != nullptr ? output->getNumberOfChannels() : 0, buffer.getNumChannels());

    // Counted before anything is built: offline, the timer builds in a pause
    // only while the count stands still.
    if (!vst3->continuesBlock()) processedBlocks.fetch_add(1, std::memory_order_acq_rel);

    // Offline rendering may wait for the lock, compile and free here, so that
    // an automated switch takes effect in the block it arrives in, also in a
    // host that never turns the message loop the timer needs. The model is
    // built at the group start where the engine takes it over, with the
    // knobs and gain standing there: where a change is heard, and with what,
    // does not depend on how the host cuts its blocks, nor on its pauses.
    int beforeRebuild = -1;  // samples filtered before the rebuild; -1: none due
    if (isNonRealtime()) {
        engine.freeRetiredModels();
        followLinksOffline();
        // A call without a sample (a host's flush with its buses) reaches no
        // group start: what the next block brings at its first sample is due
        // there too, and the circuit is built with it. A model the timer
        // built in a pause is built again, with what this block brings.
        if (samples > 0 && (needsRebuild() || pauseModelWaiting()))
            beforeRebuild = channels < 1 ? 0 : engine.samplesToGroupStart();
    }
    if (beforeRebuild == 0) rebuildOffline();
    publishParameters();
    if (bypassed) engine.bypass.exchange(true);
    if (channels < 1) return;

    float* const* pointers = buffer.getArrayOfWritePointers();
    if (beforeRebuild > 0 && beforeRebuild < samples) {
        engine.process(pointers, channels, beforeRebuild);
        rebuildOffline();
        publishParameters();
        if (bypassed) engine.bypass.exchange(true);
        // The engine keeps two channels at most.
        float* rest[2] = {pointers[0] + beforeRebuild, channels > 1 ? pointers[1] + beforeRebuild : nullptr};
        engine.process(rest, std::min(channels, 2), samples - beforeRebuild);
    } else {
        engine.process(pointers, channels, samples);
    }

    for (int c = 0; c < std::min(channels, 2); ++c) {
        const float peak = buffer.getMagnitude(c, 0, samples);
        auto& level = peakLevels[static_cast<size_t>(c)];
        float seen = level.load();
        while (peak > seen && !level.compare_exchange_weak(seen, peak)) {
        }
        if (peak >= 1.0f) clipped.exchange(true);
    }
}
