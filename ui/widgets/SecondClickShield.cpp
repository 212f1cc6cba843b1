/*
 * Places an unpainted square around the last press, where a double-click's second press may land,
 * and lets it take clicks until the double-click time has run out.
 */
#include "ui/widgets/SecondClickShield.h"

#include "ui/widgets/PressTimes.h"

namespace ui {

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
    // The tolerance holds each way from the press, so 8 pixels give a square of side 16.
    const int side = 2 * static_cast<int>(secondClickTolerance);
    setBounds(juce::Rectangle<int>(side, side).withCentre(at));
    setVisible(true);
    toFront(false);
}

bool SecondClickShield::hitTest(int, int) {
    // Nothing hides the shield afterwards: once the time is up it fails the hit test and clicks
    // pass through.
    return juce::Time::getCurrentTime() < until;
}

}  // namespace ui
