// What a host sees of the built bundle, loaded in the headless host.

#include "e2e.h"

#include "engine/documents/montage.h"
#include "engine/documents/session_document.h"
#include "engine/documents/setup_document.h"
#include "engine/model/builtin_schematics.h"
#include "engine/simulation/control_effect.h"
#include "engine/simulation/frequency_response.h"

#include <gtest/gtest.h>

#include <elf.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <numbers>
#include <sstream>

namespace e2e {
namespace {

TEST(HostIdentity, FactoryAndClassesCarryTheProductIdentity) {
    const auto r = runHost("info");
    ASSERT_EQ(r.exitCode, 0) << r.output;
    EXPECT_EQ(field(r.output, "factory vendor"), "Corvath");
    // JUCE 7 builds against VST SDK 3.7.2.
    EXPECT_NE(
        r.output.find("class: Vantrel | Audio Module Class | Fx|EQ | vendor Corvath | version 1.0.0 | sdk VST 3.7.2"),
        std::string::npos)
        << r.output;
    EXPECT_NE(r.output.find("class: Vantrel | Component Controller Class | "), std::string::npos) << r.output;
    EXPECT_EQ(field(r.output, "plugin"), "Vantrel");
    EXPECT_EQ(field(r.output, "vendor"), "Corvath");
    EXPECT_EQ(field(r.output, "version"), "1.0.0");
    EXPECT_EQ(field(r.output, "accepts midi"), "no");
    EXPECT_EQ(field(r.output, "produces midi"), "no");
}

TEST(HostIdentity, StereoBusesAcceptMonoOrStereoWithEqualInput) {
    const auto r = runHost("info");
    ASSERT_EQ(r.exitCode, 0) << r.output;
    EXPECT_EQ(field(r.output, "input bus 0"), "Input, Stereo");
    EXPECT_EQ(field(r.output, "output bus 0"), "Output, Stereo");
    EXPECT_EQ(field(r.output, "layouts accepted"), "Mono->Mono Stereo->Stereo");
    EXPECT_EQ(field(r.output, "tail seconds"), "0.5");
}

TEST(HostIdentity, LatencyFollowsTheOversampling) {
    for (const auto& [rate, latency] : {std::pair{"48000", "4"}, {"96000", "2"}, {"192000", "0"}}) {
        const auto r = runHost("info", {"--rate", rate});
        ASSERT_EQ(r.exitCode, 0) << r.output;
        EXPECT_EQ(field(r.output, "latency samples"), latency) << rate;
    }
}

TEST(HostModule, ExportsItsEntryPointsOnly) {
    std::vector<std::string> names;
    for (const auto& symbol : definedDynamicSymbols(bundleModule())) {
        names.push_back(symbol.name);
        // A unique symbol keeps the module mapped after the host unloads it.
        EXPECT_NE(symbol.binding, STB_GNU_UNIQUE) << symbol.name;
    }
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"GetPluginFactory", "ModuleEntry", "ModuleExit"}));
}

TEST(HostModule, LoadsUnloadsAndLoadsAgainInOneProcess) {
    const auto r = runHost("reload", {"--seconds", "0.2"});
    EXPECT_EQ(r.exitCode, 0) << r.output;
    EXPECT_NE(r.output.find("cycle 2: processor made, module unloaded"), std::string::npos) << r.output;
    EXPECT_NE(r.output.find("after reloading: filtered"), std::string::npos) << r.output;
}

const char* const parameterIds[] = {"knob1",   "knob2",   "knob3",   "knob4",   "knob5", "knob6", "switch1",
                                    "switch2", "switch3", "switch4", "switch5", "gain",  "bypass"};

// The host's parameter lines, in the plug-in's order.
std::vector<std::string> parameterLines(const std::string& output) {
    std::vector<std::string> lines;
    std::istringstream s(output);
    std::string line;
    while (std::getline(s, line))
        if (line.rfind("  ", 0) == 0 && line.find(" | ") != std::string::npos) lines.push_back(line.substr(2));
    return lines;
}

TEST(HostParameters, ThirteenNamedParametersOfAFreshInstance) {
    const auto dir = scratchFolder("parameters");
    const auto r = runHost("info", {"--state-out", (dir / "fresh.state").string()});
    ASSERT_EQ(r.exitCode, 0) << r.output;
    EXPECT_EQ(field(r.output, "parameters"), "13");
    // French name | default (normalised) | steps, in the plug-in's order.
    const char* expected[][2] = {
        {"BOOST Grave", "default 0 | steps 2147483647 |"},
        {"ATTEN Grave", "default 0 | steps 2147483647 |"},
        {"WIDTH Médium", "default 0 | steps 2147483647 |"},
        {"LEVEL Médium", "default 0.5 | steps 2147483647 |"},
        {"LEVEL Aigu", "default 0.5 | steps 2147483647 |"},
        {"Bouton 6 (libre)", "default 0 | steps 2147483647 |"},
        {"FREQ BOOST grave", "default 0.181818 | steps 12 |"},
        {"FREQ ATTEN grave", "default 0.181818 | steps 12 |"},
        {"FREQ Médium", "default 0.181818 | steps 12 |"},
        {"FREQ Aigu", "default 0.181818 | steps 12 |"},
        {"Sélecteur 5 (libre)", "default 0 | steps 12 |"},
        {"Gain de sortie", "| steps 2147483647 |"},
        {"Bypass", "default 0 | steps 2 |"},
    };
    const auto lines = parameterLines(r.output);
    ASSERT_EQ(lines.size(), 13u) << r.output;
    for (size_t i = 0; i < lines.size(); ++i) {
        EXPECT_NE(lines[i].find(std::string(" | ") + expected[i][0] + " | "), std::string::npos) << lines[i];
        EXPECT_NE(lines[i].find(expected[i][1]), std::string::npos) << lines[i];
    }
    EXPECT_NE(lines[3].find("text \"5.00\""), std::string::npos) << "a knob shows ten times its rotation";
    EXPECT_NE(lines[12].find("| bypass"), std::string::npos) << "the host's bypass";

    // The plug-in's own identifiers are what its saved state names.
    const auto state = readFile(dir / "fresh.state");
    for (const char* id : parameterIds)
        EXPECT_NE(state.find(std::string("<PARAM id=\"") + id + "\""), std::string::npos) << id;
}

TEST(HostParameters, RangesSeenThroughTheirEnds) {
    for (const auto& [end, texts] : {std::pair{"0", std::vector<std::string>{"0.00", "1", "-24.00", "Off"}},
                                     std::pair{"1", std::vector<std::string>{"10.00", "12", "48.00", "On"}}}) {
        std::vector<std::string> args;
        for (const char* id : parameterIds) args.insert(args.end(), {"--set", std::string(id) + "=" + end});
        const auto r = runHost("info", args);
        ASSERT_EQ(r.exitCode, 0) << r.output;
        const auto lines = parameterLines(r.output);
        ASSERT_EQ(lines.size(), 13u);
        auto shows = [&](size_t i, const std::string& text) {
            EXPECT_NE(lines[i].find("text \"" + text + "\""), std::string::npos) << lines[i];
        };
        for (size_t k = 0; k < 6; ++k) shows(k, texts[0]);
        for (size_t k = 6; k < 11; ++k) shows(k, texts[1]);
        shows(11, texts[2]);
        shows(12, texts[3]);
    }
}

// The engine runs the bilinear transform of the network at four times 48 kHz:
// the host hears the continuous response at the warped frequency.
double warped(double hz, double oversampledRate) {
    return oversampledRate / std::numbers::pi * std::tan(std::numbers::pi * hz / oversampledRate);
}

TEST(HostAudio, TheKitsDefaultNetworkIsHeard) {
    const auto dir = scratchFolder("response");
    const auto r = runHost("response", {"--points", "25", "--csv", (dir / "response.csv").string()});
    ASSERT_EQ(r.exitCode, 0) << r.output;
    const auto rows = readResponseCsv(dir / "response.csv");
    ASSERT_EQ(rows.size(), 25u);

    const auto kit = vntl::loadBuiltinSchematics().front().schematic;
    const auto setup = vntl::defaultSetup(kit);
    const double gain = vntl::compensationGain(kit, setup);  // the gain parameter's default
    std::vector<double> frequencies;
    for (const auto& row : rows) frequencies.push_back(warped(row.frequency, 4 * 48000.0));
    const auto expected = vntl::responseCurve(kit, setup, frequencies);
    ASSERT_TRUE(expected.ok) << expected.message;
    for (size_t i = 0; i < rows.size(); ++i) {
        if (rows[i].frequency > 10000.0) break;
        EXPECT_NEAR(rows[i].magnitudeDb, expected.magnitudeDb[i] + gain, 0.1) << rows[i].frequency << " Hz";
    }
}

TEST(HostAudio, BypassGivesTheInputDelayedBitForBit) {
    for (const char* channels : {"2", "1"}) {
        const auto dir = scratchFolder(std::string("bypass") + channels);
        const auto r = runHost(
            "process", {"--channels", channels, "--signal", "noise", "--seconds", "0.5", "--block", "333", "--set",
                        "bypass=1", "--out", (dir / "out.wav").string(), "--in-out", (dir / "in.wav").string()});
        ASSERT_EQ(r.exitCode, 0) << r.output;
        const auto in = readWav(dir / "in.wav");
        const auto out = readWav(dir / "out.wav");
        ASSERT_EQ(out.channels, std::atoi(channels));
        constexpr size_t latency = 4;
        const size_t settled = 4800;  // past the 20 ms crossfade into bypass
        for (int ch = 0; ch < out.channels; ++ch)
            for (size_t n = settled; n < out.samples[0].size(); ++n)
                ASSERT_EQ(out.samples[static_cast<size_t>(ch)][n], in.samples[static_cast<size_t>(ch)][n - latency])
                    << "channel " << ch << " sample " << n;
    }
}

TEST(HostState, RestoresIntoASecondInstanceBitForBit) {
    const auto r = runHost("roundtrip", {"--signal", "noise", "--seconds", "0.5", "--set", "knob1=0.4", "--set",
                                         "switch3=0.3", "--set", "gain=0.4"});
    EXPECT_EQ(r.exitCode, 0) << r.output;
}

TEST(HostState, TheOlderFormWithOneSetupDocumentRestores) {
    const auto bell = vntl::loadBuiltinSchematics()[4].schematic;
    ASSERT_EQ(bell.id, "brique-cloche");
    auto setup = vntl::defaultSetup(bell);
    setup.source = 330;
    std::string attribute;
    for (char c : vntl::writeSetup(bell, setup)) attribute += c == '"' ? std::string("&quot;") : std::string(1, c);
    const std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?> <Vantrel schematic=\"brique-cloche\" setup=\"" +
                            attribute + "\"><PARAM id=\"knob1\" value=\"0.3\"/></Vantrel>";
    const auto dir = scratchFolder("older");
    writeFile(dir / "old.state", wrapState(xml));
    const auto r =
        runHost("info", {"--state-in", (dir / "old.state").string(), "--state-out", (dir / "new.state").string()});
    ASSERT_EQ(r.exitCode, 0) << r.output;
    EXPECT_NE(parameterLines(r.output)[0].find("value 0.3 |"), std::string::npos) << r.output;
    const auto saved = readFile(dir / "new.state");
    EXPECT_NE(saved.find("schematic=\"brique-cloche\""), std::string::npos);
    EXPECT_NE(saved.find("&quot;rs&quot;:330.0"), std::string::npos) << "the setup's source is in the session";
    EXPECT_EQ(saved.find(" setup=\""), std::string::npos) << "the older attribute is never written back";
}

// A session field of the wrong type loses only itself: the schematic shown
// and its title block come back, memory A in use.
TEST(HostState, ADamagedSessionFieldLosesOnlyItself) {
    const std::string session =
        R"({"current":"brique-cloche","schematics":{"brique-cloche":{"active":0,"titleBlock":{"title":"Banc"}}}})";
    std::string attribute;
    for (char c : session) attribute += c == '"' ? std::string("&quot;") : std::string(1, c);
    const auto dir = scratchFolder("damaged");
    writeFile(dir / "damaged.state",
              wrapState("<?xml version=\"1.0\" encoding=\"UTF-8\"?> <Vantrel session=\"" + attribute + "\"/>"));
    const auto r = runHost(
        "info", {"--state-in", (dir / "damaged.state").string(), "--state-out", (dir / "saved.state").string()});
    ASSERT_EQ(r.exitCode, 0) << r.output;
    const auto saved = readFile(dir / "saved.state");
    EXPECT_NE(saved.find("schematic=\"brique-cloche\""), std::string::npos);
    EXPECT_NE(saved.find("&quot;title&quot;:&quot;Banc&quot;"), std::string::npos);
    EXPECT_NE(saved.find("&quot;active&quot;:&quot;A&quot;"), std::string::npos);
}

// A memory that leaves out its lists and holds a value outside its part's
// range plays the kit as the schematic has it: the wires it starts open stay
// open and the value is the schematic's own. Before, every wire closed (20
// parts of 34 in service, a flat bass) and 1e300 ohm was simulated.
TEST(HostState, WhatAMemoryLeavesOutIsTheSchematicsOwn) {
    const std::string session =
        R"({"current":"vantrel-kit","schematics":{"vantrel-kit":{"A":{"schematic":"vantrel-kit",)"
        R"("values":{"r1":1e300}}}}})";
    std::string attribute;
    for (char c : session) attribute += c == '"' ? std::string("&quot;") : std::string(1, c);
    const auto dir = scratchFolder("left-out");
    writeFile(dir / "sparse.state",
              wrapState("<?xml version=\"1.0\" encoding=\"UTF-8\"?> <Vantrel session=\"" + attribute + "\"/>"));
    const auto sparse = runHost("response", {"--points", "12", "--csv", (dir / "sparse.csv").string(), "--state-in",
                                             (dir / "sparse.state").string()});
    ASSERT_EQ(sparse.exitCode, 0) << sparse.output;
    const auto fresh = runHost("response", {"--points", "12", "--csv", (dir / "fresh.csv").string()});
    ASSERT_EQ(fresh.exitCode, 0) << fresh.output;
    EXPECT_EQ(readFile(dir / "sparse.csv"), readFile(dir / "fresh.csv"));
    const auto info =
        runHost("info", {"--state-in", (dir / "sparse.state").string(), "--state-out", (dir / "saved.state").string()});
    ASSERT_EQ(info.exitCode, 0) << info.output;
    const auto saved = readFile(dir / "saved.state");
    EXPECT_NE(saved.find("&quot;openWires&quot;:[&quot;j7-2&quot;,&quot;j7-3&quot;]"), std::string::npos);
    EXPECT_NE(saved.find("&quot;r1&quot;:1000.0"), std::string::npos);
}

// A settings file of nothing but opening brackets, which JUCE's reader would
// follow down until the stack ran out: the plug-in loads on its defaults.
TEST(HostSettings, ABracketBombIsReadWithoutHarm) {
    const auto home = scratchFolder("bracket-home");
    std::filesystem::create_directories(home / ".config" / "Studio Corvath");
    const auto settings = home / ".config" / "Studio Corvath" / "VNTL.settings";
    writeFile(settings, std::string(60000, '['));
    const std::string previous = std::getenv("HOME") != nullptr ? std::getenv("HOME") : "";
    setenv("HOME", home.c_str(), 1);
    const auto r = runHost("info");
    setenv("HOME", previous.c_str(), 1);
    EXPECT_EQ(r.exitCode, 0) << r.output;
    EXPECT_EQ(field(r.output, "plugin"), "Vantrel");
    EXPECT_EQ(readFile(settings), std::string(60000, '['));
}

// Bytes that are no state, a state nested deeper than JUCE's recursive XML
// reader could follow (its elements' ends hidden in attribute values for
// half of them), and states in forms that reader crashes, hangs or reads
// past the end on, change nothing. Before, the last five ended the host with
// a segmentation fault (the first three) or never let it end.
TEST(HostState, GarbageBytesAreRefusedWithoutHarm) {
    const auto dir = scratchFolder("garbage");
    const auto fresh = runHost("info");
    std::string bytes = wrapState("<Vantrel><PARAM id=\"knob1\" value=");  // cut short
    bytes += "\x01\xff not even text";
    std::string deep = "<Vantrel>";
    for (int i = 0; i < 200000; ++i) deep += i % 2 == 0 ? "<a>" : "<a b=\"/>\">";
    for (int i = 0; i < 200000; ++i) deep += "</a>";
    deep += "</Vantrel>";
    std::string opened;
    for (int i = 0; i < 200000; ++i) opened += "<a>";
    const std::string cutCharacter = std::string("VC2!\x03\0\0\0<a\xEC", 11);  // no final zero either
    for (const auto& garbage : {bytes, std::string("VC2!"), std::string(4096, '\xA5'), wrapState(deep),
                                wrapState("<?x > <!-- ?><Vantrel>" + opened), wrapState("<Vantrel><b '>" + opened),
                                wrapState("<!DOCTYPE x <y> <!-- >><Vantrel>" + opened),
                                wrapState("<Vantrel><a><?x?>b</a></Vantrel>"), cutCharacter}) {
        writeFile(dir / "garbage.state", garbage);
        const auto r = runHost("info", {"--state-in", (dir / "garbage.state").string()});
        ASSERT_EQ(r.exitCode, 0) << r.output;
        EXPECT_EQ(parameterLines(r.output), parameterLines(fresh.output));
    }
}

void appendUtf8(std::string& out, uint32_t code) {
    if (code < 0x80) {
        out += static_cast<char>(code);
        return;
    }
    const int extra = code < 0x800 ? 1 : code < 0x10000 ? 2 : 3;
    const unsigned leads[] = {0, 0xC0, 0xE0, 0xF0};
    out += static_cast<char>(leads[extra] | (code >> (6 * extra)));
    for (int i = extra - 1; i >= 0; --i) out += static_cast<char>(0x80 | ((code >> (6 * i)) & 0x3F));
}

// An attribute value as the plug-in's XML holds it, read back.
std::string unescaped(const std::string& value) {
    std::string out;
    for (size_t i = 0; i < value.size(); ++i) {
        if (value[i] != '&') {
            out += value[i];
            continue;
        }
        const auto end = value.find(';', i);
        const auto entity = value.substr(i + 1, end - i - 1);
        if (entity[0] == '#')
            appendUtf8(out, static_cast<uint32_t>(std::stoul(entity.substr(1))));
        else
            out += entity == "quot" ? '"' : entity == "amp" ? '&' : entity == "lt" ? '<' : entity == "gt" ? '>' : '\'';
        i = end;
    }
    return out;
}

// A text as JUCE writes it in an attribute: letters, digits, the space and
// some punctuation as they are, the other characters as entities.
std::string escaped(const std::string& text) {
    static const std::string kept = " .,;:-()_+=?!$#@[]/|*%~{}'\\";
    std::string out;
    for (size_t i = 0; i < text.size();) {
        const auto lead = static_cast<unsigned char>(text[i]);
        const int extra = lead < 0x80 ? 0 : lead < 0xE0 ? 1 : lead < 0xF0 ? 2 : 3;
        uint32_t code = extra == 0 ? lead : lead & (0x3F >> extra);
        for (int k = 1; k <= extra; ++k) code = code << 6 | (static_cast<unsigned char>(text[i + k]) & 0x3F);
        i += static_cast<size_t>(extra + 1);
        if (code < 0x80 &&
            (std::isalnum(static_cast<int>(code)) || kept.find(static_cast<char>(code)) != std::string::npos))
            out += static_cast<char>(code);
        else if (code == '&' || code == '"' || code == '<' || code == '>')
            out += code == '&' ? "&amp;" : code == '"' ? "&quot;" : code == '<' ? "&lt;" : "&gt;";
        else
            out += "&#" + std::to_string(code) + ";";
    }
    return out;
}

// A saved state's XML text, and where the session document lies in it.
struct SavedText {
    std::string text;
    size_t sessionStart = 0, sessionEnd = 0;
    std::string after;  // the zero and what the VST3 wrapper adds
};
SavedText savedText(const std::string& saved) {
    uint32_t length = 0;
    for (int i = 3; i >= 0; --i)
        length = length << 8 | static_cast<unsigned char>(saved.at(4 + static_cast<size_t>(i)));
    SavedText t{saved.substr(8, length), 0, 0, saved.substr(8 + length)};
    t.sessionStart = t.text.find(" session=\"") + 10;
    t.sessionEnd = t.text.find('"', t.sessionStart);
    return t;
}

const vntl::Schematic* builtin(const std::string& id) {
    static const auto library = vntl::loadBuiltinSchematics();
    for (const auto& entry : library)
        if (entry.schematic.id == id) return &entry.schematic;
    return nullptr;
}

vntl::SessionState savedSession(const SavedText& t) {
    vntl::SessionState session;
    std::string message;
    EXPECT_TRUE(vntl::readSession(unescaped(t.text.substr(t.sessionStart, t.sessionEnd - t.sessionStart)), builtin,
                                  session, message))
        << message;
    return session;
}

// A state the plug-in saved with `count` snapshots added to memory A of its
// current schematic, in the bytes the plug-in would write for it.
std::string withSnapshots(const std::string& saved, int count) {
    auto t = savedText(saved);
    auto session = savedSession(t);
    auto& memory = session.sessions.at(session.current).memories[0];
    for (int n = 0; n < count; ++n) {
        auto snapshot = vntl::makeStoredSetting(memory, "Réglage " + std::to_string(n + 1));
        snapshot.gain = -24.0 + n % 7201 * 0.01;
        memory.storedSettings.push_back(snapshot);
    }
    t.text.replace(t.sessionStart, t.sessionEnd - t.sessionStart, escaped(vntl::writeSession(session, builtin)));
    std::string bytes = saved.substr(0, 4);
    for (int i = 0; i < 4; ++i) bytes += static_cast<char>((t.text.size() >> (8 * i)) & 0xFF);
    return bytes + t.text + t.after;
}

// A state of 20,000 snapshots (6 MB) comes back whole: saved again, it is
// the same bytes. Before, its restore blocked the host for a minute or two:
// JUCE's XML reader takes time in the square of an attribute's length when
// it is full of entities, as the session document is.
TEST(HostState, TwentyThousandSnapshotsComeBackWhole) {
    const auto dir = scratchFolder("snapshots");
    const auto fresh = runHost("info", {"--state-out", (dir / "fresh.state").string()});
    ASSERT_EQ(fresh.exitCode, 0) << fresh.output;
    const auto many = withSnapshots(readFile(dir / "fresh.state"), 20000);
    ASSERT_GT(many.size(), 6000000u);
    writeFile(dir / "many.state", many);
    const auto r =
        runHost("info", {"--state-in", (dir / "many.state").string(), "--state-out", (dir / "again.state").string()});
    ASSERT_EQ(r.exitCode, 0) << r.output;
    const auto again = readFile(dir / "again.state");
    EXPECT_TRUE(again == many) << again.size() << " bytes saved of " << many.size() << " restored";
}

// A fresh instance saves both memories of the kit with the gain they were
// made with, which the gain parameter holds to its steps of 0.01 dB only; a
// gain the host sets is saved as set. Before, memory A was saved at the
// parameter's 18.5 dB and memory B at its own 18.500745685264185 dB.
TEST(HostState, AMemoryIsSavedWithItsOwnGain) {
    const auto dir = scratchFolder("memory-gain");
    const auto* kit = builtin("vantrel-kit");
    const double own = vntl::compensationGain(*kit, vntl::defaultSetup(*kit));
    for (const auto& [set, memoryA] : {std::pair<std::string, double>{"", own}, {"gain=0.25", -6.0}}) {
        SCOPED_TRACE(set);
        std::vector<std::string> args{"--state-out", (dir / "saved.state").string()};
        if (!set.empty()) args.insert(args.end(), {"--set", set});
        const auto r = runHost("info", args);
        ASSERT_EQ(r.exitCode, 0) << r.output;
        const auto memories = savedSession(savedText(readFile(dir / "saved.state"))).sessions.at(kit->id).memories;
        EXPECT_EQ(memories[0].gain, memoryA);
        EXPECT_EQ(memories[1].gain, own);
    }
}

TEST(HostUsage, BadArgumentsAreRefused) {
    EXPECT_EQ(runHost("info", {"--channels", "3"}).exitCode, 2);
    EXPECT_EQ(runHost("dance").exitCode, 2);
    EXPECT_EQ(runHost("editor", {"--opens", "0"}).exitCode, 2);
}

}  // namespace
}  // namespace e2e
