#include "dossier/parts_pages.h"

#include "dossier/parts_list.h"
#include "dossier/switch_table.h"
#include "engine/model/setup.h"

#include <algorithm>
#include <functional>

namespace vntl {

namespace {

constexpr double margin = 56.0;
constexpr double bottomRoom = 70.0;
constexpr double pageTop = 56.0;  // where a page's heading, or a continuation page's content, starts
constexpr double tableSize = 9.5;
constexpr double rowLeading = 12.5;
constexpr double rowRoom = 6.0;  // below a row's last baseline: its rule and the gap to the next

// Parts list columns.
constexpr double referencesX = 56.0;
constexpr double referencesWidth = 176.0;
constexpr double quantityRight = 262.0;
constexpr double valueX = 278.0;
constexpr double valueWidth = 150.0;
constexpr double seriesX = 438.0;
constexpr double headerLeading = 11.0;
constexpr std::size_t columnHeadMaxLines = 6;  // a table's heads, repeated on every page it continues on
constexpr double headerRoom = 18.0;            // from the header's last baseline to the first row's
constexpr double kindSize = 10.0;
constexpr double kindLeading = 13.0;
constexpr double kindRoom = 15.0;  // from a kind heading's last baseline to its first row's
constexpr double kindGap = 6.0;    // above every kind heading but the first

// Switches table.
constexpr double tableHeadingSize = 13.0;
constexpr double tableHeadingLeading = 16.0;
constexpr double tableHeadingRoom = 24.0;  // from its last baseline to the first switch's
constexpr double positionHeadX = 64.0;
constexpr double ordinalRight = 78.0;
constexpr double partsX = 126.0;
constexpr double columnGap = 4.0;            // between neighbouring column heads
constexpr double frequencyGap = 12.0;        // between a wrapped text and the frequency column
constexpr double frequencyHeadMost = 100.0;  // a longer head wraps rather than narrow the parts
constexpr double switchHeadingSize = 10.0;
constexpr double switchHeadingLeading = 14.0;
constexpr double headSize = 8.5;
constexpr double headLeading = 10.0;
constexpr double headRoom = 13.0;  // from the heads' last baseline to the first position's
constexpr double fixedLineLeading = 13.0;
constexpr double fixedRoom = 24.0;     // a fixed switch's last line with what follows it
constexpr double fixedAdvance = 22.0;  // from its last baseline to the next switch's
constexpr double switchGap = 10.0;

constexpr const char* dashSeparator = " \xE2\x80\x94 ";  // " — "

// Where the tables are on their pages: y is the baseline of the next line,
// and each line needs its leading and the row's room below its baseline
// before the bottom margin. A continuation page starts at y 56 and repeats
// what the table being drawn repeats there (its column heads), never the page heading.
struct TableFlow {
    DossierContext& context;
    std::function<void()> repeat;  // draws the repeated part at y and moves y past it
    double repeatHeight = 0.0;

    double limit() const { return context.writer.height - bottomRoom; }
    bool fits(double height) const { return context.y + height <= limit(); }
    // What a continuation page holds below what it repeats.
    double pageRoom() const { return limit() - pageTop - repeatHeight; }

    void newPage() {
        startPage(context, false, "composants (suite)");
        context.y = pageTop;
        if (repeat) repeat();
    }
    void makeRoom(double height) {
        if (!fits(height)) newPage();
    }
    // Before a block `height` points tall drawn right after `lead` points (a
    // heading) that must share a page with the block's first `start` points:
    // the block moves whole, with its lead, when it fits a page but not the
    // room left here; a taller block starts here and continues on the next
    // pages, line by line.
    void roomForBlock(double lead, double height, double start) {
        makeRoom(lead + (lead + height <= pageRoom() ? height : start));
    }
};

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

// The references of `components` joined by ", ", each the drawing shows as
// a mark followed by it ("C10 [a]"), never broken from it.
std::string keyedReferences(const DossierContext& context, const std::vector<int>& components) {
    std::string text;
    for (const int c : components) {
        text += (text.empty() ? "" : ", ") + displayedReference(context.schematic, context.setup, c);
        if (const auto mark = context.referenceMarks.find(c); mark != context.referenceMarks.end())
            text += "\xC2\xA0" + mark->second;
    }
    return text;
}

const std::string& lineAt(const std::vector<std::string>& lines, std::size_t index) {
    static const std::string none;
    return index < lines.size() ? lines[index] : none;
}

// Lines drawn from a baseline; returns the baseline of the last line (y when none).
double drawBlock(PdfPageWriter& writer, int slot, double size, double x, double y,
                 const std::vector<std::string>& lines, double leading, double grey = 0.0, int align = alignLeft) {
    return lines.empty() ? y : drawLines(writer, slot, size, x, y, lines, leading, grey, align) - leading;
}

double linesHeight(std::size_t count, double leading) {
    return static_cast<double>(std::max<std::size_t>(count, 1) - 1) * leading;
}

// A heading's lines from y, each on a page with room for it, for a heading
// taller than a page: drawn once, what it heads following it. Returns the
// baseline of the last line.
double drawFlowingBlock(TableFlow& flow, int slot, double size, const std::vector<std::string>& lines, double leading) {
    double& y = flow.context.y;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (i > 0) {
            y += leading;
            flow.makeRoom(0.0);
        }
        flow.context.writer.text(slot, size, margin, y, lines[i], alignLeft, 0.0, 0.0);
    }
    return y;
}

// The parts list's column heads, each wrapped within its column on a few
// lines at most: every page the list continues on repeats them.
struct PartsHeader {
    std::vector<std::string> references, quantity, value, series;

    PartsHeader(DossierContext& context, double right) {
        PdfPageWriter& writer = context.writer;
        auto wrap = [&](const char* key, double width) {
            return writer.wrapAtMost(fontCourierBold, tableSize, context.text(key), width, columnHeadMaxLines);
        };
        references = wrap("dossier.parts.refs", referencesWidth - columnGap);
        quantity = wrap("dossier.parts.qty", quantityRight - referencesX - referencesWidth);
        value = wrap("dossier.parts.value", valueWidth);
        series = wrap("dossier.parts.series", right - seriesX);
    }
    std::size_t lines() const { return std::max({references.size(), quantity.size(), value.size(), series.size()}); }
    double height() const { return linesHeight(lines(), headerLeading) + headerRoom; }

    void draw(DossierContext& context) const {
        PdfPageWriter& writer = context.writer;
        double& y = context.y;
        drawBlock(writer, fontCourierBold, tableSize, referencesX, y, references, headerLeading);
        drawBlock(writer, fontCourierBold, tableSize, quantityRight, y, quantity, headerLeading, 0.0, alignRight);
        drawBlock(writer, fontCourierBold, tableSize, valueX, y, value, headerLeading);
        drawBlock(writer, fontCourierBold, tableSize, seriesX, y, series, headerLeading);
        const double last = y + linesHeight(lines(), headerLeading);
        writer.rule(margin, last + 5.0, writer.width - margin, last + 5.0, 0.5, 0.0);
        y = last + headerRoom;
    }
};

void drawPartsList(DossierContext& context) {
    PdfPageWriter& writer = context.writer;
    const DossierRequest& request = context.request;
    const double right = writer.width - margin;
    double& y = context.y;

    y = pageHeading(context, context.text("dossier.parts"));
    const auto rows =
        buildPartsList(context.schematic, context.setup, request.series, request.texts, request.decimalSeparator);

    // Every page the list continues on repeats its column heads.
    const PartsHeader header(context, right);
    TableFlow flow{context, [&] { header.draw(context); }, header.height()};
    // Never alone at a page's foot: a heading that filled the page sends it on.
    if (flow.fits(header.height() + rowLeading + rowRoom))
        header.draw(context);
    else
        flow.newPage();

    int total = 0;
    const PartsRow* previous = nullptr;
    for (const PartsRow& row : rows) {
        bool newKind = previous == nullptr || previous->kind != row.kind;
        const auto kindLines =
            newKind ? writer.wrap(fontCourierBold, kindSize, context.text(kindHeadingKey(row.kind)), right - margin)
                    : std::vector<std::string>{};
        const double gap = newKind && previous != nullptr ? kindGap : 0.0;
        double lead = newKind ? gap + linesHeight(kindLines.size(), kindLeading) + kindRoom : 0.0;
        if (lead > flow.pageRoom()) {
            y += gap;
            flow.makeRoom(0.0);
            y = drawFlowingBlock(flow, fontCourierBold, kindSize, kindLines, kindLeading) + kindRoom;
            lead = 0.0;
            newKind = false;
        }

        const auto references =
            writer.wrap(fontCourier, tableSize, keyedReferences(context, row.components), referencesWidth);
        const auto value = writer.wrap(fontCourier, tableSize, row.valueText, valueWidth);
        const auto series = writer.wrap(fontCourier, tableSize, row.seriesText, right - seriesX);
        const std::size_t lines = std::max({references.size(), value.size(), series.size(), std::size_t{1}});
        // A kind heading never ends a page: it goes where its first row starts.
        flow.roomForBlock(lead, static_cast<double>(lines) * rowLeading + rowRoom, rowLeading + rowRoom);
        if (newKind) {
            y += gap;
            y = drawBlock(writer, fontCourierBold, kindSize, margin, y, kindLines, kindLeading) + kindRoom;
        }
        previous = &row;

        const int quantity = static_cast<int>(row.components.size());
        for (std::size_t m = 0; m < lines; ++m) {
            // Only a row taller than a page gets here without room: it goes on over the next pages.
            if (m > 0) flow.makeRoom(rowLeading + rowRoom);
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

    const auto totalLines =
        writer.wrap(fontCourier, tableSize,
                    context.text(total == 1 ? "dossier.parts.totalOne" : "dossier.parts.total", std::to_string(total)),
                    right - margin);
    flow.repeat = nullptr;  // the total alone needs no column heads above it
    flow.repeatHeight = 0.0;
    flow.makeRoom(6.0 + linesHeight(totalLines.size(), rowLeading));
    y = drawBlock(writer, fontCourier, tableSize, margin, y + 6.0, totalLines, rowLeading, 0.3) - 6.0;
    context.result.partCount = total;
    y += 34.0;
}

// One switch measured for the page: its title, column heads and positions,
// each text wrapped within its column.
struct SwitchLayout {
    std::vector<std::string> titleLines;
    std::vector<std::string> continuedLines;  // a continuation page's title: one line, without the references
    std::vector<std::string> positionHead, partsHead, frequencyHead;
    struct Position {
        std::string ordinal, frequency;
        std::vector<std::string> parts;
        std::size_t partsLines = 0;  // the parts' own; the simulation's refusal or silence follows them, in grey
        double height() const { return static_cast<double>(std::max<std::size_t>(parts.size(), 1)) * rowLeading; }
    };
    std::vector<Position> positions;

    double headsHeight() const {
        return linesHeight(std::max({positionHead.size(), partsHead.size(), frequencyHead.size()}), headLeading) +
               headRoom;
    }
    double titleHeight(std::size_t lines) const {
        return static_cast<double>(std::max<std::size_t>(lines, 1)) * switchHeadingLeading;
    }
    double height() const {
        double total = titleHeight(titleLines.size()) + headsHeight();
        for (const auto& position : positions) total += position.height();
        return total;
    }
    // The title, the heads and the first position, never apart: the whole
    // position when it fits a page's `room`, else its first line.
    double start(double room) const {
        const double first = positions.empty() ? 0.0 : positions.front().height();
        return titleHeight(titleLines.size()) + headsHeight() + (first <= room ? first : rowLeading);
    }
};

SwitchLayout measureSwitch(DossierContext& context, const SwitchTableRow& row) {
    PdfPageWriter& writer = context.writer;
    const double right = writer.width - margin;
    SwitchLayout layout;
    const std::string name = row.section + dashSeparator + row.label;
    layout.titleLines = writer.wrap(fontCourierBold, switchHeadingSize,
                                    name + " (" + keyedReferences(context, row.switches) + ")", right - margin);
    layout.continuedLines = {continuedLine(context, fontCourierBold, switchHeadingSize, name, right - margin)};

    const std::string frequencyHead = context.text("dossier.switches.freq");
    double frequencyWidth = std::min(writer.textWidth(fontCourier, headSize, frequencyHead, 0.0), frequencyHeadMost);
    for (const auto& position : row.positions) {
        SwitchLayout::Position shown{std::to_string(position.ordinal), context.frequency(position.frequency), {}};
        frequencyWidth = std::max(frequencyWidth, writer.textWidth(fontCourier, tableSize, shown.frequency, 0.0));
        layout.positions.push_back(std::move(shown));
    }
    // The parts wrap before the frequency column, so the columns never meet.
    const double partsWidth = right - frequencyWidth - frequencyGap - partsX;
    for (std::size_t i = 0; i < row.positions.size(); ++i) {
        auto& lines = layout.positions[i].parts;
        lines = writer.wrap(fontCourier, tableSize, row.positions[i].parts, partsWidth);
        layout.positions[i].partsLines = lines.size();
        // What the simulation says of the position follows its parts, in grey:
        // on the position's own line when it brings in none.
        std::string said;
        if (!row.positions[i].refusal.empty())
            said = context.text("dossier.switches.refused", row.positions[i].refusal);
        else if (row.positions[i].silent)
            said = context.text("dossier.switches.silent");
        if (said.empty()) continue;
        for (auto& line : writer.wrap(fontCourier, tableSize, said, partsWidth)) lines.push_back(std::move(line));
    }
    auto head = [&](const std::string& text, double width) {
        return writer.wrapAtMost(fontCourier, headSize, text, width, columnHeadMaxLines);
    };
    layout.positionHead = head(context.text("dossier.switches.position"), partsX - positionHeadX - columnGap);
    layout.partsHead = head(context.text("dossier.switches.parts"), partsWidth);
    layout.frequencyHead = head(frequencyHead, frequencyWidth);
    return layout;
}

// A title taller than a page (a switch of very many wafers) goes on over the next.
void drawSwitchTitle(DossierContext& context, const std::vector<std::string>& lines) {
    TableFlow flow{context, nullptr, 0.0};
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (i > 0) flow.makeRoom(switchHeadingLeading);
        context.writer.text(fontCourierBold, switchHeadingSize, margin, context.y, lines[i], alignLeft, 0.0, 0.0);
        context.y += switchHeadingLeading;
    }
    if (lines.empty()) context.y += switchHeadingLeading;
}

void drawSwitchHeads(DossierContext& context, const SwitchLayout& layout) {
    PdfPageWriter& writer = context.writer;
    double& y = context.y;
    drawBlock(writer, fontCourier, headSize, positionHeadX, y, layout.positionHead, headLeading, 0.4);
    drawBlock(writer, fontCourier, headSize, partsX, y, layout.partsHead, headLeading, 0.4);
    drawBlock(writer, fontCourier, headSize, writer.width - margin, y, layout.frequencyHead, headLeading, 0.4,
              alignRight);
    y += layout.headsHeight();
}

// A switch with one usable position: one line (wrapped before the frequency
// column when long) naming the parts fitted for good, its frequency at the right.
void drawFixedSwitch(DossierContext& context, const SwitchTableRow& row, double lead,
                     const std::function<void()>& drawLead) {
    PdfPageWriter& writer = context.writer;
    const double right = writer.width - margin;
    const SwitchPositionRow& only = row.positions.front();
    const std::string frequency = context.frequency(only.frequency);
    const double textRight = right - writer.textWidth(fontCourier, tableSize, frequency, 0.0) - frequencyGap;
    const auto lines =
        writer.wrap(fontCourierBold, switchHeadingSize,
                    context.text("dossier.switches.fixed", row.section + dashSeparator + row.label, only.parts),
                    textRight - margin);
    TableFlow flow{context, nullptr, 0.0};
    flow.roomForBlock(lead, fixedRoom + linesHeight(lines.size(), fixedLineLeading), fixedRoom);
    if (drawLead) drawLead();
    double& y = context.y;
    writer.text(fontCourier, tableSize, right, y, frequency, alignRight, 0.0, 0.0);
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (i > 0) {
            y += fixedLineLeading;
            flow.makeRoom(fixedRoom);
        }
        writer.text(fontCourierBold, switchHeadingSize, margin, y, lines[i], alignLeft, 0.0, 0.0);
    }
    y += fixedAdvance;
}

// A switch's title, column heads and positions. A switch that does not fit
// the room left moves whole to the next page; one taller than a page goes on
// over the next pages, each starting again with its title, marked as
// continued, and its column heads.
void drawSwitch(DossierContext& context, const SwitchTableRow& row, double lead,
                const std::function<void()>& drawLead) {
    PdfPageWriter& writer = context.writer;
    const double right = writer.width - margin;
    double& y = context.y;
    const SwitchLayout layout = measureSwitch(context, row);
    TableFlow flow{context,
                   [&] {
                       drawSwitchTitle(context, layout.continuedLines);
                       drawSwitchHeads(context, layout);
                   },
                   layout.titleHeight(layout.continuedLines.size()) + layout.headsHeight()};

    // A switch that starts a page starts with its own title, nothing repeated.
    TableFlow{context, nullptr, 0.0}.roomForBlock(lead, layout.height(), layout.start(flow.pageRoom()));
    if (drawLead) drawLead();
    drawSwitchTitle(context, layout.titleLines);
    drawSwitchHeads(context, layout);
    for (const auto& position : layout.positions) {
        // A position moves whole to the next page when it fits one; a taller
        // one goes on line by line.
        if (!flow.fits(position.height()) && position.height() <= flow.pageRoom()) flow.newPage();
        const std::size_t lines = std::max<std::size_t>(position.parts.size(), 1);
        for (std::size_t m = 0; m < lines; ++m) {
            if (m > 0) flow.makeRoom(rowLeading);
            if (m == 0) {
                writer.text(fontCourier, tableSize, ordinalRight, y, position.ordinal, alignRight, 0.0, 0.0);
                writer.text(fontCourier, tableSize, right, y, position.frequency, alignRight, 0.0, 0.0);
            }
            writer.text(fontCourier, tableSize, partsX, y, lineAt(position.parts, m), alignLeft,
                        m < position.partsLines ? 0.0 : 0.35, 0.0);
            y += rowLeading;
        }
    }
    y += switchGap;
}

// Nothing at all for a circuit without switches, not even the heading; the
// heading stays with the first switch.
void drawSwitchesTable(DossierContext& context) {
    if (context.switchRows.empty()) return;
    PdfPageWriter& writer = context.writer;
    const auto headingLines =
        writer.wrap(fontCourierBold, tableHeadingSize, context.text("dossier.switches"), writer.width - 2 * margin);
    const double headingHeight = linesHeight(headingLines.size(), tableHeadingLeading) + tableHeadingRoom;
    TableFlow flow{context, nullptr, 0.0};
    // Taller than a page, it is drawn alone, line by line, and the first switch follows it.
    const bool tall = headingHeight > flow.pageRoom();
    auto drawHeading = [&] {
        double& y = context.y;
        const double last =
            tall ? drawFlowingBlock(flow, fontCourierBold, tableHeadingSize, headingLines, tableHeadingLeading)
                 : drawBlock(writer, fontCourierBold, tableHeadingSize, margin, y, headingLines, tableHeadingLeading);
        writer.rule(margin, last + 6.0, writer.width - margin, last + 6.0, 0.5, 0.0);
        y = last + tableHeadingRoom;
    };
    if (tall) {
        flow.makeRoom(0.0);
        drawHeading();
    }
    bool first = !tall;
    for (const SwitchTableRow& row : context.switchRows) {
        const double lead = first ? headingHeight : 0.0;
        const std::function<void()> drawLead = first ? std::function<void()>(drawHeading) : nullptr;
        if (row.allFixed && row.positions.size() == 1)
            drawFixedSwitch(context, row, lead, drawLead);
        else
            drawSwitch(context, row, lead, drawLead);
        ++context.result.switchRowCount;
        first = false;
    }
}

}  // namespace

void drawPartsPages(DossierContext& context) {
    if (!startPage(context, false, "composants")) return;
    drawPartsList(context);
    drawSwitchesTable(context);
}

}  // namespace vntl
