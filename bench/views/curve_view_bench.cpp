#include "engine/simulation/frequency_response.h"
#include "plugin/VantrelProcessor.h"
#include "ui/views/CurveView.h"

#include <benchmark/benchmark.h>

namespace {

// The response panel at its usual size with every layer on and the cursor
// shown: what the message thread paints after each edit and mouse move.
void paintCurveViewEveryLayer(benchmark::State& state) {
    const auto kit = VantrelProcessor::loadBuiltinSchematics().front();
    auto setup = vntl::defaultSetup(*kit);
    setup.knobs = {0.6, 0.2, 0.3, 0.75, 0.35, 0.0};
    const auto main = vntl::responseCurve(*kit, setup, vntl::responseGrid());
    setup.knobs = {1.0, 0.0, 0.5, 0.5, 0.5, 0.0};
    const auto reference = vntl::responseCurve(*kit, setup, vntl::responseGrid());

    ui::CurveView view;
    view.setBounds(0, 0, 684, 362);
    view.frequencies = main.frequencies;
    view.magnitudes = main.magnitudeDb;
    view.phases = main.phaseDeg;
    view.referenceMagnitudes = reference.magnitudeDb;
    view.otherMagnitudes = reference.magnitudeDb;
    view.curveValid = view.referenceValid = view.otherValid = main.ok && reference.ok;
    view.layers = {true, true, true, 24, true};
    view.cursorFrequency = 1000.0;

    juce::Image image(juce::Image::ARGB, 684, 362, true);
    for (auto _ : state) {
        juce::Graphics g(image);
        view.paintEntireComponent(g, false);
    }
}
BENCHMARK(paintCurveViewEveryLayer)->Unit(benchmark::kMillisecond);

}  // namespace
