#include "ui/bubbles/SourceLoadBubble.h"

#include "engine/model/schematic.h"
#include "engine/model/series.h"
#include "engine/model/value_entry.h"
#include "text/TextCatalog.h"
#include "ui/bubbles/BubbleParts.h"
#include "ui/look/DrawingHelpers.h"
#include "ui/look/Fonts.h"
#include "ui/look/Palette.h"
#include "ui/look/ValueTexts.h"

#include <cmath>

namespace ui {

namespace {

juce::String entryError(const char* entryKey, vntl::ValueParseStatus status, double min, double max) {
    return TextCatalog::instance().text(entryKey) + " : " +
           valueErrorText(status, vntl::ComponentKind::Resistor, vntl::ValueRange{min, max});
}

}  // namespace

SourceLoadBubble::SourceLoadBubble() {
    setName("SourceLoadBubble");
    setWantsKeyboardFocus(true);
    // Tab goes from field to field within the bubble: out of it, what was
    // typed next went to no field while the bubble stayed open.
    setFocusContainerType(FocusContainerType::keyboardFocusContainer);
    // A click on the bubble itself (its title, a taper button) leaves the
    // keys with the field that had them: taken by the bubble, the typing
    // and Return went nowhere.
    setMouseClickGrabsKeyboardFocus(false);
    for (auto* field : {&sourceField, &loadField}) {
        addAndMakeVisible(*field);
        field->onTextChange = [this] { updateFromText(); };
        field->onReturnKey = [this] { apply(); };
        field->onEscapeKey = [this] { dismiss(); };
    }
    setSize(bubbleWidth, bubbleHeight);
    setVisible(false);
}

void SourceLoadBubble::open(double sourceOhms, double loadOhms, juce::Rectangle<float> area) {
    styleTextField(sourceField);
    styleTextField(loadField);
    setFieldText(sourceField, exactResistanceText(sourceOhms));
    setFieldText(loadField, exactResistanceText(loadOhms));
    openedSource = sourceOhms;
    openedLoad = loadOhms;
    applyHovered = false;
    updateFromText();

    place(area);
    setVisible(true);
    toFront(false);
    sourceField.grabKeyboardFocus();
    sourceField.selectAll();
}

void SourceLoadBubble::place(juce::Rectangle<float> area) {
    setTopLeftPosition(
        placeBelow(area, {static_cast<float>(getWidth()), static_cast<float>(getHeight())}, placementFrame(*this)));
}

void SourceLoadBubble::updateFromText() {
    // The fields open on texts in the language's separator. The source is read
    // with the infinity words allowed, then refused: an infinite source is no
    // resistance at all, unreadable rather than too large.
    const std::string separator = decimalSeparatorChar();
    auto s = vntl::parseResistance(sourceField.getText().toStdString(), 0.0, sourceMax, true, separator);
    if (s.status == vntl::ValueParseStatus::Ok && std::isinf(s.value)) {
        s.status = vntl::ValueParseStatus::Unreadable;
        s.value = 0.0;
    }
    const auto l = vntl::parseResistance(loadField.getText().toStdString(), loadMin, loadMax, true, separator);
    valid = s.status == vntl::ValueParseStatus::Ok && l.status == vntl::ValueParseStatus::Ok;

    // Nothing is reported while an entry is still empty: the user is typing.
    errorText = {};
    if (s.status != vntl::ValueParseStatus::Empty && l.status != vntl::ValueParseStatus::Empty) {
        if (s.status != vntl::ValueParseStatus::Ok)
            errorText = entryError("sl.source", s.status, 0.0, sourceMax);
        else if (l.status != vntl::ValueParseStatus::Ok)
            errorText = entryError("sl.load", l.status, loadMin, loadMax);
    }

    if (valid) {
        source = s.value;
        load = l.value;
        if (onPreview) onPreview(&source, &load);
    } else if (onPreview) {
        onPreview(nullptr, nullptr);
    }
    repaint();
}

void SourceLoadBubble::apply() {
    updateFromText();
    if (!valid || !isVisible()) return;
    dismiss();
    // The pair the bubble opened on is no edit: nothing to record or rebuild.
    const bool unchanged =
        source == openedSource && (load == openedLoad || (std::isinf(load) && !std::isfinite(openedLoad)));
    if (!unchanged && onApply) onApply(source, load);
}

void SourceLoadBubble::dismiss() {
    if (!isVisible()) return;
    setVisible(false);
    if (onPreview) onPreview(nullptr, nullptr);
}

juce::Rectangle<float> SourceLoadBubble::applyBounds() const {
    return applyButtonBounds(static_cast<float>(getWidth()), static_cast<float>(getHeight()));
}

void SourceLoadBubble::paint(juce::Graphics& g) {
    const auto& p = currentPalette();
    const auto& catalog = TextCatalog::instance();
    const auto left = juce::Justification::centredLeft;
    drawBubbleBackground(g,
                         {0.5f, 0.5f, static_cast<float>(getWidth()) - 1.0f, static_cast<float>(getHeight()) - 1.0f});
    drawTextInBox(g, catalog.text("sl.title"), makeUiFont(12.5f, true, 0.0f), {12.0f, 12.0f, 306.0f, 18.0f}, left,
                  p.text, 1);

    const struct {
        const juce::TextEditor& field;
        const char* caption;
        const char* range;
    } rows[] = {{sourceField, "sl.source", "sl.sourceRange"}, {loadField, "sl.load", "sl.loadRange"}};
    for (const auto& row : rows) {
        const auto f = row.field.getBounds().toFloat();
        drawTextInBox(g, catalog.text(row.caption), makeUiFont(11.5f, false, 0.0f),
                      {12.0f, f.getY(), 76.0f, f.getHeight()}, left, p.textMuted, 1);
        const float noteX = f.getRight() + 8.0f;
        drawTextInBox(g, catalog.text(row.range), makeUiFont(10.5f, false, 0.0f),
                      {noteX, f.getY(), 318.0f - noteX, f.getHeight()}, left, p.textFaint, 1);
    }

    if (errorText.isNotEmpty())
        drawTextInBox(g, errorText, makeUiFont(11.0f, false, 0.0f),
                      {12.0f, static_cast<float>(loadField.getBottom()) + 6.0f, 306.0f, 16.0f}, left, p.error, 1);
    drawPillButton(g, applyBounds(), catalog.text("value.apply"), true, applyHovered, valid);
}

void SourceLoadBubble::resized() {
    sourceField.setBounds(92, 42, 110, 26);
    loadField.setBounds(92, 76, 110, 26);
}

void SourceLoadBubble::mouseMove(const juce::MouseEvent& e) {
    trackApplyHover(*this, applyBounds(), e.position, applyHovered);
}

void SourceLoadBubble::mouseUp(const juce::MouseEvent& e) {
    if (applyBounds().contains(e.position)) apply();
}

}  // namespace ui
