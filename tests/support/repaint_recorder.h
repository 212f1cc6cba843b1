#pragma once

// What a host window's peer does with a view's repaints, without a display:
// the view, at the top of its own hierarchy, records every area it or its
// children ask to repaint, and paintAsked() then paints those areas, clipped
// to them, as the peer would on its next frame. The view benchmarks time it;
// the tests check that it paints what a whole new paint would.

#include <juce_gui_basics/juce_gui_basics.h>

class RepaintRecorder : public juce::CachedComponentImage {
public:
    // Installed on the component, which owns it from then on; the component
    // is made visible, since a hidden one asks for nothing.
    static RepaintRecorder& on(juce::Component& component) {
        auto* recorder = new RepaintRecorder(component);
        component.setCachedComponentImage(recorder);
        component.setVisible(true);
        return *recorder;
    }

    // Paints into `image` what was asked for since the last call; the number
    // of pixels painted.
    juce::int64 paintAsked(juce::Image& image) {
        const auto asked = std::move(region);
        region.clear();
        if (asked.isEmpty()) return 0;
        for (const auto& r : asked) image.clear(r);  // as the peer clears a see-through window
        juce::Graphics g(image);
        g.reduceClipRegion(asked);
        component.paintEntireComponent(g, false);
        juce::int64 pixels = 0;
        for (const auto& r : asked) pixels += static_cast<juce::int64>(r.getWidth()) * r.getHeight();
        return pixels;
    }

    const juce::RectangleList<int>& asked() const { return region; }
    void forget() { region.clear(); }

    void paint(juce::Graphics&) override {}  // a top-level component is never painted through it
    bool invalidateAll() override { return invalidate(component.getLocalBounds()); }
    bool invalidate(const juce::Rectangle<int>& area) override {
        region.add(area.getIntersection(component.getLocalBounds()));
        return true;
    }
    void releaseResources() override {}

private:
    explicit RepaintRecorder(juce::Component& c) : component(c) {}

    juce::Component& component;
    juce::RectangleList<int> region;
};
