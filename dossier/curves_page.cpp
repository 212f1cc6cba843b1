#include "dossier/curves_page.h"

#include "dossier/dossier_text.h"
#include "engine/simulation/frequency_response.h"
#include "engine/simulation/switch_frequency.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <utility>

namespace vntl {

namespace {

constexpr double margin = 56.0;
constexpr double legendSize = 8.5;
constexpr double legendRowHeight = 12.0;
constexpr double titleSize = 11.0;
constexpr double titleLineHeight = 14.0;
constexpr double captionSize = 8.0;
constexpr double captionLineHeight = 10.0;
constexpr double generalCaptionLineHeight = 11.0;
constexpr double chartHeight = 150.0;
// From the legend's end: 10 points above the frame, the frame, its labels
// and one caption line, and the gap before the next chart's title.
constexpr double chartBlockHeight = 10.0 + chartHeight + 48.0;
constexpr double captionBaselineBelowTop = chartHeight + 30.0;
constexpr double bottomLimit = 54.0;  // above the footer
constexpr double pageTop = 56.0;      // a continuation page's content
constexpr int swatchCount = 5;
constexpr double legendTextX = 22.0;     // from an entry's left edge, past its swatches
constexpr double legendEntryGap = 16.0;  // after an entry's text, before the next entry
// A legend drawn below its chart starts this far below the caption's first
// baseline, and leaves the usual gap before the next chart.
constexpr double legendBelowCaption = 4.0;
constexpr double legendGapAfter = 18.0;

void setKnob(Setup& setup, int slot, double rotation) {
    if (slot >= 0 && slot < knobSlotCount) setup.knobs[static_cast<std::size_t>(slot)] = rotation;
}

bool linkIsOn(const Schematic& schematic, const Setup& setup, std::size_t link) {
    return link < setup.linkStates.size() ? setup.linkStates[link] : schematic.links[link].initiallyLinked;
}

const SwitchTableRow* rowOfSlot(const std::vector<SwitchTableRow>& rows, int slot) {
    const auto found = std::find_if(rows.begin(), rows.end(), [slot](const auto& row) { return row.slot == slot; });
    return found != rows.end() ? &*found : nullptr;
}

// The knob sections' charts, in the order the sections first appear among the knobs.
void addKnobSectionGroups(const DossierRequest& request, const std::vector<SwitchTableRow>& rows, const Setup& neutral,
                          std::vector<CurveGroup>& groups) {
    const Schematic& schematic = *request.schematic;
    const auto& texts = request.texts;
    const std::string& separator = request.decimalSeparator;
    std::vector<std::string> sections;
    for (const auto& control : schematic.controls)
        if (!control.isSwitch && std::find(sections.begin(), sections.end(), control.section) == sections.end())
            sections.push_back(control.section);

    for (const auto& section : sections) {
        std::vector<const Control*> knobs, levels, others;
        for (const auto& control : schematic.controls) {
            if (control.isSwitch || control.section != section) continue;
            knobs.push_back(&control);
            (control.role == ControlRole::Level ? levels : others).push_back(&control);
        }
        const std::string caption = switchesCaption(schematic, request.setup, rows, texts, separator, section);

        if (levels.empty() || others.empty()) {
            CurveGroup group{section, caption, {}};
            for (const Control* knob : knobs)
                group.series.push_back(knobSweep(*knob, neutral, sweepRotations(), texts, separator));
            groups.push_back(std::move(group));
            continue;
        }
        // The level knobs' effect depends on the width or frequency knob: show both of its ends.
        for (const Control* other : others) {
            for (const double end : {0.0, 1.0}) {
                Setup base = neutral;
                setKnob(base, other->slot, end);
                const char* key = end == 0.0 ? "dossier.curves.atMin" : "dossier.curves.atMax";
                CurveGroup group{section + " \xE2\x80\x94 " + dossierTextWith(texts, key, other->label), caption, {}};
                for (const Control* level : levels)
                    group.series.push_back(knobSweep(*level, base, sweepRotations(), texts, separator));
                groups.push_back(std::move(group));
            }
        }
    }
}

// One series of a description's graph: a switch through its usable
// positions in increasing frequency, or a knob over the graph's rotations.
CurveSeries graphSeries(const DossierRequest& request, const std::vector<SwitchTableRow>& rows, const Setup& neutral,
                        const DossierSeries& wanted) {
    const Schematic& schematic = *request.schematic;
    const auto& texts = request.texts;
    const std::string& separator = request.decimalSeparator;
    CurveSeries series{wanted.label, {}, {}};
    const auto controlCount = static_cast<int>(schematic.controls.size());
    if (wanted.sweep < 0 || wanted.sweep >= controlCount) return series;

    Setup fixed = neutral;
    for (const auto& [index, value] : wanted.set) {
        if (index < 0 || index >= controlCount) continue;
        const Control& control = schematic.controls[static_cast<std::size_t>(index)];
        if (!control.isSwitch)
            setKnob(fixed, control.slot, value);
        else if (std::fabs(value) < 1e6)
            setSwitchWithLinks(schematic, fixed, control.slot, static_cast<int>(std::trunc(value)));
    }

    const Control& swept = schematic.controls[static_cast<std::size_t>(wanted.sweep)];
    if (!swept.isSwitch) {
        CurveSeries sweep = knobSweep(swept, fixed, wanted.steps, texts, separator);
        series.setups = std::move(sweep.setups);
        series.caption = swept.label + " " + sweep.caption;
        return series;
    }

    const SwitchTableRow* row = rowOfSlot(rows, swept.slot);
    if (row == nullptr) return series;
    struct Step {
        double hz;
        int position;
        Setup setup;
    };
    std::vector<Step> steps;
    for (const auto& position : row->positions) {
        Setup setup = fixed;
        setSwitchWithLinks(schematic, setup, swept.slot, position.position);
        const double hz = switchPositionFrequency(schematic, setup, swept.slot, position.position);
        steps.push_back({hz, position.position, std::move(setup)});
    }
    if (steps.empty()) return series;
    std::stable_sort(steps.begin(), steps.end(),
                     [](const Step& a, const Step& b) { return a.hz != b.hz ? a.hz < b.hz : a.position < b.position; });
    for (auto& step : steps) series.setups.push_back(std::move(step.setup));
    series.caption = dossierTextWith(texts, "dossier.curves.range", frequencyText(texts, steps.front().hz, separator),
                                     frequencyText(texts, steps.back().hz, separator));
    return series;
}

// A chart measured for the page: its title and caption lines and its legend rows.
struct ChartLayout {
    std::vector<std::string> titleLines;
    std::vector<std::string> captionLines;
    std::vector<std::vector<LegendEntry>> legendRows;

    static double rowHeight(const std::vector<LegendEntry>& row) {
        std::size_t lines = 1;
        for (const auto& entry : row) lines = std::max(lines, entry.lines.size());
        return static_cast<double>(lines) * legendRowHeight;
    }
    double legendHeight() const {
        double total = 0.0;
        for (const auto& row : legendRows) total += rowHeight(row);
        return total;
    }
    double titleHeight() const { return static_cast<double>(titleLines.size()) * titleLineHeight + 2.0; }
    // A caption's first line lies within the chart block; only further lines add.
    double extraCaption() const {
        return captionLines.size() > 1 ? static_cast<double>(captionLines.size() - 1) * captionLineHeight : 0.0;
    }
    double height() const { return titleHeight() + legendHeight() + chartBlockHeight + extraCaption(); }
    // Drawn chart first: the title, the chart and its caption, and the legend's first row.
    double chartFirstStart() const {
        return titleHeight() + chartBlockHeight + extraCaption() - legendGapAfter + legendBelowCaption +
               (legendRows.empty() ? 0.0 : rowHeight(legendRows.front()));
    }
};

ChartLayout measureChart(PdfPageWriter& writer, const CurveGroup& group) {
    ChartLayout layout;
    const double contentWidth = writer.width - 2 * margin;
    layout.titleLines = writer.wrap(fontCourierBold, titleSize, group.title, contentWidth);
    // The caption sits under the frame, from its left edge to its right edge.
    layout.captionLines = writer.wrap(fontCourier, captionSize, group.caption, writer.width - 146.0);

    double rowWidth = 0.0;
    for (std::size_t m = 0; m < group.series.size(); ++m) {
        const auto& series = group.series[m];
        LegendEntry entry;
        entry.text = series.caption.empty() ? series.title : series.title + "  (" + series.caption + ")";
        entry.colour = chartColour(static_cast<int>(m));
        entry.width = writer.textWidth(fontCourier, legendSize, entry.text, 0.0) + legendTextX + legendEntryGap;
        entry.lines = {entry.text};
        // An entry wider than the legend has a row of its own, its text wrapped beside its swatches.
        if (entry.width > contentWidth) {
            entry.lines = writer.wrap(fontCourier, legendSize, entry.text, contentWidth - legendTextX);
            entry.width = contentWidth;
        }
        if (layout.legendRows.empty() || (!layout.legendRows.back().empty() && rowWidth + entry.width > contentWidth)) {
            layout.legendRows.emplace_back();
            rowWidth = 0.0;
        }
        layout.legendRows.back().push_back(entry);
        rowWidth += entry.width;
    }
    return layout;
}

void drawSwatches(PdfPageWriter& writer, double x, double top, const ChartColour& colour) {
    // Five from light to dark, as the family's curves are drawn.
    for (int k = 0; k < swatchCount; ++k)
        fillSwatch(writer, x + 3.4 * k, top + 3.0, 3.0, 7.0, tint(colour, 0.3 + 0.175 * k));
}

// One legend row whose top is y; moves y below it. An entry wrapped on
// several lines has its row to itself and goes on line by line: `nextLine`,
// when set, is called before each further line with y at that line's top,
// and may move y to a new page.
void drawLegendRow(PdfPageWriter& writer, const std::vector<LegendEntry>& row, double& y,
                   const std::function<void()>& nextLine) {
    if (row.size() == 1 && row.front().lines.size() > 1) {
        const LegendEntry& entry = row.front();
        drawSwatches(writer, margin, y, entry.colour);
        for (std::size_t i = 0; i < entry.lines.size(); ++i) {
            if (i > 0) {
                y += legendRowHeight;
                if (nextLine) nextLine();
            }
            writer.colouredText(fontCourier, legendSize, margin + legendTextX, y + 10.0, entry.lines[i], alignLeft,
                                entry.colour.data(), 0.0);
        }
        y += legendRowHeight;
        return;
    }
    double x = margin;
    for (const auto& entry : row) {
        drawSwatches(writer, x, y, entry.colour);
        if (!entry.lines.empty())
            writer.colouredText(fontCourier, legendSize, x + legendTextX, y + 10.0, entry.lines.front(), alignLeft,
                                entry.colour.data(), 0.0);
        x += entry.width;
    }
    y += legendRowHeight;
}

// A chart's curves, computed before anything is drawn: the chart's centre depends on them.
struct ChartCurves {
    std::vector<std::vector<ResponseCurve>> series;  // per series, per Setup
    std::vector<ResponseCurve> all() const {
        std::vector<ResponseCurve> flat;
        for (const auto& curves : series) flat.insert(flat.end(), curves.begin(), curves.end());
        return flat;
    }
};

ChartCurves computeCurves(const Schematic& schematic, const CurveGroup& group) {
    ChartCurves chart;
    for (const auto& series : group.series) {
        auto& curves = chart.series.emplace_back();
        for (const auto& setup : series.setups) curves.push_back(responseCurve(schematic, setup, responseGrid()));
    }
    return chart;
}

void drawCurves(PdfPageWriter& writer, const ChartArea& area, const ChartCurves& chart, DossierResult& result) {
    for (std::size_t m = 0; m < chart.series.size(); ++m) {
        const ChartColour colour = chartColour(static_cast<int>(m));
        const auto& curves = chart.series[m];
        const std::size_t n = curves.size();
        for (std::size_t k = 0; k < n; ++k) {
            // Lightest for the first setting, darkest and thickest for the last.
            const double t = n > 1 ? static_cast<double>(k) / static_cast<double>(n - 1) : 1.0;
            const ChartColour shade = tint(colour, 0.3 + 0.7 * t);
            writer.curve(area, curves[k], shade.data(), k + 1 == n ? 1.1 : 0.8);
            ++result.curveCount;
        }
    }
}

}  // namespace

Setup neutralSetup(const Schematic& schematic, const Setup& setup) {
    Setup neutral = setup;
    for (const auto& control : schematic.controls)
        if (!control.isSwitch) setKnob(neutral, control.slot, control.neutral);
    return neutral;
}

CurveSeries knobSweep(const Control& knob, const Setup& base, const std::vector<double>& rotations,
                      const std::map<std::string, std::string>& texts, const std::string& separator) {
    CurveSeries series{knob.label, {}, {}};
    if (rotations.empty()) return series;
    for (const double rotation : rotations) {
        Setup setup = base;
        setKnob(setup, knob.slot, rotation);
        series.setups.push_back(std::move(setup));
    }
    series.caption = dossierTextWith(texts, "dossier.curves.range", percentText(rotations.front(), separator),
                                     percentText(rotations.back(), separator));
    return series;
}

void setSwitchWithLinks(const Schematic& schematic, Setup& setup, int slot, int position) {
    if (slot < 0 || slot >= switchSlotCount) return;
    setup.switches[static_cast<std::size_t>(slot)] = position;
    for (std::size_t i = 0; i < schematic.links.size(); ++i) {
        const SwitchLink& link = schematic.links[i];
        if (!linkIsOn(schematic, setup, i)) continue;
        const int partner = link.leaderSlot == slot     ? link.followerSlot
                            : link.followerSlot == slot ? link.leaderSlot
                                                        : -1;
        if (partner >= 0 && partner < switchSlotCount) setup.switches[static_cast<std::size_t>(partner)] = position;
    }
}

std::string switchesCaption(const Schematic& schematic, const Setup& setup, const std::vector<SwitchTableRow>& rows,
                            const std::map<std::string, std::string>& texts, const std::string& separator,
                            const std::string& section) {
    std::string items;
    for (const auto& control : schematic.controls) {
        if (!control.isSwitch || control.section != section) continue;
        const int position = effectiveSwitchPosition(schematic, setup, control.slot);
        const SwitchTableRow* row = rowOfSlot(rows, control.slot);
        const bool fixed = row != nullptr && row->allFixed;
        const int shown = listedPositionNumber(rows, control.slot, position);
        const std::string hz =
            frequencyText(texts, switchPositionFrequency(schematic, setup, control.slot, position), separator);
        const std::string item = fixed ? dossierTextWith(texts, "dossier.curves.fixed", control.label, hz)
                                       : fillPlaceholders(dossierText(texts, "dossier.curves.position"),
                                                          {control.label, std::to_string(shown), hz});
        items += (items.empty() ? "" : " ; ") + item;
    }
    return items.empty() ? std::string() : dossierTextWith(texts, "dossier.curves.switchesAt", items);
}

std::vector<CurveGroup> buildCurveGroups(const DossierRequest& request, const std::vector<SwitchTableRow>& rows) {
    std::vector<CurveGroup> groups;
    if (request.schematic == nullptr) return groups;
    const Setup neutral = neutralSetup(*request.schematic, request.setup);
    addKnobSectionGroups(request, rows, neutral, groups);

    for (const auto& graph : request.schematic->dossierGraphs) {
        CurveGroup group{graph.title, {}, {}};
        for (const auto& wanted : graph.series)
            if (CurveSeries series = graphSeries(request, rows, neutral, wanted); !series.setups.empty())
                group.series.push_back(std::move(series));
        if (!group.series.empty()) groups.push_back(std::move(group));
    }
    return groups;
}

void drawCurvesPages(DossierContext& context, const std::vector<CurveGroup>& groups) {
    PdfPageWriter& writer = context.writer;
    const DossierRequest& request = context.request;
    double& y = context.y;
    auto limit = [&] { return writer.height - bottomLimit; };
    auto contentWidth = [&] { return writer.width - 2 * margin; };  // of the page being drawn
    // The title's lines from y, each on a page with room for it.
    std::vector<std::string> continued;  // the chart's title marked as continued, on one line
    auto continuePage = [&] {
        startPage(context, false, "courbes (suite)");
        y = pageTop;
        if (continued.empty()) return;
        writer.text(fontCourierBold, titleSize, margin, y + 10.0, continued.front(), alignLeft, 0.0, 0.0);
        y += titleLineHeight + 2.0;
    };
    auto drawTitle = [&](const std::vector<std::string>& lines) {
        for (const auto& line : lines) {
            if (y + titleLineHeight > limit()) continuePage();
            writer.text(fontCourierBold, titleSize, margin, y + 10.0, line, alignLeft, 0.0, 0.0);
            y += titleLineHeight;
        }
        y += 2.0;
    };
    // Every chart's curves first: where each is centred, and whether any
    // keeps the centre the plug-in's gain gives, decide the captions.
    const double wanted = -request.gainDb;
    const double halfSpan = dossierChartArea(request, 0.0, 0.0, chartHeight).halfSpanDb;
    std::vector<ChartCurves> curves;
    std::vector<ChartScale> scales;
    std::vector<CurveGroup> shown = groups;
    bool anyWanted = false;
    for (std::size_t g = 0; g < groups.size(); ++g) {
        curves.push_back(computeCurves(context.schematic, groups[g]));
        scales.push_back(chartScale(curves.back().all(), wanted, halfSpan));
        anyWanted = anyWanted || scales.back().centreDb == wanted;
        std::string& caption = shown[g].caption;
        if (const std::string note = scaleNote(context, scales.back()); !note.empty())
            caption += (caption.empty() ? "" : "\n") + note;
    }

    // The frame and the curves from y, and what could not be computed or
    // drawn said in the frame; returns the chart's area.
    auto drawChart = [&](std::size_t g) {
        ChartArea area = dossierChartArea(request, writer.width, y + 10.0, chartHeight);
        area.centreDb = scales[g].centreDb;
        area.halfSpanDb = scales[g].halfSpanDb;
        writer.chartFrame(area, request.decimalSeparator, request.texts);
        ++context.result.chartCount;
        drawCurves(writer, area, curves[g], context.result);
        drawChartNotices(context, area, curves[g].all());
        return area;
    };

    for (std::size_t g = 0; g < groups.size(); ++g) {
        const CurveGroup& group = shown[g];
        continued.clear();
        if (g == 0) {
            startPage(context, false, "courbes");
            y = pageHeading(context, context.text("dossier.curves"));
            const std::string general =
                anyWanted
                    ? context.text("dossier.curves.caption",
                                   numberText(wanted, levelDecimals(wanted), request.decimalSeparator))
                    : context.text("dossier.curves.captionOwnLevel",
                                   numberText(request.gainDb, levelDecimals(request.gainDb), request.decimalSeparator));
            y = drawLines(writer, fontCourier, legendSize, margin, y,
                          writer.wrap(fontCourier, legendSize, general, contentWidth()), generalCaptionLineHeight,
                          0.3) +
                8.0;
        }
        // Measured on a page, since a text's width needs one; every page has the same.
        const ChartLayout layout = measureChart(writer, group);
        const bool fitsAPage = layout.height() <= limit() - pageTop;
        // The first chart follows the page's heading, unless a heading that
        // filled the page leaves it no room.
        if (y + (g > 0 && fitsAPage ? layout.height() : layout.chartFirstStart()) > limit()) continuePage();

        if (fitsAPage && y + layout.height() <= limit()) {
            drawTitle(layout.titleLines);
            for (const auto& row : layout.legendRows) drawLegendRow(writer, row, y, nullptr);
            const ChartArea area = drawChart(g);
            drawLines(writer, fontCourier, captionSize, area.x, area.top + captionBaselineBelowTop, layout.captionLines,
                      captionLineHeight, 0.3);
            y = area.top + chartHeight + 48.0 + layout.extraCaption();
            continue;
        }
        // The legend is too long for its chart to share a page with it: the
        // chart first, then its caption and legend, going on over the next
        // pages under the title marked as continued. Only a title or a
        // caption longer than a page breaks.
        drawTitle(layout.titleLines);
        continued = {continuedLine(context, fontCourierBold, titleSize, group.title, contentWidth())};
        if (y + chartBlockHeight - legendGapAfter > limit()) continuePage();
        const ChartArea area = drawChart(g);
        y = area.top + captionBaselineBelowTop;
        for (std::size_t i = 0; i < layout.captionLines.size(); ++i) {
            if (i > 0) {
                y += captionLineHeight;
                if (y > limit()) {
                    continuePage();
                    y += 10.0;  // a baseline, below the title
                }
            }
            writer.text(fontCourier, captionSize, area.x, y, layout.captionLines[i], alignLeft, 0.3, 0.0);
        }
        y += legendBelowCaption;
        for (const auto& row : layout.legendRows) {
            const double height = ChartLayout::rowHeight(row);
            // A row taller than a page (a huge entry) starts here and goes on line by line.
            if (y + (height <= limit() - pageTop - titleLineHeight ? height : legendRowHeight) > limit())
                continuePage();
            drawLegendRow(writer, row, y, [&] {
                if (y + legendRowHeight > limit()) continuePage();
            });
        }
        y += legendGapAfter;
    }
}

}  // namespace vntl
