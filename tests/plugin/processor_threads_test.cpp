// The processor under concurrent use, as a host drives it: the message thread
// runs the timer, the audio thread processes, a host thread saves and
// restores state and automates parameters. Meant for ThreadSanitizer too.

#include "plugin/VantrelProcessor.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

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

// An offline render whose host pauses between blocks, while the message
// thread's timer ticks as often as it can: the render is the one made
// without a timer. A switch, or the follower of a linked pair alone, comes
// after a block, as a host's change due after it does, and a knob and the
// gain with the next block's start. The timer builds the switch's circuit in
// a pause, with what stands then; the next block builds it again with what
// it brings. The follower's leader follows where the block starts, not at a
// tick.
TEST(ProcessorThreads, AnOfflineRenderIsTheSameWhateverTheTimerDoesInPauses) {
    auto renderOffline = [](bool pausesAndTimer) {
        VantrelProcessor processor;
        processor.setNonRealtime(true);
        processor.prepareToPlay(48000.0, 256);
        std::vector<float> rendered;
        std::atomic<bool> stop{false};
        std::thread audio([&] {
            juce::Random random(11);
            juce::AudioBuffer<float> buffer(2, 256);
            juce::MidiBuffer midi;
            for (int b = 0; b < 200; ++b) {
                const int samples = 37 + random.nextInt(220);
                buffer.setSize(2, samples, false, false, true);
                for (int ch = 0; ch < 2; ++ch)
                    for (int n = 0; n < samples; ++n) buffer.setSample(ch, n, random.nextFloat() - 0.5f);
                processor.processBlock(buffer, midi);
                for (int ch = 0; ch < 2; ++ch)
                    rendered.insert(rendered.end(), buffer.getReadPointer(ch), buffer.getReadPointer(ch) + samples);
                if (b % 4 == 1) processor.setParameterPlain("switch3", static_cast<float>(1 + random.nextInt(6)));
                // The follower of a linked pair, alone: its leader follows.
                if (b % 4 == 3) processor.setParameterPlain("switch2", static_cast<float>(1 + random.nextInt(12)));
                if (pausesAndTimer && b % 2 == 1) std::this_thread::sleep_for(std::chrono::milliseconds(3));
                processor.setParameterPlain("knob1", random.nextFloat());
                processor.setParameterPlain("gain", static_cast<float>(random.nextInt(24) - 12));
            }
            stop.store(true);
        });
        // This thread is the message thread.
        while (pausesAndTimer && !stop.load()) processor.timerCallback();
        audio.join();
        return rendered;
    };
    const auto straight = renderOffline(false);
    const auto paused = renderOffline(true);
    ASSERT_EQ(paused.size(), straight.size());
    int differing = 0;
    for (size_t i = 0; i < straight.size(); ++i) differing += paused[i] != straight[i] ? 1 : 0;
    EXPECT_EQ(differing, 0);
}

}  // namespace
