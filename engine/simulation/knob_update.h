#pragma once

// Following a moving knob exactly, at a fraction of the cost of a rebuild.
//
// A knob changes nothing but the conductances of the potentiometer branches
// it turns, and each branch enters the nodal system as a rank-one term. So
// the system is solved once, at the knobs a movement starts from, for the
// excitations and for the few branches that move; every later position of
// those knobs then follows from that solution by the Woodbury identity on a
// system the size of the branch count, and so does the discretisation. The
// discrete model comes out as the base model plus a correction along fixed
// directions, weighted by a few numbers (a Correction), and the coefficient
// glide between two models of a movement runs cheaply on those: through the
// change's factors (stepLanesGliding), or in the modes of the base model
// (MovementModes, stepModalGlideLanes).
//
// Audio thread: fixed-size storage, no allocation, no exception.

#include "engine/model/setup.h"
#include "engine/simulation/modal_form.h"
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

// A model of a movement against its base. With the base's fixed factors
// Qd (states x r), rho (r x states) and Qa (r x states), see knob_update.cpp:
//   A = A0 - Qd K rho,   B = B0 - Qd b,   C = C0 - c Qa,   D = D0 - d.
// All zero: the base model itself.
struct Correction {
    int rank = 0;
    std::array<std::array<double, maxUpdateRank>, maxUpdateRank> K{};
    std::array<double, maxUpdateRank> b{};
    std::array<double, maxUpdateRank> c{};
    double d = 0.0;
};

// The fixed part of a movement in the modes of its base model, for the glide
// in those modes (stepModalGlideLanes). With z = V^-1 s the modes, P the
// base's modal step and e the input's share of the modes (1 per real mode,
// (1, 0) per pair):
//   voltage[k]  = Qa V P^k            the moving branches' voltages from the
//                                     modes after k of their own steps
//   feedback    = V^-1 Qd             where the branches' correction enters
//   voltageInput[k] = voltage[k] e    what a step's input adds to them
//   voltageLoop[k]  = voltage[k] feedback   and what its correction takes off
struct MovementModes {
    static constexpr int lookAhead = 5;  // voltages after 0 to 4 steps
    int rank = 0;
    ModalForm base;
    std::array<std::array<std::array<double, maxStates>, maxUpdateRank>, lookAhead> voltage{};
    std::array<std::array<double, maxUpdateRank>, maxStates> feedback{};
    std::array<std::array<double, maxUpdateRank>, lookAhead - 1> voltageInput{};
    std::array<std::array<std::array<double, maxUpdateRank>, maxUpdateRank>, lookAhead - 1> voltageLoop{};
};

class KnobUpdate {
public:
    // Drops the base: the next update makes a new one. After the network, the
    // rate or the model in use changed by other means. Its generation ends
    // with it, so that a caller holding a model of the base still to be
    // written knows it was written out.
    void forget() noexcept {
        baseNetwork = nullptr;
        modesMade = false;
        ++baseGeneration;
    }

    // The discrete model of `network` at `to` (by knob slot) for `modelRate`,
    // given that the model in use was made at `from`, and the change from
    // that model to the new one. The result equals discretise(stateSpaceMatrices)
    // up to rounding. False when the update cannot serve: more branches moved
    // than it follows, none moved, or a step is singular or not finite; the
    // caller then builds the model in full.
    bool follow(const CompiledNetwork& network, const Knobs& from, const Knobs& to, double modelRate,
                FixedStateSpace& model, ModelChange& change) noexcept;

    // follow() without writing the model out: afterwards previous() is the
    // correction of the model made last (all zero when this call made a new
    // base) and latest() that of the model at `to`. False where follow() is.
    // A caller that left the model of the latest correction unwritten passes
    // it as `unwritten`: it is written there before a new base replaces the
    // one it belongs to.
    bool track(const CompiledNetwork& network, const Knobs& from, const Knobs& to, double modelRate,
               FixedStateSpace* unwritten = nullptr) noexcept;
    const Correction& previous() const noexcept { return corrections[1 - latestSlot]; }
    const Correction& latest() const noexcept { return corrections[latestSlot]; }

    // The model a correction of the current base stands for.
    void assemble(const Correction& correction, FixedStateSpace& model) const noexcept;

    // The change from the model of one correction to that of another.
    void changeBetween(const Correction& from, const Correction& to, ModelChange& change) const noexcept;

    // The current base in its modes; null when its model has no safe modal
    // form. Made at the first call for a base. `generation` names the base,
    // so that states held in its modes can tell it from the next.
    const MovementModes* modes() noexcept {
        if (modesMade) return modesUsable ? &baseModes : nullptr;  // once per control group of a movement
        return makeModes();
    }
    unsigned generation() const noexcept { return baseGeneration; }  // changes as a base is made or dropped

private:
    bool makeBase(const CompiledNetwork& network, const Knobs& knobs, double modelRate) noexcept;
    const MovementModes* makeModes() noexcept;
    bool othersStill(const CompiledNetwork& network, const Knobs& to) const noexcept;
    bool keepsBase(const CompiledNetwork& network, const Knobs& from, const Knobs& to, double modelRate) const noexcept;
    bool correctionAt(const CompiledNetwork& network, const Knobs& to, Correction& out) const noexcept;
    bool isMoving(int branch) const noexcept {
        for (int i = 0; i < rank; ++i)
            if (moving[static_cast<std::size_t>(i)] == branch) return true;
        return false;
    }

    using Square = std::array<std::array<double, maxStates>, maxStates>;
    template <int Columns>
    using Rows = std::array<std::array<double, Columns>, maxUpdateRank>;
    using Small = std::array<std::array<double, maxUpdateRank>, maxUpdateRank>;

    // The base: the network solved at `baseKnobs` for the excitations and the
    // moving branches. The symbols are those of the notation in knob_update.cpp.
    const CompiledNetwork* baseNetwork = nullptr;
    unsigned baseGeneration = 0;
    double baseRate = 0.0;
    Knobs baseKnobs{};
    unsigned othersSlots = 0;  // bit per knob slot that turns a branch other than the moving ones
    std::array<double, maxUpdateBranches> baseConductance{};  // g0, by branch
    int rank = 0;
    std::array<int, maxUpdateRank> moving{};  // branch indices
    int order = 0;
    FixedStateSpace continuousBase;                  // A0, B0, C0, D0
    Rows<maxStates + 1> branchVoltage{};             // Q: per moving branch, its voltage for each excitation
    Small transfer{};                                // T: branch voltage per branch current
    std::array<double, maxUpdateRank> outputGain{};  // p: output per branch current

    // The discrete base: what the discretisation makes of the branch
    // currents, of the branch voltages, and the model itself.
    double halfStep = 0.0;                                                    // k = 0.5 / modelRate
    std::array<std::array<double, maxUpdateRank>, maxStates> discreteGain{};  // Qd = Lambda Ps
    Rows<maxStates> discreteVoltage{};                                        // rho = Qa Lambda
    Small loop{};                                                             // G = Qa Qd
    std::array<double, maxUpdateRank> sourceVoltage{};                        // rho B0
    FixedStateSpace discreteBase;                                             // Ad0, Bd0, C0, D0

    // The corrections of the model made last, at `lastKnobs`, and of the one
    // before; each update writes the older slot and makes it the latest.
    Knobs lastKnobs{};
    std::array<Correction, 2> corrections{};
    int latestSlot = 0;

    MovementModes baseModes;
    bool modesMade = false;
    bool modesUsable = false;

    // The nodal system with the excitations and the moving branches as right-hand sides.
    static constexpr int rhsColumns = maxStates + 1 + maxUpdateRank;
    std::array<double, maxSystemSize * maxSystemSize> system{};
    std::array<double, maxSystemSize * rhsColumns> solution{};
};

}  // namespace vntl
