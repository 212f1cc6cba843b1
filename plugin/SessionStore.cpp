// The methods through which the editor and the host-state functions read and
// change the per-schematic state: current schematic, memories A and B, the
// session of each schematic, the series choice, title blocks, project paths.
// Message thread unless noted. Parameters are never set while `lock` is held.

#include "plugin/VantrelProcessor.h"

#include "engine/simulation/control_effect.h"

#include <cmath>
#include <utility>

namespace {

// The same circuit is simulated from both: the same edits, and every switch
// of the schematic on the same effective position.
bool sameSimulatedCircuit(const vntl::Schematic& s, const vntl::Setup& a, const vntl::Setup& b) {
    if (!vntl::sameCircuit(a, b)) return false;
    for (const auto& control : s.controls)
        if (control.isSwitch &&
            vntl::effectiveSwitchPosition(s, a, control.slot) != vntl::effectiveSwitchPosition(s, b, control.slot))
            return false;
    return true;
}

// A parameter of this range at `shown` holds `gain` as well as it can.
bool showsGain(const juce::NormalisableRange<float>& range, float shown, double gain) {
    return gain >= range.start && gain <= range.end &&
           range.snapToLegalValue(shown) == range.snapToLegalValue(static_cast<float>(gain));
}

}  // namespace

SchematicPtr VantrelProcessor::findBuiltinSchematic(const std::string& id) const {
    const juce::ScopedLock held(lock);
    for (const auto& s : library)
        if (s->id == id) return s;
    return {};
}

SchematicPtr VantrelProcessor::currentLibraryFront() const {
    const juce::ScopedLock held(lock);
    return library.front();
}

void VantrelProcessor::setParameterPlain(const juce::String& identifier, float plain) {
    auto* p = parameters.getParameter(identifier);
    if (p == nullptr) return;
    const auto& range = p->getNormalisableRange();
    const float target = range.convertTo0to1(range.snapToLegalValue(plain));
    if (std::abs(p->getValue() - target) < 1e-7f) return;
    p->beginChangeGesture();
    p->setValueNotifyingHost(target);
    p->endChangeGesture();
}

vntl::Montage VantrelProcessor::currentMontage() const {
    vntl::Montage m;
    m.setup = currentSetup();
    const float live = liveValue(11);
    m.gain = live;
    const juce::ScopedLock held(lock);
    m.storedSettings = storedSettings;
    // While the parameter only echoes the memory's gain, to its 0.01 dB
    // step, the memory keeps its own; a gain the user or the host set is the
    // parameter's.
    if (const auto* p = parameters.getParameter("gain");
        p != nullptr && showsGain(p->getNormalisableRange(), live, memoryGain))
        m.gain = memoryGain;
    return m;
}

vntl::SchematicSession& VantrelProcessor::sessionFor(const SchematicPtr& s) {
    auto found = sessions.sessions.find(s->id);
    if (found != sessions.sessions.end()) return found->second;
    // A schematic's first visit: both memories start from its initial montage.
    vntl::SchematicSession fresh;
    fresh.memories[0] = fresh.memories[1] = vntl::initialMontage(*s);
    return sessions.sessions.emplace(s->id, std::move(fresh)).first->second;
}

vntl::UndoHistory& VantrelProcessor::historyForCurrent() {
    return histories[schematic->id][static_cast<size_t>(currentMemory)];
}

void VantrelProcessor::applyMontage(const vntl::Montage& m) {
    SchematicPtr s;
    {
        const juce::ScopedLock held(lock);
        s = schematic;
        // The generation first when the circuit changes: the knobs and gain
        // set below belong to the circuit built at the end and wait for it
        // (publishParameters). The circuit playing takes them as they come.
        if (!sameSimulatedCircuit(*s, currentSetup(), m.setup)) ++editGeneration;
        setup = m.setup;
        storedSettings = m.storedSettings;
        memoryGain = m.gain;
    }
    for (int k = 0; k < vntl::knobSlotCount; ++k)
        setParameterPlain(knobParameterId(k), s->controlForKnobSlot(k) >= 0
                                                  ? static_cast<float>(m.setup.knobs[static_cast<size_t>(k)])
                                                  : 0.0f);
    for (int k = 0; k < vntl::switchSlotCount; ++k)
        setParameterPlain(switchParameterId(k), s->controlForSwitchSlot(k) >= 0
                                                    ? static_cast<float>(m.setup.switches[static_cast<size_t>(k)])
                                                    : 1.0f);
    setParameterPlain("gain", static_cast<float>(m.gain));
    for (int k = 0; k < vntl::switchSlotCount; ++k)
        lastSwitchPositions[static_cast<size_t>(k)].store(static_cast<int>(std::nearbyint(liveValue(6 + k))));
    if (editGeneration.load() != appliedGeneration.load()) rebuildModel();
    publishParameters();
}

void VantrelProcessor::switchSchematic(const SchematicPtr& s) {
    ++editGeneration;  // another schematic is another circuit, whatever its Setup
    vntl::Montage montage;
    {
        // The schematic, its Setup and its session change together: nobody
        // may see one schematic with another's Setup.
        const juce::ScopedLock held(lock);
        auto& session = sessionFor(s);
        currentMemory = std::clamp(session.activeMemory, 0, 1);
        montage = session.memories[static_cast<size_t>(currentMemory)];
        sessions.current = s->id;
        schematic = s;
        setup = montage.setup;
        storedSettings = montage.storedSettings;
    }
    refreshParameterNames();
    applyMontage(montage);
}

void VantrelProcessor::selectSchematic(const std::string& id) {
    const auto s = findBuiltinSchematic(id);
    if (s == nullptr) return;
    {
        const juce::ScopedLock held(lock);
        if (s == schematic) return;
        auditionActive = false;
        auto& session = sessionFor(schematic);
        session.memories[static_cast<size_t>(currentMemory)] = currentMontage();
        session.activeMemory = currentMemory;
    }
    switchSchematic(s);
}

void VantrelProcessor::selectMemory(int memory) {
    memory = std::clamp(memory, 0, 1);
    vntl::Montage montage;
    {
        const juce::ScopedLock held(lock);
        auditionActive = false;
        if (memory == currentMemory) return;
        auto& session = sessionFor(schematic);
        session.memories[static_cast<size_t>(currentMemory)] = currentMontage();
        currentMemory = memory;
        session.activeMemory = memory;
        montage = session.memories[static_cast<size_t>(memory)];
    }
    applyMontage(montage);
}

void VantrelProcessor::copyMemory(int from, int to) {
    from = std::clamp(from, 0, 1);
    to = std::clamp(to, 0, 1);
    if (from == to) return;
    vntl::Montage montage;
    bool targetIsCurrent;
    {
        const juce::ScopedLock held(lock);
        auto& session = sessionFor(schematic);
        session.memories[static_cast<size_t>(currentMemory)] = currentMontage();
        session.memories[static_cast<size_t>(to)] = session.memories[static_cast<size_t>(from)];
        auto& history = histories[schematic->id][static_cast<size_t>(to)];
        history.undoStack.clear();
        history.redoStack.clear();
        montage = session.memories[static_cast<size_t>(to)];
        targetIsCurrent = to == currentMemory;
    }
    if (targetIsCurrent) applyMontage(montage);  // a new model only for another circuit
}

void VantrelProcessor::compensateGain() {
    const auto s = currentSetup();
    const auto current = currentSchematic();
    const double gain = vntl::compensationGain(*current, s);
    {
        const juce::ScopedLock held(lock);
        memoryGain = gain;
    }
    setParameterPlain("gain", static_cast<float>(gain));
}

void VantrelProcessor::setSeriesChoice(const vntl::SeriesChoice& choice) {
    {
        const juce::ScopedLock held(lock);
        if (choice == seriesChoice) return;
        const auto before = std::exchange(seriesChoice, choice);
        // The series change the circuit in series mode only, and only where
        // they put a value on another step (not a kind the schematic lacks).
        const auto snapsOtherwise = [&](const vntl::Setup& s) {
            return s.seriesMode && !vntl::sameCircuit(vntl::effectiveSetup(*schematic, s, before),
                                                      vntl::effectiveSetup(*schematic, s, choice));
        };
        if (!snapsOtherwise(setup) && !(auditionActive && snapsOtherwise(auditionSetup))) return;
    }
    ++editGeneration;
    rebuildModel();
}

juce::File VantrelProcessor::projectsFolder() {
    return juce::File::getSpecialLocation(juce::File::userDocumentsDirectory)
        .getChildFile("Studio Corvath")
        .getChildFile("Vantrel");
}

vntl::TitleBlock VantrelProcessor::currentTitleBlock() const {
    const juce::ScopedLock held(lock);
    const auto found = sessions.sessions.find(schematic->id);
    return found != sessions.sessions.end() ? found->second.titleBlock : vntl::TitleBlock{};
}

void VantrelProcessor::storeTitleBlock(const vntl::TitleBlock& block) {
    const juce::ScopedLock held(lock);
    sessionFor(schematic).titleBlock = block;
}

void VantrelProcessor::setTitleBlockField(int field, const std::string& text) {
    if (field < 0 || field > 7) return;
    auto block = currentTitleBlock();
    std::string* fields[] = {&block.title, &block.description, &block.author,  &block.company,
                             &block.site,  &block.revision,    &block.created, &block.revised};
    if (*fields[field] == text) return;
    *fields[field] = text;
    storeTitleBlock(block);
}

void VantrelProcessor::prefillTitleBlock(const std::string& author, const std::string& company,
                                         const std::string& site) {
    auto block = currentTitleBlock();
    if (block.prefilled) return;
    if (author.empty() && company.empty() && site.empty()) return;
    if (block.author.empty()) block.author = author;
    if (block.company.empty()) block.company = company;
    if (block.site.empty()) block.site = site;
    block.prefilled = true;
    storeTitleBlock(block);
}

juce::String VantrelProcessor::currentProjectPath() const {
    const juce::ScopedLock held(lock);
    const auto found = projectPaths.find(schematic->id);
    return found != projectPaths.end() ? found->second[static_cast<size_t>(currentMemory)] : juce::String();
}
