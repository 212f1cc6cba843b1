#pragma once

// Following a moving knob exactly, at a fraction of the cost of a rebuild.
//
// A knob changes nothing but the conductances of the potentiometer branches
// it turns, and each branch enters the nodal system as a rank-one term. So
// the system is solved once, at the knobs a movement starts from, for the
// excitations and for the few branches that move; every later position of
// those knobs then follows from that solution by the Woodbury identity on a
// system the size of the branch count, and so does the discretisation. The
// discrete model comes out as a base model plus a low-rank correction, and
// the change from one model to the next keeps that form, which lets the
// coefficient glide between them run cheaply (stepLanesGliding).
//
// Audio thread: fixed-size storage, no allocation, no exception.

#include "engine/model/setup.h"
#include "engine/simulation/network_compiler.h"
#include "engine/simulation/state_space.h"

#include <array>

namespace vntl {

constexpr int maxUpdateRank = 4;       // branches moving at once that an update follows
constexpr int maxUpdateBranches = 32;  // potentiometer branches a network may have to be followed

using Knobs = std::array<double, knobSlotCount>;

// One discrete model minus the one before it, when only a few potentiometer
// branches moved: A and B change by left x (rightA | rightB), of rank `rank`;
// C and D change by dC and dD.
struct ModelChange {
    int rank = 0;
    std::array<std::array<double, maxUpdateRank>, maxStates> left{};
    std::array<std::array<double, maxStates>, maxUpdateRank> rightA{};
    std::array<double, maxUpdateRank> rightB{};
    std::array<double, maxStates> dC{};
    double dD = 0.0;
};

class KnobUpdate {
public:
    // Drops the base: the next update makes a new one. After the network, the
    // rate or the model in use changed by other means.
    void forget() noexcept { baseNetwork = nullptr; }

    // The discrete model of `network` at `to` (by knob slot) for `modelRate`,
    // given that the model in use was made at `from`, and the change from
    // that model to the new one. The result equals discretise(stateSpaceMatrices)
    // up to rounding. False when the update cannot serve: more branches moved
    // than it follows, none moved, or a step is singular or not finite; the
    // caller then builds the model in full.
    bool follow(const CompiledNetwork& network, const Knobs& from, const Knobs& to, double modelRate,
                FixedStateSpace& model, ModelChange& change) noexcept;

private:
    bool makeBase(const CompiledNetwork& network, const Knobs& knobs, double modelRate) noexcept;
    bool othersStill(const CompiledNetwork& network, const Knobs& to) const noexcept;
    bool isMoving(int branch) const noexcept {
        for (int i = 0; i < rank; ++i)
            if (moving[static_cast<std::size_t>(i)] == branch) return true;
        return false;
    }

    using Square = std::array<std::array<double, maxStates>, maxStates>;
    template <int Columns>
    using Rows = std::array<std::array<double, Columns>, maxUpdateRank>;

    // The base: the network solved at `baseKnobs` for the excitations and the
    // moving branches. The symbols are those of the notation in knob_update.cpp.
    const CompiledNetwork* baseNetwork = nullptr;
    double baseRate = 0.0;
    Knobs baseKnobs{};
    unsigned othersSlots = 0;  // bit per knob slot that turns a branch other than the moving ones
    std::array<double, maxUpdateBranches> baseConductance{};  // g0, by branch
    int rank = 0;
    std::array<int, maxUpdateRank> moving{};  // branch indices
    int order = 0;
    FixedStateSpace continuousBase;       // A0, B0, C0, D0
    Rows<maxStates + 1> branchVoltage{};  // Q: per moving branch, its voltage for each excitation
    std::array<std::array<double, maxUpdateRank>, maxUpdateRank> transfer{};  // T: branch voltage per branch current
    std::array<std::array<double, maxUpdateRank>, maxStates> stateGain{};     // Ps: derivatives per branch current
    std::array<double, maxUpdateRank> outputGain{};                           // p: output per branch current

    // The discrete base: inverse of (I - kA0), what it makes of the branch
    // currents, and the model itself.
    double halfStep = 0.0;  // k = 0.5 / modelRate
    Square inverse{};       // Lambda
    std::array<std::array<double, maxUpdateRank>, maxStates> discreteGain{};  // Qd = Lambda Ps
    FixedStateSpace discreteBase;                                             // Ad0, Bd0, C0, D0

    // The corrections of the model made last, at `lastKnobs`: 2k E, k Zb +
    // k^2 E B, p Za and p Zb, which the base's terms are multiplied by.
    Knobs lastKnobs{};
    Rows<maxStates> lastA{};
    std::array<double, maxUpdateRank> lastB{};
    std::array<double, maxStates> lastC{};
    double lastD = 0.0;

    // The nodal system with the excitations and the moving branches as right-hand sides.
    static constexpr int rhsColumns = maxStates + 1 + maxUpdateRank;
    std::array<double, maxSystemSize * maxSystemSize> system{};
    std::array<double, maxSystemSize * rhsColumns> solution{};
};

}  // namespace vntl
