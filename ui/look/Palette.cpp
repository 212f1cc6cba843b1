/*
 * Builds four fixed colour sets, two base palettes and a memory B variant of each, and picks one
 * from a palette number and a memory number. The variants are copies of the base sets with two
 * accent colours replaced. The two process-wide numbers are defined here as atomics and both start
 * at 0, graphite with memory A.
 */
#include "ui/look/Palette.h"

#include <algorithm>
#include <array>

std::atomic<int> currentPaletteIndex{0};
std::atomic<int> currentMemorySlot{0};

namespace {

Palette graphite() {
    return {.name = "graphite",
            .background = juce::Colour(0xff141619),
            .panel = juce::Colour(0xff1b1e22),
            .surface = juce::Colour(0xff202429),
            .border = juce::Colour(0xff2b3036),
            .grid = juce::Colour(0xff262a30),
            .text = juce::Colour(0xffdde1e6),
            .textMuted = juce::Colour(0xff8a929b),
            .textFaint = juce::Colour(0xff5d646d),
            .accent = juce::Colour(0xff5cc2c9),
            .accentDim = juce::Colour(0xff3e8f95),
            .onAccent = juce::Colour(0xff141619),
            .edited = juce::Colour(0xffe3a64a),
            .referenceCurve = juce::Colour(0xff7a828c),
            .phaseCurve = juce::Colour(0xffa294d8),
            .knobFace = juce::Colour(0xff262a30),
            .track = juce::Colour(0xff343a41),
            .clip = juce::Colour(0xffe0605a),
            .error = juce::Colour(0xffd9705f)};
}

// The accent and edited colours are graphite's two swapped, so an edited value stands out from the
// accent in either palette. The clip and error colours are the same in both.
Palette ambre() {
    return {.name = "ambre",
            .background = juce::Colour(0xff17140f),
            .panel = juce::Colour(0xff1e1a15),
            .surface = juce::Colour(0xff25211b),
            .border = juce::Colour(0xff352e26),
            .grid = juce::Colour(0xff2b261f),
            .text = juce::Colour(0xffece5da),
            .textMuted = juce::Colour(0xffa39886),
            .textFaint = juce::Colour(0xff6e6457),
            .accent = juce::Colour(0xffe3a64a),
            .accentDim = juce::Colour(0xffae7a30),
            .onAccent = juce::Colour(0xff17140f),
            .edited = juce::Colour(0xff5cc2c9),
            .referenceCurve = juce::Colour(0xff8d8476),
            .phaseCurve = juce::Colour(0xffb4a3e0),
            .knobFace = juce::Colour(0xff2b261f),
            .track = juce::Colour(0xff3b342b),
            .clip = juce::Colour(0xffe0605a),
            .error = juce::Colour(0xffd9705f)};
}

// Memory B keeps the palette but shifts its accent, so the user sees at a
// glance which memory is being edited.
Palette memoryB(Palette p) {
    // The name tells the palettes apart and is left unchanged, so a variant carries its base's
    // name; any name but "graphite" gets the second pair of accents.
    if (p.name == "graphite") {
        p.accent = juce::Colour(0xff6fa8e4);
        p.accentDim = juce::Colour(0xff47739f);
    } else {
        p.accent = juce::Colour(0xffd8c45a);
        p.accentDim = juce::Colour(0xff9f8f38);
    }
    return p;
}

}  // namespace

// The order of the array must match the index, palette * 2 + memory: palette 1 with memory 1 gives
// 3, and palette 5 with memory -1 is clamped to 1 and 0, which gives 2.
const Palette& paletteFor(int palette, int memory) {
    static const std::array<Palette, 4> palettes{graphite(), memoryB(graphite()), ambre(), memoryB(ambre())};
    return palettes[static_cast<size_t>(std::clamp(palette, 0, 1) * 2 + std::clamp(memory, 0, 1))];
}
