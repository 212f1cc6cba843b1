#pragma once

// Flood fill over a graph of numbered nodes (the schematic's points) joined by
// edges (closed wires, switch contacts). It tells which edges can carry
// signal: an edge matters only when marked nodes lie on both of its sides.

#include <utility>
#include <vector>

namespace vntl {

struct NodeFlood {
    std::vector<int> groups;                  // per node; -1 until a flood reaches it
    std::vector<bool> marked;                 // per node: counted by the flood
    std::vector<std::vector<int>> adjacency;  // per node: the edges touching it, in edge order
    int excluded = -1;                        // the one edge the flood does not cross
    std::vector<std::pair<int, int>> edges;   // per edge: its two nodes (first, second)
};

// Gives `group` to `start` and to every node reachable from it without
// crossing the excluded edge or entering a node that already has a group;
// returns how many marked nodes it reached, `start` included. Writes only
// the groups. The caller resets the groups to -1 before a fresh flood.
int floodNodes(NodeFlood& g, int start, int group);

// Whether edge `edge` lies between marked nodes: on a cycle, when its part of
// the graph holds at least two; as a bridge, when each side holds one. Resets
// every group and sets `excluded` to the edge.
bool edgeJoinsMarkedNodes(NodeFlood& g, int edge);

}  // namespace vntl
