#include "engine/simulation/knob_update.h"

#include "tests/engine/test_circuits.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace vntl {
namespace {

constexpr double modelRate = 4 * 48000.0;

// What the engine did before knob updates: the whole system solved, then discretised.
FixedStateSpace rebuilt(const CompiledNetwork& network, const Knobs& knobs) {
    auto work = std::make_unique<StateSpaceWork>();
    FixedStateSpace continuous, discrete;
    EXPECT_TRUE(stateSpaceMatrices(network, knobs, *work, continuous));
    discretise(continuous, modelRate, discrete);
    return discrete;
}

// The largest coefficient difference, against the size of the coefficients.
double relativeDifference(const FixedStateSpace& a, const FixedStateSpace& b) {
    const auto n = static_cast<std::size_t>(a.order);
    double scale = std::abs(b.D), worst = std::abs(a.D - b.D);
    for (std::size_t j = 0; j < n; ++j) {
        for (std::size_t k = 0; k < n; ++k) {
            scale = std::max(scale, std::abs(b.A[j][k]));
            worst = std::max(worst, std::abs(a.A[j][k] - b.A[j][k]));
        }
        scale = std::max({scale, std::abs(b.B[j]), std::abs(b.C[j])});
        worst = std::max({worst, std::abs(a.B[j] - b.B[j]), std::abs(a.C[j] - b.C[j])});
    }
    return worst / scale;
}

// `from` plus the change, written out.
FixedStateSpace applied(const FixedStateSpace& from, const ModelChange& change) {
    FixedStateSpace to = from;
    const auto n = static_cast<std::size_t>(from.order);
    for (std::size_t j = 0; j < n; ++j) {
        for (int i = 0; i < change.rank; ++i) {
            const auto r = static_cast<std::size_t>(i);
            for (std::size_t k = 0; k < n; ++k) to.A[j][k] += change.left[j][r] * change.rightA[r][k];
            to.B[j] += change.left[j][r] * change.rightB[r];
        }
        to.C[j] += change.dC[j];
    }
    to.D += change.dD;
    return to;
}

// Knob movements as the engine follows them, a group at a time: from the
// model made last to the next knob positions. Each updated model must be the
// rebuilt one, and each change must lead from one model to the next.
TEST(KnobUpdate, FollowsTheFullRebuildThroughAMovement) {
    struct Move {
        int slot;
        double to;
    };
    struct Case {
        const char* name;
        Schematic schematic;
        std::vector<std::vector<Move>> movements;  // in turn, each over 40 groups
        int rank;                                  // of the last movement
    };
    const Case cases[] = {
        {"kit, BOOST from 0 to 1", test::equaliserKit(), {{{0, 1.0}}}, 1},
        {"kit, mid LEVEL: two tracks of one pot", test::equaliserKit(), {{{3, 0.95}}}, 2},
        {"kit, ATTEN and WIDTH together", test::equaliserKit(), {{{1, 0.8}, {2, 0.3}}}, 2},
        {"kit, BOOST then high LEVEL then BOOST", test::equaliserKit(), {{{0, 0.6}}, {{4, 0.1}}, {{0, 0.2}}}, 1},
        {"ladder", test::lcLadder(), {{{0, 0.9}}}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto network = compileNetwork(c.schematic, test::setupWith(c.schematic, 600.0, 10000.0));
        ASSERT_TRUE(network->ok);
        auto update = std::make_unique<KnobUpdate>();
        Knobs knobs = defaultSetup(c.schematic).knobs;
        FixedStateSpace model = rebuilt(*network, knobs);
        ModelChange change;
        double worst = 0.0, worstStep = 0.0;
        for (const auto& movement : c.movements) {
            const Knobs start = knobs;
            for (int group = 1; group <= 40; ++group) {
                Knobs next = knobs;
                for (const Move& m : movement) {
                    const double from = start[static_cast<std::size_t>(m.slot)];
                    next[static_cast<std::size_t>(m.slot)] = from + (m.to - from) * group / 40.0;
                }
                FixedStateSpace updated;
                ASSERT_TRUE(update->follow(*network, knobs, next, modelRate, updated, change)) << group;
                worst = std::max(worst, relativeDifference(updated, rebuilt(*network, next)));
                worstStep = std::max(worstStep, relativeDifference(applied(model, change), updated));
                model = updated;
                knobs = next;
            }
        }
        EXPECT_EQ(change.rank, c.rank);
        EXPECT_LT(worst, 1e-12);
        EXPECT_LT(worstStep, 1e-12);
    }
}

// Where an update cannot serve, it says so, and the engine rebuilds in full.
TEST(KnobUpdate, LeavesTheRestToTheFullRebuild) {
    const Schematic kit = test::equaliserKit();
    const auto network = compileNetwork(kit, test::setupWith(kit, 600.0, 10000.0));
    const Knobs start = defaultSetup(kit).knobs;
    FixedStateSpace model;
    ModelChange change;
    struct Case {
        const char* name;
        Knobs to;
        bool refused;
    };
    Knobs unusedKnob = start, everyKnob = start;
    unusedKnob[5] = 0.7;                                                                     // turns nothing in the kit
    for (std::size_t k = 0; k < 5; ++k) everyKnob[k] = 0.31 + 0.1 * static_cast<double>(k);  // seven branches
    for (const auto& [name, to] : {std::pair{"no branch moves", unusedKnob}, {"seven branches move", everyKnob}}) {
        SCOPED_TRACE(name);
        auto update = std::make_unique<KnobUpdate>();
        EXPECT_FALSE(update->follow(*network, start, to, modelRate, model, change));
    }
    CompiledNetwork refused = *network;
    refused.ok = false;
    Knobs boost = start;
    boost[0] = 0.4;
    EXPECT_FALSE(std::make_unique<KnobUpdate>()->follow(refused, start, boost, modelRate, model, change));
}

}  // namespace
}  // namespace vntl
