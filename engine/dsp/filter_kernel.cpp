/*
 * Runs up to two audio channels side by side, one per lane, through half-band up- and downsampling
 * and through state-space models that stand still, glide to another model or advance several
 * samples per block. The functions at the end pick an instantiation for the exact section count or
 * model order from tables built at compile time. The fixed-size kernels copy coefficients and
 * filter memory into local lanes, run the whole stretch and write the memory back, so a signal may
 * be cut into stretches at any sample or block boundary. State-space steps overwrite the signal in
 * place, while the half-band stages read one array and write another. A block model has to be made
 * from a plain model before the block steps can use it.
 */
#include "engine/dsp/filter_kernel.h"

#include <algorithm>
#include <cstddef>
#include <utility>

#if defined(__SSE2__) || defined(_M_X64) || defined(_M_AMD64)
#include <emmintrin.h>
#define VANTREL_SSE2_LANES 1
#endif

// The per-step helpers must dissolve into their loops for the values to stay
// in registers; the compilers' size heuristics give up on the larger orders.
#if defined(_MSC_VER) && !defined(__clang__)
#define VANTREL_FORCE_INLINE __forceinline
#else
#define VANTREL_FORCE_INLINE inline __attribute__((always_inline))
#endif

namespace vntl {

namespace {

#include "engine/dsp/lanes.inc"

// Calls f(0) ... f(N - 1) with compile-time indices, so that every loop over
// sections or states unrolls and its values can live in registers.
template <int N, class F>
inline void unrolled(F&& f) noexcept {
    // The comma fold calls f strictly from index 0 upwards. The half-band loops depend on that
    // order, because section 2 takes as its input what section 0 has just left in the branch.
    [&]<int... I>(std::integer_sequence<int, I...>) {
        (f(std::integral_constant<int, I>{}), ...);
    }
    (std::make_integer_sequence<int, N>{});
}

// Both lanes of one state entry; the second is 0 when only one channel runs.
inline Lanes pairOf(const double* first, const double* second, std::size_t i, int lanes) noexcept {
    // With one lane, `second` is not read at all, so it may hold anything.
    return Lanes::of(first[i], lanes == 2 ? second[i] : 0.0);
}

// With one lane, `second` keeps the memory it had; the values computed in the idle lane are
// dropped.
inline void storePair(Lanes value, double* first, double* second, std::size_t i, int lanes) noexcept {
    first[i] = value.lane0();
    if (lanes == 2) second[i] = value.lane1();
}

// ---- Half-band stages -------------------------------------------------------

bool kernelFits(const Halfband& first, const Halfband& second, int lanes) noexcept {
    const std::size_t n = first.coefficients.size();
    // All four memories must be as long as the coefficient list, since the fixed kernels index
    // them up to N without further checks.
    auto sized = [n](const Halfband& h) {
        return h.upInput.size() == n && h.upOutput.size() == n && h.downInput.size() == n && h.downOutput.size() == n;
    };
    // Both lanes run on the coefficients loaded from `first`, so a second channel qualifies only
    // when its own are equal. An empty stage is turned away because count 0 is the table index of
    // the sample-by-sample path.
    return n >= 1 && n <= maxKernelSections && sized(first) &&
           (lanes == 1 || (second.coefficients == first.coefficients && sized(second)));
}

// The allpass section of Halfband, y = a (u - yp) + xp, on both lanes. Each
// stage runs over a whole stretch, so its speed is that of the recursion
// through yp: written as (a u + xp) - a yp, that recursion is two operations long instead of three.
inline Lanes allpass(Lanes a, Lanes u, Lanes& xp, Lanes& yp) noexcept {
    // With a = 0.5, cleared memory and the inputs 1, 1, the first output is 0.5 and the second
    // (0.5 + 1) - 0.25 = 1.25, the same as 0.5 (1 - 0.5) + 1.
    const Lanes y = (a * u + xp) - a * yp;
    xp = u;
    yp = y;
    return y;
}

// Each input sample feeds two allpass chains, whose results become the even and the odd output
// sample, so `out` needs room for 2 × count entries. `in` and `out` must be different arrays: the
// first pass already writes entry 1, which the second pass still has to read.
template <int N>
void upsampleFixed(Halfband& first, Halfband& second, int lanes, const LanePair* in, LanePair* out,
                   int count) noexcept {
    std::array<Lanes, N> a, xp, yp;
    unrolled<N>([&](auto i) {
        a[i] = Lanes::of(first.coefficients[i]);
        xp[i] = pairOf(first.upInput.data(), second.upInput.data(), i, lanes);
        yp[i] = pairOf(first.upOutput.data(), second.upOutput.data(), i, lanes);
    });
    for (int t = 0; t < count; ++t) {
        Lanes branch0 = Lanes::load(in[t]);
        Lanes branch1 = branch0;
        unrolled<N>([&](auto i) {
            // Even sections form one chain and odd sections the other; with three sections, 0 and
            // 2 act on branch0 and 1 on branch1. The reference lets each section replace its
            // chain's value for the next section of the same parity. The index is a compile-time
            // constant, so no test remains in the loop.
            Lanes& branch = (i % 2 == 0) ? branch0 : branch1;
            branch = allpass(a[i], branch, xp[i], yp[i]);
        });
        branch0.store(out[2 * t]);
        branch1.store(out[2 * t + 1]);
    }
    // The memory goes back only once the stretch is done; until then the channel objects hold the
    // values from before the call.
    unrolled<N>([&](auto i) {
        storePair(xp[i], first.upInput.data(), second.upInput.data(), i, lanes);
        storePair(yp[i], first.upOutput.data(), second.upOutput.data(), i, lanes);
    });
}

// Reads 2 × count entries and writes count. The later input of each pair is kept for the next
// output, across calls too, which is why `downHeld` is loaded and stored along with the section
// memories.
template <int N>
void downsampleFixed(Halfband& first, Halfband& second, int lanes, const LanePair* in, LanePair* out,
                     int count) noexcept {
    std::array<Lanes, N> a, xp, yp;
    unrolled<N>([&](auto i) {
        a[i] = Lanes::of(first.coefficients[i]);
        xp[i] = pairOf(first.downInput.data(), second.downInput.data(), i, lanes);
        yp[i] = pairOf(first.downOutput.data(), second.downOutput.data(), i, lanes);
    });
    Lanes held = Lanes::of(first.downHeld, lanes == 2 ? second.downHeld : 0.0);
    // Each allpass section passes a constant signal unchanged once settled, so halving the sum of
    // the two chains keeps the level: a steady 1 gives 0.5 (1 + 1) = 1.
    const Lanes half = Lanes::of(0.5);
    for (int t = 0; t < count; ++t) {
        Lanes branch0 = Lanes::load(in[2 * t]);
        // The odd chain works on the odd sample of the pair before. For inputs x0, x1, x2, x3 the
        // first output combines x0 with the held sample, the second x2 with x1. `held` must
        // therefore be read before the next line replaces it.
        Lanes branch1 = held;
        held = Lanes::load(in[2 * t + 1]);
        unrolled<N>([&](auto i) {
            Lanes& branch = (i % 2 == 0) ? branch0 : branch1;
            branch = allpass(a[i], branch, xp[i], yp[i]);
        });
        (half * (branch0 + branch1)).store(out[t]);
    }
    unrolled<N>([&](auto i) {
        storePair(xp[i], first.downInput.data(), second.downInput.data(), i, lanes);
        storePair(yp[i], first.downOutput.data(), second.downOutput.data(), i, lanes);
    });
    first.downHeld = held.lane0();
    if (lanes == 2) second.downHeld = held.lane1();
}

// Any other stage: the stage's own calls, one channel after the other.
void upsampleBySample(Halfband& first, Halfband& second, int lanes, const LanePair* in, LanePair* out,
                      int count) noexcept {
    for (int t = 0; t < count; ++t) {
        const auto [a0, b0] = first.upsample(in[t][0]);
        // The second channel's stage is not called when one lane runs, so its memory does not
        // advance; its lane is filled with zeros.
        const auto [a1, b1] = lanes == 2 ? second.upsample(in[t][1]) : std::pair<double, double>{0.0, 0.0};
        out[2 * t] = {a0, a1};
        out[2 * t + 1] = {b0, b1};
    }
}

void downsampleBySample(Halfband& first, Halfband& second, int lanes, const LanePair* in, LanePair* out,
                        int count) noexcept {
    for (int t = 0; t < count; ++t) {
        const double y0 = first.downsample(in[2 * t][0], in[2 * t + 1][0]);
        const double y1 = lanes == 2 ? second.downsample(in[2 * t][1], in[2 * t + 1][1]) : 0.0;
        out[t] = {y0, y1};
    }
}

using StageFunction = void (*)(Halfband&, Halfband&, int, const LanePair*, LanePair*, int) noexcept;

// Entry i of the table is the stage for N = i, so a section count serves directly as the index.
// The stages are wrapped in class templates because a function template cannot be passed as a
// template argument.
template <template <int> class Stage, int... N>
constexpr std::array<StageFunction, sizeof...(N)> stageTable(std::integer_sequence<int, N...>) {
    return {Stage<N>::run...};
}

template <int N>
struct UpStage {
    static void run(Halfband& f, Halfband& s, int lanes, const LanePair* in, LanePair* out, int count) noexcept {
        // N = 0 stands for a stage the fixed kernels cannot take, not for a stage without
        // sections.
        if constexpr (N == 0)
            upsampleBySample(f, s, lanes, in, out, count);
        else
            upsampleFixed<N>(f, s, lanes, in, out, count);
    }
};

template <int N>
struct DownStage {
    static void run(Halfband& f, Halfband& s, int lanes, const LanePair* in, LanePair* out, int count) noexcept {
        if constexpr (N == 0)
            downsampleBySample(f, s, lanes, in, out, count);
        else
            downsampleFixed<N>(f, s, lanes, in, out, count);
    }
};

// One entry more than maxKernelSections, because both 0 and the maximum itself are valid indices.
constexpr auto upStages = stageTable<UpStage>(std::make_integer_sequence<int, maxKernelSections + 1>{});
constexpr auto downStages = stageTable<DownStage>(std::make_integer_sequence<int, maxKernelSections + 1>{});

// ---- State-space steps ------------------------------------------------------
//
// The state update is the one recursion that cannot overlap from one step to
// the next, so its sums are added pairwise (a tree of depth log2 N instead of
// a chain of N additions). That reorders the rounding only: the results stay
// within a few units in the last place of stepStateSpace's.

constexpr int previousInput = maxStates;  // index of the previous input in a StateVector

// The model's coefficients spread over both lanes once per stretch, so both channels run the same
// model. Only the leading N rows and columns are read.
template <int N>
struct Model {
    std::array<std::array<Lanes, N>, N> A;
    std::array<Lanes, N> B, C;
    Lanes D;

    explicit Model(const FixedStateSpace& m) noexcept : D(Lanes::of(m.D)) {
        for (int j = 0; j < N; ++j) {
            for (int k = 0; k < N; ++k) A[j][k] = Lanes::of(m.A[j][k]);
            B[j] = Lanes::of(m.B[j]);
            C[j] = Lanes::of(m.C[j]);
        }
    }
};

// The memory of both channels while a stretch runs: N states and the input of the step before.
// Entries between N and the slot of the previous input are neither read nor written.
template <int N>
struct States {
    std::array<Lanes, N> s;
    Lanes previous;

    States(const StateVector& first, const StateVector& second, int lanes) noexcept
        : previous(pairOf(first.data(), second.data(), previousInput, lanes)) {
        for (int k = 0; k < N; ++k) s[k] = pairOf(first.data(), second.data(), k, lanes);
    }

    void storeTo(StateVector& first, StateVector& second, int lanes) const noexcept {
        for (int k = 0; k < N; ++k) storePair(s[k], first.data(), second.data(), k, lanes);
        // The previous input belongs to the memory as much as the states do: the first step of the
        // next stretch adds it to its own input.
        storePair(previous, first.data(), second.data(), previousInput, lanes);
    }
};

// Σ row[k] × v[k] over Lo <= k < Hi, added pairwise.
template <int Lo, int Hi, int N>
VANTREL_FORCE_INLINE Lanes dot(const std::array<Lanes, N>& row, const std::array<Lanes, N>& v) noexcept {
    // An empty range makes the kernels valid for order 0, where the output is reduced to D times
    // the input.
    if constexpr (Hi <= Lo) {
        return Lanes::of(0.0);
    } else if constexpr (Hi - Lo == 1) {
        return row[Lo] * v[Lo];
    } else {
        // Five terms are added as (p0 + p1) + (p2 + (p3 + p4)), three additions deep instead of
        // four.
        constexpr int mid = (Lo + Hi) / 2;
        return dot<Lo, mid, N>(row, v) + dot<mid, Hi, N>(row, v);
    }
}

// Row j of the state equation: A's row times the old states plus B times the sum of the present
// and the previous input.
template <int N>
VANTREL_FORCE_INLINE Lanes stateUpdate(const Model<N>& m, const std::array<Lanes, N>& s, Lanes inputSum,
                                       int j) noexcept {
    return dot<0, N, N>(m.A[j], s) + inputSum * m.B[j];
}

// The output is taken from the states after the update. With A = 0.5, B = 0.25, C = 1, D = 0 and
// cleared memory, a constant input of 1 gives the states and outputs 0.25, then 0.5 × 0.25 + 2 ×
// 0.25 = 0.625, then 0.8125.
template <int N>
void stepFixed(const FixedStateSpace& model, StateVector& first, StateVector& second, int lanes, LanePair* x,
               int count) noexcept {
    const Model<N> m(model);
    States<N> st(first, second, lanes);
    for (int t = 0; t < count; ++t) {
        const Lanes u = Lanes::load(x[t]);
        const Lanes inputSum = u + st.previous;
        // Every row needs all the old states, so the new ones are collected apart and take over
        // only when the last row is done.
        std::array<Lanes, N> next;
        for (int j = 0; j < N; ++j) next[j] = stateUpdate<N>(m, st.s, inputSum, j);
        Lanes y = m.D * u;
        y = y + dot<0, N, N>(m.C, next);
        st.s = next;
        st.previous = u;
        y.store(x[t]);
    }
    st.storeTo(first, second, lanes);
}

// A glide across a stretch: at step i the weight t = (firstIndex + i + 1) /
// span, 1 at the end of the span (taken as a product with 1 / span: a
// division per step shows, and for the engine's spans, powers of two, the
// two agree); `nextStates(t, inputSum, s)` gives the states after the step,
// and the output terms of `p` move towards the second model's by dC and dD
// at the same weight.
template <int N, class NextStates>
VANTREL_FORCE_INLINE void glide(const Model<N>& p, const std::array<Lanes, N>& dC, Lanes dD, StateVector& first,
                                StateVector& second, int lanes, LanePair* x, int count, int firstIndex, int span,
                                NextStates&& nextStates) noexcept {
    States<N> st(first, second, lanes);
    const double perStep = 1.0 / static_cast<double>(span);
    for (int i = 0; i < count; ++i) {
        // The weight counts from the start of the span and not of this call, so a span cut into
        // several calls gets the same weights as in one. With firstIndex 32 and a span of 128, the
        // first step has 33 / 128.
        const Lanes t = Lanes::of(static_cast<double>(firstIndex + i + 1) * perStep);
        const Lanes u = Lanes::load(x[i]);
        const std::array<Lanes, N> next = nextStates(t, u + st.previous, st.s);
        std::array<Lanes, N> row;
        // The output row is blended anew at each step and applied to the states after the step, as
        // in the plain kernel.
        for (int j = 0; j < N; ++j) row[j] = p.C[j] + dC[j] * t;
        Lanes y = (p.D + dD * t) * u;
        y = y + dot<0, N, N>(row, next);
        st.s = next;
        st.previous = u;
        y.store(x[i]);
    }
    st.storeTo(first, second, lanes);
}

// Runs the full update of both models at every step and blends the results. Both are read up to
// the same N, so they must have the same order and describe the same states.
template <int N>
void stepInterpolatedFixed(const FixedStateSpace& from, const FixedStateSpace& to, StateVector& first,
                           StateVector& second, int lanes, LanePair* x, int count, int firstIndex, int span) noexcept {
    const Model<N> p(from);
    const Model<N> n(to);
    // The differences of the output terms do not change across the stretch.
    const Lanes dD = n.D - p.D;
    std::array<Lanes, N> dC;
    for (int j = 0; j < N; ++j) dC[j] = n.C[j] - p.C[j];
    const Lanes one = Lanes::of(1.0);
    glide<N>(p, dC, dD, first, second, lanes, x, count, firstIndex, span,
             [&](Lanes t, Lanes inputSum, const std::array<Lanes, N>& s) {
                 // vP + (vN - vP) t written as (1 - t) vP + t vN: one operation less on the recursion.
                 const Lanes keep = one - t;
                 // Both updates start from the same old states, so blending their results equals
                 // one step with blended A and B. At t = 1 the second model alone decides.
                 std::array<Lanes, N> next;
                 for (int j = 0; j < N; ++j)
                     next[j] = keep * stateUpdate<N>(p, s, inputSum, j) + t * stateUpdate<N>(n, s, inputSum, j);
                 return next;
             });
}

// vP + t (vN - vP) with vN - vP = left (rightA s + rightB w): the second
// model's product shrinks to R dot products and R columns.
template <int N, int R>
void stepGlidingFixed(const FixedStateSpace& from, const ModelChange& change, StateVector& first, StateVector& second,
                      int lanes, LanePair* x, int count, int firstIndex, int span) noexcept {
    const Model<N> p(from);
    std::array<std::array<Lanes, N>, R> right;
    std::array<Lanes, R> rightB;
    std::array<std::array<Lanes, R>, N> left;
    std::array<Lanes, N> dC;
    for (int i = 0; i < R; ++i) {
        for (int j = 0; j < N; ++j) right[i][j] = Lanes::of(change.rightA[i][j]);
        rightB[i] = Lanes::of(change.rightB[i]);
    }
    for (int j = 0; j < N; ++j) {
        for (int i = 0; i < R; ++i) left[j][i] = Lanes::of(change.left[j][i]);
        dC[j] = Lanes::of(change.dC[j]);
    }
    glide<N>(p, dC, Lanes::of(change.dD), first, second, lanes, x, count, firstIndex, span,
             [&](Lanes t, Lanes inputSum, const std::array<Lanes, N>& s) {
                 std::array<Lanes, R> c;
                 // The weight is applied to these R sums, before they spread over the states,
                 // which costs R products instead of N.
                 for (int r = 0; r < R; ++r) c[r] = t * (dot<0, N, N>(right[r], s) + inputSum * rightB[r]);
                 std::array<Lanes, N> next;
                 for (int j = 0; j < N; ++j) {
                     // The first model's whole update, to which the R weighted columns add the
                     // change. For N = 8 and R = 1 the change costs one dot product of 8 terms and
                     // 8 products, where a second model would need another 64 products for A
                     // alone.
                     Lanes v = stateUpdate<N>(p, s, inputSum, j);
                     for (int r = 0; r < R; ++r) v = v + left[j][r] * c[r];
                     next[j] = v;
                 }
                 return next;
             });
}

// With w_k = u_k + u_(k-1), the steps of one block unroll to
//   s_F = A^F s_0 + sum_k A^(F-1-k) B w_k
//   y_i = D u_i + C A^(i+1) s_0 + sum_(k<=i) C A^(i-k) B w_k.
template <int N, int F>
void stepBlocksFixed(const BlockModel& model, StateVector& first, StateVector& second, int lanes, LanePair* x,
                     int blocks) noexcept {
    std::array<std::array<Lanes, N>, N> P;
    std::array<std::array<Lanes, N>, F> G, H;
    std::array<Lanes, F> h;
    for (int j = 0; j < N; ++j)
        for (int k = 0; k < N; ++k) P[j][k] = Lanes::of(model.P[j][k]);
    for (int m = 0; m < F; ++m) {
        for (int j = 0; j < N; ++j) {
            G[m][j] = Lanes::of(model.G[m][j]);
            H[m][j] = Lanes::of(model.H[m][j]);
        }
        h[m] = Lanes::of(model.h[m]);
    }
    const Lanes D = Lanes::of(model.D);
    States<N> st(first, second, lanes);
    for (int b = 0; b < blocks; ++b) {
        // The position counts blocks of F samples, so the caller's stretch must hold blocks × F
        // entries.
        LanePair* block = x + static_cast<std::ptrdiff_t>(b) * F;
        std::array<Lanes, F> u, w;
        // All inputs are loaded before the first output is stored, since the outputs overwrite the
        // same entries and later sums still need the inputs.
        for (int i = 0; i < F; ++i) u[i] = Lanes::load(block[i]);
        // The first sum reaches back to the last input of the block before; the others stay inside
        // this one.
        w[0] = u[0] + st.previous;
        for (int i = 1; i < F; ++i) w[i] = u[i] + u[i - 1];
        for (int i = 0; i < F; ++i) {
            // Each output starts from the states at the beginning of the block, so no output waits
            // for another and their arithmetic can overlap.
            Lanes y = D * u[i] + dot<0, N, N>(H[i], st.s);
            // An input sum that entered i - k steps earlier arrives through h[i - k]. For i = 2
            // this adds h[2] w[0] + h[1] w[1] + h[0] w[2].
            for (int k = 0; k <= i; ++k) y = y + h[i - k] * w[k];
            y.store(block[i]);
        }
        std::array<Lanes, N> next;
        for (int j = 0; j < N; ++j) {
            Lanes v = dot<0, N, N>(P[j], st.s);
            // Earlier inputs have passed through A more often: with F = 2, w[0] takes G[1] and
            // w[1] takes G[0].
            for (int k = 0; k < F; ++k) v = v + G[F - 1 - k][j] * w[k];
            next[j] = v;
        }
        st.s = next;
        // Only the block's last input is kept, the one value the next block's first sum needs.
        st.previous = u[F - 1];
    }
    st.storeTo(first, second, lanes);
}

using StepFunction = void (*)(const FixedStateSpace&, StateVector&, StateVector&, int, LanePair*, int) noexcept;
using InterpolatedFunction = void (*)(const FixedStateSpace&, const FixedStateSpace&, StateVector&, StateVector&, int,
                                      LanePair*, int, int, int) noexcept;

// Entry N is the kernel for order N, all of them instantiated at compile time, so choosing one at
// run time is a single array access.
template <int... N>
constexpr std::array<StepFunction, sizeof...(N)> stepTable(std::integer_sequence<int, N...>) {
    return {stepFixed<N>...};
}
template <int... N>
constexpr std::array<InterpolatedFunction, sizeof...(N)> interpolatedTable(std::integer_sequence<int, N...>) {
    return {stepInterpolatedFixed<N>...};
}

using GlidingFunction = void (*)(const FixedStateSpace&, const ModelChange&, StateVector&, StateVector&, int, LanePair*,
                                 int, int, int) noexcept;
// The rank is fixed for a whole table and the order is the index within it, hence one table per
// rank.
template <int R, int... N>
constexpr std::array<GlidingFunction, sizeof...(N)> glidingTable(std::integer_sequence<int, N...>) {
    return {stepGlidingFixed<N, R>...};
}

using BlockFunction = void (*)(const BlockModel&, StateVector&, StateVector&, int, LanePair*, int) noexcept;
template <int F, int... N>
constexpr std::array<BlockFunction, sizeof...(N)> blockTable(std::integer_sequence<int, N...>) {
    return {stepBlocksFixed<N, F>...};
}

constexpr auto steps = stepTable(std::make_integer_sequence<int, maxStates + 1>{});
constexpr auto blockSteps1 = blockTable<1>(std::make_integer_sequence<int, maxStates + 1>{});
constexpr auto blockSteps2 = blockTable<2>(std::make_integer_sequence<int, maxStates + 1>{});
constexpr auto blockSteps4 = blockTable<4>(std::make_integer_sequence<int, maxStates + 1>{});
constexpr auto interpolatedSteps = interpolatedTable(std::make_integer_sequence<int, maxStates + 1>{});
constexpr auto glidingSteps1 = glidingTable<1>(std::make_integer_sequence<int, maxStates + 1>{});
constexpr auto glidingSteps2 = glidingTable<2>(std::make_integer_sequence<int, maxStates + 1>{});

inline std::size_t orderIndex(int order) noexcept {
    // Keeps the table access in range for an order outside 0..maxStates: a negative one runs as
    // order 0, a larger one with the leading maxStates states.
    return static_cast<std::size_t>(std::clamp(order, 0, maxStates));
}

}  // namespace

void upsampleLanes(Halfband& first, Halfband& second, int lanes, const LanePair* in, LanePair* out,
                   int count) noexcept {
    // Index 0 leads to the sample-by-sample path, so a stage of an unsupported size, or two
    // channels with different coefficients, is still processed, only more slowly.
    const std::size_t n = kernelFits(first, second, lanes) ? first.coefficients.size() : 0;
    upStages[n](first, second, lanes, in, out, count);
}

void downsampleLanes(Halfband& first, Halfband& second, int lanes, const LanePair* in, LanePair* out,
                     int count) noexcept {
    const std::size_t n = kernelFits(first, second, lanes) ? first.coefficients.size() : 0;
    downStages[n](first, second, lanes, in, out, count);
}

void stepLanes(const FixedStateSpace& model, StateVector& first, StateVector& second, int lanes, LanePair* x,
               int count) noexcept {
    steps[orderIndex(model.order)](model, first, second, lanes, x, count);
}

void stepLanesInterpolated(const FixedStateSpace& from, const FixedStateSpace& to, StateVector& first,
                           StateVector& second, int lanes, LanePair* x, int count, int firstIndex, int span) noexcept {
    // The order of `to` picks the kernel and `from` is read up to that order as well.
    interpolatedSteps[orderIndex(to.order)](from, to, first, second, lanes, x, count, firstIndex, span);
}

void stepLanesGliding(const FixedStateSpace& from, const ModelChange& change, StateVector& first, StateVector& second,
                      int lanes, LanePair* x, int count, int firstIndex, int span) noexcept {
    // Only the ranks 1 and 2 have kernels. A change of higher rank must be glided another way,
    // because here only its first factor would be applied.
    const auto& table = change.rank == 2 ? glidingSteps2 : glidingSteps1;
    table[orderIndex(from.order)](from, change, first, second, lanes, x, count, firstIndex, span);
}

// Precomputes what a block of `factor` steps needs. For A = 0.5, B = 0.25, C = 1 and factor 2 this
// gives P = 0.25, G = {0.25, 0.125} and h = {0.25, 0.125}. From cleared memory the inputs 1, 1
// then have the sums 1 and 2 and end in the state 0.125 × 1 + 0.25 × 2 = 0.625, as two single
// steps do.
void makeBlockModel(const FixedStateSpace& model, int factor, BlockModel& out) noexcept {
    const auto n = orderIndex(model.order);
    // Block kernels exist for 1, 2 and 4 steps; another factor, such as 3, becomes 1. Callers
    // should count blocks by the factor stored in `out`, not by the one they asked for.
    const auto f = static_cast<std::size_t>(factor == 2 || factor == 4 ? factor : 1);
    out.order = static_cast<int>(n);
    out.factor = static_cast<int>(f);
    out.D = model.D;
    // G_m = A^m B and H_i = C A^(i+1), each from the one before.
    for (std::size_t j = 0; j < n; ++j) {
        out.G[0][j] = model.B[j];
        double v = 0.0;
        for (std::size_t k = 0; k < n; ++k) v += model.C[k] * model.A[k][j];
        out.H[0][j] = v;
    }
    // G grows by A from the left and H by A from the right, so both need only matrix-vector
    // products and no power of A.
    for (std::size_t m = 1; m < f; ++m) {
        for (std::size_t j = 0; j < n; ++j) {
            double g = 0.0;
            double c = 0.0;
            for (std::size_t k = 0; k < n; ++k) {
                g += model.A[j][k] * out.G[m - 1][k];
                c += out.H[m - 1][k] * model.A[k][j];
            }
            out.G[m][j] = g;
            out.H[m][j] = c;
        }
    }
    for (std::size_t m = 0; m < f; ++m) {
        double v = 0.0;
        // h[m] = C A^m B is the weight with which an input sum reaches the output m steps later; D
        // is kept apart because it acts on the input itself and not on the sum.
        for (std::size_t k = 0; k < n; ++k) v += model.C[k] * out.G[m][k];
        out.h[m] = v;
    }
    // A^factor, one factor of A at a time.
    out.P = model.A;
    for (std::size_t m = 1; m < f; ++m) {
        // The copy is needed because the product is written into `out.P` while all its old entries
        // are still being read. With factor 1 the loop does not run and P stays A.
        const auto power = out.P;
        for (std::size_t i = 0; i < n; ++i)
            for (std::size_t j = 0; j < n; ++j) {
                double v = 0.0;
                for (std::size_t k = 0; k < n; ++k) v += model.A[i][k] * power[k][j];
                out.P[i][j] = v;
            }
    }
}

void stepLaneBlocks(const BlockModel& model, StateVector& first, StateVector& second, int lanes, LanePair* x,
                    int blocks) noexcept {
    const std::size_t n = orderIndex(model.order);
    // `blocks` counts blocks, not samples: 32 blocks at factor 4 cover 128 entries of `x`. The
    // factor must be the one the model was made with, since P, G, H and h all depend on it.
    const auto& table = model.factor == 4 ? blockSteps4 : model.factor == 2 ? blockSteps2 : blockSteps1;
    table[n](model, first, second, lanes, x, blocks);
}

// Fades from `faded` to what `x` holds and leaves the result in `x`. `position` is the number of
// samples of the fade already done, so the caller advances it by `count` between calls.
void blendLanes(const LanePair* faded, LanePair* x, int count, int position, int length) noexcept {
    for (int i = 0; i < count; ++i) {
        // The limit of 1 lets a stretch run past the end of the fade: from there on `x` keeps its
        // own values.
        const double m = std::min(static_cast<double>(position + i + 1) / static_cast<double>(length), 1.0);
        // A smooth step with zero slope at both ends, so the fade starts and stops without a kink.
        // For a length of 4 the weights are 0.15625, 0.5, 0.84375 and 1.
        const double v = m * m * (3.0 - 2.0 * m);
        // The two weights add up to 1, so where both signals agree the fade does not change the
        // level.
        for (int c = 0; c < 2; ++c) x[i][c] = (1.0 - v) * faded[i][c] + v * x[i][c];
    }
}

}  // namespace vntl
