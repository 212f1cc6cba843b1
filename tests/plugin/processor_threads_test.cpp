// The processor under concurrent use, as a host drives it: the message thread
// runs the timer, the audio thread processes, a host thread saves and
// restores state and automates parameters. Meant for ThreadSanitizer too.

#include "plugin/VantrelProcessor.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace {

juce::MemoryBlock stateOf(VantrelProcessor& p) {
    juce::MemoryBlock block;
    p.getStateInformation(block);
    return block;
}

TEST(ProcessorThreads, HostTimerAndAudioAtOnce) {
    VantrelProcessor processor;
    processor.prepareToPlay(48000.0, 128);
    const auto kitState = stateOf(processor);
    processor.selectSchematic("brique-cloche");
    const auto bellState = stateOf(processor);

    std::atomic<bool> stop{false};
    std::atomic<int> inconsistent{0};
    std::thread audio([&] {
        juce::AudioBuffer<float> buffer(2, 128);
        juce::MidiBuffer midi;
        juce::Random random(3);
        while (!stop.load()) {
            for (int ch = 0; ch < 2; ++ch)
                for (int n = 0; n < 128; ++n) buffer.setSample(ch, n, random.nextFloat() - 0.5f);
            processor.processBlock(buffer, midi);
        }
    });
    std::thread host([&] {
        for (int i = 0; i < 40 && !stop.load(); ++i) {
            const auto& state = i % 2 ? kitState : bellState;
            processor.setStateInformation(state.getData(), static_cast<int>(state.getSize()));
            const auto saved = stateOf(processor);
            processor.setParameterPlain("switch3", static_cast<float>(1 + i % 6));
            processor.setParameterPlain("knob1", static_cast<float>(i % 10) / 10.0f);
            ASSERT_GT(saved.getSize(), 0u);
        }
    });
    std::thread checker([&] {
        // Nobody may ever see one schematic with another schematic's Setup.
        while (!stop.load()) {
            const juce::ScopedLock held(processor.lock);
            if (processor.setup.values.size() != processor.schematic->components.size()) ++inconsistent;
        }
    });

    // This thread is the message thread: let the 33 ms timer run meanwhile.
    juce::MessageManager::getInstance()->runDispatchLoopUntil(1500);
    host.join();
    stop.store(true);
    audio.join();
    checker.join();
    EXPECT_EQ(inconsistent.load(), 0);
}

TEST(ProcessorThreads, OverlappingRebuildsNeverLeaveAnOlderNetworkInCharge) {
    VantrelProcessor processor;
    processor.prepareToPlay(48000.0, 128);
    std::atomic<bool> stop{false};
    // Offline rendering rebuilds on the audio thread while the message thread
    // keeps changing the circuit.
    std::thread offline([&] {
        while (!stop.load()) processor.rebuildModel();
    });
    // After each rebuild here, a network built from an older state may never
    // be in charge while the counters say the newest edit is applied.
    int stale = 0;
    for (int i = 0; i < 1000; ++i) {
        processor.setParameterPlain("switch3", static_cast<float>(1 + i % 6));
        ++processor.editGeneration;
        processor.rebuildModel();
        if (processor.needsRebuild()) continue;
        const auto s = processor.currentSchematic();
        if (processor.engine.modelSwitchPositions()[2] !=
            vntl::effectiveSwitchPosition(*s, processor.currentSetup(), 2))
            ++stale;
    }
    stop.store(true);
    offline.join();
    EXPECT_EQ(stale, 0);
}

}  // namespace
