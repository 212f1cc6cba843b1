#include "engine/simulation/control_effect.h"
#include "engine/simulation/frequency_response.h"
#include "engine/simulation/switch_frequency.h"
#include "tests/engine/test_circuits.h"

#include <benchmark/benchmark.h>

namespace {

// The editor's analyses of the equaliser kit in its described state: the
// response curve is computed on the message thread at every edit; the
// frequency worker computes control effectiveness and every switch position.
struct Kit {
    vntl::Schematic schematic = vntl::test::equaliserKit();
    vntl::Setup setup = vntl::defaultSetup(schematic);
};

void kitResponseCurve(benchmark::State& state) {
    const Kit kit;
    for (auto _ : state) benchmark::DoNotOptimize(vntl::responseCurve(kit.schematic, kit.setup, vntl::responseGrid()));
}
BENCHMARK(kitResponseCurve)->Unit(benchmark::kMillisecond);

void kitAllSwitchFrequencies(benchmark::State& state) {
    const Kit kit;
    for (auto _ : state) {
        for (const vntl::Control& c : kit.schematic.controls) {
            if (!c.isSwitch) continue;
            for (int p = 1; p <= c.positionCount; ++p)
                benchmark::DoNotOptimize(vntl::switchPositionFrequency(kit.schematic, kit.setup, c.slot, p));
        }
    }
}
BENCHMARK(kitAllSwitchFrequencies)->Unit(benchmark::kMillisecond);

void kitEffectiveControls(benchmark::State& state) {
    const Kit kit;
    for (auto _ : state) benchmark::DoNotOptimize(vntl::effectiveControls(kit.schematic, kit.setup));
}
BENCHMARK(kitEffectiveControls)->Unit(benchmark::kMillisecond);

}  // namespace
