#pragma once

// Views are tested as the editor drives them: painted into images and probed
// at computed points, and fed mouse events built here. The palette, memory
// and language are process-wide; the fixture puts them back after each test.

#include "tests/text/text_test_support.h"
#include "text/TextCatalog.h"
#include "ui/look/Palette.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <optional>

class UiTest : public ::testing::Test {
protected:
    void TearDown() override {
        currentPaletteIndex = 0;
        currentMemorySlot = 0;
        TextCatalog::instance().setLanguage("fr");
    }

    static juce::Image render(juce::Component& component) {
        return component.createComponentSnapshot(component.getLocalBounds(), true, 1.0f);
    }

    // The pixel that holds the point.
    static juce::Colour pixelAt(const juce::Image& image, juce::Point<float> point) {
        return image.getPixelAt(static_cast<int>(std::floor(point.x)), static_cast<int>(std::floor(point.y)));
    }

    // A mouse event on the component, pressed at `downAt`.
    static juce::MouseEvent mouseAt(juce::Component& component, juce::Point<float> position,
                                    juce::ModifierKeys mods = {}, std::optional<juce::Point<float>> downAt = {},
                                    int clicks = 1) {
        const auto now = juce::Time::getCurrentTime();
        return juce::MouseEvent(juce::Desktop::getInstance().getMainMouseSource(), position, mods, 0.0f, 0.0f, 0.0f,
                                0.0f, 0.0f, &component, &component, now, downAt.value_or(position), now, clicks,
                                downAt.has_value());
    }

    static juce::MouseWheelDetails wheel(float deltaX, float deltaY) {
        juce::MouseWheelDetails details{};
        details.deltaX = deltaX;
        details.deltaY = deltaY;
        return details;
    }
};

// Colours equal within a few steps per channel: anti-aliasing may leave a
// pixel on a stroke's centre line a step short of full coverage.
inline ::testing::AssertionResult sameColour(juce::Colour actual, juce::Colour expected, int tolerance = 3) {
    const auto close = [&](juce::uint8 a, juce::uint8 b) { return std::abs(int(a) - int(b)) <= tolerance; };
    if (close(actual.getAlpha(), expected.getAlpha()) && close(actual.getRed(), expected.getRed()) &&
        close(actual.getGreen(), expected.getGreen()) && close(actual.getBlue(), expected.getBlue()))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "colour " << actual.toDisplayString(true) << ", expected "
                                         << expected.toDisplayString(true);
}
