#include "engine/drawing/title_block_layout.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

// The cartouche laid out with every field state.range(0) bytes long, in
// Greek, Japanese, Korean and accented Latin, as the window does at every
// rebuild of the drawing: its texts are read only as far as their cells
// reach (all six of 80 kB took 48 ms, read whole).
void titleBlockOfLongTexts(benchmark::State& state) {
    const std::string unit = "Ισοσταθμιστής 日本語のタイトル 한국어 Égaliseur e\xCC\x81 ";
    std::string text;
    while (text.size() < static_cast<std::size_t>(state.range(0))) text += unit;
    vntl::TitleBlockTexts texts;
    texts.show = true;
    texts.values.fill(text);
    for (auto _ : state) {
        vntl::DisplayList list;
        benchmark::DoNotOptimize(vntl::layoutTitleBlock(list, 100.0, 50.0, texts));
    }
}
BENCHMARK(titleBlockOfLongTexts)->Arg(80)->Arg(80000)->Unit(benchmark::kMicrosecond);

}  // namespace
