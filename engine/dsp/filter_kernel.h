#pragma once

// The filter engine's inner loops: the half-band stages and the state-space
// steps run over a stretch of samples with the two channels side by side,
// one channel per SIMD lane, the state held in registers across the stretch.
// They compute what Halfband::upsample/downsample and stepStateSpace compute
// sample by sample, with some sums regrouped to shorten the recursions: the
// results agree to within rounding (far below 1e-9). All functions: audio
// thread, no allocation.

#include "engine/dsp/halfband.h"
#include "engine/simulation/knob_update.h"
#include "engine/simulation/modal_form.h"
#include "engine/simulation/state_space.h"

#include <array>

namespace vntl {

// One sample of both channels, channel 0 first.
using LanePair = std::array<double, 2>;

// The engine designs every stage with at most this many allpass sections;
// stages with more run through the sample-by-sample Halfband calls.
constexpr int maxKernelSections = 12;

// `count` samples of `in` to 2 x `count` samples of `out`. `lanes` is 1 or 2:
// with 1, the second lane is computed on zeros and `second` is left untouched.
void upsampleLanes(Halfband& first, Halfband& second, int lanes, const LanePair* in, LanePair* out, int count) noexcept;

// 2 x `count` samples of `in` (pairs in time order) to `count` samples of `out`.
void downsampleLanes(Halfband& first, Halfband& second, int lanes, const LanePair* in, LanePair* out,
                     int count) noexcept;

// `count` steps of the discrete model, in place: each input becomes its output.
void stepLanes(const FixedStateSpace& model, StateVector& first, StateVector& second, int lanes, LanePair* x,
               int count) noexcept;

// The same with the coefficients gliding from `from` to `to` (both of `to`'s
// order): the step at index i of the stretch uses the weight
// (firstIndex + i + 1) / span, 1 at the end of the span.
void stepLanesInterpolated(const FixedStateSpace& from, const FixedStateSpace& to, StateVector& first,
                           StateVector& second, int lanes, LanePair* x, int count, int firstIndex, int span) noexcept;

// The same glide when `to` is `from` + `change` and the change has rank 1 or
// 2 (below the order): one matrix product per step instead of two, the
// change entering through its factors.
constexpr int maxGlideRank = 2;
void stepLanesGliding(const FixedStateSpace& from, const ModelChange& change, StateVector& first, StateVector& second,
                      int lanes, LanePair* x, int count, int firstIndex, int span) noexcept;

// The discrete model advanced `factor` steps at a time: from the state at the
// start of a host sample, the state at its end and its `factor` outputs
// follow directly, which takes about half the work of `factor` single steps.
constexpr int maxBlockFactor = 4;
struct BlockModel {
    int order = 0;
    int factor = 1;
    std::array<std::array<double, maxStates>, maxStates> P{};       // A^factor
    std::array<std::array<double, maxStates>, maxBlockFactor> G{};  // row m: A^m B
    std::array<std::array<double, maxStates>, maxBlockFactor> H{};  // row i: C A^(i+1)
    std::array<double, maxBlockFactor> h{};                         // entry m: C A^m B
    double D = 0.0;
};

// `factor` is 1, 2 or 4 (any other counts as 1). Audio thread; no allocation.
void makeBlockModel(const FixedStateSpace& model, int factor, BlockModel& out) noexcept;

// `blocks` host samples of `factor` oversampled steps each, in place; the
// same as stepLanes over blocks x factor samples, up to rounding.
void stepLaneBlocks(const BlockModel& model, StateVector& first, StateVector& second, int lanes, LanePair* x,
                    int blocks) noexcept;

// The modal kernels (modal_kernels.cpp) come in two builds: the baseline
// every x86-64 processor runs, and one with fused multiply-adds for
// processors with AVX2 and FMA. Their results differ in rounding only; an
// engine keeps to one of them, so that its output is the same whatever the
// host's block size.
enum class KernelSet { Baseline, Fused };

// The build this processor runs best. Allocates nothing; any thread.
KernelSet fastestKernels() noexcept;

// `count` steps of a model in its modal form, in place, on states in the
// form's coordinates; the same as stepLanes on the model, up to rounding.
void stepModalLanes(const ModalForm& form, StateVector& first, StateVector& second, int lanes, LanePair* x, int count,
                    KernelSet set = fastestKernels()) noexcept;

// The glide of a movement in the modes of its base (MovementModes), from the
// model of correction `from` to that of `to` with the weights of
// stepLanesInterpolated: the same glide, with a few operations per state
// where the others take a row of A. prepareModalGlide lays the group's
// coefficients out for the steps, each twice (one per channel), once per
// group. Besides the modes, a step carries the moving branches' voltages
// (the modes' own next steps looked ahead), which startModalGlide sets from
// the modes. The rank is 1 or 2 (maxGlideRank).
struct alignas(16) BothLanes {
    std::array<double, 2> lane{};
};
struct alignas(32) FourLanes {
    std::array<double, 4> lane{};
};
// How many of the modes' own next steps the glide looks ahead: the product
// with the modes reaches the correction that many steps later, so that no
// step waits for it (at most MovementModes::lookAhead - 2).
constexpr int glideLookAhead = 2;

struct ModalGlide {
    int realPoles = 0;
    int pairs = 0;
    int rank = 0;
    std::array<BothLanes, maxStates> pole, C;
    std::array<std::array<BothLanes, maxStates>, maxGlideRank> ahead, feedback;  // by moving branch
    // Per moving branch (and pair of branches): at the group's start and its change across the group.
    std::array<std::array<BothLanes, maxGlideRank>, maxGlideRank> K0, Kd;  // halved
    std::array<BothLanes, maxGlideRank> b0, bd, c0, cd;
    std::array<std::array<BothLanes, maxGlideRank>, glideLookAhead + 1> voltageInput;
    std::array<std::array<std::array<BothLanes, maxGlideRank>, maxGlideRank>, glideLookAhead + 1> voltageLoop;
    BothLanes D0, Dd;

    // The same for the fused build's 256-bit steps: registers of two states
    // (each with both channels). A pair's two states sit in the same slot of
    // two registers, the first in one of the `turning` registers, the second
    // in the one `turning` further, so that its turn takes no shuffle.
    static constexpr int maxRegisters = maxStates / 2;
    int registers = 0;
    int turning = 0;
    // The state in each register's low and high half; a half without one
    // names the previous input's entry, which nothing reads from the
    // register and which is stored last.
    std::array<std::array<int, 2>, maxRegisters> slot{};
    std::array<FourLanes, maxRegisters> widePole, wideTurn, wideInput, wideC;  // wideInput: all bits or none
    std::array<std::array<FourLanes, maxRegisters>, maxGlideRank> wideAhead, wideFeedback;
};
struct ModalGlideState {
    StateVector z{};
    std::array<double, maxUpdateRank> feedback{};  // voltage now plus after one step: what the correction reads
    // The voltages after 1 to glideLookAhead of the modes' own steps.
    std::array<std::array<double, maxUpdateRank>, glideLookAhead> ahead{};
};
void prepareModalGlide(const MovementModes& modes, ModalGlide& out) noexcept;  // once per movement base
void glideBetween(const ModalForm& base, const Correction& from, const Correction& to,
                  ModalGlide& out) noexcept;  // once per group
void startModalGlide(const MovementModes& modes, ModalGlideState& state) noexcept;
void stepModalGlideLanes(const ModalGlide& glide, ModalGlideState& first, ModalGlideState& second, int lanes,
                         LanePair* x, int count, int firstIndex, int span, KernelSet set = fastestKernels()) noexcept;

// Crossfade from `faded` into `x` in place: at index i the weight of `x` is
// the smoothstep of min((position + i + 1) / length, 1).
void blendLanes(const LanePair* faded, LanePair* x, int count, int position, int length) noexcept;

}  // namespace vntl
