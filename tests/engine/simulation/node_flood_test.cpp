#include "engine/simulation/node_flood.h"

#include <gtest/gtest.h>

namespace vntl {
namespace {

NodeFlood graph(int nodes, std::vector<std::pair<int, int>> edges, std::vector<int> marked) {
    NodeFlood g;
    g.groups.assign(static_cast<size_t>(nodes), -1);
    g.marked.assign(static_cast<size_t>(nodes), false);
    for (int m : marked) g.marked[static_cast<size_t>(m)] = true;
    g.adjacency.resize(static_cast<size_t>(nodes));
    g.edges = std::move(edges);
    for (size_t e = 0; e < g.edges.size(); ++e) {
        g.adjacency[static_cast<size_t>(g.edges[e].first)].push_back(static_cast<int>(e));
        if (g.edges[e].second != g.edges[e].first)
            g.adjacency[static_cast<size_t>(g.edges[e].second)].push_back(static_cast<int>(e));
    }
    return g;
}

TEST(NodeFlood, FloodCountsMarkedNodesAndRespectsEarlierGroups) {
    NodeFlood lone = graph(3, {{1, 2}}, {0});
    EXPECT_EQ(floodNodes(lone, 0, 4), 1);
    EXPECT_EQ(lone.groups, (std::vector<int>{4, -1, -1}));

    // 0-1-2-3 in a chain, 0 and 3 marked; node 2 already flooded blocks the way.
    NodeFlood chain = graph(4, {{0, 1}, {1, 2}, {2, 3}}, {0, 3});
    EXPECT_EQ(floodNodes(chain, 0, 0), 2);
    std::fill(chain.groups.begin(), chain.groups.end(), -1);
    chain.groups[2] = 7;
    EXPECT_EQ(floodNodes(chain, 0, 1), 1);
    EXPECT_EQ(chain.groups, (std::vector<int>{1, 1, 7, -1}));
    std::fill(chain.groups.begin(), chain.groups.end(), -1);
    chain.excluded = 1;
    EXPECT_EQ(floodNodes(chain, 3, 0), 1);
    EXPECT_EQ(chain.groups, (std::vector<int>{-1, -1, 0, 0}));
}

TEST(NodeFlood, EdgesBetweenMarkedNodes) {
    // A bridge between two marked nodes joins them; a stub to a dead end does not.
    NodeFlood bridge = graph(4, {{0, 1}, {1, 2}, {1, 3}}, {0, 2});
    EXPECT_TRUE(edgeJoinsMarkedNodes(bridge, 0));
    EXPECT_TRUE(edgeJoinsMarkedNodes(bridge, 1));
    EXPECT_FALSE(edgeJoinsMarkedNodes(bridge, 2));
    EXPECT_EQ(bridge.excluded, 2);

    // A loop holding one marked node carries nothing; with two it does.
    NodeFlood loop = graph(3, {{0, 1}, {1, 2}, {2, 0}}, {0});
    EXPECT_FALSE(edgeJoinsMarkedNodes(loop, 1));
    loop.marked[2] = true;
    EXPECT_TRUE(edgeJoinsMarkedNodes(loop, 1));

    // An edge whose far side has no marked node, though the near side has two.
    NodeFlood lopsided = graph(4, {{0, 1}, {1, 2}, {2, 3}}, {0, 1});
    EXPECT_FALSE(edgeJoinsMarkedNodes(lopsided, 1));
    EXPECT_TRUE(edgeJoinsMarkedNodes(lopsided, 0));
}

}  // namespace
}  // namespace vntl
