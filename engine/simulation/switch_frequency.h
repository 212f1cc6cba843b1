#pragma once

// The frequency of each switch position, measured on the simulated circuit
// as the switch control's frequency definition says: the peak or dip of an
// effect, where it falls to 3 dB or to half its size, or a geometric mean of
// such measures. The effect is the level difference between the circuit with
// the definition's knob settings and the same circuit at default rotations.
//
// Pure functions, allocating: the editor's frequency worker and the dossier
// on the message thread call them concurrently.

#include "engine/model/schematic.h"
#include "engine/model/setup.h"
#include "engine/simulation/state_space.h"

#include <vector>

namespace vntl {

// What every measure of one switch position shares.
struct FrequencyContext {
    const Schematic& schematic;
    Setup base;          // knobs at their defaults, the switch at the position asked for
    SimModel reference;  // the base Setup's model; ok
};

// Frequency in Hz of position 1..N of the switch control on the slot; 0 when
// there is none to show (no control or definition, position out of range,
// a circuit that cannot be simulated, an effect too small or never crossing).
double switchPositionFrequency(const Schematic& schematic, const Setup& setup, int switchSlot, int position);

// One definition measured in the context; 0 when not found.
double evaluateFrequencyDef(const FrequencyContext& context, const FrequencyDef& definition);

// Level of `measured` minus level of `reference` at the frequency, in dB,
// each level as in levelDb (a zero magnitude counting as -400 dB).
double levelDifferenceAt(const StateSpace& measured, const StateSpace& reference, double frequencyHz);

// 516 frequencies 0.5 x (4e8)^(i/515) Hz: 0.5 Hz to 200 MHz, evenly spaced on a log axis.
std::vector<double> makeSearchGrid();

}  // namespace vntl
