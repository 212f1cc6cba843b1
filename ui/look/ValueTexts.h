#pragma once

// Texts the value bubbles show around a typed part value, in the current
// language of the process-wide catalogue. Message thread only.

#include "engine/model/schematic.h"
#include "engine/model/series.h"
#include "engine/model/value_entry.h"

#include <juce_core/juce_core.h>

#include <string>

// Engineering form with an SI prefix: "4,7 kΩ", "2,2 µF", "100 mH", with a
// no-break space before the unit and at most three significant digits.
// Resistances of every kind (source and load included) take the ohm sign.
juce::String formatComponentValue(vntl::ComponentKind kind, double value);

// A resistance as a field to type it in shows it, read back as exactly the
// same value: the engineering form without its space where that reads back
// ("600Ω", "4,7kΩ"), else the ohms whole with the fewest digits that do
// ("1234,5Ω", not "1,23kΩ"); "∞" for an infinite one.
juce::String exactResistanceText(double ohms);

// The message for a refused value; empty for ok, empty input and any other status.
juce::String valueErrorText(vntl::ValueParseStatus status, vntl::ComponentKind kind, const vntl::ValueRange& range);

// "E24", or the catalogue's words for the usual and free series.
juce::String seriesDisplayName(vntl::PreferredSeries series);

// The language's decimal separator for the engine's value texts and the
// dossier: its whole first character as UTF-8 ("," when the language has none).
std::string decimalSeparatorChar();
