// The guarded read of the files a user names: what it refuses, and that it
// says why.

#include "engine/documents/read_file.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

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

}  // namespace
}  // namespace vntl
