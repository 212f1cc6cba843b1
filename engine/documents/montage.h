#pragma once

// What one memory (A or B) of a schematic holds, its named snapshots of the
// controls, and the montage document: the setup document with the knob
// rotations, switch positions, gain and snapshots added.

#include "engine/model/schematic.h"
#include "engine/model/setup.h"

#include <nlohmann/json_fwd.hpp>

#include <array>
#include <string>
#include <vector>

namespace vntl {

// One named snapshot of the controls; recalling it moves only knobs, switches and gain.
struct StoredSetting {
    std::string name;                             // may be empty
    std::array<double, knobSlotCount> knobs{};    // rotation 0..1 by knob slot
    std::array<int, switchSlotCount> switches{};  // position 1..N by switch slot
    double gain = 0.0;                            // dB
};

struct Montage {
    Setup setup;        // circuit edits with the knob rotations and switch positions
    double gain = 0.0;  // output gain, dB, -24..+48
    std::vector<StoredSetting> storedSettings;
};

// A snapshot of every slot of the montage's knobs and switches, and its gain.
StoredSetting makeStoredSetting(const Montage& montage, const std::string& name);

// A memory never edited: the default Setup, its compensation gain, no snapshots.
Montage initialMontage(const Schematic& schematic);

nlohmann::json writeMontage(const Schematic& schematic, const Montage& montage);
std::string writeMontageText(const Schematic& schematic, const Montage& montage);

// On success `out` is replaced as a whole and `message` holds what the setup
// reader tells of parts it reset, or nothing; on refusal `out` is untouched
// and `message` holds the reason. Never throw.
bool readMontage(const Schematic& schematic, const std::string& text, Montage& out, std::string& message);
bool readMontageJson(const Schematic& schematic, const nlohmann::json& document, Montage& out, std::string& message);

// Reads "knobs", "switches" and "gain" of one object into the slots of the
// schematic's controls; what is absent or unusable stays as it was.
void readPositions(const Schematic& schematic, const nlohmann::json& object, std::array<double, knobSlotCount>& knobs,
                   std::array<int, switchSlotCount>& switches, double& gain);

}  // namespace vntl
