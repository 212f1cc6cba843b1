/*
 * Draws a titled panel of knobs and switch columns, with dashed lines between linked columns.
 * makeSectionView() builds the children from a schematic; applyLayout() then places them by index,
 * so the lists must keep the order in which they were filled. showState() and showFrequencies()
 * compare what arrives with what the children hold, store the differences and repaint where
 * something changed. The painting code reads those stored values. The children array owns the
 * widgets, and the other lists hold plain pointers to them.
 */
#include "ui/views/SectionView.h"

#include "plugin/VantrelProcessor.h"
#include "ui/look/DrawingHelpers.h"
#include "ui/look/Fonts.h"
#include "ui/look/Palette.h"

namespace ui {

namespace {

constexpr float dimmedAlpha = 0.38f;  // a control that changes nothing in the present circuit

juce::Rectangle<int> relativeTo(juce::Rectangle<float> r, juce::Point<float> origin) {
    return (r - origin).toNearestInt();
}

// Stores the flag and dims the component when it changed; true then.
bool setIneffective(juce::Component& component, bool& flag, bool ineffective) {
    if (flag == ineffective) return false;
    flag = ineffective;
    component.setAlpha(ineffective ? dimmedAlpha : 1.0f);
    return true;
}

// Whether the worker's answer has the control and finds it changes nothing.
bool foundIneffective(const PositionFrequencies& result, int control) {
    // A control number that is negative or past the end of the answer counts as effective, so its
    // widget stays at full alpha.
    return control >= 0 && static_cast<size_t>(control) < result.effective.size() &&
           !result.effective[static_cast<size_t>(control)];
}

}  // namespace

SectionView::SectionView() {
    // The panel lets clicks through where it has no child, while its knobs, columns and buttons
    // still receive them.
    setInterceptsMouseClicks(false, true);
}

void SectionView::paint(juce::Graphics& g) {
    const auto& p = currentPalette();
    const float width = static_cast<float>(getWidth());
    drawPanel(g, {0.0f, 0.0f, width, static_cast<float>(getHeight())});
    drawTextInBox(g, title, makeUiFont(11.0f, true, 2.5f), {16.0f, 14.0f, width - 32.0f, 16.0f},
                  juce::Justification::centredLeft, p.textMuted, 0);
}

// Drawn after the children because the lines start and end at cells inside the columns, which
// would otherwise cover the ends.
void SectionView::paintOverChildren(juce::Graphics& g) {
    const auto& p = currentPalette();
    constexpr float dashes[] = {3.0f, 3.0f};
    g.setColour(p.accent);
    for (size_t i = 0; i < linkedColumns.size() && i < linkButtons.size(); ++i) {
        if (!linkButtons[i]->linked) continue;
        const auto [a, b] = linkedColumns[i];
        const auto ra = a->cellBounds(a->currentPosition);
        const auto rb = b->cellBounds(b->currentPosition);
        if (ra.isEmpty() || rb.isEmpty()) continue;  // a position without a cell draws no line
        // cellBounds() is relative to its column, so the column's position is added: a cell ending
        // at 40 in a column at 100 starts the line at 140. The line joins the facing edges at
        // their middle heights.
        const juce::Line<float> line{
            static_cast<float>(a->getX()) + ra.getRight(), static_cast<float>(a->getY()) + ra.getCentreY(),
            static_cast<float>(b->getX()) + rb.getX(), static_cast<float>(b->getY()) + rb.getCentreY()};
        g.drawDashedLine(line, dashes, 2, 1.2f);
    }
}

void SectionView::applyLayout(const SectionLayout& placed) {
    setBounds(placed.area.toNearestInt());
    const auto origin = placed.area.getTopLeft();
    // Matching is by index, so a null entry uses up its place: with the second of three null, the
    // third still takes items[2].
    for (size_t i = 0; i < layoutOrder.size() && i < placed.items.size(); ++i)
        if (auto* item = layoutOrder[i]) item->setBounds(relativeTo(placed.items[i], origin));
    for (size_t i = 0; i < linkButtons.size() && i < placed.links.size(); ++i)
        linkButtons[i]->setBounds(relativeTo(placed.links[i], origin));
}

void SectionView::showState(const vntl::Schematic& schematic, const vntl::Setup& live) {
    bool changed = false;
    for (auto* column : columns) {
        const int position = vntl::effectiveSwitchPosition(schematic, live, column->slot);
        if (position == column->currentPosition) continue;
        column->currentPosition = position;
        changed = true;
    }
    for (size_t i = 0; i < linkButtons.size() && i < linkedColumns.size(); ++i) {
        // The pair's link is looked up by the slot of its first column. A negative answer, or one
        // past the end of linkStates, reads as not linked.
        const int link = schematic.linkForSwitchSlot(linkedColumns[i].first->slot);
        const bool on = link >= 0 && static_cast<size_t>(link) < live.linkStates.size() &&
                        live.linkStates[static_cast<size_t>(link)];
        if (on == linkButtons[i]->linked) continue;
        linkButtons[i]->linked = on;
        changed = true;
    }
    // The whole section, columns and buttons with it: the link lines between
    // columns follow the lit cells.
    if (changed) repaint();
}

void SectionView::showFrequencies(const vntl::Schematic& schematic, const PositionFrequencies& result) {
    for (auto* column : columns) {
        bool changed = false;
        if (column->slot >= 0 && static_cast<size_t>(column->slot) < result.positions.size()) {
            const auto& list = result.positions[static_cast<size_t>(column->slot)];
            if (list != column->frequencies) {
                column->frequencies = list;
                changed = true;
            }
        }
        const bool dim = foundIneffective(result, schematic.controlForSwitchSlot(column->slot));
        // setIneffective() stands left of || so that it runs even when changed is already true;
        // the other way round, a column with new frequencies would keep its old dimming.
        changed = setIneffective(*column, column->ineffective, dim) || changed;
        if (changed) column->repaint();
    }
    // A dimmed knob repaints itself (its alpha changed); the section has
    // nothing else to show of the answer.
    for (auto* knob : knobs)
        setIneffective(*knob, knob->ineffective, foundIneffective(result, schematic.controlForKnobSlot(knob->slot)));
}

std::unique_ptr<SectionView> makeSectionView(VantrelProcessor& processor, const vntl::Schematic& schematic,
                                             const SectionInfo& section) {
    auto view = std::make_unique<SectionView>();
    view->setName("Section " + section.name);
    view->title = upperCaseFrench(section.name);

    // Stays null for knobs, which is how the second loop tells that a neighbour cannot be linked.
    std::vector<FreqColumn*> columnOf(section.controls.size(), nullptr);  // by place in the section
    for (size_t k = 0; k < section.controls.size(); ++k) {
        const auto& placed = section.controls[k];
        const auto& control = schematic.controls.at(static_cast<size_t>(placed.control));
        const auto parameterId = juce::String(control.parameter);
        juce::Component* child = nullptr;
        if (placed.isSwitch) {
            auto* column = new FreqColumn(processor);
            column->setName("FreqColumn " + parameterId);
            column->label = juce::String::fromUTF8(control.label.c_str());
            column->slot = placed.slot;
            column->positions = placed.positions;
            view->columns.push_back(column);
            columnOf[k] = column;
            child = column;
        } else {
            auto* parameter = processor.parameters.getParameter(parameterId);
            if (parameter != nullptr) {
                // Ownership passes from the unique_ptr to the children array a few lines down; the
                // knobs list only borrows the pointer.
                auto* knob = makeKnob(*parameter, control).release();
                view->knobs.push_back(knob);
                child = knob;
            }
        }
        // Kept in step with the layout's items even for a knob without its
        // parameter (never in a schematic the reader accepted).
        view->layoutOrder.push_back(child);
        if (child != nullptr) {
            view->children.add(child);
            view->addAndMakeVisible(child);
        }
    }

    // Written as k + 1 < size() because size() - 1 would wrap round for an empty section. With a
    // knob and then two switches, a link on the control at place 1 joins places 1 and 2; a link
    // beside a knob gets no button.
    for (size_t k = 0; k + 1 < section.controls.size(); ++k) {
        if (section.controls[k].link < 0 || columnOf[k] == nullptr || columnOf[k + 1] == nullptr) continue;
        auto* button = new LinkButton(processor);
        button->linkIndex = section.controls[k].link;
        view->children.add(button);
        view->linkButtons.push_back(button);
        view->linkedColumns.emplace_back(columnOf[k], columnOf[k + 1]);
        view->addAndMakeVisible(button);
    }
    return view;
}

}  // namespace ui
