// The guarded read of the files a user names: what it refuses, and that it
// says why.

#include "engine/documents/read_file.h"

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>

// A file system that answers "try again" to a non-blocking read of a
// regular file (as some network and user-space ones do), while armed: every
// read of this process goes through here. It gives up after a while, so that
// a reader that retries for ever fails the test instead of hanging it.
namespace {
bool tryAgainArmed = false;
int triedAgain = 0;
constexpr int mostTriesAgain = 1000;
}  // namespace

extern "C" ssize_t read(int file, void* buffer, size_t count) {
    using Read = ssize_t (*)(int, void*, size_t);
    static const auto next = reinterpret_cast<Read>(dlsym(RTLD_NEXT, "read"));
    if (tryAgainArmed && (fcntl(file, F_GETFL) & O_NONBLOCK) != 0) {
        struct stat status {};
        if (fstat(file, &status) == 0 && S_ISREG(status.st_mode) && ++triedAgain < mostTriesAgain) {
            errno = EAGAIN;
            return -1;
        }
    }
    return next(file, buffer, count);
}

namespace vntl {
namespace {

namespace fs = std::filesystem;

// Each refusal names its cause, and leaves the bytes it was given. Before, a
// link that loops, a path through a file, a name too long and a file the
// user may not read were all "impossible to open".
TEST(ReadRegularFile, EachRefusalSaysWhy) {
    const fs::path folder = fs::path(::testing::TempDir()) / ("vantrel_read_" + std::to_string(getpid()));
    fs::remove_all(folder);
    fs::create_directories(folder);
    { std::ofstream(folder / "plain.json") << "{}"; }
    { std::ofstream(folder / "big.json") << std::string(1025, ' '); }
    fs::create_symlink("loop.json", folder / "loop.json");
    ASSERT_EQ(mkfifo((folder / "pipe.json").c_str(), 0600), 0);
    const auto nameMax = static_cast<std::size_t>(pathconf(folder.c_str(), _PC_NAME_MAX));

    const std::pair<fs::path, std::string> cases[] = {
        {folder / "absent.json", "fichier introuvable"},
        {folder / "loop.json", "trop de liens symboliques"},
        {folder / "plain.json" / "x.json", "le chemin passe par un fichier"},
        {folder / std::string(nameMax + 1, 'n'), "le nom est trop long"},
        {folder, "c'est un dossier"},
        {folder / "pipe.json", "ce n'est pas un fichier ordinaire"},
        {folder / "big.json", "fichier de plus de 1 kio"},
    };
    for (const auto& [path, why] : cases) {
        std::string bytes = "kept", reason;
        EXPECT_FALSE(readRegularFile(path.string(), 1024, bytes, reason)) << path;
        EXPECT_EQ(reason, why) << path;
        EXPECT_EQ(bytes, "kept");
    }

    // Root reads whatever the permissions say.
    ASSERT_EQ(chmod((folder / "plain.json").c_str(), 0), 0);
    std::string bytes, reason;
    if (geteuid() != 0) {
        EXPECT_FALSE(readRegularFile((folder / "plain.json").string(), 1024, bytes, reason));
        EXPECT_EQ(reason, "lecture non autorisée");
    } else {
        EXPECT_TRUE(readRegularFile((folder / "plain.json").string(), 1024, bytes, reason)) << reason;
        EXPECT_EQ(bytes, "{}");
    }
    fs::remove_all(folder);
}

// The reading waits for a regular file, so a file system answering "try
// again" cannot keep it spinning: it spun as long as the answer lasted.
TEST(ReadRegularFile, AFileSystemAnsweringTryAgainIsReadWaiting) {
    const fs::path file = fs::path(::testing::TempDir()) / ("vantrel_again_" + std::to_string(getpid()) + ".json");
    { std::ofstream(file) << "{\"code\": \"xx\"}"; }
    std::string bytes, reason;
    tryAgainArmed = true;
    triedAgain = 0;
    const bool read = readRegularFile(file.string(), 1024, bytes, reason);
    tryAgainArmed = false;
    EXPECT_TRUE(read) << reason;
    EXPECT_EQ(bytes, "{\"code\": \"xx\"}");
    EXPECT_EQ(triedAgain, 0) << "asked again and again";
    fs::remove(file);
}

// A text is read as it was written: UTF-8 with a few stray bytes (a copy
// gone wrong) keeps its characters, each stray piece shown as U+FFFD; only a
// text that is not UTF-8 at all is read as Windows-1252. Before, one stray
// byte turned every accent of a UTF-8 project into "Ã©".
TEST(FileText, MostlyUtf8StaysUtf8) {
    const std::string replacement = "\xEF\xBF\xBD";
    const std::pair<std::string, std::string> cases[] = {
        {"caf\xC3\xA9", "caf\xC3\xA9"},  // UTF-8
        {"caf\xE9", "caf\xC3\xA9"},      // Windows-1252
        {"\x93"
         "caf\xE9\x94 \x80",
         "\xE2\x80\x9C"
         "caf\xC3\xA9\xE2\x80\x9D \xE2\x82\xAC"},  // all of it
        {"caf\xC3\xA9 \xC3\xA0 \xFF cr\xC3\xA8me", "caf\xC3\xA9 \xC3\xA0 " + replacement + " cr\xC3\xA8me"},
        {"\xC3\xA9t\xC3\xA9 \xE2\x82", "\xC3\xA9t\xC3\xA9 " + replacement},  // a character cut short is one mark
        {"\xC3\xA9\xC3\xA0\xC3\xA8\xC3\xAA\xC3\xA2 \xE2\x82x \xED\xA0\x80",  // a surrogate is three
         "\xC3\xA9\xC3\xA0\xC3\xA8\xC3\xAA\xC3\xA2 " + replacement + "x " + replacement + replacement + replacement},
        {"caf\xC3\xA9\x80", "caf\xC3\xA9" + replacement},  // one of each: what is whole is UTF-8
        // More strays than characters: no longer UTF-8 with a stray, but a
        // text of Windows that happens to hold a pair that reads as UTF-8.
        {"CAF\xC9\x92 th\xE9 \xE0 toi", "CAF\xC3\x89\xE2\x80\x99 th\xC3\xA9 \xC3\xA0 toi"},
        {std::string("ab\0\xE9", 4), "ab"},  // up to a zero byte
    };
    for (const auto& [bytes, text] : cases) {
        EXPECT_EQ(utf8OrWindows1252(bytes.data(), bytes.size()), text) << bytes;
        EXPECT_EQ(decodedFileText(bytes.data(), bytes.size()), text) << bytes;
        EXPECT_EQ(decodedFileText(("\xEF\xBB\xBF" + bytes).data(), bytes.size() + 3), text) << bytes;
    }
}

}  // namespace
}  // namespace vntl
