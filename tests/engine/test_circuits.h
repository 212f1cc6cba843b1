/*
 * Builds small circuits by node name and computes their frequency response by two routes, so that
 * a test can compare the results. CircuitBuilder grows one Schematic, and a Setup made from it
 * supplies the part values, knob rotations, source and load, with part values looked up by
 * component index. continuousModel compiles the pair into a state-space model that modelTransfer
 * evaluates at one frequency, while nodalTransfer goes straight from Schematic and Setup to the
 * output voltage for a unit source. Both routes end in solveComplex, which overwrites the matrix
 * and right-hand side it is given.
 */
#pragma once

// Hand-built schematics for the simulation tests, and an independent nodal
// solution to check the compiled models against.

#include "engine/model/builtin_schematics.h"
#include "engine/model/schematic.h"
#include "engine/model/setup.h"
#include "engine/simulation/pot_branch.h"
#include "engine/simulation/state_space.h"

#include <cmath>
#include <complex>
#include <map>
#include <numbers>
#include <string>
#include <vector>

namespace vntl::test {

using Complex = std::complex<double>;

// Builds a schematic from named nodes; "in", "out" and "gnd" exist from the
// start and are the header's input, output and ground.
class CircuitBuilder {
public:
    // The three header nodes take indices 0, 1 and 2, so nodes named later start at 3.
    CircuitBuilder() {
        s.input = node("in");
        s.output = node("out");
        s.ground = node("gnd");
        s.points[static_cast<size_t>(s.ground)].ground = true;
    }

    // Finds or creates: a repeated name gives back the same index, which is how two parts come to
    // share a node. A misspelt name therefore makes a new, separate node instead of an error.
    int node(const std::string& name) {
        const auto found = points.find(name);
        if (found != points.end()) return found->second;
        Point p;
        p.id = name;
        s.points.push_back(p);
        return points[name] = static_cast<int>(s.points.size()) - 1;
    }

    int resistor(const std::string& ref, const std::string& a, const std::string& b, double ohms) {
        return part(ref, ComponentKind::Resistor, {node(a), node(b)}, ohms);
    }
    int capacitor(const std::string& ref, const std::string& a, const std::string& b, double farads) {
        return part(ref, ComponentKind::Capacitor, {node(a), node(b)}, farads);
    }
    int inductor(const std::string& ref, const std::string& a, const std::string& b, double henries, double dcr = 0.0) {
        const int c = part(ref, ComponentKind::Inductor, {node(a), node(b)}, henries);
        s.components[static_cast<size_t>(c)].dcr = dcr;
        return c;
    }
    int pot(const std::string& ref, const std::string& a, const std::string& wiper, const std::string& b, double ohms,
            Taper taper, int knobSlot, double rotation = 0.0) {
        // The pin order end, wiper, end matters: nodalTransfer reads pins 0-1 and 1-2 as the two
        // halves of the track. Naming the same node for wiper and b shorts the second half and
        // makes a rheostat.
        const int c = part(ref, ComponentKind::Pot, {node(a), node(wiper), node(b)}, ohms);
        s.components[static_cast<size_t>(c)].taper = taper;
        bind(c, false, knobSlot, rotation, 0);
        return c;
    }
    // positions: contact node per position, "" for an unconnected one.
    int switchPart(const std::string& ref, const std::string& common, const std::vector<std::string>& positions,
                   int switchSlot, int defaultPosition = 1) {
        // A switch has no pins; its nodes live in common and positions. The reference sw stays
        // valid across the node() calls because they grow the list of points, not that of
        // components.
        const int c = part(ref, ComponentKind::Switch, {}, 0.0);
        Component& sw = s.components[static_cast<size_t>(c)];
        sw.common = node(common);
        for (const auto& p : positions)
            s.components[static_cast<size_t>(c)].positions.push_back(p.empty() ? -1 : node(p));
        bind(c, true, switchSlot, defaultPosition, static_cast<int>(positions.size()));
        return c;
    }
    int wire(const std::string& id, const std::string& a, const std::string& b, bool initiallyOpen = false) {
        Wire w;
        w.id = id;
        w.label = id;
        w.from = node(a);
        w.to = node(b);
        // Only a wire that starts open is marked openable.
        w.openable = initiallyOpen;
        w.initiallyOpen = initiallyOpen;
        s.wires.push_back(w);
        return static_cast<int>(s.wires.size()) - 1;
    }
    void groundPoint(const std::string& name) { s.points[static_cast<size_t>(node(name))].ground = true; }
    void link(int leaderSlot, int followerSlot, bool linked) { s.links.push_back({leaderSlot, followerSlot, linked}); }

    // The reference lives only as long as the builder, so copy the Schematic if it must outlast
    // it.
    const Schematic& schematic() const { return s; }

private:
    // Each component gets an entry in controlOfComponent at the same index, -1 until bind() sets
    // it. The two lists must grow together, so add parts only through here.
    int part(const std::string& ref, ComponentKind kind, std::vector<int> pins, double value) {
        Component c;
        c.id = ref;
        c.ref = ref;
        c.kind = kind;
        c.pins = std::move(pins);
        c.value = value;
        s.components.push_back(c);
        s.controlOfComponent.push_back(-1);
        return static_cast<int>(s.components.size()) - 1;
    }

    // Parts on the same slot share one control: the first one creates it and fixes its default and
    // position count, and later ones are only added to its elements, their own defaults ignored.
    // Slots count from 0 but parameter names from 1, so knob slot 0 becomes "knob1".
    void bind(int component, bool isSwitch, int slot, double defaultValue, int positionCount) {
        int control = isSwitch ? s.controlForSwitchSlot(slot) : s.controlForKnobSlot(slot);
        if (control < 0) {
            Control c;
            c.parameter = (isSwitch ? "switch" : "knob") + std::to_string(slot + 1);
            c.isSwitch = isSwitch;
            c.slot = slot;
            c.defaultValue = defaultValue;
            c.positionCount = positionCount;
            s.controls.push_back(c);
            control = static_cast<int>(s.controls.size()) - 1;
        }
        s.controls[static_cast<size_t>(control)].elements.push_back(component);
        s.controlOfComponent[static_cast<size_t>(component)] = control;
    }

    Schematic s;
    std::map<std::string, int> points;
};

// The setup used by most tests: the described state, with a chosen source and load.
inline Setup setupWith(const Schematic& s, double source, double load) {
    Setup setup = defaultSetup(s);
    setup.source = source;
    setup.load = load;
    return setup;
}

// Gaussian elimination on a row-major n by n matrix. On success b holds the solution and a is used
// up; on a column without a nonzero pivot it returns false with b only partly reduced.
inline bool solveComplex(std::vector<Complex>& a, std::vector<Complex>& b, size_t n) {
    for (size_t i = 0; i < n; ++i) {
        size_t pivot = i;
        // Taking the largest remaining entry keeps every factor f at magnitude 1 or less, which
        // matters when a 1e-12 leak shares the matrix with 1 siemens branches.
        for (size_t r = i + 1; r < n; ++r)
            if (std::abs(a[r * n + i]) > std::abs(a[pivot * n + i])) pivot = r;
        if (std::abs(a[pivot * n + i]) == 0.0) return false;
        for (size_t k = 0; k < n; ++k) std::swap(a[i * n + k], a[pivot * n + k]);
        std::swap(b[i], b[pivot]);
        for (size_t r = i + 1; r < n; ++r) {
            const Complex f = a[r * n + i] / a[i * n + i];
            for (size_t k = i; k < n; ++k) a[r * n + k] -= f * a[i * n + k];
            b[r] -= f * b[i];
        }
    }
    // The decrement inside the condition lets an unsigned i run from n - 1 down to 0 without
    // wrapping.
    for (size_t i = n; i-- > 0;) {
        for (size_t k = i + 1; k < n; ++k) b[i] -= a[i * n + k] * b[k];
        b[i] /= a[i * n + i];
    }
    return true;
}

// H(s) = C (sI - A)^-1 B + D of a continuous model.
inline Complex modelTransfer(const FixedStateSpace& m, double hz) {
    // The order must not be negative: the -1 that marks a refused model would turn into a huge
    // size here. Order 0 is fine and gives just D.
    const size_t n = static_cast<size_t>(m.order);
    const Complex s(0.0, 2.0 * std::numbers::pi * hz);
    std::vector<Complex> a(n * n);
    std::vector<Complex> b(n);
    for (size_t j = 0; j < n; ++j) {
        // With one state and A = -1000 the matrix is the single entry s + 1000, and solving leaves
        // B / (s + 1000) in b.
        for (size_t k = 0; k < n; ++k) a[j * n + k] = (j == k ? s : Complex(0.0)) - m.A[j][k];
        b[j] = m.B[j];
    }
    solveComplex(a, b, n);
    Complex h = m.D;
    for (size_t j = 0; j < n; ++j) h += m.C[j] * b[j];
    return h;
}

// Continuous model of a schematic at its Setup's knob rotations; order -1 when refused.
inline FixedStateSpace continuousModel(const Schematic& s, const Setup& setup) {
    FixedStateSpace model;
    const auto network = compileNetwork(s, setup);
    auto work = std::make_unique<StateSpaceWork>();
    // The test of ok comes first, so no matrices are sought for a refused network.
    if (!network->ok || !stateSpaceMatrices(*network, setup.knobs, *work, model)) model.order = -1;
    return model;
}

// An independent nodal solution of the whole schematic at one frequency:
// every node merged from the points, every part stamped as its admittance,
// a leak of `leak` siemens from every node to ground.
inline Complex nodalTransfer(const Schematic& s, const Setup& setup, double hz, double leak) {
    const size_t pointCount = s.points.size();
    // Union-find over the points: closed wires, ground points and selected switch contacts are
    // merged first, so that each electrical node gets one unknown.
    std::vector<int> root(pointCount);
    for (size_t p = 0; p < pointCount; ++p) root[p] = static_cast<int>(p);
    auto find = [&](int x) {
        while (root[static_cast<size_t>(x)] != x) x = root[static_cast<size_t>(x)];
        return x;
    };
    // Linking root to root, never point to point, keeps the chains free of cycles, so find() ends.
    auto join = [&](int a, int b) { root[static_cast<size_t>(find(a))] = find(b); };
    // A wire beyond the end of openWires counts as closed.
    for (size_t w = 0; w < s.wires.size(); ++w)
        if (w >= setup.openWires.size() || !setup.openWires[w]) join(s.wires[w].from, s.wires[w].to);
    for (size_t p = 0; p < pointCount; ++p)
        if (s.points[p].ground) join(static_cast<int>(p), s.ground);
    for (size_t i = 0; i < s.components.size(); ++i) {
        const Component& c = s.components[i];
        if (c.kind != ComponentKind::Switch) continue;
        const int slot = s.controls[static_cast<size_t>(s.controlOfComponent[i])].slot;
        const int position = effectiveSwitchPosition(s, setup, slot);
        // Positions count from 1, contacts from 0. A contact of -1 is unconnected and leaves the
        // common node unmerged.
        const int contact = c.positions[static_cast<size_t>(position - 1)];
        if (contact >= 0) join(c.common, contact);
    }
    // Unknowns: every merged node but ground, plus the source node.
    std::map<int, size_t> index;
    const int groundRoot = find(s.ground);
    for (size_t p = 0; p < pointCount; ++p) {
        const int r = find(static_cast<int>(p));
        // The size is read before the insertion, so the rows are numbered 0, 1, 2 without gaps.
        if (r != groundRoot && !index.count(r)) index.emplace(r, index.size());
    }
    const size_t sourceRow = index.size();
    const size_t n = sourceRow + 1;
    std::vector<Complex> y(n * n, 0.0);
    std::vector<Complex> rhs(n, 0.0);
    // Ground is the zero reference and has no row; -1 tells stamp() to leave that side out.
    auto idx = [&](int point) -> long {
        const int r = find(point);
        return r == groundRoot ? -1 : static_cast<long>(index.at(r));
    };
    // When both ends are the same node, the two additions and two subtractions cancel, so a
    // shorted part or pot half has no effect.
    auto stamp = [&](long a, long b, Complex g) {
        if (a >= 0) y[static_cast<size_t>(a) * n + static_cast<size_t>(a)] += g;
        if (b >= 0) y[static_cast<size_t>(b) * n + static_cast<size_t>(b)] += g;
        if (a >= 0 && b >= 0) {
            y[static_cast<size_t>(a) * n + static_cast<size_t>(b)] -= g;
            y[static_cast<size_t>(b) * n + static_cast<size_t>(a)] -= g;
        }
    };
    const Complex jw(0.0, 2.0 * std::numbers::pi * hz);
    for (size_t i = 0; i < s.components.size(); ++i) {
        const Component& c = s.components[i];
        const double v = setup.values[i];
        switch (c.kind) {
            case ComponentKind::Resistor:
                stamp(idx(c.pins[0]), idx(c.pins[1]), 1.0 / v);
                break;
            case ComponentKind::Capacitor:
                stamp(idx(c.pins[0]), idx(c.pins[1]), jw * v);
                break;
            case ComponentKind::Inductor:
                // With no winding resistance hz must be above 0, or the impedance divided by is
                // zero.
                stamp(idx(c.pins[0]), idx(c.pins[1]), 1.0 / (jw * v + std::max(setup.dcr[i], 0.0)));
                break;
            case ComponentKind::Pot: {
                const int slot = s.controls[static_cast<size_t>(s.controlOfComponent[i])].slot;
                const double f = taperLaw(setup.tapers[i], setup.knobs[static_cast<size_t>(slot)]);
                // Neither half falls below 1 ohm: a 10 kilohm pot with f = 0 gives 1 ohm and 10
                // kilohm.
                stamp(idx(c.pins[0]), idx(c.pins[1]), 1.0 / std::max(1.0, f * v));
                stamp(idx(c.pins[1]), idx(c.pins[2]), 1.0 / std::max(1.0, (1.0 - f) * v));
                break;
            }
            // Nothing to stamp: the selected contact was already merged with the common node
            // above.
            case ComponentKind::Switch:
                break;
        }
    }
    // Without the leak a node that nothing connects to, such as an unselected contact, would leave
    // a row of zeros and a singular matrix. The source row is no node balance and gets none.
    for (size_t k = 0; k < sourceRow; ++k) y[k * n + k] += leak;
    if (std::isfinite(setup.load) && setup.load > 0.0) stamp(idx(s.output), -1, 1.0 / setup.load);
    // The source row: an ideal unit source, behind the source resistance
    // through the source node when there is one.
    if (setup.source > 0.0) {
        // The stamp must come before the row is cleared: the input's row keeps its coupling to the
        // source node, while the source's own row becomes "voltage = 1".
        stamp(static_cast<long>(sourceRow), idx(s.input), 1.0 / setup.source);
        for (size_t k = 0; k < n; ++k) y[sourceRow * n + k] = 0.0;
        y[sourceRow * n + sourceRow] = 1.0;
    } else {
        // Here the extra unknown is the source's current: its row fixes the input at 1 volt, and
        // its column enters that current into the input's balance. The input must not be merged
        // with ground, as it needs a row of its own.
        const long in = idx(s.input);
        y[sourceRow * n + static_cast<size_t>(in)] = 1.0;
        y[static_cast<size_t>(in) * n + sourceRow] += 1.0;
    }
    rhs[sourceRow] = 1.0;
    solveComplex(y, rhs, n);
    // For a unit source the output voltage is itself the transfer function; an output merged with
    // ground reads 0.
    const long out = idx(s.output);
    return out < 0 ? Complex(0.0) : rhs[static_cast<size_t>(out)];
}

// An LC ladder of eight sections behind a variable resistor on knob 1:
// sixteen states, the largest model the engine runs.
inline Schematic lcLadder() {
    CircuitBuilder b;
    // Wiper and far end are both n0, so only the half between "in" and n0 counts.
    b.pot("P1", "in", "n0", "n0", 10000, Taper::Lin, 0, 0.5);
    // Names built by append: gcc 12 warns falsely on "L" + std::to_string(i).
    const auto name = [](char prefix, int i) { return std::string(1, prefix).append(std::to_string(i)); };
    for (int i = 0; i < 8; ++i) {
        // The last section ends on the header's output instead of a node n8.
        const std::string to = i == 7 ? std::string("out") : name('n', i + 1);
        b.inductor(name('L', i + 1), name('n', i), to, 0.01 * (i + 1), 10.0);
        b.capacitor(name('C', i + 1), to, "gnd", 47e-9 * (i + 1));
    }
    return b.schematic();
}

// The three-band equaliser kit as the module ships it.
inline Schematic equaliserKit() {
    // Takes the first built-in schematic, so this depends on the order of that list, which must
    // not be empty.
    return loadBuiltinSchematics().front().schematic;
}

}  // namespace vntl::test
