#include "engine/dsp/filter_kernel.h"

#include "tests/engine/test_circuits.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <random>
#include <string>
#include <vector>

// The kernels reorder the arithmetic of the sample-by-sample forms for speed;
// their results must stay within 1e-9 of those forms, here over long runs.

namespace vntl {
namespace {

constexpr double tolerance = 1e-9;
constexpr double attenuationDb = 80.0;
constexpr double noLoad = std::numeric_limits<double>::infinity();
const int stretches[] = {1, 7, 32, 128, 3, 128, 64};  // lengths of the successive calls

std::vector<LanePair> noise(std::size_t length, unsigned seed) {
    std::mt19937 random(seed);
    std::uniform_real_distribution<double> uniform(-1.0, 1.0);
    std::vector<LanePair> x(length);
    for (LanePair& p : x) p = {uniform(random), uniform(random)};
    return x;
}

Schematic rc() {
    test::CircuitBuilder b;
    b.resistor("R1", "in", "out", 1000);
    b.capacitor("C1", "out", "gnd", 100e-9);
    return b.schematic();
}

// The discrete model at four times 48 kHz, knob slot 0 (and the kit's 3) at `knob`.
FixedStateSpace discrete(const Schematic& s, double source, double knob) {
    vntl::Setup setup = test::setupWith(s, source, 10000.0);
    setup.knobs[0] = setup.knobs[3] = knob;
    const FixedStateSpace continuous = test::continuousModel(s, setup);
    FixedStateSpace model;
    EXPECT_TRUE(discretise(continuous, 192000.0, model));
    return model;
}

double worstError(const std::vector<LanePair>& a, const std::vector<LanePair>& b, int lanes) {
    double worst = 0.0;
    for (std::size_t i = 0; i < a.size(); ++i)
        for (int c = 0; c < lanes; ++c) worst = std::max(worst, std::abs(a[i][c] - b[i][c]));
    return worst;
}

TEST(FilterKernel, HalfbandLanesFollowTheStages) {
    for (const double width : {0.01, 0.25 - 20000.0 / 88200.0, 1.0 / 24.0, 0.1458, 0.24}) {
        for (const int lanes : {1, 2}) {
            SCOPED_TRACE(std::to_string(width) + (lanes == 1 ? " mono" : " stereo"));
            Halfband up[2], down[2], upRef[2], downRef[2];
            for (Halfband* h : {&up[0], &up[1], &down[0], &down[1], &upRef[0], &upRef[1], &downRef[0], &downRef[1]})
                h->design(width, attenuationDb);
            const Halfband fresh = up[1];

            std::vector<LanePair> ups, upsRef, downs, downsRef;
            unsigned seed = 1;
            for (const int count : stretches) {
                const std::vector<LanePair> in = noise(static_cast<std::size_t>(count), seed++);
                std::vector<LanePair> out(2 * in.size()), back(in.size());
                upsampleLanes(up[0], up[1], lanes, in.data(), out.data(), count);
                downsampleLanes(down[0], down[1], lanes, out.data(), back.data(), count);
                ups.insert(ups.end(), out.begin(), out.end());
                downs.insert(downs.end(), back.begin(), back.end());
                for (std::size_t t = 0; t < in.size(); ++t) {
                    LanePair first{}, second{}, result{};
                    for (int c = 0; c < lanes; ++c) {
                        std::tie(first[c], second[c]) = upRef[c].upsample(in[t][c]);
                        result[c] = downRef[c].downsample(first[c], second[c]);
                    }
                    upsRef.push_back(first);
                    upsRef.push_back(second);
                    downsRef.push_back(result);
                }
            }
            EXPECT_LT(worstError(ups, upsRef, lanes), tolerance);
            EXPECT_LT(worstError(downs, downsRef, lanes), tolerance);
            if (lanes == 1) {  // the second channel's stages stay as they were
                EXPECT_EQ(up[1].upOutput, fresh.upOutput);
                EXPECT_EQ(down[1].downOutput, fresh.downOutput);
            }
        }
    }
}

TEST(FilterKernel, StateSpaceLanesFollowStepStateSpace) {
    struct Case {
        const char* name;
        FixedStateSpace model;
    };
    const Case cases[] = {
        {"order 0",
         [] {
             FixedStateSpace m;
             m.D = 0.3;
             return m;
         }()},
        {"rc", discrete(rc(), 0.0, 0.5)},
        {"kit", discrete(test::equaliserKit(), 600.0, 0.5)},
        {"ladder", discrete(test::lcLadder(), 600.0, 0.5)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StateVector s0{}, s1{}, r0{}, r1{};
        std::vector<LanePair> out, ref;
        unsigned seed = 5;
        for (int pass = 0; pass < 40; ++pass) {  // some 20000 steps
            for (const int count : stretches) {
                std::vector<LanePair> x = noise(static_cast<std::size_t>(count), seed++);
                for (const LanePair& p : x)
                    ref.push_back({stepStateSpace(c.model, r0, p[0]), stepStateSpace(c.model, r1, p[1])});
                stepLanes(c.model, s0, s1, 2, x.data(), count);
                out.insert(out.end(), x.begin(), x.end());
            }
        }
        EXPECT_LT(worstError(out, ref, 2), tolerance);
        EXPECT_EQ(s0[maxStates], r0[maxStates]);  // the previous input travels with the states
    }
}

// A host sample of `factor` steps at a time, against the steps one by one.
TEST(FilterKernel, BlocksFollowStepStateSpace) {
    for (const Schematic& s : {rc(), test::equaliserKit(), test::lcLadder()}) {
        const FixedStateSpace model = discrete(s, 600.0, 0.5);
        for (const int factor : {1, 2, 4}) {
            SCOPED_TRACE(std::to_string(model.order) + " states, x" + std::to_string(factor));
            BlockModel blocks;
            makeBlockModel(model, factor, blocks);
            StateVector s0{}, s1{}, r0{}, r1{};
            std::vector<LanePair> out, ref;
            unsigned seed = 3;
            for (int pass = 0; pass < 10; ++pass) {  // some 20000 steps at x4
                for (const int count : stretches) {
                    std::vector<LanePair> x = noise(static_cast<std::size_t>(count * factor), seed++);
                    for (const LanePair& p : x)
                        ref.push_back({stepStateSpace(model, r0, p[0]), stepStateSpace(model, r1, p[1])});
                    stepLaneBlocks(blocks, s0, s1, 2, x.data(), count);
                    out.insert(out.end(), x.begin(), x.end());
                }
            }
            EXPECT_LT(worstError(out, ref, 2), tolerance);
            for (std::size_t k = 0; k < static_cast<std::size_t>(model.order); ++k)
                EXPECT_NEAR(s0[k], r0[k], tolerance);
            EXPECT_EQ(s1[maxStates], r1[maxStates]);
        }
    }
}

// Both builds of the modal kernels: the baseline, and the one this processor
// runs best (the same where it has no fused multiply-adds).
const KernelSet kernelSets[] = {KernelSet::Baseline, fastestKernels()};

std::string nameOf(KernelSet set) {
    return set == KernelSet::Fused ? "fused" : "baseline";
}

// The modal steps, on states taken into the form's coordinates and back,
// against the model's own steps; one lane leaves the second alone.
TEST(FilterKernel, ModalLanesFollowStepStateSpace) {
    for (const Schematic& s : {rc(), test::equaliserKit(), test::lcLadder()}) {
        const FixedStateSpace model = discrete(s, 600.0, 0.5);
        ModalForm form;
        ASSERT_TRUE(makeModalForm(model, form));
        for (const auto& [set, lanes] :
             {std::pair{kernelSets[0], 1}, {kernelSets[0], 2}, {kernelSets[1], 1}, {kernelSets[1], 2}}) {
            SCOPED_TRACE(std::to_string(model.order) + " states, " + std::to_string(lanes) + " lanes, " + nameOf(set));
            StateVector r0{}, r1{}, p0{}, p1{}, z0{}, z1{};
            const StateVector untouched = z1;
            std::vector<LanePair> out, ref;
            unsigned seed = 11;
            for (int pass = 0; pass < 40; ++pass) {
                for (const int count : stretches) {
                    std::vector<LanePair> x = noise(static_cast<std::size_t>(count), seed++);
                    for (const LanePair& p : x)
                        ref.push_back(
                            {stepStateSpace(model, r0, p[0]), lanes == 2 ? stepStateSpace(model, r1, p[1]) : 0.0});
                    toModes(form, p0, z0);
                    if (lanes == 2) toModes(form, p1, z1);
                    stepModalLanes(form, z0, z1, lanes, x.data(), count, set);
                    fromModes(form, z0, p0);
                    if (lanes == 2) fromModes(form, z1, p1);
                    out.insert(out.end(), x.begin(), x.end());
                }
            }
            EXPECT_LT(worstError(out, ref, lanes), tolerance);
            for (std::size_t k = 0; k <= maxStates; ++k) EXPECT_NEAR(p0[k], r0[k], tolerance);
            if (lanes == 1) {
                EXPECT_EQ(z1, untouched);
            }
        }
    }
}

// The glide of one group: states from the blend of both models' updates,
// output from the blend of both output rows, the weight reaching 1 at the
// end of the span; written here the plain way.
double glideStep(const FixedStateSpace& p, const FixedStateSpace& n, StateVector& s, double u, double t) {
    const auto order = static_cast<std::size_t>(n.order);
    StateVector next{};
    for (std::size_t j = 0; j < order; ++j) {
        double vP = (u + s[maxStates]) * p.B[j];
        double vN = (u + s[maxStates]) * n.B[j];
        for (std::size_t k = 0; k < order; ++k) {
            vP += p.A[j][k] * s[k];
            vN += n.A[j][k] * s[k];
        }
        next[j] = vP + (vN - vP) * t;
    }
    double y = (p.D + (n.D - p.D) * t) * u;
    for (std::size_t j = 0; j < order; ++j) y += (p.C[j] + (n.C[j] - p.C[j]) * t) * next[j];
    for (std::size_t j = 0; j < order; ++j) s[j] = next[j];
    s[maxStates] = u;
    return y;
}

using GlideKernel = std::function<void(StateVector&, StateVector&, LanePair*, int, int, int)>;

// The worst difference from glideStep over a hundred groups of stretches of
// varied lengths.
double worstGlideError(const FixedStateSpace& from, const FixedStateSpace& to, const GlideKernel& kernel) {
    constexpr int span = 128;  // a group at four times the host rate
    StateVector s0{}, s1{}, r0{}, r1{};
    double worst = 0.0;
    unsigned seed = 9;
    for (int group = 0; group < 100; ++group) {
        for (int first = 0; first < span;) {
            const int count = std::min(span - first, stretches[static_cast<std::size_t>(group + first) % 7]);
            std::vector<LanePair> x = noise(static_cast<std::size_t>(count), seed++);
            std::vector<LanePair> ref;
            for (int i = 0; i < count; ++i) {
                const double t = static_cast<double>(first + i + 1) / span;
                ref.push_back({glideStep(from, to, r0, x[static_cast<std::size_t>(i)][0], t),
                               glideStep(from, to, r1, x[static_cast<std::size_t>(i)][1], t)});
            }
            kernel(s0, s1, x.data(), count, first, span);
            worst = std::max(worst, worstError(x, ref, 2));
            first += count;
        }
    }
    return worst;
}

TEST(FilterKernel, InterpolatedLanesFollowTheGlide) {
    for (const Schematic& s : {test::equaliserKit(), test::lcLadder()}) {
        const FixedStateSpace from = discrete(s, 600.0, 0.3);
        const FixedStateSpace to = discrete(s, 600.0, 0.35);
        SCOPED_TRACE(to.order);
        EXPECT_LT(worstGlideError(from, to,
                                  [&](StateVector& a, StateVector& b, LanePair* x, int count, int first, int span) {
                                      stepLanesInterpolated(from, to, a, b, 2, x, count, first, span);
                                  }),
                  tolerance);
    }
}

// A knob moved in three small steps, from its described setup: rank 1 (the
// kit's BOOST, the ladder's resistor) and 2 (the kit's mid LEVEL, two tracks
// of one pot).
struct GlideCase {
    const char* name;
    Schematic schematic;
    std::size_t slot;

    std::array<Knobs, 3> knobSteps() const {
        std::array<Knobs, 3> knobs;
        for (std::size_t i = 0; i < 3; ++i) {
            knobs[i] = defaultSetup(schematic).knobs;
            knobs[i][slot] = 0.3 + 0.05 * static_cast<double>(i);
        }
        return knobs;
    }
};
std::vector<GlideCase> glideCases() {
    return {{"kit BOOST", test::equaliserKit(), 0},
            {"kit mid LEVEL", test::equaliserKit(), 3},
            {"ladder", test::lcLadder(), 0}};
}

// The same glide through the factors of the change between two updated
// models: rank 1 (the kit's BOOST, the ladder's resistor) and 2 (the kit's
// mid LEVEL, two tracks of one pot).
TEST(FilterKernel, GlidingLanesFollowTheGlide) {
    for (const GlideCase& c : glideCases()) {
        SCOPED_TRACE(c.name);
        const auto network = compileNetwork(c.schematic, test::setupWith(c.schematic, 600.0, 10000.0));
        auto update = std::make_unique<KnobUpdate>();
        const std::array<Knobs, 3> knobs = c.knobSteps();
        FixedStateSpace from, to;
        ModelChange change;
        ASSERT_TRUE(update->follow(*network, knobs[0], knobs[1], 192000.0, from, change));
        ASSERT_TRUE(update->follow(*network, knobs[1], knobs[2], 192000.0, to, change));
        ASSERT_LE(change.rank, maxGlideRank);
        EXPECT_LT(worstGlideError(from, to,
                                  [&](StateVector& a, StateVector& b, LanePair* x, int count, int first, int span) {
                                      stepLanesGliding(from, change, a, b, 2, x, count, first, span);
                                  }),
                  tolerance);
    }
}

// The same glide in the modes of the movement's base, from the corrections
// of two updated models: rank 1 and 2, real poles and pairs, sixteen states.
// The states go into the modes at each stretch and back.
TEST(FilterKernel, ModalGlideFollowsTheGlide) {
    for (const GlideCase& c : glideCases()) {
        SCOPED_TRACE(c.name);
        const auto network = compileNetwork(c.schematic, test::setupWith(c.schematic, 600.0, 10000.0));
        auto update = std::make_unique<KnobUpdate>();
        const std::array<Knobs, 3> knobs = c.knobSteps();
        ASSERT_TRUE(update->track(*network, knobs[0], knobs[1], 192000.0));
        ASSERT_TRUE(update->track(*network, knobs[1], knobs[2], 192000.0));
        const Correction previous = update->previous(), next = update->latest();
        const MovementModes* modes = update->modes();
        ASSERT_NE(modes, nullptr);
        ASSERT_LE(modes->rank, maxGlideRank);
        FixedStateSpace from, to;
        update->assemble(previous, from);
        update->assemble(next, to);
        ModalGlide glide;
        prepareModalGlide(*modes, glide);
        glideBetween(modes->base, previous, next, glide);
        for (const KernelSet set : kernelSets) {
            SCOPED_TRACE(nameOf(set));
            EXPECT_LT(
                worstGlideError(from, to,
                                [&](StateVector& a, StateVector& b, LanePair* x, int count, int firstIndex, int span) {
                                    ModalGlideState ma, mb;
                                    toModes(modes->base, a, ma.z);
                                    toModes(modes->base, b, mb.z);
                                    startModalGlide(*modes, ma);
                                    startModalGlide(*modes, mb);
                                    stepModalGlideLanes(glide, ma, mb, 2, x, count, firstIndex, span, set);
                                    fromModes(modes->base, ma.z, a);
                                    fromModes(modes->base, mb.z, b);
                                }),
                tolerance);
        }
    }
}

}  // namespace
}  // namespace vntl
