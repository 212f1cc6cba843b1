// The filter engine on stereo blocks, against a conventional equaliser doing
// the same work, and a moving knob against still knobs.

#include "bench/bench_support.h"

#include "engine/dsp/filter_engine.h"
#include "engine/dsp/resampler.h"
#include "tests/engine/test_circuits.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <numbers>
#include <string>
#include <vector>

namespace {

using bench::chunk;

constexpr int blockSize = 512;  // host samples per process call
constexpr int stereo = 2;
constexpr double sweepSeconds = 2.0;  // one knob from 0 to 1 and back

// The largest model the engine runs: sixteen states.
std::unique_ptr<vntl::CompiledNetwork> ladderNetwork() {
    const vntl::Schematic ladder = vntl::test::lcLadder();
    return vntl::compileNetwork(ladder, vntl::test::setupWith(ladder, 600.0, 10000.0));
}

// A conventional equaliser of the same order as the network: second-order
// sections (transposed direct form II), and one first-order shelf for an odd
// order. It does the engine's work the engine's way: both channels side by
// side in one vector register, a group of host samples at a time through the
// engine's own resampling, filtered at the oversampled rate.
class ReferenceEqualiser {
public:
    ReferenceEqualiser(double rate, int order) {
        resampler.design(rate);
        const double modelRate = rate * resampler.factor();
        sections = order / 2;
        for (int i = 0; i < sections; ++i) {
            // Bells spread from 100 Hz to 8 kHz, alternately up and down.
            const double hz = 100.0 * std::pow(80.0, sections > 1 ? i / (sections - 1.0) : 0.0);
            biquads[static_cast<std::size_t>(i)] = Biquad::peaking(hz, 0.7, i % 2 == 0 ? 6.0 : -6.0, modelRate);
        }
        if (order % 2 == 1) shelf = FirstOrder::highShelf(3000.0, 6.0, modelRate);
        hasShelf = order % 2 == 1;
    }

    void process(float* const* channels, int count) noexcept {
        for (int done = 0; done < count; done += chunk) {
            const int n = std::min(chunk, count - done);
            for (int t = 0; t < n; ++t) hostIn[t] = {channels[0][done + t], channels[1][done + t]};
            resampler.up(stereo, hostIn.data(), oversampled.data(), n);
            for (int i = 0; i < n * resampler.factor(); ++i) {
                Lanes x = {oversampled[i][0], oversampled[i][1]};
                for (int s = 0; s < sections; ++s) x = biquads[static_cast<std::size_t>(s)].step(x);
                if (hasShelf) x = shelf.step(x);
                oversampled[i] = {x[0], x[1]};
            }
            resampler.down(stereo, oversampled.data(), hostOut.data(), n);
            for (int t = 0; t < n; ++t) {
                channels[0][done + t] = static_cast<float>(hostOut[t][0]);
                channels[1][done + t] = static_cast<float>(hostOut[t][1]);
            }
        }
    }

private:
    // Two doubles, one per channel, as the engine's kernels hold them.
    using Lanes = double __attribute__((vector_size(16)));

    struct Biquad {
        double b0 = 1, b1 = 0, b2 = 0, a1 = 0, a2 = 0;
        Lanes z1{}, z2{};

        Lanes step(Lanes x) noexcept {
            const Lanes y = b0 * x + z1;
            z1 = b1 * x - a1 * y + z2;
            z2 = b2 * x - a2 * y;
            return y;
        }

        static Biquad peaking(double hz, double q, double gainDb, double rate) {
            const double a = std::pow(10.0, gainDb / 40.0);
            const double w = 2.0 * std::numbers::pi * hz / rate;
            const double alpha = std::sin(w) / (2.0 * q);
            const double a0 = 1.0 + alpha / a;
            Biquad s;
            s.b0 = (1.0 + alpha * a) / a0;
            s.b1 = -2.0 * std::cos(w) / a0;
            s.b2 = (1.0 - alpha * a) / a0;
            s.a1 = s.b1;
            s.a2 = (1.0 - alpha / a) / a0;
            return s;
        }
    };

    struct FirstOrder {
        double b0 = 1, b1 = 0, a1 = 0;
        Lanes z{};

        Lanes step(Lanes x) noexcept {
            const Lanes y = b0 * x + z;
            z = b1 * x - a1 * y;
            return y;
        }

        // (g s + w) / (s + w), bilinear with the corner prewarped.
        static FirstOrder highShelf(double hz, double gainDb, double rate) {
            const double g = std::pow(10.0, gainDb / 20.0);
            const double k = std::tan(std::numbers::pi * hz / rate);
            FirstOrder s;
            s.b0 = (g + k) / (1.0 + k);
            s.b1 = (k - g) / (1.0 + k);
            s.a1 = (k - 1.0) / (1.0 + k);
            return s;
        }
    };

    vntl::Resampler resampler;
    std::array<Biquad, vntl::maxStates / 2> biquads{};
    int sections = 0;
    FirstOrder shelf;
    bool hasShelf = false;
    std::array<vntl::LanePair, chunk> hostIn{}, hostOut{};
    std::array<vntl::LanePair, 4 * chunk> oversampled{};
};

struct StereoBlock {
    std::array<std::vector<float>, stereo> samples{std::vector<float>(blockSize), std::vector<float>(blockSize)};
    std::array<float*, stereo> channels{samples[0].data(), samples[1].data()};

    void fill(long long position, double rate) {
        for (int c = 0; c < stereo; ++c)
            for (int t = 0; t < blockSize; ++t)
                samples[c][t] =
                    static_cast<float>(0.25 * std::sin(2.0 * std::numbers::pi * 997.0 * (position + t) / rate + c));
    }
};

// An engine prepared for the rate with the knobs of `setup`, past the
// adoption and the 20 ms fade-in of its first model.
std::unique_ptr<vntl::FilterEngine> runningEngine(double rate, const vntl::Setup& setup,
                                                  std::unique_ptr<vntl::CompiledNetwork> network) {
    auto engine = std::make_unique<vntl::FilterEngine>();
    for (int k = 0; k < vntl::knobSlotCount; ++k)
        engine->knobTarget[static_cast<std::size_t>(k)].exchange(setup.knobs[static_cast<std::size_t>(k)]);
    engine->prepare(rate, stereo);
    engine->publishModel(std::move(network));
    StereoBlock warm;
    for (int n = 0; n < 16; ++n) {
        warm.fill(n * blockSize, rate);
        engine->process(warm.channels.data(), stereo, blockSize);
    }
    return engine;
}

enum class Circuit { Kit, Ladder };
enum class Knob { Still, Sweeping };

// Times the engine on stereo blocks and, interleaved with it on the same
// blocks, the reference equaliser; the reported time is the engine's. With a
// sweeping knob, an engine with still knobs runs interleaved too, so that
// `over_still` compares the two under the same load.
void run(benchmark::State& state, Circuit circuit, Knob knob) {
    const double rate = static_cast<double>(state.range(0));
    const bench::Kit kit;
    vntl::Setup setup = kit.setup;
    auto network = circuit == Circuit::Kit ? kit.network() : ladderNetwork();
    if (circuit == Circuit::Ladder) setup.knobs = {0.5, 0, 0, 0, 0, 0};
    if (!network->ok) {
        state.SkipWithError("the network was refused");
        return;
    }
    const int order = static_cast<int>(network->reactive.size());
    const int potBranches = static_cast<int>(network->potBranches.size());
    auto still = knob == Knob::Sweeping ? runningEngine(rate, setup, std::make_unique<vntl::CompiledNetwork>(*network))
                                        : nullptr;
    auto engine = runningEngine(rate, setup, std::move(network));
    ReferenceEqualiser reference(rate, order);

    using Clock = std::chrono::steady_clock;
    auto timed = [](auto&& work) {
        const auto start = Clock::now();
        work();
        return std::chrono::duration<double>(Clock::now() - start).count();
    };
    StereoBlock block;
    long long position = 0;
    double engineSeconds = 0.0, referenceSeconds = 0.0, stillSeconds = 0.0;
    for (auto _ : state) {
        if (knob == Knob::Sweeping) {
            const double phase = std::fmod(position / (rate * sweepSeconds), 1.0);
            engine->knobTarget[0].exchange(phase < 0.5 ? 2.0 * phase : 2.0 - 2.0 * phase);
        }
        block.fill(position, rate);
        const double seconds = timed([&] { engine->process(block.channels.data(), stereo, blockSize); });
        benchmark::DoNotOptimize(block.samples[0].data());
        block.fill(position, rate);
        referenceSeconds += timed([&] { reference.process(block.channels.data(), blockSize); });
        benchmark::DoNotOptimize(block.samples[0].data());
        if (still) {
            block.fill(position, rate);
            stillSeconds += timed([&] { still->process(block.channels.data(), stereo, blockSize); });
            benchmark::DoNotOptimize(block.samples[0].data());
        }
        benchmark::ClobberMemory();
        position += blockSize;
        engineSeconds += seconds;
        state.SetIterationTime(seconds);
    }
    const double frames = static_cast<double>(state.iterations()) * blockSize;
    state.counters["order"] = order;
    state.counters["pot_branches"] = potBranches;
    state.counters["ns_per_frame"] = 1e9 * engineSeconds / frames;
    state.counters["ref_ns_per_frame"] = 1e9 * referenceSeconds / frames;
    state.counters["ratio"] = engineSeconds / referenceSeconds;
    if (still) state.counters["over_still"] = engineSeconds / stillSeconds;
}

void kitStill(benchmark::State& state) {
    run(state, Circuit::Kit, Knob::Still);
}
void kitSweeping(benchmark::State& state) {
    run(state, Circuit::Kit, Knob::Sweeping);
}
void sixteenStatesSweeping(benchmark::State& state) {
    run(state, Circuit::Ladder, Knob::Sweeping);
}

BENCHMARK(kitStill)->Apply(bench::everyRate)->UseManualTime();
BENCHMARK(kitSweeping)->Apply(bench::everyRate)->UseManualTime();
BENCHMARK(sixteenStatesSweeping)->Apply(bench::everyRate)->UseManualTime();

}  // namespace
