#include "engine/model/edit_operations.h"
#include "plugin/VantrelProcessor.h"
#include "tests/support/repaint_recorder.h"
#include "ui/editor/VantrelEditor.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>

namespace {

// A processor on the kit and its open window, with the schematic panel shown
// too, in a home folder of its own so that the user's settings are neither
// read nor written.
class OpenWindow {
public:
    OpenWindow() {
        home.createDirectory();
        if (const char* previous = std::getenv("HOME")) userHome = previous;
        setenv("HOME", home.getFullPathName().toRawUTF8(), 1);
        ui::Prefs prefs;
        prefs.showSchematic = true;
        prefs.height = 1100;
        prefs.save();
        processor = std::make_unique<VantrelProcessor>();
        editor = std::make_unique<VantrelEditor>(*processor);
    }
    ~OpenWindow() {
        editor.reset();
        processor.reset();
        setenv("HOME", userHome.toRawUTF8(), 1);
        home.deleteRecursively();
    }

    juce::File home = juce::File::createTempFile("vantrel-bench-home");
    juce::String userHome;
    std::unique_ptr<VantrelProcessor> processor;
    std::unique_ptr<VantrelEditor> editor;
};

// One tick of the window's 33 ms timer when nothing changed: the copies and
// comparisons that every open window makes thirty times a second.
void editorIdleTick(benchmark::State& state) {
    OpenWindow window;
    window.editor->timerCallback();
    for (auto _ : state) window.editor->timerCallback();
}
BENCHMARK(editorIdleTick)->Unit(benchmark::kMicrosecond);

// The same tick with the painting it causes, as the host's window paints the
// areas the tick asked for; `pixels` is the area painted per tick. Idle: the
// audio silent, the worker's first frequencies in, the repaints that follow
// an opening done.
void editorIdleTickPainted(benchmark::State& state) {
    OpenWindow window;
    auto& editor = *window.editor;
    auto& recorder = RepaintRecorder::on(editor);
    juce::Image screen(juce::Image::ARGB, editor.getWidth(), editor.getHeight(), true);
    for (int tick = 0; tick < 40; ++tick) {
        editor.timerCallback();
        recorder.paintAsked(screen);
        juce::Thread::sleep(10);
    }
    juce::int64 pixels = 0;
    for (auto _ : state) {
        editor.timerCallback();
        pixels += recorder.paintAsked(screen);
    }
    state.counters["pixels"] = benchmark::Counter(static_cast<double>(pixels), benchmark::Counter::kAvgIterations);
}
BENCHMARK(editorIdleTickPainted)->Unit(benchmark::kMicrosecond);

// The pass after a wire of the kit is opened or closed: a new response
// curve, a new drawing and a new frequency request (the edit itself, with
// the processor's model rebuild, is not timed).
void editorRefreshAfterKitEdit(benchmark::State& state) {
    OpenWindow window;
    auto& processor = *window.processor;
    const int wire = processor.currentSchematic()->wireIndex("w-mid");
    const auto toggle = [wire](const vntl::Schematic& s, vntl::Setup& setup) {
        return vntl::toggleWireOpen(s, setup, wire);
    };
    window.editor->refreshFromProcessor();
    for (auto _ : state) {
        state.PauseTiming();
        processor.applySetupEdit(toggle);
        state.ResumeTiming();
        window.editor->refreshFromProcessor();
    }
}
BENCHMARK(editorRefreshAfterKitEdit)->Unit(benchmark::kMillisecond);

}  // namespace
