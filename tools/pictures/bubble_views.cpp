// The three editing bubbles, each opened several times side by side in the
// states a user meets: a valid entry, an entry refused with its message, a
// hovered series neighbour or button. Over a plain backdrop: in the editor
// they float over the kit.

#include "tools/pictures/pictures.h"
#include "ui/bubbles/SourceLoadBubble.h"
#include "ui/bubbles/TextBubble.h"
#include "ui/bubbles/ValueBubble.h"

#include <limits>

namespace pictures {

namespace {

constexpr int gap = 30;

// Bubbles laid out in a grid of cells, each as its opener left it.
class BubbleBoard : public juce::Component {
public:
    template <typename Bubble>
    Bubble& add(int column, int row, int cellWidth, int cellHeight) {
        auto* bubble = new Bubble();
        bubbles.add(bubble);
        addChildComponent(bubble);
        cells.add({gap + column * (cellWidth + gap), gap + row * (cellHeight + gap)});
        return *bubble;
    }

    // Once opened: the openers place bubbles beside what was clicked.
    void placeAll() {
        for (int i = 0; i < bubbles.size(); ++i) bubbles[i]->setTopLeftPosition(cells[i]);
    }

private:
    juce::OwnedArray<juce::Component> bubbles;
    juce::Array<juce::Point<int>> cells;
};

int partIndex(const vntl::Schematic& schematic, const char* ref) {
    for (size_t i = 0; i < schematic.components.size(); ++i)
        if (schematic.components[i].ref == ref) return static_cast<int>(i);
    return 0;
}

}  // namespace

std::unique_ptr<juce::Component> makeValueBubbles(Context& context) {
    auto board = std::make_unique<BubbleBoard>();
    const auto schematic = context.processor.currentSchematic();
    auto setup = context.processor.copySetup();
    // A value stored with more digits than the drawing shows: the field
    // opens on all of them.
    setup.values.at(static_cast<size_t>(partIndex(*schematic, "C1"))) = 47.12e-9;
    struct Sample {
        const char* ref;
        const char* value;  // null: as the bubble opened
        const char* dcr;
        int hoveredZone;  // 3 the higher neighbour, 20 revert
    };
    const Sample samples[] = {
        {"R1", "4k8", nullptr, 0},      {"R1", "4k8", nullptr, 3}, {"R1", "4k7x", nullptr, 0},
        {"P3", "20k log", nullptr, 20}, {"L1", "68m", "12k", 0},   {"C1", nullptr, nullptr, 0},
    };
    int i = 0;
    for (const auto& sample : samples) {
        auto& bubble = board->add<ui::ValueBubble>(i % 3, i / 3, ui::ValueBubble::bubbleWidth, 196);
        bubble.open(schematic, setup, partIndex(*schematic, sample.ref), {}, {});
        if (sample.value != nullptr) bubble.valueField.setText(juce::String::fromUTF8(sample.value), false);
        if (sample.dcr != nullptr) bubble.dcrField.setText(sample.dcr, false);
        bubble.updateFromText();
        bubble.hoveredZone = sample.hoveredZone;
        ++i;
    }
    board->placeAll();
    return board;
}

std::unique_ptr<juce::Component> makeSourceLoadBubbles(Context&) {
    auto board = std::make_unique<BubbleBoard>();
    struct Sample {
        const char* source;  // null: both fields as the bubble opened
        const char* load;
        bool applyHovered;
    };
    const Sample samples[] = {{nullptr, nullptr, true}, {"inf", "10k", false}, {"1k", "499", false}};
    int i = 0;
    for (const auto& sample : samples) {
        auto& bubble = board->add<ui::SourceLoadBubble>(i++, 0, ui::SourceLoadBubble::bubbleWidth,
                                                        ui::SourceLoadBubble::bubbleHeight);
        bubble.open(1234.5, 1.0e6, {});
        if (sample.source != nullptr) {
            bubble.sourceField.setText(sample.source, false);
            bubble.loadField.setText(juce::String::fromUTF8(sample.load), false);
        }
        bubble.updateFromText();
        bubble.applyHovered = sample.applyHovered;
    }
    board->placeAll();
    return board;
}

std::unique_ptr<juce::Component> makeTextBubbles(Context& context) {
    auto board = std::make_unique<BubbleBoard>();
    auto block = context.processor.currentTitleBlock();
    block.title = "Correcteur passif trois bandes";
    block.revised = "2024-12-31";
    struct Sample {
        int field;
        const char* typed;  // nullptr: as stored
    };
    const Sample samples[] = {{0, nullptr}, {7, nullptr}, {7, "31/02/2024"}, {6, ""}};
    int i = 0;
    for (const auto& sample : samples) {
        auto& bubble =
            board->add<ui::TextBubble>(i % 2, i / 2, ui::TextBubble::bubbleWidth, ui::TextBubble::bubbleHeight);
        bubble.open(sample.field, block, {});
        if (sample.typed != nullptr) {
            bubble.textField.setText(sample.typed, false);
            bubble.validate();
        }
        bubble.applyHovered = i == 0;
        ++i;
    }
    board->placeAll();
    return board;
}

}  // namespace pictures
