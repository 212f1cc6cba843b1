// The host's saved state: the parameter tree as XML, with the current
// schematic's id, the whole session document and the development version on
// its root. The older form held one setup document instead of the session.
// Any thread the host uses for state calls.

#include "plugin/VantrelProcessor.h"

#include "plugin/StateText.h"
#include "text/UserJson.h"

#include "engine/documents/setup_document.h"

#include <cmath>
#include <vector>

namespace {

// userNumber: digits beyond what the framework's reader gathers are no
// number, where they wrapped round to one.
bool finiteNumber(const juce::String& text) {
    const auto t = text.trim();
    return t.isNotEmpty() && t.containsOnly("0123456789+-.eE") && std::isfinite(userNumber(t));
}

// The state as the plug-in writes it, from what a host gives: the root's own
// attributes and one PARAM per parameter with its id and value, a value that
// is no finite number, or missing, read as the parameter's default. Whatever
// else a state holds has no use here and would be saved again, past what the
// reader takes: the next restore would refuse it.
std::unique_ptr<juce::XmlElement> ownState(const juce::XmlElement& given,
                                           const juce::Array<juce::AudioProcessorParameter*>& parameters) {
    auto own = std::make_unique<juce::XmlElement>(given.getTagName());
    for (const char* name : {"schematic", "session", "setup"})
        if (given.hasAttribute(name)) own->setAttribute(name, given.getStringAttribute(name));
    std::vector<const juce::RangedAudioParameter*> ranged;
    for (auto* p : parameters)
        if (const auto* r = dynamic_cast<const juce::RangedAudioParameter*>(p)) ranged.push_back(r);
    auto add = [&](const juce::RangedAudioParameter& parameter, const juce::String& value) {
        auto* child = own->createNewChildElement("PARAM");
        child->setAttribute("id", parameter.paramID);
        if (finiteNumber(value))
            child->setAttribute("value", value);
        else
            child->setAttribute("value", parameter.convertFrom0to1(parameter.getDefaultValue()));
    };
    // In the order given, so that a state restored and saved again is the same.
    std::vector<bool> added(ranged.size());
    for (const auto* child : given.getChildIterator())
        for (size_t i = 0; i < ranged.size(); ++i)
            if (!added[i] && child->getStringAttribute("id") == ranged[i]->paramID) {
                add(*ranged[i], child->getStringAttribute("value"));
                added[i] = true;
            }
    for (size_t i = 0; i < ranged.size(); ++i)
        if (!added[i]) add(*ranged[i], {});
    return own;
}

}  // namespace

vntl::SchematicResolver VantrelProcessor::resolver() const {
    // Every schematic the processor made lives as long as the processor, so
    // the plain pointer stays valid after the look-up's lock is released.
    return [this](const std::string& id) -> const vntl::Schematic* { return findBuiltinSchematic(id).get(); };
}

void VantrelProcessor::getStateInformation(juce::MemoryBlock& destination) {
    vntl::SessionState session;
    std::string currentId;
    {
        const juce::ScopedLock held(lock);
        session = sessions;
        auto found = session.sessions.find(schematic->id);
        if (found == session.sessions.end()) {
            vntl::SchematicSession fresh;
            fresh.memories[0] = fresh.memories[1] = vntl::initialMontage(*schematic);
            found = session.sessions.emplace(schematic->id, std::move(fresh)).first;
        }
        found->second.memories[static_cast<size_t>(currentMemory)] = currentMontage();
        found->second.activeMemory = currentMemory;
        session.current = schematic->id;
        currentId = schematic->id;
    }

    auto tree = parameters.copyState();
    tree.setProperty("schematic", juce::String::fromUTF8(currentId.c_str()), nullptr);
    const auto document = vntl::writeSession(session, resolver());
    tree.setProperty("session", juce::String::fromUTF8(document.c_str(), static_cast<int>(document.size())), nullptr);
    tree.removeProperty("setup", nullptr);
    tree.setProperty("devVersion", devVersion, nullptr);
    if (const auto xml = tree.createXml()) copyXmlToBinary(*xml, destination);
}

void VantrelProcessor::setStateInformation(const void* data, int sizeInBytes) {
    // Read as getXmlFromBinary would read it, in time proportional to its size.
    const auto xml = stateText::read(data, sizeInBytes);
    if (xml == nullptr || !xml->hasTagName(parameters.state.getType())) return;

    {
        // A restore ends any audition: it was made for the state being replaced.
        const juce::ScopedLock held(lock);
        auditionActive = false;
    }
    // The parameters restored below belong to the circuit built at the end and
    // wait for it (publishParameters).
    ++editGeneration;

    parameters.replaceState(juce::ValueTree::fromXml(*ownState(*xml, getParameters())));
    if (bypassParameter != nullptr) {
        const float value = bypassParameter->getValue();
        const float target = value >= 0.5f ? 1.0f : 0.0f;
        if (!(std::abs(value - target) <= 1e-6f)) bypassParameter->setValueNotifyingHost(target);
    }

    const auto tree = parameters.copyState();
    vntl::SessionState session;
    bool haveSession = false;
    if (const auto text = tree.getProperty("session").toString(); text.isNotEmpty()) {
        std::string message;
        haveSession = vntl::readSession(text.toStdString(), resolver(), session, message);
    }
    if (!haveSession) {
        // The older form: one schematic, its setup document and the restored
        // knob, switch and gain values in both memories.
        auto s = findBuiltinSchematic(tree.getProperty("schematic").toString().toStdString());
        if (s == nullptr) s = currentLibraryFront();
        auto m = vntl::initialMontage(*s);
        if (const auto text = tree.getProperty("setup").toString(); text.isNotEmpty()) {
            std::string message;
            if (!vntl::readSetup(*s, text.toStdString(), m.setup, message)) m.setup = vntl::defaultSetup(*s);
        }
        for (int k = 0; k < vntl::knobSlotCount; ++k) m.setup.knobs[static_cast<size_t>(k)] = liveValue(k);
        for (int k = 0; k < vntl::switchSlotCount; ++k)
            m.setup.switches[static_cast<size_t>(k)] = static_cast<int>(std::nearbyint(liveValue(6 + k)));
        m.gain = liveValue(11);
        m.storedSettings.clear();
        session = {};
        session.current = s->id;
        vntl::SchematicSession entry;
        entry.memories[0] = entry.memories[1] = m;
        session.sessions[s->id] = entry;
    }

    auto shown = findBuiltinSchematic(session.current);
    // A session that names no schematic it knows: the one the root names.
    if (shown == nullptr) shown = findBuiltinSchematic(tree.getProperty("schematic").toString().toStdString());
    {
        const juce::ScopedLock held(lock);
        if (shown == nullptr) shown = library.front();  // an empty or unknown current
        sessions = std::move(session);
        histories.clear();
    }
    switchSchematic(shown);
}
