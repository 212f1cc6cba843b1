/*
 * Computes pot resistances from knob rotations: each track's taper gives a fraction of its
 * resistance, and the branch adds these to its fixed part.
 */
#include "engine/simulation/pot_branch.h"

#include <algorithm>

namespace vntl {

namespace {

double log10ALaw(double x) {
    // Two straight segments meeting at 10 % of the track at mid rotation.
    return x <= 0.5 ? 0.2 * x : 0.1 + 1.8 * (x - 0.5);
}

}  // namespace

double taperLaw(Taper taper, double x) noexcept {
    if (!(x > 0.0)) x = 0.0;  // NaN too
    if (x > 1.0) x = 1.0;
    switch (taper) {
        case Taper::Lin:
            return x;
        case Taper::RevLog10A:
            // The A curve turned end for end: at x = 0.75 it reads the law at 0.25, which is 0.05,
            // and returns 0.95.
            return 1.0 - log10ALaw(1.0 - x);
        case Taper::Log10A:
            break;
    }
    return log10ALaw(x);
}

double branchResistance(const PotBranch& branch, const std::array<double, knobSlotCount>& knobs) noexcept {
    double r = branch.fixedResistance;
    // Bounds the loop to the fixed array of tracks.
    const int count = std::clamp(branch.trackCount, 0, maxTracksPerBranch);
    for (int t = 0; t < count; ++t) {
        const PotTrack& track = branch.tracks[static_cast<size_t>(t)];
        const bool validSlot = track.knobSlot >= 0 && track.knobSlot < knobSlotCount;
        // A slot out of range reads as rotation 0.
        const double law = taperLaw(track.taper, validSlot ? knobs[static_cast<size_t>(track.knobSlot)] : 0.0);
        const double part = (track.reversed ? 1.0 - law : law) * track.resistance;
        r += part > 1.0 ? part : 1.0;  // a NaN product counts as 1 ohm too
    }
    return r;
}

}  // namespace vntl
