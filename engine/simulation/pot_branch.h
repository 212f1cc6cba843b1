#pragma once

// Potentiometer tracks and the branches they form in a compiled network. The
// compiled network keeps pots out of its fixed conductance matrix so that a
// knob movement only re-evaluates these branches, never recompiles.

#include "engine/model/schematic.h"
#include "engine/model/setup.h"

#include <array>

namespace vntl {

constexpr int maxTracksPerBranch = 8;

struct PotTrack {
    int knobSlot = 0;  // 0..5
    Taper taper = Taper::Lin;
    double resistance = 0.0;  // the pot's whole track, ohm
    bool reversed = false;    // false: first end to wiper; true: wiper to second end
};

struct PotBranch {
    int portA = -1;  // -1 = ground
    int portB = -1;
    double fixedResistance = 0.0;  // ohm, plain resistors in series with the tracks
    int trackCount = 0;
    std::array<PotTrack, maxTracksPerBranch> tracks{};
};

// Fraction of the track between the first end and the wiper at rotation x
// (limited to 0..1; NaN counts as 0). Real-time safe.
double taperLaw(Taper taper, double x) noexcept;

// Resistance of the branch at the knob rotations (by knob slot), ohm. Each
// track counts at least 1 ohm so a branch never shorts. Real-time safe.
double branchResistance(const PotBranch& branch, const std::array<double, knobSlotCount>& knobs) noexcept;

}  // namespace vntl
