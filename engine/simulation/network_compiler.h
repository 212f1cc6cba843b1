#pragma once

// Compiles a schematic with its edit state into a small reduced nodal network
// that the state-space builder evaluates at any knob rotation. A circuit the
// simulation cannot handle is refused with a French message, never thrown.
//
// Message thread and the editor's frequency worker, concurrently: the
// compiler keeps no state and shares nothing but the read-only schematic.

#include "engine/simulation/pot_branch.h"
#include "engine/model/schematic.h"
#include "engine/model/setup.h"

#include <array>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace vntl {

constexpr int maxReactiveElements = 16;
constexpr int maxPorts = 64;
constexpr double nodeLeakSiemens = 1e-12;  // from every node to ground, keeps the nodal matrix regular

struct ReactiveElement {
    int portA = -1;  // -1 = ground
    int portB = -1;
    double value = 0.0;  // farad or henry
    bool isCapacitor = false;
    int stateKey = 0;  // 2 x component + 1 for a capacitor, 2 x component for an inductor
};

struct CompiledNetwork {
    bool ok = false;
    std::string message;          // refusal, French; empty when ok
    std::string schematicId;      // of the schematic compiled: state keys name its parts only
    std::vector<bool> inService;  // per component; meaningful only when ok
    bool outputFloating = false;
    int nodeCount = 0;                                   // order of the unreduced nodal matrix
    std::array<int, switchSlotCount> switchPositions{};  // by slot, 0 = unused slot
    int portCount = 0;
    std::vector<double> conductance;  // portCount x portCount, row-major, siemens
    std::vector<PotBranch> potBranches;
    int inputPort = -1;
    std::vector<ReactiveElement> reactive;  // in state order
    int outputPort = -1;
    double outputGain = 0.0;

    // Set when the network is handed to the filter engine: the knob rotations
    // and output gain (dB) it is heard with from its first sample; NaN where
    // the publisher gives none (the engine then takes the values standing).
    std::array<double, knobSlotCount> heardKnobs = unsetKnobs();
    double heardGainDb = std::numeric_limits<double>::quiet_NaN();

    static constexpr std::array<double, knobSlotCount> unsetKnobs() {
        std::array<double, knobSlotCount> knobs{};
        for (double& k : knobs) k = std::numeric_limits<double>::quiet_NaN();
        return knobs;
    }
};

enum class NetElementKind : int { Resistive = 0, Capacitor = 1, Inductor = 2, Source = 3 };

struct NetElement {
    int a = -1;
    int b = -1;
    NetElementKind kind = NetElementKind::Resistive;
    double value = 0.0;  // ohm (fixed part), farad, henry, or the source's 1 V
    int component = -1;  // -1: source, source resistance, load
    int trackCount = 0;
    std::array<PotTrack, maxTracksPerBranch> tracks{};
};

// What the first stage hands to the reduction.
struct NetworkGraph {
    std::vector<NetElement> elements;
    std::vector<bool> elementInService;
    int nodeCount = 0;
    std::vector<bool> nodeInService;
    int groundNode = -1;
    int sourceElement = -1;
    int attachment = -1;  // node whose voltage is the output; -1 = none
    std::vector<bool> pinned;
    std::vector<int> nodeOfPoint;  // per point of the schematic
};

// Disjoint sets with path halving and no rank: the order of unions decides
// the roots, which keeps the refusals deterministic.
class UnionFind {
public:
    explicit UnionFind(int count);
    int find(int x);
    bool unite(int a, int b);

private:
    std::vector<int> parent;
};

// Never null; a refused network has ok false and its message.
std::unique_ptr<CompiledNetwork> compileNetwork(const Schematic& schematic, const Setup& setup);

// First stage: nodes, elements, blocks, output attachment, series folding.
bool buildNetworkGraph(const Schematic& schematic, const Setup& setup, CompiledNetwork& network, NetworkGraph& graph);

// The parts that carry signal in the setting as the circuit is wired (the
// first stage's in-service bits, one per component), also when the
// simulation then refuses the network (a loop of capacitors, too many
// reactive parts): such parts are still on the board. False when not even
// the wiring could be read (a malformed description, a part without a usable
// value, an ideal source shorted to ground). `points`, when given, gets one
// bit per point: it lies on a node that carries signal.
bool wiredInService(const Schematic& schematic, const Setup& setup, std::vector<bool>& inService,
                    std::vector<bool>* points = nullptr);

}  // namespace vntl
