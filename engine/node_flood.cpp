/*
 * Depth-first flood fill that numbers the nodes reachable from a start node without crossing one
 * excluded edge, and counts the marked ones among them.
 */
#include "node_flood.h"

#include <cstddef>

namespace vntl {

int NodeFlood::floodNodes(int start, int group) {
    auto& g = *groups;
    g[static_cast<std::size_t>(start)] = group;
    std::vector<int> stack{start};
    int count = 0;
    while (!stack.empty()) {
        const int node = stack.back();
        stack.pop_back();
        for (int e : (*adjacency)[static_cast<std::size_t>(node)]) {
            if (e == excluded) continue;
            const auto& edge = (*edges)[static_cast<std::size_t>(e)];
            const int other = edge.first == node ? edge.second : edge.first;
            if (g[static_cast<std::size_t>(other)] >= 0) continue;
            // Claimed when pushed rather than when popped, so a node with several edges enters the
            // stack once.
            g[static_cast<std::size_t>(other)] = group;
            stack.push_back(other);
        }
        if (static_cast<std::size_t>(node) < marked->size() && (*marked)[static_cast<std::size_t>(node)]) ++count;
    }
    return count;
}

}  // namespace vntl
