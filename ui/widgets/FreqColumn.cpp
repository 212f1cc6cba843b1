#include "ui/widgets/FreqColumn.h"

#include "plugin/VantrelProcessor.h"
#include "text/TextCatalog.h"
#include "ui/look/Fonts.h"
#include "ui/look/Palette.h"

#include <cmath>

namespace ui {

namespace {

// Outside the audible band a position's frequency is drawn faded.
constexpr double bandLow = 20.0, bandHigh = 20000.0;
constexpr juce::uint8 outOfBandAlpha = 153;  // 0.6 on the lit cell
constexpr float cellCorner = 4.0f;

// Halves away from zero, then exactly `decimals` digits: the catalogue alone
// rounds the exact binary value, which would write 0.125 as 0.12.
juce::String roundedNumber(double x, int decimals) {
    const double scale = std::pow(10.0, decimals);
    return TextCatalog::instance().formatNumber(std::round(x * scale) / scale, decimals);
}

juce::String withUnit(const juce::String& number, const char* unitKey) {
    return number + " " + TextCatalog::instance().text(unitKey);
}

}  // namespace

juce::String switchFrequencyText(double hz) {
    if (hz >= 999500.0) {
        const double m = hz / 1.0e6;
        return withUnit(roundedNumber(m, m >= 99.95 ? 0 : m >= 9.995 ? 1 : 2), "unit.mhz");
    }
    if (hz >= 99950.0) return withUnit(roundedNumber(hz / 1000.0, 0), "unit.khz");
    if (hz >= 9950.0) {
        const double k = std::round(hz / 100.0) / 10.0;
        return withUnit(roundedNumber(k, std::abs(k - std::round(k)) < 1e-9 ? 0 : 1), "unit.khz");
    }
    // Two significant digits. log10 may land a hair off an exact power of
    // ten, so the decade is checked against the value itself.
    int decade = static_cast<int>(std::floor(std::log10(hz)));
    if (hz >= std::pow(10.0, decade + 1)) ++decade;
    if (hz < std::pow(10.0, decade)) --decade;
    const double step = std::pow(10.0, decade - 1);
    const double v = std::round(hz / step) * step;
    if (v >= 1000.0) return withUnit(roundedNumber(v / 1000.0, 1), "unit.khz");
    return withUnit(roundedNumber(v, decade < 1 ? 1 - decade : 0), "unit.hz");
}

FreqColumn::FreqColumn(VantrelProcessor& owner) : processor(owner) {}

juce::Rectangle<float> FreqColumn::cellBounds(int position) const {
    const int n = static_cast<int>(positions.size());
    for (int i = 0; i < n; ++i) {
        if (positions[static_cast<size_t>(i)] != position) continue;
        const int rows = n <= rowsPerColumn ? n : (n + 1) / 2;
        const int k = n - 1 - i;  // counted from the highest position
        return {cellLeft + columnPitch * static_cast<float>(k / rows),
                cellTop + rowPitch * static_cast<float>(k % rows), cellWidth, cellHeight};
    }
    return {};
}

int FreqColumn::positionAt(juce::Point<float> point) const {
    for (const int p : positions)
        if (cellBounds(p).contains(point)) return p;
    return -1;
}

void FreqColumn::paint(juce::Graphics& g) {
    const auto& p = currentPalette();
    drawTextInBox(g, label, makeUiFont(12.0f, true, 1.2f), {0.0f, 44.0f, static_cast<float>(getWidth()), 16.0f},
                  juce::Justification::centred, p.text, 0);

    const auto dash = juce::String::fromUTF8("\xe2\x80\x94");  // U+2014: no frequency
    for (const int position : positions) {
        const auto r = cellBounds(position);
        const bool selected = position == currentPosition;
        g.setColour(selected ? p.accentDim : p.surface);
        g.fillRoundedRectangle(r, cellCorner);
        g.setColour(selected ? p.accent : position == hoveredPosition ? p.textMuted : p.border);
        g.drawRoundedRectangle(r.reduced(0.5f), cellCorner, 1.0f);

        const auto index = static_cast<size_t>(position - 1);
        const double f = index < frequencies.size() ? frequencies[index] : 0.0;
        const bool outOfBand = f > 0.0 && (f < bandLow || f > bandHigh);
        juce::Colour colour;
        if (selected)
            colour = outOfBand ? p.onAccent.withAlpha(outOfBandAlpha) : p.onAccent.withAlpha(juce::uint8{255});
        else
            colour = outOfBand ? p.textFaint : p.textMuted;
        const bool known = f > 0.0 && std::isfinite(f);
        const auto text = ineffective || !known ? dash : switchFrequencyText(f);
        drawTextInBox(g, text, makeMonoFont(10.5f, selected),
                      {r.getX() + 2.0f, r.getY(), r.getWidth() - 4.0f, r.getHeight()}, juce::Justification::centred,
                      colour, 0);
    }
}

void FreqColumn::mouseMove(const juce::MouseEvent& e) {
    const int position = positionAt(e.position);
    setMouseCursor(position > 0 ? juce::MouseCursor::PointingHandCursor : juce::MouseCursor::NormalCursor);
    if (position != hoveredPosition) {
        hoveredPosition = position;
        repaint();
    }
}

void FreqColumn::mouseExit(const juce::MouseEvent&) {
    if (hoveredPosition != -1) {
        hoveredPosition = -1;
        repaint();
    }
}

void FreqColumn::mouseDown(const juce::MouseEvent& e) {
    presses.pressed(e);
    // The second click of a double-click whose first closed a bubble above
    // the column: it was no click on a position.
    if (presses.beganElsewhere(e)) return;
    const int position = positionAt(e.position);
    if (position <= 0 || slot < 0 || slot >= vntl::switchSlotCount) return;
    const auto schematic = processor.currentSchematic();
    // The selection lives in the host parameters, not in the Setup: no undo
    // record. The processor's timer takes a difference from the positions
    // recorded here for a user move, so they are recorded too.
    auto select = [&](int s) {
        processor.setParameterPlain(VantrelProcessor::switchParameterId(s), static_cast<float>(position));
        processor.lastSwitchPositions[static_cast<size_t>(s)] = position;
    };
    select(slot);
    const int partner = vntl::linkedPartner(*schematic, processor.copySetup(), slot);
    if (partner >= 0 && partner < vntl::switchSlotCount) select(partner);
}

}  // namespace ui
