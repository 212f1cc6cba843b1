// What a host sees of the built bundle.

#include "e2e.h"

#include <gtest/gtest.h>

#include <cmath>

namespace e2e {
namespace {

TEST(HostIdentity, FactoryAndClassesCarryTheProductIdentity) {
    const auto r = runHost("info");
    ASSERT_EQ(r.exitCode, 0) << r.output;
    EXPECT_EQ(field(r.output, "factory vendor"), "Corvath");
    // JUCE 7 builds against VST SDK 3.7.2.
    EXPECT_NE(r.output.find("class: Vantrel | Audio Module Class | Fx|EQ | vendor Corvath | version 1.0.0 | sdk VST 3.7.2"),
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

TEST(HostAudio, ProcessesStereoAndMono) {
    for (const char* channels : {"2", "1"}) {
        const auto dir = scratchFolder(std::string("audio") + channels);
        const auto r = runHost("process", {"--channels", channels, "--signal", "noise", "--seconds", "0.5", "--block",
                                           "333", "--out", (dir / "out.wav").string(), "--in-out",
                                           (dir / "in.wav").string()});
        ASSERT_EQ(r.exitCode, 0) << r.output;
        const auto in = readWav(dir / "in.wav");
        const auto out = readWav(dir / "out.wav");
        ASSERT_EQ(out.channels, std::atoi(channels));
        ASSERT_EQ(out.samples[0].size(), in.samples[0].size());
        double energy = 0;
        for (float s : out.samples[0]) energy += double(s) * s;
        EXPECT_GT(energy, 1.0) << "the plug-in passes no audio";
    }
}

TEST(HostState, RestoresIntoASecondInstanceBitForBit) {
    const auto r = runHost("roundtrip", {"--signal", "noise", "--seconds", "0.5"});
    EXPECT_EQ(r.exitCode, 0) << r.output;
}

TEST(HostUsage, BadArgumentsAreRefused) {
    EXPECT_EQ(runHost("info", {"--channels", "3"}).exitCode, 2);
    EXPECT_EQ(runHost("dance").exitCode, 2);
}

}  // namespace
}  // namespace e2e
