// How the editor follows the processor: on every tick and after every action
// it builds short text signatures of the processor's state, compares them
// with those it last applied and redoes only what changed. Every read of the
// processor is a copy taken under its lock. Message thread only.

#include "ui/editor/VantrelEditor.h"

#include "engine/model/edit_operations.h"
#include "engine/model/schematic_translation.h"
#include "engine/simulation/frequency_response.h"
#include "text/TextCatalog.h"
#include "ui/look/Fonts.h"
#include "ui/look/FrameworkTexts.h"
#include "ui/look/Palette.h"

#include <charconv>
#include <cstdint>
#include <string>

namespace {

// Builds a signature. Numbers are written exactly and whatever the locale:
// the shortest text that reads back to the same double.
class Signature {
public:
    Signature& add(const char* text) {
        buffer += text;
        return *this;
    }
    Signature& add(const juce::String& text) {
        buffer += text.toRawUTF8();
        return *this;
    }
    Signature& add(int value) { return addNumber(value); }
    Signature& add(double value) { return addNumber(value); }
    Signature& add(const void* pointer) {
        char digits[2 * sizeof(std::uintptr_t) + 1];
        const auto end = std::to_chars(digits, digits + sizeof(digits), reinterpret_cast<std::uintptr_t>(pointer), 16);
        buffer.append(digits, end.ptr);
        return *this;
    }

    juce::String text() const { return juce::String::fromUTF8(buffer.data(), static_cast<int>(buffer.size())); }

private:
    template <typename Number>
    Signature& addNumber(Number value) {
        char digits[32];
        const auto end = std::to_chars(digits, digits + sizeof(digits), value);
        buffer.append(digits, end.ptr);
        return *this;
    }

    std::string buffer;
};

// The settings' three series numbers, one after the other.
Signature& addSeries(Signature& s, const ui::Prefs& prefs) {
    return s.add(prefs.resistors).add(prefs.capacitors).add(prefs.inductors);
}

juce::String controlsSignatureOf(const std::vector<SectionInfo>& sections) {
    Signature s;
    for (const auto& section : sections) {
        s.add(section.name).add("|");
        for (const auto& control : section.controls) {
            s.add(control.control).add(":");
            for (const int position : control.positions) s.add(position).add(",");
            s.add(control.link).add(";");
        }
    }
    return s.text();
}

}  // namespace

void VantrelEditor::refreshFromProcessor() {
    closeBubblesOnOutdatedState();  // before a preview of an outdated Setup is shown
    const int memory = juce::jlimit(0, 1, processor.currentMemory);
    if (!showsProcessorState()) {
        // A snapshot's name or a gain typed for what the views showed has
        // nowhere to go once the host has switched memory or schematic; the
        // user's own switches commit them first.
        storedView.finishRename(false);
        topBar.finishGainEntry(false);
    }
    if (memory != seenMemory) {
        currentMemorySlot = memory;
        applyLanguageAndPalette();  // memory B has its own accent colours; notes the memory seen
    }
    if (TextCatalog::instance().revision != seenRevision || currentPaletteIndex.load() != seenPalette)
        applyLanguageAndPalette();

    rebuildControls();

    const auto live = processor.currentSetup();
    const auto schematic = processor.currentSchematic();
    const int generation = processor.editGeneration.load();
    shownSchematicId = schematic->id;
    shownMemory = memory;

    // Switch positions and link states, as the host parameters and the Setup
    // hold them; a section repaints only when one of them changed.
    for (auto* section : sections) section->showState(*schematic, live);

    updateCurve(live);

    // The frequencies of the switch positions, computed by the worker.
    Signature frequencies;
    frequencies.add(static_cast<const void*>(schematic.get())).add("|").add(generation).add("|");
    for (const auto& control : schematic->controls)
        if (control.isSwitch) frequencies.add(vntl::effectiveSwitchPosition(*schematic, live, control.slot)).add(",");
    addSeries(frequencies.add("|"), prefs).add("|").add(previewSetup ? previewCounter : -1);
    if (auto signature = frequencies.text(); signature != frequencySignature) {
        frequencySignature = std::move(signature);
        ++requestCounter;
        vntl::Setup simulated = live;
        if (previewSetup) vntl::copyCircuitEdits(*previewSetup, simulated);
        frequencyWorker.post(schematic, vntl::effectiveSetup(*schematic, simulated, copySeriesChoice()),
                             requestCounter);
    }
    if (const auto result = frequencyWorker.takeResult(); result && result->id == requestCounter)
        for (auto* section : sections) section->showFrequencies(*schematic, result->frequencies);

    // The drawing's zoom and pan as the session keeps them, once per schematic.
    if (schematic.get() != viewStateSchematic) {
        viewStateSchematic = schematic.get();
        vntl::SchematicView view;  // fit, for a schematic without a session yet
        {
            const juce::ScopedLock held(processor.lock);
            const auto found = processor.sessions.sessions.find(schematic->id);
            if (found != processor.sessions.sessions.end()) view = found->second.view;
        }
        schematicView.view = view;
        schematicView.repaint();
    }

    bool canUndo = false, canRedo = false;
    {
        const juce::ScopedLock held(processor.lock);
        const auto found = processor.histories.find(schematic->id);
        if (found != processor.histories.end()) {
            const auto& history = found->second[static_cast<size_t>(memory)];
            canUndo = !history.undoStack.empty();
            canRedo = !history.redoStack.empty();
        }
    }
    if (canUndo != schematicView.canUndo || canRedo != schematicView.canRedo) {
        schematicView.canUndo = canUndo;
        schematicView.canRedo = canRedo;
        schematicView.repaint();
    }

    storedView.setRows(copyStoredSettings());

    const auto series = prefs.seriesChoice();
    if (series.resistors != schematicView.resistorSeries || series.capacitors != schematicView.capacitorSeries ||
        series.inductors != schematicView.inductorSeries) {
        schematicView.resistorSeries = series.resistors;
        schematicView.capacitorSeries = series.capacitors;
        schematicView.inductorSeries = series.inductors;
        if (schematicView.schematic != nullptr) {
            schematicView.rebuildDrawing();
            schematicView.repaint();
        }
    }

    // Each keystroke in the preferences applies the settings; the title block
    // is filled once only, so it waits for the whole text: "A" would stay.
    if (!preferencesView.typingUserField()) prefillTitleBlock();
    const auto titleBlock = processor.currentTitleBlock();
    const juce::String producer(VantrelProcessor::producerText);
    if (!(titleBlock == schematicView.titleBlock) || producer != schematicView.producer) {
        schematicView.titleBlock = titleBlock;
        schematicView.producer = producer;
        if (schematicView.schematic != nullptr) {
            schematicView.rebuildDrawing();
            schematicView.updateHoverText();
            schematicView.repaint();
        }
    }

    // The drawing is kept up to date only while it shows; the first pass
    // after the panel opens catches up.
    if (prefs.showSchematic) {
        Signature drawing;
        drawing.add(static_cast<const void*>(schematic.get())).add("|").add(generation).add("|");
        for (const int position : live.switches) drawing.add(position).add(",");
        auto signature = drawing.text();
        const bool otherSchematic = schematicView.schematic != schematic.get();
        if (otherSchematic || signature != schematicView.modelKey) {
            drawingSchematic = schematic;
            schematicView.schematic = schematic.get();
            schematicView.setup = live;
            schematicView.modelKey = std::move(signature);
            schematicView.rebuildDrawing();
            if (otherSchematic) {
                schematicView.hoveredZone = -1;
                schematicView.hoverText.clear();
            }
            schematicView.updateHoverText();
            schematicView.repaint();
        }
    }

    // Only the zones of the bar whose state changed: an idle pass paints nothing.
    topBar.showState(schematic.get(), live.source, live.load, memory);
}

bool VantrelEditor::showsProcessorState() const {
    const juce::ScopedLock held(processor.lock);
    return processor.schematic->id == shownSchematicId && processor.currentMemory == shownMemory;
}

bool VantrelEditor::actionMeetsShownState() {
    if (showsProcessorState()) return true;
    refreshFromProcessor();
    return false;
}

void VantrelEditor::applyLanguageAndPalette() {
    auto& catalog = TextCatalog::instance();
    seenRevision = catalog.revision;
    seenPalette = currentPaletteIndex.load();
    seenMemory = currentMemorySlot.load();
    lookAndFeel.applyPalette();
    applyFrameworkTexts();

    // The processor's schematics follow the language: each language is
    // translated once and kept, so switching back and forth costs nothing.
    const juce::String code = catalog.current;
    juce::String libraryLanguage;
    SchematicLibrary translated, original;
    {
        const juce::ScopedLock held(processor.lock);
        libraryLanguage = processor.libraryLanguage;
        if (const auto found = processor.translatedLibraries.find(code); found != processor.translatedLibraries.end())
            translated = found->second;
        original = processor.originalLibrary;
    }
    if (code != libraryLanguage) {
        if (translated.empty()) {
            for (const auto& schematic : original) {
                if (code == "fr" || schematic->translations.empty())
                    translated.push_back(schematic);
                else
                    translated.push_back(std::make_shared<const vntl::Schematic>(
                        vntl::localiseSchematic(*schematic, code.toStdString())));
            }
        }
        const juce::ScopedLock held(processor.lock);
        processor.translatedLibraries[code] = translated;
        processor.library = translated;
        for (const auto& schematic : translated)
            if (schematic->id == processor.schematic->id) processor.schematic = schematic;
        processor.libraryLanguage = code;
    }
    processor.refreshParameterNames();

    if (!constructing) rebuildControls();

    curveSignature.clear();
    schematicView.modelKey.clear();
    if (schematicView.schematic != nullptr) {
        schematicView.rebuildDrawing();
        schematicView.updateHoverText();
    }
    schematicView.repaint();

    layoutChildren();
    content.repaint();
    if (resizeGrip != nullptr) resizeGrip->repaint();
    repaint();
}

void VantrelEditor::rebuildControls() {
    const auto schematic = processor.currentSchematic();
    auto list = buildSectionList(*schematic, processor.copySetup());
    auto signature = controlsSignatureOf(list);
    if (schematic == controlsSchematic && signature == controlsSignature) return;

    controlsSchematic = schematic;
    controlsSignature = std::move(signature);
    sectionList = std::move(list);
    sections.clear();

    // Sections go below the panels, bubbles and overlays, whatever was
    // opened before they were rebuilt.
    const int zOrder = content.getIndexOfChildComponent(&curveView);
    for (const auto& info : sectionList) {
        auto* section = sections.add(ui::makeSectionView(processor, *schematic, info).release());
        content.addChildComponent(section, zOrder);
    }

    curveSignature.clear();
    frequencySignature.clear();
    layoutChildren();
}

void VantrelEditor::updateCurve(const vntl::Setup& live) {
    if (!prefs.showResponse) return;

    const auto schematic = processor.currentSchematic();
    const auto* gainValue = processor.parameterValues[11];
    const double gainDb = gainValue != nullptr ? static_cast<double>(gainValue->load()) : 0.0;

    Signature signature;
    signature.add(static_cast<const void*>(schematic.get())).add("|").add(processor.editGeneration.load()).add("|");
    signature.add(gainDb).add("|").add(curveView.layers.reference ? 1 : 0).add("|");
    for (const double rotation : live.knobs) signature.add(rotation).add(",");
    for (const int position : live.switches) signature.add(position).add(",");
    signature.add("|").add(previewSetup ? previewCounter : -1).add("|");
    auto text = addSeries(signature, prefs).text();
    if (text == curveSignature) return;
    curveSignature = std::move(text);

    vntl::Setup shown = live;
    if (previewSetup) vntl::copyCircuitEdits(*previewSetup, shown);
    const auto series = copySeriesChoice();
    const auto& grid = vntl::responseGrid();
    // The magnitudes of a Setup with the gain added; empty when refused.
    const auto levels = [&](const vntl::Setup& setup) {
        auto curve = vntl::responseCurve(*schematic, vntl::effectiveSetup(*schematic, setup, series), grid);
        if (!curve.ok) curve.magnitudeDb.clear();
        for (auto& level : curve.magnitudeDb) level += gainDb;
        return curve;
    };

    auto main = levels(shown);
    std::vector<double> other, reference;
    bool otherIsExact = curveView.otherIsExact;
    if (main.ok && vntl::hasOffSeriesValues(*schematic, shown, series)) {
        vntl::Setup flipped = shown;
        flipped.seriesMode = !flipped.seriesMode;
        if (auto curve = levels(flipped); curve.ok && curve.magnitudeDb.size() == main.magnitudeDb.size()) {
            other = std::move(curve.magnitudeDb);
            otherIsExact = shown.seriesMode;
        }
    }
    if (main.ok && curveView.layers.reference) {
        // The schematic's own values at the same control settings and terminations.
        auto original = vntl::defaultSetup(*schematic);
        original.knobs = shown.knobs;
        original.switches = shown.switches;
        original.linkStates = shown.linkStates;
        original.source = shown.source;
        original.load = shown.load;
        original.seriesMode = shown.seriesMode;
        if (auto curve = levels(original); curve.ok && curve.magnitudeDb.size() == main.magnitudeDb.size())
            reference = std::move(curve.magnitudeDb);
    }

    curveView.curveValid = main.ok;
    curveView.frequencies = main.ok ? std::move(main.frequencies) : std::vector<double>{};
    curveView.magnitudes = std::move(main.magnitudeDb);
    curveView.phases = main.ok ? std::move(main.phaseDeg) : std::vector<double>{};
    curveView.otherValid = !other.empty();
    curveView.otherMagnitudes = std::move(other);
    curveView.otherIsExact = otherIsExact;
    curveView.referenceValid = !reference.empty();
    curveView.referenceMagnitudes = std::move(reference);
    curveView.repaint();
}
