#pragma once

// Second stage of the network compiler: the checks that the state-space
// formulation needs, and the reduction of the resistive network onto the
// ports.

#include "engine/simulation/network_compiler.h"

#include <vector>

namespace vntl {

// False after writing a refusal into the network; true with it filled and ok.
bool reduceNetwork(const Schematic& schematic, const NetworkGraph& graph, CompiledNetwork& network);

}  // namespace vntl
