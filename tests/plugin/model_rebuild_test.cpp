// Model rebuilds: which Setup the network is compiled from while an audition
// is in force.

#include "plugin/VantrelProcessor.h"

#include "engine/model/schematic_translation.h"

#include <gtest/gtest.h>

namespace {

// What the editor does when the interface language changes: the library and
// the current schematic are replaced by their translated copies.
void translateLibrary(VantrelProcessor& processor, const std::string& language) {
    const juce::ScopedLock held(processor.lock);
    SchematicLibrary translated;
    for (const auto& s : processor.originalLibrary)
        translated.push_back(std::make_shared<const vntl::Schematic>(vntl::localiseSchematic(*s, language)));
    for (const auto& s : translated)
        if (s->id == processor.schematic->id) processor.schematic = s;
    processor.library = translated;
    processor.libraryLanguage = juce::String(language);
}

TEST(ModelRebuild, AnAuditionIsHeardAcrossALanguageChange) {
    VantrelProcessor processor;
    processor.selectSchematic("brique-cloche");
    auto audition = processor.copySetup();
    audition.source = 9000;
    processor.setAuditionSetup(audition);
    ASSERT_EQ(processor.appliedSetup.source, 9000.0);

    const auto before = processor.currentSchematic();
    translateLibrary(processor, "en");
    ASSERT_NE(processor.currentSchematic(), before) << "a new schematic object";
    processor.rebuildModel();
    EXPECT_EQ(processor.appliedSetup.source, 9000.0);

    processor.clearAuditionSetup();
    EXPECT_EQ(processor.appliedSetup.source, 0.0);
}

TEST(ModelRebuild, AnAuditionMadeForAnotherSchematicIsIgnored) {
    VantrelProcessor processor;  // on the kit
    const auto bell = processor.findBuiltinSchematic("brique-cloche");
    ASSERT_NE(bell->components.size(), processor.currentSchematic()->components.size());
    auto audition = vntl::defaultSetup(*bell);
    audition.source = 9000;
    processor.setAuditionSetup(audition);
    EXPECT_EQ(processor.appliedSetup.source, 0.0);
    EXPECT_EQ(processor.appliedSetup.values.size(), processor.currentSchematic()->components.size());
    EXPECT_TRUE(processor.auditionActive) << "ignored, but set until cleared";
}

}  // namespace
