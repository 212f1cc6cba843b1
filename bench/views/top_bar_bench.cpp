#include "plugin/VantrelProcessor.h"
#include "ui/views/TopBar.h"

#include <benchmark/benchmark.h>

namespace {

// The top bar at the default window width, painted as the host's window
// paints it: the whole bar, or only the dirty rectangle that a meter update
// asks for every 33 ms (range 1), the levels moving at each tick.
void paintTopBar(benchmark::State& state) {
    const bool metersOnly = state.range(0) != 0;
    VantrelProcessor processor;
    ui::TopBar bar(processor);
    bar.layout = computeEditorLayout(LayoutInput{});
    bar.setBounds(0, 0, 1280, 52);
    const auto meterArea = bar.layout.meters.getUnion(bar.layout.clip).expanded(2.0f).getSmallestIntegerContainer();

    juce::Image image(juce::Image::ARGB, 1280, 52, true);
    float level = -30.0f;
    for (auto _ : state) {
        level = level > -6.0f ? -30.0f : level + 1.0f;
        bar.setMeters(level, level - 3.0f, true, false);
        juce::Graphics g(image);
        if (metersOnly) g.reduceClipRegion(meterArea);
        bar.paintEntireComponent(g, false);
    }
}
BENCHMARK(paintTopBar)->Arg(0)->Arg(1)->ArgName("metersOnly")->Unit(benchmark::kMicrosecond);

}  // namespace
