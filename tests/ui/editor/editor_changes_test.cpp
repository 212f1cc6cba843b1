// What is heard while the user changes the circuit in the editor: whatever
// the editor sets first, the gain or the circuit, the old circuit fades out at
// its own gain and the new one comes in at its own.

#include "engine/simulation/frequency_response.h"
#include "plugin/Edits.h"
#include "tests/ui/editor/editor_fixture.h"
#include "ui/editor/MainMenu.h"

#include <algorithm>
#include <cmath>
#include <functional>

namespace {

constexpr double rate = 48000.0;
constexpr int block = 256;
constexpr int blocksPerTick = 6;  // the processor's 33 ms timer, in blocks
constexpr int blocksPerHalf = 94;  // half a second before and after the change
constexpr int steadyBlocks = 18;   // the last 100 ms of each half

class EditorChanges : public EditorFixture, private juce::AudioProcessorValueTreeState::Listener {
protected:
    // Blocks of a 440 Hz sine at -12 dBFS, the timer ticking as it would;
    // answers the peak of each block in dBFS.
    std::vector<double> play(int blocks) {
        std::vector<double> peaks;
        for (int b = 0; b < blocks; ++b) {
            peaks.push_back(playBlock());
            if (++played % blocksPerTick == 0) processor.timerCallback();
        }
        return peaks;
    }

    double playBlock() {
        juce::AudioBuffer<float> buffer(2, block);
        for (int n = 0; n < block; ++n, ++phase) {
            const auto x = static_cast<float>(0.2512 * std::sin(2.0 * juce::MathConstants<double>::pi * 440.0 *
                                                                  static_cast<double>(phase) / rate));
            buffer.setSample(0, n, x);
            buffer.setSample(1, n, x);
        }
        juce::MidiBuffer midi;
        processor.processBlock(buffer, midi);
        return 20.0 * std::log10(std::max(buffer.getMagnitude(0, 0, block), 1e-9f));
    }

    // The change as the user makes it, with a block of audio after each value
    // it sets: the audio thread runs between the editor's calls in a host.
    double overLouderSteadyLevel(const std::function<void()>& change) {
        processor.prepareToPlay(rate, block);
        const auto before = play(blocksPerHalf);
        for (const auto* id : ids) processor.parameters.addParameterListener(id, this);
        change();
        for (const auto* id : ids) processor.parameters.removeParameterListener(id, this);
        const auto after = play(blocksPerHalf);
        const double steadyBefore = *std::max_element(before.end() - steadyBlocks, before.end());
        const double steadyAfter = *std::max_element(after.end() - steadyBlocks, after.end());
        double during = *std::max_element(after.begin(), after.end());
        for (double peak : racing) during = std::max(during, peak);
        EXPECT_GT(steadyAfter, -40.0) << "the new circuit is heard";
        return during - std::max(steadyBefore, steadyAfter);
    }

    // The gain making up for the circuit's loss at 440 Hz.
    float madeUpGain() {
        const auto s = processor.currentSchematic();
        return static_cast<float>(-vntl::responseCurve(*s, processor.currentSetup(), {440.0}).magnitudeDb.at(0));
    }

private:
    // Once the parameter's new value is live.
    void parameterChanged(const juce::String&, float) override { racing.push_back(playBlock()); }

    static constexpr const char* ids[] = {"knob1",   "knob2",   "knob3",   "knob4",   "knob5", "knob6", "switch1",
                                          "switch2", "switch3", "switch4", "switch5", "gain",  "bypass"};

    std::vector<double> racing;
    long phase = 0;
    int played = 0;
};

// The schematic menu: the new schematic's memory, then its own gain.
TEST_F(EditorChanges, SchematicMenu) {
    processor.selectSchematic("brique-passe-bas");
    EXPECT_LE(overLouderSteadyLevel([&] { editor->topBar.schematicMenuChosen(1); }), 1.0);
    EXPECT_EQ(processor.currentSchematic()->id, "vantrel-kit");
}

// Memory B holds the same block on a heavier load, made up by its gain.
TEST_F(EditorChanges, MemorySelection) {
    processor.selectSchematic("brique-passe-bas");
    processor.setParameterPlain("gain", madeUpGain());
    processor.selectMemory(1);
    processor.setSourceLoad(0.0, 650.0);
    const float lossy = madeUpGain();
    processor.setParameterPlain("gain", lossy);
    processor.selectMemory(0);
    EXPECT_GT(lossy - processor.parameterValues[11]->load(), 10.0f);
    for (const int memory : {1, 0}) {
        SCOPED_TRACE(memory);
        EXPECT_LE(overLouderSteadyLevel([&] { processor.selectMemory(memory); }), 1.0);
    }
}

// A snapshot on other switch positions with its own gain: the switches are
// built at the next timer tick, and the gain waits for them.
TEST_F(EditorChanges, SnapshotRecall) {
    processor.setParameterPlain("switch3", 6.0f);
    processor.setParameterPlain("knob4", 1.0f);
    processor.setParameterPlain("gain", 0.0f);
    editor->snapshotAdded();
    processor.setParameterPlain("switch3", 1.0f);
    processor.setParameterPlain("knob4", 0.0f);
    processor.setParameterPlain("gain", madeUpGain());
    processor.timerCallback();
    EXPECT_LE(overLouderSteadyLevel([&] { editor->storedView.onRecall(0); }), 1.0);
}

// Back to the described circuit from a much lossier one made up by its gain:
// the gain stays, the circuit changes.
TEST_F(EditorChanges, RestoringTheOriginalCircuit) {
    processor.setSourceLoad(0.0, 2000.0);
    processor.setParameterPlain("gain", madeUpGain() - 6.0f);
    EXPECT_LE(overLouderSteadyLevel([&] { editor->mainMenuChosen(ui::menuResetCircuit); }), 1.0);
}

// A project of the low-pass block on a heavier load opened over the kit.
TEST_F(EditorChanges, ProjectOpening) {
    processor.selectSchematic("brique-passe-bas");
    processor.setSourceLoad(0.0, 650.0);
    processor.setParameterPlain("gain", madeUpGain());
    const auto file = juce::File::getSpecialLocation(juce::File::tempDirectory).getChildFile("changes.vtproj");
    juce::String error;
    ASSERT_TRUE(processor.saveProjectFile(file, error)) << error;
    processor.selectSchematic("vantrel-kit");
    EXPECT_LE(overLouderSteadyLevel([&] { editor->projectFileChosen(file); }), 1.0);
    EXPECT_EQ(processor.currentSchematic()->id, "brique-passe-bas");
    file.deleteFile();
}

}  // namespace
