// The edit pipeline: an edit runs on a copy under the processor lock; a real
// change is recorded for undo, installed, and rebuilt at once when the
// simulated circuit changed.

#include "plugin/Edits.h"

#include "engine/drawing/renumbering.h"
#include "engine/model/edit_operations.h"

#include <cmath>

namespace edits {

namespace {

// Only the source has an upper limit and only the load a positive lower one: sourceLoadEdit turns
// a source of 25000 into 10000 and a load of 300 into 500.
constexpr double maxSourceOhms = 10000.0;
constexpr double minLoadOhms = 500.0;

// The sign is tested before the cast, so a negative index never reaches the unsigned comparison.
// An empty list has no valid index.
bool validIndex(int index, size_t size) {
    return index >= 0 && static_cast<size_t>(index) < size;
}

}  // namespace

// Claims a change even if the link already had this state; applySetupEdit compares the copy with
// the current Setup and drops an edit that altered nothing.
SetupEdit linkEdit(int link, bool linked) {
    return [=](const vntl::Schematic& s, vntl::Setup& setup) {
        vntl::setLinkState(s, setup, link, linked);
        return true;
    };
}

SetupEdit renumberEdit() {
    return [](const vntl::Schematic& s, vntl::Setup& setup) { return vntl::applyReferences(s, setup); };
}

// The capture copies the choice, so the edit may outlive the caller's object.
SetupEdit adoptSeriesEdit(const vntl::SeriesChoice& choice) {
    return [=](const vntl::Schematic& s, vntl::Setup& setup) { return vntl::adoptSeriesValues(s, setup, choice); };
}

SetupEdit seriesModeEdit(bool seriesMode) {
    return [=](const vntl::Schematic&, vntl::Setup& setup) {
        setup.seriesMode = seriesMode;
        return true;
    };
}

SetupEdit revertAllEdit() {
    return [](const vntl::Schematic& s, vntl::Setup& setup) {
        vntl::resetCircuit(s, setup);
        return true;
    };
}

SetupEdit revertOneEdit(int component) {
    return [=](const vntl::Schematic& s, vntl::Setup& setup) {
        vntl::resetComponent(s, setup, component);
        return true;
    };
}

SetupEdit valueEdit(int component, double value, vntl::Taper taper, double dcr) {
    return [=](const vntl::Schematic& s, vntl::Setup& setup) {
        return vntl::setComponentValue(s, setup, component, value, taper, dcr);
    };
}

// The code is captured by reference: the caller's variable must live until the edit has run. Any
// code but 0 answers false, so the pipeline discards the copy and records no undo step.
SetupEdit positionEnableEdit(int& code, int switchSlot, int position) {
    return [&code, switchSlot, position](const vntl::Schematic& s, vntl::Setup& setup) {
        code = vntl::togglePositionEnabled(s, setup, switchSlot, position);
        return code == 0;
    };
}

SetupEdit wireEdit(int wire) {
    return [=](const vntl::Schematic& s, vntl::Setup& setup) { return vntl::toggleWireOpen(s, setup, wire); };
}

// 0 ohm is the ideal source and an infinite load is no load; a NaN, or a load
// of minus infinity, is no value at all and leaves the Setup as it was.
SetupEdit sourceLoadEdit(double sourceOhms, double loadOhms) {
    return [=](const vntl::Schematic&, vntl::Setup& setup) {
        // This test has to precede the limits: isinf below is also true for minus infinity and
        // would let it through as a load.
        if (std::isnan(sourceOhms) || std::isnan(loadOhms) || loadOhms == -HUGE_VAL) return false;
        setup.source = std::clamp(sourceOhms, 0.0, maxSourceOhms);
        setup.load = std::isinf(loadOhms) || loadOhms > minLoadOhms ? loadOhms : minLoadOhms;
        return true;
    };
}

// The target index counts in the finished list. With A, B, C, D, moving 0 to 2 first leaves B, C,
// D and then gives B, C, A, D; moving to the last index inserts at the end.
StoredSettingsEdit moveStoredEdit(int from, int to) {
    return [=](std::vector<vntl::StoredSetting>& list) {
        if (!validIndex(from, list.size()) || !validIndex(to, list.size()) || from == to) return false;
        auto entry = std::move(list[static_cast<size_t>(from)]);
        list.erase(list.begin() + from);
        list.insert(list.begin() + to, std::move(entry));
        return true;
    };
}

StoredSettingsEdit deleteStoredEdit(int index) {
    return [=](std::vector<vntl::StoredSetting>& list) {
        if (!validIndex(index, list.size())) return false;
        list.erase(list.begin() + index);
        return true;
    };
}

StoredSettingsEdit updateStoredEdit(int index, const vntl::Montage& montage) {
    return [=](std::vector<vntl::StoredSetting>& list) {
        if (!validIndex(index, list.size())) return false;
        auto& entry = list[static_cast<size_t>(index)];
        // The montage is taken anew while the entry keeps its place and its name.
        entry = vntl::makeStoredSetting(montage, entry.name);
        return true;
    };
}

StoredSettingsEdit renameStoredEdit(int index, const std::string& name) {
    return [=](std::vector<vntl::StoredSetting>& list) {
        // An unchanged name must answer false here, because applyStoredSettingsEdit makes no
        // comparison of its own and would record an empty undo step.
        if (!validIndex(index, list.size()) || list[static_cast<size_t>(index)].name == name) return false;
        list[static_cast<size_t>(index)].name = name;
        return true;
    };
}

StoredSettingsEdit appendStoredEdit(const vntl::StoredSetting& setting, int& index) {
    // The setting is copied into the edit, but the index is a reference that must stay valid until
    // the edit runs. The first entry of an empty list gets 0.
    return [setting, &index](std::vector<vntl::StoredSetting>& list) {
        list.push_back(setting);
        index = static_cast<int>(list.size()) - 1;
        return true;
    };
}

}  // namespace edits

bool VantrelProcessor::applySetupEdit(const SetupEdit& edit) {
    bool circuitUnchanged;
    {
        const juce::ScopedLock held(lock);
        auto copy = setup;
        if (!edit(*schematic, copy) || vntl::sameEdits(copy, setup)) return false;
        // Recorded before the Setup is replaced, since undo needs the state from before the edit.
        // Recording also empties the redo stack.
        historyForCurrent().record(setup, storedSettings);
        // Compared before the move below, which leaves the copy without dependable contents.
        circuitUnchanged = vntl::sameCircuit(copy, setup);
        setup = std::move(copy);
    }
    if (circuitUnchanged) {
        advanceWithoutRebuild();  // only references changed: nothing to build
    } else {
        // Advanced before the rebuild: while it differs from the applied generation,
        // publishParameters sends NaN for knobs and gain, so the playing circuit keeps its own.
        ++editGeneration;
        rebuildModel();
    }
    return true;
}

// Snapshots are no circuit: neither the generation nor the model moves.
bool VantrelProcessor::applyStoredSettingsEdit(const StoredSettingsEdit& edit) {
    const juce::ScopedLock held(lock);
    auto copy = storedSettings;
    // The edit's answer alone decides here; on false the copy is dropped and the history stays
    // untouched.
    if (!edit(copy)) return false;
    historyForCurrent().record(setup, storedSettings);
    storedSettings = std::move(copy);
    return true;
}

bool VantrelProcessor::stepHistory(bool forward) {
    bool edited, circuitChanged;
    {
        const juce::ScopedLock held(lock);
        // The history writes into the Setup in place, so the earlier state is kept for the two
        // comparisons. Knob rotations and switch positions are not restored by a step.
        const auto before = setup;
        auto& history = historyForCurrent();
        if (!(forward ? history.redo(setup, storedSettings) : history.undo(setup, storedSettings))) return false;
        edited = !vntl::sameEdits(before, setup);
        circuitChanged = !vntl::sameCircuit(before, setup);
    }
    // A step over a snapshot edit leaves the Setup as it is.
    if (circuitChanged) {
        ++editGeneration;
        rebuildModel();
    } else if (edited) {
        advanceWithoutRebuild();
    }
    return true;
}

bool VantrelProcessor::undo() {
    return stepHistory(false);
}

bool VantrelProcessor::redo() {
    return stepHistory(true);
}

void VantrelProcessor::setSourceLoad(double sourceOhms, double loadOhms) {
    applySetupEdit(edits::sourceLoadEdit(sourceOhms, loadOhms));
}
