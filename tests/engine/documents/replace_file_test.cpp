// The checked replace that projects, the settings file and the dossier are
// written through: what it writes where, what it keeps, and why it refuses.

#include "engine/documents/replace_file.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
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

    for (const mode_t mode : {0600, 0664, 0640}) {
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

// The French reason of a replace made by a user without rights: in a child
// process that gives up root for "nobody" where the test runs as root,
// else by the user running the test. "remplacé" when it succeeded.
std::string replacedAsAUser(const std::string& path) {
    int channel[2];
    if (pipe(channel) != 0) return "no pipe";
    const pid_t child = fork();
    if (child == 0) {
        close(channel[0]);
        constexpr uid_t nobody = 65534;
        if (geteuid() == 0 && (setgid(nobody) != 0 || setuid(nobody) != 0)) _exit(2);
        ReplaceFailure failure;
        const std::string said = replaceFileWith(path, "nouveau", &failure) ? "remplacé" : frenchReason(failure);
        const bool written = write(channel[1], said.data(), said.size()) == static_cast<ssize_t>(said.size());
        _exit(written ? 0 : 3);
    }
    close(channel[1]);
    std::string said;
    char buffer[256];
    for (ssize_t n; (n = read(channel[0], buffer, sizeof buffer)) > 0;) said.append(buffer, static_cast<size_t>(n));
    close(channel[0]);
    int status = 0;
    waitpid(child, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? said : "the child failed";
}

// A write-protected file is not replaced, although its folder would let the
// rename through, and the refusal says why; the file and the folder stay as
// they were. Protected are a file no one may write (mode 0444), for the
// administrator too, and, for a user without rights, a file only its owner
// may write. Before, both were silently replaced.
TEST(ReplaceFile, AWriteProtectedFileIsNotReplaced) {
    const fs::path folder = scratchPath("protected");
    fs::remove_all(folder);
    fs::create_directories(folder);
    const bool root = geteuid() == 0;
    const auto make = [&](const char* name, mode_t mode, bool user) {
        const fs::path file = folder / name;
        { std::ofstream(file) << "ancien"; }
        EXPECT_EQ(chmod(file.c_str(), mode), 0);
        if (root && user) EXPECT_EQ(chown(file.c_str(), 65534, 65534), 0);
        return file.string();
    };
    if (root) ASSERT_EQ(chown(folder.c_str(), 65534, 65534), 0);  // the user may write in the folder

    const std::string readOnly = make("lecture-seule.pdf", 0444, true);
    ReplaceFailure failure;
    EXPECT_FALSE(replaceFileWith(readOnly, "nouveau", &failure));
    EXPECT_EQ(frenchReason(failure), "le fichier est protégé en écriture");
    fs::create_symlink("lecture-seule.pdf", folder / "lien.pdf");
    EXPECT_FALSE(replaceFileWith((folder / "lien.pdf").string(), "nouveau", &failure));
    EXPECT_EQ(frenchReason(failure), "le fichier est protégé en écriture");

    struct Case {
        std::string path;
        std::string said;
    };
    std::vector<Case> cases{{readOnly, "le fichier est protégé en écriture"},
                            {make("a-soi.pdf", 0644, true), "remplacé"}};
    if (root) cases.push_back({make("a-un-autre.pdf", 0644, false), "le fichier est protégé en écriture"});
    for (const auto& c : cases) {
        EXPECT_EQ(replacedAsAUser(c.path), c.said) << c.path;
        EXPECT_EQ(readBytes(c.path), c.said == "remplacé" ? "nouveau" : "ancien") << c.path;
    }
    std::vector<std::string> expected{"a-soi.pdf", "lecture-seule.pdf", "lien.pdf"};
    if (root) expected.insert(expected.begin() + 1, "a-un-autre.pdf");
    EXPECT_EQ(entries(folder), expected) << "nothing left beside";

    // In a folder everyone writes in with the sticky bit (/tmp), another
    // user's file that anyone may write is still not the user's to replace:
    // the refused rename said that the folder was not writable.
    if (!root) return;
    const fs::path shared = scratchPath("shared");
    fs::remove_all(shared);
    fs::create_directories(shared);
    ASSERT_EQ(chmod(shared.c_str(), 01777), 0);
    const std::string others = (shared / "commun.pdf").string();
    { std::ofstream(others) << "ancien"; }
    ASSERT_EQ(chmod(others.c_str(), 0666), 0);
    EXPECT_EQ(replacedAsAUser(others), "le fichier est protégé en écriture");
    EXPECT_EQ(readBytes(others), "ancien");
    EXPECT_EQ(entries(shared), std::vector<std::string>{"commun.pdf"});
}

}  // namespace
}  // namespace vntl
