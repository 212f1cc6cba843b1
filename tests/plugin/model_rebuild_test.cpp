// Model rebuilds: which Setup the network is compiled from while an audition
// is in force.

#include "plugin/Edits.h"

#include "engine/model/schematic_translation.h"
#include "tests/engine/dsp/filter_engine_access.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <utility>
#include <vector>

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

// Edits that leave the circuit as it is start no model: nothing is published,
// the generations stay together, and the host's knob and gain automation
// reaches the engine at once. Before, each advanced the generation: the same
// circuit was compiled and crossfaded again, and knobs and gain were held
// until the timer's next tick (for ever without one).
TEST(ModelRebuild, EditsThatLeaveTheCircuitStartNoModel) {
    using Step = std::function<void(VantrelProcessor&)>;
    const Step nothing = [](VantrelProcessor&) {};
    const Step addSnapshot = [](VantrelProcessor& p) {
        int index = -1;
        ASSERT_TRUE(p.applyStoredSettingsEdit(edits::appendStoredEdit(vntl::StoredSetting{}, index)));
    };
    const Step copyAToB = [](VantrelProcessor& p) { p.copyMemory(0, 1); };
    struct Case {
        const char* name;
        Step before;  // built and heard before the edit
        Step edit;
    };
    const Case cases[] = {
        {"a snapshot added", nothing, addSnapshot},
        {"a snapshot renamed", addSnapshot,
         [](VantrelProcessor& p) { ASSERT_TRUE(p.applyStoredSettingsEdit(edits::renameStoredEdit(0, "doux"))); }},
        {"a snapshot deleted", addSnapshot,
         [](VantrelProcessor& p) { ASSERT_TRUE(p.applyStoredSettingsEdit(edits::deleteStoredEdit(0))); }},
        {"a snapshot edit undone", addSnapshot, [](VantrelProcessor& p) { ASSERT_TRUE(p.undo()); }},
        {"a snapshot edit redone",
         [&](VantrelProcessor& p) {
             addSnapshot(p);
             p.undo();
         },
         [](VantrelProcessor& p) { ASSERT_TRUE(p.redo()); }},
        {"a memory copied onto the other", nothing, copyAToB},
        {"a memory copied onto the one in use, equal",
         [&](VantrelProcessor& p) {
             copyAToB(p);
             p.selectMemory(1);
         },
         copyAToB},
        {"the other memory, the same circuit with other knobs, chosen",
         [&](VantrelProcessor& p) {
             copyAToB(p);
             p.setParameterPlain("knob2", 0.2f);
         },
         [](VantrelProcessor& p) { p.selectMemory(1); }},
        {"another series out of series mode", nothing,
         [](VantrelProcessor& p) {
             vntl::SeriesChoice e96;
             e96.resistors = vntl::PreferredSeries::E96;
             p.setSeriesChoice(e96);
         }},
        {"another series for a kind the schematic lacks, in series mode",
         [](VantrelProcessor& p) {
             p.selectSchematic("brique-passe-bas");  // resistors and capacitors only
             ASSERT_TRUE(p.applySetupEdit(edits::seriesModeEdit(true)));
         },
         [](VantrelProcessor& p) {
             vntl::SeriesChoice inductors;
             inductors.inductors = vntl::PreferredSeries::E12;
             p.setSeriesChoice(inductors);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        VantrelProcessor processor;
        vntl::FilterEngineInspector inspect{processor.engine};
        processor.prepareToPlay(48000.0, 512);
        c.before(processor);
        juce::AudioBuffer<float> block(2, 512);
        juce::MidiBuffer midi;
        block.clear();
        processor.processBlock(block, midi);
        ASSERT_FALSE(inspect.hasPending());
        const int generation = processor.editGeneration.load();
        ASSERT_EQ(processor.appliedGeneration.load(), generation);

        c.edit(processor);
        EXPECT_EQ(processor.editGeneration.load(), generation);
        EXPECT_EQ(processor.appliedGeneration.load(), generation);
        EXPECT_FALSE(inspect.hasPending()) << "nothing published";
        EXPECT_FALSE(processor.needsRebuild());
        processor.setParameterPlain("knob1", 0.9f);
        processor.setParameterPlain("gain", 3.0f);
        processor.publishParameters();
        EXPECT_NEAR(processor.engine.knobTarget[0].load(), 0.9, 1e-6) << "the knob reaches the circuit playing";
        EXPECT_NEAR(processor.engine.gainDb.load(), 3.0, 1e-6);
    }
}

}  // namespace

// Offline, while blocks come, the timer leaves a due model to the audio
// thread, which builds it at its group start; once blocks stop, as when a
// host leaves offline mode on after its render, the timer builds it again,
// so that a switch moved then is heard and drawn.
TEST(ModelRebuild, OfflineTheTimerBuildsOnlyOnceBlocksStop) {
    VantrelProcessor processor;
    processor.setNonRealtime(true);
    const auto published = [&] { return processor.engine.modelSwitchPositions()[2]; };
    const int before = published();
    processor.setParameterPlain("switch3", static_cast<float>(before == 1 ? 2 : 1));

    for (int tick = 0; tick < 60; ++tick) {
        processor.processedBlocks.fetch_add(1);  // a block between ticks: rendering
        processor.timerCallback();
    }
    EXPECT_EQ(published(), before) << "built by the timer while blocks came";

    for (int tick = 0; tick < 60 && published() == before; ++tick) processor.timerCallback();
    EXPECT_NE(published(), before) << "not built once blocks stopped";
}

namespace {

// The host's changes due at one group start, as the framework sets them
// between blocks.
using Changes = std::vector<std::pair<const char*, float>>;

// An offline render of noise: a block ending 8 samples before a group
// start, `withSwitch` applied after it (as a host's changes due after a
// block come once it is through), `ticks` of the timer with no block (the
// host's pause), then the next block, cut at that group start where
// `nextBlock` comes.
std::vector<float> renderWithPause(const Changes& withSwitch, int ticks, const Changes& nextBlock) {
    VantrelProcessor processor;
    processor.setNonRealtime(true);
    processor.prepareToPlay(48000.0, 4096);
    juce::Random random(7);
    std::vector<float> rendered;
    juce::MidiBuffer midi;
    auto play = [&](int samples) {
        juce::AudioBuffer<float> block(2, samples);
        for (int ch = 0; ch < 2; ++ch)
            for (int n = 0; n < samples; ++n) block.setSample(ch, n, random.nextFloat() - 0.5f);
        processor.processBlock(block, midi);
        for (int ch = 0; ch < 2; ++ch)
            rendered.insert(rendered.end(), block.getReadPointer(ch), block.getReadPointer(ch) + samples);
    };
    play(3000);
    for (const auto& [id, plain] : withSwitch) processor.setParameterPlain(id, plain);
    for (int tick = 0; tick < ticks; ++tick) processor.timerCallback();
    play(8);
    for (const auto& [id, plain] : nextBlock) processor.setParameterPlain(id, plain);
    play(2000);
    return rendered;
}

int differing(const std::vector<float>& a, const std::vector<float>& b) {
    int n = 0;
    for (size_t i = 0; i < std::min(a.size(), b.size()); ++i) n += a[i] != b[i] ? 1 : 0;
    return n;
}

}  // namespace

// Offline, the host may pause between blocks as long as it likes (a slow
// disk, a heavy plug-in later in its chain, a debugger): its render is the
// same. The timer builds a due circuit after a second without blocks, with
// the knobs and gain of the pause, and the next block builds it again with
// those it brings to the group start where the circuit is heard. Before,
// the timer's circuit came in with BOOST grave (or the gain and ATTEN
// grave) where they stood before their change, and glided to it.
TEST(ModelRebuild, OfflineARenderIsTheSameWhateverThePauses) {
    struct Case {
        const char* name;
        Changes withSwitch, nextBlock;
    };
    const Case cases[] = {
        {"BOOST grave fully up with a switch", {{"switch3", 5.0f}}, {{"knob1", 1.0f}}},
        {"the gain and ATTEN grave with a switch", {{"switch3", 5.0f}}, {{"gain", -9.0f}, {"knob2", 0.9f}}},
        {"a switch and the gain before the pause, a knob after",
         {{"switch4", 1.0f}, {"gain", 6.0f}},
         {{"knob5", 0.1f}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto straight = renderWithPause(c.withSwitch, 0, c.nextBlock);
        ASSERT_GT(differing(straight, renderWithPause(c.withSwitch, 0, {})), 0) << "the next block's change is heard";
        for (const int ticks : {45, 200}) {  // 1.5 s, several seconds
            SCOPED_TRACE(ticks);
            const auto paused = renderWithPause(c.withSwitch, ticks, c.nextBlock);
            ASSERT_EQ(paused.size(), straight.size());
            EXPECT_EQ(differing(paused, straight), 0);
        }
    }
}
