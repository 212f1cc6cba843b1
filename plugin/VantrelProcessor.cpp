#include "plugin/VantrelProcessor.h"

#include "plugin/Vst3Processing.h"

#include "engine/model/builtin_schematics.h"
#include "engine/model/schematic_reader.h"
#include "text/TextCatalog.h"
#include "ui/editor/VantrelEditor.h"
#include "ui/settings/Prefs.h"

#include <cmath>

namespace {

constexpr int timerIntervalMs = 33;

// The id the framework's VST3 client gives a parameter: its identifier's
// hash, kept positive for hosts that take ids as signed.
Steinberg::Vst::ParamID vst3ParameterId(const char* identifier) {
    return static_cast<Steinberg::Vst::ParamID>(juce::String(identifier).hashCode()) & 0x7fffffffu;
}

}  // namespace

// Construction, in order: library, buses, first schematic with its default
// Setup, language from the user settings, parameters (after their names),
// engine, series choice, first session, first model, its settings published,
// timer.  // message thread
VantrelProcessor::VantrelProcessor()
    : juce::AudioProcessor(BusesProperties()
                               .withInput("Input", juce::AudioChannelSet::stereo(), true)
                               .withOutput("Output", juce::AudioChannelSet::stereo(), true)),
      library(loadBuiltinSchematics()),
      originalLibrary(library),
      schematic(library.front()),
      setup(vntl::defaultSetup(*schematic)),
      parameters(*this, nullptr, "Vantrel",
                 [this] {
                     // The user's language comes before the parameter names the layout needs.
                     const auto prefs = ui::Prefs::load();
                     TextCatalog::instance().setLanguage(prefs.language);
                     seriesChoice = prefs.seriesChoice();
                     return createParameterLayout();
                 }()),
      vst3(std::make_unique<Vst3Processing>([this](double rate) { reportLatencyAt(rate); },
                                            [this] { return engine.samplesToGroupStart(); }, vst3ParameterId("bypass"),
                                            [this] { return activeRate.load(); })) {
    const char* valueIds[] = {"knob1",   "knob2",   "knob3",   "knob4",   "knob5",   "knob6",
                              "switch1", "switch2", "switch3", "switch4", "switch5", "gain"};
    for (size_t i = 0; i < 12; ++i) parameterValues[i] = parameters.getRawParameterValue(valueIds[i]);
    bypassParameter = parameters.getParameter("bypass");
    parameterValues[13] = parameters.getRawParameterValue("bypass");
    keepParameterValuesFinite();
    for (auto& p : peakLevels) p.store(0.0f);
    for (int k = 0; k < vntl::switchSlotCount; ++k)
        lastSwitchPositions[static_cast<size_t>(k)].store(static_cast<int>(std::nearbyint(liveValue(6 + k))));

    sessions.current = schematic->id;
    vntl::SchematicSession first;
    first.memories[0] = first.memories[1] = vntl::initialMontage(*schematic);
    sessions.sessions[schematic->id] = first;
    memoryGain = first.memories[0].gain;

    rebuildModel();
    publishParameters();
    // Until a host tells the rate: that of the usual rates, 44.1 and 48 kHz.
    reportLatencyAt(44100.0);
    startTimer(timerIntervalMs);
}

// Timer first, then the engine with every network it holds; the members go in
// reverse declaration order.
VantrelProcessor::~VantrelProcessor() {
    stopTimer();
}

SchematicLibrary VantrelProcessor::loadBuiltinSchematics() {
    SchematicLibrary result;
    for (const auto& description : vntl::builtinDescriptions())
        result.push_back(parseBuiltinSchematic(description.text.data(), description.text.size()));
    return result;
}

SchematicPtr VantrelProcessor::parseBuiltinSchematic(const char* data, size_t size) {
    return std::make_shared<const vntl::Schematic>(vntl::loadSchematic(std::string(data, size)).schematic);
}

SchematicPtr VantrelProcessor::currentSchematic() const {
    const juce::ScopedLock held(lock);
    return schematic;
}

vntl::Setup VantrelProcessor::copySetup() const {
    const juce::ScopedLock held(lock);
    return setup;
}

float VantrelProcessor::liveValue(int index) const {
    const auto* value = parameterValues[static_cast<size_t>(index)];
    return value != nullptr ? value->load() : 0.0f;
}

vntl::Setup VantrelProcessor::currentSetup() const {
    vntl::Setup s = copySetup();
    // The host parameters are the truth for knobs and switches.
    for (int k = 0; k < vntl::knobSlotCount; ++k) s.knobs[static_cast<size_t>(k)] = liveValue(k);
    for (int k = 0; k < vntl::switchSlotCount; ++k)
        s.switches[static_cast<size_t>(k)] = static_cast<int>(std::nearbyint(liveValue(6 + k)));
    return s;
}

juce::AudioProcessorParameter* VantrelProcessor::getBypassParameter() const {
    return bypassParameter;
}

juce::AudioProcessorEditor* VantrelProcessor::createEditor() {
    return new VantrelEditor(*this);
}
bool VantrelProcessor::hasEditor() const {
    return true;
}

bool VantrelProcessor::isBusesLayoutSupported(const BusesLayout& layouts) const {
    const auto out = layouts.getMainOutputChannelSet();
    if (out != juce::AudioChannelSet::mono() && out != juce::AudioChannelSet::stereo()) return false;
    return layouts.getMainInputChannelSet() == out;
}

void VantrelProcessor::setPlayHead(juce::AudioPlayHead* playHead) {
    juce::AudioProcessor::setPlayHead(playHead);
    vst3->attach(playHead);
}

int32_t VantrelProcessor::queryIAudioProcessor(const Steinberg::TUID iid, void** obj) {
    return vst3->query(iid, obj);
}

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter() {
    return new VantrelProcessor();
}
