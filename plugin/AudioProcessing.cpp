// The processor's side of the audio path: preparation, the audio callback,
// the publication of knob, gain and bypass values to the engine, and the
// meters. The filtering itself is the engine's.

#include "plugin/VantrelProcessor.h"

#include <cmath>

void VantrelProcessor::publishParameters() {
    for (int k = 0; k < vntl::knobSlotCount; ++k)
        engine.knobTarget[static_cast<size_t>(k)].exchange(static_cast<double>(liveValue(k)));
    engine.gainDb.exchange(static_cast<double>(liveValue(11)));
    engine.bypass.exchange(liveValue(13) > 0.5f);
}

// Any thread the host uses for preparation.
void VantrelProcessor::prepareToPlay(double sampleRate, int) {
    auto* output = getBus(false, 0);
    const int channels = std::max(output != nullptr ? output->getNumberOfChannels() : 0, 1);
    engine.prepare(sampleRate, channels);
    if (engine.latency != getLatencySamples()) {
        setLatencySamples(engine.latency);  // also tells the host
    }
    publishParameters();
    rebuildModel();
}

void VantrelProcessor::processBlock(juce::AudioBuffer<float>& buffer, juce::MidiBuffer&) {
    process(buffer, false);
}

void VantrelProcessor::processBlockBypassed(juce::AudioBuffer<float>& buffer, juce::MidiBuffer&) {
    process(buffer, true);
}

// Audio thread. In real time: no lock, no allocation, atomics only.
void VantrelProcessor::process(juce::AudioBuffer<float>& buffer, bool bypassed) noexcept {
    const juce::ScopedNoDenormals noDenormals;
    const int samples = buffer.getNumSamples();
    for (int ch = getTotalNumInputChannels(); ch < getTotalNumOutputChannels(); ++ch) buffer.clear(ch, 0, samples);

    publishParameters();
    if (bypassed) engine.bypass.exchange(true);

    // Offline rendering may wait for the lock and compile here, so that an
    // automated switch takes effect in the very block it arrives in.
    if (isNonRealtime() && needsRebuild()) {
        try {
            rebuildModel();
        } catch (...) {
            // Out of memory while compiling offline: keep the running model.
        }
    }

    auto* output = getBus(false, 0);
    const int channels = std::min(output != nullptr ? output->getNumberOfChannels() : 0, buffer.getNumChannels());
    if (channels < 1) return;
    engine.process(buffer.getArrayOfWritePointers(), channels, samples);

    for (int c = 0; c < std::min(channels, 2); ++c) {
        const float peak = buffer.getMagnitude(c, 0, samples);
        auto& level = peakLevels[static_cast<size_t>(c)];
        float seen = level.load();
        while (peak > seen && !level.compare_exchange_weak(seen, peak)) {
        }
        if (peak >= 1.0f) clipped.exchange(true);
    }
}
