// The bubbles as a user meets them: a whole plug-in window on the kit with
// its drawing shown, one bubble opened through the editor as a click opens
// it and a text typed into it; the picture is the part of the window around
// the bubble, with the preview the typed value makes.

#include "text/TextCatalog.h"
#include "tools/pictures/pictures.h"
#include "ui/look/Palette.h"
#include "ui/editor/VantrelEditor.h"

namespace pictures {

namespace {

constexpr int cropWidth = 820;
constexpr int cropHeight = 470;
constexpr int windowWidth = 1280;
constexpr int windowHeight = 1300;
constexpr int frequencyWaitMs = 3000;

// A window whose picture is cut around its open bubble.
class EditorCrop : public juce::Component {
public:
    explicit EditorCrop(VantrelProcessor& processor) {
        // The window reads the settings' palette and language; the picture
        // keeps those the tool is rendering.
        const int palette = currentPaletteIndex.load();
        const auto language = TextCatalog::instance().current;
        processor.selectMemory(currentMemorySlot.load());
        editor = std::make_unique<VantrelEditor>(processor);
        editor->prefs.palette = palette;
        editor->prefs.language = language;
        currentPaletteIndex = palette;
        TextCatalog::instance().setLanguage(language);
        // The drawing tall enough for the whole kit with its cartouche.
        editor->prefs.showSchematic = true;
        editor->prefs.schematicShare = 0.75f;
        editor->setSize(windowWidth, windowHeight);
        editor->refreshFromProcessor();
        waitForFrequencies();
        addAndMakeVisible(*editor);
    }

    ~EditorCrop() override {
        editor->settingsDirty = false;  // a picture never writes the user's settings
    }

    // Centres the picture on the open bubble, inside the window.
    void cutAround(const juce::Component& bubble) {
        const auto centre = bubble.getBounds().getCentre();
        origin = {juce::jlimit(0, std::max(0, editor->getWidth() - cropWidth), centre.x - cropWidth / 2),
                  juce::jlimit(0, std::max(0, editor->getHeight() - cropHeight), centre.y - cropHeight / 2)};
        resized();
    }

    void resized() override { editor->setTopLeftPosition(-origin.x, -origin.y); }

    // The drawing's area of the first zone that `matches`, as the view reports a click.
    template <typename Match>
    std::pair<int, juce::Rectangle<float>> zone(Match matches) const {
        const auto& view = editor->schematicView;
        for (const auto& z : view.drawing.hitZones)
            if (matches(z))
                return {z.component >= 0 ? z.component : z.titleBlockField,
                        {view.toScreen({z.box.minX, z.box.minY}), view.toScreen({z.box.maxX, z.box.maxY})}};
        return {-1, {}};
    }

    std::unique_ptr<VantrelEditor> editor;

private:
    // The switch columns show the worker's frequencies, as a window does a
    // moment after it opens.
    void waitForFrequencies() {
        const auto shown = [this] {
            for (auto* section : editor->sections)
                for (auto* column : section->columns)
                    if (column->frequencies.empty()) return false;
            return true;
        };
        for (int waited = 0; waited < frequencyWaitMs && !shown(); waited += 10) {
            juce::Thread::sleep(10);
            editor->refreshFromProcessor();
        }
    }

    juce::Point<int> origin;
};

}  // namespace

// The value bubble on a part, with `typed` in its value field; `hovered` is
// a zone of the bubble under the pointer (3: the higher series neighbour).
std::unique_ptr<juce::Component> makeEditorValueBubble(Context& context, const char* id, const char* typed,
                                                       int hovered) {
    auto crop = std::make_unique<EditorCrop>(context.processor);
    auto& editor = *crop->editor;
    const int component = context.processor.currentSchematic()->componentIndex(id);
    const auto [index, area] = crop->zone([component](const vntl::HitZone& z) { return z.component == component; });
    editor.schematicView.onComponentClicked(index, area);
    auto& bubble = editor.valueBubble;
    bubble.valueField.setText(juce::String::fromUTF8(typed), false);
    bubble.updateFromText();
    if (hovered != 0) {
        const auto point = hovered < 11 ? ui::ValueBubble::neighbourBounds(hovered - 1).getCentre()
                                        : bubble.revertBounds().getCentre();
        bubble.mouseMove(juce::MouseEvent(juce::Desktop::getInstance().getMainMouseSource(), point, {}, 0, 0, 0, 0, 0,
                                          &bubble, &bubble, {}, point, {}, 0, false));
    }
    crop->cutAround(bubble);
    return crop;
}

// The source-load bubble below the top bar's source and load menu.
std::unique_ptr<juce::Component> makeEditorSourceLoadBubble(Context& context, const char* source, const char* load) {
    auto crop = std::make_unique<EditorCrop>(context.processor);
    auto& editor = *crop->editor;
    editor.topBar.onCustomSourceLoad(editor.topBar.layout.sourceLoad);
    auto& bubble = editor.sourceLoadBubble;
    bubble.sourceField.setText(juce::String::fromUTF8(source), false);
    bubble.loadField.setText(juce::String::fromUTF8(load), false);
    bubble.updateFromText();
    crop->cutAround(bubble);
    return crop;
}

// The text bubble on a cell of the cartouche.
std::unique_ptr<juce::Component> makeEditorTextBubble(Context& context, int field, const char* typed) {
    auto crop = std::make_unique<EditorCrop>(context.processor);
    auto& editor = *crop->editor;
    const auto [index, area] = crop->zone([field](const vntl::HitZone& z) { return z.titleBlockField == field; });
    editor.schematicView.onTitleBlockFieldClicked(index, area);
    auto& bubble = editor.textBubble;
    bubble.textField.setText(juce::String::fromUTF8(typed), false);
    bubble.validate();
    crop->cutAround(bubble);
    return crop;
}

}  // namespace pictures
