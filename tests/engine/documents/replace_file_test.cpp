// The checked replace that projects, the settings file and the dossier are
// written through: what it writes where, what it keeps, and why it refuses.

#include "engine/documents/replace_file.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>

namespace vntl {
namespace {

namespace fs = std::filesystem;

std::string readBytes(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

// A path for a test's own file, in a folder of this test process's own
// (test runs side by side never write the same file), removed at exit.
std::string scratchPath(const std::string& name) {
    static const struct Folder {
        fs::path path = fs::path(::testing::TempDir()) / ("vantrel_replace_" + std::to_string(getpid()));
        ~Folder() {
            std::error_code ignored;
            fs::remove_all(path, ignored);
        }
    } folder;
    const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
    return (folder.path / (std::string(test->name()) + "_" + name)).string();
}

int runCommand(const std::string& command) {
    return std::system((command + " >/dev/null 2>&1").c_str());
}

std::string quoted(const std::string& path) {
    return "'" + path + "'";
}

std::vector<std::string> entries(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

mode_t modeOf(const fs::path& path) {
    struct stat status {};
    EXPECT_EQ(stat(path.c_str(), &status), 0) << path;
    return status.st_mode & 07777;
}

// A link is followed to the file it names, which is written (created when
// the link dangles); the link stays. A replaced file keeps its permissions.
// A name as long as the system allows is written, the temporary name kept
// within the limit. Nothing is left beside.
TEST(ReplaceFile, WritesWhatThePathNamesAndKeepsItsPermissions) {
    const fs::path folder = scratchPath("written");
    fs::remove_all(folder);
    fs::create_directories(folder / "real");
    { std::ofstream(folder / "real" / "target.pdf") << "ancien"; }
    fs::create_symlink("real/target.pdf", folder / "link.pdf");
    fs::create_symlink("real/new.pdf", folder / "dangling.pdf");
    fs::create_symlink(folder / "link.pdf", folder / "chain.pdf");

    for (const char* link : {"link.pdf", "chain.pdf"}) {
        ReplaceFailure failure;
        ASSERT_TRUE(replaceFileWith((folder / link).string(), link, &failure)) << frenchReason(failure);
        EXPECT_TRUE(fs::is_symlink(folder / link));
        EXPECT_EQ(readBytes((folder / "real" / "target.pdf").string()), link);
    }
    ASSERT_TRUE(replaceFileWith((folder / "dangling.pdf").string(), "nouveau"));
    EXPECT_TRUE(fs::is_symlink(folder / "dangling.pdf"));
    EXPECT_EQ(readBytes((folder / "real" / "new.pdf").string()), "nouveau");

    for (const mode_t mode : {0600, 0444, 0640}) {
        const fs::path file = folder / "real" / "target.pdf";
        ASSERT_EQ(chmod(file.c_str(), mode), 0);
        ASSERT_TRUE(replaceFileWith(file.string(), "mode " + std::to_string(mode)));
        EXPECT_EQ(modeOf(file), mode);
        EXPECT_EQ(readBytes(file.string()), "mode " + std::to_string(mode));
    }

    const std::string longest = std::string(static_cast<std::size_t>(pathconf(folder.c_str(), _PC_NAME_MAX)) - 4, 'n');
    for (const std::string& name : {longest + ".pdf", "Égaliseur à trois bandes " + std::string(200, 'x') + ".pdf"}) {
        ReplaceFailure failure;
        EXPECT_TRUE(replaceFileWith((folder / name).string(), "long", &failure))
            << name.size() << " " << frenchReason(failure);
        EXPECT_EQ(readBytes((folder / name).string()), "long");
        fs::remove(folder / name);
    }
    EXPECT_EQ(entries(folder), (std::vector<std::string>{"chain.pdf", "dangling.pdf", "link.pdf", "real"}));
    EXPECT_EQ(entries(folder / "real"), (std::vector<std::string>{"new.pdf", "target.pdf"}));
}

// Every refusal says why, and leaves what was there.
TEST(ReplaceFile, RefusalsSayWhy) {
    const fs::path folder = scratchPath("refused");
    fs::remove_all(folder);
    fs::create_directories(folder / "a folder");
    { std::ofstream(folder / "plain.txt") << "texte"; }
    fs::create_symlink("loop.pdf", folder / "loop.pdf");
    const std::pair<std::string, std::string> cases[] = {
        {"", "aucun nom de fichier"},
        {(folder / "missing" / "d.pdf").string(), "le dossier " + (folder / "missing").string() + " n'existe pas"},
        {(folder / "plain.txt" / "d.pdf").string(), (folder / "plain.txt").string() + " n'est pas un dossier"},
        {(folder / "a folder").string(), "c'est un dossier"},
        {"/dev/null", "ce n'est pas un fichier ordinaire"},                  // replaced by a plain file, for root
        {"/sys/d.pdf", "le dossier /sys n'est pas accessible en écriture"},  // even for root
        {(folder / "loop.pdf").string(), "trop de liens symboliques"},
    };
    for (const auto& [path, why] : cases) {
        ReplaceFailure failure;
        EXPECT_FALSE(replaceFileWith(path, "nouveau", &failure)) << path;
        EXPECT_EQ(frenchReason(failure), why) << path;
    }
    EXPECT_EQ(readBytes((folder / "plain.txt").string()), "texte");
    EXPECT_EQ(entries(folder), (std::vector<std::string>{"a folder", "loop.pdf", "plain.txt"}));
}

// A full disk, on a small file system of its own (skipped where this
// process may not mount one): the file that was there stays whole.
TEST(ReplaceFile, FullDiskIsSaidAndTheFileKept) {
    const fs::path folder = scratchPath("full");
    fs::create_directories(folder);
    if (runCommand("mount -t tmpfs -o size=64k tmpfs " + quoted(folder.string())) != 0)
        GTEST_SKIP() << "no file system of its own here";
    const std::string target = (folder / "d.pdf").string();
    { std::ofstream(target) << "ancien"; }
    ReplaceFailure failure;
    EXPECT_FALSE(replaceFileWith(target, std::string(256 * 1024, 'x'), &failure));
    EXPECT_EQ(frenchReason(failure), "le disque est plein");
    EXPECT_EQ(readBytes(target), "ancien");
    EXPECT_EQ(entries(folder), std::vector<std::string>{"d.pdf"});
    runCommand("umount " + quoted(folder.string()));
}

}  // namespace
}  // namespace vntl
