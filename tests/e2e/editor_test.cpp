// The plug-in's window, opened by the headless host as a DAW opens it, on a
// virtual X display.

#include "e2e.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>

namespace e2e {
namespace {

long number(const std::string& text) {
    return text.empty() ? -1 : std::stol(text);
}

// "5 before, 7 open, 5 after"
struct Census {
    long before = -1, open = -1, after = -1;
};

Census census(const std::string& output, const std::string& key) {
    Census c;
    std::sscanf(field(output, key).c_str(), "%ld before, %ld open, %ld after", &c.before, &c.open, &c.after);
    return c;
}

// Twice in one host with audio running: each window shows a picture, follows
// a parameter set by the host, and leaves
// neither thread, nor window, nor memory behind once closed. The first
// opening also sets up what the framework keeps for later ones, so the
// second is compared with the first.
TEST(HostEditor, OpensTwiceFollowsTheHostAndLeavesNothingBehind) {
    const auto picture = scratchFolder("editor") / "editor.png";
    const auto r = runHost("editor", {"--opens", "2", "--audio", "--follow", "gain=0.5", "--follow", "gain=0.3",
                                      "--png", picture.string()});
    ASSERT_EQ(r.exitCode, 0) << r.output;

    for (const std::string open : {"open 1 ", "open 2 "}) {
        EXPECT_EQ(field(r.output, open + "window"), "1280x800") << r.output;
        EXPECT_GT(number(field(r.output, open + "colours")), 100) << r.output;  // not a blank window
        // The first change of each opening (0 to +12 dB, then -2.4 to +12 dB)
        // moves the response curve; nothing else moves meanwhile.
        const long followed = number(field(r.output, open + "pixels changed after gain"));
        EXPECT_GT(followed, 1000) << r.output;
        EXPECT_LT(number(field(r.output, open + "still pixels changed")), followed / 10) << r.output;
    }
    EXPECT_GT(std::filesystem::file_size(picture), 10000u);

    const auto threads1 = census(r.output, "open 1 threads"), threads2 = census(r.output, "open 2 threads");
    EXPECT_EQ(threads2.before, threads1.after) << r.output;
    EXPECT_EQ(threads2.after, threads2.before) << r.output;
    const auto windows1 = census(r.output, "open 1 windows"), windows2 = census(r.output, "open 2 windows");
    EXPECT_GT(windows2.open, windows2.before) << r.output;
    EXPECT_EQ(windows2.before, windows1.after) << r.output;
    EXPECT_EQ(windows2.after, windows2.before) << r.output;
    // An open window holds megabytes; what a second opening leaves is the
    // framework's caches filling up, a few tens of kilobytes.
    long heapOpen1 = -1, heapAfter1 = -1, heapOpen2 = -1, heapAfter2 = -1;
    std::sscanf(field(r.output, "open 1 heap").c_str(), "%ld open, %ld after", &heapOpen1, &heapAfter1);
    std::sscanf(field(r.output, "open 2 heap").c_str(), "%ld open, %ld after", &heapOpen2, &heapAfter2);
    EXPECT_GT(heapOpen2 - heapAfter2, 1024 * 1024) << r.output;
    EXPECT_LT(heapAfter2 - heapAfter1, 128 * 1024) << r.output;
}

// The schematic and memory come through the state, as a DAW's project
// brings them; a size below the window's minimum gives the minimum.
TEST(HostEditor, OpensOnTheSchematicAndMemoryAskedForAtLeastAtItsMinimumSize) {
    const auto state = scratchFolder("editor-choice") / "state";
    const auto r = runHost("editor", {"--schematic", "brique-cloche", "--memory", "B", "--palette", "ambre", "--size",
                                      "800x400", "--state-out", state.string()});
    ASSERT_EQ(r.exitCode, 0) << r.output;
    // One section of two knobs: 116 + 246 + 12 + 200 logical pixels high.
    EXPECT_EQ(field(r.output, "open 1 window"), "1024x574") << r.output;
    const auto saved = readFile(state);
    EXPECT_NE(saved.find("schematic=\"brique-cloche\""), std::string::npos);
    EXPECT_NE(saved.find("&quot;active&quot;:&quot;B&quot;"), std::string::npos);

    const auto unknown = runHost("editor", {"--schematic", "brique-inconnue"});
    EXPECT_EQ(unknown.exitCode, 1) << unknown.output;
    EXPECT_NE(unknown.output.find("no schematic brique-inconnue"), std::string::npos) << unknown.output;
}

// A size past the virtual screen's edges (2560 x 1600) may stay so when the
// window has already brought itself within the screen: the picture is then
// what the screen shows of it. Three openings, as whether the window keeps
// the size depends on when it is asked for.
TEST(HostEditor, AWindowSizedPastTheScreenGivesThePictureOnTheScreen) {
    const auto picture = scratchFolder("editor-large") / "large.png";
    const auto r = runHost("editor", {"--opens", "3", "--size", "3000x2000", "--png", picture.string()});
    ASSERT_EQ(r.exitCode, 0) << r.output;
    const auto png = readFile(picture);
    ASSERT_GT(png.size(), 24u);
    const auto bigEndian = [&](size_t at) {
        unsigned long value = 0;
        for (size_t i = at; i < at + 4; ++i) value = value << 8 | static_cast<unsigned char>(png[i]);
        return value;
    };
    EXPECT_GE(bigEndian(16), 2500u);  // width, from the image header
    EXPECT_LE(bigEndian(16), 2560u);
    EXPECT_GE(bigEndian(20), 1500u);  // height
    EXPECT_LE(bigEndian(20), 1600u);
}

}  // namespace
}  // namespace e2e
