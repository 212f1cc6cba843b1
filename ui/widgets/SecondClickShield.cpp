#include "ui/widgets/SecondClickShield.h"

namespace ui {

namespace {

// How far the framework lets a second click stray from the first (a mouse's).
constexpr int tolerancePixels = 8;

}  // namespace

SecondClickShield::SecondClickShield() {
    setName("SecondClickShield");
    setInterceptsMouseClicks(true, false);
}

void SecondClickShield::raiseAfterPress() {
    auto* parent = getParentComponent();
    if (parent == nullptr) return;
    const auto& mouse = juce::Desktop::getInstance().getMainMouseSource();
    const auto pressed = mouse.getLastMouseDownTime();
    const auto window = juce::RelativeTime::milliseconds(juce::MouseEvent::getDoubleClickTimeout());
    // Answered by a key, or by a press past a double-click's time: no second
    // click is coming.
    if (juce::Time::getCurrentTime() - pressed >= window) return;
    until = pressed + window;
    const auto at = parent->getLocalPoint(nullptr, mouse.getLastMouseDownPosition()).roundToInt();
    setBounds(juce::Rectangle<int>(2 * tolerancePixels, 2 * tolerancePixels).withCentre(at));
    setVisible(true);
    toFront(false);
}

bool SecondClickShield::hitTest(int, int) {
    return juce::Time::getCurrentTime() < until;
}

}  // namespace ui
