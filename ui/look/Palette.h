#pragma once

// The editor's two colour palettes, each with a variant for memory B, and the
// process-wide choice of palette and memory that every paint reads. Views
// fetch their colours at the start of each paint, so a change shows at the
// next repaint of every open editor.

#include <juce_graphics/juce_graphics.h>

#include <atomic>

struct Palette {
    juce::String name;  // "graphite" or "ambre", the words of the settings file
    juce::Colour background;
    juce::Colour panel;
    juce::Colour surface;
    juce::Colour border;
    juce::Colour grid;
    juce::Colour text;
    juce::Colour textMuted;
    juce::Colour textFaint;
    juce::Colour accent;
    juce::Colour accentDim;
    juce::Colour onAccent;
    juce::Colour edited;
    juce::Colour referenceCurve;
    juce::Colour phaseCurve;
    juce::Colour knobFace;
    juce::Colour track;
    juce::Colour clip;
    juce::Colour error;
};

// Shared by every editor of the process; the last writer wins. Writers store
// with the default (sequentially consistent) order.
extern std::atomic<int> currentPaletteIndex;  // 0 graphite, 1 ambre
extern std::atomic<int> currentMemorySlot;    // 0 memory A, 1 memory B

// Palette and memory are each clamped to 0..1. The four palettes are built
// once and never change, so the reference stays valid.
const Palette& paletteFor(int palette, int memory);

// The palette every paint uses: the process-wide palette and memory.
inline const Palette& currentPalette() {
    return paletteFor(currentPaletteIndex.load(), currentMemorySlot.load());
}
