#include "ui/views/SchematicView.h"

#include "engine/model/builtin_schematics.h"
#include "engine/model/edit_operations.h"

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

}  // namespace
