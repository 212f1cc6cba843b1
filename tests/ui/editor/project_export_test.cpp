#include "engine/model/edit_operations.h"
#include "tests/support/file_size_limit.h"
#include "tests/ui/editor/editor_fixture.h"
#include "text/DossierTexts.h"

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
    EXPECT_EQ(folder.getNumberOfChildFiles(juce::File::findFilesAndDirectories | juce::File::ignoreHiddenFiles, "*"),
              1);
    EXPECT_EQ(folder.findChildFiles(juce::File::findFiles, false, ".*").size(), 0);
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

// A title as long as the title block takes, in letters of several bytes,
// proposes a name the file system holds (255 bytes): its first letters,
// whole. The 120 Japanese letters were proposed as a name of 367 bytes,
// which no save could write.
TEST_F(ProjectExport, ALongTitleInAnyScriptProposesANameThatCanBeWritten) {
    const char* letters[] = {"a", "\xc3\xa9", "\xe6\x97\xa5", "\xf0\x9f\x8e\xb8"};  // 1 to 4 bytes
    for (const char* letter : letters) {
        const auto title = juce::String::repeatedString(juce::String::fromUTF8(letter), 120);
        processor.setTitleBlockField(0, title.toStdString());
        for (const auto& proposed : {editor->proposedDossierFile(), editor->proposedProjectFile()}) {
            const auto name = proposed.getFileName();
            SCOPED_TRACE(name.toStdString());
            EXPECT_LE(name.getNumBytesAsUTF8(), 255u);
            EXPECT_TRUE(title.startsWith(proposed.getFileNameWithoutExtension()));
            EXPECT_GE(proposed.getFileNameWithoutExtension().length(), 60);
            const auto file = folder.getChildFile(name);
            EXPECT_TRUE(juce::FileOutputStream(file).openedOk());
            file.deleteFile();
        }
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

}  // namespace
