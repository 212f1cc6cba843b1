#pragma once

// What an X server shows over an area of a window (or of the whole screen,
// through the root window), as an image. Shared by the headless host's
// editor command and the window tests.

#include <juce_graphics/juce_graphics.h>

#include <stdexcept>

// Last: Xlib's macros (None, Bool, Status) would break the headers above.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace xserver {

// One colour channel of a pixel, scaled to 0..255 from the width of its mask.
inline juce::uint8 channel(unsigned long pixel, unsigned long mask) {
    int shift = 0;
    while (mask != 0 && ((mask >> shift) & 1u) == 0) ++shift;
    const unsigned long top = mask >> shift;
    return top == 0 ? 0 : static_cast<juce::uint8>(((pixel & mask) >> shift) * 255u / top);
}

inline juce::Image picture(Display* display, ::Drawable drawable, juce::Rectangle<int> area) {
    XSync(display, False);
    XImage* x = XGetImage(display, drawable, area.getX(), area.getY(), static_cast<unsigned>(area.getWidth()),
                          static_cast<unsigned>(area.getHeight()), AllPlanes, ZPixmap);
    if (x == nullptr) throw std::runtime_error("cannot read the picture from the X server");
    juce::Image image(juce::Image::RGB, area.getWidth(), area.getHeight(), false);
    {
        const juce::Image::BitmapData bits(image, juce::Image::BitmapData::writeOnly);
        for (int y = 0; y < area.getHeight(); ++y)
            for (int col = 0; col < area.getWidth(); ++col) {
                const unsigned long p = XGetPixel(x, col, y);
                bits.setPixelColour(
                    col, y, juce::Colour(channel(p, x->red_mask), channel(p, x->green_mask), channel(p, x->blue_mask)));
            }
    }
    XDestroyImage(x);
    return image;
}

}  // namespace xserver
