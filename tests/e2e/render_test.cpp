// The built bundle driven through the call orders of DAWs and offline
// renderers (the host's render command): every change of circuit, every
// reset and every restore must sound clean.

#include "e2e.h"

#include "engine/documents/montage.h"
#include "engine/documents/session_document.h"
#include "engine/model/builtin_schematics.h"
#include "engine/simulation/frequency_response.h"

#include <gtest/gtest.h>

#include <sys/resource.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <sstream>

namespace e2e {
namespace {

constexpr int rate = 48000;
constexpr int half = rate / 2;  // samples played before and after a change
constexpr int steady = 4800;    // the last 100 ms of each half

struct Rendered {
    RunResult run;
    Wav wav;
};

// vantrel_host render with a 440 Hz sine at -12 dBFS unless `options` says
// otherwise; `steps` are the --step values in order.
Rendered render(const std::string& name, const std::vector<std::string>& steps,
                std::vector<std::string> options = {"--signal", "sine:440", "--level", "0.2512"}) {
    const auto dir = scratchFolder(name);
    options.insert(options.end(), {"--seconds", "2", "--out", (dir / "out.wav").string()});
    for (const auto& step : steps) options.insert(options.end(), {"--step", step});
    Rendered r{runHost("render", options), {}};
    if (r.run.exitCode == 0) r.wav = readWav(dir / "out.wav");
    return r;
}

double peakDb(const std::vector<float>& x, size_t from, size_t to) {
    float peak = 0.0f;
    for (size_t n = from; n < std::min(to, x.size()); ++n) peak = std::max(peak, std::abs(x[n]));
    return 20.0 * std::log10(std::max(peak, 1e-12f));
}

// How far a change rises over the louder of the steady levels around it, in
// dB: the change at `half`, followed by `half` samples.
struct Change {
    double before, after, during;
    double over() const { return during - std::max(before, after); }
};
Change measureChange(const Wav& wav) {
    const auto& x = wav.samples.at(0);
    return {peakDb(x, half - steady, half), peakDb(x, 2 * half - steady, 2 * half), peakDb(x, half, 2 * half)};
}

// The plug-in's state holding `session`, whose one schematic is `current`.
std::string sessionState(const vntl::SessionState& session, const vntl::Schematic& current) {
    const auto text = vntl::writeSession(session, [&](const std::string& id) {
        return id == current.id ? &current : static_cast<const vntl::Schematic*>(nullptr);
    });
    std::string attribute;
    for (char c : text) attribute += c == '"' ? std::string("&quot;") : std::string(1, c);
    return wrapState("<?xml version=\"1.0\" encoding=\"UTF-8\"?> <Vantrel schematic=\"" + current.id + "\" session=\"" +
                     attribute + "\"></Vantrel>");
}

// The low-pass block with memory B on a heavier load, its gain making up for
// the loss at 440 Hz as memory A's does for its own: the same steady level,
// or memory B `quieterB` dB below memory A.
std::string lowPassMemoriesState(const std::string& active, double quieterB = 0.0) {
    static const auto library = vntl::loadBuiltinSchematics();
    const vntl::Schematic* lowPass = nullptr;
    for (const auto& entry : library)
        if (entry.schematic.id == "brique-passe-bas") lowPass = &entry.schematic;
    EXPECT_NE(lowPass, nullptr);
    auto madeUp = [&](vntl::Setup setup) {
        vntl::Montage m = vntl::initialMontage(*lowPass);
        m.setup = setup;
        m.gain = -vntl::responseCurve(*lowPass, setup, {440.0}).magnitudeDb.at(0);
        return m;
    };
    vntl::SessionState session;
    session.current = lowPass->id;
    auto& entry = session.sessions[lowPass->id];
    const auto a = vntl::initialMontage(*lowPass).setup;
    auto b = a;
    b.load = 650.0;
    entry.memories = {madeUp(a), madeUp(b)};
    EXPECT_GT(entry.memories[1].gain - entry.memories[0].gain, 10.0) << "memory B is the lossier, made up by its gain";
    entry.memories[1].gain -= quieterB;
    entry.activeMemory = active == "B" ? 1 : 0;
    return sessionState(session, *lowPass);
}

// A circuit that changes with its gain: the old circuit fades out at its own
// gain and the new one comes in at its own, so nothing rises more than 1 dB
// over the louder steady level. Before, the old circuit played at the new
// gain for the 20 ms of the crossfade: +18 dB from the low-pass block to the
// kit, +12 dB from memory A to memory B.
TEST(HostChanges, NothingRisesOverTheLouderSteadyLevel) {
    const auto dir = scratchFolder("memories");
    writeFile(dir / "a.state", lowPassMemoriesState("A"));
    writeFile(dir / "b.state", lowPassMemoriesState("B"));
    const std::string play = "play:" + std::to_string(half);
    struct Case {
        const char* name;
        std::vector<std::string> steps;
    };
    const Case cases[] = {
        {"low-pass block to kit", {"schematic:brique-passe-bas", "activate", play, "schematic:vantrel-kit", play}},
        {"bell block to kit", {"schematic:brique-cloche", "activate", play, "schematic:vantrel-kit", play}},
        {"kit to low-pass block", {"activate", play, "schematic:brique-passe-bas", play}},
        {"high-pass block to kit", {"schematic:brique-passe-haut", "activate", play, "schematic:vantrel-kit", play}},
        {"memory A to B", {"restore:" + (dir / "a.state").string(), "activate", play, "memory:B", play}},
        {"memory B to A", {"restore:" + (dir / "b.state").string(), "activate", play, "memory:A", play}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto r = render("change", c.steps);
        ASSERT_EQ(r.run.exitCode, 0) << r.run.output;
        const auto change = measureChange(r.wav);
        EXPECT_GT(change.after, -40.0) << "the new circuit is heard";
        EXPECT_LE(change.over(), 1.0) << "steady " << change.before << " then " << change.after << " dBFS, "
                                      << change.during << " dBFS during the change";
    }
}

// Twenty changes of circuit in a row in a host that never turns the message
// loop, so that the plug-in's timer never runs: each circuit is heard, at its
// own gain. Before, the ninth waited for the timer for ever, and the knobs
// and gain with it: from the ninth change on, the eighth circuit played.
TEST(HostChanges, EveryChangeIsHeardWithoutTheTimer) {
    constexpr int segment = 4096;
    constexpr double quieterB = 6.0;
    const auto dir = scratchFolder("twenty-state");
    writeFile(dir / "memories.state", lowPassMemoriesState("A", quieterB));
    const std::string play = "play:" + std::to_string(segment);
    std::vector<std::string> steps = {"restore:" + (dir / "memories.state").string(), "activate", play};
    for (int n = 1; n <= 20; ++n) steps.insert(steps.end(), {n % 2 == 1 ? "memory:B" : "memory:A", play});
    const auto r = render("twenty", steps);
    ASSERT_EQ(r.run.exitCode, 0) << r.run.output;
    const double levelA = peakDb(r.wav.samples[0], segment - 1024, segment);
    EXPECT_NEAR(levelA, -12.0, 0.5);
    for (int n = 1; n <= 20; ++n) {
        const auto end = static_cast<size_t>((n + 1) * segment);
        EXPECT_NEAR(peakDb(r.wav.samples[0], end - 1024, end), n % 2 == 1 ? levelA - quieterB : levelA, 0.1)
            << "change " << n;
    }
}

// Largest second difference of channel 0 over [from, to): a step in a sine
// stands out of it by far.
float sharpest(const Wav& wav, size_t from, size_t to) {
    const auto& x = wav.samples.at(0);
    float most = 0.0f;
    for (size_t n = std::max<size_t>(from, 1); n + 1 < std::min(to, x.size()); ++n)
        most = std::max(most, std::abs(x[n + 1] - 2.0f * x[n] + x[n - 1]));
    return most;
}

// An offline render whose schematic or switch changes every 5 ms, faster than
// the 20 ms crossfade: no change cuts the one still fading, so the sine never
// turns sharper than it does through either circuit alone. Before, each change
// dropped the circuit fading out at once: steps thirty times sharper.
TEST(HostChanges, ChangesFasterThanTheCrossfadeStaySmooth) {
    constexpr int settle = 4800, every = 240, changes = 30;
    const std::vector<std::string> offline = {"--signal", "sine:440", "--level", "0.2512", "--block", "240"};
    struct Case {
        const char* name;
        std::string first, second;  // steps that alternate, the first one to end on
        std::vector<std::string> before;
    };
    const Case cases[] = {
        {"kit and high-pass block", "schematic:vantrel-kit", "schematic:brique-passe-haut", {}},
        {"a switch of the kit between its ends", "set:switch3=0", "set:switch3=1", {"set:switch3=0"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> steps = {"offline"};
        steps.insert(steps.end(), c.before.begin(), c.before.end());
        std::vector<std::string> steadySecond = steps;
        steps.insert(steps.end(), {c.first, "activate", "play:" + std::to_string(settle)});
        for (int n = 1; n <= changes; ++n) steps.insert(steps.end(), {n % 2 == 1 ? c.second : c.first, "play:240"});
        steps.push_back("play:" + std::to_string(settle));
        steadySecond.insert(steadySecond.end(), {c.second, "activate", "play:" + std::to_string(settle)});

        const auto r = render("fast", steps, offline);
        ASSERT_EQ(r.run.exitCode, 0) << r.run.output;
        const auto other = render("fast-steady", steadySecond, offline);
        ASSERT_EQ(other.run.exitCode, 0) << other.run.output;
        const size_t end = settle + changes * every + settle;
        const float steadiest = std::max({sharpest(r.wav, settle / 2, settle), sharpest(r.wav, end - settle / 2, end),
                                          sharpest(other.wav, settle / 2, settle)});
        EXPECT_LE(sharpest(r.wav, settle, end - settle / 2), 1.5f * steadiest);
    }
}

int differing(const Wav& a, size_t fromA, const Wav& b, size_t fromB, size_t count) {
    int n = 0;
    for (size_t ch = 0; ch < a.samples.size(); ++ch)
        for (size_t i = 0; i < count; ++i) n += a.samples[ch].at(fromA + i) != b.samples[ch].at(fromB + i) ? 1 : 0;
    return n;
}

// An offline renderer asks for settings, resets and renders: the file must be
// the one a fresh instance renders with those settings, whatever was rendered
// before. Before, about 20 ms of the previous circuit faded out, and knobs and
// gain glided from their previous values.
TEST(HostChanges, AResetForgetsWhatWasRenderedBefore) {
    const auto dir = scratchFolder("reset");
    writeFile(dir / "lowpass.state", lowPassMemoriesState("B"));
    const std::vector<std::string> settings = {"set:switch3=0.6", "set:knob2=0.8", "set:gain=0.2"};
    const std::string restore = "restore:" + (dir / "lowpass.state").string();
    struct Case {
        const char* name;
        std::vector<std::string> fresh, after;  // the same request, fresh and after another render
    };
    auto with = [](std::vector<std::string> steps, const std::vector<std::string>& more) {
        steps.insert(steps.end(), more.begin(), more.end());
        return steps;
    };
    const std::vector<std::string> earlier = {"activate", "play:9600"};
    const std::vector<std::string> later = {"rewind", "play:9600"};
    const Case cases[] = {
        {"settings, reset", with(settings, {"activate", "play:9600"}),
         with(with(earlier, settings), with({"reset"}, later))},
        {"settings, deactivate and activate", with(settings, {"activate", "play:9600"}),
         with(with(earlier, settings), with({"deactivate", "activate"}, later))},
        {"offline: settings, reset", with({"offline"}, with(settings, {"activate", "play:9600"})),
         with(with({"offline"}, earlier), with(settings, with({"reset"}, later)))},
        {"state restored, reset", {restore, "activate", "play:9600"}, with(earlier, with({restore, "reset"}, later))},
        // Bypass sent as hosts send it after a stop: with the first block
        // after processing restarts, or flushed meanwhile. Before, it faded
        // in over 20 ms from the circuit, where knobs and gain stand at once.
        {"processing restarted, bypass with the first block",
         {"set:bypass=1", "activate", "play:9600"},
         with(earlier, {"processing:off", "processing:on", "at:0:bypass=1", "rewind", "direct:9600"})},
        {"processing stopped, bypass flushed",
         {"set:bypass=1", "activate", "play:9600"},
         with(earlier, {"processing:off", "at:0:bypass=1", "flush", "processing:on", "rewind", "direct:9600/64"})},
        {"offline: processing restarted, bypass off with the first block",
         {"offline", "activate", "play:9600"},
         with({"offline", "set:bypass=1"},
              with(earlier, {"processing:off", "processing:on", "at:0:bypass=0", "rewind", "direct:9600"}))},
    };
    const std::vector<std::string> noise = {"--signal", "noise"};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto fresh = render("fresh", c.fresh, noise);
        const auto after = render("after", c.after, noise);
        ASSERT_EQ(fresh.run.exitCode, 0) << fresh.run.output;
        ASSERT_EQ(after.run.exitCode, 0) << after.run.output;
        ASSERT_EQ(after.wav.samples.at(0).size(), 2 * 9600u);
        EXPECT_EQ(differing(fresh.wav, 0, after.wav, 9600, 9600), 0);
    }
}

// The first model is no change: with the gain at its lowest the very first
// samples are as quiet as the rest. Before, the first 20 ms faded in from the
// raw input, 40 dB louder.
TEST(HostChanges, TheFirstSampleIsFiltered) {
    const auto r = render("first", {"set:gain=0", "activate", "play:9600"});
    ASSERT_EQ(r.run.exitCode, 0) << r.run.output;
    const auto& x = r.wav.samples.at(0);
    EXPECT_LE(peakDb(x, 0, 960), peakDb(x, 4800, 9600) + 1.0);
}

std::map<std::string, std::string> values(const std::string& output, const std::string& key) {
    std::map<std::string, std::string> found;
    std::istringstream s(output);
    std::string line;
    while (std::getline(s, line))
        if (line.rfind(key + " ", 0) == 0) {
            const auto colon = line.find(": ");
            found[line.substr(key.size() + 1, colon - key.size() - 1)] = line.substr(colon + 2);
        }
    return found;
}

// A value that is no number is ignored by the audio, the parameter and the
// saved state alike, and a state holding one reads as the default: the sound
// after a restore is the sound before. Before, the state kept "nan" and the
// restored instance played at another level; a NaN bypass stayed NaN.
TEST(HostChanges, NonFiniteValuesNeverEnterTheState) {
    const auto dir = scratchFolder("nan");
    const auto saved = (dir / "saved.state").string();
    const auto before =
        render("nan-before", {"activate", "set:gain=0.1", "set:bypass=0", "play:4800", "set:gain=nan", "set:bypass=nan",
                              "set:switch3=nan", "set:knob4=nan", "play:9600", "values", "save:" + saved});
    ASSERT_EQ(before.run.exitCode, 0) << before.run.output;
    const auto kept = values(before.run.output, "value");
    EXPECT_NEAR(std::stod(kept.at("gain")), -16.8, 1e-4);
    EXPECT_EQ(std::stod(kept.at("bypass")), 0.0);
    EXPECT_EQ(std::stod(kept.at("switch3")), 3.0);
    EXPECT_EQ(std::stod(kept.at("knob4")), 0.5);
    EXPECT_EQ(readFile(saved).find("nan"), std::string::npos);

    const auto restored = render("nan-after", {"restore:" + saved, "activate", "play:9600"});
    ASSERT_EQ(restored.run.exitCode, 0) << restored.run.output;
    EXPECT_NEAR(peakDb(restored.wav.samples[0], 4800, 9600), peakDb(before.wav.samples[0], 9600, 14400), 0.1);

    // Written by a careless host: the unusable values, and a missing one, read
    // as the defaults; bypass exactly off.
    const auto fresh = values(render("defaults", {"values"}).run.output, "value");
    writeFile(dir / "careless.state", wrapState("<Vantrel><PARAM id=\"gain\" value=\"nan\"/><PARAM id=\"knob4\" "
                                                "value=\"inf\"/><PARAM id=\"bypass\" value=\"-nan\"/></Vantrel>"));
    const auto careless = render("careless", {"restore:" + (dir / "careless.state").string(), "values"});
    ASSERT_EQ(careless.run.exitCode, 0) << careless.run.output;
    EXPECT_EQ(values(careless.run.output, "value"), fresh);
}

// What a host that reads the latency before it activates the plug-in reads
// (JUCE's hosting does, and only hears of later changes through a message
// loop some offline renderers never turn): the true figure for the rate.
TEST(HostChanges, LatencyIsRightBeforeTheFirstActivation) {
    for (const auto& [hz, latency] :
         {std::pair{"22050", "5"}, {"44100", "4"}, {"48000", "4"}, {"96000", "2"}, {"192000", "0"}}) {
        SCOPED_TRACE(hz);
        const auto r = render("latency", {"activate", "latency"}, {"--rate", hz, "--signal", "noise"});
        ASSERT_EQ(r.run.exitCode, 0) << r.run.output;
        EXPECT_EQ(field(r.run.output, "latency"), latency);
    }
}

// A host that sets processing up at another rate while the plug-in is
// active is refused, and nothing changes: the latency reported stays the one
// heard, and so does the sound. The same rate while active, or another while
// inactive, is taken. Before, 96 kHz while active at 48 kHz was taken: the
// latency reported became 2 samples while the audio went on at 48 kHz,
// 4 samples late.
TEST(HostChanges, AnotherRateWhileActiveIsRefusedWhole) {
    const std::vector<std::string> noise = {"--signal", "noise"};
    const auto plain = render("plain", {"activate", "play:9600"}, noise);
    ASSERT_EQ(plain.run.exitCode, 0) << plain.run.output;
    struct Case {
        std::vector<std::string> steps;
        const char* said;
    };
    const Case cases[] = {
        {{"activate", "setup:96000", "play:9600"}, "setup 96000: refused, latency 4"},
        {{"activate", "processing:on", "setup:44100", "play:9600"}, "setup 44100: refused, latency 4"},
        {{"activate", "setup:48000", "play:9600"}, "setup 48000: taken, latency 4"},
        {{"setup:96000", "activate", "play:9600"}, "setup 96000: taken, latency 2"},
        {{"activate", "play:9600", "deactivate", "setup:96000"}, "setup 96000: taken, latency 2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.said);
        const auto r = render("setup", c.steps, noise);
        ASSERT_EQ(r.run.exitCode, 0) << r.run.output;
        EXPECT_NE(r.run.output.find(c.said), std::string::npos) << r.run.output;
        ASSERT_EQ(r.wav.samples.at(0).size(), 9600u);
        EXPECT_EQ(differing(plain.wav, 0, r.wav, 0, 9600), 0);
    }
    // Activated at a rate it cannot use, the engine runs at 48 kHz: another
    // rate is refused too. Before, 96 kHz was taken there, the latency
    // reported 2 while the audio was 4 samples late.
    for (const char* unusable : {"setup:0", "setup:nan", "setup:-44100"}) {
        SCOPED_TRACE(unusable);
        const auto r =
            render("unusable", {unusable, "setactive:on", "setup:96000", "setup:48000", "direct:960"}, noise);
        ASSERT_EQ(r.run.exitCode, 0) << r.run.output;
        EXPECT_NE(r.run.output.find("setup 96000: refused, latency 4"), std::string::npos) << r.run.output;
        EXPECT_NE(r.run.output.find("setup 48000: taken, latency 4"), std::string::npos) << r.run.output;
    }
}

// A careless host's counts: a queue that claims 2^31 - 1 points and gives
// none, or gives the one it holds, changes that claim 2^31 - 1 queues, with
// a block or in a flush. The plug-in asks for no more than a block can hold
// changes for, and the render is that of what the host gave. Before, it
// asked for every point claimed: 5 to 15 s inside one call.
TEST(HostChanges, ALyingCountCostsABlocksReadsAtMost) {
    const std::vector<std::string> noise = {"--signal", "noise"};
    const std::vector<std::string> given = {"offline", "activate:4096", "at:100:knob2=0.9", "at:700:switch3=0.9"};
    auto with = [&](std::vector<std::string> more) {
        auto steps = given;
        steps.insert(steps.end(), more.begin(), more.end());
        return steps;
    };
    const auto reference = render("reference", with({"direct:4096", "at:0:gain=0.2", "flush", "direct:512"}), noise);
    ASSERT_EQ(reference.run.exitCode, 0) << reference.run.output;
    const char* const claims[] = {"claim:gain=2147483647", "claim:knob2=2147483647", "claim:queues=2147483647"};
    for (const char* claim : claims) {
        for (const bool flushed : {false, true}) {
            SCOPED_TRACE(std::string(claim) + (flushed ? " in a flush" : " with a block"));
            auto steps = flushed ? with({"direct:4096", "at:0:gain=0.2", claim, "flush", "direct:512"})
                                 : with({claim, "direct:4096", "at:0:gain=0.2", "flush", "direct:512"});
            const auto r = render("lying", steps, noise);
            ASSERT_EQ(r.run.exitCode, 0) << r.run.output;
            ASSERT_EQ(r.wav.samples.at(0).size(), 4608u);
            EXPECT_EQ(differing(reference.wav, 0, r.wav, 0, 4608), 0);
            const auto asked = field(r.run.output, "asked");
            std::istringstream words(asked);
            long long points = -1, queues = -1;
            std::string unit;
            words >> points >> unit >> queues;
            EXPECT_GE(points, 0) << r.run.output;
            EXPECT_LT(points, 4 * 4096) << asked;
            EXPECT_LT(queues, 4 * 4096) << asked;
        }
    }
}

// A host that sends blocks longer than it announced: they go through in
// slices of the announced length, as if the host had cut them. Before, the
// framework's buffers were overrun and the host crashed.
TEST(HostChanges, BlocksLongerThanAnnouncedGoThroughInSlices) {
    const std::vector<std::string> noise = {"--signal", "noise", "--block", "512"};
    const auto announced = render("announced", {"activate", "play:40000"}, noise);
    ASSERT_EQ(announced.run.exitCode, 0) << announced.run.output;
    for (const char* block : {"513", "4096", "40000"}) {
        SCOPED_TRACE(block);
        const auto longer = render("longer", {"activate", std::string("block:") + block, "play:40000"}, noise);
        ASSERT_EQ(longer.run.exitCode, 0) << longer.run.output;
        EXPECT_EQ(differing(announced.wav, 0, longer.wav, 0, 40000), 0);
    }
}

// Parameter changes inside a block, each at its own sample: each acts at the
// engine's first control group start at or after it (every 32 samples from
// activation; bypass, which the engine reads at every sample, at its own
// sample), as it would had the host cut the block there and sent the
// change with the next piece (where the framework applies a block's changes
// at its start). Before, a change inside a block as long as announced was
// heard from the block's first sample, and one inside a longer block from
// the first sample of the slice of the announced length it fell in: a
// change meant for sample 3,000 of 4,096 was heard from sample 0, one meant
// for sample 39,000 of 40,000 from 38,912.
TEST(HostChanges, AChangeActsAtTheGroupStartAfterItsOffset) {
    const std::vector<std::string> noise = {"--signal", "noise", "--block", "512"};
    struct Case {
        const char* name;
        std::vector<std::string> direct;  // the changes, and the blocks straight through VST3
        std::vector<std::string> cut;     // the same, cut by the host where the changes are due
    };
    const Case cases[] = {
        {"inside a block as long as announced",
         {"activate:4096", "at:3000:gain=0", "direct:4096", "direct:4096"},
         {"activate:4096", "play:3008", "set:gain=0", "play:5184"}},
        {"groups starting inside the block",
         {"activate:4096", "direct:100", "at:2900:gain=0", "direct:4096"},
         {"activate:4096", "play:100", "play:2908", "set:gain=0", "play:1188"}},
        {"three steps of a switch in one block",
         {"activate:4096", "at:500:switch3=0.1", "at:1800:switch3=0.5", "at:3500:switch3=0.9", "direct:4096",
          "direct:4096"},
         {"activate:4096", "play:512", "set:switch3=0.1", "play:1312", "set:switch3=0.5", "play:1696",
          "set:switch3=0.9", "play:4672"}},
        {"bypass, which acts at its own sample",
         {"activate:4096", "at:1000:bypass=1", "at:1500:knob2=0.9", "direct:4096"},
         {"activate:4096", "play:1000", "set:bypass=1", "play:504", "set:knob2=0.9", "play:2592"}},
        {"near the end of a longer block",
         {"activate", "at:39000:gain=0", "direct:40000"},
         {"activate", "play:39008", "set:gain=0", "play:992"}},
        {"at the first and the last sample of a longer block",
         {"activate", "at:0:knob2=0.9", "at:39999:gain=0", "direct:40000", "direct:512"},
         {"activate", "set:knob2=0.9", "play:40000", "set:gain=0", "play:512"}},
        {"twice in one slice of a longer block",
         {"activate", "at:512:gain=0.3", "at:1023:gain=0.7", "direct:40000"},
         {"activate", "play:512", "set:gain=0.3", "play:512", "set:gain=0.7", "play:38976"}},
        {"through a longer block",
         {"activate", "at:1000:knob2=0.2", "at:20000:knob2=0.8", "at:30000:gain=0.1", "at:30000:switch3=0.9",
          "direct:40000"},
         {"activate", "play:1024", "set:knob2=0.2", "play:18976", "set:knob2=0.8", "play:10016", "set:gain=0.1",
          "set:switch3=0.9", "play:9984"}},
        // The plug-in's timer ticks in the pause, between the switch's change
        // and the gain's, both due at 3,008. Before, the tick built the new
        // circuit with the gain standing then, and the engine took it over
        // with that gain: a render depended on how fast it ran.
        // A flush with buses of no sample, between blocks that meet at a
        // group start: the switch it brings and the knob and gain the next
        // block brings at its first sample are due together. Before, the
        // flush built the new circuit at once, with the knob and gain
        // standing then, and the circuit came in at those and glided.
        {"a switch flushed, a knob and the gain with the next block's first sample",
         {"activate:4096", "direct:64", "at:0:switch3=0.9", "flush:buses", "at:0:knob2=0.9", "at:0:gain=0.2",
          "direct:4096"},
         {"activate:4096", "play:64", "set:switch3=0.9", "set:knob2=0.9", "set:gain=0.2", "play:4096"}},
        {"a switch flushed without buses, a knob with the next block's first sample",
         {"activate:4096", "direct:64", "at:0:switch3=0.9", "flush", "at:0:knob2=0.9", "direct:4096"},
         {"activate:4096", "play:64", "set:switch3=0.9", "set:knob2=0.9", "play:4096"}},
        {"a switch, then a pause of the host before a change due with it",
         {"activate:4096", "at:2980:switch3=0.9", "direct:2990", "wait:250", "at:15:gain=0.2", "direct:1106"},
         {"activate:4096", "play:3008", "set:switch3=0.9", "set:gain=0.2", "play:1088"}},
        // Pauses past the second after which the timer builds a due circuit
        // offline, as a host leaving offline mode on after its render needs:
        // the next block builds it again with the knobs and gain it brings.
        // Before, the timer's circuit came in with BOOST grave where it stood
        // before its change, and 3,978 of 6,990 samples differed.
        {"a switch, then a pause past a second before BOOST grave turned up with it",
         {"activate:4096", "at:2980:switch3=0.9", "direct:2990", "wait:1500", "at:15:knob1=1", "direct:505"},
         {"activate:4096", "play:3008", "set:switch3=0.9", "set:knob1=1", "play:487"}},
        {"a switch, then a pause of seconds before the gain and ATTEN grave change with it",
         {"activate:4096", "at:2980:switch3=0.9", "direct:2990", "wait:3000", "at:15:gain=0.2", "at:15:knob2=0.9",
          "direct:505"},
         {"activate:4096", "play:3008", "set:switch3=0.9", "set:gain=0.2", "set:knob2=0.9", "play:487"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Offline, as a render is: a switch's new circuit is then built where
        // the change is due, not whenever the message thread gets to it.
        std::vector<std::string> steps = {"offline"};
        steps.insert(steps.end(), c.direct.begin(), c.direct.end());
        const auto direct = render("direct", steps, noise);
        ASSERT_EQ(direct.run.exitCode, 0) << direct.run.output;
        steps = {"offline"};
        steps.insert(steps.end(), c.cut.begin(), c.cut.end());
        const auto cut = render("cut", steps, noise);
        ASSERT_EQ(cut.run.exitCode, 0) << cut.run.output;
        ASSERT_EQ(direct.wav.samples.at(0).size(), cut.wav.samples.at(0).size());
        EXPECT_EQ(differing(direct.wav, 0, cut.wav, 0, cut.wav.samples[0].size()), 0);
    }
}

// Offline, the host moves the follower of the kit's linked FREQ switches
// alone: the leader follows where the change is due, as if the host had moved
// both there, whatever the host's pauses (none, timer ticks, past the second
// after which the timer builds), and the leader's parameter stands there.
// Before, the leader followed at a tick of the timer: never in a render
// without one, and in a bounce wherever the tick fell.
TEST(HostChanges, AFollowerMovedOfflineBringsItsLeaderWhereItIsDue) {
    const std::vector<std::string> noise = {"--signal", "noise"};
    struct Case {
        const char* name;
        int offset;  // of the follower's change in a first block of 2,990 samples
    };
    const Case cases[] = {{"inside a block", 1000}, {"due after a block", 2990}};
    for (const Case& c : cases) {
        auto steps = [&](const std::vector<std::string>& moved, const std::string& pause) {
            std::vector<std::string> s = {"offline", "activate:4096"};
            for (const auto& m : moved) s.push_back("at:" + std::to_string(c.offset) + ":" + m);
            s.push_back("direct:2990/512");
            if (!pause.empty()) s.push_back(pause);
            s.insert(s.end(), {"at:15:knob1=1", "direct:2000", "values"});
            return s;
        };
        SCOPED_TRACE(c.name);
        const auto both = render("both", steps({"switch1=0.7273", "switch2=0.7273"}, ""), noise);
        ASSERT_EQ(both.run.exitCode, 0) << both.run.output;
        const auto still = render("still", steps({}, ""), noise);
        ASSERT_EQ(still.run.exitCode, 0) << still.run.output;
        ASSERT_GT(differing(both.wav, 0, still.wav, 0, 4990), 0) << "the pair's move is heard";
        for (const char* pause : {"", "wait:300", "wait:1500"}) {
            SCOPED_TRACE(pause);
            const auto alone = render("alone", steps({"switch2=0.7273"}, pause), noise);
            ASSERT_EQ(alone.run.exitCode, 0) << alone.run.output;
            ASSERT_EQ(alone.wav.samples.at(0).size(), 4990u);
            EXPECT_EQ(differing(both.wav, 0, alone.wav, 0, 4990), 0);
            EXPECT_EQ(values(alone.run.output, "value").at("switch1"), "9.0") << alone.run.output;
        }
    }
}

// The same automation rendered in blocks of 1, 64, 512 and 4,096 samples
// (and 37, which no group divides) is the same to the bit: a switch stepped,
// a knob swept, the gain stepped and bypass turned on and off. Before, only a
// render with still parameters was.
TEST(HostChanges, TheSameRenderAtAnyBlockSize) {
    constexpr int length = 48000;
    std::vector<std::string> automation = {"at:7000:switch3=0.4", "at:8167:switch3=0.9", "at:30001:switch3=0.2",
                                           "at:12345:gain=0.3",   "at:25000:gain=0.45",  "at:16000:bypass=1",
                                           "at:19999:bypass=0"};
    for (int n = 100; n < length; n += 250)
        automation.push_back("at:" + std::to_string(n) + ":knob2=" + std::to_string(0.5 + 0.45 * std::sin(n * 3e-4)));
    auto renderIn = [&](const std::string& block) {
        std::vector<std::string> steps = {"offline", "activate:4096"};
        steps.insert(steps.end(), automation.begin(), automation.end());
        steps.push_back("direct:" + std::to_string(length) + block);
        return render("blocks", steps, {"--signal", "noise"});
    };
    const auto reference = renderIn("/4096");
    ASSERT_EQ(reference.run.exitCode, 0) << reference.run.output;
    const auto still = render("still", {"offline", "activate:4096", "direct:48000"}, {"--signal", "noise"});
    ASSERT_EQ(still.run.exitCode, 0) << still.run.output;
    EXPECT_GT(differing(reference.wav, 0, still.wav, 0, length), length / 2) << "the automation is heard";
    for (const char* block : {"/1", "/37", "/64", "/512"}) {
        SCOPED_TRACE(block);
        const auto r = renderIn(block);
        ASSERT_EQ(r.run.exitCode, 0) << r.run.output;
        EXPECT_EQ(differing(reference.wav, 0, r.wav, 0, length), 0);
    }
}

// The kit with its switches unlinked, in both memories: a linked switch
// follows its partner on the timer, which ticks on a thread of its own here,
// whenever it comes.
std::string unlinkedKitState() {
    static const auto library = vntl::loadBuiltinSchematics();
    const vntl::Schematic& kit = library.front().schematic;
    vntl::SessionState session;
    session.current = kit.id;
    auto m = vntl::initialMontage(kit);
    m.setup.linkStates.assign(kit.links.size(), false);
    session.sessions[kit.id].memories = {m, m};
    return sessionState(session, kit);
}

// Random automation of every parameter, rendered as DAWs cut and call: blocks
// whose sizes vary within the render (Ardour splits its cycles at loop and
// automation points, Reaper sends odd sizes), longer than announced or
// announcing none, points at a block's first and last samples and at equal
// offsets, and between stretches a flush of changes without audio,
// processing stopped and restarted, a deactivation, a state saved and
// restored, another schematic or memory chosen. Whatever the blocks, the
// render is the same to the bit; in real time too, where switches, which the
// timer builds there, are left still.
TEST(HostChanges, RandomAutomationRendersTheSameInAnyBlocks) {
    struct Case {
        const char* schematic;  // the kit has switches, the building blocks none
        int rate;               // oversampled four, two or one times, or five samples late
        bool offline;
        unsigned seed;
    };
    const Case cases[] = {
        {"vantrel-kit", 44100, true, 1}, {"brique-cloche", 96000, true, 2},         {"vantrel-kit", 192000, true, 3},
        {"vantrel-kit", 22050, true, 4}, {"brique-plateau-grave", 48000, false, 5}, {"vantrel-kit", 96000, false, 6},
    };
    const char* const between[] = {"",        "flush",     "flush:buses", "processing", "reactivate", "saverestore",
                                   "restore", "schematic", "memory"};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.schematic) + " at " + std::to_string(c.rate) +
                     (c.offline ? " offline" : " realtime"));
        const auto dir = scratchFolder("random");
        writeFile(dir / "unlinked.state", unlinkedKitState());
        unsigned state = c.seed * 2654435761u;
        auto random = [&](int n) {  // 0 .. n-1, the same on every platform
            state = state * 1664525u + 1013904223u;
            return static_cast<int>((state >> 8) % static_cast<unsigned>(n));
        };
        auto value = [&](const std::string& name) {
            if (name == "bypass") return std::to_string(random(2));
            if (name.rfind("switch", 0) == 0) return std::to_string(random(12) / 11.0);
            return std::to_string(random(10001) / 10000.0);
        };
        struct Point {
            int offset;
            std::string change;
        };
        // Every parameter's points in one stretch of `length` samples, in order.
        auto automation = [&](int length) {
            std::vector<Point> points;
            for (const std::string name : {"knob1", "knob2", "knob3", "knob4", "knob5", "knob6", "switch1", "switch2",
                                           "switch3", "switch4", "switch5", "gain", "bypass"}) {
                if (!c.offline && name.rfind("switch", 0) == 0) continue;
                std::vector<int> offsets;
                for (int n = random(6); n > 0; --n) offsets.push_back(random(length));
                if (random(3) == 0) offsets.push_back(0);
                if (random(3) == 0) offsets.push_back(length - 1);
                if (!offsets.empty() && random(3) == 0) offsets.push_back(offsets.front());
                std::sort(offsets.begin(), offsets.end());
                for (int offset : offsets) points.push_back({offset, name + "=" + value(name)});
            }
            std::stable_sort(points.begin(), points.end(),
                             [](const Point& a, const Point& b) { return a.offset < b.offset; });
            return points;
        };
        struct Stretch {
            std::vector<Point> points;
            int length;
            std::string then;
            std::vector<Point> flushed;
        };
        std::vector<Stretch> stretches;
        for (int i = 0; i < 5; ++i) {
            // Most end at a group start, where a flush is due with the next block's first sample.
            int length = 1000 + random(6000);
            if (random(4) != 0) length -= length % 32;
            auto points = automation(length);
            // The second stretch ends with a flush with buses of a switch, which
            // such a flush once built at once, before the next block's knobs.
            auto flushed = automation(1);
            if (c.offline) flushed.push_back({0, "switch3=" + value("switch3")});
            stretches.push_back({points, length, i == 1 ? "flush:buses" : between[random(9)], flushed});
        }
        // The steps in blocks of `blocks`, `announced` at activation; with
        // `flushAsFirst`, the flushed changes at the next block's first sample.
        auto steps = [&](const std::string& blocks, const std::string& announced, bool flushAsFirst) {
            std::vector<std::string> s = {c.offline ? "offline" : "realtime", "activate:" + announced,
                                          "restore:" + (dir / "unlinked.state").string(),
                                          std::string("schematic:") + c.schematic,
                                          "save:" + (dir / "first.state").string()};
            std::vector<Point> carried;
            for (size_t n = 0; n < stretches.size(); ++n) {
                const auto& stretch = stretches[n];
                auto points = carried;
                points.insert(points.end(), stretch.points.begin(), stretch.points.end());
                carried.clear();
                for (const auto& p : points) s.push_back("at:" + std::to_string(p.offset) + ":" + p.change);
                s.push_back("direct:" + std::to_string(stretch.length) + "/" + blocks);
                const auto& then = stretch.then;
                if (then.rfind("flush", 0) == 0 && flushAsFirst) {
                    for (const auto& p : stretch.flushed) carried.push_back({0, p.change});
                } else if (then.rfind("flush", 0) == 0) {
                    for (const auto& p : stretch.flushed) s.push_back("at:0:" + p.change);
                    s.push_back(then);
                } else if (then == "processing") {
                    s.insert(s.end(), {"processing:off", "processing:on"});
                } else if (then == "reactivate") {
                    s.insert(s.end(), {"deactivate", "activate:" + announced});
                } else if (then == "saverestore") {
                    const auto file = (dir / ("saved" + std::to_string(n))).string();
                    s.insert(s.end(), {"save:" + file, "direct:96/" + blocks, "restore:" + file});
                } else if (then == "restore") {
                    s.push_back("restore:" + (dir / "first.state").string());
                } else if (then == "schematic") {
                    s.push_back(n % 2 == 0 ? "schematic:vantrel-kit" : "schematic:brique-creux");
                } else if (then == "memory") {
                    s.push_back(n % 2 == 0 ? "memory:B" : "memory:A");
                }
            }
            return s;
        };
        const std::vector<std::string> options = {"--signal", "noise", "--rate", std::to_string(c.rate)};
        const auto reference = render("reference", steps("4096", "4096", false), options);
        ASSERT_EQ(reference.run.exitCode, 0) << reference.run.output;
        const size_t length = reference.wav.samples.at(0).size();
        const struct {
            const char* blocks;
            const char* announced;
        } variants[] = {{"1,37,100,511,1024,4096", "4096"}, {"31,33", "0"}, {"7,64,2000", "2000"}, {"9000,1", "64"}};
        for (const auto& v : variants) {
            SCOPED_TRACE(std::string("blocks of ") + v.blocks + ", " + v.announced + " announced");
            const auto r = render("variant", steps(v.blocks, v.announced, false), options);
            ASSERT_EQ(r.run.exitCode, 0) << r.run.output;
            ASSERT_EQ(r.wav.samples.at(0).size(), length);
            EXPECT_EQ(differing(reference.wav, 0, r.wav, 0, length), 0);
        }
        // A flush acts as the same changes at the next block's first sample.
        const auto first = render("first", steps("4096", "4096", true), options);
        ASSERT_EQ(first.run.exitCode, 0) << first.run.output;
        EXPECT_EQ(differing(reference.wav, 0, first.wav, 0, length), 0);
    }
}

// A host that announces no block length (0 or less) gets the framework's
// own, 1024, and longer blocks go through in slices of it. Before, the
// framework's buffers held no sample and every block overran them.
TEST(HostChanges, NoBlockLengthAnnouncedIsTheFrameworksOwn) {
    const std::vector<std::string> noise = {"--signal", "noise", "--block", "1024"};
    const auto announced = render("announced", {"activate", "play:40000"}, noise);
    ASSERT_EQ(announced.run.exitCode, 0) << announced.run.output;
    for (const char* none : {"activate:0", "activate:-5"}) {
        SCOPED_TRACE(none);
        const auto r = render("none", {none, "block:4096", "play:40000"}, noise);
        ASSERT_EQ(r.run.exitCode, 0) << r.run.output;
        EXPECT_EQ(differing(announced.wav, 0, r.wav, 0, 40000), 0);
    }
}

// A host that announces an absurd block length (2^31 - 1, 10^9 samples) gets
// 65,536: longer blocks go through in slices of it, as if the host had cut
// them, each change where it is due. Before, the framework's
// wrapper tried to allocate buffers of the announced length and threw.
TEST(HostChanges, AnAbsurdBlockLengthAnnouncedIsCapped) {
    const std::vector<std::string> noise = {"--signal", "noise"};
    // 96,000 samples cut by the host at 65,536, a change at 70,000 heard from
    // the group start at 70,016.
    const auto cut =
        render("cut", {"activate:65536", "block:65536", "play:65536", "play:4480", "set:gain=0", "play:25984"}, noise);
    ASSERT_EQ(cut.run.exitCode, 0) << cut.run.output;
    // A host that would ask for gigabytes is refused them, and fails, rather
    // than taking the machine's memory.
    rlimit previous{};
    getrlimit(RLIMIT_AS, &previous);
    rlimit limit = previous;
    limit.rlim_cur = std::min<rlim_t>(previous.rlim_cur, rlim_t{4} << 30);
    for (const char* absurd : {"activate:2147483647", "activate:1000000000"}) {
        SCOPED_TRACE(absurd);
        setrlimit(RLIMIT_AS, &limit);
        const auto direct = render("absurd", {absurd, "at:70000:gain=0", "direct:96000"}, noise);
        setrlimit(RLIMIT_AS, &previous);
        ASSERT_EQ(direct.run.exitCode, 0) << direct.run.output;
        EXPECT_EQ(differing(cut.wav, 0, direct.wav, 0, 96000), 0);
    }
}

// Linked FREQ switches in a host that sends its own value of every parameter
// before each block: the link writes once, the host puts its value back, and
// the link leaves the pair as the host holds it. Before, the two flipped at
// every tick of the timer and could end where the host never put them.
TEST(HostParameters, LinkedSwitchesSettleOnWhatTheHostSends) {
    struct Case {
        const char* name;
        const char* set;  // switch1 leads switch2; both stand on 3
        const char* leader;
        const char* follower;
    };
    const Case cases[] = {
        {"leader moved", "set:switch1=0.3636", "5.0", "3.0"},
        {"follower moved", "set:switch2=0.0909", "3.0", "2.0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto r = render("link", {"activate", c.set, "resend:on", "play:30720", "values"},
                              {"--signal", "noise", "--pump", "12"});
        ASSERT_EQ(r.run.exitCode, 0) << r.run.output;
        const auto v = values(r.run.output, "value");
        EXPECT_EQ(v.at("switch1"), c.leader);
        EXPECT_EQ(v.at("switch2"), c.follower);
        const auto reported = values(r.run.output, "reported");
        EXPECT_LE(std::stoi(reported.at("FREQ BOOST grave")) + std::stoi(reported.at("FREQ ATTEN grave")), 1)
            << r.run.output;
    }
}

// A host that answers the link's write late (some hundred milliseconds and
// two of its blocks later, as hosts whose answer goes through their own
// message thread do) while automation cuts its blocks in slices: its answer
// is still taken for one, and the pair stays as the host holds it. Before,
// the link counted the slices as the host's blocks, forgot its write after
// a quarter of a second, and took the answer for the user moving the
// follower: the leader was dragged back where it was.
TEST(HostParameters, ALateAnswerToTheLinkIsAnAnswerWhateverCutsTheBlocks) {
    std::vector<std::string> knob;  // a point at every group start: 16 slices a block
    for (int n = 0; n < 512; n += 32)
        knob.push_back("at:" + std::to_string(n) + ":knob4=0." + std::to_string(1 + n % 7));
    std::vector<std::string> steps = {"realtime", "activate:512", "at:0:switch1=0.3636"};
    auto block = [&](std::vector<std::string> more) {
        steps.insert(steps.end(), knob.begin(), knob.end());
        steps.push_back("direct:512");
        steps.insert(steps.end(), more.begin(), more.end());
    };
    block({"wait:300"});                         // the link writes the follower at a tick meanwhile
    block({"wait:700", "at:0:switch2=0.1818"});  // the host's answer: the follower where it held it
    block({"wait:300", "values"});               // the link's next ticks
    const auto r = render("late", steps, {"--signal", "noise"});
    ASSERT_EQ(r.run.exitCode, 0) << r.run.output;
    const auto v = values(r.run.output, "value");
    EXPECT_EQ(v.at("switch1"), "5.0");
    EXPECT_EQ(v.at("switch2"), "3.0");
}

}  // namespace
}  // namespace e2e
