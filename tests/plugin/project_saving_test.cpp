// Saving projects: the file, its line ends, the remembered path, failures.

#include "plugin/VantrelProcessor.h"

#include "engine/documents/project_file.h"

#include "tests/support/file_size_limit.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// Gives each test its own named folder under the system's temporary directory. The folder is not
// created here, so a test that needs it must make it first.
juce::File scratch(const char* name) {
    auto dir =
        juce::File::getSpecialLocation(juce::File::tempDirectory).getChildFile("vantrel-projects").getChildFile(name);
    // Clears what an earlier run left, which would otherwise upset the counts of files and the
    // check that folders are created.
    dir.deleteRecursively();
    return dir;
}

TEST(ProjectSaving, WritesCreatesFoldersAndRemembersThePathPerMemory) {
    VantrelProcessor processor;
    processor.setParameterPlain("knob2", 0.35f);
    // Neither the scratch folder nor the two below it exist yet, so the save has to create all
    // three.
    const auto file = scratch("new").getChildFile("deep/folder/essai.vtproj");
    juce::String error;
    ASSERT_TRUE(processor.saveProjectFile(file, error)) << error;
    EXPECT_EQ(processor.currentProjectPath(), file.getFullPathName());

    // Loaded as raw bytes, because reading the file as text would drop a byte order mark before
    // the check could see it.
    juce::MemoryBlock bytes;
    file.loadFileAsData(bytes);
    const auto text = bytes.toString();
    EXPECT_FALSE(text.startsWith(juce::String::fromUTF8("\xEF\xBB\xBF")));
    EXPECT_TRUE(text.endsWith("}\r\n"));
    // Once each CR LF pair is removed, a remaining LF must have stood alone: "a\r\nb\n" becomes
    // "ab\n" and fails.
    EXPECT_FALSE(text.replace("\r\n", "").containsChar('\n')) << "every line ends in CR LF";
    EXPECT_TRUE(text.contains("\"producer\": \"Vantrel 1.0 (5.9.7)\""));

    vntl::Montage montage;
    vntl::TitleBlock block;
    std::string message;
    ASSERT_TRUE(vntl::openProject(*processor.currentSchematic(), text.toStdString(), montage, block, message))
        << message;
    // Parameter names count from 1 and the array from 0, so "knob2" is knobs[1].
    EXPECT_FLOAT_EQ(static_cast<float>(montage.setup.knobs[1]), 0.35f);

    // The path belongs to the memory that was saved, and the second memory has never been.
    processor.selectMemory(1);
    EXPECT_EQ(processor.currentProjectPath(), "");
}

TEST(ProjectSaving, AFailedSaveKeepsTheOldFileAndSaysWhereAndWhy) {
    VantrelProcessor processor;
    const auto dir = scratch("full");
    dir.createDirectory();
    const auto file = dir.getChildFile("old.vtproj");
    file.replaceWithText("old content");
    juce::String error;
    {
        // The limit lives only in this inner scope, so it is gone before the next files are
        // written.
        const test::FileSizeLimit full(64);  // the project text is far longer
        EXPECT_FALSE(processor.saveProjectFile(file, error));
    }
    // The whole message is compared, path and reason included. Accented text goes through
    // fromUTF8, since JUCE takes a plain char literal as ASCII.
    EXPECT_EQ(error, juce::String::fromUTF8("Le projet n'a pas pu être écrit : ") + file.getFullPathName() +
                         " (le fichier est trop grand pour ce disque)");
    EXPECT_EQ(file.loadFileAsString(), "old content");
    // A failed save must not be remembered as the project's path.
    EXPECT_EQ(processor.currentProjectPath(), "");

    // A plain file stands where the save needs a folder, and the message has to name that file as
    // well as the target.
    const auto inTheWay = dir.getChildFile("a-file");
    inTheWay.replaceWithText("in the way");
    const auto blocked = inTheWay.getChildFile("p.vtproj");
    EXPECT_FALSE(processor.saveProjectFile(blocked, error));
    EXPECT_EQ(error, juce::String::fromUTF8("Le projet n'a pas pu être écrit : ") + blocked.getFullPathName() + " (" +
                         inTheWay.getFullPathName() + " n'est pas un dossier)");
    // The two are old.vtproj and a-file; a temporary file left by either failed save would make
    // three.
    EXPECT_EQ(dir.getNumberOfChildFiles(juce::File::findFilesAndDirectories, "*"), 2) << "nothing left beside";

    // A project the user made read-only is refused as the dossier is.
    ASSERT_EQ(chmod(file.getFullPathName().toRawUTF8(), 0444), 0);
    // On POSIX, replacing a file by renaming another over it needs write permission on the folder
    // alone, so the file's own mode has to be checked to get this refusal.
    EXPECT_FALSE(processor.saveProjectFile(file, error));
    EXPECT_EQ(error, juce::String::fromUTF8("Le projet n'a pas pu être écrit : ") + file.getFullPathName() +
                         juce::String::fromUTF8(" (le fichier est protégé en écriture)"));
    EXPECT_EQ(file.loadFileAsString(), "old content");
    EXPECT_EQ(dir.getNumberOfChildFiles(juce::File::findFilesAndDirectories, "*"), 2) << "nothing left beside";
}

// A project saved over a symbolic link writes the file the link names and
// leaves the link; a replaced project keeps its permissions; a name as long
// as the file system allows is saved. Before, the link was replaced by a
// file, a private project became readable by all, and a long name failed.
TEST(ProjectSaving, APathIsWrittenAsTheUserMadeIt) {
    VantrelProcessor processor;
    const auto dir = scratch("kept");
    const auto real = dir.getChildFile("real/essai.vtproj");
    real.getParentDirectory().createDirectory();
    real.replaceWithText("old content");
    ASSERT_EQ(chmod(real.getFullPathName().toRawUTF8(), 0600), 0);
    const auto link = dir.getChildFile("link.vtproj");
    // In JUCE the call is made on the target and its argument is the link to create: link.vtproj
    // will point to real/essai.vtproj.
    ASSERT_TRUE(real.createSymbolicLink(link, true));

    juce::String error;
    ASSERT_TRUE(processor.saveProjectFile(link, error)) << error;
    EXPECT_TRUE(link.isSymbolicLink());
    EXPECT_TRUE(real.loadFileAsString().contains("\"vantrel-project\""));
    struct stat status {};
    ASSERT_EQ(stat(real.getFullPathName().toRawUTF8(), &status), 0);
    // The mask drops the file type bits that stat puts in st_mode and keeps the permissions.
    EXPECT_EQ(status.st_mode & 07777, 0600u);
    // What is remembered is the path the user chose, the link, and not the file behind it.
    EXPECT_EQ(processor.currentProjectPath(), link.getFullPathName());

    const auto nameMax = static_cast<int>(pathconf(dir.getFullPathName().toRawUTF8(), _PC_NAME_MAX));
    // ".vtproj" takes 7 characters: with a limit of 255, 248 letters make a name of exactly 255. A
    // temporary name made by lengthening this one would not fit.
    const auto longest = dir.getChildFile(juce::String::repeatedString("n", nameMax - 7) + ".vtproj");
    ASSERT_TRUE(processor.saveProjectFile(longest, error)) << error;
    EXPECT_TRUE(longest.loadFileAsString().contains("\"vantrel-project\""));
    // The three are the folder real, the link and the long-named file; the count does not go into
    // subfolders, so essai.vtproj is not in it.
    EXPECT_EQ(dir.getNumberOfChildFiles(juce::File::findFilesAndDirectories, "*"), 3) << "nothing left beside";
}

}  // namespace
