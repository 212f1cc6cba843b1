/*
 * Turns a schematic and its edit state into a graph of two-ended elements, then hands that graph
 * to the reduction. Points joined by wires, ground flags and switch contacts collapse into nodes
 * first, and components, source and load become elements between those nodes. A search for
 * biconnected blocks then keeps what shares a block with the source, and series chains inside that
 * block are folded. The steps depend on this order: service bits need the blocks, the output
 * attachment needs the service bits, and folding needs the attachment pinned. A refusal writes its
 * message into the network and returns false, leaving the results of the earlier steps readable.
 */
#include "engine/simulation/network_compiler.h"

#include "engine/simulation/network_reduction.h"

#include <algorithm>
#include <cmath>
#include <deque>

namespace vntl {

namespace {

// Concerns the ideal source alone: behind a source resistance, a grounded input still leaves a
// valid loop and is accepted.
const char* const groundedInputMessage =
    "L'entrée est reliée directement à la masse : la source idéale est en court-circuit.";
const char* const tooManyTracksMessage = "Trop de pistes de potentiomètres en série dans une même branche.";
const char* const malformedMessage = "Le schéma est incomplet : ce circuit ne peut pas être simulé.";

// Returns false in every case, so that a caller can record the refusal and leave in one statement.
bool refuse(CompiledNetwork& network, std::string message) {
    network.ok = false;
    network.message = std::move(message);
    return false;
}

// An index past the end reads as false, so a list of open wires that is short or empty leaves the
// remaining wires closed.
bool bitSet(const std::vector<bool>& bits, size_t index) {
    return index < bits.size() && bits[index];
}

bool validPoint(const Schematic& schematic, int point) {
    return point >= 0 && static_cast<size_t>(point) < schematic.points.size();
}

// The description reader guarantees all of this; a hand-made schematic that
// breaks it is refused rather than read out of bounds.
bool wellFormed(const Schematic& schematic) {
    // Input, output and ground are required, so -1 is refused here, unlike the contacts of a
    // switch below.
    if (!validPoint(schematic, schematic.input) || !validPoint(schematic, schematic.output) ||
        !validPoint(schematic, schematic.ground))
        return false;
    for (const Wire& wire : schematic.wires)
        if (!validPoint(schematic, wire.from) || !validPoint(schematic, wire.to)) return false;
    for (const Component& c : schematic.components) {
        // A switch may have an unconnected common or contact, written as -1. Any other index must
        // exist, because the union step uses it without a further check.
        if (c.kind == ComponentKind::Switch) {
            if (c.common != -1 && !validPoint(schematic, c.common)) return false;
            for (int contact : c.positions)
                if (contact != -1 && !validPoint(schematic, contact)) return false;
            continue;
        }
        // The count must match exactly: the element step reads the first and last pins as the
        // ends, and pin 1 of a pot as its wiper.
        const size_t pinCount = c.kind == ComponentKind::Pot ? 3 : 2;
        if (c.pins.size() != pinCount) return false;
        for (int pin : c.pins)
            if (!validPoint(schematic, pin)) return false;
    }
    return true;
}

// Goes from component to control to slot, and gives -1 when either index is missing or out of
// range. The slot itself is returned unchecked, so the switch step tests its range before indexing
// with it.
int controlSlot(const Schematic& schematic, size_t component) {
    if (component >= schematic.controlOfComponent.size()) return -1;
    const int control = schematic.controlOfComponent[component];
    if (control < 0 || static_cast<size_t>(control) >= schematic.controls.size()) return -1;
    return schematic.controls[static_cast<size_t>(control)].slot;
}

// Lets the edit state override the schematic entry by entry: a list shorter than the component
// list falls back to the drawn value for the rest.
template <typename T, typename U>
T entryOr(const std::vector<T>& values, size_t index, U fallback) {
    return index < values.size() ? values[index] : static_cast<T>(fallback);
}

struct Adjacent {
    int element;
    int node;  // the far end
};

using Adjacency = std::vector<std::vector<Adjacent>>;

// The node's index is the count before the increment, which holds only while nodeInService and
// pinned grow together with nodeCount. Add nodes through this function to keep the three in step.
int newNode(NetworkGraph& graph, bool inService) {
    graph.nodeInService.push_back(inService);
    graph.pinned.push_back(false);
    return graph.nodeCount++;
}

// Elements start out of service and are switched on once the blocks are known. The new element's
// index is the list size before the call, which is how sourceElement is obtained.
void addElement(NetworkGraph& graph, NetElement element) {
    graph.elements.push_back(element);
    graph.elementInService.push_back(false);
}

NetElement twoEnded(int a, int b, NetElementKind kind, double value, int component) {
    NetElement e;
    e.a = a;
    e.b = b;
    e.kind = kind;
    e.value = value;
    e.component = component;
    return e;
}

// Biconnected blocks (Hopcroft-Tarjan) over the multigraph, iteratively.
// The entering element is skipped by index so that parallel elements form a
// block; a child's low value is carried up to its parent, without which a
// plain loop of four or more nodes would split into several blocks.
std::vector<int> findBlocks(const Adjacency& adjacency, int elementCount, int groundNode) {
    const int nodeCount = static_cast<int>(adjacency.size());
    std::vector<int> block(static_cast<size_t>(elementCount), -1);
    // Order of discovery, -1 while a node is unvisited. The low value of a node is the earliest
    // discovery reachable from its subtree through one element that leads back.
    std::vector<int> discovery(static_cast<size_t>(nodeCount), -1);
    std::vector<int> low(static_cast<size_t>(nodeCount), 0);
    std::vector<int> elementStack;
    struct Frame {
        int node;
        int entering;
        size_t next;
    };
    std::vector<Frame> frames;
    int time = 0;
    int blockCount = 0;

    // Depth-first search with an explicit stack, so a long circuit cannot exhaust the call stack.
    // In a loop 0-1-2-3-0 started at node 0, the element from 3 back to 0 sets low[3] to 0, and
    // this is carried to nodes 2 and 1. The test against the parent's discovery fails at 2 (0 < 2)
    // and at 1 (0 < 1), then holds at 0, so all four elements get one block number.
    auto search = [&](int root) {
        discovery[static_cast<size_t>(root)] = low[static_cast<size_t>(root)] = time++;
        frames.push_back({root, -1, 0});
        while (!frames.empty()) {
            Frame& frame = frames.back();
            const size_t u = static_cast<size_t>(frame.node);
            if (frame.next < adjacency[u].size()) {
                const Adjacent step = adjacency[u][frame.next++];
                if (step.element == frame.entering) continue;
                const size_t w = static_cast<size_t>(step.node);
                if (discovery[w] < 0) {
                    elementStack.push_back(step.element);
                    discovery[w] = low[w] = time++;
                    // The element by which the node was entered is kept in the frame, both to skip
                    // it on the way back and to mark where its block ends on the element stack.
                    frames.push_back({step.node, step.element, 0});  // invalidates `frame`
                } else if (discovery[w] < discovery[u]) {
                    // An element leading to an earlier node closes a loop. Seen from the earlier
                    // node, the same element leads to a later discovery and falls through both
                    // tests, so it is stacked once.
                    elementStack.push_back(step.element);
                    low[u] = std::min(low[u], discovery[w]);
                }
                continue;
            }
            const Frame done = frame;
            frames.pop_back();
            // The root has no parent to update, and its blocks were already closed as each of its
            // children finished.
            if (frames.empty()) break;
            const size_t parent = static_cast<size_t>(frames.back().node);
            const size_t child = static_cast<size_t>(done.node);
            low[parent] = std::min(low[parent], low[child]);
            // Nothing below the child reaches above the parent, so the parent separates this block
            // from the rest. The stacked elements down to the one that entered the child form the
            // block; a lone dangling element becomes a block of its own.
            if (low[child] >= discovery[parent]) {
                while (!elementStack.empty()) {
                    const int e = elementStack.back();
                    elementStack.pop_back();
                    block[static_cast<size_t>(e)] = blockCount;
                    if (e == done.entering) break;
                }
                ++blockCount;
            }
        }
    };

    if (groundNode >= 0 && groundNode < nodeCount) search(groundNode);
    // Parts with no path to ground are searched too, so that every element present in the
    // adjacency gets a block number. Elements with both ends on one node keep -1.
    for (int n = 0; n < nodeCount; ++n)
        if (discovery[static_cast<size_t>(n)] < 0) search(n);
    return block;
}

// The first node in service reached from the output, breadth first over every
// element; -1 when the output hangs on nothing in service.
int findAttachment(const NetworkGraph& graph, const Adjacency& adjacency, int outputNode) {
    // The elements crossed on the way lie outside the source's block and carry no current, so the
    // output has the voltage of the node found. An output that is itself in service, or grounded,
    // is its own attachment.
    if (outputNode == graph.groundNode || graph.nodeInService[static_cast<size_t>(outputNode)]) return outputNode;
    std::vector<bool> seen(adjacency.size(), false);
    std::deque<int> queue{outputNode};
    seen[static_cast<size_t>(outputNode)] = true;
    while (!queue.empty()) {
        const int node = queue.front();
        queue.pop_front();
        if (graph.nodeInService[static_cast<size_t>(node)]) return node;
        for (const Adjacent& next : adjacency[static_cast<size_t>(node)]) {
            if (seen[static_cast<size_t>(next.node)]) continue;
            seen[static_cast<size_t>(next.node)] = true;
            queue.push_back(next.node);
        }
    }
    return -1;
}

// Folds every chain of elements in series through unpinned two-element nodes
// into at most an inductor, a resistive branch and a capacitor.
bool foldSeriesChains(NetworkGraph& graph, CompiledNetwork& network) {
    // The size is fixed before folding because the merged pieces are appended to the same list.
    // They have no entry in `visited` or `live`, so the loops must stop here.
    const size_t existing = graph.elements.size();
    std::vector<std::vector<int>> live(static_cast<size_t>(graph.nodeCount));
    for (size_t e = 0; e < existing; ++e) {
        if (!graph.elementInService[e]) continue;
        // Lists the elements in service at each node; dangling parts do not count, so a node with
        // one dangling part and two live ones can still be a series node.
        live[static_cast<size_t>(graph.elements[e].a)].push_back(static_cast<int>(e));
        live[static_cast<size_t>(graph.elements[e].b)].push_back(static_cast<int>(e));
    }
    std::vector<bool> seriesNode(static_cast<size_t>(graph.nodeCount));
    for (size_t n = 0; n < seriesNode.size(); ++n) seriesNode[n] = !graph.pinned[n] && live[n].size() == 2;
    auto isSeries = [&](int node) { return seriesNode[static_cast<size_t>(node)]; };
    // Valid at a series node only, where exactly two elements meet.
    auto otherAt = [&](int node, int element) {
        const auto& at = live[static_cast<size_t>(node)];
        return at[0] == element ? at[1] : at[0];
    };
    auto farEnd = [&](int element, int node) {
        const NetElement& e = graph.elements[static_cast<size_t>(element)];
        return e.a == node ? e.b : e.a;
    };

    const int source = graph.sourceElement;
    std::vector<bool> visited(existing, false);
    for (size_t start = 0; start < existing; ++start) {
        const int e0 = static_cast<int>(start);
        if (!graph.elementInService[start] || visited[start] || e0 == source) continue;

        // Walks back from the `a` end to the outermost element of the chain, so that the forward
        // walk covers the whole chain wherever the scan happened to enter it. Meeting e0 again
        // means the chain is a ring, and the walk stops.
        int node = graph.elements[start].a;
        int first = e0;
        for (size_t step = 0; step < existing && isSeries(node); ++step) {
            const int next = otherAt(node, first);
            if (next == source || next == e0) break;
            first = next;
            node = farEnd(next, node);
        }
        const int chainStart = node;

        std::vector<int> chain;
        int element = first;
        // Collects the chain from its outer end. Marking each element as visited keeps the outer
        // scan from folding the same chain twice, and also ends the walk on a ring.
        for (size_t step = 0; step <= existing; ++step) {
            chain.push_back(element);
            visited[static_cast<size_t>(element)] = true;
            node = farEnd(element, node);
            if (!isSeries(node)) break;
            const int next = otherAt(node, element);
            if (next == source || visited[static_cast<size_t>(next)]) break;
            element = next;
        }
        const int chainEnd = node;
        // A single element has nothing to merge with, and a chain returning to its own start has
        // no two distinct ends to place pieces between. Both stay in service as they are.
        if (chain.size() < 2 || chainStart == chainEnd) continue;

        double inductance = 0.0;
        int inductorComponent = -1;
        double inverseCapacitance = 0.0;
        int capacitorComponent = -1;
        // A flag is needed because the fixed resistance may be zero: a pot track has value 0 and
        // keeps its resistance in `tracks`. For inductors and capacitors the sum itself tells,
        // since their values are checked to be positive.
        bool hasResistive = false;
        NetElement resistive = twoEnded(-1, -1, NetElementKind::Resistive, 0.0, -1);
        // The merged inductor or capacitor takes the lowest component index among its parts,
        // whichever direction the chain was walked in; -1 stands for none yet.
        auto smallest = [](int current, int candidate) {
            return current < 0 ? candidate : std::min(current, candidate);
        };
        for (int c : chain) {
            const NetElement& e = graph.elements[static_cast<size_t>(c)];
            switch (e.kind) {
                case NetElementKind::Inductor:
                    inductance += e.value;
                    inductorComponent = smallest(inductorComponent, e.component);
                    break;
                case NetElementKind::Capacitor:
                    // Capacitors in series add by their inverses: two of 100 nF give 1e7 + 1e7 =
                    // 2e7, and so one of 50 nF.
                    inverseCapacitance += 1.0 / e.value;
                    capacitorComponent = smallest(capacitorComponent, e.component);
                    break;
                case NetElementKind::Resistive:
                    if (!hasResistive) resistive.component = e.component;
                    hasResistive = true;
                    resistive.value += e.value;
                    for (int t = 0; t < e.trackCount; ++t) {
                        // Tracks cannot be summed like fixed resistances, as each depends on its
                        // own knob, so they are carried side by side up to the array's capacity. A
                        // refusal here leaves the chain partly out of service, but the component
                        // and node bits are already set.
                        if (resistive.trackCount == maxTracksPerBranch) return refuse(network, tooManyTracksMessage);
                        resistive.tracks[static_cast<size_t>(resistive.trackCount++)] =
                            e.tracks[static_cast<size_t>(t)];
                    }
                    break;
                case NetElementKind::Source:
                    break;  // never in a chain
            }
            // Only the element is retired. The nodes inside the chain keep their service bit,
            // which wiredInService later reads to tell which points carry signal.
            graph.elementInService[static_cast<size_t>(c)] = false;
        }

        // For example, 1 kOhm, 100 nF, 2 kOhm and 100 nF in series become a 3 kOhm branch and a 50
        // nF capacitor with one node between them. The changed order is harmless because the same
        // current flows through all of them and no pinned node lies inside.
        std::vector<NetElement> pieces;
        if (inductance > 0.0)
            pieces.push_back(twoEnded(-1, -1, NetElementKind::Inductor, inductance, inductorComponent));
        if (hasResistive) pieces.push_back(resistive);
        if (inverseCapacitance > 0.0)
            pieces.push_back(twoEnded(-1, -1, NetElementKind::Capacitor, 1.0 / inverseCapacitance, capacitorComponent));
        int from = chainStart;
        for (size_t i = 0; i < pieces.size(); ++i) {
            // The last piece lands on the existing end node; the others each need a fresh node, so
            // three pieces add two.
            const int to = i + 1 == pieces.size() ? chainEnd : newNode(graph, true);
            pieces[i].a = from;
            pieces[i].b = to;
            graph.elements.push_back(pieces[i]);
            graph.elementInService.push_back(true);
            from = to;
        }
    }
    return true;
}

}  // namespace

// Each element starts as its own root; a negative count gives an empty set.
UnionFind::UnionFind(int count) : parent(static_cast<size_t>(std::max(count, 0))) {
    for (size_t i = 0; i < parent.size(); ++i) parent[i] = static_cast<int>(i);
}

int UnionFind::find(int x) {
    while (parent[static_cast<size_t>(x)] != x) {
        auto& p = parent[static_cast<size_t>(x)];
        p = parent[static_cast<size_t>(p)];  // path halving
        x = p;
    }
    return x;
}

// The root of `a` goes under the root of `b`, so the argument order decides which root survives.
// False means the two were already in one set.
bool UnionFind::unite(int a, int b) {
    const int ra = find(a);
    const int rb = find(b);
    if (ra == rb) return false;
    parent[static_cast<size_t>(ra)] = rb;
    return true;
}

// A malformed schematic is refused before `graph` is reset, and leaves it as the caller passed it.
// Callers that read the graph after a refusal should therefore pass a fresh one, as wiredInService
// does.
bool buildNetworkGraph(const Schematic& schematic, const Setup& setup, CompiledNetwork& network, NetworkGraph& graph) {
    // 1. Switch positions, first of all: even a refused network carries them.
    network.inService.assign(schematic.components.size(), false);
    for (const Control& control : schematic.controls)
        if (control.isSwitch && control.slot >= 0 && control.slot < switchSlotCount)
            network.switchPositions[static_cast<size_t>(control.slot)] =
                effectiveSwitchPosition(schematic, setup, control.slot);
    if (!wellFormed(schematic)) return refuse(network, malformedMessage);

    // 2. Points joined by closed wires, ground flags and current switch contacts.
    const int pointCount = static_cast<int>(schematic.points.size());
    UnionFind points(pointCount);
    for (size_t w = 0; w < schematic.wires.size(); ++w)
        if (!bitSet(setup.openWires, w)) points.unite(schematic.wires[w].from, schematic.wires[w].to);
    for (int p = 0; p < pointCount; ++p)
        if (schematic.points[static_cast<size_t>(p)].ground) points.unite(p, schematic.ground);
    for (size_t i = 0; i < schematic.components.size(); ++i) {
        const Component& c = schematic.components[i];
        if (c.kind != ComponentKind::Switch || c.common < 0) continue;
        const int slot = controlSlot(schematic, i);
        if (slot < 0 || slot >= switchSlotCount) continue;
        const int position = network.switchPositions[static_cast<size_t>(slot)];
        // Positions count from 1, hence the subtraction below. Position 0 or one beyond the
        // contact list joins nothing, and the switch is then open.
        if (position < 1 || static_cast<size_t>(position) > c.positions.size()) continue;
        const int contact = c.positions[static_cast<size_t>(position - 1)];
        if (contact != -1) points.unite(c.common, contact);
    }

    // 3. Node numbers in point order.
    std::vector<int> nodeOfRoot(static_cast<size_t>(pointCount), -1);
    std::vector<int> nodeOfPoint(static_cast<size_t>(pointCount), -1);
    graph = NetworkGraph{};
    for (int p = 0; p < pointCount; ++p) {
        // A node is numbered when its first point is met, so the numbers do not depend on which
        // root the unions chose. With points 0 and 2 joined and point 1 alone, the nodes are 0, 1,
        // 0.
        int& node = nodeOfRoot[static_cast<size_t>(points.find(p))];
        if (node < 0) node = newNode(graph, false);
        nodeOfPoint[static_cast<size_t>(p)] = node;
    }
    graph.nodeOfPoint = nodeOfPoint;
    auto nodeOf = [&](int point) { return nodeOfPoint[static_cast<size_t>(point)]; };
    graph.groundNode = nodeOf(schematic.ground);
    const int inputNode = nodeOf(schematic.input);
    const int outputNode = nodeOf(schematic.output);

    // 4. Elements, in component order.
    for (size_t i = 0; i < schematic.components.size(); ++i) {
        const Component& c = schematic.components[i];
        if (c.kind == ComponentKind::Switch) continue;
        const double value = entryOr(setup.values, i, c.value);
        // The finiteness test is needed beside the comparison, since NaN compares false with zero
        // and would pass. Folding relies on positive values when it divides by a capacitance.
        if (!std::isfinite(value) || value <= 0.0)
            return refuse(network, "La valeur du composant " + c.ref +
                                       " n'est pas un nombre positif fini : ce cas n'est pas simulé.");
        const int component = static_cast<int>(i);
        const int a = nodeOf(c.pins[0]);
        const int b = nodeOf(c.pins.back());
        switch (c.kind) {
            case ComponentKind::Resistor:
                addElement(graph, twoEnded(a, b, NetElementKind::Resistive, value, component));
                break;
            case ComponentKind::Capacitor:
                addElement(graph, twoEnded(a, b, NetElementKind::Capacitor, value, component));
                break;
            case ComponentKind::Inductor: {
                // Zero, negative or NaN means no wire resistance, and the inductor stays a single
                // element; positive infinity is refused.
                const double winding = entryOr(setup.dcr, i, c.dcr);
                if (std::isinf(winding) && winding > 0.0)
                    return refuse(network, "La résistance de fil de la self " + c.ref +
                                               " n'est pas un nombre fini : ce cas n'est pas simulé.");
                if (winding > 0.0) {
                    // The inner node belongs to no point and is not pinned, so the winding
                    // resistance can merge with other resistances in the same chain. Both elements
                    // carry the same component index, and either one marks the part as in service.
                    const int inner = newNode(graph, false);
                    addElement(graph, twoEnded(a, inner, NetElementKind::Inductor, value, component));
                    addElement(graph, twoEnded(inner, b, NetElementKind::Resistive, winding, component));
                } else {
                    addElement(graph, twoEnded(a, b, NetElementKind::Inductor, value, component));
                }
                break;
            }
            case ComponentKind::Pot: {
                const int wiper = nodeOf(c.pins[1]);
                // Each half holds the full resistance of the pot and its own direction. The first
                // half must copy `track` before `reversed` is set for the second. A wiper tied to
                // an end puts one half on a single node, where it drops out of the adjacency.
                PotTrack track;
                track.knobSlot = controlSlot(schematic, i);
                track.taper = entryOr(setup.tapers, i, c.taper);
                track.resistance = value;
                NetElement firstTrack = twoEnded(a, wiper, NetElementKind::Resistive, 0.0, component);
                firstTrack.trackCount = 1;
                firstTrack.tracks[0] = track;
                NetElement secondTrack = twoEnded(wiper, b, NetElementKind::Resistive, 0.0, component);
                track.reversed = true;
                secondTrack.trackCount = 1;
                secondTrack.tracks[0] = track;
                addElement(graph, firstTrack);
                addElement(graph, secondTrack);
                break;
            }
            case ComponentKind::Switch:
                break;
        }
    }

    // 5. Source: a unit voltage behind the source resistance, or ideal.
    if (setup.source > 0.0) {
        const int sourceNode = newNode(graph, false);
        // Set only after every component has been accepted. wiredInService takes a value of 0 or
        // more as the sign that the wiring was read.
        graph.sourceElement = static_cast<int>(graph.elements.size());
        addElement(graph, twoEnded(sourceNode, graph.groundNode, NetElementKind::Source, 1.0, -1));
        addElement(graph, twoEnded(sourceNode, inputNode, NetElementKind::Resistive, setup.source, -1));
    } else {
        if (inputNode == graph.groundNode) return refuse(network, groundedInputMessage);
        graph.sourceElement = static_cast<int>(graph.elements.size());
        addElement(graph, twoEnded(inputNode, graph.groundNode, NetElementKind::Source, 1.0, -1));
    }

    // 6. Load; an infinite (or meaningless) one adds nothing.
    if (std::isfinite(setup.load) && setup.load > 0.0 && outputNode != graph.groundNode)
        addElement(graph, twoEnded(outputNode, graph.groundNode, NetElementKind::Resistive, setup.load, -1));

    // 7. Adjacency; a part shorted on one node is in no list.
    Adjacency adjacency(static_cast<size_t>(graph.nodeCount));
    for (size_t e = 0; e < graph.elements.size(); ++e) {
        const NetElement& el = graph.elements[e];
        if (el.a == el.b) continue;
        adjacency[static_cast<size_t>(el.a)].push_back({static_cast<int>(e), el.b});
        adjacency[static_cast<size_t>(el.b)].push_back({static_cast<int>(e), el.a});
    }

    // 8-9. Only the source's block carries signal.
    const std::vector<int> block = findBlocks(adjacency, static_cast<int>(graph.elements.size()), graph.groundNode);
    // Not -1 here: the ideal source on a grounded input was refused above, and a source behind a
    // resistance has a node of its own, so the source has two distinct ends and is in the
    // adjacency.
    const int sourceBlock = block[static_cast<size_t>(graph.sourceElement)];
    for (size_t e = 0; e < graph.elements.size(); ++e) {
        const NetElement& el = graph.elements[e];
        // Parts in other blocks hang from a single node or have no link to the source, so no
        // signal current crosses them. Both halves of a pot, or the two elements of an inductor,
        // share one component bit, and one in service is enough.
        if (el.a == el.b || block[e] != sourceBlock) continue;
        graph.elementInService[e] = true;
        graph.nodeInService[static_cast<size_t>(el.a)] = true;
        graph.nodeInService[static_cast<size_t>(el.b)] = true;
        if (el.component >= 0) network.inService[static_cast<size_t>(el.component)] = true;
    }

    // 10. Where the output point joins the circuit in service.
    graph.attachment = findAttachment(graph, adjacency, outputNode);
    network.outputFloating = graph.attachment < 0;

    // 11. No series chain runs through these.
    const NetElement& sourceElement = graph.elements[static_cast<size_t>(graph.sourceElement)];
    // Folding would remove these nodes from the live network, while the source, the input and the
    // output voltage must still be found there. The attachment is skipped when it is -1.
    for (int node : {graph.groundNode, inputNode, outputNode, sourceElement.a, sourceElement.b, graph.attachment})
        if (node >= 0) graph.pinned[static_cast<size_t>(node)] = true;

    // 12. Series folding.
    return foldSeriesChains(graph, network);
}

bool wiredInService(const Schematic& schematic, const Setup& setup, std::vector<bool>& inService,
                    std::vector<bool>* points) {
    CompiledNetwork network;
    NetworkGraph graph;
    // The result is ignored on purpose: a chain with too many tracks is refused after the service
    // bits are set, and those bits are still wanted.
    buildNetworkGraph(schematic, setup, network, graph);
    inService = std::move(network.inService);
    if (points != nullptr) {
        points->assign(schematic.points.size(), false);
        // The point map is empty when the schematic was refused as malformed, and every bit then
        // stays false.
        for (size_t p = 0; p < graph.nodeOfPoint.size() && p < points->size(); ++p) {
            const int node = graph.nodeOfPoint[p];
            (*points)[p] = node >= 0 && static_cast<size_t>(node) < graph.nodeInService.size() &&
                           graph.nodeInService[static_cast<size_t>(node)];
        }
    }
    // The blocks, and so the bits, are found once the source is in place.
    return graph.sourceElement >= 0;
}

// The schematic's identity is stored before anything can fail, so a refused network carries it
// too. The reduction runs on a complete graph only; after a refusal the network goes back with its
// message as it stands.
std::unique_ptr<CompiledNetwork> compileNetwork(const Schematic& schematic, const Setup& setup) {
    auto network = std::make_unique<CompiledNetwork>();
    network->schematicId = schematic.id;
    NetworkGraph graph;
    if (buildNetworkGraph(schematic, setup, *network, graph)) reduceNetwork(schematic, graph, *network);
    return network;
}

}  // namespace vntl
