// The render command: the plug-in driven through a list of host calls in the
// order a test asks for, as DAWs and offline renderers make them: loading
// without activation, parameters set (or sent again every block, as hosts
// that play back their own values do), resets, activations, state saved and
// restored between renders, blocks longer than the host announced, parameter
// changes at their sample inside a block. The audio of every play step goes
// into one output file.

#include "host.h"

#include <cmath>
#include <iostream>
#include <limits>
#include <map>
#include <optional>
#include <stdexcept>

namespace host {
namespace {

struct Step {
    juce::String kind, argument;
};

Step parseStep(const juce::String& text) {
    return {text.upToFirstOccurrenceOf(":", false, false), text.fromFirstOccurrenceOf(":", false, false)};
}

int positive(const Step& step) {
    const int n = step.argument.getIntValue();
    if (n <= 0) throw std::invalid_argument("step " + step.kind.toStdString() + " needs a positive count");
    return n;
}

// "nan", "inf" and "-inf" reach the plug-in as they are, as a careless host
// sends them; anything else is a normalised number.
float parseValue(const juce::String& text) {
    if (text == "nan") return std::numeric_limits<float>::quiet_NaN();
    if (text == "inf") return std::numeric_limits<float>::infinity();
    if (text == "-inf") return -std::numeric_limits<float>::infinity();
    return text.getFloatValue();
}

// Counts the values the plug-in reports for its parameters, its own changes
// (a host's own settings are not reported back to it).
class ChangeCounter : public juce::AudioProcessorParameter::Listener {
public:
    void parameterValueChanged(int index, float) override { ++counts[index]; }
    void parameterGestureChanged(int, bool) override {}
    std::map<int, int> counts;
};

class Renderer {
public:
    explicit Renderer(const Options& o)
        : options(o),
          plugin(loadPlugin(o.bundle, o.sampleRate, o.blockSize, false)),
          signal(makeSignal(o)),
          blockSize(o.blockSize) {
        output.setSize(signal.getNumChannels(), signal.getNumSamples());
        output.clear();
        for (auto* p : plugin->getParameters()) p->addListener(&reported);
    }
    ~Renderer() {
        for (auto* p : plugin->getParameters()) p->removeListener(&reported);
    }

    void run(const Step& step) {
        if (step.kind == "activate") {
            // The largest block announced: --block, or the step's own figure,
            // 0 or less as a careless host announces none.
            plugin->prepareToPlay(options.sampleRate,
                                  step.argument.isEmpty() ? options.blockSize : step.argument.getIntValue());
        } else if (step.kind == "deactivate") {
            plugin->releaseResources();
        } else if (step.kind == "reset") {
            plugin->reset();
        } else if (step.kind == "latency") {
            std::cout << "latency: " << plugin->getLatencySamples() << "\n";
        } else if (step.kind == "offline" || step.kind == "realtime") {
            plugin->setNonRealtime(step.kind == "offline");
        } else if (step.kind == "block") {
            blockSize = positive(step);  // later blocks may be longer than announced
        } else if (step.kind == "set") {
            const auto [name, value] = splitValue(step.argument);
            auto& p = findParameter(*plugin, name);
            p.setValue(parseValue(value));
            sent[&p] = parseValue(value);
        } else if (step.kind == "resend") {
            // From now on every parameter is sent again before each block with
            // the value the host holds: its own last setting, else what it read.
            resend = step.argument != "off";
            for (auto* p : plugin->getParameters())
                if (sent.find(p) == sent.end()) sent[p] = p->getValue();
        } else if (step.kind == "play") {
            play(positive(step));
        } else if (step.kind == "at") {
            const auto offset = step.argument.upToFirstOccurrenceOf(":", false, false);
            const auto [name, value] = splitValue(step.argument.fromFirstOccurrenceOf(":", false, false));
            if (!offset.containsOnly("0123456789") || offset.isEmpty())
                throw std::invalid_argument("at needs OFFSET:NAME=VALUE");
            changes.push_back(offsetChange(*plugin, offset.getIntValue(), name, parseValue(value)));
        } else if (step.kind == "direct") {
            // N, or N/B: N samples in blocks of B; N/B1,B2,...: in blocks of
            // B1, B2... and again from B1, as a host whose cycles are split
            // at loop and automation points.
            const Step count{step.kind, step.argument.upToFirstOccurrenceOf("/", false, false)};
            const int n = positive(count);
            std::vector<int> blocks;
            if (step.argument.containsChar('/')) {
                juce::StringArray sizes;
                sizes.addTokens(step.argument.fromFirstOccurrenceOf("/", false, false), ",", "");
                for (const auto& size : sizes) blocks.push_back(positive({step.kind, size}));
            } else {
                blocks.push_back(n);
            }
            direct(n, blocks);
        } else if (step.kind == "claim") {
            // A careless host's count for the next direct or flush step:
            // claim:NAME=N, a queue of N points (giving only those of its at:
            // steps), or claim:queues=N.
            const auto [name, count] = splitValue(step.argument);
            if (!count.containsOnly("0123456789") || count.isEmpty() || count.length() > 10 ||
                count.getLargeIntValue() > std::numeric_limits<int>::max())
                throw std::invalid_argument("claim needs NAME=COUNT");
            if (!claims) claims.emplace();
            if (name == "queues")
                claims->queues = count.getIntValue();
            else
                claims->points[offsetChange(*plugin, 0, name, 0.0).id] = count.getIntValue();
        } else if (step.kind == "flush") {
            // The changes given since the last direct step in a call without
            // audio, with no buses, or with them holding no sample ("buses").
            juce::AudioBuffer<float> none(signal.getNumChannels(), 0);
            report(processDirect(*plugin, none, changes, step.argument == "buses", claims ? &*claims : nullptr), 0);
            changes.clear();
            reportAsked();
        } else if (step.kind == "processing") {
            setProcessing(*plugin, step.argument != "off");
        } else if (step.kind == "setactive") {
            setActive(*plugin, step.argument != "off");
        } else if (step.kind == "setup") {
            // VST3's setupProcessing at this rate (any number, nan or inf
            // included), for blocks of --block or of /B, active or not, as
            // a careless host calls it; prints whether it was taken and the
            // latency the plug-in reports then.
            const auto rate = step.argument.upToFirstOccurrenceOf("/", false, false);
            const int most = step.argument.containsChar('/')
                                 ? step.argument.fromFirstOccurrenceOf("/", false, false).getIntValue()
                                 : options.blockSize;
            const bool taken = setupProcessing(*plugin, parseValue(rate), most);
            std::cout << "setup " << step.argument << ": " << (taken ? "taken" : "refused") << ", latency "
                      << vst3Latency(*plugin) << "\n";
        } else if (step.kind == "rewind") {
            read = 0;  // the signal again from its start; the output goes on
        } else if (step.kind == "wait") {
            juce::MessageManager::getInstance()->runDispatchLoopUntil(positive(step));
        } else if (step.kind == "save") {
            const auto state = componentState(*plugin);
            if (!juce::File(step.argument).replaceWithData(state.getData(), state.getSize()))
                throw std::runtime_error("cannot write " + step.argument.toStdString());
        } else if (step.kind == "restore") {
            juce::MemoryBlock state;
            if (!juce::File(step.argument).loadFileAsData(state))
                throw std::runtime_error("cannot read " + step.argument.toStdString());
            setComponentState(*plugin, state);
        } else if (step.kind == "values") {
            printValues();
        } else if (step.kind == "schematic") {
            selectInState(*plugin, step.argument, {});
        } else if (step.kind == "memory") {
            selectInState(*plugin, {}, step.argument);
        } else {
            throw std::invalid_argument("unknown step " + step.kind.toStdString());
        }
    }

    void write() const {
        auto played = output;
        played.setSize(played.getNumChannels(), position, true);
        writeWav(options.outputWav, played, options.sampleRate);
        std::cout << "wrote " << options.outputWav.getFullPathName() << "\n";
    }

private:
    // The plug-in's own values, as its state holds them, and how often it
    // reported a change of each to the host.
    void printValues() {
        const auto state = componentState(*plugin);
        const auto xml = juce::AudioProcessor::getXmlFromBinary(state.getData(), static_cast<int>(state.getSize()));
        if (xml == nullptr) throw std::runtime_error("the plug-in's state is not readable");
        for (const auto* param : xml->getChildWithTagNameIterator("PARAM"))
            std::cout << "value " << param->getStringAttribute("id") << ": " << param->getStringAttribute("value")
                      << "\n";
        for (auto* p : plugin->getParameters())
            if (auto* hosted = dynamic_cast<juce::HostedAudioProcessorParameter*>(p))
                std::cout << "reported " << hosted->getName(1024) << ": " << reported.counts[p->getParameterIndex()]
                          << "\n";
    }

    static std::pair<juce::String, juce::String> splitValue(const juce::String& s) {
        const int eq = s.indexOfChar('=');
        if (eq <= 0) throw std::invalid_argument("set needs NAME=VALUE");
        return {s.substring(0, eq), s.substring(eq + 1)};
    }

    void play(int count) {
        if (read + count > signal.getNumSamples()) throw std::invalid_argument("the signal is too short");
        if (position + count > output.getNumSamples()) output.setSize(output.getNumChannels(), position + count, true);
        juce::MidiBuffer midi;
        const int channels = juce::jmax(plugin->getTotalNumInputChannels(), plugin->getTotalNumOutputChannels());
        juce::AudioBuffer<float> block(channels, blockSize);
        for (int done = 0; done < count;) {
            if (resend)
                for (const auto& [p, value] : sent) p->setValue(value);
            const int n = juce::jmin(blockSize, count - done);
            block.setSize(channels, n, false, false, true);
            block.clear();
            for (int ch = 0; ch < juce::jmin(channels, signal.getNumChannels()); ++ch)
                block.copyFrom(ch, 0, signal, ch, read + done, n);
            plugin->processBlock(block, midi);
            for (int ch = 0; ch < juce::jmin(channels, output.getNumChannels()); ++ch)
                output.copyFrom(ch, position + done, block, ch, 0, n);
            done += n;
            if (options.pumpMs > 0) juce::MessageManager::getInstance()->runDispatchLoopUntil(options.pumpMs);
        }
        position += count;
        read += count;
    }

    // `count` samples in blocks of the sizes of `blocks` in turn, straight through VST3, each block
    // with the changes given since the last direct step that fall in it, at
    // their offsets in it; prints what the plug-in reports, with the offsets
    // counted from the step's start.
    void direct(int count, const std::vector<int>& blocks) {
        if (read + count > signal.getNumSamples()) throw std::invalid_argument("the signal is too short");
        if (position + count > output.getNumSamples()) output.setSize(output.getNumChannels(), position + count, true);
        size_t next = 0;
        for (int done = 0, n = 0; done < count; done += n) {
            n = juce::jmin(blocks[next++ % blocks.size()], count - done);
            const bool last = done + n == count;
            std::vector<OffsetChange> inBlock;  // past the step's end: with its last block, as given
            for (const auto& change : changes)
                if ((change.offset >= done && change.offset < done + n) || (last && change.offset >= count))
                    inBlock.push_back({change.offset - done, change.id, change.value});
            juce::AudioBuffer<float> audio(signal.getNumChannels(), n);
            for (int ch = 0; ch < signal.getNumChannels(); ++ch) audio.copyFrom(ch, 0, signal, ch, read + done, n);
            report(processDirect(*plugin, audio, inBlock, true, claims ? &*claims : nullptr), done);
            for (int ch = 0; ch < juce::jmin(audio.getNumChannels(), output.getNumChannels()); ++ch)
                output.copyFrom(ch, position + done, audio, ch, 0, n);
        }
        changes.clear();
        reportAsked();
        position += count;
        read += count;
    }

    // After the step the claims were made for: what the plug-in asked of them.
    void reportAsked() {
        if (!claims) return;
        std::cout << "asked: " << claims->pointsAsked << " points, " << claims->queuesAsked << " queues\n";
        claims.reset();
    }

    void report(const std::vector<OffsetChange>& reported, int done) {
        for (const auto& change : reported)
            std::cout << "reported change " << parameterNameOf(*plugin, change.id) << " at " << change.offset + done
                      << ": " << change.value << "\n";
    }

    const Options& options;
    std::unique_ptr<juce::AudioPluginInstance> plugin;
    juce::AudioBuffer<float> signal;
    juce::AudioBuffer<float> output;
    int read = 0;      // next sample of the signal
    int position = 0;  // next sample of the output
    int blockSize;
    bool resend = false;
    std::map<juce::AudioProcessorParameter*, float> sent;
    std::vector<OffsetChange> changes;  // for the next direct block
    std::optional<Claims> claims;       // for the next direct or flush step
    ChangeCounter reported;
};

}  // namespace

int render(const Options& o) {
    if (o.outputWav == juce::File()) throw std::invalid_argument("render needs --out");
    Renderer renderer(o);
    for (const auto& text : o.steps) renderer.run(parseStep(text));
    renderer.write();
    return 0;
}

}  // namespace host
