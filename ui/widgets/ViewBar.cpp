/*
 * Draws three centred tabs and turns mouse positions into hover and click results. Painting,
 * hovering and clicking share one layout function, so what is drawn and what reacts to the mouse
 * cannot drift apart. A click changes no state here: it passes the tab's index to the callback,
 * and painting reads whatever flags are set by then. Those flags are a plain public array, so code
 * that writes them must also request a repaint.
 */
#include "ui/widgets/ViewBar.h"

#include "text/TextCatalog.h"
#include "ui/look/Fonts.h"
#include "ui/look/Palette.h"

#include <algorithm>

namespace ui {

namespace {

constexpr const char* tabKeys[3] = {"view.controls", "view.response", "view.schematic"};
constexpr float tabGap = 36.0f;
constexpr float markSize = 6.0f;
constexpr float textIndent = 14.0f;  // the mark and an 8-pixel gap
constexpr float tabSpare = 16.0f;    // mark, gap and 2 spare pixels

juce::Font tabFont() {
    return makeUiFont(11.0f, true, 2.5f);
}

}  // namespace

ViewBar::ViewBar() {
    setName("ViewBar");
}

// With widths of 80, 90 and 100 in a bar 600 wide, the total is 342 with both gaps, so tab 0
// starts at 129 and tab 1 at 129 + 80 + 36 = 245.
juce::Rectangle<float> ViewBar::tabBounds(int index) const {
    // Keeps the read of widths[index] inside the array; an index of 5 gives the last tab.
    index = std::clamp(index, 0, 2);
    const auto font = tabFont();
    const auto& catalog = TextCatalog::instance();
    float widths[3];
    float total = 2.0f * tabGap;
    for (int i = 0; i < 3; ++i) {
        widths[i] = textWidth(catalog.text(tabKeys[i]), font) + tabSpare;
        total += widths[i];
    }
    float x = (static_cast<float>(getWidth()) - total) / 2.0f;
    for (int i = 0; i < index; ++i) x += widths[i] + tabGap;
    return {x, 0.0f, widths[index], static_cast<float>(getHeight())};
}

int ViewBar::tabAt(juce::Point<float> point) const {
    for (int i = 0; i < 3; ++i)
        if (tabBounds(i).contains(point)) return i;
    // The gaps between tabs belong to no tab.
    return -1;
}

void ViewBar::paint(juce::Graphics& g) {
    const auto& p = currentPalette();
    g.setColour(p.panel);
    g.fillRect(0, 0, getWidth(), getHeight());
    g.setColour(p.border);
    g.fillRect(0, 0, getWidth(), 1);

    const auto font = tabFont();
    const auto& catalog = TextCatalog::instance();
    for (int i = 0; i < 3; ++i) {
        const auto r = tabBounds(i);
        const float markTop = r.getCentreY() - markSize / 2.0f;
        juce::Colour colour;
        if (shown[static_cast<size_t>(i)]) {
            colour = p.accent;
            g.setColour(colour);
            g.fillEllipse(r.getX(), markTop, markSize, markSize);
        } else {
            colour = hoveredTab == i ? p.text : p.textMuted;
            g.setColour(colour);
            // The stroke is centred on its path, so the half-pixel inset keeps the ring's outer
            // size equal to the filled mark's.
            g.drawEllipse(r.getX() + 0.5f, markTop + 0.5f, markSize - 1.0f, markSize - 1.0f, 1.0f);
        }
        const juce::Rectangle<float> textBox{r.getX() + textIndent, r.getY(), std::max(r.getWidth() - textIndent, 0.0f),
                                             r.getHeight()};
        drawTextInBox(g, catalog.text(tabKeys[i]), font, textBox, juce::Justification::centredLeft, colour, 0);
    }
}

void ViewBar::mouseMove(const juce::MouseEvent& e) {
    const int tab = tabAt(e.position);
    setMouseCursor(tab >= 0 ? juce::MouseCursor::PointingHandCursor : juce::MouseCursor::NormalCursor);
    // Moves within one tab cause no repaint.
    if (tab != hoveredTab) {
        hoveredTab = tab;
        repaint();
    }
}

void ViewBar::mouseExit(const juce::MouseEvent&) {
    if (hoveredTab >= 0) {
        hoveredTab = -1;
        repaint();
    }
}

void ViewBar::mouseUp(const juce::MouseEvent& e) {
    // The second click of a double-click would close the panel it opened.
    if (e.getNumberOfClicks() > 1) return;
    // The release point picks the tab, wherever the press began.
    for (int i = 0; i < 3; ++i)
        if (tabBounds(i).contains(e.position) && onTabClicked) onTabClicked(i);
}

}  // namespace ui
