// Test signals, WAV files and the response CSV.

#include "host.h"

#include <cmath>
#include <stdexcept>

namespace host {

// Builds the test input as a float buffer, either generated or loaded, and stores results as WAV
// or CSV. makeSignal picks the source from the text of options.signal, and its "wav:" form goes
// through readWav, which returns the file's rate by reference so it can be checked against the
// requested one. A loaded file keeps its own length, channel count and level. Failures the code
// detects are thrown as std::runtime_error.
juce::AudioBuffer<float> makeSignal(const Options& options) {
    if (options.signal.startsWith("wav:")) {
        double rate = 0;
        auto audio = readWav(juce::File::getCurrentWorkingDirectory().getChildFile(options.signal.substring(4)), rate);
        // Nothing is resampled here, so a file at 44100 is refused for a 48000 run; the half hertz
        // only absorbs rounding.
        if (std::abs(rate - options.sampleRate) > 0.5)
            throw std::runtime_error("the WAV file's rate differs from --rate");
        return audio;
    }

    const int total = static_cast<int>(options.seconds * options.sampleRate);
    juce::AudioBuffer<float> audio(options.channels, total);
    const double twoPi = 2.0 * juce::MathConstants<double>::pi;
    if (options.signal.startsWith("sine:")) {
        const double f = options.signal.substring(5).getDoubleValue();
        for (int n = 0; n < total; ++n)
            for (int ch = 0; ch < options.channels; ++ch)
                audio.setSample(ch, n,
                                static_cast<float>(options.level * std::sin(twoPi * f * n / options.sampleRate)));
    } else if (options.signal == "sweep") {
        // Exponential sweep 20 Hz to 20 kHz.
        const double f0 = 20.0, f1 = 20000.0, T = options.seconds;
        const double k = std::log(f1 / f0);
        for (int n = 0; n < total; ++n) {
            const double t = n / options.sampleRate;
            // Integral of the frequency f0 * exp(k * t / T), so the phase stays continuous as the
            // pitch climbs. With k = ln(1000), about 6.908, halfway through gives 20 * sqrt(1000),
            // about 632 Hz.
            const double phase = twoPi * f0 * T / k * (std::exp(t / T * k) - 1.0);
            for (int ch = 0; ch < options.channels; ++ch)
                audio.setSample(ch, n, static_cast<float>(options.level * std::sin(phase)));
        }
    } else if (options.signal == "noise") {
        juce::Random random(1234);  // fixed seed: runs are reproducible
        // Each channel takes its own draw, so channels differ, and another channel count changes
        // what every channel gets.
        for (int n = 0; n < total; ++n)
            for (int ch = 0; ch < options.channels; ++ch)
                audio.setSample(ch, n, static_cast<float>(options.level * (2.0 * random.nextDouble() - 1.0)));
    } else {
        throw std::runtime_error("unknown signal " + options.signal.toStdString());
    }
    return audio;
}

juce::AudioBuffer<float> readWav(const juce::File& file, double& sampleRate) {
    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatReader> reader(wav.createReaderFor(file.createInputStream().release(), true));
    if (reader == nullptr) throw std::runtime_error("cannot read " + file.getFullPathName().toStdString());
    juce::AudioBuffer<float> audio(static_cast<int>(reader->numChannels), static_cast<int>(reader->lengthInSamples));
    reader->read(&audio, 0, audio.getNumSamples(), 0, true, true);
    sampleRate = reader->sampleRate;
    return audio;
}

void writeWav(const juce::File& file, const juce::AudioBuffer<float>& audio, double sampleRate) {
    // JUCE opens an existing file for appending, so the old one has to go first.
    file.deleteFile();
    juce::WavAudioFormat wav;
    auto stream = file.createOutputStream();
    if (stream == nullptr) throw std::runtime_error("cannot write " + file.getFullPathName().toStdString());
    // At 32 bits JUCE writes float samples, so peaks above 1.0 are kept.
    std::unique_ptr<juce::AudioFormatWriter> writer(
        wav.createWriterFor(stream.get(), sampleRate, static_cast<unsigned>(audio.getNumChannels()), 32, {}, 0));
    // Until release() below, the stream still belongs to the unique_ptr, which frees it on this
    // throw.
    if (writer == nullptr) throw std::runtime_error("cannot write " + file.getFullPathName().toStdString());
    stream.release();  // the writer owns it now
    writer->writeFromAudioSampleBuffer(audio, 0, audio.getNumSamples());
}

void writeResponseCsv(const juce::File& file, const std::vector<ResponsePoint>& points) {
    // With no points the file holds this header alone.
    juce::String text = "frequency_hz,magnitude_db,phase_deg\n";
    for (const auto& p : points)
        text << juce::String(p.frequency, 3) << "," << juce::String(p.magnitudeDb, 4) << ","
             << juce::String(p.phaseDegrees, 3) << "\n";
    if (!file.replaceWithText(text)) throw std::runtime_error("cannot write " + file.getFullPathName().toStdString());
}

}  // namespace host
