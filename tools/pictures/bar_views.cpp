// The bands around the panels: the kit's control sections as the editor
// places them in its default window, with the frequencies the worker computes,
// and the top bar at full width and in its compact form.

#include "engine/model/schematic_translation.h"
#include "engine/simulation/frequency_response.h"
#include "text/TextCatalog.h"
#include "tools/pictures/pictures.h"
#include "ui/look/Fonts.h"
#include "ui/views/SectionView.h"
#include "ui/views/TopBar.h"

namespace pictures {

namespace {

constexpr float sectionsMargin = 12.0f;  // above the sections in the picture

// The layout of the default window at this width, with the texts measured as
// the editor measures them.
EditorLayout windowLayout(const std::vector<SectionInfo>& sections, float width, bool showStored) {
    const auto& catalog = TextCatalog::instance();
    LayoutInput input;
    input.sections = sections;
    input.width = width;
    input.titleWidth = textWidth(catalog.text("app.title"), makeUiFont(15.0f, true, 3.0f));
    input.compensateWidth = textWidth(catalog.text("top.compensate"), makeUiFont(12.0f, false, 0.0f));
    input.gainLabelWidth = textWidth(catalog.text("top.gain"), makeUiFont(10.0f, false, 1.5f));
    input.storedToggleWidth = textWidth(catalog.text("top.stored"), makeUiFont(12.0f, false, 0.0f));
    input.showStored = showStored;
    return computeEditorLayout(input);
}

// The kit's sections in the catalogue's language, knobs turned, the linked
// pair on position 4, the mid switch hovered, and the worker's frequencies.
class KitSections : public juce::Component {
public:
    explicit KitSections(Context& context)
        : schematic(vntl::localiseSchematic(*context.processor.originalLibrary.front(),
                                            TextCatalog::instance().current.toStdString())) {
        auto& processor = context.processor;
        const auto setup = processor.copySetup();
        const auto sectionList = buildSectionList(schematic, setup);
        layout = windowLayout(sectionList, 1280.0f, false);
        for (int k = 0; k < 6; ++k)
            processor.setParameterPlain(VantrelProcessor::knobParameterId(k), k % 2 == 0 ? 0.7f : 0.25f);
        processor.setParameterPlain(VantrelProcessor::switchParameterId(0), 4.0f);
        processor.setParameterPlain(VantrelProcessor::switchParameterId(2), 2.0f);

        vntl::SeriesChoice series;
        {
            const juce::ScopedLock held(processor.lock);
            series = processor.seriesChoice;
        }
        const auto live = processor.currentSetup();
        const auto frequencies = computePositionFrequencies(schematic, vntl::effectiveSetup(schematic, live, series));
        for (size_t i = 0; i < sectionList.size(); ++i) {
            auto* section = sections.add(ui::makeSectionView(processor, schematic, sectionList[i]).release());
            // Moved up under the picture's top edge, the bar left out.
            auto placed = layout.sections[i];
            const float dy = sectionsMargin - placed.area.getY();
            placed.area.translate(0.0f, dy);
            for (auto& r : placed.items) r.translate(0.0f, dy);
            for (auto& r : placed.links) r.translate(0.0f, dy);
            section->applyLayout(placed);
            section->showState(schematic, live);
            section->showFrequencies(schematic, frequencies);
            addAndMakeVisible(section);
        }
        if (sections.size() > 1 && !sections[1]->columns.empty()) sections[1]->columns.front()->hoveredPosition = 5;
    }

private:
    vntl::Schematic schematic;
    EditorLayout layout;
    juce::OwnedArray<ui::SectionView> sections;
};

// The bar as the editor keeps it: the meters moving, the clip lamp lit and
// the snapshots panel open in the compact form.
std::unique_ptr<juce::Component> makeTopBar(Context& context, float width) {
    auto bar = std::make_unique<ui::TopBar>(context.processor);
    const bool compact = width < 1200.0f;
    bar->layout = windowLayout({}, width, compact);
    bar->storedShown = compact;
    bar->setMeters(-9.5f, compact ? -0.2f : -21.0f, true, compact);
    return bar;
}

}  // namespace

std::unique_ptr<juce::Component> makeKitSections(Context& context) {
    return std::make_unique<KitSections>(context);
}

std::unique_ptr<juce::Component> makeTopBar1280(Context& context) {
    return makeTopBar(context, 1280.0f);
}

std::unique_ptr<juce::Component> makeTopBar1199(Context& context) {
    return makeTopBar(context, 1199.0f);
}

}  // namespace pictures
