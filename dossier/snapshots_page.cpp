#include "dossier/snapshots_page.h"

#include "dossier/dossier_text.h"
#include "dossier/response_chart.h"
#include "engine/simulation/frequency_response.h"
#include "engine/simulation/switch_frequency.h"

#include <algorithm>
#include <vector>

namespace vntl {

namespace {

constexpr double margin = 56.0;
constexpr double captionSize = 8.5;
constexpr double captionLineHeight = 11.0;
constexpr double chartHeight = 180.0;
constexpr double nameColumnEnd = 156.0;  // the controls' columns start here
constexpr double nameX = 70.0;           // after the colour mark
constexpr double cellSize = 8.0;
constexpr double rowHeight = 13.0;    // from a row's last baseline to the next row's first
constexpr double cellLeading = 10.0;  // between the lines of a wrapped cell
constexpr std::size_t headMaxLines = 6;
constexpr double sectionLeading = 8.0;
constexpr double labelLeading = 9.0;
constexpr double bottomLimit = 70.0;  // no row nearer the bottom edge: the footer's room
constexpr double curveWidth = 1.0;
// A row's mark of its curve: a stroke in the curve's colour and dash, long
// enough to show a whole dash pattern, before the name.
constexpr double sampleLength = 11.0;
constexpr double sampleWidth = 1.6;
constexpr double continuedHeaderGap = 4.0;  // below a continuation page's heading
// Texts keep about one character clear of the next column, which starts right
// after; with many controls a column holds "1,1" but not "1,1 kHz" on one line.
constexpr double gutter = 4.0;

struct Column {
    const Control* control;
    double x;
};

}  // namespace

Setup snapshotSetup(const Schematic& schematic, const Setup& base, const StoredSetting& snapshot) {
    Setup setup = base;
    for (const auto& control : schematic.controls) {
        const auto slot = static_cast<std::size_t>(control.slot);
        if (!control.isSwitch && control.slot >= 0 && control.slot < knobSlotCount)
            setup.knobs[slot] = snapshot.knobs[slot];
        else if (control.isSwitch && control.slot >= 0 && control.slot < switchSlotCount && snapshot.switches[slot] > 0)
            setup.switches[slot] = snapshot.switches[slot];
    }
    return setup;
}

void drawSnapshotsPage(DossierContext& context) {
    const DossierRequest& request = context.request;
    if (request.storedSettings.empty() || !startPage(context, false, "reglages")) return;
    PdfPageWriter& writer = context.writer;
    DossierResult& result = context.result;
    const Schematic& schematic = context.schematic;
    const auto& texts = request.texts;
    const std::string& separator = request.decimalSeparator;

    const double W = writer.width;
    const double H = writer.height;
    double y = pageHeading(context, context.text("dossier.settings"));

    std::vector<Setup> setups;
    std::vector<ResponseCurve> curves;
    setups.reserve(request.storedSettings.size());
    for (const auto& snapshot : request.storedSettings) {
        setups.push_back(snapshotSetup(schematic, context.setup, snapshot));
        curves.push_back(responseCurve(schematic, setups.back(), responseGrid()));
    }
    ChartArea area = dossierChartArea(request, W, 0.0, chartHeight);
    const ChartScale scale = chartScale(curves, area.centreDb, area.halfSpanDb);
    area.centreDb = scale.centreDb;
    area.halfSpanDb = scale.halfSpanDb;

    // A caption too long for one line wraps and moves the chart down; one
    // not drawn as asked says how it is.
    std::string caption = context.text("dossier.settings.caption");
    if (const std::string note = scaleNote(context, scale); !note.empty()) caption += "\n" + note;
    const auto captionLines = writer.wrap(fontCourier, captionSize, caption, W - 2 * margin);
    const double captionExtra =
        captionLines.size() > 1 ? static_cast<double>(captionLines.size() - 1) * captionLineHeight : 0.0;
    // A heading that filled the page sends the chart to the next.
    if (y + captionExtra + 14.0 + chartHeight + 34.0 > H - bottomLimit) {
        startPage(context, false, continuedSection(context).c_str());
        y = continuedHeading(context, context.text("dossier.settings"));
    }
    for (std::size_t i = 0; i < captionLines.size(); ++i)
        writer.text(fontCourier, captionSize, margin, y + static_cast<double>(i) * captionLineHeight, captionLines[i],
                    alignLeft, 0.3, 0.0);
    area.top = y + 14.0 + captionExtra;
    writer.chartFrame(area, separator, texts);
    ++result.chartCount;

    for (std::size_t m = 0; m < curves.size(); ++m) {
        const int index = static_cast<int>(m);
        const LineDash dash = curveDash(index);
        writer.curve(area, curves[m], chartColour(index).data(), curveWidth, &dash);
        ++result.curveCount;
    }
    drawChartNotices(context, area, curves);

    // The knobs' columns, then the switches', each in control order.
    std::vector<const Control*> controls;
    for (const bool switches : {false, true})
        for (const auto& control : schematic.controls)
            if (control.isSwitch == switches) controls.push_back(&control);
    const double columnWidth =
        (W - 2 * margin - (nameColumnEnd - margin)) / static_cast<double>(std::max<std::size_t>(controls.size(), 1));
    const double room = columnWidth - gutter;
    std::vector<Column> columns;
    for (std::size_t j = 0; j < controls.size(); ++j)
        columns.push_back({controls[j], nameColumnEnd + static_cast<double>(j) * columnWidth});

    // Every text of the table wraps within its column.
    auto wrapped = [&](int slot, double size, const std::string& text, double width) {
        auto lines = writer.wrap(slot, size, text, width);
        if (lines.empty()) lines.emplace_back();
        return lines;
    };
    // A control's section and label stand whole on the curves pages and in
    // the switches table: here, where every continuation page repeats them,
    // they take a few lines at most, the last ending with "…" when cut; so
    // does the names' head.
    auto headLines = [&](int slot, double size, const std::string& text, double width) {
        auto lines = writer.wrapAtMost(slot, size, text, width, headMaxLines);
        if (lines.empty()) lines.emplace_back();
        return lines;
    };
    const auto nameHead =
        headLines(fontCourierBold, 8.0, context.text("dossier.settings.name"), nameColumnEnd - margin - gutter);
    std::vector<std::vector<std::string>> sections, labels;
    std::size_t sectionLines = 1, labelLines = nameHead.size();
    for (const auto& column : columns) {
        sections.push_back(headLines(fontCourier, 6.5, column.control->section, room));
        labels.push_back(headLines(fontCourierBold, 7.5, column.control->label, room));
        sectionLines = std::max(sectionLines, sections.back().size());
        labelLines = std::max(labelLines, labels.back().size());
    }
    // From the header's first baseline to the first row's.
    const double headerHeight = 25.0 + static_cast<double>(sectionLines - 1) * sectionLeading +
                                static_cast<double>(labelLines - 1) * labelLeading;

    // The table's header, with B its first baseline; returns the first row's baseline.
    auto header = [&](double B) {
        const double labelsY = B + 10.0 + static_cast<double>(sectionLines - 1) * sectionLeading;
        drawLines(writer, fontCourierBold, 8.0, margin, labelsY, nameHead, labelLeading);
        for (std::size_t j = 0; j < columns.size(); ++j) {
            drawLines(writer, fontCourier, 6.5, columns[j].x, B, sections[j], sectionLeading, 0.45);
            drawLines(writer, fontCourierBold, 7.5, columns[j].x, labelsY, labels[j], labelLeading);
        }
        const double ruleY = B + headerHeight - 11.0;
        writer.rule(margin, ruleY, W - margin, ruleY, 0.5, 0.0);
        return B + headerHeight;
    };
    auto continuePage = [&] {
        startPage(context, false, "reglages (suite)");
        y = header(continuedHeading(context, context.text("dossier.settings")) + continuedHeaderGap);
    };

    y = header(area.top + chartHeight + 34.0);
    // What a row beyond its first line may take on a continuation page.
    const double pageRoom = H - bottomLimit - (96.0 + continuedHeaderGap + headerHeight);
    for (std::size_t m = 0; m < request.storedSettings.size(); ++m) {
        const StoredSetting& snapshot = request.storedSettings[m];
        const int index = static_cast<int>(m);
        std::vector<std::vector<std::string>> cells{
            wrapped(fontCourier, captionSize, snapshot.name, nameColumnEnd - nameX - gutter)};
        for (const auto& column : columns) {
            const Control& control = *column.control;
            std::string cell;
            if (!control.isSwitch && control.slot >= 0 && control.slot < knobSlotCount) {
                cell = percentText(snapshot.knobs[static_cast<std::size_t>(control.slot)], separator);
            } else if (control.isSwitch) {
                // Its frequency, or, for a switch that gives none, its position
                // as the switches table numbers it: a "—" would hide which it is.
                const int position = effectiveSwitchPosition(schematic, setups[m], control.slot);
                const double hz = switchPositionFrequency(schematic, setups[m], control.slot, position);
                cell = hz > 0.0 ? context.frequency(hz)
                                : context.text(
                                      "dossier.settings.position",
                                      std::to_string(listedPositionNumber(context.switchRows, control.slot, position)));
            }
            // A value too wide for its column breaks before its unit rather than inside it.
            if (writer.textWidth(fontCourier, cellSize, cell, 0.0) > room) cell = replaceAll(cell, "\xC2\xA0", " ");
            cells.push_back(wrapped(fontCourier, cellSize, cell, room));
        }
        std::size_t lines = 1;
        for (const auto& cell : cells) lines = std::max(lines, cell.size());
        const double extra = static_cast<double>(lines - 1) * cellLeading;

        // Every snapshot gets its row, whole on one page when it fits one: the
        // table continues on further pages.
        if (y >= H - bottomLimit || (y + extra >= H - bottomLimit && extra < pageRoom)) continuePage();
        strokeSample(writer, margin, y - 3.0, sampleLength, chartColour(index), sampleWidth, curveDash(index));
        for (std::size_t k = 0; k < lines; ++k) {
            if (k > 0) {
                y += cellLeading;
                if (y >= H - bottomLimit) continuePage();
            }
            for (std::size_t j = 0; j < cells.size(); ++j) {
                if (k >= cells[j].size()) continue;
                const bool name = j == 0;
                writer.text(fontCourier, name ? captionSize : cellSize, name ? nameX : columns[j - 1].x, y, cells[j][k],
                            alignLeft, 0.0, 0.0);
            }
        }
        y += rowHeight;
    }
}

}  // namespace vntl
