/*
 * Works out which parts, wires, points and switch contacts matter across the switch settings left
 * enabled, in two steps. The first walks from the given setup through settings one switch move
 * apart, asking wiredInService about each and gathering the parts found in service. The second
 * turns those parts' pins and the circuit's terminals into anchors of one graph, whose edges are
 * the closed wires and every enabled switch contact at once. liveEdges then keeps the edges that
 * join anchors, and the results are read back from edge numbers to wires, contacts and points. A
 * switch is judged only in the second step, by how many of its contacts count as live.
 */
#include "engine/simulation/live_elements.h"

#include "engine/simulation/network_compiler.h"
#include "engine/simulation/node_flood.h"

#include <algorithm>

namespace vntl {

namespace {

// An index past the end reads as false, so callers may pass shorter vectors, or a negative number
// cast to size_t.
bool bitSet(const std::vector<bool>& bits, size_t index) {
    return index < bits.size() && bits[index];
}

bool validPoint(const Schematic& schematic, int point) {
    return point >= 0 && static_cast<size_t>(point) < schematic.points.size();
}

// Follows component to control to slot and gives -1 when any link is missing or out of range.
int switchSlotOf(const Schematic& schematic, size_t component) {
    if (component >= schematic.controlOfComponent.size()) return -1;
    const int control = schematic.controlOfComponent[component];
    if (control < 0 || static_cast<size_t>(control) >= schematic.controls.size()) return -1;
    const int slot = schematic.controls[static_cast<size_t>(control)].slot;
    return slot >= 0 && slot < switchSlotCount ? slot : -1;
}

// Positions count from 1 and bits from 0: position 3 reads bit 2. A switch without a slot has no
// disabled positions.
bool positionDisabled(const Schematic& schematic, const Setup& setup, int slot, int position) {
    if (slot < 0) return false;
    return bitSet(disabledPositions(schematic, setup, slot), static_cast<size_t>(position - 1));
}

}  // namespace

// Builds the adjacency lists for the flood, then asks it about each edge in turn. The ends of
// every edge must already lie in 0 to pointCount - 1, since they index the lists unchecked.
std::vector<bool> liveEdges(int pointCount, const std::vector<bool>& anchors,
                            const std::vector<std::pair<int, int>>& edges) {
    NodeFlood flood;
    flood.groups.assign(static_cast<size_t>(pointCount), -1);
    flood.marked = anchors;
    flood.marked.resize(static_cast<size_t>(pointCount), false);
    flood.adjacency.resize(static_cast<size_t>(pointCount));
    flood.edges = edges;
    for (size_t e = 0; e < edges.size(); ++e) {
        flood.adjacency[static_cast<size_t>(edges[e].first)].push_back(static_cast<int>(e));
        // An edge from a point to itself is listed once there, not twice.
        if (edges[e].second != edges[e].first)
            flood.adjacency[static_cast<size_t>(edges[e].second)].push_back(static_cast<int>(e));
    }
    std::vector<bool> live(edges.size(), false);
    for (size_t e = 0; e < edges.size(); ++e) live[e] = edgeJoinsMarkedNodes(flood, static_cast<int>(e));
    return live;
}

LiveElements liveElements(const Schematic& schematic, const Setup& setup) {
    const size_t componentCount = schematic.components.size();
    LiveElements live;
    live.components.assign(componentCount, false);
    live.singleContact.assign(componentCount, false);
    live.contacts.assign(componentCount, {});
    live.wires.assign(schematic.wires.size(), false);
    live.points.assign(schematic.points.size(), false);

    // Step 1: every part in service in some enabled switch setting, as
    // wired: a setting the simulation refuses still puts its parts on the
    // board. Settings one switch away from one that brought in something new
    // are read in turn, so that a switch reached only through another's
    // position has its own positions read where it carries signal.
    live.reachedAt.assign(componentCount, {});
    int read = 0;
    std::vector<bool> inService, points;
    std::vector<Setup> pending;
    // Reads one setting and merges what it finds. It queues the setting only if it brought in a
    // new part or reached a switch for the first time; as each can be new only once, the walk ends
    // after at most componentCount queued settings.
    auto collect = [&](const Setup& variant) {
        if (!wiredInService(schematic, variant, inService, &points)) return;
        ++read;
        bool fresh = false;
        for (size_t i = 0; i < componentCount; ++i) {
            const Component& c = schematic.components[i];
            if (c.kind != ComponentKind::Switch) {
                // The test for something new has to come before the next line sets the bit.
                fresh = fresh || (bitSet(inService, i) && !live.components[i]);
                live.components[i] = live.components[i] || bitSet(inService, i);
            } else if (live.reachedAt[i].empty() && validPoint(schematic, c.common) &&
                       bitSet(points, static_cast<size_t>(c.common))) {
                // The first setting that reaches the switch is kept and later ones leave it alone.
                // The given setup is read first, so it wins where it reaches the switch.
                live.reachedAt[i].assign(variant.switches.begin(), variant.switches.end());
                fresh = true;
            }
        }
        if (fresh) pending.push_back(variant);
    };
    collect(setup);
    while (!pending.empty()) {
        // Taken out by value, because collect may push onto pending and move its storage.
        const Setup from = std::move(pending.back());
        pending.pop_back();
        for (const Control& control : schematic.controls) {
            if (!control.isSwitch || control.slot < 0 || control.slot >= switchSlotCount) continue;
            const int link = schematic.linkForSwitchSlot(control.slot);
            if (link >= 0 && bitSet(setup.linkStates, static_cast<size_t>(link)) &&
                schematic.links[static_cast<size_t>(link)].followerSlot == control.slot)
                continue;  // it moves with its leader
            // Tries each other enabled position with the remaining switches left as they stand in
            // from.
            for (int p = 1; p <= control.positionCount; ++p) {
                if (positionDisabled(schematic, setup, control.slot, p) ||
                    from.switches[static_cast<size_t>(control.slot)] == p)
                    continue;
                Setup variant = from;
                variant.switches[static_cast<size_t>(control.slot)] = p;
                collect(variant);
            }
        }
    }
    if (read == 0)  // no setting's wiring could be read: show the circuit whole
        for (size_t i = 0; i < componentCount; ++i)
            live.components[i] = schematic.components[i].kind != ComponentKind::Switch;

    // Step 2: carry it over to the point graph.
    std::vector<bool> anchors(schematic.points.size(), false);
    auto anchor = [&](int point) {
        if (validPoint(schematic, point)) anchors[static_cast<size_t>(point)] = true;
    };
    anchor(schematic.input);
    anchor(schematic.output);
    anchor(schematic.ground);
    for (size_t p = 0; p < schematic.points.size(); ++p)
        if (schematic.points[p].ground) anchors[p] = true;
    // Switches are still false in live.components here, so only the pins of other parts become
    // anchors.
    for (size_t i = 0; i < componentCount; ++i)
        if (live.components[i])
            for (int pin : schematic.components[i].pins) anchor(pin);

    std::vector<std::pair<int, int>> edges;
    // Maps each wire to its edge number. Skipped wires keep -1, so edge numbers and wire numbers
    // can differ: with wire 0 open, wire 1 becomes edge 0.
    std::vector<int> wireEdge(schematic.wires.size(), -1);
    for (size_t w = 0; w < schematic.wires.size(); ++w) {
        const Wire& wire = schematic.wires[w];
        if (bitSet(setup.openWires, w) || !validPoint(schematic, wire.from) || !validPoint(schematic, wire.to))
            continue;
        wireEdge[w] = static_cast<int>(edges.size());
        edges.emplace_back(wire.from, wire.to);
    }
    std::vector<std::vector<int>> contactEdge(componentCount);
    for (size_t i = 0; i < componentCount; ++i) {
        const Component& c = schematic.components[i];
        if (c.kind != ComponentKind::Switch) continue;
        contactEdge[i].assign(c.positions.size(), -1);
        if (!validPoint(schematic, c.common)) continue;
        const int slot = switchSlotOf(schematic, i);
        for (size_t j = 0; j < c.positions.size(); ++j) {
            const int contact = c.positions[j];
            if (!validPoint(schematic, contact) || positionDisabled(schematic, setup, slot, static_cast<int>(j) + 1))
                continue;
            // All enabled positions of a switch are edges together, so one flood covers every
            // setting. Disabled ones keep -1 and can't become live.
            contactEdge[i][j] = static_cast<int>(edges.size());
            edges.emplace_back(c.common, contact);
        }
    }
    const std::vector<bool> liveEdge = liveEdges(static_cast<int>(schematic.points.size()), anchors, edges);

    auto livePoint = [&](int point) {
        if (validPoint(schematic, point)) live.points[static_cast<size_t>(point)] = true;
    };
    for (size_t w = 0; w < schematic.wires.size(); ++w) {
        if (wireEdge[w] < 0 || !liveEdge[static_cast<size_t>(wireEdge[w])]) continue;
        live.wires[w] = true;
        livePoint(schematic.wires[w].from);
        livePoint(schematic.wires[w].to);
    }
    for (size_t i = 0; i < componentCount; ++i) {
        const Component& c = schematic.components[i];
        if (c.kind == ComponentKind::Switch) {
            auto& bits = live.contacts[i];
            bits.assign(c.positions.size(), false);
            int liveCount = 0;
            for (size_t j = 0; j < c.positions.size(); ++j) {
                const int e = contactEdge[i][j];
                if (e < 0 || !liveEdge[static_cast<size_t>(e)]) continue;
                bits[j] = true;
                ++liveCount;
                livePoint(c.positions[j]);
            }
            // A position wired to nothing is the switch's "off": a setting of
            // its own wherever another position leads somewhere (an on/off
            // jumper has two positions, not one wired for good). Its contact
            // may be left out or be a point that leads nowhere: the same off.
            const int slot = switchSlotOf(schematic, i);
            // With no live contact the loop doesn't run and the switch stays dead. Otherwise every
            // enabled position ends up set, though the point of an added one isn't marked live.
            for (size_t j = 0; liveCount > 0 && j < c.positions.size(); ++j) {
                if (bits[j] || positionDisabled(schematic, setup, slot, static_cast<int>(j) + 1)) continue;
                bits[j] = true;
                ++liveCount;
            }
            // A jumper with one live contact and one enabled empty position counts 1 + 1 = 2 and
            // is live; with the empty position disabled it counts 1 and is a single contact.
            live.components[i] = liveCount >= 2;
            live.singleContact[i] = liveCount == 1;
            if (liveCount > 0) livePoint(c.common);
        } else if (live.components[i]) {
            for (int pin : c.pins) livePoint(pin);
        }
    }
    // The terminals stay live even when no live edge or part touches them.
    livePoint(schematic.output);
    livePoint(schematic.input);
    return live;
}

}  // namespace vntl
