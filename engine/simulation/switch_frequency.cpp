/*
 * Measures one characteristic frequency of a switch position by comparing the levels of two
 * circuit models, in dB. switchPositionFrequency prepares a neutral setup and its reference model;
 * evaluateFrequencyDef turns the knobs the definition names, builds the measured model and picks a
 * search. peakOrDip looks for the largest difference, while crossing looks for the place where the
 * difference falls under a threshold. Both scan a logarithmic grid, then narrow a bracket in
 * natural-log frequency. A result of 0 means "no frequency" at each level.
 */
#include "engine/simulation/switch_frequency.h"

#include "engine/simulation/eigenvalues.h"
#include "engine/simulation/frequency_response.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <numbers>
#include <span>

namespace vntl {

namespace {

// Both grids share one span, wide enough that a shelf's plateau is reached
// well outside the audio band on either side.
constexpr double gridLowHz = 0.5;
// 0.5 Hz times 4e8 puts the last point at 200 MHz.
constexpr double gridSpan = 4e8;  // ratio of the last frequency to the first
// Neighbouring points are about 3.9 % apart here and about 2.2 % apart on the crossing grid.
constexpr int searchGridSize = 516;
constexpr int crossingGridSize = 900;

constexpr double goldenRatio = 0.6180339887498949;  // (sqrt 5 - 1) / 2
constexpr double minimumPeakDb = 0.05;              // a smaller peak or dip is no effect
constexpr double minimumEffectDb = 0.5;             // the same for minus-3dB and half-effect
constexpr double minus3dbThresholdDb = 3.0;
constexpr double fallbackToleranceLn = 1e-4;  // natural-log frequency
constexpr double crossingToleranceLn = 1e-4;
// Both plateau frequencies lie outside the grid, which runs from 0.5 Hz to 2e8 Hz.
constexpr double plateauLowHz = 0.001;  // where the effect's low and high plateaus are read
constexpr double plateauHighHz = 2e9;
constexpr double upwardBelowHz = 1000.0;  // a reference below this scans upward

std::vector<double> logGrid(int size) {
    std::vector<double> grid(static_cast<size_t>(size));
    // The exponent runs from 0 to 1, so both ends of the span are included; size must be at least
    // 2, or the division is by zero.
    for (int i = 0; i < size; ++i)
        grid[static_cast<size_t>(i)] = gridLowHz * std::pow(gridSpan, static_cast<double>(i) / (size - 1));
    return grid;
}

const std::vector<double>& searchGrid() {
    // Built on the first call and shared by the later ones, so repeated searches do not recompute
    // the powers.
    static const std::vector<double> grid = makeSearchGrid();
    return grid;
}

bool usableFrequency(double hz) {
    return std::isfinite(hz) && hz > 0.0;
}

// The maximum of `score` over natural-log frequencies lo..hi, by golden
// section; the frequency at the middle of the final bracket.
double goldenSection(const std::function<double(double)>& score, double lo, double hi, double tolerance) {
    // Each pass keeps about 62 % of the bracket: from a width of 1 down to 1e-4 takes 20 passes.
    // The score should have a single maximum between the bounds, otherwise the search may settle
    // on a lesser one. The tolerance must stay above the rounding error of the bounds, or the loop
    // might not end.
    while (hi - lo > tolerance) {
        const double step = (hi - lo) * goldenRatio;
        const double x1 = hi - step;
        const double x2 = lo + step;
        if (score(std::exp(x1)) > score(std::exp(x2)))
            hi = x2;
        else
            lo = x1;
    }
    return std::exp((lo + hi) / 2.0);
}

double peakOrDip(const StateSpace& measured, const StateSpace& reference, bool peak) {
    // Flipping the sign lets one search for a maximum serve both cases: a dip of -6 dB scores 6.
    const double sign = peak ? 1.0 : -1.0;
    const auto score = [&](double hz) { return sign * levelDifferenceAt(measured, reference, hz); };

    const std::vector<double>& grid = searchGrid();
    size_t best = 0;
    double bestScore = score(grid[0]);
    for (size_t i = 1; i < grid.size(); ++i) {
        const double s = score(grid[i]);
        if (s > bestScore) {
            bestScore = s;
            best = i;
        }
    }

    // A sharp resonance can fall between grid points: refine around every
    // pole of either circuit.
    double candidate = 0.0;
    for (const StateSpace* model : {&measured, &reference}) {
        const auto poles = eigenvalues(std::span<const double>(model->A), model->order);
        for (const auto& pole : poles) {
            const double re = pole.real();
            const double im = pole.imag();
            const double w = std::hypot(re, im);
            // Complex poles come in conjugate pairs, so the one with a positive imaginary part is
            // enough. Real poles do not resonate and are skipped, and a NaN fails these tests too.
            if (!(im > 0.0) || !(w > 0.0) || !std::isfinite(w)) continue;
            const double f0 = w / (2.0 * std::numbers::pi);
            if (f0 < grid.front() || f0 > grid.back()) continue;
            const double zeta = std::abs(re) / w;
            // The narrower the resonance, the narrower the bracket and the finer the tolerance. A
            // damping ratio of 0.01 searches 0.08 either side of the centre in log frequency. From
            // 0.0875 up the cap of 0.7 holds, about a factor of 2 in frequency.
            const double halfWidth = std::min(8.0 * zeta + 1e-6, 0.7);
            const double tolerance = 0.001 * zeta + 1e-7;
            const double centre = std::log(f0);
            const double f = goldenSection(score, centre - halfWidth, centre + halfWidth, tolerance);
            const double s = score(f);
            // The margin keeps rounding noise from replacing the best point so far with an equal
            // one.
            if (s > bestScore + 1e-9) {
                bestScore = s;
                candidate = f;
            }
        }
    }

    // A candidate has beaten the grid and is already refined, so it is returned without another
    // search.
    if (candidate > 0.0) return bestScore >= minimumPeakDb ? candidate : 0.0;
    if (!(bestScore >= minimumPeakDb)) return 0.0;
    // At either end of the grid there is no neighbour to close the bracket, so the end itself is
    // the answer.
    if (best == 0 || best == grid.size() - 1) return grid[best];
    return goldenSection(score, std::log(grid[best - 1]), std::log(grid[best + 1]), fallbackToleranceLn);
}

double crossing(const StateSpace& measured, const StateSpace& reference, double referenceHz, bool halfEffect) {
    const auto d = [&](double hz) { return levelDifferenceAt(measured, reference, hz); };
    const double low = d(plateauLowHz);
    const double high = d(plateauHighHz);
    bool upward = false;
    double effect = 0.0;
    if (referenceHz > 0.0) {
        upward = referenceHz < upwardBelowHz;
        effect = d(referenceHz);
    } else {
        // Without a reference frequency the stronger plateau gives the effect and the end to start
        // from; a tie goes to the low one.
        upward = std::abs(low) >= std::abs(high);
        effect = upward ? low : high;
    }
    const double size = std::abs(effect);
    // An effect of 8 dB has its half-effect threshold at 4 dB, while the other method keeps 3 dB.
    // An effect of 2 dB never reaches 3 dB, so it has no crossing to find.
    const double threshold = halfEffect ? size * 0.5 : minus3dbThresholdDb;
    if (!(size >= minimumEffectDb) || !(size >= threshold)) return 0.0;

    const std::vector<double> grid = logGrid(crossingGridSize);
    std::vector<double> magnitude(grid.size());
    for (size_t i = 0; i < grid.size(); ++i) magnitude[i] = std::abs(d(grid[i]));

    // Walk away from the end where the effect lies; the first point below the
    // threshold and the one before it bracket the crossing.
    const int last = crossingGridSize - 1;
    // Starting at step 1 leaves a previous point for the bracket in either direction.
    for (int step = 1; step <= last; ++step) {
        const int index = upward ? step : last - step;
        if (!(magnitude[static_cast<size_t>(index)] < threshold)) continue;
        const int before = upward ? index - 1 : index + 1;
        double above = std::log(grid[static_cast<size_t>(before)]);
        double below = std::log(grid[static_cast<size_t>(index)]);
        // Bisection by role, not by order: `above` may be the lower or the higher frequency,
        // depending on the scan, hence the absolute difference.
        while (std::abs(above - below) > crossingToleranceLn) {
            const double middle = (above + below) / 2.0;
            if (std::abs(d(std::exp(middle))) >= threshold)
                above = middle;
            else
                below = middle;
        }
        return std::exp((above + below) / 2.0);
    }
    // The effect never fell under the threshold within the grid.
    return 0.0;
}

}  // namespace

std::vector<double> makeSearchGrid() {
    return logGrid(searchGridSize);
}

double levelDifferenceAt(const StateSpace& measured, const StateSpace& reference, double frequencyHz) {
    return levelDb(transferAt(measured, frequencyHz)) - levelDb(transferAt(reference, frequencyHz));
}

double evaluateFrequencyDef(const FrequencyContext& context, const FrequencyDef& definition) {
    if (definition.method == FrequencyMethod::None) return 0.0;
    if (definition.method == FrequencyMethod::GeometricMean) {
        if (definition.of.empty()) return 0.0;
        // Averaging the logs gives the geometric mean without a large product: 100 Hz and 10000 Hz
        // give 1000 Hz. One member without a usable frequency voids the whole mean.
        double sumOfLogs = 0.0;
        for (const FrequencyDef& member : definition.of) {
            const double f = evaluateFrequencyDef(context, member);
            if (!usableFrequency(f)) return 0.0;
            sumOfLogs += std::log(f);
        }
        return std::exp(sumOfLogs / static_cast<double>(definition.of.size()));
    }

    const Schematic& schematic = context.schematic;
    // A copy of the base setup, so the named knobs are the only difference between the measured
    // circuit and the reference.
    Setup measuredSetup = context.base;
    for (const auto& [component, rotation] : definition.settings) {
        // The reader guarantees a knob for every pot; a hand-made schematic
        // without one cannot be measured as asked.
        if (component < 0 || static_cast<size_t>(component) >= schematic.controlOfComponent.size()) return 0.0;
        const int control = schematic.controlOfComponent[static_cast<size_t>(component)];
        if (control < 0 || static_cast<size_t>(control) >= schematic.controls.size()) return 0.0;
        const Control& knob = schematic.controls[static_cast<size_t>(control)];
        if (knob.isSwitch || knob.slot < 0 || knob.slot >= knobSlotCount) return 0.0;
        measuredSetup.knobs[static_cast<size_t>(knob.slot)] = rotation;
    }
    const SimModel measured = buildSimModel(schematic, measuredSetup);
    if (!measured.ok || !context.reference.ok) return 0.0;
    const StateSpace& reference = context.reference.model;

    double f = 0.0;
    switch (definition.method) {
        case FrequencyMethod::Peak:
        case FrequencyMethod::Dip:
            f = peakOrDip(measured.model, reference, definition.method == FrequencyMethod::Peak);
            break;
        case FrequencyMethod::Minus3dB:
        case FrequencyMethod::HalfEffect:
            f = crossing(measured.model, reference, definition.reference,
                         definition.method == FrequencyMethod::HalfEffect);
            break;
        default:
            break;
    }
    return usableFrequency(f) ? f : 0.0;
}

double switchPositionFrequency(const Schematic& schematic, const Setup& setup, int switchSlot, int position) {
    const int controlIndex = schematic.controlForSwitchSlot(switchSlot);
    if (controlIndex < 0 || switchSlot < 0 || switchSlot >= switchSlotCount) return 0.0;
    const Control& control = schematic.controls[static_cast<size_t>(controlIndex)];
    // Positions count from 1 up to positionCount.
    if (control.frequency.method == FrequencyMethod::None || position < 1 || position > control.positionCount)
        return 0.0;

    // The position is measured as it is, even when the user disabled it or a
    // link would make the slot follow its leader.
    Setup base = setup;
    // Knobs go to their defaults, so the result does not depend on where the user has turned them.
    // The other switches keep the positions of the given setup.
    for (const Control& c : schematic.controls)
        if (!c.isSwitch && c.slot >= 0 && c.slot < knobSlotCount)
            base.knobs[static_cast<size_t>(c.slot)] = c.defaultValue;
    const auto slot = static_cast<size_t>(switchSlot);
    base.switches[slot] = position;
    base.disabled[slot].assign(static_cast<size_t>(control.positionCount), false);
    const int link = schematic.linkForSwitchSlot(switchSlot);
    // Turning the link off lets this slot keep the position just written.
    if (link >= 0 && static_cast<size_t>(link) < base.linkStates.size())
        base.linkStates[static_cast<size_t>(link)] = false;

    // The reference has to be built before base is moved into the context below.
    SimModel reference = buildSimModel(schematic, base);
    if (!reference.ok) return 0.0;
    const FrequencyContext context{schematic, std::move(base), std::move(reference)};
    const double f = evaluateFrequencyDef(context, control.frequency);
    return usableFrequency(f) ? f : 0.0;
}

}  // namespace vntl
