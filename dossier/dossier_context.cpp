/*
 * Prepares what the dossier's pages share and gives them common helpers for headings, continuation
 * pages, chart notes and warnings. The constructor settles the title texts and the switches table,
 * then compiles the circuit to learn whether the simulation refuses it or its output gets no
 * signal. While charts are drawn, their notices add refusal reasons and counts of silent curves to
 * the context. refusalWarnings turns that state into sentences, so it has to be called after the
 * drawing. A page that a long heading needs goes through startPage, which keeps the list of
 * sections in step with the pages.
 */
#include "dossier/dossier_context.h"

#include "dossier/dossier_text.h"
#include "dossier/response_chart.h"
#include "engine/model/text_clusters.h"
#include "engine/simulation/frequency_response.h"
#include "engine/simulation/network_compiler.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>

namespace vntl {

namespace {

// Called while the context is still being constructed: it may use context.text, which reads
// nothing but the request, but not the fields filled further down the constructor.
std::string sourceAndLoad(const DossierRequest& request, const DossierContext& context) {
    const double load = request.setup.load;
    const std::string loadText = std::isfinite(load)
                                     ? dossierValueText(ComponentKind::Resistor, load, request.decimalSeparator)
                                     : context.text("dossier.loadInfinite");
    return context.text("dossier.source") + " " +
           dossierValueText(ComponentKind::Resistor, request.setup.source, request.decimalSeparator) + ", " +
           context.text("dossier.load") + " " + loadText;
}

constexpr const char* emDash = "\xE2\x80\x94";

// Unicode's white space and default-ignorable characters, and the control
// characters: nothing a reader would see. NUL is drawn as U+FFFD.
bool isInvisible(char32_t c) {
    struct Range {
        char32_t first, last;
    };
    // Both ends of a range are included. U+FFFD has to stay outside the table, since isBlankText
    // counts a replaced bad byte as something visible.
    static constexpr Range ranges[] = {
        {0x01, 0x20},       {0x7F, 0xA0},     {0xAD, 0xAD},     {0x34F, 0x34F},     {0x61C, 0x61C},
        {0x115F, 0x1160},   {0x1680, 0x1680}, {0x17B4, 0x17B5}, {0x180B, 0x180F},   {0x2000, 0x200F},
        {0x2028, 0x202F},   {0x205F, 0x206F}, {0x3000, 0x3000}, {0x3164, 0x3164},   {0xFE00, 0xFE0F},
        {0xFEFF, 0xFEFF},   {0xFFA0, 0xFFA0}, {0xFFF0, 0xFFF8}, {0x1BCA0, 0x1BCA3}, {0x1D173, 0x1D17A},
        {0xE0000, 0xE0FFF},
    };
    for (const Range& range : ranges)
        if (c >= range.first && c <= range.last) return true;
    return false;
}

// The first text that shows something, else "—".
const std::string& shown(std::initializer_list<const std::string*> candidates) {
    // Static because the function returns a reference, which must outlive the call.
    static const std::string none = emDash;
    for (const std::string* text : candidates)
        if (!isBlankText(*text)) return *text;
    return none;
}

}  // namespace

bool isBlankText(const std::string& text) {
    // As drawn: a byte that starts no whole character is U+FFFD, not blank.
    const std::string valid = validUtf8(text);
    // nextCharacter moves `at` past the character it returns, so the loop has no step of its own.
    // An empty text skips the loop and is blank.
    for (std::size_t at = 0; at < valid.size();)
        if (!isInvisible(nextCharacter(valid, at))) return false;
    return true;
}

DossierContext::DossierContext(const DossierRequest& request, PdfPageWriter& writer, DossierResult& result)
    : request(request), schematic(*request.schematic), writer(writer), result(result), setup(request.setup) {
    const TitleBlock& block = request.titleBlock;
    // Has to come before titleText, which falls back on it: with a blank title and a blank name,
    // the title becomes the schematic's id.
    schematicName = shown({&schematic.name, &schematic.id});
    titleText = shown({&block.title, &schematicName});
    revisionText = shown({&block.revision});
    sourceLoadLine = sourceAndLoad(request, *this);
    switchRows = buildSwitchTable(schematic, setup, request.decimalSeparator);
    // A refused network leaves `silent` false, so refusal and silence exclude each other: the
    // output port is looked at only when the compilation succeeded.
    const auto network = compileNetwork(schematic, setup);
    if (!network->ok)
        refusal = network->message;
    else
        silent = network->outputPort < 0;
}

void DossierContext::noteRefusal(const std::string& reason) {
    // A linear search rather than a set keeps the reasons in the order they were met, which is the
    // order of the warnings.
    if (std::find(refusals.begin(), refusals.end(), reason) == refusals.end()) refusals.push_back(reason);
}

namespace {

// "« MODE »": the switch control's label, or its switches' references when
// it has none, as the switches table names it.
std::string quotedSwitch(const SwitchTableRow& row) {
    return "\xC2\xAB " + (isBlankText(row.label) ? row.switchReferences : row.label) + " \xC2\xBB";
}

}  // namespace

// Reads the chart count, the noted refusals and the silent curves, all of which are complete only
// once the pages are drawn. The order of the blocks matters: the more precise sentence comes first
// and records its reason in `said`, so that a vaguer one does not repeat it.
std::vector<std::string> DossierContext::refusalWarnings() const {
    std::vector<std::string> warnings;
    std::vector<std::string> said;
    auto add = [&](const std::string& what, const std::string& reason) {
        warnings.push_back(what + " : " + reason);
        said.push_back(reason);
    };
    // A dossier without charts lacks the loss alone: its curves were never to be drawn.
    if (!refusal.empty())
        add(result.chartCount > 0 ? "le circuit n'est pas simulé, ses courbes manquent"
                                  : "le circuit n'est pas simulé, sa perte d'insertion manque",
            refusal);
    // Positions are not checked against `said`: two positions refused for the same reason give two
    // warnings, since each names a different position.
    for (const auto& row : switchRows)
        for (const auto& position : row.positions)
            if (!position.refusal.empty())
                add(quotedSwitch(row) + " en position " + std::to_string(position.ordinal) + " n'est pas simulé",
                    position.refusal);
    // Captures `said` by reference, so it also sees the reasons added after this point, such as
    // the neutral one when the curves are gone through.
    auto unsaid = [&](const std::string& reason) { return std::find(said.begin(), said.end(), reason) == said.end(); };
    if (!neutralRefusal.empty() && unsaid(neutralRefusal))
        add("au neutre, le circuit n'est pas simulé, sa perte d'insertion manque", neutralRefusal);
    for (const auto& reason : refusals)
        if (unsaid(reason)) add("une courbe n'est pas calculée", reason);

    const std::string noSignal = "aucun signal n'atteint la sortie";
    // Set once the circuit or a switch position has explained the silence; the bare count of
    // silent curves below is then left out.
    bool silenceSaid = silent;
    if (silent) warnings.push_back(noSignal + " du circuit tel qu'il est réglé : ni perte d'insertion ni courbe");
    for (const auto& row : switchRows)
        for (const auto& position : row.positions)
            if (position.silent) {
                warnings.push_back(quotedSwitch(row) + " en position " + std::to_string(position.ordinal) + " : " +
                                   noSignal);
                silenceSaid = true;
            }
    if (silentCurves > 0 && !silenceSaid)
        warnings.push_back(noSignal + " pour " + std::to_string(silentCurves) +
                           (silentCurves > 1 ? " courbes, qui ne sont pas tracées" : " courbe, qui n'est pas tracée"));
    return warnings;
}

void drawChartNotices(DossierContext& context, const ChartArea& area, const std::vector<ResponseCurve>& curves) {
    auto notices = refusalsOf(curves);
    // Noted before the silence line joins `notices`, so that `refusals` holds simulation reasons
    // and not the count of silent curves.
    for (const auto& reason : notices) context.noteRefusal(reason);
    const int silentOnes = silentCount(curves);
    if (silentOnes > 0) notices.push_back(context.text("dossier.curves.silent", std::to_string(silentOnes)));
    context.silentCurves += silentOnes;
    // The last argument is true when no curve of the chart was both computed and audible at the
    // output, which is also the case for an empty list.
    drawChartRefusals(context.writer, area, notices,
                      std::none_of(curves.begin(), curves.end(), [](const auto& c) { return c.ok && !isSilent(c); }));
}

std::string DossierContext::text(const char* key, const std::string& a1, const std::string& a2) const {
    return dossierTextWith(request.texts, key, a1, a2);
}

std::string DossierContext::frequency(double hz) const {
    return frequencyText(request.texts, hz, request.decimalSeparator);
}

std::string scaleNote(const DossierContext& context, const ChartScale& scale) {
    const std::string& separator = context.request.decimalSeparator;
    // With a gain of 6 dB the chart is expected to be centred on -6 dB; a scale centred there adds
    // no sentence about its level.
    const double wanted = -context.request.gainDb;
    std::string note;
    auto add = [&note](const std::string& sentence) { note += (note.empty() ? "" : "\n") + sentence; };
    if (scale.centreDb != wanted)
        add(context.text("dossier.curves.ownLevel",
                         numberText(scale.centreDb, levelDecimals(scale.centreDb), separator),
                         numberText(wanted, levelDecimals(wanted), separator)));
    // The area is built just to read the half-span the request leads to, so its position and width
    // can be zero.
    if (scale.halfSpanDb != dossierChartArea(context.request, 0.0, 0.0, 0.0).halfSpanDb)
        add(context.text(scale.hidden > 0 ? "dossier.curves.widenedMost" : "dossier.curves.widened",
                         numberText(scale.halfSpanDb, 0, separator)));
    if (scale.hidden > 0) add(context.text("dossier.curves.hidden", std::to_string(scale.hidden)));
    return note;
}

double drawLines(PdfPageWriter& writer, int slot, double size, double x, double y,
                 const std::vector<std::string>& lines, double leading, double grey, int align) {
    for (const auto& line : lines) {
        writer.text(slot, size, x, y, line, align, grey, 0.0);
        y += leading;
    }
    return y;
}

double pageHeading(DossierContext& context, const std::string& text, double top) {
    constexpr double margin = 56.0;
    constexpr double size = 16.0;
    constexpr double leading = 19.0;
    constexpr double bottomRoom = 70.0;  // no baseline nearer the bottom edge: the footer's room
    PdfPageWriter& writer = context.writer;
    auto lines = writer.wrap(fontCourierBold, size, text, writer.width - 2 * margin);
    // A text that wraps to nothing still takes one empty line, so the rule and the returned y keep
    // their usual places.
    if (lines.empty()) lines.emplace_back();
    // Drawn once, whatever its height: a heading taller than the page goes
    // on over the next pages, and the content follows its last line.
    double baseline = top + 16.0;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        // The first line is drawn wherever `top` puts it, so a heading does not leave its starting
        // page without a line. On a page 842 points high the limit is 772: from a top of 56 the
        // baselines run 72, 91 and so on to 756, and the 38th line, due at 775, opens a new page.
        if (i > 0 && baseline > writer.height - bottomRoom) {
            startPage(context, false, continuedSection(context).c_str());
            baseline = 56.0 + 16.0;
        }
        writer.text(fontCourierBold, size, margin, baseline, lines[i], alignLeft, 0.0, 0.0);
        baseline += leading;
    }
    // Steps back from the line that was not drawn to the last one that was. For one line from a
    // top of 56, the baseline is 72, the rule lies at 80 and the content starts at 96.
    const double last = baseline - leading;
    writer.rule(margin, last + 8.0, writer.width - margin, last + 8.0, 0.8, 0.0);
    return last + 24.0;
}

double continuedHeading(DossierContext& context, const std::string& title) {
    constexpr double margin = 56.0;
    const double width = context.writer.width - 2 * margin;
    return pageHeading(context, continuedLine(context, fontCourierBold, 16.0, title, width));
}

std::string continuedSection(const DossierContext& context) {
    const std::string suffix = " (suite)";
    const auto& sections = context.result.sections;
    if (sections.empty()) return "suite";
    const std::string& last = sections.back();
    // The size test comes first because the subtraction is unsigned and would wrap for a name
    // shorter than the suffix. It keeps a third page at "notes (suite)" instead of adding the
    // suffix again.
    const bool continued =
        last.size() >= suffix.size() && last.compare(last.size() - suffix.size(), suffix.size(), suffix) == 0;
    return continued ? last : last + suffix;
}

std::string continuedLine(DossierContext& context, int slot, double size, const std::string& title, double width) {
    PdfPageWriter& writer = context.writer;
    const std::string whole = context.text("dossier.continued", title);
    if (writer.textWidth(slot, size, whole, 0.0) <= width) return whole;
    // Room left for the title once the continuation words, measured with an empty title, are taken
    // off: of 400 points, words taking 60 leave 340.
    const double rest = width - writer.textWidth(slot, size, context.text("dossier.continued"), 0.0);
    const std::string shortened = context.text("dossier.continued", writer.fitText(slot, size, title, rest));
    // Fitted a second time as a whole, for a width so small that the continuation words alone
    // overrun it.
    return writer.fitText(slot, size, shortened, width);
}

bool startPage(DossierContext& context, bool landscape, const char* section) {
    // The name is recorded after the page exists, so a refused page adds no entry and `sections`
    // keeps one per page.
    if (!context.writer.newPage(landscape)) return false;
    context.result.sections.emplace_back(section);
    return true;
}

}  // namespace vntl
