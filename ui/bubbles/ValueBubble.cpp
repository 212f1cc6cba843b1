/*
 * Edits the value of one component, with a pot's taper or an inductor's winding resistance, and
 * previews each readable entry. `open` keeps the schematic and a copy of the setup, and previews
 * and edits are worked out from that copy. The text fields are the source of the state: typing, a
 * taper button and the wheel all end in `updateFromText`, which sets `value`, `taper` and `dcr`,
 * the neighbours offered, the result line and the preview. A neighbour button or Apply goes on to
 * `applyValue`, which closes the bubble before it calls `onApply`. `schematic`, `component` and
 * `kind` belong together and are set in `open` only.
 */
#include "ui/bubbles/ValueBubble.h"

#include "engine/model/edit_operations.h"
#include "engine/model/value_entry.h"
#include "engine/model/value_text.h"
#include "text/TextCatalog.h"
#include "ui/bubbles/BubbleParts.h"
#include "ui/look/DrawingHelpers.h"
#include "ui/look/Fonts.h"
#include "ui/look/Palette.h"
#include "ui/look/ValueTexts.h"

#include <cmath>

namespace ui {

namespace {

// Ids returned by `zoneAt`, where 0 means no button. A button's id is its group's base plus its
// index, so 12 is the middle taper, and the mouse handlers subtract the base to get the index
// back. The groups must not overlap.
constexpr int neighbourZone = 1;  // 1..3
constexpr int taperZone = 11;     // 11..13
constexpr int revertZone = 20;
constexpr int applyZone = 21;

// The series buttons are 24 px high and end at 116, above the taper row. The taper row needs no
// second position, because a pot has a series row whatever the user's choice of series.
constexpr float titleHeight = 18.0f;
constexpr float seriesRowY = 92.0f;
constexpr float taperRowY = 128.0f;

// The kinds with one more row: the winding resistance field of an inductor, the taper buttons of a
// pot.
bool hasExtraRow(vntl::ComponentKind kind) {
    return kind == vntl::ComponentKind::Inductor || kind == vntl::ComponentKind::Pot;
}

// Null for the other kinds, whose title in `paint` is then the reference alone.
const char* kindKey(vntl::ComponentKind kind) {
    switch (kind) {
        case vntl::ComponentKind::Resistor:
            return "kind.resistor";
        case vntl::ComponentKind::Capacitor:
            return "kind.capacitor";
        case vntl::ComponentKind::Inductor:
            return "kind.inductor";
        case vntl::ComponentKind::Pot:
            return "kind.pot";
        default:
            return nullptr;
    }
}

// "±0 %" for a value within half a tenth of a percent, else "+4,3 %".
juce::String deviationText(double percent) {
    // The literal is split because "\xb1" followed directly by "0" would be read as one longer hex
    // escape.
    if (std::abs(percent) < 0.05)
        return juce::String::fromUTF8(
            "\xc2\xb1"
            "0 %");
    // U+00A0 is a no-break space, which keeps the sign on the number's line.
    return TextCatalog::instance().formatSigned(percent, 1) + juce::String::charToString(0x00A0) + "%";
}

}  // namespace

vntl::SeriesNeighbours offeredNeighbours(double value, vntl::PreferredSeries series, vntl::ValueRange range) {
    auto offered = vntl::nearestSeriesValues(value, series, range);
    // Without a nearest value in range there is nothing to search from, so the first result
    // stands.
    if (!offered.nearestInRange) return offered;
    // The nearest's own neighbours stand in for a side it already fills.
    const auto around = vntl::nearestSeriesValues(offered.nearest, series, range);
    // If the nearest has no lower neighbour either, `hasLower` turns false and the button stays
    // empty, rather than repeating the nearest.
    if (offered.hasLower && offered.lower == offered.nearest) {
        offered.lower = around.lower;
        offered.hasLower = around.hasLower;
    }
    if (offered.hasHigher && offered.higher == offered.nearest) {
        offered.higher = around.higher;
        offered.hasHigher = around.hasHigher;
    }
    return offered;
}

ValueBubble::ValueBubble() {
    setName("ValueBubble");
    setWantsKeyboardFocus(true);
    // Tab goes from field to field within the bubble: out of it, what was
    // typed next went to no field while the bubble stayed open.
    setFocusContainerType(FocusContainerType::keyboardFocusContainer);
    // A click on the bubble itself (its title, a taper button) leaves the
    // keys with the field that had them: taken by the bubble, the typing
    // and Return went nowhere.
    setMouseClickGrabsKeyboardFocus(false);
    for (auto* field : {&valueField, &dcrField}) {
        addAndMakeVisible(*field);
        // `updating` is set while the bubble writes a field itself, so that a half-written state
        // is not read as an entry.
        field->onTextChange = [this] {
            if (!updating) updateFromText();
        };
        field->onReturnKey = [this] { apply(); };
        field->onEscapeKey = [this] { dismiss(); };
    }
    // The size is left to `open`, since the height depends on the kind and the series.
    setVisible(false);
}

void ValueBubble::open(std::shared_ptr<const vntl::Schematic> shownSchematic, const vntl::Setup& currentSetup,
                       int componentIndex, const vntl::SeriesChoice& series, juce::Rectangle<float> area) {
    // A missing schematic or a bad index changes nothing. Past this test `component` is a valid
    // index into `schematic->components`, and the other methods use it unchecked.
    if (shownSchematic == nullptr || componentIndex < 0 ||
        componentIndex >= static_cast<int>(shownSchematic->components.size()))
        return;
    // The shared pointer keeps this schematic alive for as long as the bubble refers to its parts,
    // even if the caller moves on to another.
    schematic = std::move(shownSchematic);
    setup = currentSetup;
    component = componentIndex;
    resistorSeries = series.resistors;
    capacitorSeries = series.capacitors;
    inductorSeries = series.inductors;
    const auto index = static_cast<size_t>(component);
    const auto& part = schematic->components[index];
    kind = part.kind;
    // The setup's lists may be shorter than the list of components; a part beyond their end has
    // the schematic's own figure.
    taper = index < setup.tapers.size() ? setup.tapers[index] : part.taper;
    dcr = index < setup.dcr.size() ? setup.dcr[index] : part.dcr;
    hoveredZone = 0;
    wheelSum = 0.0f;

    styleTextField(valueField);
    styleTextField(dcrField);
    dcrField.setVisible(kind == vntl::ComponentKind::Inductor);
    // `kind` and the three series have to be set by now, as both calls read them.
    setSize(bubbleWidth, heightFor(kind, bubbleSeries()));
    resized();  // the rows move with the kind even when the size stays

    // The winding resistance goes in first, so that the value's first
    // reading never combines it with the previous part's.
    if (kind == vntl::ComponentKind::Inductor) {
        const juce::ScopedValueSetter<bool> quiet(updating, true);
        setFieldText(dcrField, fromUtf8(vntl::exactOhmsText(dcr)));
    }
    // This also runs the first reading, so the neighbours and the result line are ready before the
    // bubble is shown.
    setValueText(setupValue(), taper);

    // After `setSize`, because the placement uses the current width and height.
    place(area, placementFrame(*this));
    setVisible(true);
    toFront(false);
    // Only after `setVisible`: a hidden component cannot take the keyboard focus.
    valueField.grabKeyboardFocus();
    valueField.selectAll();
}

void ValueBubble::place(juce::Rectangle<float> area, juce::Rectangle<float> frame) {
    setTopLeftPosition(placeBeside(area, {static_cast<float>(getWidth()), static_cast<float>(getHeight())}, frame));
}

// Writes the value as text and reads it back, so a button or the wheel takes the same path as
// typing. `newTaper` is not stored here: it goes into the text, and `updateFromText` sets `taper`
// if the reading reports one.
void ValueBubble::setValueText(double newValue, vntl::Taper newTaper) {
    if (schematic == nullptr) return;
    {
        const juce::ScopedValueSetter<bool> quiet(updating, true);
        const auto& part = schematic->components[static_cast<size_t>(component)];
        // Every digit the value needs: the drawing's three would read back as
        // another value, and confirming would change the part.
        setFieldText(valueField, fromUtf8(vntl::exactValueText(part, newValue, newTaper, decimalSeparatorChar())));
    }
    // Written whole by the bubble (opened, a taper chosen, a wheel step): what
    // is typed next replaces it, as it would at opening, not mixes into it.
    valueField.selectAll();
    updateFromText();
}

// Reads the fields into the bubble's state. `value`, `taper` and `dcr` are overwritten only by a
// successful reading, so after a bad entry they still hold the last good one and `valid` must be
// checked first.
void ValueBubble::updateFromText() {
    if (schematic == nullptr) return;
    const auto range = vntl::valueRange(kind);
    // The field holds the language's separator when the bubble wrote it.
    const auto read = vntl::parseComponentValue(kind, valueField.getText().toStdString(), decimalSeparatorChar());
    juce::String error;
    valid = read.status == vntl::ValueParseStatus::Ok;
    if (valid) {
        value = read.value;
        // A text without a taper keeps the current one, so typing a new number alone does not
        // change a pot's law.
        if (read.taperGiven) taper = read.taper;
    } else if (read.status != vntl::ValueParseStatus::Empty) {
        error = valueErrorText(read.status, kind, range);
    }

    // An inductor needs both fields readable. A good winding resistance is stored even when the
    // value is bad, and is then ready once the value is corrected.
    if (kind == vntl::ComponentKind::Inductor) {
        const auto winding = vntl::parseWindingResistance(dcrField.getText().toStdString(), decimalSeparatorChar());
        if (winding.status == vntl::ValueParseStatus::Ok) {
            dcr = winding.value;
        } else {
            valid = false;
            // The value's own problem is the one to fix first.
            if (error.isEmpty() && winding.status != vntl::ValueParseStatus::Empty)
                error = TextCatalog::instance().text("value.dcr") + " : " +
                        valueErrorText(winding.status, vntl::ComponentKind::Resistor, vntl::windingResistanceRange());
        }
    }
    // An invalid entry is not always an error, as with an empty field; `paint` takes the colour of
    // the result line from this flag, not from `valid`.
    hasError = error.isNotEmpty();

    if (valid) {
        const auto series = bubbleSeries();
        resultText = "= " + formatComponentValue(kind, value);
        if (kind == vntl::ComponentKind::Pot) resultText += juce::String(" ") + vntl::taperWord(taper);
        if (!vntl::isOnSeries(value, series)) resultText += "   " + TextCatalog::instance().text("value.outOfSeries");
        // Computed from the value just read, so the buttons follow the typing.
        neighbours = offeredNeighbours(value, series, range);
        preview(value, taper, dcr);
    } else {
        resultText = error;
        // Cleared along with the preview, so that neither the buttons nor the sound stay on an
        // entry that is no longer in the field.
        neighbours = {};
        if (onPreview) onPreview(nullptr);
    }
    repaint();
}

void ValueBubble::apply() {
    // Return can arrive before the editor's posted change message, so the fields are read once
    // more and the applied value is the one on screen.
    updateFromText();
    if (!valid || !isVisible()) return;
    applyValue(value);
}

// Takes the value as an argument because a neighbour button applies another one than was typed;
// the taper and winding resistance are those last read.
void ValueBubble::applyValue(double applied) {
    dismiss();
    // What the part already holds is no edit: nothing to record or rebuild.
    auto changed = setup;
    // `changed` is a scratch copy that serves only to learn whether the edit alters anything. The
    // edit itself is left to `onApply`, and `setup` stays as it was at opening.
    if (vntl::setComponentValue(*schematic, changed, component, applied, taper, dcr) && onApply)
        onApply(component, applied, taper, dcr);
}

// Starts from the opening setup each time, so one preview replaces the last instead of adding to
// it. The callback gets a pointer to a local copy, valid only during the call.
void ValueBubble::preview(double previewValue, vntl::Taper previewTaper, double previewDcr) {
    if (!onPreview || schematic == nullptr) return;
    auto previewed = setup;
    vntl::setComponentValue(*schematic, previewed, component, previewValue, previewTaper, previewDcr);
    onPreview(&previewed);
}

void ValueBubble::dismiss() {
    // A bubble already hidden sends no second end of preview.
    if (!isVisible()) return;
    setVisible(false);
    if (onPreview) onPreview(nullptr);
}

// The series the buttons and the wheel work with. A pot has a fixed one of its own; `Free` means
// no series and therefore no row of neighbours.
vntl::PreferredSeries ValueBubble::bubbleSeries() const {
    switch (kind) {
        case vntl::ComponentKind::Resistor:
            return resistorSeries;
        case vntl::ComponentKind::Capacitor:
            return capacitorSeries;
        case vntl::ComponentKind::Inductor:
            return inductorSeries;
        case vntl::ComponentKind::Pot:
            return vntl::PreferredSeries::Usual;
        default:
            return vntl::PreferredSeries::Free;
    }
}

bool ValueBubble::hasSeriesRow() const {
    return bubbleSeries() != vntl::PreferredSeries::Free;
}

// Works from its arguments alone and has to agree with the rows in `paint` and `resized`. A
// resistor on a series gets 36 + 126 = 162, one without 36 + 92 = 128, and a pot 36 + 126 + 34 =
// 196.
int ValueBubble::heightFor(vntl::ComponentKind componentKind, vntl::PreferredSeries series) {
    const bool seriesRow = componentKind == vntl::ComponentKind::Pot || series != vntl::PreferredSeries::Free;
    return 36 + (seriesRow ? 126 : 92) + (hasExtraRow(componentKind) ? 34 : 0);
}

// The buttons start at 12, 116 and 220, and the last one ends at 318, in line with the value
// field.
juce::Rectangle<float> ValueBubble::neighbourBounds(int i) {
    return {12.0f + 104.0f * static_cast<float>(i), seriesRowY, 98.0f, 24.0f};
}

// Starts at 126, 190 and 254 and ends at 318. The boxes touch, so there is no dead strip between
// them; `paint` draws each face 2 px narrower.
juce::Rectangle<float> ValueBubble::taperBounds(int j) {
    return {126.0f + 64.0f * static_cast<float>(j), taperRowY, 64.0f, 22.0f};
}

juce::Rectangle<float> ValueBubble::applyBounds() const {
    return applyButtonBounds(static_cast<float>(getWidth()), static_cast<float>(getHeight()));
}

juce::Rectangle<float> ValueBubble::revertBounds() const {
    const auto applyBox = applyBounds();
    return {12.0f, applyBox.getY(), applyBox.getX() - 22.0f, 24.0f};
}

// Tests only the rows this kind shows. A neighbour's zone is returned even when the button is
// empty, so callers must also ask `offered`.
int ValueBubble::zoneAt(juce::Point<float> point) const {
    const bool seriesRow = hasSeriesRow();
    const bool pot = kind == vntl::ComponentKind::Pot;
    for (int i = 0; i < 3; ++i) {
        if (seriesRow && neighbourBounds(i).contains(point)) return neighbourZone + i;
        if (pot && taperBounds(i).contains(point)) return taperZone + i;
    }
    if (revertBounds().contains(point)) return revertZone;
    if (applyBounds().contains(point)) return applyZone;
    return 0;
}

// The value in force at opening, which stands in where the typed text cannot be read.
double ValueBubble::setupValue() const {
    const auto index = static_cast<size_t>(component);
    if (index < setup.values.size()) return setup.values[index];
    return schematic->components[index].value;
}

// Indices run 0 lower, 1 nearest, 2 higher. While the entry is invalid there are no neighbours to
// offer.
bool ValueBubble::offered(int neighbour) const {
    if (!valid) return false;
    switch (neighbour) {
        case 0:
            return neighbours.hasLower;
        case 1:
            return neighbours.nearestInRange;
        default:
            return neighbours.hasHigher;
    }
}

// Meaningful only where `offered` returns true for the same index.
double ValueBubble::neighbourValue(int neighbour) const {
    return neighbour == 0 ? neighbours.lower : (neighbour == 1 ? neighbours.nearest : neighbours.higher);
}

void ValueBubble::paint(juce::Graphics& g) {
    if (schematic == nullptr) return;
    const auto& p = currentPalette();
    const auto& catalog = TextCatalog::instance();
    const auto& part = schematic->components[static_cast<size_t>(component)];
    const float width = static_cast<float>(getWidth());
    const std::string separator = decimalSeparatorChar();
    const auto left = juce::Justification::centredLeft;

    drawBubbleBackground(g, {0.5f, 0.5f, width - 1.0f, static_cast<float>(getHeight()) - 1.0f});

    const auto series = bubbleSeries();
    const auto captionFont = makeUiFont(11.0f, false, 0.0f);
    const juce::String caption = series == vntl::PreferredSeries::Usual
                                     ? seriesDisplayName(series)
                                     : catalog.textWith("value.series", seriesDisplayName(series));
    const float captionWidth = textWidth(caption, captionFont) + 2.0f;
    juce::String title = fromUtf8(vntl::displayedReference(*schematic, setup, component));
    if (const char* key = kindKey(kind)) title += juce::String::fromUTF8(" \xc2\xb7 ") + catalog.text(key);
    // The title gives way to the caption: with a caption 80 px wide it gets 306 - 80 - 8 = 218 and
    // ends at 230, 8 px before the caption at 238.
    drawTextInBox(g, title, makeUiFont(12.5f, true, 0.0f), {12.0f, 12.0f, 306.0f - captionWidth - 8.0f, titleHeight},
                  left, p.text, 1);
    drawTextInBox(g, caption, captionFont, {318.0f - captionWidth, 12.0f, captionWidth, titleHeight},
                  juce::Justification::centredRight, p.textMuted, 0);

    if (resultText.isNotEmpty())
        drawTextInBox(g, resultText, captionFont, {12.0f, 68.0f, 306.0f, 16.0f}, left, hasError ? p.error : p.textMuted,
                      1);

    if (hasSeriesRow()) {
        for (int i = 0; i < 3; ++i) {
            const bool isOffered = offered(i);
            const bool hovered = isOffered && hoveredZone == neighbourZone + i;
            const auto box = neighbourBounds(i);
            g.setColour(hovered ? p.accentDim.withAlpha(static_cast<juce::uint8>(0x59)) : p.panel);
            g.fillRoundedRectangle(box, 5.0f);
            g.setColour(hovered ? p.accent
                                : (isOffered ? p.border : p.border.withAlpha(static_cast<juce::uint8>(0x80))));
            g.drawRoundedRectangle(box.reduced(0.5f), 5.0f, 1.0f);
            // A side with nothing to offer keeps its faded empty box, so the other buttons do not
            // move.
            if (!isOffered) continue;
            const double shown = neighbourValue(i);
            const auto label = fromUtf8(vntl::valueText(part, shown, vntl::Taper::Lin, separator));
            const int space = label.indexOfChar(' ');
            // Only the part before the first space is drawn; a label without a space is drawn
            // whole.
            drawTextInBox(g, space >= 0 ? label.substring(0, space) : label, makeMonoFont(11.5f, i == 1),
                          {box.getX() + 6.0f, box.getY(), 39.08f, box.getHeight()}, left, p.text, 0);
            drawTextInBox(g, deviationText(vntl::deviationPercent(value, shown)), makeMonoFont(10.0f, false),
                          {box.getX() + 45.08f, box.getY(), 46.92f, box.getHeight()}, juce::Justification::centredRight,
                          p.textMuted, 0);
        }
    }

    if (kind == vntl::ComponentKind::Pot) {
        drawTextInBox(g, catalog.text("value.law"), captionFont, {12.0f, taperRowY, 108.0f, 22.0f}, left, p.textMuted,
                      0);
        for (int j = 0; j < 3; ++j) {
            // The button index is taken as the `Taper` value, here and in `mouseUp`, so the first
            // three enumerators must stay 0 to 2 in the order shown.
            const bool selected = static_cast<int>(taper) == j;
            const auto box = taperBounds(j);
            const juce::Rectangle<float> face{box.getX() + 1.0f, box.getY(), 62.0f, 22.0f};
            g.setColour(selected ? p.accentDim : p.panel);
            g.fillRoundedRectangle(face, 5.0f);
            g.setColour(selected ? p.accent : (hoveredZone == taperZone + j ? p.textMuted : p.border));
            g.drawRoundedRectangle(face.reduced(0.5f), 5.0f, 1.0f);
            drawTextInBox(g, vntl::taperWord(static_cast<vntl::Taper>(j)), makeMonoFont(11.0f, selected), box,
                          juce::Justification::centred, selected ? p.onAccent : p.textMuted, 0);
        }
    }

    if (kind == vntl::ComponentKind::Inductor) {
        const auto field = dcrField.getBounds().toFloat();
        drawTextInBox(g, catalog.text("value.dcr"), captionFont,
                      {12.0f, field.getY(), field.getX() - 20.0f, field.getHeight()}, left, p.textMuted, 1);
    }

    // From the schematic's part, not the setup: this is the value before any edit, and may differ
    // from what the bubble opened on.
    const auto origin = fromUtf8(vntl::valueText(part, part.value, part.taper, separator));
    drawPillButton(g, revertBounds(), catalog.textWith("value.origin", origin), false, hoveredZone == revertZone, true);
    drawPillButton(g, applyBounds(), catalog.text("value.apply"), true, hoveredZone == applyZone, valid);
}

void ValueBubble::resized() {
    valueField.setBounds(12, 38, 306, 26);
    // The field moves up by 34 px when there is no series row, the same 126 to 92 step as in
    // `heightFor`.
    if (kind == vntl::ComponentKind::Inductor) dcrField.setBounds(198, hasSeriesRow() ? 126 : 92, 120, 26);
}

void ValueBubble::mouseMove(const juce::MouseEvent& e) {
    const int zone = zoneAt(e.position);
    // Acts on a change of zone only, so moving within one button does not send the same preview
    // again.
    if (zone == hoveredZone) return;
    hoveredZone = zone;
    setMouseCursor(zone != 0 ? juce::MouseCursor::PointingHandCursor : juce::MouseCursor::NormalCursor);
    const int neighbour = zone - neighbourZone;
    // Hovering over an offered neighbour lets it be heard without touching the text; moving on to
    // another zone brings the typed value back.
    if (neighbour >= 0 && neighbour < 3 && offered(neighbour))
        preview(neighbourValue(neighbour), taper, dcr);
    else if (valid)
        preview(value, taper, dcr);
    repaint();
}

void ValueBubble::mouseExit(const juce::MouseEvent&) {
    // Outside the buttons `mouseMove` has already put the typed value back.
    if (hoveredZone == 0) return;
    hoveredZone = 0;
    if (valid) preview(value, taper, dcr);
    repaint();
}

void ValueBubble::mouseUp(const juce::MouseEvent& e) {
    // Closed under the press (the state it was opened on changed): the
    // release applies nothing, as Return would not.
    if (!isVisible()) return;
    const int zone = zoneAt(e.position);
    const int neighbour = zone - neighbourZone;
    if (neighbour >= 0 && neighbour < 3) {
        // A click on an empty neighbour box does nothing and leaves the bubble open.
        if (offered(neighbour)) applyValue(neighbourValue(neighbour));
    } else if (zone >= taperZone && zone < taperZone + 3) {
        // With an unreadable text the setup's value is written instead, so choosing a taper also
        // leaves a valid entry behind.
        setValueText(valid ? value : setupValue(), static_cast<vntl::Taper>(zone - taperZone));
    } else if (zone == revertZone) {
        dismiss();
        if (onRevert) onRevert(component);
    } else if (zone == applyZone) {
        apply();
    }
}

void ValueBubble::mouseWheelMove(const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel) {
    if (!valueField.getBounds().toFloat().contains(e.position)) return;
    // `isReversed` marks a system setting that inverts scrolling; undoing it keeps the step tied
    // to the wheel's own direction.
    wheelSum += wheel.isReversed ? -wheel.deltaY : wheel.deltaY;
    // Small movements add up until they reach the threshold. Three of 0.4 thresholds each give one
    // step at the third, and the 0.2 left over is dropped by the reset below.
    if (std::abs(wheelSum) < wheelThreshold) return;
    if (schematic != nullptr) {
        const double current = valid ? value : setupValue();
        const double stepped =
            vntl::stepSeriesValue(current, bubbleSeries(), wheelSum > 0.0f ? 1 : -1, vntl::valueRange(kind));
        // Written through the text, so the step is previewed and the neighbours are worked out
        // afresh.
        setValueText(stepped, taper);
    }
    wheelSum = 0.0f;
}

}  // namespace ui
