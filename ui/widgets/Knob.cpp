/*
 * Draws a rotary control and turns drags, wheel steps and double-clicks into changes of one host
 * parameter. The input handlers never write `value`: they send the new value through the
 * attachment, whose callback stores it and repaints, so the user's changes and the host's reach
 * the screen by the same path. A press opens the host's gesture, drags set values inside it and
 * the release closes it, with `dragging` telling whether one is open. Wheel steps and
 * double-clicks are each a complete gesture of their own.
 */
#include "ui/widgets/Knob.h"

#include "text/TextCatalog.h"
#include "ui/look/Fonts.h"
#include "ui/look/Palette.h"

#include <algorithm>
#include <cmath>

namespace ui {

namespace {

constexpr float sweepDegrees = 270.0f;
constexpr float dragPixelsPerTurn = 220.0f;
constexpr float fineDragFactor = 10.0f;  // Shift: ten times finer, for drag and wheel
constexpr float wheelStep = 0.02f;
constexpr float pointerInner = 10.5f;
constexpr float pointerOuter = 22.0f;

// Angle of rotation v, clockwise from straight up, in radians.
float angleOf(float v) {
    // Rotation 0 gives -135 degrees, 0.5 gives 0 and 1 gives 135, which leaves a gap of 90 degrees
    // at the bottom.
    return juce::degreesToRadians(v * sweepDegrees - sweepDegrees / 2.0f);
}

float clamp01(float v) {
    return std::clamp(v, 0.0f, 1.0f);
}

}  // namespace

Knob::Knob(juce::RangedAudioParameter& parameter)
    : attachment(parameter, [this](float newValue) {
          value = newValue;
          repaint();
      }) {}

Knob::~Knob() {
    // The controls are rebuilt (a host restore, a language change) or the
    // window closed mid-drag: the host's gesture must not stay open.
    if (dragging) attachment.endGesture();
}

juce::Point<float> Knob::pointAt(float radius, float v) const {
    // Cosine and sine measure from the right, so a quarter turn is taken off to start from the
    // top; y grows downwards, which keeps the turn clockwise.
    const float theta = angleOf(v) - juce::MathConstants<float>::halfPi;
    return {static_cast<float>(getWidth()) / 2.0f + radius * std::cos(theta), centreY + radius * std::sin(theta)};
}

void Knob::paint(juce::Graphics& g) {
    const auto& p = currentPalette();
    const float width = static_cast<float>(getWidth());
    const juce::Point<float> c{width / 2.0f, centreY};
    const juce::PathStrokeType arcStroke(3.0f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded);
    auto strokeArc = [&](float from, float to, juce::Colour colour) {
        juce::Path arc;
        arc.addCentredArc(c.x, c.y, arcRadius, arcRadius, 0.0f, angleOf(from), angleOf(to), true);
        g.setColour(colour);
        g.strokePath(arc, arcStroke);
    };

    drawTextInBox(g, label, makeUiFont(12.0f, true, 1.2f), {0.0f, 44.0f, width, 16.0f}, juce::Justification::centred,
                  p.text, 0);

    strokeArc(0.0f, 1.0f, p.track);
    // The lit arc joins neutral and value whichever is larger: neutral 0.5 and value 0.3 light 0.3
    // to 0.5. Within 0.001 of neutral there is none.
    if (std::abs(value - neutral) > 0.001f) strokeArc(std::min(neutral, value), std::max(neutral, value), p.accent);

    if (neutral > 0.0f) {
        constexpr float dot = 3.2f;
        g.setColour(p.textMuted);
        g.fillEllipse(juce::Rectangle<float>(dot, dot).withCentre(pointAt(neutralDotRadius, neutral)));
    }

    const auto body = juce::Rectangle<float>(2.0f * bodyRadius, 2.0f * bodyRadius).withCentre(c);
    g.setColour(p.knobFace);
    g.fillEllipse(body);
    g.setColour(p.track);
    g.drawEllipse(body, 1.0f);

    g.setColour(p.text);
    g.drawLine({pointAt(pointerInner, value), pointAt(pointerOuter, value)}, 2.4f);

    // End labels hang below their ends, in boxes narrow enough never to
    // leave the component.
    const auto endFont = makeUiFont(10.0f, false, 0.0f);
    const auto low = pointAt(endLabelRadius, 0.0f);
    const auto high = pointAt(endLabelRadius, 1.0f);
    // Each box is centred on its end point and at most twice as wide as that point's distance from
    // the edge: at width 100 the low end lies near x = 18.2, so its box is about 36.4 wide and
    // starts at 0.
    const float lowWidth = std::min(2.0f * low.x, 48.0f);
    const float highWidth = std::min(2.0f * (width - high.x), 48.0f);
    drawTextInBox(g, minLabel, endFont, {low.x - lowWidth / 2.0f, low.y + 3.0f, lowWidth, 13.0f},
                  juce::Justification::centred, p.textFaint, 0);
    drawTextInBox(g, maxLabel, endFont, {high.x - highWidth / 2.0f, high.y + 3.0f, highWidth, 13.0f},
                  juce::Justification::centred, p.textFaint, 0);

    drawTextInBox(g, TextCatalog::instance().formatNumber(value * 10.0f, 1), makeMonoFont(12.0f, false),
                  {0.0f, 199.0f, width, 16.0f}, juce::Justification::centred, p.textMuted, 0);
}

void Knob::mouseDown(const juce::MouseEvent& e) {
    presses.pressed(e);
    dragStart = value;
    dragging = true;
    attachment.beginGesture();
}

void Knob::mouseDrag(const juce::MouseEvent& e) {
    if (!dragging) return;
    // Offsets from the press, in whole pixels.
    const int dx = juce::roundToInt(e.position.x - e.mouseDownPosition.x);
    const int dy = juce::roundToInt(e.position.y - e.mouseDownPosition.y);
    float scale = dragPixelsPerTurn;
    if (e.mods.isShiftDown()) scale *= fineDragFactor;
    // Right and up both raise the value, counted from the press and not from the last event. From
    // 0.9, 22 pixels up reach 1; after 100 pixels up the value falls only once the offset is back
    // under 22.
    attachment.setValueAsPartOfGesture(clamp01(dragStart + static_cast<float>(dx - dy) / scale));
}

void Knob::mouseUp(const juce::MouseEvent&) {
    // Clearing the flag keeps the destructor from ending the same gesture a second time.
    if (dragging) attachment.endGesture();
    dragging = false;
}

void Knob::mouseDoubleClick(const juce::MouseEvent& e) {
    // Not a double-click on the knob whose first click closed a bubble above it.
    if (!presses.continuesHere(e)) return;
    attachment.setValueAsCompleteGesture(defaultValue);
}

void Knob::mouseWheelMove(const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel) {
    // A purely sideways scroll would otherwise count as a step down below.
    if (wheel.deltaY == 0.0f) return;
    float step = wheelStep;
    if (e.mods.isShiftDown()) step /= fineDragFactor;
    // Only the wheel's direction counts, not its distance: 0.02 for each event, or 0.002 with
    // Shift.
    attachment.setValueAsCompleteGesture(clamp01(value + (wheel.deltaY > 0.0f ? step : -step)));
}

std::unique_ptr<Knob> makeKnob(juce::RangedAudioParameter& parameter, const vntl::Control& control) {
    auto knob = std::make_unique<Knob>(parameter);
    knob->setName("Knob " + juce::String(control.parameter));
    knob->label = juce::String::fromUTF8(control.label.c_str());
    if (control.scale.size() >= 2) {
        knob->minLabel = juce::String::fromUTF8(control.scale[0].c_str());
        knob->maxLabel = juce::String::fromUTF8(control.scale[1].c_str());
    }
    knob->defaultValue = static_cast<float>(control.defaultValue);
    knob->neutral = static_cast<float>(control.neutral);
    knob->slot = control.slot;
    knob->attachment.sendInitialUpdate();
    return knob;
}

}  // namespace ui
