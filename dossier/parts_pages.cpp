#include "dossier/parts_pages.h"

#include "dossier/parts_list.h"
#include "dossier/switch_table.h"

#include <algorithm>

namespace vntl {

namespace {

constexpr double margin = 56.0;
constexpr double bottomRoom = 70.0;
constexpr double pageTop = 56.0;  // where a page's heading, or a continuation page's content, starts
constexpr double tableSize = 9.5;
constexpr double rowLeading = 12.5;

// Parts list columns.
constexpr double referencesX = 56.0;
constexpr double referencesWidth = 176.0;
constexpr double quantityRight = 262.0;
constexpr double valueX = 278.0;
constexpr double valueWidth = 150.0;
constexpr double seriesX = 438.0;

// Switches table columns.
constexpr double ordinalRight = 78.0;
constexpr double positionHeadX = 64.0;
constexpr double partsX = 126.0;
constexpr double frequencyGap = 12.0;  // between a wrapped text and the frequency column
constexpr double switchHeadingSize = 10.0;
constexpr double switchHeadingLeading = 14.0;
constexpr double fixedLineLeading = 13.0;

constexpr const char* dashSeparator = " \xE2\x80\x94 ";  // " — "

// Before a block `height` points tall: a new continuation page, content
// starting at y 56, when the block would come within 70 points of the bottom.
// No heading is repeated there.
void makeRoom(DossierContext& context, double height) {
    if (context.y + height <= context.writer.height - bottomRoom) return;
    startPage(context, false, "composants (suite)");
    context.y = pageTop;
}

const char* kindHeadingKey(ComponentKind kind) {
    switch (kind) {
        case ComponentKind::Capacitor:
            return "dossier.kind.capacitor";
        case ComponentKind::Inductor:
            return "dossier.kind.inductor";
        case ComponentKind::Pot:
            return "dossier.kind.pot";
        default:
            return "dossier.kind.resistor";
    }
}

const std::string& lineAt(const std::vector<std::string>& lines, std::size_t index) {
    static const std::string none;
    return index < lines.size() ? lines[index] : none;
}

void drawPartsList(DossierContext& context) {
    PdfPageWriter& writer = context.writer;
    const DossierRequest& request = context.request;
    const double right = writer.width - margin;
    double& y = context.y;

    y = writer.heading(context.text("dossier.parts"), pageTop);
    const auto rows =
        buildPartsList(context.schematic, context.setup, request.series, request.texts, request.decimalSeparator);

    writer.text(fontCourierBold, tableSize, referencesX, y, context.text("dossier.parts.refs"), alignLeft, 0.0, 0.0);
    writer.text(fontCourierBold, tableSize, quantityRight, y, context.text("dossier.parts.qty"), alignRight, 0.0, 0.0);
    writer.text(fontCourierBold, tableSize, valueX, y, context.text("dossier.parts.value"), alignLeft, 0.0, 0.0);
    writer.text(fontCourierBold, tableSize, seriesX, y, context.text("dossier.parts.series"), alignLeft, 0.0, 0.0);
    writer.rule(margin, y + 5.0, right, y + 5.0, 0.5, 0.0);
    y += 18.0;

    int total = 0;
    const PartsRow* previous = nullptr;
    for (const PartsRow& row : rows) {
        if (previous == nullptr || previous->kind != row.kind) {
            makeRoom(context, 40.0);
            if (previous != nullptr) y += 6.0;
            writer.text(fontCourierBold, 10.0, margin, y, context.text(kindHeadingKey(row.kind)), alignLeft, 0.0, 0.0);
            y += 15.0;
        }
        previous = &row;

        const auto references = writer.wrap(fontCourier, tableSize, row.references, referencesWidth);
        const auto value = writer.wrap(fontCourier, tableSize, row.valueText, valueWidth);
        const auto series = writer.wrap(fontCourier, tableSize, row.seriesText, right - seriesX);
        const std::size_t lines = std::max({references.size(), value.size(), series.size()});
        makeRoom(context, static_cast<double>(lines) * rowLeading + 6.0);
        const int quantity = static_cast<int>(row.components.size());
        for (std::size_t m = 0; m < lines; ++m) {
            writer.text(fontCourier, tableSize, referencesX, y, lineAt(references, m), alignLeft, 0.0, 0.0);
            if (m == 0)
                writer.text(fontCourier, tableSize, quantityRight, y, std::to_string(quantity), alignRight, 0.0, 0.0);
            writer.text(fontCourier, tableSize, valueX, y, lineAt(value, m), alignLeft, 0.0, 0.0);
            writer.text(row.offSeries ? fontCourierBold : fontCourier, tableSize, seriesX, y, lineAt(series, m),
                        alignLeft, 0.0, 0.0);
            y += rowLeading;
        }
        writer.rule(margin, y - 8.5, right, y - 8.5, 0.25, 0.75);
        y += 2.0;
        total += quantity;
    }

    writer.text(fontCourier, tableSize, margin, y + 6.0,
                context.text(total == 1 ? "dossier.parts.totalOne" : "dossier.parts.total", std::to_string(total)),
                alignLeft, 0.3, 0.0);
    context.result.partCount = total;
    y += 34.0;
}

// A switch with one usable position: one line (wrapped before the frequency
// column when long) naming the parts fitted for good, its frequency at the right.
void drawFixedSwitch(DossierContext& context, const SwitchTableRow& row) {
    PdfPageWriter& writer = context.writer;
    const double right = writer.width - margin;
    const SwitchPositionRow& only = row.positions.front();
    const std::string frequency = context.frequency(only.frequency);
    const double textRight = right - writer.textWidth(fontCourier, tableSize, frequency, 0.0) - frequencyGap;
    const auto lines =
        writer.wrap(fontCourierBold, switchHeadingSize,
                    context.text("dossier.switches.fixed", row.section + dashSeparator + row.label, only.parts),
                    textRight - margin);
    const double extra = static_cast<double>(std::max<std::size_t>(lines.size(), 1) - 1) * fixedLineLeading;
    makeRoom(context, 24.0 + extra);
    double& y = context.y;
    for (std::size_t i = 0; i < lines.size(); ++i)
        writer.text(fontCourierBold, switchHeadingSize, margin, y + fixedLineLeading * static_cast<double>(i), lines[i],
                    alignLeft, 0.0, 0.0);
    writer.text(fontCourier, tableSize, right, y, frequency, alignRight, 0.0, 0.0);
    y += 22.0 + extra;
}

void drawSwitch(DossierContext& context, const SwitchTableRow& row) {
    PdfPageWriter& writer = context.writer;
    const double right = writer.width - margin;
    double& y = context.y;

    std::vector<std::string> frequencies;
    double widest = 0.0;
    for (const auto& position : row.positions) {
        frequencies.push_back(context.frequency(position.frequency));
        widest = std::max(widest, writer.textWidth(fontCourier, tableSize, frequencies.back(), 0.0));
    }
    // The parts text wraps before the widest frequency, so the columns never meet.
    const double partsWidth = right - widest - frequencyGap - partsX;
    std::vector<std::vector<std::string>> parts;
    double rowsHeight = 0.0;
    for (const auto& position : row.positions) {
        parts.push_back(writer.wrap(fontCourier, tableSize, position.parts, partsWidth));
        rowsHeight += static_cast<double>(std::max<std::size_t>(parts.back().size(), 1)) * rowLeading;
    }
    const auto heading =
        writer.wrap(fontCourierBold, switchHeadingSize,
                    row.section + dashSeparator + row.label + " (" + row.switchReferences + ")", right - margin);
    const double headingHeight = static_cast<double>(std::max<std::size_t>(heading.size(), 1)) * switchHeadingLeading;
    makeRoom(context, headingHeight + 13.0 + rowsHeight + 3.0);

    for (const auto& line : heading) {
        writer.text(fontCourierBold, switchHeadingSize, margin, y, line, alignLeft, 0.0, 0.0);
        y += switchHeadingLeading;
    }
    if (heading.empty()) y += switchHeadingLeading;
    writer.text(fontCourier, 8.5, positionHeadX, y, context.text("dossier.switches.position"), alignLeft, 0.4, 0.0);
    writer.text(fontCourier, 8.5, partsX, y, context.text("dossier.switches.parts"), alignLeft, 0.4, 0.0);
    writer.text(fontCourier, 8.5, right, y, context.text("dossier.switches.freq"), alignRight, 0.4, 0.0);
    y += 13.0;

    for (std::size_t i = 0; i < row.positions.size(); ++i) {
        const std::size_t lines = std::max<std::size_t>(parts[i].size(), 1);
        // Only a switch taller than a whole page breaks between its positions.
        makeRoom(context, static_cast<double>(lines) * rowLeading);
        writer.text(fontCourier, tableSize, ordinalRight, y, std::to_string(row.positions[i].ordinal), alignRight, 0.0,
                    0.0);
        writer.text(fontCourier, tableSize, right, y, frequencies[i], alignRight, 0.0, 0.0);
        for (std::size_t m = 0; m < lines; ++m) {
            writer.text(fontCourier, tableSize, partsX, y, lineAt(parts[i], m), alignLeft, 0.0, 0.0);
            y += rowLeading;
        }
    }
    y += 10.0;
}

// Nothing at all for a circuit without switches, not even the heading.
void drawSwitchesTable(DossierContext& context) {
    if (context.switchRows.empty()) return;
    PdfPageWriter& writer = context.writer;
    makeRoom(context, 80.0);
    double& y = context.y;
    writer.text(fontCourierBold, 13.0, margin, y, context.text("dossier.switches"), alignLeft, 0.0, 0.0);
    writer.rule(margin, y + 6.0, writer.width - margin, y + 6.0, 0.5, 0.0);
    y += 24.0;
    for (const SwitchTableRow& row : context.switchRows) {
        if (row.allFixed && row.positions.size() == 1)
            drawFixedSwitch(context, row);
        else
            drawSwitch(context, row);
        ++context.result.switchRowCount;
    }
}

}  // namespace

void drawPartsPages(DossierContext& context) {
    if (!startPage(context, false, "composants")) return;
    drawPartsList(context);
    drawSwitchesTable(context);
}

}  // namespace vntl
