/*
 * Checks how a knob rotation becomes a resistance. taperLaw maps the rotation to a fraction
 * between 0 and 1, and branchResistance adds a fixed part to the tracks of a branch, each scaled
 * by the law at its own knob. The tests also pin what happens at the ends of travel and on input
 * that is out of range or not a number.
 */
#include "engine/simulation/pot_branch.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace vntl {
namespace {

constexpr double nan = std::numeric_limits<double>::quiet_NaN();

TEST(TaperLaw, SampleValuesAndLimits) {
    struct Case {
        Taper taper;
        double x;
        double expected;
    };
    // Log10A is two straight lines meeting at 0.1: 0.75 gives 0.1 + 0.25 * 1.8 = 0.55. RevLog10A
    // mirrors it as 1 - law(1 - x), so 0.25 gives 1 - 0.55 = 0.45. Rotations are clamped to 0..1,
    // NaN counts as 0, and an unknown taper value follows Log10A.
    const Case cases[] = {
        {Taper::Lin, 0.25, 0.25},       {Taper::Log10A, 0.25, 0.05},
        {Taper::Log10A, 0.5, 0.1},      {Taper::Log10A, 0.75, 0.55},
        {Taper::Log10A, 1.0, 1.0},      {Taper::RevLog10A, 0.25, 0.45},
        {Taper::RevLog10A, 0.5, 0.9},   {Taper::RevLog10A, 0.75, 0.95},
        {Taper::RevLog10A, 1.0, 1.0},   {Taper::RevLog10A, 0.0, 0.0},
        {Taper::Lin, -0.2, 0.0},        {Taper::Log10A, -0.2, 0.0},
        {Taper::RevLog10A, -0.2, 0.0},  {Taper::Lin, nan, 0.0},
        {Taper::RevLog10A, nan, 0.0},   {Taper::Lin, 1.3, 1.0},
        {Taper::Log10A, 1.3, 1.0},      {Taper::Log10A, -INFINITY, 0.0},
        {Taper::Log10A, INFINITY, 1.0}, {static_cast<Taper>(7), 0.75, 0.55},
    };
    for (const auto& c : cases)
        EXPECT_NEAR(taperLaw(c.taper, c.x), c.expected, 1e-15)
            << "taper " << static_cast<int>(c.taper) << " at " << c.x;
}

TEST(TaperLaw, Log10AHasNoJumpAtMidRotation) {
    EXPECT_EQ(taperLaw(Taper::Log10A, 0.5), 0.1);
    // The upper line rises by 1.8 per unit of rotation, so this step may add only 1.8e-9.
    EXPECT_NEAR(taperLaw(Taper::Log10A, 0.5 + 1e-9), 0.1, 1e-8);
}

PotBranch branchOf(double fixed, std::initializer_list<PotTrack> tracks) {
    PotBranch b;
    b.fixedResistance = fixed;
    // trackCount is both the next free index and the final count, so the list must fit in the
    // tracks array.
    for (const auto& t : tracks) b.tracks[static_cast<size_t>(b.trackCount++)] = t;
    return b;
}

TEST(BranchResistance, TracksCountAtLeastOneOhm) {
    std::array<double, knobSlotCount> knobs{};
    // The last field picks the side of the wiper: false scales the track by the law, true by 1 -
    // law. The two therefore swap values between rotation 0 and 1.
    const PotTrack first{2, Taper::Lin, 1e4, false};
    const PotTrack second{2, Taper::Lin, 1e4, true};
    EXPECT_EQ(branchResistance(branchOf(0, {first}), knobs), 1.0);
    EXPECT_EQ(branchResistance(branchOf(0, {second}), knobs), 1e4);
    knobs[2] = 1.0;
    EXPECT_EQ(branchResistance(branchOf(0, {first}), knobs), 1e4);
    EXPECT_EQ(branchResistance(branchOf(0, {second}), knobs), 1.0);
    // A NaN product (an infinite track at a zero law) counts as 1 ohm too.
    knobs[2] = 0.0;
    EXPECT_EQ(branchResistance(branchOf(0, {PotTrack{2, Taper::Lin, INFINITY, false}}), knobs), 1.0);
}

TEST(BranchResistance, FixedPartPlusTracksAtTheirOwnKnobs) {
    std::array<double, knobSlotCount> knobs{};
    knobs[1] = 0.5;
    // Log10A at 0.5 is 0.1, so the track gives 10000 ohms here and 90000 when reversed, plus the
    // fixed 4700.
    EXPECT_NEAR(branchResistance(branchOf(4700, {PotTrack{1, Taper::Log10A, 1e5, false}}), knobs), 14700, 1e-9);
    EXPECT_NEAR(branchResistance(branchOf(4700, {PotTrack{1, Taper::Log10A, 1e5, true}}), knobs), 94700, 1e-9);
    // A ganged pair in series follows one knob; a track on another knob its own.
    knobs[4] = 0.25;
    const auto ganged = branchOf(0, {PotTrack{4, Taper::Lin, 1e3, false}, PotTrack{4, Taper::Lin, 2e3, true},
                                     PotTrack{1, Taper::Lin, 1e3, false}});
    EXPECT_NEAR(branchResistance(ganged, knobs), 250 + 1500 + 500, 1e-9);
    // A track bound to no knob slot reads rotation 0 instead of memory outside the knobs.
    EXPECT_EQ(branchResistance(branchOf(0, {PotTrack{-1, Taper::Lin, 1e3, true}}), knobs), 1e3);
}

}  // namespace
}  // namespace vntl
