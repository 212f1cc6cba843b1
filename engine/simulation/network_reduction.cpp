/*
 * Turns the element graph into a small dense conductance matrix seen from a set of ports, and
 * lists beside it what that matrix cannot hold: pot branches, reactive elements, input and output.
 * The topology checks come first, and the first refusal ends the work before a matrix is built.
 * Nodes pass through two numberings, graph node to reduced index to port, and -1 means "no row" in
 * both. The plain resistors are summed on reduced indices, the port block is copied out, and the
 * effect of the internal nodes is then folded into it.
 */
#include "engine/simulation/network_reduction.h"

#include "engine/simulation/linear_solve.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

namespace vntl {

namespace {

const char* const singularMessage = "La partie résistive du circuit est singulière.";

// Returns false so that a check can refuse and leave in one statement. Fields filled by earlier
// steps keep their values, so ok must be read before the rest of the network.
bool refuse(CompiledNetwork& network, std::string message) {
    network.ok = false;
    network.message = std::move(message);
    return false;
}

// `what` brings its own trailing space: a count of 9 against a limit of 8 ends the text with "9,
// pour 8 au plus."
std::string limitMessage(const char* what, size_t count, int limit) {
    return std::string(what) + std::to_string(count) + ", pour " + std::to_string(limit) + " au plus.";
}

const std::string& refOf(const Schematic& schematic, int component) {
    return schematic.components[static_cast<size_t>(component)].ref;
}

// The resistance of a track moves with its knob, so a resistive element with tracks stays out of
// the fixed matrix and becomes a pot branch in step 10.
bool isPlainResistor(const NetElement& e) {
    return e.kind == NetElementKind::Resistive && e.trackCount == 0;
}

}  // namespace

bool reduceNetwork(const Schematic& schematic, const NetworkGraph& graph, CompiledNetwork& network) {
    const auto& elements = graph.elements;
    auto inService = [&](size_t e) { return graph.elementInService[e]; };

    // 1. Reactive elements in a stable order: the order of the model's states.
    std::vector<int> reactive;
    for (size_t e = 0; e < elements.size(); ++e)
        if (inService(e) &&
            (elements[e].kind == NetElementKind::Capacitor || elements[e].kind == NetElementKind::Inductor))
            reactive.push_back(static_cast<int>(e));
    // Sorting by component ties the state order to the schematic rather than to the element list;
    // stability keeps the list order between two elements of one component.
    std::stable_sort(reactive.begin(), reactive.end(), [&](int x, int y) {
        return elements[static_cast<size_t>(x)].component < elements[static_cast<size_t>(y)].component;
    });

    // 2. The state-space model holds at most this many states.
    if (reactive.size() > static_cast<size_t>(maxReactiveElements))
        return refuse(network, limitMessage("Trop d'éléments réactifs en service à la fois : ", reactive.size(),
                                            maxReactiveElements));

    // 3. A loop of capacitors (and the source) has no independent states.
    {
        UnionFind sets(graph.nodeCount);
        const NetElement& source = elements[static_cast<size_t>(graph.sourceElement)];
        // The source fixes the voltage between its ends just as a capacitor's state does, so it
        // joins the sets first: a capacitor directly across it is refused.
        sets.unite(source.a, source.b);
        for (int r : reactive) {
            const NetElement& e = elements[static_cast<size_t>(r)];
            if (e.kind != NetElementKind::Capacitor) continue;
            // Ends already in one set are linked by capacitors or the source, which would then
            // dictate this capacitor's voltage. Of two capacitors in parallel, the first joins the
            // nodes and the second finds them joined. Two in series between otherwise unlinked
            // nodes pass, since each one joins a new node.
            if (sets.find(e.a) == sets.find(e.b))
                return refuse(network, "Le composant " + refOf(schematic, e.component) +
                                           " ferme une boucle formée seulement de condensateurs et de la source : "
                                           "ce cas n'est pas simulé.");
            sets.unite(e.a, e.b);
        }
    }

    // 4. Inductors alone cutting a part of the circuit from ground.
    {
        UnionFind sets(graph.nodeCount);
        // Everything but the inductors is joined first, so each set is a part of the circuit that
        // holds together without them.
        for (size_t e = 0; e < elements.size(); ++e)
            if (inService(e) && elements[e].kind != NetElementKind::Inductor) sets.unite(elements[e].a, elements[e].b);
        for (int r : reactive) {
            const NetElement& e = elements[static_cast<size_t>(r)];
            if (e.kind != NetElementKind::Inductor) continue;
            const int groundSet = sets.find(graph.groundNode);
            // Both ends need a path to ground that crosses no inductor. With two inductors in
            // series and nothing else on the middle node, that node is a set of its own and the
            // first inductor is refused: the two currents would be equal, not two independent
            // states.
            if (sets.find(e.a) != groundSet || sets.find(e.b) != groundSet)
                return refuse(network, "La self " + refOf(schematic, e.component) +
                                           " forme avec d'autres selfs une coupure du circuit : ce cas n'est pas "
                                           "simulé.");
        }
    }

    // 5. Reduced indices: nodes in service but ground, in node order.
    std::vector<int> reduced(static_cast<size_t>(graph.nodeCount), -1);
    int m = 0;
    for (int n = 0; n < graph.nodeCount; ++n)
        if (graph.nodeInService[static_cast<size_t>(n)] && n != graph.groundNode) reduced[static_cast<size_t>(n)] = m++;
    network.nodeCount = m;

    // 6. Ports: every node that something other than a plain resistor touches,
    // and the output attachment.
    std::vector<bool> isPort(static_cast<size_t>(m), false);
    auto markPort = [&](int node) {
        if (node != graph.groundNode && reduced[static_cast<size_t>(node)] >= 0)
            isPort[static_cast<size_t>(reduced[static_cast<size_t>(node)])] = true;
    };
    for (size_t e = 0; e < elements.size(); ++e) {
        if (!inService(e) || isPlainResistor(elements[e])) continue;
        markPort(elements[e].a);
        markPort(elements[e].b);
    }
    // An attachment that touches only plain resistors would otherwise be eliminated as an internal
    // node, and its voltage could no longer be read.
    if (!network.outputFloating && graph.attachment >= 0) markPort(graph.attachment);
    std::vector<int> portOfReduced(static_cast<size_t>(m), -1);
    std::vector<int> portRows;  // reduced index of each port
    std::vector<int> internalRows;
    for (int i = 0; i < m; ++i) {
        if (isPort[static_cast<size_t>(i)]) {
            portOfReduced[static_cast<size_t>(i)] = static_cast<int>(portRows.size());
            portRows.push_back(i);
        } else {
            internalRows.push_back(i);
        }
    }
    // The limit is tested on what remains once resistor-only nodes are set aside, so a large mesh
    // of resistors does not count against it.
    if (portRows.size() > static_cast<size_t>(maxPorts))
        return refuse(network, limitMessage("Trop de bornes après réduction : ", portRows.size(), maxPorts));
    auto portOf = [&](int node) {
        if (node == graph.groundNode) return -1;
        const int r = reduced[static_cast<size_t>(node)];
        return r < 0 ? -1 : portOfReduced[static_cast<size_t>(r)];
    };

    // 7. Nodal matrix of the plain resistors, with the leak on every node.
    const auto M = static_cast<size_t>(m);
    std::vector<double> g(M * M, 0.0);
    // The leak gives a diagonal term to a node that no plain resistor touches, whose row would
    // otherwise be all zero.
    for (size_t i = 0; i < M; ++i) g[i * M + i] += nodeLeakSiemens;
    for (size_t e = 0; e < elements.size(); ++e) {
        if (!inService(e) || !isPlainResistor(elements[e])) continue;
        const double conductance = 1.0 / elements[e].value;
        const int i = reduced[static_cast<size_t>(elements[e].a)];
        const int j = reduced[static_cast<size_t>(elements[e].b)];
        // A resistor to ground has -1 at one end and adds to the other end's diagonal alone.
        // Between two nodes, 1000 ohm adds 0.001 to both diagonals and takes 0.001 from the two
        // mirrored cells, which keeps the matrix symmetric.
        if (i >= 0) g[static_cast<size_t>(i) * M + static_cast<size_t>(i)] += conductance;
        if (j >= 0) g[static_cast<size_t>(j) * M + static_cast<size_t>(j)] += conductance;
        if (i >= 0 && j >= 0) {
            g[static_cast<size_t>(i) * M + static_cast<size_t>(j)] -= conductance;
            g[static_cast<size_t>(j) * M + static_cast<size_t>(i)] -= conductance;
        }
    }

    // 8. The port block.
    const size_t P = portRows.size();
    const size_t I = internalRows.size();
    network.portCount = static_cast<int>(P);
    network.conductance.assign(P * P, 0.0);
    for (size_t p = 0; p < P; ++p)
        for (size_t l = 0; l < P; ++l)
            network.conductance[p * P + l] = g[static_cast<size_t>(portRows[p]) * M + static_cast<size_t>(portRows[l])];

    // 9. Eliminate the internal nodes: Gpp - Gpi Gii^-1 Gip.
    if (I > 0 && P > 0) {
        // Example, leak ignored: two ports each joined to one internal node by 1000 ohm. Gii is
        // 0.002 and Gip is (-0.001, -0.001), so the solve gives (-0.5, -0.5). Each port diagonal
        // falls from 0.001 to 0.0005 and the cells between the ports become -0.0005, which is the
        // 2000 ohm of the two in series.
        std::vector<double> gii(I * I);
        std::vector<double> gip(I * P);
        for (size_t q = 0; q < I; ++q) {
            const size_t row = static_cast<size_t>(internalRows[q]) * M;
            for (size_t r = 0; r < I; ++r) gii[q * I + r] = g[row + static_cast<size_t>(internalRows[r])];
            for (size_t l = 0; l < P; ++l) gip[q * P + l] = g[row + static_cast<size_t>(portRows[l])];
        }
        // The solution replaces the right-hand side, so from here on gip holds Gii^-1 Gip.
        if (!solveLinear(gii, gip, static_cast<int>(I), static_cast<int>(P))) return refuse(network, singularMessage);
        for (size_t p = 0; p < P; ++p) {
            const size_t row = static_cast<size_t>(portRows[p]) * M;
            for (size_t q = 0; q < I; ++q) {
                const double factor = g[row + static_cast<size_t>(internalRows[q])];
                // A port with no resistor to this internal node has nothing to subtract.
                if (factor == 0.0) continue;
                for (size_t l = 0; l < P; ++l) network.conductance[p * P + l] -= factor * gip[q * P + l];
            }
        }
    }
    // A resistance so small that its conductance overflows leaves the
    // elimination above alone when both its ends are ports; refuse it here
    // rather than let infinities reach the model.
    for (double x : network.conductance)
        if (!std::isfinite(x)) return refuse(network, singularMessage);

    // 10. Potentiometer branches.
    for (size_t e = 0; e < elements.size(); ++e) {
        const NetElement& el = elements[e];
        if (!inService(e) || el.kind != NetElementKind::Resistive || el.trackCount == 0) continue;
        PotBranch branch;
        branch.portA = portOf(el.a);
        branch.portB = portOf(el.b);
        branch.fixedResistance = el.value;
        branch.trackCount = el.trackCount;
        branch.tracks = el.tracks;
        // Branches are appended here and reactive elements below, so both lists must be empty when
        // the network comes in.
        network.potBranches.push_back(branch);
    }

    // 11-12. Source and reactive elements.
    network.inputPort = portOf(elements[static_cast<size_t>(graph.sourceElement)].a);
    for (int r : reactive) {
        const NetElement& el = elements[static_cast<size_t>(r)];
        ReactiveElement re;
        re.portA = portOf(el.a);
        re.portB = portOf(el.b);
        re.value = el.value;
        re.isCapacitor = el.kind == NetElementKind::Capacitor;
        // Component 7 gives 15 as a capacitor and 14 as an inductor, so keys of different
        // components never meet.
        re.stateKey = 2 * el.component + (re.isCapacitor ? 1 : 0);
        network.reactive.push_back(re);
    }

    // 13. Output.
    if (network.outputFloating || graph.attachment < 0 || graph.attachment == graph.groundNode) {
        // Port -1 with zero gain makes the output read as 0 instead of failing the compilation.
        network.outputPort = -1;
        network.outputGain = 0.0;
    } else {
        network.outputPort = portOf(graph.attachment);
        network.outputGain = 1.0;
    }
    network.ok = true;
    network.message.clear();
    return true;
}

}  // namespace vntl
