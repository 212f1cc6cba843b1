#pragma once

// Small analyses on the continuous model of a schematic with its edit state:
// which controls can change the sound, and the output gain that makes up for
// the network's insertion loss. Pure functions that allocate; they take no
// lock and run on the message thread or the editor's frequency worker.

#include "engine/model/schematic.h"
#include "engine/model/setup.h"

#include <vector>

namespace vntl {

// Levels in dB at 20 x 1000^(i/30) Hz, i = 0..30 (20 Hz to 20 kHz, ten per
// decade), a magnitude below 1e-15 or not a number counting as 1e-15;
// empty when the circuit is refused or singular.
std::vector<double> coarseResponse(const Schematic& schematic, const Setup& setup);

// One flag per control, in control order: whether operating it can change the
// sound in this edit state. A knob is effective when turning it changes the
// coarse response by more than 0.01 dB with the other knobs at some
// combination of their extremes; a switch when one of its enabled positions
// wires its contact to a part in service. All true when the circuit is refused.
std::vector<bool> effectiveControls(const Schematic& schematic, const Setup& setup);

// The output gain in dB (-24..+48) that makes up for the network's insertion
// loss at 1 kHz with every knob at its default rotation; 0 when the model
// cannot be built, 48 when the network passes nothing measurable there.
double compensationGain(const Schematic& schematic, const Setup& setup);

}  // namespace vntl
