// Saving projects: the file, its line ends, the remembered path, failures.

#include "plugin/VantrelProcessor.h"

#include "engine/documents/project_file.h"

#include "tests/support/file_size_limit.h"

#include <gtest/gtest.h>

namespace {

juce::File scratch(const char* name) {
    auto dir =
        juce::File::getSpecialLocation(juce::File::tempDirectory).getChildFile("vantrel-projects").getChildFile(name);
    dir.deleteRecursively();
    return dir;
}

TEST(ProjectSaving, WritesCreatesFoldersAndRemembersThePathPerMemory) {
    VantrelProcessor processor;
    processor.setParameterPlain("knob2", 0.35f);
    const auto file = scratch("new").getChildFile("deep/folder/essai.vtproj");
    juce::String error;
    ASSERT_TRUE(processor.saveProjectFile(file, error)) << error;
    EXPECT_EQ(processor.currentProjectPath(), file.getFullPathName());

    juce::MemoryBlock bytes;
    file.loadFileAsData(bytes);
    const auto text = bytes.toString();
    EXPECT_FALSE(text.startsWith(juce::String::fromUTF8("\xEF\xBB\xBF")));
    EXPECT_TRUE(text.endsWith("}\r\n"));
    EXPECT_FALSE(text.replace("\r\n", "").containsChar('\n')) << "every line ends in CR LF";
    EXPECT_TRUE(text.contains("\"producer\": \"Vantrel 1.0 (5.9.7)\""));

    vntl::Montage montage;
    vntl::TitleBlock block;
    std::string message;
    ASSERT_TRUE(vntl::openProject(*processor.currentSchematic(), text.toStdString(), montage, block, message))
        << message;
    EXPECT_FLOAT_EQ(static_cast<float>(montage.setup.knobs[1]), 0.35f);

    processor.selectMemory(1);
    EXPECT_EQ(processor.currentProjectPath(), "");
}

TEST(ProjectSaving, AFailedSaveKeepsTheOldFileAndSaysWhere) {
    VantrelProcessor processor;
    const auto dir = scratch("full");
    dir.createDirectory();
    const auto file = dir.getChildFile("old.vtproj");
    file.replaceWithText("old content");
    juce::String error;
    {
        const test::FileSizeLimit full(64);  // the project text is far longer
        EXPECT_FALSE(processor.saveProjectFile(file, error));
    }
    EXPECT_EQ(error, juce::String::fromUTF8("Le projet n'a pas pu être écrit : ") + file.getFullPathName());
    EXPECT_EQ(file.loadFileAsString(), "old content");
    EXPECT_EQ(processor.currentProjectPath(), "");

    const auto blocked = dir.getChildFile("a-file").getChildFile("p.vtproj");
    dir.getChildFile("a-file").replaceWithText("in the way");
    EXPECT_FALSE(processor.saveProjectFile(blocked, error));
}

}  // namespace
