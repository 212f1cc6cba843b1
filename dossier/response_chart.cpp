#include "dossier/response_chart.h"

#include "dossier/dossier_text.h"
#include "dossier/pdf_writer.h"
#include "engine/simulation/frequency_response.h"

#include <algorithm>
#include <cmath>

namespace vntl {

namespace {

constexpr double labelSize = 7.5;
constexpr double labelGrey = 0.35;
constexpr double gridGrey = 0.82;
constexpr double gridWidth = 0.3;
// A point this far outside the axis is not drawn at all; between the axis
// ends and these limits it is drawn and clipped, so the curve reaches the edge.
constexpr double lowestDrawnHz = 19.0;
constexpr double highestDrawnHz = 21000.0;
// A level far off the scale is held this far outside the frame: the curve
// leaves the chart steeply without sending the path across the page.
constexpr double excursion = 50.0;

struct FrequencyMark {
    double hz;
    const char* label;  // the same in every language
};

constexpr FrequencyMark frequencyMarks[] = {
    {20, "20"},  {50, "50"},  {100, "100"}, {200, "200"}, {500, "500"},
    {1e3, "1k"}, {2e3, "2k"}, {5e3, "5k"},  {1e4, "10k"}, {2e4, "20k"},
};

bool usableArea(const ChartArea& area) {
    return std::isfinite(area.x) && std::isfinite(area.top) && area.width > 0.0 && std::isfinite(area.width) &&
           area.height > 0.0 && std::isfinite(area.height) && std::isfinite(area.centreDb) && area.halfSpanDb > 0.0 &&
           std::isfinite(area.halfSpanDb);
}

HPDF_REAL real(double value) {
    return static_cast<HPDF_REAL>(value);
}

}  // namespace

ChartArea dossierChartArea(const DossierRequest& request, double pageWidth, double top, double height) {
    return {90.0,
            top,
            pageWidth - 146.0,
            height,
            -request.gainDb,
            static_cast<double>(std::clamp(request.chartScaleDb, chartScaleLeastDb, chartScaleMostDb))};
}

double chartX(const ChartArea& area, double hz) {
    return area.x + area.width * std::log(hz / chartLowestHz) / std::log(chartHighestHz / chartLowestHz);
}

double chartY(const ChartArea& area, double db) {
    return area.top + (area.halfSpanDb + area.centreDb - db) * area.height / (2.0 * area.halfSpanDb);
}

namespace {

// A level that is a level: not the mark of a zero response, not a failed
// point. A circuit losing 300 dB or more is still measured, and shown.
bool drawnLevel(double hz, double db) {
    return hz >= chartLowestHz && hz <= chartHighestHz && std::isfinite(db) && db > zeroLevelDb;
}

// A curve's drawn levels, in rising order.
std::vector<double> sortedLevels(const ResponseCurve& curve) {
    std::vector<double> levels;
    for (std::size_t i = 0; i < std::min(curve.frequencies.size(), curve.magnitudeDb.size()); ++i)
        if (drawnLevel(curve.frequencies[i], curve.magnitudeDb[i])) levels.push_back(curve.magnitudeDb[i]);
    std::sort(levels.begin(), levels.end());
    return levels;
}

// A curve shows when one point in twenty of its span lies in the window: a
// notch's passband or a boost's skirt is enough, a curve wholly outside is not.
// `inset` keeps the counted points that far inside the edges, where the
// frame's own line would hide them.
bool shows(const std::vector<double>& levels, double centre, double halfSpan, double inset) {
    constexpr std::size_t share = 20;
    if (levels.empty()) return true;
    const auto low = std::lower_bound(levels.begin(), levels.end(), centre - halfSpan + inset - 1e-9);
    const auto high = std::upper_bound(levels.begin(), levels.end(), centre + halfSpan - inset + 1e-9);
    return static_cast<std::size_t>(high - low) * share >= levels.size();
}

int hiddenCount(const std::vector<std::vector<double>>& curves, double centre, double halfSpan, double inset = 0.0) {
    return static_cast<int>(std::count_if(curves.begin(), curves.end(),
                                          [&](const auto& levels) { return !shows(levels, centre, halfSpan, inset); }));
}

}  // namespace

ChartScale chartScale(const std::vector<ResponseCurve>& curves, double wanted, double halfSpanDb) {
    std::vector<std::vector<double>> perCurve;
    std::vector<double> levels;
    for (const auto& curve : curves) {
        if (!curve.ok) continue;
        perCurve.push_back(sortedLevels(curve));
        levels.insert(levels.end(), perCurve.back().begin(), perCurve.back().end());
    }
    ChartScale chosen{wanted, halfSpanDb, hiddenCount(perCurve, wanted, halfSpanDb)};
    if (levels.empty() || chosen.hidden == 0) return chosen;
    const auto middle = levels.begin() + static_cast<std::ptrdiff_t>(levels.size() / 2);
    std::nth_element(levels.begin(), middle, levels.end());
    const double median = std::round(*middle);
    const auto [lowest, highest] = std::minmax_element(levels.begin(), levels.end());
    // At each span from the one asked for, widened by the grid's 6 dB steps,
    // the whole dB nearest the median where the fewest curves hide (at the
    // span asked for, the median itself unless another shows more). Away
    // from the median, a curve must clear the frame's edge by a dB, and the
    // centre stands in the middle of those that show as many. The chart
    // takes the narrowest span that shows the most curves, and leaves minus
    // the gain only for a centre that shows more: one that shows no more
    // would be said to show what it does not.
    constexpr double inset = 1.0;
    // The widest span is tried last whatever the steps from the one asked reach.
    const double widest = std::max(halfSpanDb, chartScaleWidestDb);
    for (double span = halfSpanDb;; span = std::min(span + 6.0, widest)) {
        const double reach = std::max(median - std::floor(*lowest - span), std::ceil(*highest + span) - median);
        ChartScale best{median, span, hiddenCount(perCurve, median, span, inset)};
        for (double step = 1.0; best.hidden > 0 && step <= reach; ++step)
            for (const double centre : {median - step, median + step})
                if (const int hidden = hiddenCount(perCurve, centre, span, inset); hidden < best.hidden)
                    best = {centre, span, hidden};
        double low = best.centreDb, high = best.centreDb;
        while (low - 1.0 >= median - reach && hiddenCount(perCurve, low - 1.0, span, inset) == best.hidden) low -= 1.0;
        while (high + 1.0 <= median + reach && hiddenCount(perCurve, high + 1.0, span, inset) == best.hidden)
            high += 1.0;
        best.centreDb = std::round((low + high) / 2.0);
        best.hidden = hiddenCount(perCurve, best.centreDb, span);
        if (const int atMedian = hiddenCount(perCurve, median, span); span == halfSpanDb && atMedian <= best.hidden)
            best = {median, span, atMedian};
        if (const int atWanted = hiddenCount(perCurve, wanted, span); atWanted <= best.hidden)
            best = {wanted, span, atWanted};
        if (best.hidden < chosen.hidden) chosen = best;
        if (chosen.hidden == 0 || !(span < widest)) break;
    }
    return chosen;
}

std::vector<std::string> refusalsOf(const std::vector<ResponseCurve>& curves) {
    std::vector<std::string> reasons;
    for (const auto& curve : curves)
        if (!curve.ok && std::find(reasons.begin(), reasons.end(), curve.message) == reasons.end())
            reasons.push_back(curve.message);
    return reasons;
}

bool isSilent(const ResponseCurve& curve) {
    if (!curve.ok || curve.magnitudeDb.empty()) return false;
    // A zero response has a phase; a failed solve, which also reads as the
    // zero mark, has none.
    for (std::size_t i = 0; i < curve.magnitudeDb.size(); ++i)
        if (curve.magnitudeDb[i] > zeroLevelDb || (i < curve.phaseDeg.size() && std::isnan(curve.phaseDeg[i])))
            return false;
    return true;
}

int silentCount(const std::vector<ResponseCurve>& curves) {
    return static_cast<int>(std::count_if(curves.begin(), curves.end(), isSilent));
}

void drawChartRefusals(PdfPageWriter& writer, const ChartArea& area, const std::vector<std::string>& reasons,
                       bool noCurve) {
    if (writer.page == nullptr || reasons.empty() || !usableArea(area)) return;
    constexpr double size = 8.5;
    constexpr double leading = 10.5;
    constexpr double inset = 8.0;    // between the frame and the white box
    constexpr double padding = 5.0;  // inside the box
    std::vector<std::string> lines;
    for (const auto& reason : reasons)
        for (auto& line : writer.wrap(fontCourier, size, reason, area.width - 2 * (inset + padding)))
            lines.push_back(std::move(line));
    const auto room = static_cast<std::size_t>(std::max(1.0, (area.height - 2 * (inset + padding)) / leading));
    if (lines.size() > room) {
        lines.resize(room);
        lines.back() = writer.endWithEllipsis(fontCourier, size, lines.back(), area.width - 2 * (inset + padding));
    }
    const double boxHeight = static_cast<double>(lines.size()) * leading + 2 * padding;
    const double top = noCurve ? area.top + (area.height - boxHeight) / 2.0 : area.top + inset;
    fillSwatch(writer, area.x + inset, top, area.width - 2 * inset, boxHeight, {1.0, 1.0, 1.0});
    double y = top + padding + size;
    for (const auto& line : lines) {
        writer.text(fontCourier, size, area.x + inset + padding, y, line, alignLeft, 0.15, 0.0);
        y += leading;
    }
}

int levelDecimals(double centreDb) {
    return std::fabs(centreDb - std::round(centreDb)) <= 1e-6 ? 0 : 1;
}

ChartColour chartColour(int index) {
    static constexpr ChartColour palette[] = {
        {0.05, 0.47, 0.52}, {0.82, 0.40, 0.05}, {0.42, 0.26, 0.62}, {0.22, 0.50, 0.16},
        {0.72, 0.16, 0.22}, {0.12, 0.32, 0.68}, {0.50, 0.42, 0.10}, {0.30, 0.30, 0.30},
    };
    constexpr int count = static_cast<int>(std::size(palette));
    return palette[((index % count) + count) % count];
}

ChartColour tint(const ChartColour& colour, double strength) {
    ChartColour faded;
    for (std::size_t i = 0; i < faded.size(); ++i) faded[i] = 1.0 - (1.0 - colour[i]) * strength;
    return faded;
}

LineDash curveDash(int index) {
    // Solid, dashed, dotted, dash-dot, dash-dot-dot: each shows its whole
    // period within the 11 points of a table row's mark.
    static constexpr LineDash patterns[] = {
        {{}, 0}, {{4, 2}, 2}, {{1, 2}, 2}, {{6, 2, 1, 2}, 4}, {{3, 2, 1, 2, 1, 2}, 6},
    };
    constexpr int count = static_cast<int>(std::size(patterns));
    const int round = index >= 0 ? index / 8 : 0;
    return patterns[round % count];
}

namespace {

// A stroke's colour, width and dash set inside a saved graphics state: butt
// ends, so that dashes keep their lengths.
void setStroke(HPDF_Page page, const ChartColour& colour, double lineWidth, const LineDash& dash) {
    HPDF_Page_SetLineWidth(page, real(std::min(lineWidth, static_cast<double>(HPDF_MAX_LINEWIDTH))));
    HPDF_Page_SetRGBStroke(page, colourFraction(colour[0]), colourFraction(colour[1]), colourFraction(colour[2]));
    if (dash.count == 0) return;
    HPDF_Page_SetLineCap(page, HPDF_BUTT_END);
    HPDF_Page_SetDash(page, dash.lengths.data(), dash.count, 0);
}

}  // namespace

void strokeSample(PdfPageWriter& writer, double x, double y, double length, const ChartColour& colour, double lineWidth,
                  const LineDash& dash) {
    if (writer.page == nullptr || !std::isfinite(x) || !std::isfinite(y) || !(length > 0.0) || !std::isfinite(length) ||
        !(lineWidth > 0.0))
        return;
    HPDF_Page_GSave(writer.page);
    setStroke(writer.page, colour, lineWidth, dash);
    HPDF_Page_MoveTo(writer.page, real(x), real(writer.height - y));
    HPDF_Page_LineTo(writer.page, real(x + length), real(writer.height - y));
    HPDF_Page_Stroke(writer.page);
    HPDF_Page_GRestore(writer.page);
}

void fillSwatch(PdfPageWriter& writer, double x, double top, double width, double height, const ChartColour& colour) {
    if (writer.page == nullptr || !std::isfinite(x) || !std::isfinite(top) || !(width > 0.0) || !(height > 0.0) ||
        !std::isfinite(width) || !std::isfinite(height))
        return;
    HPDF_Page_SetRGBFill(writer.page, colourFraction(colour[0]), colourFraction(colour[1]), colourFraction(colour[2]));
    HPDF_Page_Rectangle(writer.page, real(x), real(writer.height - top - height), real(width), real(height));
    HPDF_Page_Fill(writer.page);
}

void PdfPageWriter::chartFrame(const ChartArea& area, const std::string& decimalSeparator,
                               const std::map<std::string, std::string>& texts) {
    if (page == nullptr || !usableArea(area)) return;
    const double bottom = area.top + area.height;
    const double right = area.x + area.width;

    for (const auto& mark : frequencyMarks) {
        const double x = chartX(area, mark.hz);
        rule(x, area.top, x, bottom, gridWidth, gridGrey);
        text(fontCourier, labelSize, x, bottom + 10.0, mark.label, alignCentre, labelGrey, 0.0);
    }

    // The lines start at the bottom edge, so the edges are always labelled.
    const double step = area.halfSpanDb <= 6.0 ? 3.0 : 6.0;
    const int decimals = levelDecimals(area.centreDb);
    for (int i = 0;; ++i) {
        const double offset = -area.halfSpanDb + i * step;
        if (offset > area.halfSpanDb + 1e-9) break;
        const double level = area.centreDb + offset;
        const double y = chartY(area, level);
        const bool centre = std::fabs(offset) < 1e-9;
        rule(area.x, y, right, y, centre ? 0.6 : gridWidth, centre ? 0.55 : gridGrey);
        text(fontCourier, labelSize, area.x - 5.0, y + 2.6, numberText(level, decimals, decimalSeparator), alignRight,
             labelGrey, 0.0);
    }

    text(fontCourier, labelSize, area.x - 12.0, bottom + 10.0, dossierTextWith(texts, "dossier.unit.db"), alignRight,
         labelGrey, 0.0);
    text(fontCourier, labelSize, right, bottom + 20.0, dossierTextWith(texts, "dossier.unit.hz"), alignRight, labelGrey,
         0.0);

    HPDF_Page_SetLineWidth(page, 0.6f);
    HPDF_Page_SetGrayStroke(page, 0.25f);
    HPDF_Page_Rectangle(page, real(area.x), real(height - bottom), real(area.width), real(area.height));
    HPDF_Page_Stroke(page);
}

void PdfPageWriter::curve(const ChartArea& area, const ResponseCurve& response, const double rgb[3], double lineWidth,
                          const LineDash* dash) {
    if (page == nullptr || !response.ok || !usableArea(area) || !(lineWidth > 0.0)) return;
    const double bottom = area.top + area.height;
    const std::size_t count = std::min(response.frequencies.size(), response.magnitudeDb.size());

    HPDF_Page_GSave(page);
    HPDF_Page_Rectangle(page, real(area.x), real(height - bottom), real(area.width), real(area.height));
    HPDF_Page_Clip(page);
    HPDF_Page_EndPath(page);
    setStroke(page, {rgb[0], rgb[1], rgb[2]}, lineWidth, dash != nullptr ? *dash : LineDash{});

    bool started = false;
    for (std::size_t i = 0; i < count; ++i) {
        const double hz = response.frequencies[i];
        const double db = response.magnitudeDb[i];
        if (!(hz >= lowestDrawnHz && hz <= highestDrawnHz) || std::isnan(db)) continue;
        const double x = chartX(area, hz);
        const double y = std::clamp(chartY(area, db), area.top - excursion, bottom + excursion);
        if (started) {
            HPDF_Page_LineTo(page, real(x), real(height - y));
        } else {
            HPDF_Page_MoveTo(page, real(x), real(height - y));
            started = true;
        }
    }
    // libharu refuses to stroke a path that was never begun.
    if (started) HPDF_Page_Stroke(page);
    HPDF_Page_GRestore(page);
}

}  // namespace vntl
