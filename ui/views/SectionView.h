#pragma once

// One section of the controls: a panel with its title, the section's knobs
// and switch columns side by side, and a link button under each linked pair
// of columns, with a dashed line joining their lit cells while they are
// linked. The section owns its children; the editor builds it from the
// schematic, places it from the layout and writes what it shows at each
// pass. Message thread only.

#include "ui/views/EditorLayout.h"
#include "ui/views/FrequencyWorker.h"
#include "ui/widgets/FreqColumn.h"
#include "ui/widgets/Knob.h"
#include "ui/widgets/LinkButton.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <utility>
#include <vector>

class VantrelProcessor;

namespace ui {

class SectionView : public juce::Component {
public:
    SectionView();

    void paint(juce::Graphics& g) override;
    void paintOverChildren(juce::Graphics& g) override;

    // The section's area and, relative to it, its items and link buttons,
    // each rounded to whole pixels.
    void applyLayout(const SectionLayout& placed);
    // Each column's effective position and each button's link state from the
    // live Setup; when any changed, the whole section is repainted (so the
    // link lines follow), else nothing.
    void showState(const vntl::Schematic& schematic, const vntl::Setup& live);
    // The frequency worker's answer: each column's frequencies, and every
    // knob and column the answer finds ineffective dimmed.
    void showFrequencies(const vntl::Schematic& schematic, const PositionFrequencies& result);

    std::vector<Knob*> knobs;          // in control order
    std::vector<FreqColumn*> columns;  // in control order
    std::vector<LinkButton*> linkButtons;
    std::vector<std::pair<FreqColumn*, FreqColumn*>> linkedColumns;  // per button: the linked column, the next one
    juce::String title;                                              // upper case
    juce::OwnedArray<juce::Component> children;
    std::vector<juce::Component*>
        layoutOrder;  // knobs and columns in control order; null for a knob without its parameter
};

// A section with its knobs (bound to their host parameters and showing their
// live values), its switch columns and its link buttons, as the editor makes
// it when it builds the controls of a schematic.
std::unique_ptr<SectionView> makeSectionView(VantrelProcessor& processor, const vntl::Schematic& schematic,
                                             const SectionInfo& section);

}  // namespace ui
