#include "plugin/VantrelProcessor.h"
#include "ui/views/FrequencyWorker.h"

#include <benchmark/benchmark.h>

#include <thread>

namespace {

struct Kit {
    std::shared_ptr<const vntl::Schematic> schematic = VantrelProcessor::loadBuiltinSchematics().front();
    vntl::Setup setup = vntl::defaultSetup(*schematic);
};

// The kit's switch frequencies and control effectiveness on the calling thread.
void kitPositionFrequencies(benchmark::State& state) {
    const Kit kit;
    for (auto _ : state) benchmark::DoNotOptimize(computePositionFrequencies(*kit.schematic, kit.setup));
}
BENCHMARK(kitPositionFrequencies)->Unit(benchmark::kMillisecond);

// The same through the worker, from the post to the result the editor takes
// (polled here without the editor's 33 ms tick).
void kitPositionFrequenciesThroughWorker(benchmark::State& state) {
    const Kit kit;
    ui::FrequencyWorker worker;
    worker.startThread(juce::Thread::Priority::low);
    int id = 0;
    for (auto _ : state) {
        worker.post(kit.schematic, kit.setup, ++id);
        std::optional<FrequencyResult> result;
        while (!(result = worker.takeResult()) || result->id != id) std::this_thread::yield();
        benchmark::DoNotOptimize(result);
    }
}
BENCHMARK(kitPositionFrequenciesThroughWorker)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
