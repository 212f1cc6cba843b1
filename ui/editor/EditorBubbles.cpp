// The three editing bubbles seen from the editor: opening them on what was
// clicked, turning what is typed into a preview that is both seen (the
// curve) and heard (the processor's audition), and applying the result.
// Message thread only.

#include "ui/editor/VantrelEditor.h"

#include "engine/model/edit_operations.h"
#include "ui/bubbles/BubbleParts.h"

namespace {

// A view's area moved into the content, where the bubbles live.
juce::Rectangle<float> inContent(const juce::Component& view, juce::Rectangle<float> area) {
    return area + view.getPosition().toFloat();
}

// An area of the schematic view in drawing units, and back: the drawing's
// zoom and pan, and the view's size in fit mode, move it on the screen.
vntl::Box inDrawing(const ui::SchematicView& view, juce::Rectangle<float> area) {
    const auto topLeft = view.toDrawing(area.getTopLeft());
    const auto bottomRight = view.toDrawing(area.getBottomRight());
    return {topLeft.x, topLeft.y, bottomRight.x, bottomRight.y};
}

juce::Rectangle<float> onScreen(const ui::SchematicView& view, const vntl::Box& box) {
    return {view.toScreen({box.minX, box.minY}), view.toScreen({box.maxX, box.maxY})};
}

}  // namespace

void VantrelEditor::openValueBubble(int component, juce::Rectangle<float> area) {
    // The index names a part of the drawing shown.
    if (!actionMeetsShownState()) return;
    const auto schematic = processor.currentSchematic();
    if (sourceLoadBubble.isVisible()) sourceLoadBubble.dismiss();
    // Reopened on another part: its preview ends, and the next one starts
    // with the user's first change there, as on a first opening.
    if (valueBubble.isVisible()) valueBubble.dismiss();
    noteBubbleOpening(*schematic);
    valueBubbleAnchor = inDrawing(schematicView, area);
    valueBubble.open(schematic, processor.copySetup(), component, prefs.seriesChoice(), inContent(schematicView, area));
}

void VantrelEditor::openTextBubble(int field, juce::Rectangle<float> area) {
    if (!actionMeetsShownState()) return;
    const auto schematic = processor.currentSchematic();
    if (valueBubble.isVisible()) valueBubble.dismiss();
    if (sourceLoadBubble.isVisible()) sourceLoadBubble.dismiss();
    noteBubbleOpening(*schematic);
    textBubbleAnchor = inDrawing(schematicView, area);
    textBubble.open(field, processor.currentTitleBlock(), inContent(schematicView, area));
}

void VantrelEditor::openSourceLoadBubble(juce::Rectangle<float> area) {
    if (!actionMeetsShownState()) return;
    const auto setup = processor.copySetup();
    if (valueBubble.isVisible()) valueBubble.dismiss();
    noteBubbleOpening(*processor.currentSchematic());
    sourceLoadBubble.open(setup.source, setup.load, inContent(topBar, area));
}

void VantrelEditor::placeOpenBubbles() {
    if (sourceLoadBubble.isVisible()) sourceLoadBubble.place(inContent(topBar, topBar.layout.sourceLoad));
    if (!valueBubble.isVisible() && !textBubble.isVisible()) return;
    // Nothing the user does hides the drawing under an open bubble (any
    // click closes it first); should it be hidden, its bubbles go with it.
    if (!schematicView.isVisible()) {
        valueBubble.dismiss();
        textBubble.dismiss();
        return;
    }
    // Beside the part or cell while it is in sight; at the drawing's edge
    // nearest to it once panned away, not over the curve or the controls.
    const auto visible = inContent(schematicView, schematicView.drawingArea());
    const auto anchor = [&](const juce::Component& bubble, const vntl::Box& box) {
        return ui::anchorInView(inContent(schematicView, onScreen(schematicView, box)), visible,
                                ui::placementFrame(bubble),
                                {static_cast<float>(bubble.getWidth()), static_cast<float>(bubble.getHeight())});
    };
    if (valueBubble.isVisible()) {
        const auto at = anchor(valueBubble, valueBubbleAnchor);
        valueBubble.place(at.area, at.frame);
    }
    if (textBubble.isVisible()) {
        const auto at = anchor(textBubble, textBubbleAnchor);
        textBubble.place(at.area, at.frame);
    }
}

void VantrelEditor::valuePreviewed(const vntl::Setup* setup) {
    // A late change notification from a closed bubble must not revive its preview.
    if (setup != nullptr && !valueBubble.isVisible()) return;
    if (setup != nullptr)
        previewSetup = *setup;
    else
        previewSetup.reset();
    previewChanged(valueBubble.isVisible());
}

void VantrelEditor::sourceLoadPreviewed(const double* sourceOhms, const double* loadOhms) {
    const bool both = sourceOhms != nullptr && loadOhms != nullptr;
    if (both && !sourceLoadBubble.isVisible()) return;
    if (both) {
        auto setup = processor.copySetup();
        setup.source = *sourceOhms;
        setup.load = *loadOhms;
        previewSetup = std::move(setup);
    } else {
        previewSetup.reset();
    }
    previewChanged(sourceLoadBubble.isVisible());
}

void VantrelEditor::previewChanged(bool bubbleOpen) {
    ++previewCounter;  // part of the curve and frequency signatures
    updateCurve(processor.currentSetup());
    if (bubbleOpen) {
        // Heard once the bubble holds it still: each step of a value typed
        // quickly would otherwise be heard, loud ones included.
        auditionDueTicks = auditionDelayTicks;
        return;
    }
    // Applied, dismissed or outdated: the sound returns at once, before
    // what is applied is built.
    auditionDueTicks = 0;
    processor.clearAuditionSetup();
}

void VantrelEditor::valueApplied(int component, double value, vntl::Taper taper, double dcr) {
    if (!bubbleStateIsCurrent()) return;
    const auto opened = valueBubble.schematic;
    processor.applySetupEdit([&](const vntl::Schematic& s, vntl::Setup& setup) {
        // The index names a part of the schematic the bubble was opened on.
        return opened != nullptr && s.id == opened->id &&
               vntl::setComponentValue(s, setup, component, value, taper, dcr);
    });
    refreshFromProcessor();
}

void VantrelEditor::valueReverted(int component) {
    if (!bubbleStateIsCurrent()) return;
    const auto opened = valueBubble.schematic;
    processor.applySetupEdit([&](const vntl::Schematic& s, vntl::Setup& setup) {
        if (opened == nullptr || s.id != opened->id) return false;
        vntl::resetComponent(s, setup, component);
        return true;
    });
    refreshFromProcessor();
}

void VantrelEditor::sourceLoadApplied(double sourceOhms, double loadOhms) {
    if (!bubbleStateIsCurrent()) return;
    processor.setSourceLoad(sourceOhms, loadOhms);
    refreshFromProcessor();
}

void VantrelEditor::titleBlockTextApplied(int field, const juce::String& text) {
    if (!bubbleStateIsCurrent()) return;
    processor.setTitleBlockField(field, text.toStdString());
    refreshFromProcessor();
}

void VantrelEditor::noteBubbleOpening(const vntl::Schematic& schematic) {
    bubbleSchematicId = schematic.id;
    bubbleMemory = shownMemory;
    bubbleGeneration = processor.editGeneration.load();
}

bool VantrelEditor::bubbleStateIsCurrent() const {
    // What was typed belongs to the schematic and memory the bubble was
    // opened on: should the host have switched them before the next pass
    // closes the bubble, it is applied to neither.
    const juce::ScopedLock held(processor.lock);
    return processor.schematic->id == bubbleSchematicId && processor.currentMemory == bubbleMemory;
}

void VantrelEditor::closeBubblesOnOutdatedState() {
    if (!valueBubble.isVisible() && !sourceLoadBubble.isVisible() && !textBubble.isVisible()) return;
    // Only the host changes the circuit or the schematic while a bubble is
    // open (any click of the user's closes it first): a restored state makes
    // what the bubble was opened on, and a preview built from it, outdated.
    if (processor.currentSchematic()->id == bubbleSchematicId && processor.editGeneration.load() == bubbleGeneration)
        return;
    valueBubble.dismiss();
    sourceLoadBubble.dismiss();
    textBubble.dismiss();
}
