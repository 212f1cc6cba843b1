#include "ui/views/SchematicView.h"

#include "engine/model/builtin_schematics.h"
#include "engine/model/edit_operations.h"
#include "tests/support/repaint_recorder.h"

#include <benchmark/benchmark.h>

namespace {

// The kit in the schematic view of a 1280 × 800 window, fitted, as the user
// sees it right after opening the panel.
struct KitView {
    KitView() {
        view.setBounds(0, 0, 1280, 800);
        view.schematic = &schematic;
        view.setup = vntl::defaultSetup(schematic);
        view.rebuildDrawing();
    }

    vntl::Schematic schematic = vntl::loadBuiltinSchematics().at(0).schematic;
    ui::SchematicView view;
};

// One paint at scale 1: panel, header and every item of the display list.
void schematicViewPaintKit(benchmark::State& state) {
    KitView kit;
    juce::Image image(juce::Image::ARGB, 1280, 800, true);
    for (auto _ : state) {
        juce::Graphics g(image);
        kit.view.paint(g);
    }
}
BENCHMARK(schematicViewPaintKit)->Unit(benchmark::kMillisecond);

// What an edit costs the view: a part value changes, and the drawing is
// rebuilt (compilation for the parts in service, then the layout).
void schematicViewRebuildKitAfterEdit(benchmark::State& state) {
    KitView kit;
    const int r3 = kit.schematic.componentIndex("r3");
    vntl::Setup edited = kit.view.setup;
    vntl::setComponentValue(kit.schematic, edited, r3, 8200.0, vntl::Taper::Lin, 0.0);
    const vntl::Setup original = kit.view.setup;
    bool toggle = false;
    for (auto _ : state) {
        toggle = !toggle;
        kit.view.setup = toggle ? edited : original;
        kit.view.rebuildDrawing();
        benchmark::DoNotOptimize(kit.view.drawing.items.data());
    }
}
BENCHMARK(schematicViewRebuildKitAfterEdit)->Unit(benchmark::kMillisecond);

// The mouse moving over the kit's drawing, with the painting it causes: one
// pixel at a time across a part's value (range 0), or from a part to a wire
// and back (range 1). `pixels` is the area painted per move.
void schematicViewHoverMove(benchmark::State& state) {
    KitView kit;
    auto& recorder = RepaintRecorder::on(kit.view);
    juce::Image screen(juce::Image::ARGB, 1280, 800, true);
    const auto centreOf = [&](auto accept) {
        const auto& zones = kit.view.drawing.hitZones;
        for (size_t i = 0; i < zones.size(); ++i) {
            if (!accept(zones[i])) continue;
            const auto& b = zones[i].box;
            const auto p = kit.view.toScreen({(b.minX + b.maxX) / 2, (b.minY + b.maxY) / 2});
            if (kit.view.zoneAt(p) == static_cast<int>(i)) return p;
        }
        return juce::Point<float>();
    };
    const auto part = centreOf([](const vntl::HitZone& z) { return z.component >= 0 && z.position < 0; });
    const auto wire = centreOf([](const vntl::HitZone& z) { return z.wire >= 0; });
    const auto other = state.range(0) == 0 ? part + juce::Point<float>(1.0f, 0.0f) : wire;
    const auto moveTo = [&](juce::Point<float> at) {
        const auto now = juce::Time::getCurrentTime();
        kit.view.mouseMove(juce::MouseEvent(juce::Desktop::getInstance().getMainMouseSource(), at, {}, 0.0f, 0.0f, 0.0f,
                                            0.0f, 0.0f, &kit.view, &kit.view, now, at, now, 0, false));
    };
    moveTo(part);
    recorder.paintAsked(screen);
    juce::int64 pixels = 0;
    bool back = false;
    for (auto _ : state) {
        back = !back;
        moveTo(back ? other : part);
        pixels += recorder.paintAsked(screen);
    }
    state.counters["pixels"] = benchmark::Counter(static_cast<double>(pixels), benchmark::Counter::kAvgIterations);
}
BENCHMARK(schematicViewHoverMove)->Arg(0)->Arg(1)->ArgName("otherZone")->Unit(benchmark::kMicrosecond);

}  // namespace
