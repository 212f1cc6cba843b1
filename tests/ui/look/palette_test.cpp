/*
 * Checks the palette lookup and the zoom factor derived from the settings percentage. paletteFor
 * takes a palette and a memory index and returns a reference to one of four fixed entries.
 * coloursOf flattens an entry into a list, so that whole palettes can be compared or scanned in
 * one go.
 */
#include "ui/look/Palette.h"
#include "ui/editor/VantrelEditor.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <vector>

namespace {

// The order matters: accent sits at index 8 and accentDim at 9, and the memory test addresses them
// by those numbers. A colour missing from this list is not checked by the tests that use it.
std::vector<juce::Colour> coloursOf(const Palette& p) {
    return {p.background,     p.panel,      p.surface,  p.border,    p.grid,     p.text,
            p.textMuted,      p.textFaint,  p.accent,   p.accentDim, p.onAccent, p.edited,
            p.referenceCurve, p.phaseCurve, p.knobFace, p.track,     p.clip,     p.error};
}

TEST(Palette, IndicesAreClampedToTheFourPalettes) {
    struct Case {
        int palette, memory;
        const char* name;
        juce::uint32 accent;
    };
    // The last two rows are out of range: (7, -2) clamps to (1, 0) and (-1, 1) to (0, 1).
    const Case cases[] = {
        {0, 0, "graphite", 0xff5cc2c9}, {0, 1, "graphite", 0xff6fa8e4}, {1, 0, "ambre", 0xffe3a64a},
        {1, 1, "ambre", 0xffd8c45a},    {7, -2, "ambre", 0xffe3a64a},   {-1, 1, "graphite", 0xff6fa8e4},
    };
    for (const auto& c : cases) {
        const auto& p = paletteFor(c.palette, c.memory);
        EXPECT_EQ(p.name, c.name) << c.palette << "," << c.memory;
        EXPECT_EQ(p.accent.getARGB(), c.accent) << c.palette << "," << c.memory;
        // Addresses are compared, so a clamped lookup must return the very same object, not an
        // equal copy.
        EXPECT_EQ(&p, &paletteFor(std::clamp(c.palette, 0, 1), std::clamp(c.memory, 0, 1)));
    }
}

TEST(Palette, MemoryBChangesOnlyTheAccentPair) {
    struct Case {
        int palette;
        juce::uint32 accent, accentDim;
    };
    for (const Case c : {Case{0, 0xff6fa8e4, 0xff47739f}, Case{1, 0xffd8c45a, 0xff9f8f38}}) {
        auto a = coloursOf(paletteFor(c.palette, 0));
        auto b = coloursOf(paletteFor(c.palette, 1));
        EXPECT_EQ(b[8].getARGB(), c.accent);
        EXPECT_EQ(b[9].getARGB(), c.accentDim);
        EXPECT_NE(a[8], b[8]);
        // With the accent pair made equal, a difference in any other listed colour still fails the
        // comparison below.
        a[8] = b[8];
        a[9] = b[9];
        EXPECT_EQ(a, b) << "palette " << c.palette;
    }
}

TEST(Palette, EveryColourIsOpaque) {
    // i / 2 is the palette and i % 2 the memory: 0 to 3 give (0,0), (0,1), (1,0) and (1,1).
    for (int i = 0; i < 4; ++i)
        for (const auto& colour : coloursOf(paletteFor(i / 2, i % 2))) EXPECT_TRUE(colour.isOpaque()) << i;
}

TEST(ZoomFactor, FromTheSettingsPercentage) {
    // The factor stays between 1 and 1.5: 90 gives 1 and 175 gives 1.5.
    const std::pair<int, float> cases[] = {{90, 1.0f}, {100, 1.0f}, {125, 1.25f}, {150, 1.5f}, {175, 1.5f}};
    for (const auto& [zoom, factor] : cases) EXPECT_FLOAT_EQ(zoomFactorFor(zoom), factor) << zoom;
}

}  // namespace
