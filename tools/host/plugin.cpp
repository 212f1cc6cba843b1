// Loading, configuring and running a plug-in through JUCE's VST3 hosting.

#include "host.h"

#include <cmath>
#include <complex>
#include <ostream>
#include <stdexcept>

namespace host {

// Creates an instance of the first VST3 type found in a bundle and carries out the work the
// commands ask of it: setting parameters, running audio in blocks, measuring the response,
// printing a report, and reading or writing state. Most callers start at loadConfigured, which
// fixes the order of layout, state and parameters. State passes through the XML wrapper that
// JUCE's hosting puts around the component's bytes; componentState unwraps it and
// setComponentState builds it again. Bus layouts are changed between releaseResources and
// prepareToPlay. Failures are thrown as runtime_error.
std::unique_ptr<juce::AudioPluginInstance> loadPlugin(const juce::File& bundle, double sampleRate, int blockSize,
                                                      bool activate) {
    juce::VST3PluginFormat format;
    juce::OwnedArray<juce::PluginDescription> types;
    format.findAllTypesForFile(types, bundle.getFullPathName());
    if (types.isEmpty()) throw std::runtime_error("no VST3 plug-in found in " + bundle.getFullPathName().toStdString());

    juce::String error;
    auto instance = format.createInstanceFromDescription(*types[0], sampleRate, blockSize, error);
    if (instance == nullptr) throw std::runtime_error("cannot create the plug-in: " + error.toStdString());

    // As a DAW does: every bus on, then preparation on this (the main) thread.
    instance->enableAllBuses();
    if (activate) instance->prepareToPlay(sampleRate, blockSize);
    return instance;
}

namespace {

// The VST3 parameter id that JUCE's VST3 client gives a parameter whose own
// identifier is `id`: the identifier's 31-multiplier hash, on 31 bits.
juce::String juceVst3ParamId(const juce::String& id) {
    // hashCode is signed, so it is made unsigned before the top bit is cleared; the result is
    // never negative. The identifier ab gives 97 * 31 + 98 = 3105.
    return juce::String(static_cast<juce::uint32>(id.hashCode()) & 0x7fffffffu);
}

// JUCE expects a change that notifies listeners to lie between the start and the end of a gesture,
// so each setting is sent as one complete gesture.
void setNormalised(juce::AudioProcessorParameter& p, float value) {
    p.beginChangeGesture();
    p.setValueNotifyingHost(value);
    p.endChangeGesture();
}

}  // namespace

// Accepts three spellings of a parameter: the hosted id, the plug-in's own string identifier,
// which is hashed for the comparison, or the exact display name. The first match in list order
// wins, so an earlier parameter's name goes before a later one's id. The reference belongs to the
// plug-in and must not outlive it.
juce::AudioProcessorParameter& findParameter(juce::AudioPluginInstance& plugin, const juce::String& key) {
    for (auto* p : plugin.getParameters()) {
        if (auto* hosted = dynamic_cast<juce::HostedAudioProcessorParameter*>(p)) {
            const auto id = hosted->getParameterID();
            if (id == key || id == juceVst3ParamId(key)) return *p;
        }
        if (p->getName(1024) == key) return *p;
    }
    throw std::runtime_error("the plug-in has no parameter named " + key.toStdString());
}

// Limits the value to the normalised range first: 1.5 becomes 1 and -0.2 becomes 0.
void setParameter(juce::AudioPluginInstance& plugin, const juce::String& name, float normalised) {
    setNormalised(findParameter(plugin, name), juce::jlimit(0.0f, 1.0f, normalised));
}

// Normalised values go first and texts second, so for a parameter named in both the text wins.
// Within one list the later entry wins.
void applyParameters(juce::AudioPluginInstance& plugin, const Options& options) {
    for (const auto& [name, value] : options.normalisedSets) setParameter(plugin, name, value.getFloatValue());
    for (const auto& [name, text] : options.textSets) {
        auto& p = findParameter(plugin, name);
        setNormalised(p, p.getValueForText(text));
    }
}

// Replaces the audio with the plug-in's output, block by block; 1000 samples in blocks of 512 run
// as 512 and 488. blockSize must be positive or the loop would not advance. Latency is left in the
// result.
void processInBlocks(juce::AudioPluginInstance& plugin, juce::AudioBuffer<float>& audio, int blockSize) {
    juce::MidiBuffer midi;
    // JUCE passes input and output in one buffer, so it needs as many channels as the wider side.
    const int channels = juce::jmax(plugin.getTotalNumInputChannels(), plugin.getTotalNumOutputChannels());
    juce::AudioBuffer<float> block(channels, blockSize);
    for (int start = 0; start < audio.getNumSamples(); start += blockSize) {
        const int n = juce::jmin(blockSize, audio.getNumSamples() - start);
        // The last argument keeps the memory already allocated, so a shorter final block costs no
        // new allocation. The old content is not preserved, hence the clear that follows.
        block.setSize(channels, n, false, false, true);
        block.clear();
        // Channels the audio does not have stay silent: mono audio feeds the first channel of a
        // stereo plug-in, and the first channel alone is copied back.
        for (int ch = 0; ch < juce::jmin(channels, audio.getNumChannels()); ++ch)
            block.copyFrom(ch, 0, audio, ch, start, n);
        plugin.processBlock(block, midi);
        for (int ch = 0; ch < juce::jmin(channels, audio.getNumChannels()); ++ch)
            audio.copyFrom(ch, start, block, ch, 0, n);
    }
}

// Sends one steady sine per frequency and correlates input and output with the same complex
// exponential; their ratio is the complex gain at that frequency. The first channel alone is
// evaluated.
std::vector<ResponsePoint> measureResponse(juce::AudioPluginInstance& plugin, const Options& options) {
    const double rate = options.sampleRate;
    const int latency = plugin.getLatencySamples();
    const int channels = juce::jmax(1, plugin.getTotalNumOutputChannels());
    std::vector<ResponsePoint> points;
    // Two points at least, because the spacing below divides by count - 1.
    const int count = juce::jmax(2, options.responsePoints);
    for (int i = 0; i < count; ++i) {
        const double f =
            options.responseLow * std::pow(options.responseHigh / options.responseLow, i / double(count - 1));
        // Long enough to settle and to hold many periods: the Hann-windowed
        // ratio of output to input then gives the steady-state response.
        const int settle = static_cast<int>(std::ceil(std::max(0.25, 10.0 / f) * rate));
        // At 20 Hz and 48000 Hz the settling part is 24000 samples and the window 96000. The
        // window's minimum of a quarter second applies from 160 Hz up, the settling part's from 40
        // Hz up.
        const int window = static_cast<int>(std::ceil(std::max(0.25, 40.0 / f) * rate));
        // The output is read latency samples later than the input, so without this addition the
        // last reads would run past the buffer.
        const int total = settle + window + latency;
        juce::AudioBuffer<float> audio(channels, total);
        const double w = 2.0 * juce::MathConstants<double>::pi * f / rate;
        for (int n = 0; n < total; ++n) {
            const float x = static_cast<float>(options.level * std::sin(w * n));
            for (int ch = 0; ch < channels; ++ch) audio.setSample(ch, n, x);
        }
        // Copied now, because processInBlocks turns audio into the output and the ratio needs
        // both.
        juce::AudioBuffer<float> input(audio);
        // Keeps the tail of the previous frequency out of this measurement.
        plugin.reset();
        processInBlocks(plugin, audio, options.blockSize);

        std::complex<double> in, out;
        for (int n = 0; n < window; ++n) {
            // Falls to 0 at both ends, which keeps leakage small when the window does not hold a
            // whole number of periods.
            const double hann = 0.5 - 0.5 * std::cos(2.0 * juce::MathConstants<double>::pi * n / (window - 1));
            const auto e = std::polar(hann, -w * (settle + n));
            in += double(input.getSample(0, settle + n)) * e;
            // Reads the output latency samples later but with the input's phase reference, so the
            // reported delay drops out: a plug-in that merely delays by its latency measures 0 dB
            // and 0 degrees.
            out += double(audio.getSample(0, settle + latency + n)) * e;
        }
        const auto h = out / in;
        const double magnitude = std::abs(h);
        // A gain of 0.5 gives about -6.02 dB. A magnitude of zero gets -400 instead of minus
        // infinity, which keeps the value finite. The phase is wrapped to -180 to 180 degrees.
        points.push_back({f, magnitude > 0 ? 20.0 * std::log10(magnitude) : -400.0,
                          std::arg(h) * 180.0 / juce::MathConstants<double>::pi});
    }
    return points;
}

namespace {

juce::String layoutName(const juce::AudioChannelSet& set) {
    return set.isDisabled() ? juce::String("disabled") : set.getDescription();
}

}  // namespace

void printPluginInfo(juce::AudioPluginInstance& plugin, double sampleRate, int blockSize, std::ostream& out) {
    const auto d = plugin.getPluginDescription();
    out << "plugin: " << d.name << "\n"
        << "vendor: " << d.manufacturerName << "\n"
        << "version: " << d.version << "\n"
        << "category: " << d.category << "\n"
        << "accepts midi: " << (plugin.acceptsMidi() ? "yes" : "no") << "\n"
        << "produces midi: " << (plugin.producesMidi() ? "yes" : "no") << "\n";

    for (const bool isInput : {true, false}) {
        for (int b = 0; b < plugin.getBusCount(isInput); ++b) {
            auto* bus = plugin.getBus(isInput, b);
            out << (isInput ? "input bus " : "output bus ") << b << ": " << bus->getName() << ", "
                << layoutName(bus->getCurrentLayout()) << "\n";
        }
    }

    // A VST3 plug-in only answers layout questions while inactive.
    const auto current = plugin.getBusesLayout();
    // The layout stored above is set again after the questions, and the plug-in is prepared anew,
    // so the caller gets it back active.
    plugin.releaseResources();
    out << "layouts accepted:";
    const juce::AudioChannelSet sets[] = {juce::AudioChannelSet::mono(), juce::AudioChannelSet::stereo()};
    for (const auto& in : sets) {
        for (const auto& o : sets) {
            juce::AudioProcessor::BusesLayout layout;
            layout.inputBuses.add(in);
            layout.outputBuses.add(o);
            // Each trial has exactly one input and one output bus, which makes four pairs of mono
            // and stereo.
            if (plugin.checkBusesLayoutSupported(layout))
                out << " " << in.getDescription() << "->" << o.getDescription();
        }
    }
    out << "\n";
    plugin.setBusesLayout(current);
    plugin.prepareToPlay(sampleRate, blockSize);

    out << "latency samples: " << plugin.getLatencySamples() << "\n"
        << "tail seconds: " << plugin.getTailLengthSeconds() << "\n"
        << "programs: " << plugin.getNumPrograms() << "\n";

    const auto& parameters = plugin.getParameters();
    out << "parameters: " << parameters.size() << "\n";
    for (auto* p : parameters) {
        juce::String id;
        if (auto* hosted = dynamic_cast<juce::HostedAudioProcessorParameter*>(p)) id = hosted->getParameterID();
        out << "  " << id << " | " << p->getName(1024) << " | default " << p->getDefaultValue() << " | steps "
            << p->getNumSteps() << " | value " << p->getValue() << " | text \"" << p->getCurrentValueAsText() << "\""
            << (p == plugin.getBypassParameter() ? " | bypass" : "") << "\n";
    }
}

// Returns the component's bytes without JUCE's wrapper. The block is empty when the hosted state
// cannot be parsed or has no IComponent element.
juce::MemoryBlock componentState(juce::AudioPluginInstance& plugin) {
    juce::MemoryBlock hosted;
    plugin.getStateInformation(hosted);
    juce::MemoryBlock component;
    if (const auto xml = juce::AudioProcessor::getXmlFromBinary(hosted.getData(), static_cast<int>(hosted.getSize())))
        if (auto* child = xml->getChildByName("IComponent")) component.fromBase64Encoding(child->getAllSubText());
    return component;
}

// The counterpart of componentState. The wrapper carries the component's part alone, with no
// separate controller state.
void setComponentState(juce::AudioPluginInstance& plugin, const juce::MemoryBlock& component) {
    juce::XmlElement xml("VST3PluginState");
    // MemoryBlock's text form is JUCE's own encoding, not standard Base64, so it must be paired
    // with fromBase64Encoding.
    xml.createNewChildElement("IComponent")->addTextElement(component.toBase64Encoding());
    juce::MemoryBlock hosted;
    juce::AudioProcessor::copyXmlToBinary(xml, hosted);
    plugin.setStateInformation(hosted.getData(), static_cast<int>(hosted.getSize()));
}

// Makes a schematic current and chooses its memory through the state, as a
// DAW restoring a project does. The session's entry for a schematic not yet
// shown needs nothing but its active memory.
void selectInState(juce::AudioPluginInstance& plugin, const juce::String& schematic, const juce::String& memory) {
    const auto bytes = componentState(plugin);
    auto xml = juce::AudioProcessor::getXmlFromBinary(bytes.getData(), static_cast<int>(bytes.getSize()));
    if (xml == nullptr) throw std::runtime_error("the plug-in's state is not readable");
    auto session = juce::JSON::parse(xml->getStringAttribute("session"));
    auto* root = session.getDynamicObject();
    if (root == nullptr) throw std::runtime_error("the plug-in's state holds no session");
    // An empty schematic means the current one, which lets a caller change the memory alone.
    const auto id = schematic.isNotEmpty() ? schematic : root->getProperty("current").toString();
    xml->setAttribute("schematic", id);
    // The id stands both in the XML attribute and inside the session, and the two are kept equal.
    root->setProperty("current", id);
    auto schematics = root->getProperty("schematics");
    if (schematics.getDynamicObject() == nullptr) schematics = new juce::DynamicObject();
    auto entry = schematics.getDynamicObject()->getProperty(id);
    if (entry.getDynamicObject() == nullptr) entry = new juce::DynamicObject();
    if (memory.isNotEmpty()) entry.getDynamicObject()->setProperty("active", memory);
    // An existing entry is shared by reference and already changed; storing it matters for one
    // just created, as does storing schematics in root below.
    schematics.getDynamicObject()->setProperty(id, entry);
    root->setProperty("schematics", schematics);
    xml->setAttribute("session", juce::JSON::toString(session, true));

    juce::MemoryBlock changed;
    juce::AudioProcessor::copyXmlToBinary(*xml, changed);
    setComponentState(plugin, changed);
    // Reads the state back, because setting it returns no result; a different schematic there
    // means the id was not accepted.
    const auto check = componentState(plugin);
    const auto restored = juce::AudioProcessor::getXmlFromBinary(check.getData(), static_cast<int>(check.getSize()));
    if (restored == nullptr || restored->getStringAttribute("schematic") != id)
        throw std::runtime_error("the plug-in has no schematic " + id.toStdString());
}

// Gives a prepared plug-in with the options applied. The state goes in before the parameters, so
// --set and --set-text override what the state file holds.
std::unique_ptr<juce::AudioPluginInstance> loadConfigured(const Options& o) {
    auto plugin = loadPlugin(o.bundle, o.sampleRate, o.blockSize, true);
    if (o.channels == 1) {
        // The plug-in comes prepared from loadPlugin and has to be inactive while its layout
        // changes.
        plugin->releaseResources();
        juce::AudioProcessor::BusesLayout mono;
        mono.inputBuses.add(juce::AudioChannelSet::mono());
        mono.outputBuses.add(juce::AudioChannelSet::mono());
        if (!plugin->setBusesLayout(mono)) throw std::runtime_error("the plug-in refuses mono");
        plugin->prepareToPlay(o.sampleRate, o.blockSize);
    }
    if (o.stateIn != juce::File()) {
        juce::MemoryBlock state;
        if (!o.stateIn.loadFileAsData(state))
            throw std::runtime_error("cannot read " + o.stateIn.getFullPathName().toStdString());
        setComponentState(*plugin, state);
    }
    applyParameters(*plugin, o);
    return plugin;
}

// Does nothing without --state-out. The file holds the bare component bytes, the same form that
// --state-in reads.
void saveState(juce::AudioPluginInstance& plugin, const Options& o) {
    if (o.stateOut == juce::File()) return;
    const auto state = componentState(plugin);
    if (!o.stateOut.replaceWithData(state.getData(), state.getSize()))
        throw std::runtime_error("cannot write " + o.stateOut.getFullPathName().toStdString());
}

}  // namespace host
