#pragma once

// Small analyses on the continuous model of a schematic with its edit state.

#include "engine/schematic.h"
#include "engine/setup.h"

namespace vntl {

// The output gain in dB (-24..+48) that makes up for the network's insertion
// loss at 1 kHz with every knob at its default rotation; 0 when the model
// cannot be built.
double compensationGain(const Schematic& schematic, const Setup& setup);

}  // namespace vntl
