#pragma once

// Shared pieces of the headless VST3 host.

#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_audio_processors/juce_audio_processors.h>

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace host {

struct Options {
    juce::String command;
    juce::File bundle;
    double sampleRate = 48000.0;
    int blockSize = 512;
    int channels = 2;
    double seconds = 2.0;
    juce::String signal = "sweep";                                      // sine:FREQ, sweep, noise or wav:PATH
    double level = 0.25;                                                // peak amplitude of generated signals
    std::vector<std::pair<juce::String, juce::String>> normalisedSets;  // --set NAME=0..1
    std::vector<std::pair<juce::String, juce::String>> textSets;        // --set-text NAME=TEXT
    juce::File outputWav;
    juce::File inputWav;
    juce::File csv;
    juce::File outDir;
    juce::File stateIn;   // state bytes given to the plug-in before --set
    juce::File stateOut;  // state bytes saved after the command
    int responsePoints = 31;
    double responseLow = 20.0;
    double responseHigh = 20000.0;
};

// Factory and class information read straight from the module's factory.
struct ClassInfo {
    juce::String name, category, subCategories, vendor, version, sdkVersion;
};
struct FactoryInfo {
    juce::String vendor, url, email;
    std::vector<ClassInfo> classes;
    juce::String error;
};
FactoryInfo readFactoryInfo(const juce::File& bundle);

// One life of the module with the bare VST3 calls: loaded, entered, one
// processor made, initialised and released, exited, unloaded. `unloaded`
// tells whether the module really left the process.
struct ModuleCycle {
    bool created = false;
    bool unloaded = false;
    juce::String error;
};
ModuleCycle cycleModule(const juce::File& bundle);

// Loads the plug-in with JUCE's VST3 hosting; throws std::runtime_error.
std::unique_ptr<juce::AudioPluginInstance> loadPlugin(const juce::File& bundle, double sampleRate, int blockSize);

// Sets parameters by name or id; throws std::runtime_error on an unknown name.
void applyParameters(juce::AudioPluginInstance& plugin, const Options& options);

// Processes a buffer in place, in blocks.
void processInBlocks(juce::AudioPluginInstance& plugin, juce::AudioBuffer<float>& audio, int blockSize);

juce::AudioBuffer<float> makeSignal(const Options& options);
juce::AudioBuffer<float> readWav(const juce::File& file, double& sampleRate);
void writeWav(const juce::File& file, const juce::AudioBuffer<float>& audio, double sampleRate);

struct ResponsePoint {
    double frequency, magnitudeDb, phaseDegrees;
};
// Steady-state sine measurement, latency taken out of the phase.
std::vector<ResponsePoint> measureResponse(juce::AudioPluginInstance& plugin, const Options& options);
void writeResponseCsv(const juce::File& file, const std::vector<ResponsePoint>& points);

void printPluginInfo(juce::AudioPluginInstance& plugin, double sampleRate, int blockSize, std::ostream& out);

}  // namespace host
