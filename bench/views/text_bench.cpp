#include "ui/look/Fonts.h"

#include <benchmark/benchmark.h>

namespace {

// One line of text shortened into a box, as the cartouche draws a title: a
// text of state.range(0) bytes in Latin, Greek, Hebrew and Japanese, so that
// each face of the fallbacks is met.
void drawLongTextInBox(benchmark::State& state) {
    const auto unit =
        juce::String::fromUTF8("Mix \xce\x9c\xce\xaf\xce\xbe\xce\xb7 \xd7\x90\xd7\x91 \xe6\x97\xa5\xe6\x9c\xac ");
    juce::String text;
    while (text.getNumBytesAsUTF8() < static_cast<size_t>(state.range(0))) text += unit;
    const auto font = makeUiFont(13.0f, false, 0.0f);
    juce::Image image(juce::Image::ARGB, 320, 24, true);
    for (auto _ : state) {
        juce::Graphics g(image);
        benchmark::DoNotOptimize(
            drawTextInBox(g, text, font, {0, 0, 300, 24}, juce::Justification::centredLeft, juce::Colours::white, 1));
    }
}
BENCHMARK(drawLongTextInBox)->Arg(80)->Arg(8000)->Arg(80000)->Unit(benchmark::kMillisecond);

}  // namespace
