/*
 * Draws a frequency response panel from the vectors and flags set on it from outside, and turns
 * mouse input into display changes. `plotArea`, `xOf` and `yOf` give the geometry that the grid,
 * curves, marks and cursor share, so they line up. `mouseMove` stores the frequency under the
 * mouse, and `paint` looks up its level again on each pass. Legend clicks and menu choices change
 * `layers`, ask for a repaint, then call `onDisplayChanged`. Nothing derived is cached, so a
 * change of size, scale or data shows at the next paint, but whoever writes the data has to
 * trigger that repaint.
 */
#include "ui/views/CurveView.h"

#include "text/TextCatalog.h"
#include "ui/look/DrawingHelpers.h"
#include "ui/look/Fonts.h"
#include "ui/look/Palette.h"
#include "ui/widgets/PressTimes.h"

#include <algorithm>
#include <cmath>
#include <optional>

namespace ui {

namespace {

// The plot's margins: level texts on the left, phase texts on the right,
// the header above and the frequency texts below.
constexpr float plotLeft = 44.0f;
constexpr float plotTop = 40.0f;
// Left and right margins together: 44 + 40. The 40 on the right holds the phase texts, which start
// 6 pixels past the plot and are 34 wide.
constexpr float horizontalMargins = 84.0f;
// Top and bottom together: 40 + 22. The frequency texts take 18 of the lower 22, a gap of 4 and a
// height of 14.
constexpr float verticalMargins = 62.0f;
// Keeps the plot's width and height positive when the view has no size yet or is very small;
// `mouseMove` divides by the width.
constexpr float minPlotSize = 10.0f;

constexpr double lowestFrequency = 20.0;
constexpr double highestFrequency = 20000.0;
// Points a little beyond the axis still reach the plot's edges.
constexpr double pathLowest = 18.0;
constexpr double pathHighest = 22000.0;
// Tolerance shared by quantities of different units: dB on the grid and at the plot's edges,
// degrees in the labels, Hz for the cursor.
constexpr double epsilon = 1e-9;

constexpr float legendGap = 18.0f;
constexpr float legendSampleWidth = 39.0f;  // chip, sample line and their gaps before the text
constexpr float scaleButtonWidth = 80.0f;
// These values double as the menu's item ids, so they must stay above zero, the id of a dismissed
// menu. Each is a multiple of its `textStep`, which puts a written level on both edges and on 0.
constexpr int scaleChoices[] = {6, 12, 18, 24};
// Whole numbers of Hz below 1000 and whole kHz from there on, so the integer casts that make the
// axis texts lose nothing.
constexpr double gridFrequencies[] = {20, 50, 100, 200, 500, 1000, 2000, 5000, 10000, 20000};
constexpr float otherCurveAlpha = 0.55f;
constexpr juce::uint8 hiddenSampleAlpha = 115;
constexpr float markArrow = 5.0f;     // half-width of the arrow at the edge
constexpr float markSpacing = 96.0f;  // the least distance between two marks of an edge, room for their texts
constexpr double zeroLevel = -200.0;  // dB; the response puts its zeros far below (-400 dB)
constexpr juce::juce_wchar minusSign = 0x2212;

// Indexed by layer number, so the order must follow layers 0 to 2. Layer 3 has two possible names
// and is handled in `legendText`.
const char* const legendKeys[] = {"layer.curve", "layer.reference", "layer.phase"};

juce::String text(const char* key) {
    return TextCatalog::instance().text(key);
}

// Used both to measure the legend and to draw it; two different fonts would make the names overrun
// their boxes.
juce::Font legendFont() {
    return makeUiFont(11.0f, false, 0.0f);
}

// Line and text steps of the dB grid for the half-span K.
double lineStep(int k) {
    return k <= 6 ? 1.5 : k <= 18 ? 3.0 : 6.0;
}
// A multiple of `lineStep` for the same K, so that each text falls on a line. With K = 12 the
// lines are 3 dB apart and the texts 6 dB apart.
double textStep(int k) {
    return k <= 6 ? 3.0 : k <= 18 ? 6.0 : 12.0;
}

// Zero goes without a sign; the tolerance also catches a tiny remainder of either sign left by the
// arithmetic.
juce::String signedOrZero(double v) {
    return std::abs(v) < epsilon ? juce::String("0") : TextCatalog::instance().formatSigned(v, 0);
}

// Layers 0 and 3 share the accent colour. On the plot they are told apart by stroke width and by
// the alpha that `paint` gives layer 3.
juce::Colour layerColour(const Palette& p, int layer) {
    switch (layer) {
        case 1:
            return p.referenceCurve;
        case 2:
            return p.phaseCurve;
        default:
            return p.accent;
    }
}

}  // namespace

CurveView::CurveView() {
    setName("CurveView");
}

CurveView::~CurveView() = default;

juce::Rectangle<float> CurveView::plotArea() const {
    return {plotLeft, plotTop, std::max(static_cast<float>(getWidth()) - horizontalMargins, minPlotSize),
            std::max(static_cast<float>(getHeight()) - verticalMargins, minPlotSize)};
}

juce::Rectangle<float> CurveView::scaleButtonBounds() const {
    return {static_cast<float>(getWidth()) - 104.0f, 8.0f, scaleButtonWidth, 22.0f};
}

// Position goes by the logarithm, so equal ratios take equal widths: with a plot 600 wide, 200 Hz
// lies a third of the way along, at 44 + 200 = 244. The result is not clamped, and the frequency
// must be above zero.
float CurveView::xOf(double frequency) const {
    // The axis spans 1000:1.
    return static_cast<float>(std::log(frequency / lowestFrequency) / std::log(highestFrequency / lowestFrequency) *
                                  plotArea().getWidth() +
                              plotLeft);
}

// Levels grow upwards while y grows downwards. With K = 12 and a plot 200 high, +12 dB gives 40, 0
// dB gives 140 and -12 dB gives 240. Levels beyond the scale land outside the plot; callers clip
// or clamp them.
float CurveView::yOf(double level) const {
    const double k = layers.scaleDb;
    return static_cast<float>((k - level) / (2.0 * k) * plotArea().getHeight() + plotTop);
}

// A layer needs both the user's choice and valid data. The phase has no validity flag of its own
// and follows the main curve's.
bool CurveView::layerShown(int layer) const {
    switch (layer) {
        case 0:
            return layers.curve && curveValid;
        case 1:
            return layers.reference && referenceValid;
        case 2:
            return layers.phase && curveValid;
        default:
            return layers.other && otherValid;
    }
}

// Gives the user's choice alone, whatever the state of the data, as a reference into `layers` so
// that `mouseUp` can flip it in place. An index outside 0 to 2 means layer 3.
bool& CurveView::layerFlag(int layer) {
    switch (layer) {
        case 0:
            return layers.curve;
        case 1:
            return layers.reference;
        case 2:
            return layers.phase;
        default:
            return layers.other;
    }
}

juce::String CurveView::legendText(int layer) const {
    if (layer < 3) return text(legendKeys[layer]);
    return text(otherIsExact ? "layer.exact" : "layer.series");
}

// Painting, hover and clicks all call this, so the clickable areas match what is drawn. Widths
// depend on the current texts, hence the fresh measurement each time. Layer 3 is listed only while
// it has data; the other three stay even without any.
std::vector<CurveView::LegendItem> CurveView::legendItems() const {
    std::vector<LegendItem> items;
    const auto font = legendFont();
    const int count = otherValid ? 4 : 3;
    float total = 0.0f;
    for (int layer = 0; layer < count; ++layer) {
        const float width = textWidth(legendText(layer), font) + legendSampleWidth;
        // The x stays at 0 until the total width is known, since the row is aligned on its right
        // end.
        items.push_back({0.0f, 8.0f, width, 22.0f, layer});
        total += width + (layer > 0 ? legendGap : 0.0f);
    }
    // Right-aligned, ending 32 pixels before the scale button.
    float x = static_cast<float>(getWidth()) - 136.0f - total;
    for (auto& item : items) {
        item.x = x;
        x += item.width + legendGap;
    }
    return items;
}

std::vector<CurveView::GridLine> CurveView::levelGrid() const {
    const int k = layers.scaleDb;
    const double step = lineStep(k), written = textStep(k);
    std::vector<GridLine> lines;
    // By index, so that no rounding accumulates along the axis.
    for (int i = 0;; ++i) {
        const double v = -k + i * step;
        if (v > k + epsilon) break;
        // With K = 12, -9 leaves 3 when divided by 6 and gets no text, while -6 leaves 0 and is
        // written.
        const bool labelled = std::abs(std::fmod(std::abs(v), written)) < epsilon;
        lines.push_back({v, labelled ? signedOrZero(v) : juce::String()});
    }
    return lines;
}

// The largest phase on the visible axis picks the scale: a peak of 120 gives 180, 200 gives 360
// and 400 gives 720. The result is at least 90, so `paint` can divide by it.
double CurveView::phaseScale() const {
    if (frequencies.empty()) return 90.0;
    double largest = 0.0;
    const size_t n = std::min(frequencies.size(), phases.size());
    for (size_t i = 0; i < n; ++i) {
        const double f = frequencies[i];
        if (f < lowestFrequency || f > highestFrequency || !std::isfinite(phases[i])) continue;
        largest = std::max(largest, std::abs(phases[i]));
    }
    if (largest <= 90.0) return 90.0;
    if (largest <= 180.0) return 180.0;
    return 360.0 * std::ceil(largest / 360.0);
}

// Steps through the same levels as the written dB texts and converts each to degrees. With K = 12
// and a phase scale of 180, the level -6 reads -90. This is the inverse of the factor `paint`
// applies to the phase curve, and the two must change together.
std::vector<CurveView::GridLine> CurveView::phaseLabels() const {
    std::vector<GridLine> labels;
    if (!layerShown(2)) return labels;
    const int k = layers.scaleDb;
    const double phi = phaseScale(), step = textStep(k);
    for (int i = 0;; ++i) {
        const double v = -k + i * step;
        if (v > k + epsilon) break;
        labels.push_back({v, signedOrZero(v / k * phi) + text("unit.degree")});
    }
    return labels;
}

// Follows the samples in ascending frequency, opening a stretch at the first one beyond an edge
// and closing it when the curve comes back or crosses to the other edge. A hidden or invalid main
// curve gives no marks.
std::vector<CurveView::OffChartMark> CurveView::offChartMarks() const {
    std::vector<OffChartMark> marks;
    if (!layerShown(0)) return marks;
    const double k = layers.scaleDb;
    const size_t n = std::min(frequencies.size(), magnitudes.size());
    // The stretch being followed: its first and last frequencies and its farthest level.
    struct Stretch {
        double first, last, level;
        bool above;
    };
    std::optional<Stretch> stretch;
    // Turns the open stretch into a mark, or does nothing when none is open. The middle is a
    // geometric mean because the axis is logarithmic: 20 Hz to 20 kHz gives about 632 Hz, and a
    // stretch of one sample gives that sample's frequency.
    const auto close = [&] {
        if (!stretch) return;
        // In the middle of the stretch on the axis: a curve off the chart from
        // end to end is marked at the centre.
        const OffChartMark mark{std::sqrt(stretch->first * stretch->last), stretch->level, stretch->above};
        stretch.reset();
        // Searches backwards for the latest mark on the same edge; marks on the opposite edge do
        // not compete for room.
        const auto before =
            std::find_if(marks.rbegin(), marks.rend(), [&](const OffChartMark& m) { return m.above == mark.above; });
        // Distance is measured in pixels, so the number of marks can change with the view's width.
        // For marks 50 pixels apart at 14 and 20 dB, the 20 dB one takes the other's place; at
        // equal distance from 0 the earlier one stays.
        if (before == marks.rend() || xOf(mark.frequency) - xOf(before->frequency) >= markSpacing)
            marks.push_back(mark);
        else if (std::abs(mark.level) > std::abs(before->level))
            *before = mark;
    };
    for (size_t i = 0; i < n; ++i) {
        const double f = frequencies[i], v = magnitudes[i];
        // Skipped samples do not close a stretch: a non-finite value in the middle of one leaves
        // it whole.
        if (f < lowestFrequency || f > highestFrequency || !std::isfinite(v)) continue;
        const bool above = v > k + epsilon, below = v < -k - epsilon;
        // Must come before a new stretch is opened: a jump from above the plot to below it between
        // two samples ends one stretch and starts another at the same sample.
        if ((!above && !below) || (stretch && stretch->above != above)) close();
        if (!above && !below) continue;
        if (!stretch) stretch = Stretch{f, f, v, above};
        stretch->last = f;
        if (std::abs(v) > std::abs(stretch->level)) stretch->level = v;
    }
    // A stretch still open at the last sample has no later one to close it.
    close();
    return marks;
}

juce::String CurveView::offChartText(const OffChartMark& mark) const {
    // The level of a zero of the response is no number worth reading.
    const auto level = mark.level < zeroLevel ? juce::String::charToString(minusSign) + text("unit.infinite")
                                              : TextCatalog::instance().formatSigned(mark.level, 1);
    return level + " " + text("unit.db");
}

// Clamps to the first or last level outside the data, and gives 0 when there are fewer than two
// points or the sizes differ. Between 100 Hz at 0 dB and 400 Hz at 12 dB, 200 Hz gives 6 dB, as it
// is halfway in log frequency.
double CurveView::levelAt(double f) const {
    const auto& fs = frequencies;
    const auto& ms = magnitudes;
    if (fs.size() < 2 || ms.size() != fs.size()) return 0.0;
    if (f <= fs.front()) return ms.front();
    // The first frequency not below `f`. As `f` is past the front, the index is at least 1 and the
    // previous frequency is strictly lower, so the logarithm in the divisor is not zero.
    const auto above = std::lower_bound(fs.begin(), fs.end(), f);
    if (above == fs.end()) return ms.back();
    const auto i = static_cast<size_t>(above - fs.begin());
    return ms[i - 1] + (ms[i] - ms[i - 1]) * std::log(f / fs[i - 1]) / std::log(fs[i] / fs[i - 1]);
}

// Keeps about three significant digits. The limits sit where rounding would add a digit: 999.5 Hz
// already reads as 1.00 kHz instead of 1000 Hz, and 9.995 kHz as 10.0 kHz instead of 10.00.
juce::String CurveView::cursorReadout(double f, double level) const {
    const auto& catalog = TextCatalog::instance();
    juce::String frequencyText;
    if (f >= 999.5) {
        const double khz = f / 1000.0;
        frequencyText = catalog.formatNumber(khz, khz >= 9.995 ? 1 : 2) + " " + text("unit.khz");
    } else {
        frequencyText = catalog.formatNumber(f, f >= 99.95 ? 0 : f >= 9.995 ? 1 : 2) + " " + text("unit.hz");
    }
    const juce::String levelText = catalog.formatSigned(level, 1) + " " + text("unit.db");
    return formatText(text("curve.cursor"), frequencyText, levelText);
}

// `factor` turns the values into dB positions: 1 for levels, K over the phase scale for degrees.
// With K = 12 and a phase scale of 180, 90 degrees is drawn at the height of +6 dB.
juce::Path CurveView::curvePath(const std::vector<double>& values, double factor) const {
    juce::Path path;
    const double limit = 4.0 * layers.scaleDb;
    const size_t n = std::min(frequencies.size(), values.size());
    bool started = false;
    for (size_t i = 0; i < n; ++i) {
        const double f = frequencies[i];
        // A point that is not finite is left out without breaking the line.
        if (f < pathLowest || f > pathHighest || !std::isfinite(values[i])) continue;
        // Clamped so that a zero (-400 dB) stays a finite stroke far below
        // the plot, which the clip cuts.
        const double v = std::clamp(values[i] * factor, -limit, limit);
        const juce::Point<float> point{xOf(f), yOf(v)};
        if (started) {
            path.lineTo(point);
        } else {
            path.startNewSubPath(point);
            started = true;
        }
    }
    return path;
}

// Serves both the curves and their legend samples, so a change of width or dash shows in both.
void CurveView::strokeLayer(juce::Graphics& g, const juce::Path& path, int layer, juce::Colour colour) {
    using Stroke = juce::PathStrokeType;
    g.setColour(colour);
    auto dashed = [&](float width, Stroke::EndCapStyle ends, float dash, float gap) {
        const float pattern[] = {dash, gap};
        juce::Path dashes;
        // Yields the outline of the dashes, already widened, which is why the result is filled and
        // not stroked.
        Stroke(width, Stroke::curved, ends).createDashedStroke(dashes, path, pattern, 2);
        g.fillPath(dashes);
    };
    switch (layer) {
        case 0:
            g.strokePath(path, Stroke(2.6f, Stroke::curved, Stroke::rounded));
            break;
        case 1:
            dashed(1.4f, Stroke::butt, 5.0f, 4.0f);
            break;
        case 2:
            dashed(1.1f, Stroke::rounded, 1.2f, 3.2f);
            break;
        default:
            g.strokePath(path, Stroke(1.3f, Stroke::curved, Stroke::rounded));
            break;
    }
}

// The id is the half-span in dB itself. `layers` is updated before the callback, which therefore
// receives the new scale.
void CurveView::scaleMenuChosen(int id) {
    if (id <= 0) return;  // dismissed
    layers.scaleDb = id;
    repaint();
    if (onDisplayChanged) onDisplayChanged(layers);
}

void CurveView::paint(juce::Graphics& g) {
    const auto& p = currentPalette();
    const auto& catalog = TextCatalog::instance();
    const float w = static_cast<float>(getWidth());
    const auto plot = plotArea();
    const float pw = plot.getWidth(), ph = plot.getHeight();
    const int k = layers.scaleDb;
    const auto mono10 = makeMonoFont(10.0f, false);
    const auto mono11 = makeMonoFont(11.0f, false);
    const auto left = juce::Justification::centredLeft;
    const auto centred = juce::Justification::centred;

    drawPanel(g, getLocalBounds().toFloat());
    drawTextInBox(g, text("curve.title"), makeUiFont(11.0f, true, 2.5f), {20.0f, 11.0f, 160.0f, 16.0f}, left,
                  p.textMuted, 0);

    // Legend: a chip (filled while the layer is on), a sample of the line, the name.
    for (const auto& item : legendItems()) {
        const auto colour = layerColour(p, item.layer);
        // The chip shows the user's choice, not `layerShown`: a layer switched on but without
        // valid data still has a filled chip.
        const bool on = layerFlag(item.layer);
        const float cy = item.y + item.height / 2.0f;
        g.setColour(colour);
        if (on) g.fillRoundedRectangle(item.x, cy - 5.5f, 11.0f, 11.0f, 2.0f);
        g.drawRoundedRectangle(item.x + 0.5f, cy - 5.0f, 10.0f, 10.0f, 2.0f, 1.0f);
        juce::Path sample;
        sample.startNewSubPath(item.x + 17.0f, cy);
        sample.lineTo(item.x + 33.0f, cy);
        strokeLayer(g, sample, item.layer, on ? colour : colour.withAlpha(hiddenSampleAlpha));
        drawTextInBox(g, legendText(item.layer), legendFont(),
                      {item.x + 37.0f, item.y, item.width - 37.0f, item.height}, left, p.textMuted, 0);
    }

    const auto button = scaleButtonBounds();
    g.setColour(p.surface);
    g.fillRoundedRectangle(button, 4.0f);
    g.setColour(p.border);
    g.drawRoundedRectangle(button.getX() + 0.5f, button.getY() + 0.5f, button.getWidth() - 1.0f,
                           button.getHeight() - 1.0f, 4.0f, 1.0f);
    drawTextInBox(g, catalog.textWith("curve.scale", juce::String(k)), mono11, {w - 98.0f, 8.0f, 54.0f, 22.0f}, centred,
                  p.text, 0);
    drawChevron(g, {w - 38.0f, 19.0f}, p.textMuted);

    for (const auto& line : levelGrid()) {
        // Rounded to a whole pixel so that the one-pixel line stays sharp; its text keeps the
        // exact position.
        const float y = std::round(yOf(line.level));
        g.setColour(std::abs(line.level) < epsilon ? p.border : p.grid);
        g.fillRect(plotLeft, y, pw, 1.0f);
        if (line.label.isNotEmpty())
            drawTextInBox(g, line.label, mono10, {0.0f, yOf(line.level) - 7.0f, 36.0f, 14.0f},
                          juce::Justification::centredRight, p.textFaint, 0);
    }
    for (const double f : gridFrequencies) {
        const float x = xOf(f);
        g.setColour(p.grid);
        g.fillRect(std::round(x), plotTop, 1.0f, ph);
        const auto label = f < 1000.0 ? juce::String(static_cast<int>(f))
                                      : catalog.textWith("axis.kilo", juce::String(static_cast<int>(f / 1000.0)));
        drawTextInBox(g, label, mono10, {x - 20.0f, plotTop + ph + 4.0f, 40.0f, 14.0f}, centred, p.textFaint, 0);
    }
    for (const auto& label : phaseLabels())
        drawTextInBox(g, label.label, mono10, {plotLeft + pw + 6.0f, yOf(label.level) - 7.0f, 34.0f, 14.0f}, left,
                      p.phaseCurve, 0);

    {
        // Restores the clip at the end of the block. The marks and the readout that follow must
        // not be cut by it.
        juce::Graphics::ScopedSaveState saved(g);
        g.reduceClipRegion(plot.toNearestInt());
        // The main curve last, over the others.
        if (layerShown(2)) strokeLayer(g, curvePath(phases, k / phaseScale()), 2, p.phaseCurve);
        if (layerShown(1)) strokeLayer(g, curvePath(referenceMagnitudes, 1.0), 1, p.referenceCurve);
        if (layerShown(3)) {
            // Scales the accent's own alpha instead of replacing it: an opaque 255 becomes 140.
            const auto alpha = std::min(255, juce::roundToInt(p.accent.getAlpha() * otherCurveAlpha));
            strokeLayer(g, curvePath(otherMagnitudes, 1.0), 3, p.accent.withAlpha(static_cast<juce::uint8>(alpha)));
        }
        if (layerShown(0)) strokeLayer(g, curvePath(magnitudes, 1.0), 0, p.accent);
    }

    // Where the curve went: an arrow on the edge it left by, and its level.
    for (const auto& mark : offChartMarks()) {
        // Keeps the whole arrow within the plot's width: a mark at 20 Hz, x = 44, is drawn at 49.
        const float x = std::clamp(xOf(mark.frequency), plotLeft + markArrow, plotLeft + pw - markArrow);
        const float edge = mark.above ? plotTop : plotTop + ph;
        const float inward = mark.above ? 1.0f : -1.0f;
        juce::Path arrow;
        // The tip points outwards, one pixel inside the edge, with the base 7 pixels in.
        arrow.addTriangle(x - markArrow, edge + inward * 7.0f, x + markArrow, edge + inward * 7.0f, x, edge + inward);
        g.setColour(p.accent);
        g.fillPath(arrow);
        // On the plot's own colour, so that the curves crossing it do not hide it.
        const auto label = offChartText(mark);
        const float width = textWidth(label, mono10) + 8.0f;
        const bool toLeft = x + 7.0f + width > plotLeft + pw;
        const juce::Rectangle<float> box{toLeft ? x - 7.0f - width : x + 7.0f, mark.above ? edge + 1.0f : edge - 15.0f,
                                         width, 14.0f};
        g.setColour(p.panel);
        g.fillRoundedRectangle(box, 3.0f);
        drawTextInBox(g, label, mono10, box, juce::Justification::centred, p.accent, 0);
    }

    const double f = cursorFrequency;
    // A cursor frequency of 0 falls below the axis and ends the painting here, so anything that
    // must show without a cursor has to be drawn earlier. The readout depends on valid data, not
    // on the main curve's layer being on.
    if (f < lowestFrequency || f > highestFrequency || !curveValid) return;
    const double level = levelAt(f);
    const float x = xOf(f);
    // Only the dot is held at the edge; the readout keeps the true level. At +20 dB on a 12 dB
    // scale the dot sits on the top edge.
    const float y = std::clamp(yOf(level), plotTop, plotTop + ph);
    const float dashes[] = {2.0f, 3.0f};
    g.setColour(p.textMuted);
    g.drawDashedLine({x, plotTop, x, plotTop + ph}, dashes, 2, 1.0f);
    g.setColour(p.background);
    g.fillEllipse(x - 4.0f, y - 4.0f, 8.0f, 8.0f);
    g.setColour(p.text);
    g.drawEllipse(x - 4.0f, y - 4.0f, 8.0f, 8.0f, 1.5f);

    // The readout beside the dot, flipped left or below where it would leave the plot.
    const auto readout = cursorReadout(f, level);
    const float bw = textWidth(readout, mono11) + 18.0f;
    const float bx = x + 10.0f + bw > plotLeft + pw ? x - 10.0f - bw : x + 10.0f;
    const float by = y - 34.0f < plotTop ? y + 10.0f : y - 34.0f;
    g.setColour(p.surface);
    g.fillRoundedRectangle(bx, by, bw, 24.0f, 4.0f);
    g.setColour(p.border);
    g.drawRoundedRectangle(bx + 0.5f, by + 0.5f, bw - 1.0f, 23.0f, 4.0f, 1.0f);
    drawTextInBox(g, readout, mono11, {bx + 8.0f, by, std::max(bw - 16.0f, 0.0f), 24.0f}, centred, p.text, 0);
}

void CurveView::mouseMove(const juce::MouseEvent& e) {
    const auto plot = plotArea();
    const auto at = e.position;
    // Stays 0, meaning no cursor, when the mouse is outside the plot. Inside, the formula below is
    // the inverse of `xOf`: the left edge gives 20 Hz and the middle about 632 Hz.
    double f = 0.0;
    if (at.x >= plot.getX() && at.y >= plot.getY() && at.x < plot.getRight() && at.y < plot.getBottom())
        f = lowestFrequency * std::pow(1000.0, (at.x - plot.getX()) / plot.getWidth());
    // Purely vertical moves leave the frequency as it was and cost no repaint.
    if (std::abs(f - cursorFrequency) > epsilon) {
        cursorFrequency = f;
        repaint();
    }
    bool overButton = scaleButtonBounds().contains(at);
    for (const auto& item : legendItems())
        overButton = overButton || juce::Rectangle<float>(item.x, item.y, item.width, item.height).contains(at);
    setMouseCursor(overButton ? juce::MouseCursor::PointingHandCursor : juce::MouseCursor::NormalCursor);
}

void CurveView::mouseExit(const juce::MouseEvent&) {
    if (cursorFrequency > 0.0) {
        cursorFrequency = 0.0;
        repaint();
    }
}

// Acts on release, by the position of the release. A legend item flips its flag, reports and
// returns; otherwise the scale button opens its menu.
void CurveView::mouseUp(const juce::MouseEvent& e) {
    // The second click of a double-click would turn the layer off again.
    if (e.getNumberOfClicks() > 1) return;
    for (const auto& item : legendItems()) {
        if (!juce::Rectangle<float>(item.x, item.y, item.width, item.height).contains(e.position)) continue;
        auto& flag = layerFlag(item.layer);
        flag = !flag;
        repaint();
        if (onDisplayChanged) onDisplayChanged(layers);
        return;
    }
    if (scaleButtonBounds().contains(e.position)) showScaleMenu(true);
}

void CurveView::showScaleMenu(bool reopenOnSecondClick) {
    juce::PopupMenu menu;
    // The menu opens in its own window, outside this view's hierarchy, so the look has to be
    // handed over.
    menu.setLookAndFeel(&getLookAndFeel());
    for (const int value : scaleChoices)
        menu.addItem(value, TextCatalog::instance().textWith("curve.scale", juce::String(value)), true,
                     value == layers.scaleDb);
    const auto options = juce::PopupMenu::Options().withTargetComponent(this).withTargetScreenArea(
        localAreaToGlobal(scaleButtonBounds().toNearestInt()));
    // Returns at once and the choice arrives later. The view may be gone by then, hence the safe
    // pointer tested first.
    menu.showMenuAsync(options, [safe = juce::Component::SafePointer<CurveView>(this), reopenOnSecondClick,
                                 opening = MenuOpeningPress()](int id) {
        if (safe == nullptr) return;
        // Reopening passes false, so a second dismissal goes to `scaleMenuChosen`, which ignores
        // 0, and the menu cannot keep coming back.
        if (id == 0 && reopenOnSecondClick && opening.closedBySecondClick())
            safe->showScaleMenu(false);
        else
            safe->scaleMenuChosen(id);
    });
}

}  // namespace ui
