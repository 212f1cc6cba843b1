#pragma once

// What the bubble tests share: a parent the size of the editor's content, so
// that bubbles place themselves as they would there, and key presses sent to
// a bubble's real text fields. A text field reports changes, Return and
// Escape through posted messages, so each key is followed by a turn of the
// message loop, as it would be in the host.

#include "tests/ui/ui_test_support.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <cmath>

// Delivers what the text fields posted.
inline void pumpMessages() {
    juce::MessageManager::getInstance()->runDispatchLoopUntil(5);
}

inline void pressKey(juce::TextEditor& field, const juce::KeyPress& key) {
    field.keyPressed(key);
    pumpMessages();
}

// Types the text character by character over what is selected.
inline void typeInto(juce::TextEditor& field, const juce::String& text) {
    for (auto p = text.getCharPointer(); !p.isEmpty(); ++p) field.keyPressed(juce::KeyPress(0, {}, *p));
    pumpMessages();
}

// Selects the whole field and types over it.
inline void retype(juce::TextEditor& field, const juce::String& text) {
    field.selectAll();
    if (text.isEmpty()) field.keyPressed(juce::KeyPress(juce::KeyPress::deleteKey));
    typeInto(field, text);
}

inline const juce::KeyPress returnKey{juce::KeyPress::returnKey};
inline const juce::KeyPress escapeKey{juce::KeyPress::escapeKey};

// The editor's content area, in which a bubble is opened.
struct BubbleParent : juce::Component {
    BubbleParent() { setSize(1000, 700); }
};

// Whether the box shows text of the colour over the background. Text is
// thin and anti-aliased, so few pixels reach the colour itself: the box's
// most visible pixel must be a blend of the background and the colour.
inline bool boxShowsInk(const juce::Image& image, juce::Rectangle<float> box, juce::Colour background,
                        juce::Colour ink) {
    const auto channels = [](juce::Colour c) {
        return std::array<float, 3>{float(c.getRed()), float(c.getGreen()), float(c.getBlue())};
    };
    const auto bg = channels(background);
    const auto target = channels(ink);
    std::array<float, 3> strongest{};
    float strongestDistance = 0.0f;
    const auto area = box.toNearestInt().getIntersection(image.getBounds());
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x) {
            const auto c = channels(image.getPixelAt(x, y));
            const float distance = std::abs(c[0] - bg[0]) + std::abs(c[1] - bg[1]) + std::abs(c[2] - bg[2]);
            if (distance > strongestDistance) {
                strongestDistance = distance;
                strongest = c;
            }
        }
    constexpr float noInk = 60.0f;
    if (strongestDistance < noInk) return false;
    // The coverage read on the channel where ink and background differ most.
    int widest = 0;
    for (int i = 1; i < 3; ++i)
        if (std::abs(target[i] - bg[i]) > std::abs(target[widest] - bg[widest])) widest = i;
    const float coverage = (strongest[widest] - bg[widest]) / (target[widest] - bg[widest]);
    constexpr float tolerance = 12.0f;
    for (int i = 0; i < 3; ++i)
        if (std::abs(bg[i] + coverage * (target[i] - bg[i]) - strongest[i]) > tolerance) return false;
    return true;
}
