#pragma once

// A flood fill over numbered nodes joined by edges, with one edge left out:
// the tool for telling a cycle from a bridge. Refers to the caller's data and
// owns none of it.

#include <utility>
#include <vector>

namespace vntl {

struct NodeFlood {
    std::vector<int>* groups = nullptr;                        // per node; -1 = not reached (the caller resets it)
    const std::vector<bool>* marked = nullptr;                 // per node: counted by the fill
    const std::vector<std::vector<int>>* adjacency = nullptr;  // per node: edge indices, in edge order
    int excluded = -1;                                         // the edge the fill does not cross
    const std::vector<std::pair<int, int>>* edges = nullptr;   // per edge: its two nodes

    // Gives `group` to `start` and to every node reachable from it without the
    // excluded edge and without entering a node already in a group (0 or
    // more). Returns how many of the nodes it reached are marked.
    int floodNodes(int start, int group);
};

}  // namespace vntl
