/*
 * Converts a montage to JSON and back. Writing starts from the setup document and lays the control
 * positions, gain and snapshots over it; reading starts from an initial montage and lays over it
 * whatever the document holds, so a missing entry keeps its starting value. Both directions walk
 * the schematic's controls and find each value by the control's parameter name, so names the
 * schematic does not know are ignored. Reading fills a local montage and hands it over only once
 * everything has succeeded.
 */
#include "engine/documents/montage.h"

#include "engine/simulation/control_effect.h"
#include "engine/documents/document_json.h"
#include "engine/documents/setup_document.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace vntl {

using nlohmann::json;

namespace {

const char* const unreadableMessage = "montage illisible";

// The range of the output gain parameter.
constexpr double minGainDb = -24.0;
constexpr double maxGainDb = 48.0;

// Slots index fixed-size arrays, so a control's slot is tested before each access; a control whose
// slot is out of range is skipped, both in writing and in reading.
bool validKnobSlot(int slot) {
    return slot >= 0 && slot < knobSlotCount;
}
bool validSwitchSlot(int slot) {
    return slot >= 0 && slot < switchSlotCount;
}

// A JSON number as a position 1..count. Huge or fractional numbers are
// brought into range before any conversion to int, so that no document can
// reach an undefined conversion.
int clampedPosition(const json& number, int count) {
    // A count of 0 or less would put the upper bound below the lower one, which std::clamp does
    // not allow; with at least 1, position 1 is what remains.
    const std::int64_t top = std::max(count, 1);
    // Tested before the signed case because is_number_integer() is true for unsigned numbers too:
    // a value above the signed 64-bit range, read as signed, could turn negative and land on 1
    // instead of the top position.
    if (number.is_number_unsigned())
        return static_cast<int>(
            std::clamp<std::uint64_t>(number.get<std::uint64_t>(), 1, static_cast<std::uint64_t>(top)));
    if (number.is_number_integer())
        return static_cast<int>(std::clamp<std::int64_t>(number.get<std::int64_t>(), 1, top));
    // With 5 positions, 2.9 gives 2, 0.4 truncates to 0 and is raised to 1, and 1e300 is brought
    // down to 5.
    const double truncated = std::trunc(number.get<double>());
    // NaN compares false with both bounds, so std::clamp would let it through to the conversion to
    // int.
    if (std::isnan(truncated)) return 1;
    return static_cast<int>(std::clamp(truncated, 1.0, static_cast<double>(top)));
}

// The "knobs" and "switches" objects of one set of slots, by parameter name.
void writePositions(const Schematic& schematic, const std::array<double, knobSlotCount>& knobs,
                    const std::array<int, switchSlotCount>& switches, json& object) {
    json knobObject = json::object();
    json switchObject = json::object();
    for (const auto& control : schematic.controls) {
        if (control.isSwitch) {
            if (validSwitchSlot(control.slot))
                switchObject[control.parameter] = switches[static_cast<size_t>(control.slot)];
        } else if (validKnobSlot(control.slot)) {
            knobObject[control.parameter] = knobs[static_cast<size_t>(control.slot)];
        }
    }
    // Both groups are set even when they are empty, and replace any entry of the same name that
    // the object already had.
    object["knobs"] = std::move(knobObject);
    object["switches"] = std::move(switchObject);
}

}  // namespace

// Copies the arrays whole, including slots that no control of the schematic uses; those slots are
// not written to the document, so after a reload they hold the default setup's values.
StoredSetting makeStoredSetting(const Montage& montage, const std::string& name) {
    StoredSetting stored;
    stored.name = name;
    stored.knobs = montage.setup.knobs;
    stored.switches = montage.setup.switches;
    stored.gain = montage.gain;
    return stored;
}

Montage initialMontage(const Schematic& schematic) {
    Montage montage;
    montage.setup = defaultSetup(schematic);
    // The setup is filled first because the gain computation receives it.
    montage.gain = compensationGain(schematic, montage.setup);
    return montage;
}

json writeMontage(const Schematic& schematic, const Montage& montage) {
    // The setup document has to come first: the positions, gain and snapshots are added to the
    // object it returns.
    json root = writeSetupJson(schematic, montage.setup);
    writePositions(schematic, montage.setup.knobs, montage.setup.switches, root);
    root["gain"] = montage.gain;
    json snapshots = json::array();
    for (const auto& stored : montage.storedSettings) {
        json snapshot = json::object();
        snapshot["name"] = stored.name;
        writePositions(schematic, stored.knobs, stored.switches, snapshot);
        snapshot["gain"] = stored.gain;
        snapshots.push_back(std::move(snapshot));
    }
    root["storedSettings"] = std::move(snapshots);
    return root;
}

std::string writeMontageText(const Schematic& schematic, const Montage& montage) {
    return compactText(writeMontage(schematic, montage));
}

// Also serves for snapshots, so the caller decides what an absent value means by what it puts in
// the arrays and the gain beforehand.
void readPositions(const Schematic& schematic, const json& object, std::array<double, knobSlotCount>& knobs,
                   std::array<int, switchSlotCount>& switches, double& gain) {
    if (!object.is_object()) return;
    for (const auto& control : schematic.controls) {
        const auto group = object.find(control.isSwitch ? "switches" : "knobs");
        if (group == object.end() || !group->is_object()) continue;
        const auto entry = group->find(control.parameter);
        if (entry == group->end() || !entry->is_number()) continue;
        if (control.isSwitch) {
            if (validSwitchSlot(control.slot))
                switches[static_cast<size_t>(control.slot)] = clampedPosition(*entry, control.positionCount);
        } else if (validKnobSlot(control.slot)) {
            // A finite rotation out of range is pulled to the nearest end, so 1.7 reads as 1.0; a
            // non-finite one leaves the slot alone.
            const double rotation = entry->get<double>();
            if (std::isfinite(rotation)) knobs[static_cast<size_t>(control.slot)] = std::clamp(rotation, 0.0, 1.0);
        }
    }
    const auto g = object.find("gain");
    // A gain of 60 reads as 48 and one of -30 as -24.
    if (g != object.end() && g->is_number() && std::isfinite(g->get<double>()))
        gain = std::clamp(g->get<double>(), minGainDb, maxGainDb);
}

bool readMontageJson(const Schematic& schematic, const json& document, Montage& out, std::string& message) {
    try {
        if (!document.is_object()) {
            message = unreadableMessage;
            return false;
        }
        Montage montage = initialMontage(schematic);
        if (!readSetupJson(schematic, document, montage.setup, message)) return false;
        // Runs after the setup is read, so these positions win over what the setup reader left in
        // the same slots. It also settles the gain that snapshots fall back on below.
        readPositions(schematic, document, montage.setup.knobs, montage.setup.switches, montage.gain);

        const auto snapshots = document.find("storedSettings");
        if (snapshots != document.end() && snapshots->is_array()) {
            // A control missing from a snapshot takes its default position, not the montage's
            // current one, whereas a missing gain takes the montage's: with a document gain of 6,
            // a snapshot without one gets 6.
            const Setup defaults = defaultSetup(schematic);
            for (const auto& element : *snapshots) {
                // An element that is not an object is dropped, so later snapshots move up by one;
                // an empty object still makes a snapshot, with an empty name.
                if (!element.is_object()) continue;
                StoredSetting stored;
                const auto name = element.find("name");
                if (name != element.end() && name->is_string()) stored.name = name->get<std::string>();
                stored.knobs = defaults.knobs;
                stored.switches = defaults.switches;
                stored.gain = montage.gain;
                readPositions(schematic, element, stored.knobs, stored.switches, stored.gain);
                montage.storedSettings.push_back(std::move(stored));
            }
        }
        out = std::move(montage);
        return true;
    } catch (const std::exception& e) {
        message = e.what();
        return false;
    }
}

bool readMontage(const Schematic& schematic, const std::string& text, Montage& out, std::string& message) {
    try {
        // With exceptions turned off, malformed text comes back as a discarded value, which gives
        // the fixed message rather than the parser's own.
        const json document = json::parse(text, nullptr, false);
        if (document.is_discarded()) {
            message = unreadableMessage;
            return false;
        }
        return readMontageJson(schematic, document, out, message);
    } catch (const std::exception& e) {
        message = e.what();
        return false;
    }
}

}  // namespace vntl
