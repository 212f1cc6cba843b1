// The processor's fixed answers, buses, construction and audio path.

#include "plugin/VantrelProcessor.h"

#include "text/TextCatalog.h"
#include "ui/settings/Prefs.h"

#include <gtest/gtest.h>

namespace {

using Layout = juce::AudioProcessor::BusesLayout;

// Holds exactly one input and one output bus, the shape both isBusesLayoutSupported and
// setBusesLayout are given in these tests.
Layout layout(const juce::AudioChannelSet& in, const juce::AudioChannelSet& out) {
    Layout l;
    l.inputBuses.add(in);
    l.outputBuses.add(out);
    return l;
}

TEST(Processor, FixedAnswersToTheHost) {
    VantrelProcessor processor;
    EXPECT_EQ(processor.getName(), "Vantrel");
    EXPECT_EQ(processor.getNumPrograms(), 1);
    EXPECT_EQ(processor.getProgramName(0), "Default");  // a nameless only program fails validation
    EXPECT_DOUBLE_EQ(processor.getTailLengthSeconds(), 0.5);
    EXPECT_FALSE(processor.acceptsMidi());
    EXPECT_FALSE(processor.producesMidi());
    EXPECT_EQ(processor.getBus(true, 0)->getName(), "Input");
    EXPECT_EQ(processor.getBus(false, 0)->getName(), "Output");
    // Compares pointers: the host must be handed the very parameter registered under "bypass", so
    // that its own bypass control moves the same value.
    EXPECT_EQ(processor.getBypassParameter(), processor.parameters.getParameter("bypass"));

    const auto mono = juce::AudioChannelSet::mono();
    const auto stereo = juce::AudioChannelSet::stereo();
    EXPECT_TRUE(processor.isBusesLayoutSupported(layout(stereo, stereo)));
    EXPECT_TRUE(processor.isBusesLayoutSupported(layout(mono, mono)));
    // The two mixed pairs show that input and output must have the same channel count; 5.1 on both
    // sides shows that matching alone is not enough.
    EXPECT_FALSE(processor.isBusesLayoutSupported(layout(mono, stereo)));
    EXPECT_FALSE(processor.isBusesLayoutSupported(layout(stereo, mono)));
    EXPECT_FALSE(processor.isBusesLayoutSupported(
        layout(juce::AudioChannelSet::create5point1(), juce::AudioChannelSet::create5point1())));
}

TEST(Processor, FreshInstanceStartsOnTheKitWithItsFirstModelBuilt) {
    VantrelProcessor processor;
    EXPECT_EQ(processor.currentSchematic()->id, "vantrel-kit");
    EXPECT_EQ(processor.library.size(), 7u);
    EXPECT_EQ(processor.currentMemory, 0);
    EXPECT_EQ(processor.sessions.current, "vantrel-kit");
    // Seven schematics are in the library, but only the one in use has a session yet.
    EXPECT_EQ(processor.sessions.sessions.size(), 1u);
    EXPECT_TRUE(processor.histories.empty());
    EXPECT_TRUE(processor.storedSettings.empty());
    EXPECT_EQ(processor.seriesChoice, vntl::SeriesChoice{});
    EXPECT_EQ(processor.editGeneration.load(), 0);
    // Both counters stand at 0 and nothing waits: the first model is built during construction
    // without being counted as an edit.
    EXPECT_EQ(processor.appliedGeneration.load(), 0);
    EXPECT_FALSE(processor.needsRebuild());
}

TEST(Processor, TakesItsLanguageAndSeriesFromTheUserSettings) {
    ui::Prefs prefs;
    prefs.language = "en";
    prefs.resistors = 48;
    prefs.capacitors = 6;
    prefs.inductors = 12;
    // The settings must be on disk before the processor is constructed, since nothing after that
    // tells it to read them.
    ASSERT_TRUE(prefs.save());
    {
        VantrelProcessor processor;
        EXPECT_EQ(processor.seriesChoice.resistors, vntl::PreferredSeries::E48);
        EXPECT_EQ(processor.seriesChoice.capacitors, vntl::PreferredSeries::E6);
        EXPECT_EQ(processor.seriesChoice.inductors, vntl::PreferredSeries::E12);
        // No line above sets a potentiometer series, and Usual is what the processor then holds.
        EXPECT_EQ(processor.seriesChoice.potentiometers, vntl::PreferredSeries::Usual);
        EXPECT_EQ(processor.parameters.getParameter("knob6")->getName(100), "Knob 6 (unused)");
        EXPECT_EQ(processor.parameters.getParameter("gain")->getName(100), "Output gain");
    }
    // The settings file and the catalog's language outlive the processor, so both are put back for
    // the tests that follow in the same process.
    ui::Prefs::filePath().deleteFile();
    TextCatalog::instance().setLanguage("fr");
}

TEST(Processor, MetersPeaksAndClipping) {
    VantrelProcessor processor;
    processor.prepareToPlay(48000.0, 256);
    juce::MidiBuffer midi;
    // Bypassed, once its crossfade is over, the output is the input delayed,
    // so the level is known.
    processor.parameters.getParameter("bypass")->setValueNotifyingHost(1.0f);
    juce::AudioBuffer<float> silence(2, 256);
    // 20 blocks of 256 samples make 5120, about 107 ms at 48 kHz, time enough for the crossfade to
    // end.
    for (int i = 0; i < 20; ++i) {
        // processBlock writes its output into the same buffer, so it is emptied again before each
        // pass.
        silence.clear();
        processor.processBlock(silence, midi);
    }
    // The louder block comes first: a meter keeping just the latest block would end at 0.25
    // instead of 0.5.
    for (const float level : {0.5f, 0.25f}) {
        juce::AudioBuffer<float> buffer(2, 256);
        buffer.clear();
        for (int n = 0; n < 256; ++n) buffer.setSample(0, n, level);
        processor.processBlock(buffer, midi);
    }
    EXPECT_FLOAT_EQ(processor.peakLevels[0].load(), 0.5f) << "never lowered before the editor reads it";
    EXPECT_FALSE(processor.clipped.load());

    juce::AudioBuffer<float> loud(2, 256);
    for (int n = 0; n < 256; ++n) loud.setSample(1, n, 1.0f);
    processor.processBlock(loud, midi);
    // The bypass delay can hold back full-scale samples from the first call; a second call brings
    // them out.
    processor.processBlock(loud, midi);
    EXPECT_TRUE(processor.clipped.load());
}

TEST(Processor, MonoOutputLeavesTheSecondBufferChannelAsItCame) {
    VantrelProcessor processor;
    // The layout is set before prepareToPlay, and the test stops here if it is refused, as in
    // stereo the second channel would be real output.
    ASSERT_TRUE(processor.setBusesLayout(layout(juce::AudioChannelSet::mono(), juce::AudioChannelSet::mono())));
    processor.prepareToPlay(48000.0, 64);
    juce::AudioBuffer<float> buffer(2, 64);
    for (int n = 0; n < 64; ++n) buffer.setSample(1, n, 0.125f);
    juce::MidiBuffer midi;
    processor.processBlock(buffer, midi);
    // 0.125 is exact in binary, so plain equality will do; the assertion stops at the first
    // changed sample instead of reporting up to 64.
    for (int n = 0; n < 64; ++n) ASSERT_EQ(buffer.getSample(1, n), 0.125f);
}

}  // namespace
