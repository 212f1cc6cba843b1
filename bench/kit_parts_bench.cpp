// Where the kit's time goes, part by part, each timed the way the engine runs
// it (both channels through the stereo kernels, a control group at a time):
// the resampling alone, the model steps with knobs still, and what a moving
// knob adds: once per group a new discrete model, and steps whose
// coefficients glide from the old model to the new one. Each part in the
// forms the engine has had: the steps a host sample at a time and in the
// model's modes; the model rebuilt in full, updated and written out, or
// only followed as its base's correction; the glide between two whole
// models, through the factors of their change, and in the modes of the
// movement's base. The modal kernels run in the build this processor runs
// best, as the engine's do. The parts run interleaved with the whole engine,
// so that every figure of one run saw the same load.

#include "bench/bench_support.h"

#include "engine/dsp/filter_engine.h"
#include "engine/dsp/filter_kernel.h"
#include "engine/dsp/resampler.h"
#include "engine/simulation/knob_update.h"
#include "engine/simulation/state_space.h"

#include <chrono>
#include <cmath>

namespace {

using bench::chunk;
using Clock = std::chrono::steady_clock;

constexpr int groups = 16;  // control groups per iteration
constexpr int frames = groups * chunk;

// A knob sweeping from 0 to 1 in a second moves this far in one group at 48 kHz.
constexpr double groupMove = chunk / 48000.0;

template <class Work>
double seconds(Work&& work) {
    const auto start = Clock::now();
    work();
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// The kit's discrete model at the oversampled rate, with knob 1 (BOOST) at
// `boost`: in full, or updated from the model before.
struct KitModel {
    bench::Kit kit;
    std::unique_ptr<vntl::CompiledNetwork> network = kit.network();
    std::unique_ptr<vntl::StateSpaceWork> work = std::make_unique<vntl::StateSpaceWork>();
    std::unique_ptr<vntl::KnobUpdate> update = std::make_unique<vntl::KnobUpdate>();
    vntl::FixedStateSpace continuous;
    vntl::Knobs built = kit.setup.knobs;
    double modelRate;

    explicit KitModel(double rate) : modelRate(bench::oversampling(rate) * rate) {}

    vntl::Knobs at(double boost) const {
        auto knobs = kit.setup.knobs;
        knobs[0] = boost;
        return knobs;
    }

    void rebuild(double boost, vntl::FixedStateSpace& discrete) {
        vntl::stateSpaceMatrices(*network, at(boost), *work, continuous);
        vntl::discretise(continuous, modelRate, discrete);
    }

    bool follow(double boost, vntl::FixedStateSpace& discrete, vntl::ModelChange& change) {
        const vntl::Knobs to = at(boost);
        const bool followed = update->follow(*network, built, to, modelRate, discrete, change);
        built = to;
        return followed;
    }

    // What the engine does while a glide runs in the movement's modes: the
    // correction alone, the model left unwritten.
    bool track(double boost) {
        const vntl::Knobs to = at(boost);
        const bool followed = update->track(*network, built, to, modelRate);
        built = to;
        return followed;
    }
};

void kitParts(benchmark::State& state) {
    const double rate = static_cast<double>(state.range(0));
    const int factor = bench::oversampling(rate);

    vntl::FilterEngine engine;
    for (int k = 0; k < vntl::knobSlotCount; ++k)
        engine.knobTarget[static_cast<std::size_t>(k)].exchange(bench::Kit().setup.knobs[static_cast<std::size_t>(k)]);
    engine.prepare(rate, 2);
    engine.publishModel(bench::Kit().network());
    std::array<std::vector<float>, 2> block{std::vector<float>(frames), std::vector<float>(frames)};
    std::array<float*, 2> channels{block[0].data(), block[1].data()};

    vntl::Resampler resampler;
    resampler.design(rate);
    KitModel kit(rate);
    vntl::FixedStateSpace still, from, to, rebuilt, updated;
    kit.rebuild(kit.kit.setup.knobs[0], still);
    vntl::BlockModel stillBlocks;
    vntl::makeBlockModel(still, factor, stillBlocks);
    vntl::ModalForm stillModes;
    if (!vntl::makeModalForm(still, stillModes)) {
        state.SkipWithError("the kit's model has no modal form");
        return;
    }
    kit.rebuild(0.5, from);
    kit.rebuild(0.5 + groupMove, to);
    vntl::ModelChange change, nextChange;  // the glide's, the updates'
    kit.follow(0.5, updated, change);      // the first update of a movement sets its base
    if (!kit.follow(0.5 + groupMove, updated, change)) {
        state.SkipWithError("the kit's knob is not followed by updates");
        return;
    }
    // The same glide in the modes of the movement's base, and a second
    // follower that only tracks the corrections.
    const vntl::MovementModes* movement = kit.update->modes();
    if (movement == nullptr) {
        state.SkipWithError("the movement's base has no modal form");
        return;
    }
    vntl::ModalGlide modalGlide;
    vntl::prepareModalGlide(*movement, modalGlide);
    vntl::glideBetween(movement->base, kit.update->previous(), kit.update->latest(), modalGlide);
    KitModel tracker(rate);
    const vntl::KernelSet kernels = vntl::fastestKernels();

    std::array<vntl::LanePair, frames> hostIn{}, hostOut{};
    std::array<vntl::LanePair, 4 * frames> oversampled{};
    vntl::StateVector left{}, right{};
    vntl::ModalGlideState modalLeft, modalRight;
    auto fill = [&](long long position) {
        for (int t = 0; t < frames; ++t) {
            const double x = 0.25 * std::sin(2.0 * 3.141592653589793 * 997.0 * (position + t) / rate);
            hostIn[t] = {x, -x};
            block[0][t] = block[1][t] = static_cast<float>(x);
        }
    };

    double engineTime = 0, resamplingTime = 0, stepsTime = 0, modalStepsTime = 0;
    double glidingTime = 0, glidingChangeTime = 0, glidingModesTime = 0;
    double rebuildTime = 0, updateTime = 0, trackTime = 0;
    long long position = 0;
    double boost = 0.5;
    auto nextBoost = [&] {
        boost = boost > 0.9 ? 0.1 : boost + groupMove;
        return boost;
    };
    auto groupsOf = [&](auto&& step) {
        for (int g = 0; g < groups; ++g) step(oversampled.data() + g * chunk * factor);
    };
    for (auto _ : state) {
        fill(position);
        position += frames;
        engineTime += seconds([&] { engine.process(channels.data(), 2, frames); });
        resamplingTime += seconds([&] {
            resampler.up(2, hostIn.data(), oversampled.data(), frames);
            resampler.down(2, oversampled.data(), hostOut.data(), frames);
        });
        benchmark::DoNotOptimize(hostOut.data());
        resampler.up(2, hostIn.data(), oversampled.data(), frames);
        stepsTime += seconds(
            [&] { groupsOf([&](vntl::LanePair* x) { vntl::stepLaneBlocks(stillBlocks, left, right, 2, x, chunk); }); });
        resampler.up(2, hostIn.data(), oversampled.data(), frames);
        modalStepsTime += seconds([&] {
            groupsOf([&](vntl::LanePair* x) {
                vntl::stepModalLanes(stillModes, modalLeft.z, modalRight.z, 2, x, chunk * factor, kernels);
            });
        });
        resampler.up(2, hostIn.data(), oversampled.data(), frames);
        glidingTime += seconds([&] {
            groupsOf([&](vntl::LanePair* x) {
                vntl::stepLanesInterpolated(from, to, left, right, 2, x, chunk * factor, 0, chunk * factor);
            });
        });
        resampler.up(2, hostIn.data(), oversampled.data(), frames);
        glidingChangeTime += seconds([&] {
            groupsOf([&](vntl::LanePair* x) {
                vntl::stepLanesGliding(from, change, left, right, 2, x, chunk * factor, 0, chunk * factor);
            });
        });
        resampler.up(2, hostIn.data(), oversampled.data(), frames);
        glidingModesTime += seconds([&] {
            groupsOf([&](vntl::LanePair* x) {
                vntl::stepModalGlideLanes(modalGlide, modalLeft, modalRight, 2, x, chunk * factor, 0, chunk * factor,
                                          kernels);
            });
        });
        benchmark::DoNotOptimize(oversampled.data());
        rebuildTime += seconds([&] {
            for (int g = 0; g < groups; ++g) kit.rebuild(nextBoost(), rebuilt);
        });
        benchmark::DoNotOptimize(rebuilt);
        updateTime += seconds([&] {
            for (int g = 0; g < groups; ++g) kit.follow(nextBoost(), updated, nextChange);
        });
        benchmark::DoNotOptimize(updated);
        trackTime += seconds([&] {
            for (int g = 0; g < groups; ++g) tracker.track(nextBoost());
        });
        benchmark::ClobberMemory();
    }
    const double total = 1e-9 * static_cast<double>(state.iterations()) * frames;
    state.counters["engine_still_ns"] = engineTime / total;
    state.counters["resampling_ns"] = resamplingTime / total;
    state.counters["steps_ns"] = stepsTime / total;
    state.counters["modal_steps_ns"] = modalStepsTime / total;
    state.counters["gliding_ns"] = glidingTime / total;
    state.counters["gliding_change_ns"] = glidingChangeTime / total;
    state.counters["gliding_modes_ns"] = glidingModesTime / total;
    state.counters["rebuild_ns"] = rebuildTime / total;
    state.counters["update_ns"] = updateTime / total;
    state.counters["track_ns"] = trackTime / total;
}
BENCHMARK(kitParts)->Apply(bench::everyRate);

}  // namespace
