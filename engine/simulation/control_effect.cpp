/*
 * Finds out by trial which controls matter and how much gain a network needs. Each trial is a copy
 * of the setup with some positions changed, so the caller's setup is not touched. Knobs are judged
 * by sound, comparing coarse responses of the simulated network; switches are judged by wiring,
 * following closed wires from a contact to a part that the compiled network has in service.
 * effectiveControls compiles the given setup first and tests single controls only when that
 * succeeds; compensationGain measures one frequency with the knobs at their defaults.
 */
#include "engine/simulation/control_effect.h"

#include "engine/simulation/frequency_response.h"
#include "engine/simulation/network_compiler.h"
#include "engine/simulation/state_space.h"

#include <algorithm>
#include <cmath>

namespace vntl {

namespace {

constexpr int coarsePointCount = 31;
constexpr double coarseLowHz = 20.0;
constexpr double coarseSpan = 1000.0;           // ratio of the last frequency to the first
constexpr double coarseFloorMagnitude = 1e-15;  // -300 dB
constexpr double audibleChangeDb = 0.01;
constexpr double lengthMismatchDb = 1e9;  // a curve against no curve: a change by any measure

constexpr double compensationHz = 1000.0;
constexpr double minimumGainDb = -24.0;
constexpr double maximumGainDb = 48.0;
constexpr double unmeasurableLevelDb = -200.0;  // below this the network passes nothing

double largestChange(const std::vector<double>& a, const std::vector<double>& b) {
    // coarseResponse returns 31 levels or none, so lengths differ only when one setting can be
    // simulated and the other cannot. Two empty curves count as no change.
    if (a.size() != b.size()) return lengthMismatchDb;
    double largest = 0.0;
    for (size_t i = 0; i < a.size(); ++i) largest = std::max(largest, std::abs(a[i] - b[i]));
    return largest;
}

bool knobEffective(const Schematic& schematic, const Setup& setup, const CompiledNetwork& network,
                   const std::vector<int>& knobControls, int knob) {
    const Control& k = schematic.controls[static_cast<size_t>(knob)];
    // A knob whose elements are all out of service is ruled out here, before the costly trials.
    const bool inService = std::any_of(k.elements.begin(), k.elements.end(), [&](int e) {
        return e >= 0 && static_cast<size_t>(e) < network.inService.size() && network.inService[static_cast<size_t>(e)];
    });
    if (!inService || k.slot < 0 || k.slot >= knobSlotCount) return false;

    std::vector<int> others;
    for (const int c : knobControls) {
        const int slot = schematic.controls[static_cast<size_t>(c)].slot;
        if (c != knob && slot >= 0 && slot < knobSlotCount) others.push_back(slot);
    }
    // A knob may act only when another one is at an extreme (a level that
    // opens the path a width shapes): try every combination of extremes.
    const unsigned combinations = 1u << others.size();
    // Bit j of c puts others[j] at 1 or 0. Five other knobs make 32 combinations of up to three
    // responses, 96 models at worst, so the search stops at the first audible change.
    for (unsigned c = 0; c < combinations; ++c) {
        Setup trial = setup;
        for (size_t j = 0; j < others.size(); ++j)
            trial.knobs[static_cast<size_t>(others[j])] = (c >> j) & 1u ? 1.0 : 0.0;
        trial.knobs[static_cast<size_t>(k.slot)] = 0.0;
        const std::vector<double> base = coarseResponse(schematic, trial);
        // The middle is tried too, since a knob may give equal responses at both ends and a
        // different one between them.
        for (const double rotation : {0.5, 1.0}) {
            trial.knobs[static_cast<size_t>(k.slot)] = rotation;
            if (largestChange(base, coarseResponse(schematic, trial)) > audibleChangeDb) return true;
        }
    }
    return false;
}

bool wireClosed(const Schematic& schematic, const Setup& setup, size_t wire) {
    // A setup with fewer flags than the schematic has wires falls back on the wire's initial
    // state.
    return wire < setup.openWires.size() ? !setup.openWires[wire] : !schematic.wires[wire].initiallyOpen;
}

// Every point joined to `start` by closed wires (switch contacts and ground
// marks do not count).
std::vector<bool> wiredPoints(const Schematic& schematic, const Setup& setup, int start) {
    std::vector<bool> reached(schematic.points.size(), false);
    if (start < 0 || static_cast<size_t>(start) >= reached.size()) return reached;
    std::vector<int> pending{start};
    reached[static_cast<size_t>(start)] = true;
    while (!pending.empty()) {
        const int p = pending.back();
        pending.pop_back();
        for (size_t w = 0; w < schematic.wires.size(); ++w) {
            const Wire& wire = schematic.wires[w];
            if (!wireClosed(schematic, setup, w)) continue;
            const int other = wire.from == p ? wire.to : wire.to == p ? wire.from : -1;
            if (other < 0 || static_cast<size_t>(other) >= reached.size() || reached[static_cast<size_t>(other)])
                continue;
            // Marked when queued, so loops and parallel wires queue a point only once.
            reached[static_cast<size_t>(other)] = true;
            pending.push_back(other);
        }
    }
    return reached;
}

bool switchEffective(const Schematic& schematic, const Setup& setup, const Control& control) {
    const int slot = control.slot;
    if (slot < 0 || slot >= switchSlotCount) return false;
    const std::vector<bool>& disabled = disabledPositions(schematic, setup, slot);
    const int partner = linkedPartner(schematic, setup, slot);
    for (int p = 1; p <= control.positionCount; ++p) {
        const auto bit = static_cast<size_t>(p - 1);
        if (bit < disabled.size() && disabled[bit]) continue;
        Setup trial = setup;
        trial.switches[static_cast<size_t>(slot)] = p;
        // The linked switch takes the same position, so that the trial compiles the state the pair
        // would be in.
        if (partner >= 0 && partner < switchSlotCount) trial.switches[static_cast<size_t>(partner)] = p;
        const auto network = compileNetwork(schematic, trial);
        // A refused position says nothing about the others, so the next one is tried.
        if (!network->ok) continue;
        for (const int s : control.elements) {
            if (s < 0 || static_cast<size_t>(s) >= schematic.components.size()) continue;
            const Component& sw = schematic.components[static_cast<size_t>(s)];
            // A negative or missing entry gives no point to start from at this position.
            if (bit >= sw.positions.size() || sw.positions[bit] < 0) continue;
            const std::vector<bool> reached = wiredPoints(schematic, trial, sw.positions[bit]);
            for (size_t c = 0; c < schematic.components.size(); ++c) {
                const Component& part = schematic.components[c];
                // A wire that leads only to another switch is not enough: switches are not
                // counted, and wiredPoints does not pass through their contacts.
                if (part.kind == ComponentKind::Switch || c >= network->inService.size() || !network->inService[c])
                    continue;
                for (const int pin : part.pins)
                    if (pin >= 0 && static_cast<size_t>(pin) < reached.size() && reached[static_cast<size_t>(pin)])
                        return true;
            }
        }
    }
    return false;
}

}  // namespace

std::vector<double> coarseResponse(const Schematic& schematic, const Setup& setup) {
    const SimModel sim = buildSimModel(schematic, setup);
    if (!sim.ok) return {};
    std::vector<double> levels(coarsePointCount);
    for (int i = 0; i < coarsePointCount; ++i) {
        // Divided by 30, not 31, so that the last point falls on 20 kHz: i = 0 gives 20 Hz, i = 10
        // gives 200 Hz, i = 30 gives 20000 Hz.
        const double f = coarseLowHz * std::pow(coarseSpan, static_cast<double>(i) / (coarsePointCount - 1));
        const std::complex<double> h = transferAt(sim.model, f);
        const double magnitude = std::hypot(h.real(), h.imag());
        // Written out: std::max would let a NaN through.
        levels[static_cast<size_t>(i)] =
            20.0 * std::log10(magnitude >= coarseFloorMagnitude ? magnitude : coarseFloorMagnitude);
    }
    return levels;
}

std::vector<bool> effectiveControls(const Schematic& schematic, const Setup& setup) {
    std::vector<bool> effective(schematic.controls.size(), true);
    const auto network = compileNetwork(schematic, setup);
    // Without a network nothing can be ruled out, so no control is reported as idle.
    if (!network->ok) return effective;

    std::vector<int> knobControls;
    for (size_t c = 0; c < schematic.controls.size(); ++c)
        if (!schematic.controls[c].isSwitch) knobControls.push_back(static_cast<int>(c));
    for (const int k : knobControls)
        effective[static_cast<size_t>(k)] = knobEffective(schematic, setup, *network, knobControls, k);

    for (size_t c = 0; c < schematic.controls.size(); ++c)
        if (schematic.controls[c].isSwitch) effective[c] = switchEffective(schematic, setup, schematic.controls[c]);
    return effective;
}

double compensationGain(const Schematic& schematic, const Setup& setup) {
    // Only the knobs go to their defaults; switches, wires and part values stay as edited, so the
    // gain follows those but not the turning of a knob.
    Setup defaults = setup;
    for (const Control& c : schematic.controls)
        if (!c.isSwitch && c.slot >= 0 && c.slot < knobSlotCount)
            defaults.knobs[static_cast<size_t>(c.slot)] = c.defaultValue;
    const SimModel sim = buildSimModel(schematic, defaults);
    if (!sim.ok) return 0.0;
    const double level = levelDb(transferAt(sim.model, compensationHz));
    // A NaN level fails both tests below and would pass through std::clamp.
    if (!std::isfinite(level) || level < unmeasurableLevelDb) return maximumGainDb;
    // The gain is the level negated: -12.5 dB gives +12.5, -60 dB is held at +48 and +30 dB at
    // -24.
    return std::clamp(-level, minimumGainDb, maximumGainDb);
}

}  // namespace vntl
