#pragma once

// Preferred-value series: the tables parts are sold in, how a value relates to
// them (on a series, neighbours, snapping, stepping) and the permitted value
// range of each component kind. Pure functions; only the tables are static.

#include "engine/model/schematic.h"

#include <vector>

namespace vntl {

enum class PreferredSeries : int { E6 = 0, E12 = 1, E24 = 2, E48 = 3, E96 = 4, Usual = 5, Free = 6 };

// The series chosen for each component kind. Switches (and any kind outside
// resistor..pot) have no entry and count as free.
struct SeriesChoice {
    PreferredSeries resistors = PreferredSeries::E24;
    PreferredSeries capacitors = PreferredSeries::E12;
    PreferredSeries inductors = PreferredSeries::Free;
    PreferredSeries potentiometers = PreferredSeries::Usual;

    PreferredSeries forKind(ComponentKind kind) const;
    bool operator==(const SeriesChoice&) const = default;
};

// Permitted values of a kind, in its unit. Bounds are widened by 1e-9 relative
// so that a value off a bound only by rounding still counts as inside.
struct ValueRange {
    double min = 0.0;
    double max = 0.0;

    bool contains(double value) const;
};

// The series values around a value. All zero/false when there are no
// candidates (free series, or a value that is not positive and finite).
struct SeriesNeighbours {
    bool nearestInRange = false;
    double lower = 0.0;    // meaningful only when hasLower
    double nearest = 0.0;  // also when it lies outside the range
    double higher = 0.0;   // meaningful only when hasHigher
    bool hasLower = false;
    bool hasHigher = false;
};

// "E6" ... "E96", "usuelles", and "libre" for free or any unknown value.
const char* seriesName(PreferredSeries series);

// Ascending mantissas 1 <= m < 10; empty for free and unknown values.
const std::vector<double>& seriesTable(PreferredSeries series);

// Series values of the value's decade and of the decades on either side, ascending.
std::vector<double> seriesCandidates(double value, PreferredSeries series);

// Within 0.1 % of a series value; the free series holds every value.
bool isOnSeries(double value, PreferredSeries series);

SeriesNeighbours nearestSeriesValues(double value, PreferredSeries series, ValueRange range);

// The nearest series value when it lies in the range; a value already on the
// series (or without an in-range neighbour) is returned unchanged.
double snapToSeries(double value, PreferredSeries series, ValueRange range);

// The next lower (direction < 0) or higher (> 0) series value within the range;
// the value itself when there is none or direction is 0.
double stepSeriesValue(double value, PreferredSeries series, int direction, ValueRange range);

ValueRange valueRange(ComponentKind kind);
ValueRange windingResistanceRange();

// (value / reference - 1) x 100.
double deviationPercent(double reference, double value);

}  // namespace vntl
