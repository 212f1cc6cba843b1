// The thirteen host parameters and the names the host shows for them: the
// names follow the current schematic and language, so each parameter asks the
// processor for its display name.

#include "plugin/VantrelProcessor.h"

#include "engine/simulation/control_effect.h"
#include "text/TextCatalog.h"

#include <atomic>
#include <cmath>
#include <thread>

namespace {

// A host may send a parameter a value that is no number, or an infinity (the
// framework stores a NaN as it comes and clamps an infinity): the parameter
// keeps its last finite value instead, so that only numbers reach the audio,
// the session and the host's saved state.
class FiniteValueGuard : private juce::AudioProcessorParameter::Listener {
public:
    // Once the parameter state listens to the parameter: listeners are called
    // from the last added, so the value is mended before that one reads it.
    void guard(juce::AudioProcessorParameter& p) {
        parameter = &p;
        kept.store(p.getValue());
        p.addListener(this);
    }

protected:
    ~FiniteValueGuard() override = default;  // the parameter goes with its listeners

private:
    void parameterValueChanged(int, float value) override {
        if (std::isfinite(value))
            kept.store(parameter->getValue());
        else
            parameter->setValueNotifyingHost(kept.load());
    }
    void parameterGestureChanged(int, bool) override {}

    juce::AudioProcessorParameter* parameter = nullptr;
    std::atomic<float> kept{0.0f};  // normalised
};

// A framework parameter whose display name comes from the processor.
template <typename Base>
class VantrelNamedParameter : public Base, public FiniteValueGuard {
public:
    using Base::Base;
    juce::String getName(int maximumLength) const override {
        if (maximumLength <= 0 || owner == nullptr) return {};
        return owner->parameterDisplayName(this->paramID).substring(0, maximumLength);
    }
    const VantrelProcessor* owner = nullptr;
};

// Switch positions are steps for the host too (stepped automation).
class VantrelSwitchParameter : public VantrelNamedParameter<juce::AudioParameterInt> {
public:
    using VantrelNamedParameter::VantrelNamedParameter;
    bool isDiscrete() const override { return true; }
};

constexpr int nameLockSpins = 21;  // tries before yielding the time slice

class NameLock {
public:
    explicit NameLock(std::atomic<int>& flag) : flag(flag) {
        for (int i = 0; i < nameLockSpins; ++i)
            if (tryAcquire()) return;
        while (!tryAcquire()) std::this_thread::yield();
    }
    ~NameLock() { flag.exchange(0); }

private:
    bool tryAcquire() {
        int expected = 0;
        return flag.compare_exchange_strong(expected, 1);
    }
    std::atomic<int>& flag;
};

juce::String capitaliseFirst(const std::string& text) {
    const auto s = juce::String::fromUTF8(text.c_str(), static_cast<int>(text.size()));
    if (s.isEmpty()) return {};
    return s.substring(0, 1).toUpperCase() + s.substring(1);
}

juce::String utf8(const std::string& text) {
    return juce::String::fromUTF8(text.c_str(), static_cast<int>(text.size()));
}

// The number a text starts with; one that is no number ("nan", as a host's
// user may type) reads as a text with none, 0: the host would otherwise get
// a value that is no number back, and could keep it in its automation.
float numberInText(const juce::String& text) {
    const float value = text.getFloatValue();
    return std::isnan(value) ? 0.0f : value;
}

// A knob shows its rotation x 10; typing what it shows must give it back.
float knobValueFromText(const juce::String& text) {
    return juce::jlimit(0.0f, 1.0f, numberInText(text.trim().replaceCharacter(',', '.')) / 10.0f);
}

}  // namespace

juce::String VantrelProcessor::knobParameterId(int index) {
    return "knob" + juce::String(index + 1);
}
juce::String VantrelProcessor::switchParameterId(int index) {
    return "switch" + juce::String(index + 1);
}

juce::String VantrelProcessor::knobValueText(float value, int) {
    return juce::String(value * 10.0f, 2);
}

juce::String VantrelProcessor::parameterDisplayName(const juce::String& identifier) const {
    const NameLock held(parameterNamesLock);
    const auto found = parameterNames.find(identifier);
    return found != parameterNames.end() ? found->second : identifier;
}

void VantrelProcessor::refreshParameterNames() {
    const auto s = currentSchematic();
    std::map<juce::String, juce::String> names;
    {
        // The catalogue is shared by the process: a language change on the
        // message thread must not overlap this read from a state restore.
        auto& catalog = TextCatalog::instance();
        const juce::ScopedLock textsHeld(catalog.lock);
        for (int k = 0; k < vntl::knobSlotCount; ++k) {
            const int c = s->controlForKnobSlot(k);
            const auto& control = s->controls[static_cast<size_t>(std::max(c, 0))];
            names[knobParameterId(k)] =
                c < 0 ? catalog.textWith("param.knobFree", juce::String(k + 1))
                      : formatText(catalog.text("param.named"), utf8(control.label), capitaliseFirst(control.section));
        }
        for (int k = 0; k < vntl::switchSlotCount; ++k) {
            const int c = s->controlForSwitchSlot(k);
            const auto& control = s->controls[static_cast<size_t>(std::max(c, 0))];
            names[switchParameterId(k)] =
                c < 0 ? catalog.textWith("param.switchFree", juce::String(k + 1))
                      : formatText(catalog.text("param.named"), utf8(control.label), capitaliseFirst(control.section));
        }
        for (const auto& control : s->controls) {
            if (control.hostName.empty()) continue;
            names[control.isSwitch ? switchParameterId(control.slot) : knobParameterId(control.slot)] =
                utf8(control.hostName);
        }

        // Texts shared by several knobs and switches get a number each, in
        // slot order, the first one included.
        std::vector<juce::String> order;
        for (int k = 0; k < vntl::knobSlotCount; ++k) order.push_back(knobParameterId(k));
        for (int k = 0; k < vntl::switchSlotCount; ++k) order.push_back(switchParameterId(k));
        std::map<juce::String, std::vector<juce::String>> groups;
        for (const auto& id : order) groups[names[id]].push_back(id);
        for (const auto& [text, ids] : groups)
            if (ids.size() > 1)
                for (size_t j = 0; j < ids.size(); ++j)
                    names[ids[j]] = text + " " + juce::String(static_cast<int>(j + 1));

        names["gain"] = catalog.text("param.gain");
        names["bypass"] = catalog.text("param.bypass");
    }
    {
        const NameLock held(parameterNamesLock);
        // The host is told only when a name changed: it may rescan every
        // parameter, and this runs at every language, memory or settings pass.
        if (parameterNames == names) return;
        parameterNames.swap(names);
    }
    updateHostDisplay(ChangeDetails().withParameterInfoChanged(true));
}

void VantrelProcessor::keepParameterValuesFinite() {
    for (auto* p : getParameters())
        if (auto* guard = dynamic_cast<FiniteValueGuard*>(p)) guard->guard(*p);
}

juce::AudioProcessorValueTreeState::ParameterLayout VantrelProcessor::createParameterLayout() {
    refreshParameterNames();
    const auto s = currentSchematic();
    juce::AudioProcessorValueTreeState::ParameterLayout layout;
    auto named = [this](auto parameter) {
        parameter->owner = this;
        return parameter;
    };

    for (int k = 0; k < vntl::knobSlotCount; ++k) {
        const int c = s->controlForKnobSlot(k);
        const float defaultValue = c < 0 ? 0.0f : static_cast<float>(s->controls[static_cast<size_t>(c)].defaultValue);
        const auto id = knobParameterId(k);
        layout.add(named(std::make_unique<VantrelNamedParameter<juce::AudioParameterFloat>>(
            juce::ParameterID{id, 1}, id, juce::NormalisableRange<float>(0.0f, 1.0f, 0.0001f), defaultValue,
            juce::AudioParameterFloatAttributes()
                .withStringFromValueFunction(&VantrelProcessor::knobValueText)
                .withValueFromStringFunction(knobValueFromText))));
    }
    for (int k = 0; k < vntl::switchSlotCount; ++k) {
        const int c = s->controlForSwitchSlot(k);
        const double d = c < 0 ? 1.0 : s->controls[static_cast<size_t>(c)].defaultValue;
        const int defaultPosition = std::isfinite(d) ? static_cast<int>(std::clamp(d, 1.0, 12.0)) : 1;
        const auto id = switchParameterId(k);
        layout.add(
            named(std::make_unique<VantrelSwitchParameter>(juce::ParameterID{id, 1}, id, 1, 12, defaultPosition)));
    }
    const float gain = static_cast<float>(vntl::compensationGain(*s, copySetup()));
    layout.add(named(std::make_unique<VantrelNamedParameter<juce::AudioParameterFloat>>(
        juce::ParameterID{"gain", 1}, "gain", juce::NormalisableRange<float>(-24.0f, 48.0f, 0.01f), gain,
        juce::AudioParameterFloatAttributes().withLabel("dB").withValueFromStringFunction(numberInText))));
    layout.add(named(std::make_unique<VantrelNamedParameter<juce::AudioParameterBool>>(juce::ParameterID{"bypass", 1},
                                                                                       "bypass", false)));
    return layout;
}
