#include "engine/dsp/filter_engine.h"

#include "tests/engine/dsp/filter_engine_access.h"
#include "tests/engine/test_circuits.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <memory>
#include <numbers>
#include <random>
#include <vector>

namespace vntl {
namespace {

using test::CircuitBuilder;
using test::setupWith;

constexpr double pi = std::numbers::pi;
constexpr double noLoad = std::numeric_limits<double>::infinity();
constexpr double nan = std::numeric_limits<double>::quiet_NaN();
constexpr double inf = std::numeric_limits<double>::infinity();

using Stereo = std::array<std::vector<float>, 2>;

Stereo noise(int length, unsigned seed, float amplitude = 0.5f) {
    std::mt19937 random(seed);
    std::uniform_real_distribution<float> uniform(-amplitude, amplitude);
    Stereo s;
    for (auto& channel : s)
        for (int i = 0; i < length; ++i) channel.push_back(uniform(random));
    return s;
}

Stereo constant(int length, float value) {
    return {std::vector<float>(static_cast<std::size_t>(length), value),
            std::vector<float>(static_cast<std::size_t>(length), value)};
}

// Processes `s` in place in blocks of `block` samples.
void run(FilterEngine& engine, Stereo& s, int block, int channels = 2) {
    const int length = static_cast<int>(s[0].size());
    for (int done = 0; done < length; done += block) {
        float* pointers[2] = {s[0].data() + done, s[1].data() + done};
        engine.process(pointers, channels, std::min(block, length - done));
    }
}

std::unique_ptr<CompiledNetwork> compiled(const Schematic& s, const vntl::Setup& setup) {
    auto network = compileNetwork(s, setup);
    EXPECT_TRUE(network->ok) << network->message;
    return network;
}

// R1 from the input to the output, R2 from the output to ground: a ratio of
// R2 / (R1 + R2) at every frequency, no state.
std::unique_ptr<CompiledNetwork> divider(double r1, double r2) {
    CircuitBuilder b;
    b.resistor("R1", "in", "out", r1);
    b.resistor("R2", "out", "gnd", r2);
    return compiled(b.schematic(), setupWith(b.schematic(), 0.0, noLoad));
}

// Two RC sections and a third one behind an openable wire, open as described.
// The third comes first, so that its capacitor's state shifts the others.
Schematic twoSections() {
    CircuitBuilder b;
    b.resistor("R3", "b", "c", 470);
    b.capacitor("C3", "c", "gnd", 22e-9);
    b.resistor("R1", "in", "a", 1000);
    b.capacitor("C1", "a", "gnd", 100e-9);
    b.resistor("R2", "a", "out", 2200);
    b.capacitor("C2", "out", "gnd", 47e-9);
    b.wire("W1", "out", "b", true);
    return b.schematic();
}

std::unique_ptr<CompiledNetwork> refused(std::array<int, switchSlotCount> positions) {
    auto network = std::make_unique<CompiledNetwork>();
    network->message = "refusé";
    network->switchPositions = positions;
    return network;
}

std::unique_ptr<FilterEngine> preparedEngine(double rate = 48000.0, int channels = 2) {
    auto engine = std::make_unique<FilterEngine>();
    engine->prepare(rate, channels);
    return engine;
}

// Amplitude of the sinusoid of `cyclesPerSample` that best fits `y`.
double sineAmplitude(const std::vector<float>& y, std::size_t from, double cyclesPerSample) {
    double cc = 0, ss = 0, cs = 0, yc = 0, ys = 0;
    for (std::size_t n = from; n < y.size(); ++n) {
        const double c = std::cos(2 * pi * cyclesPerSample * static_cast<double>(n));
        const double s = std::sin(2 * pi * cyclesPerSample * static_cast<double>(n));
        cc += c * c, ss += s * s, cs += c * s, yc += y[n] * c, ys += y[n] * s;
    }
    const double det = cc * ss - cs * cs;
    return std::hypot((yc * ss - ys * cs) / det, (ys * cc - yc * cs) / det);
}

TEST(FilterEngine, OversamplingAndLatencyFollowTheRate) {
    struct Case {
        double rate;
        int mode;
        int latency;  // -1: not fixed
    };
    const Case cases[] = {
        {44100, 2, 4}, {48000, 2, 4},   {50000, 2, -1}, {88200, 1, 2},
        {96000, 1, 2}, {100000, 1, -1}, {176400, 0, 0}, {192000, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rate);
        FilterEngine engine;
        engine.prepare(c.rate, 2);
        FilterEngineInspector inspect{engine};
        EXPECT_EQ(inspect.mode(), c.mode);
        if (c.latency >= 0) {
            EXPECT_EQ(engine.latency, c.latency);
        }
        EXPECT_EQ(inspect.dryLength(), static_cast<std::size_t>(engine.latency) + 1);
    }
}

// Until a network is accepted, whatever the gain, and with bypass on once the
// ramp is over, the output is the input delayed by the latency, bit for bit.
TEST(FilterEngine, DryPathIsTheInputDelayedByTheLatency) {
    for (const double rate : {44100.0, 48000.0, 96000.0, 192000.0}) {
        SCOPED_TRACE(rate);
        const Stereo input = noise(3000, 7);
        auto empty = preparedEngine(rate);
        const auto latency = static_cast<std::size_t>(empty->latency);
        auto check = [&](const Stereo& output) {
            for (int c = 0; c < 2; ++c)
                for (std::size_t n = 0; n < output[0].size(); ++n)
                    ASSERT_EQ(output[c][n], n < latency ? 0.0f : input[c][n - latency])
                        << "channel " << c << " at " << n;
        };

        empty->gainDb.exchange(12.0);
        empty->publishModel(refused({1, 0, 0, 0, 0}));
        Stereo dry = input;
        run(*empty, dry, 256);
        check(dry);

        auto bypassed = preparedEngine(rate);
        bypassed->gainDb.exchange(-6.0);
        bypassed->bypass.exchange(true);
        bypassed->publishModel(divider(1000, 1000));
        Stereo out = input;
        run(*bypassed, out, 100);
        check(out);
    }
}

TEST(FilterEngine, ChannelsItDoesNotOwnAreLeftAlone) {
    const Stereo input = noise(500, 3);

    FilterEngine unprepared;  // before any preparation the audio passes untouched
    unprepared.publishModel(divider(1000, 1000));
    Stereo untouched = input;
    run(unprepared, untouched, 64);
    EXPECT_EQ(untouched, input);

    // A mono engine filters the first channel as a stereo one would.
    const Schematic s = twoSections();
    auto mono = preparedEngine(48000.0, 1);
    auto stereo = preparedEngine(48000.0, 2);
    mono->publishModel(compiled(s, setupWith(s, 0.0, noLoad)));
    stereo->publishModel(compiled(s, setupWith(s, 0.0, noLoad)));
    Stereo out = input;
    Stereo both = input;
    run(*mono, out, 64);
    run(*stereo, both, 64);
    EXPECT_EQ(out[1], input[1]);
    EXPECT_EQ(out[0], both[0]);
    EXPECT_NE(out[0], input[0]);

    // A stereo engine given one channel touches only that one.
    Stereo first = input;
    auto other = preparedEngine(48000.0, 2);
    other->publishModel(compiled(s, setupWith(s, 0.0, noLoad)));
    run(*other, first, 64, 1);
    EXPECT_EQ(first[0], both[0]);
    EXPECT_EQ(first[1], input[1]);
}

// A sine through the kit follows the continuous response at the frequency
// the bilinear transform maps it to, the half-band chain being flat.
TEST(FilterEngine, MatchesTheContinuousResponseAtTheWarpedFrequency) {
    const Schematic kit = test::equaliserKit();
    const vntl::Setup setup = setupWith(kit, 600.0, 10000.0);
    const FixedStateSpace continuous = test::continuousModel(kit, setup);
    ASSERT_EQ(continuous.order, 5);
    constexpr double rate = 48000.0;
    constexpr double modelRate = 4.0 * rate;

    double worstDb = 0.0;
    double worstHz = 0.0;
    for (const double hz : {40.0, 150.0, 700.0, 2000.0, 5000.0, 9900.0}) {
        auto engine = std::make_unique<FilterEngine>();
        for (int k = 0; k < knobSlotCount; ++k)
            engine->knobTarget[static_cast<std::size_t>(k)].exchange(setup.knobs[k]);
        engine->prepare(rate, 2);
        engine->publishModel(compiled(kit, setup));
        constexpr int settle = 96000;  // the kit's slowest mode takes most of a second
        constexpr int measured = 16384;
        Stereo s = constant(settle + measured, 0.0f);
        for (std::size_t n = 0; n < s[0].size(); ++n)
            s[0][n] = s[1][n] = static_cast<float>(0.25 * std::sin(2 * pi * hz * static_cast<double>(n) / rate));
        run(*engine, s, 512);

        const double warped = modelRate / pi * std::tan(pi * hz / modelRate);
        const double expectedDb = 20.0 * std::log10(std::abs(test::modelTransfer(continuous, warped)));
        for (int c = 0; c < 2; ++c) {
            const double db = 20.0 * std::log10(sineAmplitude(s[c], settle, hz / rate) / 0.25) - expectedDb;
            if (std::abs(db) > std::abs(worstDb)) worstDb = db, worstHz = hz;
        }
    }
    EXPECT_LT(std::abs(worstDb), 0.05) << "at " << worstHz << " Hz";
}

// Two identical sections side by side share their pole: their model has no
// safe modal form and runs as it is. Only one section reaches the output, so
// the engine must sound exactly as with that section alone, which has one.
TEST(FilterEngine, ACircuitWithoutAModalFormSoundsAsItsModel) {
    auto section = [](bool twin) {
        CircuitBuilder b;
        b.resistor("R1", "in", "out", 1000);
        b.capacitor("C1", "out", "gnd", 100e-9);
        if (twin) {
            b.resistor("R2", "in", "b", 1000);
            b.capacitor("C2", "b", "gnd", 100e-9);
        }
        return b.schematic();
    };
    const Schematic one = section(false), two = section(true);
    FixedStateSpace model;
    ModalForm form;
    ASSERT_TRUE(discretise(test::continuousModel(two, setupWith(two, 0.0, noLoad)), 192000.0, model));
    ASSERT_EQ(model.order, 2);
    EXPECT_FALSE(makeModalForm(model, form));

    Stereo outputs[2];
    for (const bool twin : {false, true}) {
        auto engine = preparedEngine();
        const Schematic& s = twin ? two : one;
        engine->publishModel(compiled(s, setupWith(s, 0.0, noLoad)));
        outputs[twin ? 1 : 0] = noise(4800, 23);
        run(*engine, outputs[twin ? 1 : 0], 480);
    }
    for (int c = 0; c < 2; ++c)
        for (std::size_t n = 0; n < outputs[0][c].size(); ++n)
            ASSERT_NEAR(outputs[1][c][n], outputs[0][c][n], 1e-6) << "channel " << c << " at " << n;
}

// Through a divider of one half the engine's own resampling path shows: flat
// to 20 kHz at the rates that run at four times.
TEST(FilterEngine, ResamplingPathIsFlatTo20kHz) {
    for (const double rate : {44100.0, 48000.0}) {
        double worstDb = 0.0;
        double worstHz = 0.0;
        for (const double hz : {20.0, 100.0, 1000.0, 5000.0, 10000.0, 15000.0, 18000.0, 19000.0, 20000.0}) {
            auto engine = preparedEngine(rate);
            engine->publishModel(divider(1000, 1000));
            constexpr int settle = 2048;  // the bypass ramp is over after 20 ms
            Stereo s = constant(settle + 8192, 0.0f);
            for (std::size_t n = 0; n < s[0].size(); ++n)
                s[0][n] = s[1][n] = static_cast<float>(0.5 * std::sin(2 * pi * hz * static_cast<double>(n) / rate));
            run(*engine, s, 512);
            const double db = 20.0 * std::log10(sineAmplitude(s[1], settle, hz / rate) / 0.25);
            if (std::abs(db) > std::abs(worstDb)) worstDb = db, worstHz = hz;
        }
        EXPECT_LT(std::abs(worstDb), 0.01) << rate << " Hz: at " << worstHz << " Hz";
    }
}

// A divider of one half on a constant input makes the bypass weight visible:
// the output is 0.5 + 0.5 w.
TEST(FilterEngine, BypassFollowsASmoothstepFor20ms) {
    constexpr double rate = 48000.0;
    constexpr int ramp = 960;  // 20 ms
    auto engine = preparedEngine(rate);
    engine->gainDb.exchange(0.0);
    engine->publishModel(divider(1000, 1000));
    Stereo settled = constant(4096, 1.0f);
    run(*engine, settled, 512);
    ASSERT_NEAR(settled[0].back(), 0.5f, 1e-6);

    for (const bool on : {true, false}) {
        SCOPED_TRACE(on);
        engine->bypass.exchange(on);
        Stereo out = constant(2 * ramp, 1.0f);
        run(*engine, out, 128);
        for (int k = 0; k < 2 * ramp; ++k) {
            const double mix = std::min((k + 1.0) / ramp, 1.0);
            const double travelled = mix * mix * (3.0 - 2.0 * mix);
            const double w = on ? travelled : 1.0 - travelled;
            ASSERT_NEAR(out[0][static_cast<std::size_t>(k)], 0.5 + 0.5 * w, 1e-6) << "at " << k;
        }
        EXPECT_EQ(out[1].back(), on ? 1.0f : 0.5f);
    }
}

TEST(FilterEngine, GainGlidesAcrossOneGroupFromTheNextGroupStart) {
    auto engine = preparedEngine();
    engine->publishModel(divider(1000, 1000));
    Stereo settled = constant(4096, 1.0f);  // a whole number of groups
    run(*engine, settled, 4096);

    engine->gainDb.exchange(20.0 * std::log10(2.0));
    Stereo out = constant(64, 1.0f);
    run(*engine, out, 7);
    for (int k = 0; k < 64; ++k) {
        const double g = k < 32 ? 1.0 + (k + 1) / 32.0 : 2.0;
        EXPECT_NEAR(out[0][static_cast<std::size_t>(k)], 0.5 * g, 1e-6) << "at " << k;
    }
}

// Nothing heard before a reset is faded from: the circuit current or waiting
// is heard at once with the knobs and gain asked, from clean memories, as by a
// freshly prepared engine, bit for bit; even the very first sample.
TEST(FilterEngine, AResetStartsOnTheModelAtOnce) {
    const Schematic kit = test::equaliserKit();
    const vntl::Setup setup = setupWith(kit, 600.0, 10000.0);
    vntl::Setup other = setup;
    other.values[3] *= 2.0;  // R4
    const Stereo input = noise(4800, 17);
    auto ask = [](FilterEngine& e) {
        e.knobTarget[0].exchange(0.8);
        e.knobTarget[3].exchange(0.2);
        e.gainDb.exchange(-24.0);
    };
    auto fresh = [&] {
        auto engine = std::make_unique<FilterEngine>();
        ask(*engine);
        engine->prepare(48000.0, 2);
        engine->publishModel(compiled(kit, other));
        Stereo s = input;
        run(*engine, s, 480);
        return s;
    };
    const Stereo reference = fresh();
    // The first samples already go through the circuit at -24 dB, far below
    // the input.
    for (std::size_t n = 0; n < 64; ++n) ASSERT_LT(std::abs(reference[0][n]), 0.1f * std::abs(input[0][n]) + 1e-6f);

    struct Case {
        const char* name;
        bool adoptedBeforeReset;
        bool askedAfterReset;
    };
    const Case cases[] = {
        {"circuit waiting at the reset", false, false},
        {"circuit taken before the reset", true, false},
        {"knobs and gain asked after the reset", true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto engine = preparedEngine();
        engine->publishModel(compiled(kit, setup));
        Stereo before = noise(9600, 18);
        run(*engine, before, 480);
        engine->publishModel(compiled(kit, other));
        if (c.adoptedBeforeReset) {
            Stereo more = noise(64, 19);
            run(*engine, more, 64);
        }
        if (!c.askedAfterReset) ask(*engine);
        engine->reset();
        if (c.askedAfterReset) ask(*engine);
        Stereo s = input;
        run(*engine, s, 480);
        EXPECT_EQ(s, reference);
    }
}

// Knobs moving, a second network, bypass and gain changes, all at fixed
// sample positions: the host's block size must not change a single bit.
TEST(FilterEngine, BlockSizeDoesNotChangeTheOutput) {
    const Schematic kit = test::equaliserKit();
    vntl::Setup first = setupWith(kit, 600.0, 10000.0);
    vntl::Setup second = first;
    second.values[3] *= 2.0;  // R4
    const Stereo input = noise(12288, 11);

    auto render = [&](int block) {
        auto engine = preparedEngine();
        Stereo s = input;
        const std::vector<std::pair<int, std::function<void()>>> events = {
            {0, [&] { engine->publishModel(compiled(kit, first)); }},
            {2048, [&] { engine->knobTarget[3].exchange(0.9); }},
            {4096, [&] { engine->publishModel(compiled(kit, second)); }},
            {4100, [&] { engine->knobTarget[4].exchange(0.1); }},
            {6144, [&] { engine->bypass.exchange(true); }},
            {7000, [&] { engine->bypass.exchange(false); }},
            {8192, [&] { engine->gainDb.exchange(-6.0); }},
        };
        std::size_t next = 0;
        for (int done = 0; done < 12288;) {
            while (next < events.size() && events[next].first == done) events[next++].second();
            const int limit = next < events.size() ? events[next].first : 12288;
            const int count = std::min(block, limit - done);
            float* pointers[2] = {s[0].data() + done, s[1].data() + done};
            engine->process(pointers, 2, count);
            done += count;
        }
        return s;
    };
    const Stereo reference = render(4096);
    for (const int block : {1, 37, 480}) {
        SCOPED_TRACE(block);
        EXPECT_EQ(render(block), reference);
    }
}

TEST(FilterEngine, KnobMovesBelowTheThresholdNeverRebuild) {
    const Schematic kit = test::equaliserKit();
    const vntl::Setup setup = setupWith(kit, 600.0, 10000.0);
    auto engine = std::make_unique<FilterEngine>();
    engine->knobTarget[3].exchange(0.5);  // P1, linear
    engine->prepare(48000.0, 2);
    engine->publishModel(compiled(kit, setup));
    FilterEngineInspector inspect{*engine};
    Stereo block = noise(4800, 5);
    run(*engine, block, 480);
    const FixedStateSpace before = inspect.model();
    auto sameModel = [&] { return std::memcmp(&before, &inspect.model(), sizeof before) == 0; };

    engine->knobTarget[3].exchange(0.5 + 5e-8);
    Stereo more = noise(48000, 6);
    run(*engine, more, 480);
    EXPECT_EQ(inspect.knobSmoothed()[3], 0.5 + 5e-8);  // smoothing lands on the target
    EXPECT_TRUE(sameModel());

    engine->knobTarget[3].exchange(0.5 + 2e-7);
    run(*engine, more, 480);
    EXPECT_FALSE(sameModel());
}

// A moving knob updates the model instead of rebuilding it; what is heard
// must be what the full rebuild gives. Sweeps of one knob (one branch, then a
// ganged pair), of two knobs at once, and of one knob after another, which
// moves the point the updates start from.
TEST(FilterEngine, MovingKnobsSoundAsWithAFullRebuild) {
    struct Sweep {
        const char* name;
        std::vector<std::pair<int, double>> starts;  // (sample, knob slot * 10 + target)
    };
    // After the first block: the network comes in with the knobs standing then.
    const Sweep sweeps[] = {
        {"BOOST", {{256, 0 * 10 + 1.0}}},
        {"mid LEVEL, two branches", {{256, 3 * 10 + 0.9}}},
        {"ATTEN and WIDTH at once", {{256, 1 * 10 + 1.0}, {256, 2 * 10 + 0.7}}},
        {"BOOST, then high LEVEL", {{256, 0 * 10 + 0.8}, {6000, 4 * 10 + 0.05}, {9000, 0 * 10 + 0.1}}},
    };
    const Schematic kit = test::equaliserKit();
    const vntl::Setup setup = setupWith(kit, 600.0, 10000.0);
    for (const double rate : {44100.0, 96000.0, 192000.0}) {
        for (const Sweep& sweep : sweeps) {
            SCOPED_TRACE(std::string(sweep.name) + " at " + std::to_string(rate));
            Stereo outputs[2];
            bool updated = false;
            for (int full = 0; full < 2; ++full) {
                auto engine = std::make_unique<FilterEngine>();
                const FilterEngineInspector inspect{*engine};
                for (int k = 0; k < knobSlotCount; ++k)
                    engine->knobTarget[static_cast<std::size_t>(k)].exchange(setup.knobs[k]);
                if (full == 1) FilterEngineInspector{*engine}.rebuildKnobsInFull();
                engine->prepare(rate, 2);
                engine->publishModel(compiled(kit, setup));
                Stereo s = noise(16384, 31, 0.25f);
                std::size_t next = 0;
                for (int done = 0; done < 16384; done += 256) {
                    for (; next < sweep.starts.size() && sweep.starts[next].first <= done; ++next) {
                        const double code = sweep.starts[next].second;
                        const auto slot = static_cast<std::size_t>(code / 10.0);
                        engine->knobTarget[slot].exchange(code - 10.0 * static_cast<double>(slot));
                    }
                    float* pointers[2] = {s[0].data() + done, s[1].data() + done};
                    engine->process(pointers, 2, 256);
                    updated = updated || (full == 0 && inspect.glidingByChange());
                }
                outputs[full] = s;
            }
            EXPECT_TRUE(updated) << "the updates were used";
            // Within 1e-9 before the output is rounded to float.
            for (int ch = 0; ch < 2; ++ch)
                for (std::size_t n = 0; n < outputs[0][ch].size(); ++n) {
                    const double a = outputs[0][ch][n], b = outputs[1][ch][n];
                    ASSERT_LE(std::abs(a - b), 1e-9 + std::max(std::abs(a), std::abs(b)) * 0x1p-24)
                        << "channel " << ch << " sample " << n;
                }
        }
    }
}

// Whichever build of the modal kernels runs (the baseline, or the fused one
// where the processor has it), a knob moving and stopping sounds the same up
// to rounding, and the host's block size changes no bit of it.
TEST(FilterEngine, BothKernelBuildsSoundTheSame) {
    const Schematic kit = test::equaliserKit();
    const vntl::Setup setup = setupWith(kit, 600.0, 10000.0);
    const Stereo input = noise(9600, 41, 0.25f);
    for (const double rate : {48000.0, 192000.0}) {
        auto render = [&](KernelSet set, int block) {
            auto engine = std::make_unique<FilterEngine>();
            FilterEngineInspector{*engine}.useKernels(set);
            for (int k = 0; k < knobSlotCount; ++k)
                engine->knobTarget[static_cast<std::size_t>(k)].exchange(setup.knobs[k]);
            engine->prepare(rate, 2);
            engine->publishModel(compiled(kit, setup));
            Stereo s = input;
            for (int done = 0; done < 9600;) {
                if (done == 1000) engine->knobTarget[0].exchange(0.9);  // BOOST
                if (done == 3000) engine->knobTarget[3].exchange(0.2);  // mid LEVEL
                const int count = std::min({block, 9600 - done,
                                            done < 1000   ? 1000 - done
                                            : done < 3000 ? 3000 - done
                                                          : 9600});
                float* pointers[2] = {s[0].data() + done, s[1].data() + done};
                engine->process(pointers, 2, count);
                done += count;
            }
            return s;
        };
        SCOPED_TRACE(rate);
        const Stereo baseline = render(KernelSet::Baseline, 1000);
        const Stereo fastest = render(fastestKernels(), 1000);
        for (const int block : {1, 37, 480}) {
            SCOPED_TRACE(block);
            EXPECT_EQ(render(KernelSet::Baseline, block), baseline);
            EXPECT_EQ(render(fastestKernels(), block), fastest);
        }
        for (int ch = 0; ch < 2; ++ch)
            for (std::size_t n = 0; n < baseline[ch].size(); ++n) {
                const double a = baseline[ch][n], b = fastest[ch][n];
                ASSERT_LE(std::abs(a - b), 1e-9 + std::max(std::abs(a), std::abs(b)) * 0x1p-24)
                    << "channel " << ch << " sample " << n;
            }
    }
}

// ---- Model hand-off ---------------------------------------------------------

TEST(ModelHandOff, OnlyTheLastOfABurstIsAdopted) {
    auto engine = preparedEngine();
    FilterEngineInspector inspect{*engine};
    auto third = divider(1000, 3000);
    const CompiledNetwork* expected = third.get();
    engine->publishModel(divider(1000, 1000));
    engine->publishModel(divider(3000, 1000));
    engine->publishModel(std::move(third));
    EXPECT_EQ(third, nullptr);
    Stereo s = constant(32, 1.0f);
    run(*engine, s, 32);
    EXPECT_EQ(inspect.current(), expected);
    EXPECT_FALSE(inspect.hasPending());
}

TEST(ModelHandOff, RefusedNetworkKeepsTheRunningModel) {
    auto engine = preparedEngine();
    auto twin = preparedEngine();
    engine->publishModel(divider(1000, 3000));
    twin->publishModel(divider(1000, 3000));
    Stereo a = noise(2000, 9);
    Stereo b = a;
    run(*engine, a, 100);
    run(*twin, b, 100);

    engine->publishModel(refused({2, 1, 0, 4, 0}));
    EXPECT_EQ(engine->modelSwitchPositions(), (std::array<int, switchSlotCount>{2, 1, 0, 4, 0}));
    Stereo later = noise(4000, 10);
    Stereo twinLater = later;
    run(*engine, later, 100);
    run(*twin, twinLater, 100);
    EXPECT_EQ(later, twinLater);
    engine->freeRetiredModels();  // the refused network was parked there
}

TEST(ModelHandOff, AdoptionWaitsForAFreeRetiredSlot) {
    auto engine = preparedEngine();
    FilterEngineInspector inspect{*engine};
    Stereo group = constant(32, 1.0f);
    engine->publishModel(divider(1000, 1000));
    run(*engine, group, 32);
    auto waiting = divider(1000, 5000);
    const CompiledNetwork* expected = waiting.get();
    engine->publishModel(std::move(waiting));
    inspect.fillRetiredSlots();
    run(*engine, group, 32);
    EXPECT_TRUE(inspect.hasPending());
    EXPECT_NE(inspect.current(), expected);

    engine->freeRetiredModels();
    run(*engine, group, 32);
    EXPECT_FALSE(inspect.hasPending());
    EXPECT_EQ(inspect.current(), expected);
}

// Twenty circuits published in a row, each with its own gain, and no timer
// to free what the audio thread sets aside: each is heard, at its gain, as
// soon as it is taken over. Before, the ninth waited for the timer for ever,
// and the knobs and gain with it.
TEST(ModelHandOff, EveryPublicationIsHeardWithoutTheTimer) {
    auto engine = preparedEngine();
    const std::array<double, knobSlotCount> noKnobs = CompiledNetwork::unsetKnobs();
    for (int n = 0; n < 20; ++n) {
        SCOPED_TRACE(n);
        const double lower = 1000.0 * (1 + n % 3);  // a divider of 1/2, 1/3 or 1/4
        const double gainDb = -1.5 * static_cast<double>(n % 4);
        engine->gainDb.exchange(nan);  // the processor's input while a circuit is on its way
        engine->publishModel(divider(lower, 1000), noKnobs, gainDb);
        Stereo out = constant(4096, 1.0f);
        run(*engine, out, 256);
        engine->gainDb.exchange(gainDb);
        EXPECT_NEAR(out[0].back(), 1000.0 / (lower + 1000.0) * std::pow(10.0, gainDb / 20.0), 1e-6);
    }
}

// From a divider of 1/2 to one of 1/4 on a constant input: the old model's
// output fades out along the smoothstep over 20 ms.
TEST(ModelHandOff, ModelCrossfadeLasts20ms) {
    constexpr double rate = 48000.0;
    constexpr int fade = 960;  // host samples in 20 ms
    auto engine = preparedEngine(rate);
    FilterEngineInspector inspect{*engine};
    engine->publishModel(divider(1000, 1000));
    Stereo settled = constant(4096, 1.0f);
    run(*engine, settled, 512);
    ASSERT_EQ(inspect.crossfadeLength(), 4 * fade);

    engine->publishModel(divider(3000, 1000));
    Stereo out = constant(fade - 1, 1.0f);
    run(*engine, out, 64);
    EXPECT_TRUE(inspect.crossfading());
    Stereo last = constant(1, 1.0f);
    run(*engine, last, 1);
    EXPECT_FALSE(inspect.crossfading());

    // Halfway the smoothstep is at one half; the half-band chain smears the
    // curve by a few samples only.
    EXPECT_NEAR(out[0][fade / 2 - 1], 0.375, 2e-3);
    EXPECT_GT(out[0][fade - 20], 0.25 + 1e-5);
    Stereo after = constant(64, 1.0f);
    run(*engine, after, 64);
    EXPECT_NEAR(after[0][32], 0.25, 1e-6);
}

// A change that comes while the last one still fades: from a divider of 1/2
// to one of 1/4, and back to 1/2 before the 20 ms are over. The output glides
// no steeper than one crossfade does, and ends on the last circuit. Before,
// the circuit still fading out was dropped at once: a step of a fifth of
// full scale at the second change.
TEST(ModelHandOff, AChangeDuringACrossfadeDoesNotCutIt) {
    constexpr int fade = 960;  // host samples in 20 ms at 48 kHz
    for (const int second : {32, 240, 480, fade - 32}) {
        SCOPED_TRACE(second);
        auto engine = preparedEngine(48000.0);
        engine->publishModel(divider(1000, 1000));
        Stereo settled = constant(4096, 1.0f);
        run(*engine, settled, 512);

        engine->publishModel(divider(3000, 1000));
        Stereo out = constant(second, 1.0f);
        run(*engine, out, 32);
        engine->publishModel(divider(1000, 1000));
        Stereo rest = constant(3 * fade, 1.0f);
        run(*engine, rest, 32);
        out[0].insert(out[0].end(), rest[0].begin(), rest[0].end());

        // A smoothstep over 20 ms between 1/2 and 1/4 rises by at most
        // 1.5 x 0.25 / 960 per sample.
        float steepest = 0.0f;
        for (std::size_t n = 1; n < out[0].size(); ++n)
            steepest = std::max(steepest, std::abs(out[0][n] - out[0][n - 1]));
        EXPECT_LT(steepest, 1.5f * 0.25f / fade * 1.1f);
        EXPECT_NEAR(out[0].back(), 0.5f, 1e-6f);
    }
}

// From a divider of 1/2 at 0 dB to one of 1/4 at +6 dB on a constant input:
// each circuit is heard at its own gain, so the output stays at one half
// through the crossfade, whichever comes first, the gain or the circuit.
// The old circuit heard at the new gain would rise to 1.
TEST(ModelHandOff, EachCircuitIsHeardAtItsOwnGain) {
    constexpr double up = 6.020599913279624;  // twice
    const std::array<double, knobSlotCount> noKnobs = CompiledNetwork::unsetKnobs();
    struct Case {
        const char* name;
        std::function<void(FilterEngine&)> change;
        std::function<void(FilterEngine&)> later;  // 64 samples on
    };
    const Case cases[] = {
        {"the gain published with the circuit, the input held meanwhile",
         [&](FilterEngine& e) {
             e.gainDb.exchange(nan);
             e.publishModel(divider(3000, 1000), noKnobs, up);
         },
         [&](FilterEngine& e) { e.gainDb.exchange(up); }},
        {"the gain input in the same group as the circuit",
         [&](FilterEngine& e) {
             e.publishModel(divider(3000, 1000));
             e.gainDb.exchange(up);
         },
         [](FilterEngine&) {}},
        {"the gain input once the circuit is in",
         [&](FilterEngine& e) { e.publishModel(divider(3000, 1000)); },
         [&](FilterEngine& e) { e.gainDb.exchange(up); }},
        {"the gain input while the circuit waits for a free slot",
         [&](FilterEngine& e) {
             e.publishModel(divider(3000, 1000));
             FilterEngineInspector{e}.fillRetiredSlots();  // and nothing frees them for a while
             e.gainDb.exchange(up);
             Stereo waiting = constant(4096, 1.0f);
             run(e, waiting, 64);
             for (float y : waiting[0]) ASSERT_NEAR(y, 0.5f, 1e-5f);
             e.freeRetiredModels();
         },
         [](FilterEngine&) {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto engine = preparedEngine();
        engine->gainDb.exchange(0.0);
        engine->publishModel(divider(1000, 1000));
        Stereo settled = constant(4096, 1.0f);
        run(*engine, settled, 512);
        ASSERT_NEAR(settled[0].back(), 0.5f, 1e-6f);

        c.change(*engine);
        Stereo out = constant(64, 1.0f);
        run(*engine, out, 64);
        c.later(*engine);
        Stereo rest = constant(2048, 1.0f);
        run(*engine, rest, 64);
        EXPECT_NEAR(rest[0].back(), 0.5f, 1e-6f) << "the new circuit at +6 dB";
        rest[0].insert(rest[0].begin(), out[0].begin(), out[0].end());
        // A gain glide during the crossfade passes the half-band stages: a
        // few parts in a hundred thousand.
        for (std::size_t n = 0; n < rest[0].size(); ++n) ASSERT_LE(rest[0][n], 0.5f * (1.0f + 1e-4f)) << "at " << n;
    }
}

// A capacitor or inductor that stays in service keeps its charge or current
// through a recompilation; one that leaves drops its state; a new one starts at 0.
TEST(ModelHandOff, StatesFollowTheirPartsAcrossCompilations) {
    const Schematic s = twoSections();
    vntl::Setup threeCaps = setupWith(s, 0.0, noLoad);
    threeCaps.openWires[0] = false;
    vntl::Setup changedR2 = threeCaps;
    changedR2.values[4] = 4700;
    vntl::Setup twoCaps = threeCaps;
    twoCaps.openWires[0] = true;  // C3 leaves

    struct Case {
        const char* name;
        const vntl::Setup& from;
        const vntl::Setup& to;
    };
    const Case cases[] = {{"value changed", threeCaps, changedR2},
                          {"capacitor leaves", threeCaps, twoCaps},
                          {"capacitor joins", twoCaps, threeCaps}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto engine = preparedEngine();
        FilterEngineInspector inspect{*engine};
        engine->publishModel(compiled(s, c.from));
        Stereo charged = noise(2000, 4);
        run(*engine, charged, 100);
        const FixedStateSpace oldModel = inspect.model();
        const std::array<StateVector, 2> oldState = inspect.state();

        engine->publishModel(compiled(s, c.to));
        inspect.adopt();
        const FixedStateSpace& model = inspect.model();
        ASSERT_GT(model.order, 0);
        for (std::size_t ch = 0; ch < 2; ++ch) {
            for (std::size_t i = 0; i < static_cast<std::size_t>(model.order); ++i) {
                double expected = 0.0;
                for (std::size_t j = 0; j < static_cast<std::size_t>(oldModel.order); ++j)
                    if (oldModel.stateKey[j] == model.stateKey[i]) expected = oldState[ch][j];
                EXPECT_EQ(inspect.state()[ch][i], expected) << "state " << i;
            }
            EXPECT_EQ(inspect.state()[ch][maxStates], oldState[ch][maxStates]);
        }
        EXPECT_TRUE(inspect.crossfading());
        engine->freeRetiredModels();
    }
}

// Leak and double-free checks come from the sanitizer builds.
TEST(ModelHandOff, DestructionFreesEveryNetworkHeld) {
    auto engine = preparedEngine();
    Stereo group = constant(32, 1.0f);
    for (int n = 0; n < 4; ++n) {
        engine->publishModel(divider(1000, 1000 + n));
        run(*engine, group, 32);
    }
    engine->publishModel(refused({}));
    engine->publishModel(divider(1000, 1000));
    engine.reset();
}

// ---- Guards against non-finite values -----------------------------------------

// A non-finite knob target or gain acts as its nearest usable value, or is
// ignored when it has none: the output is that of an engine given that value.
TEST(FilterEngineGuards, NonFiniteControlsActAsUsableValues) {
    struct Case {
        const char* name;
        std::function<void(FilterEngine&)> bad;
        std::function<void(FilterEngine&)> equivalent;
    };
    const Case cases[] = {
        {"knob NaN", [](FilterEngine& e) { e.knobTarget[3].exchange(nan); }, [](FilterEngine&) {}},
        {"knob +inf", [](FilterEngine& e) { e.knobTarget[3].exchange(inf); },
         [](FilterEngine& e) { e.knobTarget[3].exchange(1.0); }},
        {"knob -inf", [](FilterEngine& e) { e.knobTarget[4].exchange(-inf); },
         [](FilterEngine& e) { e.knobTarget[4].exchange(0.0); }},
        {"gain NaN", [](FilterEngine& e) { e.gainDb.exchange(nan); }, [](FilterEngine&) {}},
        {"gain -inf", [](FilterEngine& e) { e.gainDb.exchange(-inf); },
         [](FilterEngine& e) { e.gainDb.exchange(-1e6); }},
        {"gain +inf", [](FilterEngine& e) { e.gainDb.exchange(inf); }, [](FilterEngine& e) { e.gainDb.exchange(1e6); }},
    };
    const Schematic kit = test::equaliserKit();
    const vntl::Setup setup = setupWith(kit, 600.0, 10000.0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Stereo outputs[2];
        for (int which = 0; which < 2; ++which) {
            auto engine = std::make_unique<FilterEngine>();
            for (int k = 0; k < knobSlotCount; ++k)
                engine->knobTarget[static_cast<std::size_t>(k)].exchange(setup.knobs[k]);
            engine->gainDb.exchange(-3.0);
            engine->prepare(48000.0, 2);
            engine->publishModel(compiled(kit, setup));
            Stereo s = noise(6000, 21, 1e-3f);
            run(*engine, s, 1000);
            (which == 0 ? c.bad : c.equivalent)(*engine);
            Stereo rest = noise(6000, 22, 1e-3f);
            run(*engine, rest, 1000);
            engine->knobTarget[2].exchange(0.2);  // a rebuild takes every knob as it now stands
            Stereo last = noise(6000, 23, 1e-3f);
            run(*engine, last, 1000);
            for (int ch = 0; ch < 2; ++ch) {
                s[ch].insert(s[ch].end(), rest[ch].begin(), rest[ch].end());
                s[ch].insert(s[ch].end(), last[ch].begin(), last[ch].end());
            }
            outputs[which] = s;
        }
        EXPECT_EQ(outputs[0], outputs[1]);
        for (float y : outputs[0][0]) ASSERT_TRUE(std::isfinite(y));
    }
}

// A non-finite input sample reaches the output, so its block comes out silent
// on both channels and leaves no memory behind: the audio after it is that of
// an engine that never saw the sample, once the other's filters have settled.
TEST(FilterEngineGuards, NonFiniteInputSilencesItsBlockThenCleanAudioRecovers) {
    struct Case {
        const char* name;
        int channel;
        float value;
        bool network;
    };
    const Case cases[] = {
        {"NaN in the first channel", 0, static_cast<float>(nan), true},
        {"infinity in the second channel", 1, static_cast<float>(inf), true},
        {"minus infinity before any network", 0, static_cast<float>(-inf), false},
    };
    const Schematic s = twoSections();
    constexpr int block = 256;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Stereo outputs[2];
        for (int poisoned = 0; poisoned < 2; ++poisoned) {
            auto engine = preparedEngine();
            FilterEngineInspector inspect{*engine};
            if (c.network) engine->publishModel(compiled(s, setupWith(s, 0.0, noLoad)));
            Stereo before = noise(2048, 5);
            run(*engine, before, block);
            Stereo hit = noise(block, 6);
            if (poisoned == 1) {
                hit[c.channel][100] = c.value;
                run(*engine, hit, block);
                EXPECT_EQ(hit, constant(block, 0.0f));
                EXPECT_TRUE(inspect.memoryClear());
            } else {
                run(*engine, hit, block);
            }
            outputs[poisoned] = noise(4096, 7);
            run(*engine, outputs[poisoned], block);
        }
        for (int ch = 0; ch < 2; ++ch) {
            for (float y : outputs[1][ch]) ASSERT_TRUE(std::isfinite(y));
            for (std::size_t n = 2048; n < outputs[1][ch].size(); ++n)
                ASSERT_NEAR(outputs[1][ch][n], outputs[0][ch][n], 1e-6) << "channel " << ch << " sample " << n;
        }
    }
}

// A non-finite processed signal silences its whole block on every channel and
// clears all filter memory, whether bypass is still or ramping.
TEST(FilterEngineGuards, NonFiniteBlockIsSilencedAndMemoryCleared) {
    struct Case {
        const char* name;
        bool ramping;
        bool overflow;  // a huge input through a large gain, instead of a poisoned state
    };
    const Case cases[] = {
        {"poisoned state", false, false},
        {"poisoned state while bypass ramps", true, false},
        {"float overflow", false, true},
        {"float overflow while bypass ramps", true, true},
    };
    const Schematic s = twoSections();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto engine = preparedEngine();
        FilterEngineInspector inspect{*engine};
        engine->publishModel(compiled(s, setupWith(s, 0.0, noLoad)));
        Stereo settled = noise(2000, 1);
        run(*engine, settled, 500);
        engine->publishModel(compiled(s, setupWith(s, 10.0, noLoad)));  // a crossfade in progress too
        Stereo started = noise(64, 2);
        run(*engine, started, 64);
        ASSERT_TRUE(inspect.crossfading());

        if (c.ramping) engine->bypass.exchange(true);
        Stereo block = noise(256, 3);
        if (c.overflow) {
            // The model fading out keeps its gain: the one coming in overflows.
            engine->gainDb.exchange(60.0);
            block = constant(256, 1e37f);
        } else {
            inspect.state()[1][0] = nan;
        }
        run(*engine, block, 256);
        EXPECT_EQ(block, constant(256, 0.0f));
        EXPECT_TRUE(inspect.memoryClear());
        EXPECT_FALSE(inspect.crossfading());

        engine->gainDb.exchange(0.0);
        Stereo next = noise(256, 4);
        run(*engine, next, 256);
        for (const auto& channel : next)
            for (float y : channel) ASSERT_TRUE(std::isfinite(y));
        engine->freeRetiredModels();
    }
}

}  // namespace
}  // namespace vntl
