/*
 * Spreads a group number through a graph with one edge left out, and uses the count of marked
 * nodes reached to decide whether that edge matters.
 */
#include "engine/simulation/node_flood.h"

#include <algorithm>

namespace vntl {

int floodNodes(NodeFlood& g, int start, int group) {
    // An explicit stack: a long chain of wires must not exhaust the call stack.
    std::vector<int> stack{start};
    // Grouping a node before it is pushed puts it on the stack once, even on a cycle; `group` must
    // therefore not be negative.
    g.groups[static_cast<size_t>(start)] = group;
    int count = 0;
    while (!stack.empty()) {
        const int a = stack.back();
        stack.pop_back();
        for (const int e : g.adjacency[static_cast<size_t>(a)]) {
            if (e == g.excluded) continue;
            const auto& [first, second] = g.edges[static_cast<size_t>(e)];
            const int other = first == a ? second : first;
            if (g.groups[static_cast<size_t>(other)] >= 0) continue;
            g.groups[static_cast<size_t>(other)] = group;
            stack.push_back(other);
        }
        if (g.marked[static_cast<size_t>(a)]) ++count;
    }
    return count;
}

bool edgeJoinsMarkedNodes(NodeFlood& g, int edge) {
    std::fill(g.groups.begin(), g.groups.end(), -1);
    g.excluded = edge;
    const auto [first, second] = g.edges[static_cast<size_t>(edge)];
    const int count = floodNodes(g, first, 0);
    // The second end was reached without the edge, so the edge closes a cycle.
    if (g.groups[static_cast<size_t>(second)] == 0) return count >= 2;
    return count >= 1 && floodNodes(g, second, 1) >= 1;
}

}  // namespace vntl
