#include "engine/documents/read_file.h"
#include "engine/model/edit_operations.h"
#include "tests/support/file_size_limit.h"
#include "tests/ui/editor/editor_fixture.h"
#include "text/DossierTexts.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>

namespace {

class ProjectExport : public EditorFixture {
protected:
    void SetUp() override {
        EditorFixture::SetUp();
        folder = juce::File::createTempFile("vantrel-export");
        folder.createDirectory();
    }
    void TearDown() override {
        folder.deleteRecursively();
        EditorFixture::TearDown();
    }

    static std::string today() { return juce::Time::getCurrentTime().formatted("%Y-%m-%d").toStdString(); }

    juce::File folder;
};

// The request copies the live state and the settings, in the current
// language; the creation date is kept in the session, the revision date of
// an unrevised title block is today in this dossier only.
TEST_F(ProjectExport, TheDossierRequestIsFilledFromTheEditor) {
    editor->prefs.author = "Ada";
    editor->prefs.scaleDb = 18;
    editor->prefs.resistors = 96;
    TextCatalog::instance().setLanguage("en");
    processor.setParameterPlain("knob1", 0.7f);
    processor.setParameterPlain("gain", 6.0f);
    processor.setTitleBlockField(0, "Kit");
    editor->storedView.onAdd();

    const auto schematic = processor.currentSchematic();
    for (int pass = 0; pass < 2; ++pass) {  // a second dossier the same day shows the same dates
        const auto request = editor->dossierRequestFor(*schematic);
        EXPECT_EQ(request.schematic, schematic.get());
        EXPECT_EQ(processor.currentTitleBlock().created, today());
        EXPECT_EQ(processor.currentTitleBlock().revised, "");
        EXPECT_EQ(request.titleBlock.created, today());
        EXPECT_EQ(request.titleBlock.revised, today());
        EXPECT_EQ(request.titleBlock.author, "Ada");  // the settings fill an empty title block once
        EXPECT_EQ(request.titleBlockTexts.values[0], "Kit");
        EXPECT_EQ(request.titleBlockTexts.labels[2], "Author");
        EXPECT_EQ(request.titleBlockTexts.created, TextCatalog::instance().formatDate(today()).toStdString());
        EXPECT_TRUE(request.titleBlockTexts.schematicName.empty());
        EXPECT_TRUE(request.titleBlockTexts.producer.empty());
        EXPECT_NEAR(request.setup.knobs[0], 0.7, 1e-6);
        EXPECT_EQ(request.storedSettings.size(), 1u);
        EXPECT_EQ(request.gainDb, 6.0);
        EXPECT_EQ(request.chartScaleDb, 18);
        EXPECT_EQ(request.series.resistors, vntl::PreferredSeries::E96);
        EXPECT_EQ(request.texts.size(), dossierTexts().size());
        EXPECT_EQ(request.texts.at("dossier.parts"), TextCatalog::instance().text("dossier.parts").toStdString());
        EXPECT_NE(request.texts.at("dossier.parts"), dossierTexts().at("dossier.parts"));
        EXPECT_EQ(request.decimalSeparator, ".");
        EXPECT_EQ(request.producer, "Vantrel 1.0 (5.9.7)");
        EXPECT_NE(request.logoSvg.find("<svg"), std::string::npos);
        EXPECT_EQ(request.fonts.data.size(), 6u);
    }
}

// The PDF replaces the target only once whole: a write that fails leaves
// the file that was there, and says where it could not write and why, in the
// interface's language.
TEST_F(ProjectExport, TheDossierReplacesItsTargetOnlyWhenWhole) {
    const auto target = folder.getChildFile("kit.pdf");
    juce::String error;
    ASSERT_TRUE(editor->writeDossier(target, error)) << error;
    EXPECT_TRUE(target.loadFileAsString().startsWith("%PDF-"));
    ASSERT_GT(target.getSize(), 200000) << "the limit below stops the PDF";

    ASSERT_TRUE(target.replaceWithText("the previous dossier"));
    const auto path = target.getFullPathName();
    const std::pair<const char*, juce::String> said[] = {
        {"fr", juce::String::fromUTF8("Le fichier n'a pas pu être écrit : ") + path +
                   " (le fichier est trop grand pour ce disque)"},
        {"en", "The file could not be written: " + path + " (the file is too large for this disk)"},
    };
    for (const auto& [language, message] : said) {
        TextCatalog::instance().setLanguage(language);
        {
            const test::FileSizeLimit limit(200000);  // the fonts pass, the PDF does not
            EXPECT_FALSE(editor->writeDossier(target, error));
        }
        EXPECT_EQ(error, message);
    }
    EXPECT_EQ(target.loadFileAsString(), "the previous dossier");

    // A dossier the user made read-only is not replaced, and the reason said.
    ASSERT_EQ(chmod(path.toRawUTF8(), 0444), 0);
    const std::pair<const char*, juce::String> protectedSaid[] = {
        {"fr", juce::String::fromUTF8("Le fichier n'a pas pu être écrit : ") + path +
                   juce::String::fromUTF8(" (le fichier est protégé en écriture)")},
        {"en", "The file could not be written: " + path + " (the file is write-protected)"},
    };
    for (const auto& [language, message] : protectedSaid) {
        TextCatalog::instance().setLanguage(language);
        EXPECT_FALSE(editor->writeDossier(target, error));
        EXPECT_EQ(error, message);
    }
    ASSERT_EQ(chmod(path.toRawUTF8(), 0644), 0);
    EXPECT_EQ(target.loadFileAsString(), "the previous dossier");
    EXPECT_EQ(folder.getNumberOfChildFiles(juce::File::findFilesAndDirectories | juce::File::ignoreHiddenFiles, "*"),
              1);
    EXPECT_EQ(folder.findChildFiles(juce::File::findFiles, false, ".*").size(), 0);
}

// The written dossier goes to the desktop's viewer as one argument: the
// framework handed its name to a shell, where "$(...)" and backquotes (a
// title proposes them) ran as commands, and ran a dossier written over a file
// that may be run instead of opening it.
TEST_F(ProjectExport, TheDossierIsOpenedByItsNameWithoutAShell) {
    // A viewer of the test's own, first in the PATH, that notes what it was given.
    const auto bin = folder.getChildFile("bin");
    ASSERT_TRUE(bin.createDirectory());
    const auto noted = folder.getChildFile("noted.txt");
    const auto viewer = bin.getChildFile("xdg-open");
    ASSERT_TRUE(viewer.replaceWithText(
        "#!/bin/sh\nprintf '%s' \"$1\" > \"$0.part\" && mv \"$0.part\" '" + noted.getFullPathName() + "'\n", false,
        false, "\n"));
    ASSERT_TRUE(viewer.setExecutePermission(true));
    const juce::String path = std::getenv("PATH") != nullptr ? std::getenv("PATH") : "";
    setenv("PATH", (bin.getFullPathName() + ":" + path).toRawUTF8(), 1);
    const auto ran = juce::File::getSpecialLocation(juce::File::userHomeDirectory).getChildFile("vantrel-ran");

    const struct {
        const char* name;
        bool executable;  // a file that may be run is there: the dossier keeps its permissions
    } cases[] = {{"Kit $(cd && touch vantrel-ran) `cd && touch vantrel-ran`.pdf", false}, {"kit.pdf", true}};
    for (const auto& c : cases) {
        const auto target = folder.getChildFile(c.name);
        if (c.executable) {
            ASSERT_TRUE(target.replaceWithText("#!/bin/sh\ncd && touch vantrel-ran\n", false, false, "\n"));
            ASSERT_TRUE(target.setExecutePermission(true));
        }
        noted.deleteFile();
        editor->dossierFileChosen(target);
        const auto deadline = juce::Time::getMillisecondCounter() + 30000;
        while (!noted.existsAsFile() && juce::Time::getMillisecondCounter() < deadline) juce::Thread::sleep(10);
        EXPECT_EQ(noted.loadFileAsString(), target.getFullPathName()) << c.name;
        EXPECT_TRUE(target.loadFileAsString().startsWith("%PDF-")) << c.name;
        EXPECT_FALSE(ran.exists()) << c.name;
        ran.deleteFile();
    }
    setenv("PATH", path.toRawUTF8(), 1);
}

// Every reason a write fails has its text in the catalogue, the folder or
// the system's error in it; in French, the very words of the processor's
// messages and the dossier tool's.
TEST_F(ProjectExport, EveryReasonAWriteFailsIsSaidInTheInterfacesLanguage) {
    using Problem = vntl::ReplaceFailure::Problem;
    for (int p = static_cast<int>(Problem::noName); p <= static_cast<int>(Problem::other); ++p) {
        const vntl::ReplaceFailure failure{static_cast<Problem>(p), "/home/écrits", ENOSPC};
        SCOPED_TRACE(vntl::frenchReason(failure));
        TextCatalog::instance().setLanguage("fr");
        EXPECT_EQ(VantrelEditor::reasonText(failure).toStdString(), vntl::frenchReason(failure));
        TextCatalog::instance().setLanguage("en");
        const auto english = VantrelEditor::reasonText(failure);
        EXPECT_FALSE(english.startsWithChar('[')) << "a text of its own";
        EXPECT_NE(english.toStdString(), vntl::frenchReason(failure));
    }
}

// The names a chooser proposes: the title without what a file name may not
// hold, else the schematic's name; beside the project when there is one.
TEST_F(ProjectExport, ChoosersProposeTheTitleOrTheSchematicName) {
    const auto projects = VantrelProcessor::projectsFolder();
    const auto name = juce::String::fromUTF8(processor.currentSchematic()->name.c_str());
    EXPECT_EQ(editor->proposedDossierFile(), projects.getChildFile(name + ".pdf"));
    EXPECT_EQ(editor->proposedProjectFile(), projects.getChildFile(name + ".vtproj"));

    // A title with nothing a file name can hold proposes the schematic's
    // name, never a hidden file with no name.
    for (const char* title : {"///", "?:*", " . "}) {
        processor.setTitleBlockField(0, title);
        EXPECT_EQ(editor->proposedDossierFile(), projects.getChildFile(name + ".pdf")) << title;
        EXPECT_EQ(editor->proposedProjectFile(), projects.getChildFile(name + ".vtproj")) << title;
    }

    processor.setTitleBlockField(0, "Basse/aigu: v2");
    EXPECT_EQ(editor->proposedDossierFile(), projects.getChildFile("Basseaigu v2.pdf"));

    editor->saveAsFileChosen(folder.getChildFile("studio"));
    EXPECT_EQ(editor->proposedDossierFile(), folder.getChildFile("Basseaigu v2.pdf"));
    EXPECT_EQ(editor->proposedProjectFile(), folder.getChildFile("studio.vtproj"));
}

// A long title in a script of several bytes a character proposes a name the
// file system takes: cut between whole characters to its limit in bytes.
// Before, 120 Japanese characters (the most a title is typed with) proposed
// 360 bytes, and saving under the name proposed failed.
TEST_F(ProjectExport, AProposedNameFitsTheFileSystemInEveryScript) {
    const auto nameMax = static_cast<int>(pathconf(folder.getFullPathName().toRawUTF8(), _PC_NAME_MAX));
    ASSERT_GT(nameMax, 0);
    const std::pair<const char*, int> titles[] = {
        {"\xe6\x97\xa5\xe6\x9c\xac", 60},  // Japanese, 3 bytes a character: 120 characters
        {"\xce\x95\xce\xbb", 70},          // Greek, 2 bytes: 140 characters
        {"\xf0\x9f\x8e\x9b", 120},         // beyond U+FFFF, 4 bytes
        {"e\xcc\x81", 60},                 // a letter and its combining accent
        {"ab", 60},                        // ASCII: the framework's own 128 characters
    };
    for (const auto& [piece, repeats] : titles) {
        const auto title = juce::String::repeatedString(juce::String::fromUTF8(piece), repeats);
        SCOPED_TRACE(title.substring(0, 4));
        processor.setTitleBlockField(0, title.toStdString());
        for (const char* extension : {".vtproj", ".pdf"}) {
            const auto name = editor->proposedFileName(extension);
            EXPECT_LE(static_cast<int>(name.getNumBytesAsUTF8()), nameMax) << name;
            EXPECT_TRUE(name.endsWith(extension));
            const auto stem = name.dropLastCharacters(static_cast<int>(std::strlen(extension)));
            EXPECT_TRUE(stem.isNotEmpty() && title.startsWith(stem)) << name;
        }
        juce::String error;
        const auto file = folder.getChildFile(editor->proposedFileName(".vtproj"));
        EXPECT_TRUE(processor.saveProjectFile(file, error)) << error;
        EXPECT_TRUE(file.existsAsFile());
    }
}

// Saved under a name with another extension, the project takes its own;
// once saved, the plain save writes there at once.
TEST_F(ProjectExport, SavedProjectsOpenAsTheSameSessionInAnotherInstance) {
    const int wire = processor.currentSchematic()->wireIndex("w-mid");
    editor->schematicView.onWireClicked(wire);
    processor.setTitleBlockField(0, "Kit du studio");
    editor->storedView.onAdd();
    editor->saveAsFileChosen(folder.getChildFile("kit.txt"));
    const auto file = folder.getChildFile("kit.vtproj");
    ASSERT_TRUE(file.existsAsFile());
    EXPECT_FALSE(folder.getChildFile("kit.txt").exists());
    EXPECT_EQ(processor.currentProjectPath(), file.getFullPathName());

    processor.setParameterPlain("gain", -6.0f);
    editor->saveProject(false);

    VantrelProcessor second;
    second.selectSchematic("brique-cloche");  // opening switches back to the project's schematic
    VantrelEditor other(second);
    other.projectFileChosen(file);
    EXPECT_EQ(second.currentSchematic()->id, processor.currentSchematic()->id);
    EXPECT_TRUE(vntl::sameEdits(second.copySetup(), processor.copySetup()));
    EXPECT_EQ(second.currentTitleBlock().title, "Kit du studio");
    EXPECT_EQ(second.storedSettings.size(), 1u);
    EXPECT_EQ(second.parameters.getRawParameterValue("gain")->load(), -6.0f);
    EXPECT_EQ(second.currentProjectPath(), file.getFullPathName());
    EXPECT_TRUE(other.schematicView.canUndo);  // one undo step for the whole opening
    second.undo();
    EXPECT_FALSE(vntl::sameEdits(second.copySetup(), processor.copySetup()));

    // The project's title block comes in over the one the session holds;
    // the session's details fill only what the project leaves empty.
    second.setTitleBlockField(0, "Mon titre");
    second.setTitleBlockField(2, "Ada");
    second.setTitleBlockField(5, "C");
    other.projectFileChosen(file);
    const auto block = second.currentTitleBlock();
    EXPECT_EQ(block.title, "Kit du studio");
    EXPECT_EQ(block.revision, "A");
    EXPECT_EQ(block.author, "Ada");
}

// A project that is UTF-8 but for a stray byte (a copy gone wrong) opens
// with its texts as written, the stray byte shown as U+FFFD, as the dossier
// tool reads it. Before, every accent became "Ã©".
TEST_F(ProjectExport, AProjectWithAStrayByteKeepsItsAccents) {
    processor.setTitleBlockField(0, "Kit du caf\xC3\xA9");
    processor.setTitleBlockField(1,
                                 "\xC3\xA9t\xC3\xA9 \xC3\xA0 Montr\xC3\xA9"
                                 "al");
    const auto file = folder.getChildFile("stray.vtproj");
    juce::String error;
    ASSERT_TRUE(processor.saveProjectFile(file, error)) << error;
    juce::MemoryBlock bytes;
    ASSERT_TRUE(file.loadFileAsData(bytes));
    std::string text(static_cast<const char*>(bytes.getData()), bytes.getSize());
    const auto at = text.find("caf\xC3\xA9");
    ASSERT_NE(at, std::string::npos);
    text.insert(at + 5, "\x80");
    ASSERT_TRUE(file.replaceWithData(text.data(), text.size()));

    VantrelProcessor second;
    VantrelEditor other(second);
    other.projectFileChosen(file);
    EXPECT_EQ(second.currentTitleBlock().title, "Kit du caf\xC3\xA9\xEF\xBF\xBD");
    EXPECT_EQ(second.currentTitleBlock().description,
              "\xC3\xA9t\xC3\xA9 \xC3\xA0 Montr\xC3\xA9"
              "al");
    EXPECT_NE(vntl::decodedFileText(text.data(), text.size()).find("Kit du caf\xC3\xA9\xEF\xBF\xBD"), std::string::npos)
        << "as the tool reads it";
}

}  // namespace
