#include "ui/widgets/Knob.h"

#include "plugin/VantrelProcessor.h"
#include "tests/ui/ui_test_support.h"

#include <memory>

namespace {

// A knob bound, as the editor binds it, to the processor's "knob1", with the
// host's view of the parameter recorded: gestures begun and ended. The
// parameter keeps four decimals, hence the tolerances.
class KnobTest : public UiTest, private juce::AudioProcessorParameter::Listener {
protected:
    KnobTest() : parameter(*processor.parameters.getParameter("knob1")), knob(parameter) {
        knob.setBounds(0, 0, 104, 230);
        knob.defaultValue = 0.5f;
        knob.neutral = 0.5f;
        parameter.addListener(this);
    }
    ~KnobTest() override { parameter.removeListener(this); }

    void setValue(float v) { parameter.setValueNotifyingHost(parameter.convertTo0to1(v)); }
    float valueNow() const { return parameter.convertFrom0to1(parameter.getValue()); }

    void drag(juce::Point<float> offset, juce::ModifierKeys mods = {}) {
        knob.mouseDrag(mouseAt(knob, press + offset, mods, press));
    }

    const juce::Point<float> press{52.0f, 148.0f};
    VantrelProcessor processor;
    juce::RangedAudioParameter& parameter;
    ui::Knob knob;
    int begun = 0;
    int ended = 0;

private:
    void parameterValueChanged(int, float) override {}
    void parameterGestureChanged(int, bool starting) override { ++(starting ? begun : ended); }
};

TEST_F(KnobTest, ShowsTheParametersValueWhateverChangedIt) {
    setValue(0.3f);
    knob.attachment.sendInitialUpdate();
    EXPECT_FLOAT_EQ(knob.value, 0.3f);
    setValue(0.8f);  // as the host or a recall would
    EXPECT_FLOAT_EQ(knob.value, 0.8f);
}

TEST_F(KnobTest, DragIsOneGestureScaledByShift) {
    struct Step {
        float dx, dy;
        bool shift;
        float value;
    };
    struct Case {
        float start;
        std::vector<Step> steps;
    };
    const juce::ModifierKeys shift(juce::ModifierKeys::shiftModifier);
    const Case cases[] = {
        {0.0f, {{220, 0, false, 1.0f}}},
        {0.0f, {{110, -110, false, 1.0f}}},  // right and up both turn it up
        {0.0f, {{220, 0, true, 0.1f}}},
        {0.5f,
         {{-55, 0, false, 0.25f}, {-55, 55, false, 0.0f}, {-55, 55, true, 0.45f}}},  // Shift rescales the whole offset
        {0.5f, {{0, -330, false, 1.0f}, {0, 330, false, 0.0f}}},                     // clamped both ways
        {0.2f, {{10.4f, 0, false, 0.2f + 10.0f / 220.0f}}},                          // whole pixels
    };
    for (const auto& c : cases) {
        setValue(c.start);
        knob.attachment.sendInitialUpdate();
        begun = ended = 0;
        knob.mouseDown(mouseAt(knob, press));
        for (const auto& s : c.steps) {
            drag({s.dx, s.dy}, s.shift ? shift : juce::ModifierKeys{});
            EXPECT_NEAR(valueNow(), s.value, 5e-5f) << c.start << " by " << s.dx << "," << s.dy;
            EXPECT_FLOAT_EQ(knob.value, valueNow());
        }
        EXPECT_EQ(begun, 1);
        EXPECT_EQ(ended, 0);
        knob.mouseUp(mouseAt(knob, press));
        EXPECT_EQ(ended, 1);
        EXPECT_FALSE(knob.dragging);
    }
}

// The controls are rebuilt, or the window closed, while a knob is held: the
// host's gesture still ends, once.
TEST_F(KnobTest, KnobDeletedMidDragEndsItsGesture) {
    auto held = std::make_unique<ui::Knob>(parameter);
    held->setBounds(0, 0, 104, 230);
    held->mouseDown(mouseAt(*held, press));
    held->mouseDrag(mouseAt(*held, press + juce::Point<float>{20.0f, 0.0f}, {}, press));
    ASSERT_EQ(begun, 1);
    held.reset();
    EXPECT_EQ(ended, 1);

    auto released = std::make_unique<ui::Knob>(parameter);
    released->mouseDown(mouseAt(*released, press));
    released->mouseUp(mouseAt(*released, press));
    released.reset();
    EXPECT_EQ(ended, 2);
}

TEST_F(KnobTest, WheelStepsAreCompleteGestures) {
    const juce::ModifierKeys shift(juce::ModifierKeys::shiftModifier);
    struct Case {
        float start;
        float deltaX, deltaY;
        bool shift;
        float value;
        int gestures;
    };
    const Case cases[] = {
        {0.5f, 0, 0.01f, false, 0.52f, 1},  {0.5f, 0, 3.0f, false, 0.52f, 1},  // one step whatever the size
        {0.5f, 0, -0.2f, true, 0.498f, 1},  {0.99f, 0, 0.1f, false, 1.0f, 1}, {1.0f, 0, 0.1f, false, 1.0f, 0},
        {0.001f, 0, -0.1f, false, 0.0f, 1}, {0.5f, 0.3f, 0, false, 0.5f, 0},  // sideways movement does nothing
    };
    for (const auto& c : cases) {
        setValue(c.start);
        knob.attachment.sendInitialUpdate();
        begun = ended = 0;
        knob.mouseWheelMove(mouseAt(knob, press, c.shift ? shift : juce::ModifierKeys{}), wheel(c.deltaX, c.deltaY));
        EXPECT_NEAR(valueNow(), c.value, 1e-6f) << c.start << " " << c.deltaY;
        EXPECT_EQ(begun, c.gestures) << c.start << " " << c.deltaY;
        EXPECT_EQ(ended, c.gestures);
    }
}

TEST_F(KnobTest, DoubleClickResetsToTheDefault) {
    for (const auto& [start, gestures] : {std::pair{0.9f, 1}, std::pair{0.5f, 0}}) {
        setValue(start);
        knob.attachment.sendInitialUpdate();
        for (const int clicks : {1, 2}) {
            knob.mouseDown(mouseAt(knob, press, {}, press, clicks));
            knob.mouseUp(mouseAt(knob, press, {}, press, clicks));
        }
        begun = ended = 0;
        knob.mouseDoubleClick(mouseAt(knob, press, {}, press, 2));
        EXPECT_FLOAT_EQ(valueNow(), 0.5f);
        EXPECT_EQ(begun, gestures) << "from " << start;
        EXPECT_EQ(ended, gestures);
    }

    // A double-click whose first click was made elsewhere, on a bubble that
    // closed over the knob, leaves it alone.
    ui::Knob other(parameter);
    setValue(0.9f);
    other.mouseDown(mouseAt(other, press, {}, press, 2));
    other.mouseUp(mouseAt(other, press, {}, press, 2));
    other.mouseDoubleClick(mouseAt(other, press, {}, press, 2));
    EXPECT_FLOAT_EQ(valueNow(), 0.9f);
}

// Pixels at computed points: the body, the track, the value arc between the
// neutral point and the value, the neutral dot, the pointer.
TEST_F(KnobTest, PaintsArcNeutralDotAndPointer) {
    const auto& p = paletteFor(0, 0);
    struct Case {
        float value, neutral;
        float probeRotation;  // on the arc's radius
        bool accentThere;
        bool dotShown;
    };
    const Case cases[] = {
        {1.0f, 0.5f, 0.75f, true, true},    {0.2f, 0.5f, 0.35f, true, true},
        {0.5f, 0.5f, 0.5f, false, true},     // at neutral: no value arc
        {0.5004f, 0.5f, 0.5f, false, true},  // within 0.001 counts as neutral
        {0.6f, 0.0f, 0.3f, true, false},     // neutral 0 draws no dot
        {0.6f, 0.0f, 0.8f, false, false},
    };
    for (const auto& c : cases) {
        knob.neutral = c.neutral;
        setValue(c.value);
        knob.attachment.sendInitialUpdate();
        const auto image = render(knob);
        const auto arc = pixelAt(image, knob.pointAt(ui::Knob::arcRadius, c.probeRotation));
        EXPECT_TRUE(sameColour(arc, c.accentThere ? p.accent : p.track, 20))
            << c.value << " from " << c.neutral << " at " << c.probeRotation;
        const auto dot = pixelAt(image, knob.pointAt(ui::Knob::neutralDotRadius, c.neutral));
        EXPECT_EQ(dot.getAlpha() > 128, c.dotShown) << c.neutral;
        EXPECT_TRUE(sameColour(pixelAt(image, knob.pointAt(25.0f, c.value + 0.5f)), p.knobFace));
        EXPECT_GT(pixelAt(image, knob.pointAt(16.0f, c.value)).getPerceivedBrightness(), 0.6f) << "pointer";
    }
}

}  // namespace
