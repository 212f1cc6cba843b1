#pragma once

// The rotary control of one potentiometer, bound to a host parameter
// "knob1".."knob6" (plain range 0..1). Every change goes through the
// attachment, so the host sees proper gestures, and the knob shows whatever
// changed the parameter (host, automation, recall, undo). Message thread only.

#include "engine/model/schematic.h"
#include "ui/widgets/PressTimes.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

namespace ui {

class Knob : public juce::Component {
public:
    // The editor fills the members below and then calls
    // attachment.sendInitialUpdate(), so `value` starts at the live value.
    explicit Knob(juce::RangedAudioParameter& parameter);
    ~Knob() override;

    // The point at `radius` from the centre, at rotation v (0..1) of the 270°
    // sweep: 0 lower left, 0.5 straight up, 1 lower right.
    juce::Point<float> pointAt(float radius, float v) const;

    void paint(juce::Graphics& g) override;
    void mouseDown(const juce::MouseEvent& e) override;
    void mouseDrag(const juce::MouseEvent& e) override;
    void mouseUp(const juce::MouseEvent& e) override;
    void mouseDoubleClick(const juce::MouseEvent& e) override;
    void mouseWheelMove(const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel) override;

    juce::ParameterAttachment attachment;
    juce::String label;
    juce::String minLabel, maxLabel;  // the scale's first two texts, else empty
    float value = 0.0f;               // the rotation shown: the parameter's plain value
    float neutral = 0.0f;
    float defaultValue = 0.0f;
    float dragStart = 0.0f;
    bool dragging = false;
    bool ineffective = false;  // the editor also dims the component when set
    int slot = 0;
    PressTimes presses;

    // Knob geometry, in the knob's own coordinates.
    static constexpr float centreY = 148.0f;
    static constexpr float bodyRadius = 30.0f;
    static constexpr float arcRadius = 37.0f;
    static constexpr float neutralDotRadius = 43.0f;
    static constexpr float endLabelRadius = 45.0f;
};

// The knob of a schematic's control, bound to the control's parameter and
// showing its live value, named "Knob " and the parameter id.
std::unique_ptr<Knob> makeKnob(juce::RangedAudioParameter& parameter, const vntl::Control& control);

}  // namespace ui
