// The editor's side of the bubbles: what a click opens and where, how a typed
// value is seen on the curve and heard through the processor's audition
// without being recorded, and what applying leaves in the processor.

#include "ui/editor/VantrelEditor.h"

#include "tests/support/processor_probes.h"
#include "tests/ui/bubbles/bubble_test_support.h"

#include <limits>

namespace {

class EditorBubbles : public UiTest {
protected:
    void SetUp() override {
        ui::Prefs::filePath().deleteFile();
        editor = std::make_unique<VantrelEditor>(processor);
        // The drawing is what the value and text bubbles are opened from.
        editor->prefs.showSchematic = true;
        editor->layoutChildren();
        editor->refreshFromProcessor();
    }
    void TearDown() override {
        editor.reset();
        ui::Prefs::filePath().deleteFile();
        UiTest::TearDown();
    }

    int part(const char* id) const { return processor.currentSchematic()->componentIndex(id); }
    bool auditioning() { return test::auditioning(processor); }
    bool canUndo() { return test::canUndo(processor); }

    // The editor's timer while the user stops typing: what is typed is heard
    // once it has held still.
    void pauseTyping() {
        for (int i = 0; i < VantrelEditor::auditionDelayTicks; ++i) editor->timerCallback();
    }
    double heardValue(int component) {
        const juce::ScopedLock held(processor.lock);
        return processor.auditionActive ? processor.auditionSetup.values[static_cast<size_t>(component)] : 0.0;
    }

    // Opens the value bubble as a click on the part's value in the drawing does.
    void clickPart(int component, juce::Rectangle<float> area = {200.0f, 120.0f, 30.0f, 12.0f}) {
        editor->schematicView.onComponentClicked(component, area);
    }

    VantrelProcessor processor;
    std::unique_ptr<VantrelEditor> editor;
};

// Typing previews: the curve and the sound follow, the Setup and the undo
// history do not; every way out of the bubble ends the preview.
TEST_F(EditorBubbles, ATypedValueIsSeenAndHeardUntilTheBubbleCloses) {
    const int r1 = part("r1");
    const auto applied = editor->curveView.magnitudes;
    const auto before = processor.copySetup();
    const struct {
        const char* way;
        std::function<void()> close;
    } ways[] = {
        {"Escape", [&] { pressKey(editor->valueBubble.valueField, escapeKey); }},
        {"a press outside",
         [&] {
             editor->outsideClicks.mouseDown(mouseAt(editor->curveView, {5.0f, 5.0f}));
         }},
        {"an unreadable entry, once the typing pauses",
         [&] {
             retype(editor->valueBubble.valueField, "4k7x");
             pauseTyping();
         }},
        {"the text bubble opening",
         [&] {
             editor->schematicView.onTitleBlockFieldClicked(0, {40, 40, 60, 14});
         }},
    };
    for (const auto& way : ways) {
        clickPart(r1);
        ASSERT_TRUE(editor->valueBubble.isVisible()) << way.way;
        EXPECT_FALSE(editor->previewSetup.has_value()) << "opening alone previews nothing";
        EXPECT_FALSE(auditioning());

        const int counter = editor->previewCounter;
        retype(editor->valueBubble.valueField, "47k");
        ASSERT_TRUE(editor->previewSetup.has_value()) << way.way;
        EXPECT_EQ(editor->previewSetup->values[static_cast<size_t>(r1)], 47000.0);
        EXPECT_GT(editor->previewCounter, counter);
        EXPECT_NE(editor->curveView.magnitudes, applied) << "the curve shows the preview at once";
        pauseTyping();
        EXPECT_TRUE(auditioning()) << "heard once the typing pauses";

        way.close();
        EXPECT_FALSE(editor->previewSetup.has_value()) << way.way;
        EXPECT_FALSE(auditioning()) << way.way;
        EXPECT_EQ(editor->curveView.magnitudes, applied) << way.way;
        EXPECT_TRUE(vntl::sameEdits(processor.copySetup(), before)) << way.way;
        EXPECT_FALSE(canUndo()) << way.way;
        editor->textBubble.dismiss();
    }

    // A change notified late by the closed bubble does not revive the preview.
    auto late = before;
    late.values[static_cast<size_t>(r1)] = 10.0;
    editor->valueBubble.onPreview(&late);
    EXPECT_FALSE(editor->previewSetup.has_value());
    EXPECT_FALSE(auditioning());
}

// A value typed quickly is heard whole: each key restarts the wait, so 4, 47
// and 471 are never heard on the way to 4712 (4 ohms played 9 dB louder).
// The curve follows every key; Return within the wait plays the value
// applied and nothing before it.
TEST_F(EditorBubbles, AValueTypedQuicklyIsHeardOnlyOnceTheTypingPauses) {
    const int r1 = part("r1");
    clickPart(r1);
    auto& field = editor->valueBubble.valueField;
    field.selectAll();
    for (const char* key : {"4", "7", "1", "2"}) {
        typeInto(field, key);
        ASSERT_TRUE(editor->previewSetup.has_value()) << key;
        EXPECT_EQ(editor->previewSetup->values[static_cast<size_t>(r1)], field.getText().getDoubleValue()) << key;
        // Keys come faster than the wait (the editor's own timer may tick
        // too while the field's messages are delivered).
        for (int i = 0; i < VantrelEditor::auditionDelayTicks / 2; ++i) editor->timerCallback();
        EXPECT_FALSE(auditioning()) << "typed " << field.getText();
    }
    pauseTyping();
    EXPECT_EQ(heardValue(r1), 4712.0);

    // An unreadable text while typing: the sound keeps the last value until the pause.
    typeInto(field, "x");
    EXPECT_FALSE(editor->previewSetup.has_value());
    EXPECT_EQ(heardValue(r1), 4712.0);
    pauseTyping();
    EXPECT_FALSE(auditioning());

    retype(field, "2k2");
    pressKey(field, returnKey);
    pauseTyping();
    EXPECT_FALSE(auditioning());
    EXPECT_EQ(processor.copySetup().values[static_cast<size_t>(r1)], 2200.0);
}

TEST_F(EditorBubbles, ReturnAppliesAnUndoableValueAndRevertRestoresTheOrigin) {
    const int r1 = part("r1");
    clickPart(r1);
    retype(editor->valueBubble.valueField, "4k7");
    pressKey(editor->valueBubble.valueField, returnKey);
    EXPECT_FALSE(editor->valueBubble.isVisible());
    EXPECT_EQ(processor.copySetup().values[static_cast<size_t>(r1)], 4700.0);
    EXPECT_FALSE(editor->previewSetup.has_value());
    EXPECT_FALSE(auditioning());
    EXPECT_TRUE(editor->schematicView.canUndo);  // refreshed before the call returned

    processor.undo();
    EXPECT_EQ(processor.copySetup().values[static_cast<size_t>(r1)], 1000.0);
    processor.redo();

    // The revert button gives the part the schematic's own value, undoably.
    clickPart(r1);
    const auto revert = editor->valueBubble.revertBounds().getCentre();
    editor->valueBubble.mouseUp(mouseAt(editor->valueBubble, revert));
    EXPECT_EQ(processor.copySetup().values[static_cast<size_t>(r1)], 1000.0);
    processor.undo();
    EXPECT_EQ(processor.copySetup().values[static_cast<size_t>(r1)], 4700.0);
}

// The views report areas in their own coordinates; the bubbles live in the
// content, where the schematic view and the top bar have their places.
TEST_F(EditorBubbles, BubblesOpenBesideWhatWasClickedInsideTheContent) {
    const auto view = editor->schematicView.getPosition().toFloat();
    const auto content = editor->content.getLocalBounds().toFloat();
    ASSERT_GT(view.y, 100.0f);

    const juce::Rectangle<float> middle{300.0f, 60.0f, 40.0f, 12.0f};
    clickPart(part("c1"), middle);
    EXPECT_EQ(editor->valueBubble.getPosition(), (middle + view).getTopRight().translated(10.0f, -8.0f).toInt());
    // Near the right edge it opens on the left of the part.
    const juce::Rectangle<float> right{content.getWidth() - view.x - 60.0f, 60.0f, 40.0f, 12.0f};
    clickPart(part("c1"), right);
    EXPECT_EQ(editor->valueBubble.getX(),
              juce::roundToInt(right.getX() + view.x - 10.0f - ui::ValueBubble::bubbleWidth));

    // A title-block cell low in the view: the text bubble opens above it.
    const float low = content.getHeight() - view.y - 20.0f;
    editor->schematicView.onTitleBlockFieldClicked(5, {100.0f, low, 80.0f, 14.0f});
    EXPECT_FALSE(editor->valueBubble.isVisible());
    EXPECT_EQ(editor->textBubble.getBottom(), juce::roundToInt(low + view.y - 6.0f));

    // The source-load bubble opens below the top bar's zone, on the current pair.
    processor.setSourceLoad(10000.0, std::numeric_limits<double>::infinity());
    const auto bar = editor->topBar.getPosition().toFloat();
    editor->topBar.onCustomSourceLoad({400.0f, 10.0f, 120.0f, 30.0f});
    EXPECT_EQ(editor->sourceLoadBubble.getPosition(),
              juce::Point<float>(400.0f, 46.0f).translated(bar.x, bar.y).toInt());
    EXPECT_EQ(editor->sourceLoadBubble.sourceField.getText(), juce::String::fromUTF8("10k\xe2\x84\xa6"));
    EXPECT_EQ(editor->sourceLoadBubble.loadField.getText(), juce::String::fromUTF8("\xe2\x88\x9e"));
    EXPECT_TRUE(editor->textBubble.isVisible()) << "only the value bubble gives way to it";
}

TEST_F(EditorBubbles, ASourceLoadPairIsPreviewedOverTheSetupThenAppliedUndoably) {
    const auto before = processor.copySetup();
    editor->topBar.onCustomSourceLoad({400.0f, 10.0f, 120.0f, 30.0f});
    retype(editor->sourceLoadBubble.sourceField, "1k");
    ASSERT_TRUE(editor->previewSetup.has_value());
    EXPECT_EQ(editor->previewSetup->source, 1000.0);
    EXPECT_EQ(editor->previewSetup->load, before.load);
    EXPECT_EQ(editor->previewSetup->values, before.values);
    pauseTyping();
    EXPECT_TRUE(auditioning());

    retype(editor->sourceLoadBubble.loadField, "499");  // too small: the preview ends
    EXPECT_FALSE(editor->previewSetup.has_value());
    pauseTyping();
    EXPECT_FALSE(auditioning());

    retype(editor->sourceLoadBubble.loadField, "10k");
    pressKey(editor->sourceLoadBubble.loadField, returnKey);
    EXPECT_FALSE(auditioning());
    EXPECT_EQ(processor.copySetup().source, 1000.0);
    EXPECT_EQ(processor.copySetup().load, 10000.0);
    processor.undo();
    EXPECT_EQ(processor.copySetup().source, before.source);
}

// Dates are typed in the language's order and stored as YYYY-MM-DD; no
// title-block text is an undoable edit.
TEST_F(EditorBubbles, TitleBlockTextsAreStoredInTheirOwnFieldWithoutUndo) {
    const struct {
        const char* language;
        int field;
        const char* typed;
        const char* stored;
    } cases[] = {
        {"fr", 6, "31/12/2024", "2024-12-31"},
        {"en", 7, "12/31/2024", "2024-12-31"},
        {"en", 6, "2/1/24", "2024-02-01"},
        {"fr", 0, "  Correcteur trois bandes ", "Correcteur trois bandes"},
    };
    for (const auto& c : cases) {
        TextCatalog::instance().setLanguage(c.language);
        editor->refreshFromProcessor();
        editor->schematicView.onTitleBlockFieldClicked(c.field, {40.0f, 40.0f, 60.0f, 14.0f});
        retype(editor->textBubble.textField, juce::String::fromUTF8(c.typed));
        pressKey(editor->textBubble.textField, returnKey);
        EXPECT_FALSE(editor->textBubble.isVisible()) << c.typed;
        const auto block = processor.currentTitleBlock();
        const std::string* fields[] = {&block.title, &block.description, &block.author,  &block.company,
                                       &block.site,  &block.revision,    &block.created, &block.revised};
        EXPECT_EQ(*fields[c.field], c.stored) << c.language << " " << c.typed;
        EXPECT_EQ(editor->schematicView.titleBlock, block) << "the cartouche shows it at once";
    }
    EXPECT_FALSE(canUndo());
}

// The index a bubble applies names a part of the schematic it was opened
// on. A host restoring a state meanwhile makes it meaningless: the bubble
// closes at the next pass, and an apply that comes first changes nothing.
TEST_F(EditorBubbles, AStateRestoredWhileABubbleIsOpenOutdatesIt) {
    VantrelProcessor other;
    other.selectSchematic("brique-cloche");
    juce::MemoryBlock cloche;
    other.getStateInformation(cloche);
    juce::MemoryBlock kit;
    processor.getStateInformation(kit);
    // R2 is the second part of both schematics.
    const int r2 = part("r2");
    ASSERT_EQ(other.currentSchematic()->components[static_cast<size_t>(r2)].ref, "R2");

    // Closed at the next pass, its preview ended.
    clickPart(r2);
    retype(editor->valueBubble.valueField, "2k2");
    pauseTyping();
    ASSERT_TRUE(auditioning());
    processor.setStateInformation(cloche.getData(), static_cast<int>(cloche.getSize()));
    editor->refreshFromProcessor();
    EXPECT_FALSE(editor->valueBubble.isVisible());
    EXPECT_FALSE(editor->previewSetup.has_value());
    EXPECT_FALSE(auditioning());

    // Applied before that pass: refused.
    processor.setStateInformation(kit.getData(), static_cast<int>(kit.getSize()));
    editor->refreshFromProcessor();
    clickPart(r2);
    retype(editor->valueBubble.valueField, "2k2");
    processor.setStateInformation(cloche.getData(), static_cast<int>(cloche.getSize()));
    const auto restored = processor.copySetup();
    pressKey(editor->valueBubble.valueField, returnKey);
    EXPECT_TRUE(vntl::sameEdits(processor.copySetup(), restored));
    EXPECT_FALSE(canUndo());

    // A click on the kit's drawing, shown until that pass, opens nothing.
    processor.setStateInformation(kit.getData(), static_cast<int>(kit.getSize()));
    editor->refreshFromProcessor();
    processor.setStateInformation(cloche.getData(), static_cast<int>(cloche.getSize()));
    clickPart(r2);
    EXPECT_FALSE(editor->valueBubble.isVisible());

    // The same schematic restored: the bubble's Setup is outdated all the same.
    editor->refreshFromProcessor();
    editor->schematicView.onTitleBlockFieldClicked(0, {40.0f, 40.0f, 60.0f, 14.0f});
    processor.setStateInformation(cloche.getData(), static_cast<int>(cloche.getSize()));
    editor->refreshFromProcessor();
    EXPECT_FALSE(editor->textBubble.isVisible());

    // The host switches memory before the pass: what was typed for A goes
    // to neither memory.
    const auto a = processor.copySetup();
    clickPart(r2);
    retype(editor->valueBubble.valueField, "2k2");
    processor.selectMemory(1);
    const auto b = processor.copySetup();
    pressKey(editor->valueBubble.valueField, returnKey);
    EXPECT_TRUE(vntl::sameEdits(processor.copySetup(), b));
    processor.selectMemory(0);
    EXPECT_TRUE(vntl::sameEdits(processor.copySetup(), a));
}

// Also while the sound still plays a value the typing has left, unreadable.
TEST_F(EditorBubbles, ClosingTheWindowEndsThePreview) {
    for (const char* typed : {"47k", "47kx"}) {
        if (editor == nullptr) editor = std::make_unique<VantrelEditor>(processor);
        editor->prefs.showSchematic = true;
        editor->refreshFromProcessor();
        clickPart(part("r1"));
        retype(editor->valueBubble.valueField, "47k");
        pauseTyping();
        retype(editor->valueBubble.valueField, typed);
        ASSERT_TRUE(auditioning()) << typed;
        editor.reset();
        EXPECT_FALSE(auditioning()) << typed;
    }
}

}  // namespace
