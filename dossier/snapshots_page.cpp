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
constexpr double rowHeight = 13.0;
constexpr double bottomLimit = 70.0;  // no row nearer the bottom edge: the footer's room
constexpr double curveWidth = 1.0;
// A row's mark of its curve: a stroke in the curve's colour and dash, long
// enough to show a whole dash pattern, before the name.
constexpr double sampleLength = 11.0;
constexpr double sampleWidth = 1.6;
constexpr double continuedHeaderGap = 4.0;  // below a continuation page's heading
// Texts keep about one character clear of the next column, which starts right
// after; with many controls a column holds "1,1 kHz" but not "12,3 kHz".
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
    double y = writer.heading(context.text("dossier.settings"), 56.0);

    // A caption too long for one line wraps and moves the chart down.
    const auto captionLines =
        writer.wrap(fontCourier, captionSize, context.text("dossier.settings.caption"), W - 2 * margin);
    for (std::size_t i = 0; i < captionLines.size(); ++i)
        writer.text(fontCourier, captionSize, margin, y + static_cast<double>(i) * captionLineHeight, captionLines[i],
                    alignLeft, 0.3, 0.0);
    const double extraLines = captionLines.size() > 1 ? static_cast<double>(captionLines.size() - 1) : 0.0;

    const ChartArea area = dossierChartArea(request, W, y + 14.0 + extraLines * captionLineHeight, chartHeight);
    writer.chartFrame(area, separator, texts);
    ++result.chartCount;

    std::vector<Setup> setups;
    setups.reserve(request.storedSettings.size());
    for (std::size_t m = 0; m < request.storedSettings.size(); ++m) {
        const int index = static_cast<int>(m);
        setups.push_back(snapshotSetup(schematic, context.setup, request.storedSettings[m]));
        const LineDash dash = curveDash(index);
        writer.curve(area, responseCurve(schematic, setups.back(), responseGrid()), chartColour(index).data(),
                     curveWidth, &dash);
        ++result.curveCount;
    }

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

    // The table's header, with B its first baseline; returns the first row's baseline.
    auto header = [&](double B) {
        writer.text(fontCourierBold, 8.0, margin, B + 10.0,
                    writer.fitText(fontCourierBold, 8.0, context.text("dossier.settings.name"),
                                   nameColumnEnd - margin - gutter),
                    alignLeft, 0.0, 0.0);
        for (const auto& column : columns) {
            writer.text(fontCourier, 6.5, column.x, B, writer.fitText(fontCourier, 6.5, column.control->section, room),
                        alignLeft, 0.45, 0.0);
            writer.text(fontCourierBold, 7.5, column.x, B + 10.0,
                        writer.fitText(fontCourierBold, 7.5, column.control->label, room), alignLeft, 0.0, 0.0);
        }
        writer.rule(margin, B + 14.0, W - margin, B + 14.0, 0.5, 0.0);
        return B + 25.0;
    };

    y = header(area.top + chartHeight + 34.0);
    for (std::size_t m = 0; m < request.storedSettings.size(); ++m, y += rowHeight) {
        // Every snapshot gets its row: the table continues on further pages.
        if (y >= H - bottomLimit) {
            startPage(context, false, "reglages (suite)");
            y = header(writer.heading(context.text("dossier.continued", context.text("dossier.settings")), 56.0) +
                       continuedHeaderGap);
        }
        const StoredSetting& snapshot = request.storedSettings[m];
        const int index = static_cast<int>(m);
        strokeSample(writer, margin, y - 3.0, sampleLength, chartColour(index), sampleWidth, curveDash(index));
        writer.text(fontCourier, captionSize, nameX, y,
                    writer.fitText(fontCourier, captionSize, snapshot.name, nameColumnEnd - nameX - gutter), alignLeft,
                    0.0, 0.0);
        for (const auto& column : columns) {
            const Control& control = *column.control;
            std::string cell;
            if (!control.isSwitch && control.slot >= 0 && control.slot < knobSlotCount) {
                cell = percentText(snapshot.knobs[static_cast<std::size_t>(control.slot)], separator);
            } else if (control.isSwitch) {
                const int position = effectiveSwitchPosition(schematic, setups[m], control.slot);
                cell = context.frequency(switchPositionFrequency(schematic, setups[m], control.slot, position));
            }
            writer.text(fontCourier, cellSize, column.x, y, writer.fitText(fontCourier, cellSize, cell, room),
                        alignLeft, 0.0, 0.0);
        }
    }
}

}  // namespace vntl
