// The modal kernels in two builds: the baseline, SSE2, which every x86-64
// processor has (other processors: the same arithmetic a lane at a time),
// and, for processors with AVX2 and FMA, one with fused multiply-adds and
// three-operand instructions, which takes about half the instructions. The
// build runs where the plug-in is built for the baseline; the processor is
// asked at run time which of the two it can run.

#include "engine/dsp/filter_kernel.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <utility>

#if defined(__x86_64__) || defined(_M_X64) || defined(_M_AMD64)
#define VANTREL_X86_64 1
#define VANTREL_SSE2_LANES 1
#include <immintrin.h>
#if defined(_MSC_VER) && !defined(__clang__)
#include <intrin.h>
#endif
#endif

namespace vntl {

namespace {

constexpr std::size_t previousInput = maxStates;  // index of the previous input in a StateVector

namespace baseline {

#include "engine/dsp/lanes.inc"

inline Lanes fma(Lanes a, Lanes b, Lanes c) noexcept {
    return a * b + c;
}
inline Lanes fnma(Lanes a, Lanes b, Lanes c) noexcept {
    return c - a * b;
}

// Products added pairwise: a tree of depth log2 N instead of a chain of N.
template <int Lo, int Hi, int N>
inline Lanes dotRange(const std::array<Lanes, N>& a, const std::array<Lanes, N>& b) noexcept {
    if constexpr (Hi <= Lo) {
        return Lanes::of(0.0);
    } else if constexpr (Hi - Lo == 1) {
        return a[Lo] * b[Lo];
    } else {
        constexpr int mid = (Lo + Hi) / 2;
        return dotRange<Lo, mid, N>(a, b) + dotRange<mid, Hi, N>(a, b);
    }
}
template <int N>
inline Lanes dot(const std::array<Lanes, N>& a, const std::array<Lanes, N>& b) noexcept {
    return dotRange<0, N, N>(a, b);
}

#include "engine/dsp/modal_kernels.inc"

using ModalGlideFunction = void (*)(const ModalGlide&, ModalGlideState&, ModalGlideState&, int, LanePair*, int, int,
                                    int) noexcept;

// The glide in a movement's modes. With v0 ... vL the branch voltages of
// the modes and of their own next 1 to L steps (L = glideLookAhead, see
// MovementModes), one step of weight t is
//   e   = K(t)/2 (v0 + v1) + b(t) w          the branches' correction
//   z'  = P z + w e_in - feedback e
//   vk' = v(k+1) + ink w - loopk e           for k < L
//   vL' = voltage(L+1) z + inL w - loopL e
//   y   = C z' - c(t) v0' + (D - d(t)) u
// The product with the modes reaches the correction L steps later, and the
// correction's own recursion is through a = v0 + v1 alone, so that no step
// waits for a whole product of the step before.
//
// The coefficients are read from `g` at each step, from memory the output
// might share as far as the compiler knows: they stay there, and the
// registers are left to the states.
template <int R, int P, int Q>
void stepModalGlideFixed(const ModalGlide& g, ModalGlideState& first, ModalGlideState& second, int lanes, LanePair* x,
                         int count, int firstIndex, int span) noexcept {
    // Laid out as in stepModalFixed: real poles, then the pairs' first and
    // second states.
    struct Modes {
        std::array<Lanes, R> real;
        std::array<Lanes, P> one, two;
    };
    // The product of a row of `g` with the modes.
    auto dotRow = [](const std::array<BothLanes, maxStates>& row, const Modes& z) {
        std::array<Lanes, R> real;
        std::array<Lanes, P> one, two;
        for (int j = 0; j < R; ++j) real[j] = Lanes::load(row[static_cast<std::size_t>(j)]);
        for (int p = 0; p < P; ++p) {
            one[p] = Lanes::load(row[static_cast<std::size_t>(R + 2 * p)]);
            two[p] = Lanes::load(row[static_cast<std::size_t>(R + 2 * p + 1)]);
        }
        return dot<R>(real, z.real) + (dot<P>(one, z.one) + dot<P>(two, z.two));
    };
    Modes z;
    for (int j = 0; j < R; ++j) z.real[j] = pairOf(first.z.data(), second.z.data(), static_cast<std::size_t>(j), lanes);
    for (int p = 0; p < P; ++p) {
        const auto k = static_cast<std::size_t>(R + 2 * p);
        z.one[p] = pairOf(first.z.data(), second.z.data(), k, lanes);
        z.two[p] = pairOf(first.z.data(), second.z.data(), k + 1, lanes);
    }
    constexpr int L = glideLookAhead;
    std::array<Lanes, Q> a;
    std::array<std::array<Lanes, Q>, L> v;  // after 1 to L steps
    for (int i = 0; i < Q; ++i) {
        const auto is = static_cast<std::size_t>(i);
        a[i] = pairOf(first.feedback.data(), second.feedback.data(), is, lanes);
        for (int k = 0; k < L; ++k) v[k][i] = pairOf(first.ahead[k].data(), second.ahead[k].data(), is, lanes);
    }
    const Lanes zero = Lanes::of(0.0);
    auto at = [](const BothLanes& value) { return Lanes::load(value); };

    Lanes previous = pairOf(first.z.data(), second.z.data(), previousInput, lanes);
    // The weight by a product with 1 / span: for the engine's spans, powers
    // of two, the same as the quotient, and a division per step shows.
    const double perStep = 1.0 / static_cast<double>(span);
    for (int step = 0; step < count; ++step) {
        const Lanes t = Lanes::of(static_cast<double>(firstIndex + step + 1) * perStep);
        const Lanes u = Lanes::load(x[step]);
        const Lanes w = u + previous;
        const std::array<Lanes, Q> e = glideCorrection<Q>(g, t, w, a);
        const std::array<Lanes, Q> v0 = glideVoltages<Q>(g, w, e, v, a, [&](int i) { return dotRow(g.ahead[i], z); });
        for (int j = 0; j < R; ++j) {
            const auto js = static_cast<std::size_t>(j);
            Lanes in = w;  // less the correction
            for (int l = 0; l < Q; ++l) in = fnma(at(g.feedback[l][js]), e[l], in);
            z.real[j] = fma(at(g.pole[js]), z.real[j], in);
        }
        for (int p = 0; p < P; ++p) {
            const auto k = static_cast<std::size_t>(R + 2 * p);
            Lanes inOne = w, inTwo = zero;
            for (int l = 0; l < Q; ++l) {
                inOne = fnma(at(g.feedback[l][k]), e[l], inOne);
                inTwo = fnma(at(g.feedback[l][k + 1]), e[l], inTwo);
            }
            const Lanes re = at(g.pole[k]), im = at(g.pole[k + 1]);
            const Lanes z1 = z.one[p];
            z.one[p] = fma(re, z1, fma(im, z.two[p], inOne));
            z.two[p] = fnma(im, z1, fma(re, z.two[p], inTwo));
        }
        previous = u;
        Lanes y = fma(fma(at(g.Dd), t, at(g.D0)), u, dotRow(g.C, z));
        for (int i = 0; i < Q; ++i) y = fnma(fma(at(g.cd[i]), t, at(g.c0[i])), v0[i], y);
        y.store(x[step]);
    }
    for (int j = 0; j < R; ++j)
        storePair(z.real[j], first.z.data(), second.z.data(), static_cast<std::size_t>(j), lanes);
    for (int p = 0; p < P; ++p) {
        const auto k = static_cast<std::size_t>(R + 2 * p);
        storePair(z.one[p], first.z.data(), second.z.data(), k, lanes);
        storePair(z.two[p], first.z.data(), second.z.data(), k + 1, lanes);
    }
    for (int i = 0; i < Q; ++i) {
        const auto is = static_cast<std::size_t>(i);
        storePair(a[i], first.feedback.data(), second.feedback.data(), is, lanes);
        for (int k = 0; k < L; ++k) storePair(v[k][i], first.ahead[k].data(), second.ahead[k].data(), is, lanes);
    }
    storePair(previous, first.z.data(), second.z.data(), previousInput, lanes);
}

// By pairs P and real poles R, as the steps' table; by rank.
template <int Q, int P, int... R>
constexpr std::array<ModalGlideFunction, sizeof...(R)> modalGlideRow(std::integer_sequence<int, R...>) {
    return {stepModalGlideFixed<(R + 2 * P <= maxStates ? R : 0), P, Q>...};
}
template <int Q, int... P>
constexpr std::array<std::array<ModalGlideFunction, maxStates + 1>, sizeof...(P)> modalGlideTable(
    std::integer_sequence<int, P...>) {
    return {modalGlideRow<Q, P>(std::make_integer_sequence<int, maxStates + 1>{})...};
}
constexpr auto modalGlides1 = modalGlideTable<1>(std::make_integer_sequence<int, maxStates / 2 + 1>{});
constexpr auto modalGlides2 = modalGlideTable<2>(std::make_integer_sequence<int, maxStates / 2 + 1>{});

}  // namespace baseline

#ifdef VANTREL_X86_64

// Every function defined from here to the matching pop may use AVX2 and FMA;
// they run only where the processor has them.
#if defined(__clang__)
#pragma clang attribute push(__attribute__((target("avx2,fma"))), apply_to = function)
#elif defined(__GNUC__)
#pragma GCC push_options
#pragma GCC target("avx2,fma")
#endif

namespace fused {

#include "engine/dsp/lanes.inc"

inline Lanes fma(Lanes a, Lanes b, Lanes c) noexcept {
    return {_mm_fmadd_pd(a.v, b.v, c.v)};
}
inline Lanes fnma(Lanes a, Lanes b, Lanes c) noexcept {
    return {_mm_fnmadd_pd(a.v, b.v, c.v)};
}

// Two chains of fused products side by side: half the instructions of the
// pairwise tree, and not much longer.
template <int N>
inline Lanes dot(const std::array<Lanes, N>& a, const std::array<Lanes, N>& b) noexcept {
    if constexpr (N == 0) {
        return Lanes::of(0.0);
    } else if constexpr (N == 1) {
        return a[0] * b[0];
    } else {
        Lanes even = a[0] * b[0];
        Lanes odd = a[1] * b[1];
        for (int i = 2; i < N; i += 2) {
            even = fma(a[i], b[i], even);
            if (i + 1 < N) odd = fma(a[i + 1], b[i + 1], odd);
        }
        return even + odd;
    }
}

#include "engine/dsp/modal_kernels.inc"

using ModalGlideFunction = void (*)(const ModalGlide&, ModalGlideState&, ModalGlideState&, int, LanePair*, int, int,
                                    int) noexcept;

// The glide in 256-bit steps (ModalGlide's wide layout): registers of two
// states each, so that the states' updates and products take half the
// instructions; otherwise the steps of stepModalGlideFixed.

struct Wide {
    __m256d v;
};

inline __m256d wideOf(const FourLanes& value) noexcept {
    return _mm256_load_pd(value.lane.data());
}
inline __m256d bothHalves(__m128d value) noexcept {
    return _mm256_insertf128_pd(_mm256_castpd128_pd256(value), value, 1);
}
inline __m128d sumOfHalves(__m256d value) noexcept {
    return _mm_add_pd(_mm256_castpd256_pd128(value), _mm256_extractf128_pd(value, 1));
}

// `low` in the low half, `high` times `sign` in the high half.
inline __m256d packed(const BothLanes& low, const BothLanes& high, double sign) noexcept {
    return _mm256_setr_pd(low.lane[0], low.lane[1], sign * high.lane[0], sign * high.lane[1]);
}

template <int K, int T, int Q>
void stepModalGlideWide(const ModalGlide& g, ModalGlideState& first, ModalGlideState& second, int lanes, LanePair* x,
                        int count, int firstIndex, int span) noexcept {
    auto entry = [&](int k, int half) {
        return static_cast<std::size_t>(g.slot[static_cast<std::size_t>(k)][static_cast<std::size_t>(half)]);
    };
    const StateVector& other = lanes == 2 ? second.z : first.z;  // one lane: the second's values go unused
    std::array<Wide, K> y;
    for (int k = 0; k < K; ++k) {
        const std::size_t low = entry(k, 0), high = entry(k, 1);
        y[k].v = _mm256_set_pd(other[high], first.z[high], other[low], first.z[low]);
    }
    constexpr int L = glideLookAhead;
    std::array<Lanes, Q> a;
    std::array<std::array<Lanes, Q>, L> v;  // after 1 to L steps
    for (int i = 0; i < Q; ++i) {
        const auto is = static_cast<std::size_t>(i);
        a[i] = pairOf(first.feedback.data(), second.feedback.data(), is, lanes);
        for (int k = 0; k < L; ++k) v[k][i] = pairOf(first.ahead[k].data(), second.ahead[k].data(), is, lanes);
    }
    auto at = [](const BothLanes& value) { return Lanes::load(value); };
    auto product = [&](const std::array<FourLanes, ModalGlide::maxRegisters>& row) {
        __m256d sum = _mm256_mul_pd(wideOf(row[0]), y[0].v);
        for (int k = 1; k < K; ++k) sum = _mm256_fmadd_pd(wideOf(row[static_cast<std::size_t>(k)]), y[k].v, sum);
        return Lanes{sumOfHalves(sum)};
    };

    Lanes previous = pairOf(first.z.data(), second.z.data(), previousInput, lanes);
    // The weight by a product with 1 / span: for the engine's spans, powers
    // of two, the same as the quotient, and a division per step shows.
    const double perStep = 1.0 / static_cast<double>(span);
    // The weight goes up by perStep at each step: a sum with no rounding
    // for the engine's spans (the weights are multiples of a power of two),
    // so the same weight as the product, and no conversion per step.
    const __m256d stepUp = _mm256_set1_pd(perStep);
    __m256d t4 = _mm256_set1_pd(static_cast<double>(firstIndex) * perStep);
    // With one moving branch, the step's four weighted numbers two to an
    // instruction: K and b, and D and -c, which the output takes with u and
    // the voltage.
    const __m256d Kb0 = packed(g.K0[0][0], g.b0[0], 1.0), Kbd = packed(g.Kd[0][0], g.bd[0], 1.0);
    const __m256d Dc0 = packed(g.D0, g.c0[0], -1.0), Dcd = packed(g.Dd, g.cd[0], -1.0);
    for (int step = 0; step < count; ++step) {
        t4 = _mm256_add_pd(t4, stepUp);
        const Lanes t{_mm256_castpd256_pd128(t4)};
        const Lanes u = Lanes::load(x[step]);
        const Lanes w = u + previous;
        std::array<Lanes, Q> e;
        if constexpr (Q == 1) {
            const __m256d Kb = _mm256_fmadd_pd(Kbd, t4, Kb0);
            e[0] = fma(Lanes{_mm256_castpd256_pd128(Kb)}, a[0], Lanes{_mm256_extractf128_pd(Kb, 1)} * w);
        } else {
            e = glideCorrection<Q>(g, t, w, a);
        }
        const std::array<Lanes, Q> v0 =
            glideVoltages<Q>(g, w, e, v, a, [&](int i) { return product(g.wideAhead[static_cast<std::size_t>(i)]); });
        const __m256d wide = bothHalves(w.v);
        std::array<Wide, Q> wideE;
        for (int l = 0; l < Q; ++l) wideE[l].v = bothHalves(e[l].v);
        std::array<Wide, K> next;
        for (int k = 0; k < K; ++k) {
            const auto ks = static_cast<std::size_t>(k);
            // w where the input enters: all but the pairs' second states (in
            // the registers T to 2T); a lane without a state takes it too,
            // and nothing reads that lane.
            __m256d in = k >= T && k < 2 * T ? _mm256_and_pd(wide, wideOf(g.wideInput[ks])) : wide;
            if (k < T)
                in = _mm256_fmadd_pd(wideOf(g.wideTurn[ks]), y[k + T].v, in);
            else if (k < 2 * T)
                in = _mm256_fmadd_pd(wideOf(g.wideTurn[ks]), y[k - T].v, in);
            for (int l = 0; l < Q; ++l)
                in = _mm256_fnmadd_pd(wideOf(g.wideFeedback[static_cast<std::size_t>(l)][ks]), wideE[l].v, in);
            next[k].v = _mm256_fmadd_pd(wideOf(g.widePole[ks]), y[k].v, in);
        }
        y = next;
        previous = u;
        if constexpr (Q == 1) {
            __m256d sum = _mm256_mul_pd(wideOf(g.wideC[0]), y[0].v);
            for (int k = 1; k < K; ++k)
                sum = _mm256_fmadd_pd(wideOf(g.wideC[static_cast<std::size_t>(k)]), y[k].v, sum);
            const __m256d uv = _mm256_insertf128_pd(_mm256_castpd128_pd256(u.v), v0[0].v, 1);
            sum = _mm256_fmadd_pd(_mm256_fmadd_pd(Dcd, t4, Dc0), uv, sum);
            Lanes{sumOfHalves(sum)}.store(x[step]);
        } else {
            Lanes out = fma(fma(at(g.Dd), t, at(g.D0)), u, product(g.wideC));
            for (int i = 0; i < Q; ++i) out = fnma(fma(at(g.cd[i]), t, at(g.c0[i])), v0[i], out);
            out.store(x[step]);
        }
    }
    for (int k = 0; k < K; ++k) {
        alignas(32) std::array<double, 4> lane;
        _mm256_store_pd(lane.data(), y[k].v);
        const std::size_t low = entry(k, 0), high = entry(k, 1);
        first.z[low] = lane[0];
        first.z[high] = lane[2];
        if (lanes == 2) {
            second.z[low] = lane[1];
            second.z[high] = lane[3];
        }
    }
    for (int i = 0; i < Q; ++i) {
        const auto is = static_cast<std::size_t>(i);
        storePair(a[i], first.feedback.data(), second.feedback.data(), is, lanes);
        for (int k = 0; k < L; ++k) storePair(v[k][i], first.ahead[k].data(), second.ahead[k].data(), is, lanes);
    }
    storePair(previous, first.z.data(), second.z.data(), previousInput, lanes);
}

// By registers K (1 to 8) and turning registers T (0 to K / 2), the entries
// that do not fit pointing at one that does; by rank.
template <int Q, int T, int... K>
constexpr std::array<ModalGlideFunction, sizeof...(K)> wideRow(std::integer_sequence<int, K...>) {
    return {stepModalGlideWide<(2 * T <= K + 1 ? K + 1 : 2 * T), T, Q>...};
}
template <int Q, int... T>
constexpr std::array<std::array<ModalGlideFunction, ModalGlide::maxRegisters>, sizeof...(T)> wideTable(
    std::integer_sequence<int, T...>) {
    return {wideRow<Q, T>(std::make_integer_sequence<int, ModalGlide::maxRegisters>{})...};
}
constexpr auto wideGlides1 = wideTable<1>(std::make_integer_sequence<int, ModalGlide::maxRegisters / 2 + 1>{});
constexpr auto wideGlides2 = wideTable<2>(std::make_integer_sequence<int, ModalGlide::maxRegisters / 2 + 1>{});

}  // namespace fused

#if defined(__clang__)
#pragma clang attribute pop
#elif defined(__GNUC__)
#pragma GCC pop_options
#endif

bool processorHasFused() noexcept {
#if defined(_MSC_VER) && !defined(__clang__)
    int info[4];
    __cpuid(info, 1);
    const bool fma = (info[2] & (1 << 12)) != 0;
    const bool osSavesAvx = (info[2] & (1 << 27)) != 0 && (info[2] & (1 << 28)) != 0;
    if (!fma || !osSavesAvx || (_xgetbv(0) & 6) != 6) return false;  // the system saves the AVX registers
    __cpuidex(info, 7, 0);
    return (info[1] & (1 << 5)) != 0;  // AVX2
#else
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma");
#endif
}

#endif  // VANTREL_X86_64

}  // namespace

KernelSet fastestKernels() noexcept {
#ifdef VANTREL_X86_64
    // Asked once; a second thread asking meanwhile finds the same answer.
    static std::atomic<int> known{-1};
    int answer = known.load(std::memory_order_relaxed);
    if (answer < 0) {
        answer = processorHasFused() ? 1 : 0;
        known.store(answer, std::memory_order_relaxed);
    }
    return answer == 1 ? KernelSet::Fused : KernelSet::Baseline;
#else
    return KernelSet::Baseline;
#endif
}

void stepModalLanes(const ModalForm& form, StateVector& first, StateVector& second, int lanes, LanePair* x, int count,
                    KernelSet set) noexcept {
    const auto pairs = static_cast<std::size_t>(std::clamp(form.pairs, 0, maxStates / 2));
    const auto reals = static_cast<std::size_t>(std::clamp(form.realPoles, 0, maxStates - 2 * form.pairs));
#ifdef VANTREL_X86_64
    if (set == KernelSet::Fused) return fused::modalSteps[pairs][reals](form, first, second, lanes, x, count);
#endif
    (void)set;
    baseline::modalSteps[pairs][reals](form, first, second, lanes, x, count);
}

void startModalGlide(const MovementModes& modes, ModalGlideState& state) noexcept {
    const auto n = static_cast<std::size_t>(std::clamp(modes.base.order, 0, maxStates));
    for (std::size_t i = 0; i < static_cast<std::size_t>(std::clamp(modes.rank, 0, maxUpdateRank)); ++i) {
        std::array<double, glideLookAhead + 1> after{};  // after 0 to glideLookAhead steps
        for (std::size_t k = 0; k < after.size(); ++k)
            for (std::size_t j = 0; j < n; ++j) after[k] += modes.voltage[k][i][j] * state.z[j];
        state.feedback[i] = after[0] + after[1];
        for (std::size_t k = 1; k < after.size(); ++k) state.ahead[k - 1][i] = after[k];
    }
}

namespace {

BothLanes both(double value) noexcept {
    return BothLanes{{value, value}};
}

// The wide layout: pairs two by two in the halves of the turning registers
// (first states) and of the registers `turning` further on (second states);
// the real poles fill the halves left over, then registers of their own.
// Every half without a state has coefficients 0, so its lanes stay 0.
void layOutWide(const MovementModes& m, ModalGlide& out) noexcept {
    const ModalForm& form = m.base;
    const int reals = form.realPoles;
    const int pairs = form.pairs;
    const int turning = (pairs + 1) / 2;
    int registers = 2 * turning;
    constexpr int none = -1;
    for (auto& halves : out.slot) halves = {none, none};
    for (int p = 0; p < pairs; ++p) {
        out.slot[static_cast<std::size_t>(p / 2)][static_cast<std::size_t>(p % 2)] = reals + 2 * p;
        out.slot[static_cast<std::size_t>(p / 2 + turning)][static_cast<std::size_t>(p % 2)] = reals + 2 * p + 1;
    }
    int real = 0;
    if (pairs % 2 == 1) {
        if (real < reals) out.slot[static_cast<std::size_t>(turning - 1)][1] = real++;
        if (real < reals) out.slot[static_cast<std::size_t>(2 * turning - 1)][1] = real++;
    }
    for (; real < reals && registers < ModalGlide::maxRegisters; ++registers) {
        out.slot[static_cast<std::size_t>(registers)][0] = real++;
        if (real < reals) out.slot[static_cast<std::size_t>(registers)][1] = real++;
    }
    out.registers = real < reals ? 0 : registers;  // 0: no wide layout (cannot happen for 16 states)
    out.turning = turning;
    const auto r = static_cast<std::size_t>(std::clamp(m.rank, 0, maxGlideRank));
    constexpr double allBits = std::bit_cast<double>(~std::uint64_t{0});
    for (std::size_t k = 0; k < static_cast<std::size_t>(ModalGlide::maxRegisters); ++k) {
        for (std::size_t half = 0; half < 2; ++half) {
            const int j = out.slot[k][half];
            const auto js = static_cast<std::size_t>(std::max(j, 0));
            const bool pair = j >= reals;
            const bool secondOfPair = pair && (j - reals) % 2 == 1;
            const std::size_t firstOfPair = pair ? static_cast<std::size_t>(j - (secondOfPair ? 1 : 0)) : 0;
            auto set = [&](FourLanes& into, double value) {
                into.lane[2 * half] = j < 0 ? 0.0 : value;
                into.lane[2 * half + 1] = j < 0 ? 0.0 : value;
            };
            set(out.widePole[k], pair ? form.pole[firstOfPair] : form.pole[js]);
            set(out.wideTurn[k], !pair ? 0.0 : secondOfPair ? -form.pole[firstOfPair + 1] : form.pole[firstOfPair + 1]);
            const bool input = j >= 0 && !secondOfPair;
            out.wideInput[k].lane[2 * half] = out.wideInput[k].lane[2 * half + 1] = input ? allBits : 0.0;
            set(out.wideC[k], form.C[js]);
            for (std::size_t i = 0; i < r; ++i) {
                set(out.wideAhead[i][k], m.voltage[glideLookAhead + 1][i][js]);
                set(out.wideFeedback[i][k], m.feedback[js][i]);
            }
        }
    }
    for (auto& halves : out.slot)
        for (int& j : halves)
            if (j == none) j = static_cast<int>(previousInput);
}

}  // namespace

void prepareModalGlide(const MovementModes& m, ModalGlide& out) noexcept {
    const ModalForm& form = m.base;
    const auto n = static_cast<std::size_t>(std::clamp(form.order, 0, maxStates));
    const auto r = static_cast<std::size_t>(std::clamp(m.rank, 0, maxGlideRank));
    out.realPoles = form.realPoles;
    out.pairs = form.pairs;
    out.rank = static_cast<int>(r);
    for (std::size_t j = 0; j < n; ++j) {
        out.pole[j] = both(form.pole[j]);
        out.C[j] = both(form.C[j]);
        for (std::size_t i = 0; i < r; ++i) {
            out.ahead[i][j] = both(m.voltage[glideLookAhead + 1][i][j]);
            out.feedback[i][j] = both(m.feedback[j][i]);
        }
    }
    layOutWide(m, out);
    for (std::size_t i = 0; i < r; ++i) {
        for (std::size_t l = 0; l < r; ++l) {
            for (std::size_t k = 0; k <= glideLookAhead; ++k) out.voltageLoop[k][i][l] = both(m.voltageLoop[k][i][l]);
        }
        for (std::size_t k = 0; k <= glideLookAhead; ++k) out.voltageInput[k][i] = both(m.voltageInput[k][i]);
    }
}

void glideBetween(const ModalForm& base, const Correction& from, const Correction& to, ModalGlide& out) noexcept {
    out.D0 = both(base.D - from.d);
    out.Dd = both(from.d - to.d);
    if (out.rank == 1) {  // the usual case, once per group of a moving knob
        out.K0[0][0] = both(0.5 * from.K[0][0]);
        out.Kd[0][0] = both(0.5 * (to.K[0][0] - from.K[0][0]));
        out.b0[0] = both(from.b[0]);
        out.bd[0] = both(to.b[0] - from.b[0]);
        out.c0[0] = both(from.c[0]);
        out.cd[0] = both(to.c[0] - from.c[0]);
        return;
    }
    const auto r = static_cast<std::size_t>(std::clamp(out.rank, 0, maxGlideRank));
    for (std::size_t i = 0; i < r; ++i) {
        for (std::size_t l = 0; l < r; ++l) {
            out.K0[i][l] = both(0.5 * from.K[i][l]);
            out.Kd[i][l] = both(0.5 * (to.K[i][l] - from.K[i][l]));
        }
        out.b0[i] = both(from.b[i]);
        out.bd[i] = both(to.b[i] - from.b[i]);
        out.c0[i] = both(from.c[i]);
        out.cd[i] = both(to.c[i] - from.c[i]);
    }
}

void stepModalGlideLanes(const ModalGlide& glide, ModalGlideState& first, ModalGlideState& second, int lanes,
                         LanePair* x, int count, int firstIndex, int span, KernelSet set) noexcept {
    const bool rankTwo = glide.rank == 2;
#ifdef VANTREL_X86_64
    if (set == KernelSet::Fused && glide.registers > 0) {
        const auto& table = rankTwo ? fused::wideGlides2 : fused::wideGlides1;
        const auto run = table[static_cast<std::size_t>(glide.turning)][static_cast<std::size_t>(glide.registers - 1)];
        return run(glide, first, second, lanes, x, count, firstIndex, span);
    }
#endif
    (void)set;
    const auto pairs = static_cast<std::size_t>(std::clamp(glide.pairs, 0, maxStates / 2));
    const auto reals = static_cast<std::size_t>(std::clamp(glide.realPoles, 0, maxStates - 2 * glide.pairs));
    const auto& table = rankTwo ? baseline::modalGlides2 : baseline::modalGlides1;
    table[pairs][reals](glide, first, second, lanes, x, count, firstIndex, span);
}

}  // namespace vntl
