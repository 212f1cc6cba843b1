#pragma once

// The operations that change a Setup on the user's behalf. Each leaves the
// Setup exactly as it was when it refuses; none throws. The caller decides
// about undo and rebuilds by comparing with sameEdits / sameCircuit.

#include "engine/model/schematic.h"
#include "engine/model/series.h"
#include "engine/model/setup.h"

#include <vector>

namespace vntl {

// Sets a part's value, a potentiometer's taper and an inductor's winding
// resistance (when dcr is finite and >= 0). False, changing nothing, for a bad
// index, a switch, or a value that is not finite and positive. True when the
// edits changed (sameEdits).
bool setComponentValue(const Schematic& schematic, Setup& setup, int component, double value, Taper taper, double dcr);

// The part's value, winding resistance and taper back to the schematic's; its reference stays.
void resetComponent(const Schematic& schematic, Setup& setup, int component);

// Every circuit edit back to the schematic's; knobs, switches, source and load stay.
void resetCircuit(const Schematic& schematic, Setup& setup);

// Linking copies the leader's disabled positions to the follower; unlinking keeps both sets.
void setLinkState(const Schematic& schematic, Setup& setup, int link, bool linked);

// Position (1-based) is the only enabled one of the slot's switch.
bool isLastActivePosition(const Schematic& schematic, const Setup& setup, int switchSlot, int position);

enum TogglePositionResult : int { PositionToggled = 0, LastActivePosition = 1, InvalidPosition = 2 };

// Flips a position between enabled and disabled, on the slot and its linked
// partner together. Refuses to disable the last enabled position.
int togglePositionEnabled(const Schematic& schematic, Setup& setup, int switchSlot, int position);

// False for a bad index or a wire that cannot be opened.
bool toggleWireOpen(const Schematic& schematic, Setup& setup, int wire);

// Replaces the typed values by their series values (series mode untouched).
// True when the values changed.
bool adoptSeriesValues(const Schematic& schematic, Setup& setup, const SeriesChoice& choice);

// Some value other than a switch's lies off its kind's series.
bool hasOffSeriesValues(const Schematic& schematic, const std::vector<double>& values, const SeriesChoice& choice);
inline bool hasOffSeriesValues(const Schematic& schematic, const Setup& setup, const SeriesChoice& choice) {
    return hasOffSeriesValues(schematic, setup.values, choice);
}

// Every field of `from` but the knob rotations and switch positions, so that
// restoring an edit state never moves the host's parameters.
void copyCircuitEdits(const Setup& from, Setup& to);

}  // namespace vntl
