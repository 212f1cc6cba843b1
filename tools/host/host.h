#pragma once

// Shared slices of the headless VST3 host.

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
    // The editor command.
    juce::File png;  // picture of the window
    int width = 0;   // window size asked for; 0 keeps the plug-in's own
    int height = 0;
    juce::String palette = "graphite";
    juce::String memory;                                        // "A" or "B"; empty keeps the state's
    juce::String schematic;                                     // a built-in schematic id; empty keeps the state's
    int opens = 1;                                              // times the window is opened and closed
    bool audio = false;                                         // audio runs on a thread of its own meanwhile
    std::vector<std::pair<juce::String, juce::String>> follow;  // --follow NAME=V while open
    // The render command.
    std::vector<juce::String> steps;  // --step KIND[:ARGUMENT], in order
    int pumpMs = 0;                   // the message loop runs this long after each block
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

// Loads the plug-in with JUCE's VST3 hosting, and activates it unless told
// not to; throws std::runtime_error.
std::unique_ptr<juce::AudioPluginInstance> loadPlugin(const juce::File& bundle, double sampleRate, int blockSize,
                                                      bool activate);

// Loads the bundle as the options say: channels, state bytes, parameters.
std::unique_ptr<juce::AudioPluginInstance> loadConfigured(const Options& options);

// Sets parameters by name or id; throws std::runtime_error on an unknown name.
void applyParameters(juce::AudioPluginInstance& plugin, const Options& options);
// A parameter by VST3 id, the plug-in's own identifier or name; throws
// std::runtime_error when there is none.
juce::AudioProcessorParameter& findParameter(juce::AudioPluginInstance& plugin, const juce::String& key);
// One parameter by name or id, to a normalised value, as one gesture.
void setParameter(juce::AudioPluginInstance& plugin, const juce::String& name, float normalised);

// JUCE's VST3 hosting keeps a plug-in's state as XML holding the component's
// and the controller's states; these are the component's own bytes.
juce::MemoryBlock componentState(juce::AudioPluginInstance& plugin);
void setComponentState(juce::AudioPluginInstance& plugin, const juce::MemoryBlock& component);
// Writes the component's bytes to --state-out, when given.
void saveState(juce::AudioPluginInstance& plugin, const Options& options);
// Makes a built-in schematic current, or chooses the memory shown, through the
// state, as a DAW restoring a project does; an empty text keeps what is there.
void selectInState(juce::AudioPluginInstance& plugin, const juce::String& schematic, const juce::String& memory);

// A parameter change at a sample offset of one block, by VST3 parameter id.
struct OffsetChange {
    int offset = 0;
    juce::uint32 id = 0;
    double value = 0.0;  // normalised
};
// By a parameter's name or id; throws std::runtime_error on an unknown name.
OffsetChange offsetChange(juce::AudioPluginInstance& plugin, int offset, const juce::String& name, double value);
juce::String parameterNameOf(juce::AudioPluginInstance& plugin, juce::uint32 id);
// What a careless host claims of a block's changes: more points in a
// parameter's queue than it gives (a queue with none is made for it), or
// more queues; and how often the plug-in then asked for a point or a queue.
struct Claims {
    std::map<juce::uint32, int> points;  // by VST3 parameter id
    int queues = -1;                     // -1: the true count
    long long pointsAsked = 0, queuesAsked = 0;
};
// Processes `audio` in place as one block made straight through the
// plug-in's VST3 audio processor interface, past JUCE's hosting, with these
// changes at their offsets and, when given, these claims; returns the
// changes the plug-in reports, with their offsets. Without `buses` the call
// counts none, as a host's flush of changes without audio does. Throws
// std::runtime_error when the plug-in refuses.
std::vector<OffsetChange> processDirect(juce::AudioPluginInstance& plugin, juce::AudioBuffer<float>& audio,
                                        const std::vector<OffsetChange>& changes, bool buses = true,
                                        Claims* claims = nullptr);
// The VST3 setProcessing call, which JUCE's hosting makes only with
// activation. Throws std::runtime_error when the plug-in refuses.
void setProcessing(juce::AudioPluginInstance& plugin, bool on);
// The VST3 setActive call, straight, whatever JUCE's hosting knows of it.
// Throws std::runtime_error when the plug-in refuses.
void setActive(juce::AudioPluginInstance& plugin, bool on);
// The VST3 setupProcessing call at `rate` for blocks of `maxBlock`, in the
// mode the plug-in is in, whatever its activation; answers whether the
// plug-in took it.
bool setupProcessing(juce::AudioPluginInstance& plugin, double rate, int maxBlock);
// The latency the plug-in's VST3 audio processor interface reports now.
int vst3Latency(juce::AudioPluginInstance& plugin);

// The render command, as the usage text says.
int render(const Options& options);

// Opens the plug-in's window, as the editor command of the usage text says.
int openEditor(const Options& options);
// No X display to open windows on.
bool needsVirtualDisplay();
// Runs this same command line under xvfb-run; returns only on failure.
int runUnderVirtualDisplay(int argc, char** argv);
// Before anything else touches Xlib.
void prepareXlib();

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
