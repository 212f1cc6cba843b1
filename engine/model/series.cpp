/*
 * Finds preferred component values around a given one, for editing a value by snapping or
 * stepping. seriesCandidates spreads a table of mantissas over three decades, nearestSeriesValues
 * picks the closest candidate and the neighbours on each side, and snapToSeries and
 * stepSeriesValue turn that into a new value. A value is returned unchanged when no suitable
 * candidate exists, which includes any value on the Free series, since its table is empty.
 */
#include "engine/model/series.h"

#include <algorithm>
#include <cmath>

namespace vntl {

namespace {

// A candidate this close to a value (relative) counts as the same value.
constexpr double onSeriesTolerance = 0.001;
// Slack of one part in 1e9 at each end of a range, so that a bound recomputed as a power of ten
// times a mantissa is not rejected for a rounding error.
constexpr double rangeLowFactor = 0.999999999;
constexpr double rangeHighFactor = 1.000000001;

// IEC 60063 mantissas.
const std::vector<double>& e6() {
    static const std::vector<double> table{1.0, 1.5, 2.2, 3.3, 4.7, 6.8};
    return table;
}

const std::vector<double>& e12() {
    static const std::vector<double> table{1.0, 1.2, 1.5, 1.8, 2.2, 2.7, 3.3, 3.9, 4.7, 5.6, 6.8, 8.2};
    return table;
}

const std::vector<double>& e24() {
    static const std::vector<double> table{1.0, 1.1, 1.2, 1.3, 1.5, 1.6, 1.8, 2.0, 2.2, 2.4, 2.7, 3.0,
                                           3.3, 3.6, 3.9, 4.3, 4.7, 5.1, 5.6, 6.2, 6.8, 7.5, 8.2, 9.1};
    return table;
}

// Order matters beyond this table: e48 takes the even positions, so inserting or removing an entry
// here would shift the E48 values.
const std::vector<double>& e96() {
    static const std::vector<double> table{
        1.00, 1.02, 1.05, 1.07, 1.10, 1.13, 1.15, 1.18, 1.21, 1.24, 1.27, 1.30, 1.33, 1.37, 1.40, 1.43,
        1.47, 1.50, 1.54, 1.58, 1.62, 1.65, 1.69, 1.74, 1.78, 1.82, 1.87, 1.91, 1.96, 2.00, 2.05, 2.10,
        2.15, 2.21, 2.26, 2.32, 2.37, 2.43, 2.49, 2.55, 2.61, 2.67, 2.74, 2.80, 2.87, 2.94, 3.01, 3.09,
        3.16, 3.24, 3.32, 3.40, 3.48, 3.57, 3.65, 3.74, 3.83, 3.92, 4.02, 4.12, 4.22, 4.32, 4.42, 4.53,
        4.64, 4.75, 4.87, 4.99, 5.11, 5.23, 5.36, 5.49, 5.62, 5.76, 5.90, 6.04, 6.19, 6.34, 6.49, 6.65,
        6.81, 6.98, 7.15, 7.32, 7.50, 7.68, 7.87, 8.06, 8.25, 8.45, 8.66, 8.87, 9.09, 9.31, 9.53, 9.76};
    return table;
}

// E48 is every other E96 value, starting with the first.
const std::vector<double>& e48() {
    static const std::vector<double> table = [] {
        std::vector<double> t;
        for (size_t i = 0; i < e96().size(); i += 2) t.push_back(e96()[i]);
        return t;
    }();
    return table;
}

// The default series of potentiometers.
const std::vector<double>& usual() {
    static const std::vector<double> table{1.0, 2.0, 2.2, 2.5, 4.7, 5.0};
    return table;
}

// Compares by ratio, so the tolerance is 0.1 % at any magnitude: 4700 matches 4702 but not 4710.
// The value must not be zero, which callers ensure by getting no candidates for one.
bool sameValue(double candidate, double value) {
    return std::abs(candidate / value - 1.0) < onSeriesTolerance;
}

}  // namespace

PreferredSeries SeriesChoice::forKind(ComponentKind kind) const {
    switch (kind) {
        case ComponentKind::Resistor:
            return resistors;
        case ComponentKind::Capacitor:
            return capacitors;
        case ComponentKind::Inductor:
            return inductors;
        case ComponentKind::Pot:
            return potentiometers;
        default:
            return PreferredSeries::Free;
    }
}

// Both ends are included. With a minimum of 0 the slack vanishes, so 0 passes and negative values
// do not.
bool ValueRange::contains(double value) const {
    return min * rangeLowFactor <= value && value <= max * rangeHighFactor;
}

const char* seriesName(PreferredSeries series) {
    switch (series) {
        case PreferredSeries::E6:
            return "E6";
        case PreferredSeries::E12:
            return "E12";
        case PreferredSeries::E24:
            return "E24";
        case PreferredSeries::E48:
            return "E48";
        case PreferredSeries::E96:
            return "E96";
        case PreferredSeries::Usual:
            return "usuelles";
        default:
            return "libre";
    }
}

// Returns a reference to a static table, valid for the whole run. Free and unknown series share
// one empty table, which callers take as having no candidates.
const std::vector<double>& seriesTable(PreferredSeries series) {
    static const std::vector<double> none;
    switch (series) {
        case PreferredSeries::E6:
            return e6();
        case PreferredSeries::E12:
            return e12();
        case PreferredSeries::E24:
            return e24();
        case PreferredSeries::E48:
            return e48();
        case PreferredSeries::E96:
            return e96();
        case PreferredSeries::Usual:
            return usual();
        default:
            return none;
    }
}

// Returns the series values of the value's own decade and of the ones below and above, in
// ascending order. The outer decades are needed at the edges: with E12, the step above 9.5 is 10
// and the step below 1.0 is 0.82.
std::vector<double> seriesCandidates(double value, PreferredSeries series) {
    const auto& table = seriesTable(series);
    std::vector<double> candidates;
    // Written as a negated comparison so that NaN is turned away along with zero and negative
    // values, before the logarithm is taken.
    if (table.empty() || !(value > 0.0) || !std::isfinite(value)) return candidates;
    // A positive finite double has log10 within about -324..309: the cast is safe.
    const int e = static_cast<int>(std::floor(std::log10(value)));
    candidates.reserve(3 * table.size());
    for (int p = e - 1; p <= e + 1; ++p) {
        const double decade = std::pow(10.0, p);
        for (double m : table) candidates.push_back(decade * m);
    }
    // nearestSeriesValues depends on ascending order to find the lower and higher neighbours.
    std::sort(candidates.begin(), candidates.end());
    return candidates;
}

// Any value at all is on the Free series. On the others, zero, negative and non-finite values are
// never on the series, because they have no candidates.
bool isOnSeries(double value, PreferredSeries series) {
    if (series == PreferredSeries::Free) return true;
    for (double c : seriesCandidates(value, series))
        if (sameValue(c, value)) return true;
    return false;
}

SeriesNeighbours nearestSeriesValues(double value, PreferredSeries series, ValueRange range) {
    SeriesNeighbours n;
    const auto candidates = seriesCandidates(value, series);
    if (candidates.empty()) return n;
    const double lo = range.min * rangeLowFactor;
    const double hi = range.max * rangeHighFactor;
    n.nearest = candidates.front();
    // Distance is measured on logarithms, as suits values spaced by ratio. On E6, 2.7 goes to 3.3
    // (ratio 1.222) and not to 2.2 (ratio 1.227), though 2.2 is closer by subtraction. An exact
    // tie keeps the smaller candidate.
    for (double c : candidates)
        if (std::abs(std::log(n.nearest / value)) > std::abs(std::log(c / value))) n.nearest = c;
    // The nearest value is chosen without regard to the range and only flagged here, whereas the
    // neighbours below are limited to the range.
    n.nearestInRange = lo <= n.nearest && n.nearest <= hi;
    for (double c : candidates) {
        // Skipping the value itself makes a step move on: from 4700 on E12 the neighbours are 3900
        // and 5600, even if rounding makes the candidate differ slightly from 4700.
        if (c < lo || c > hi || sameValue(c, value)) continue;
        if (c < value) {
            n.lower = c;  // ascending: the last one found is the largest
            n.hasLower = true;
        } else if (c > value && !n.hasHigher) {
            n.higher = c;
            n.hasHigher = true;
        }
    }
    return n;
}

// A value already within tolerance is kept as it is, not rounded to the exact series value. When
// the nearest candidate is out of range, no other one is tried: 0.9 on E12 is nearest to 0.82, so
// with a minimum of 1 it stays 0.9.
double snapToSeries(double value, PreferredSeries series, ValueRange range) {
    if (series == PreferredSeries::Free || isOnSeries(value, series)) return value;
    const auto n = nearestSeriesValues(value, series, range);
    return n.nearestInRange ? n.nearest : value;
}

// Only the sign of direction counts, and each call moves by one value. An off-series value goes to
// its neighbour on that side, so 5000 on E12 steps up to 5600 or down to 4700. At the end of the
// range the value stays put.
double stepSeriesValue(double value, PreferredSeries series, int direction, ValueRange range) {
    if (direction == 0) return value;
    const auto n = nearestSeriesValues(value, series, range);
    if (direction < 0 && n.hasLower) return n.lower;
    if (direction > 0 && n.hasHigher) return n.higher;
    return value;
}

// Bounds are in ohms, farads or henries. A kind without a value of its own, such as a switch, gets
// the empty range 0 to 0.
ValueRange valueRange(ComponentKind kind) {
    switch (kind) {
        case ComponentKind::Resistor:
            return {1.0, 1e7};
        case ComponentKind::Capacitor:
            return {1e-12, 1e-3};
        case ComponentKind::Inductor:
            return {1e-6, 10.0};
        case ComponentKind::Pot:
            return {100.0, 1e7};
        default:
            return {0.0, 0.0};
    }
}

ValueRange windingResistanceRange() {
    return {0.0, 10000.0};
}

// Signed, positive when the value is above the reference: 5100 against 4700 gives about +8.5. The
// reference is the divisor and must not be zero.
double deviationPercent(double reference, double value) {
    return (value / reference - 1.0) * 100.0;
}

}  // namespace vntl
