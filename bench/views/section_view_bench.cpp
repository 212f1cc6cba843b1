#include "engine/model/setup.h"
#include "engine/simulation/frequency_response.h"
#include "plugin/VantrelProcessor.h"
#include "ui/views/SectionView.h"

#include <benchmark/benchmark.h>

namespace {

// The kit's three sections as the editor places them in its default window,
// with the worker's frequencies, repainted whole: what every refresh pass
// asks for (each section is repainted after each synchronisation).
void paintKitSections(benchmark::State& state) {
    VantrelProcessor processor;
    const auto kit = processor.currentSchematic();
    const auto setup = processor.currentSetup();
    const auto list = buildSectionList(*kit, setup);
    LayoutInput input;
    input.sections = list;
    const auto layout = computeEditorLayout(input);
    const auto frequencies = computePositionFrequencies(*kit, setup);

    juce::Component content;
    content.setBounds(0, 0, 1280, juce::roundToInt(layout.panelsTop));
    juce::OwnedArray<ui::SectionView> sections;
    for (size_t i = 0; i < list.size(); ++i) {
        auto* section = sections.add(ui::makeSectionView(processor, *kit, list[i]).release());
        section->applyLayout(layout.sections[i]);
        section->showState(*kit, setup);
        section->showFrequencies(*kit, frequencies);
        content.addAndMakeVisible(section);
    }

    juce::Image image(juce::Image::ARGB, content.getWidth(), content.getHeight(), true);
    for (auto _ : state) {
        juce::Graphics g(image);
        content.paintEntireComponent(g, false);
    }
}
BENCHMARK(paintKitSections)->Unit(benchmark::kMicrosecond);

}  // namespace
