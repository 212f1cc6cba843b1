/*
 * Turns a schematic and its setup into the rows of a parts list. buildPartsList makes one entry
 * for each live component other than a switch, sortPartsEntries orders them by kind and value, and
 * entries that print the same value are then merged into one row. The merge keeps the order in
 * which rows first appear, so the sort must come before it. Each row's components are finally
 * ordered by displayed reference and joined into its reference text.
 */
#include "dossier/parts_list.h"

#include "dossier/dossier_text.h"
#include "engine/model/value_text.h"
#include "engine/simulation/live_elements.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace vntl {

namespace {

// Values closer than this (relative) differ only by rounding and keep the schematic's order.
constexpr double sameValueFactor = 0.999999999999;

// The order of kinds in the list. Kinds that fall to the default share rank 4, so the sort treats
// them as one kind and orders them by value alone.
int kindRank(ComponentKind kind) {
    switch (kind) {
        case ComponentKind::Resistor:
            return 0;
        case ComponentKind::Pot:
            return 1;
        case ComponentKind::Capacitor:
            return 2;
        case ComponentKind::Inductor:
            return 3;
        default:
            return 4;
    }
}

// A strict order on doubles: NaN after every number.
bool valueBefore(double a, double b) {
    // Two NaNs compare as equivalent. A plain a < b would make NaN equivalent to every number,
    // which is not the consistent order that std::stable_sort requires.
    if (std::isnan(a)) return false;
    if (std::isnan(b)) return true;
    return a < b;
}

// Setup lists may be shorter than the component list: an index past their end takes the fallback,
// usually the schematic's own value.
template <typename T>
T entryOr(const std::vector<T>& list, std::size_t index, T fallback) {
    return index < list.size() ? list[index] : fallback;
}

std::string seriesText(PreferredSeries series, const std::map<std::string, std::string>& texts) {
    switch (series) {
        case PreferredSeries::Free:
            return dossierText(texts, "dossier.parts.free");
        case PreferredSeries::Usual:
            return dossierText(texts, "dossier.parts.usual");
        default:
            return seriesName(series);
    }
}

PartsEntry makeEntry(const Schematic& schematic, const Setup& setup, int index, const SeriesChoice& choice,
                     const std::map<std::string, std::string>& texts, const std::string& separator) {
    const auto i = static_cast<std::size_t>(index);
    const Component& component = schematic.components[i];
    PartsEntry entry;
    entry.kind = component.kind;
    entry.component = index;
    entry.value = entryOr(setup.values, i, component.value);
    entry.valueText = dossierValueText(component.kind, entry.value, separator);
    if (component.kind == ComponentKind::Pot)
        entry.valueText += std::string(" ") + taperWord(entryOr(setup.tapers, i, component.taper));
    // The series resistance is written only for an inductor, and only when above zero.
    if (const double dcr = entryOr(setup.dcr, i, component.dcr); component.kind == ComponentKind::Inductor && dcr > 0.0)
        entry.valueText += ", " + replaceAll(dossierText(texts, "dossier.dcr"), "%1",
                                             dossierValueText(ComponentKind::Resistor, dcr, separator));

    const PreferredSeries series = choice.forKind(component.kind);
    // A free choice has no series to be off, so isOnSeries is not asked about it.
    entry.offSeries = series != PreferredSeries::Free && !isOnSeries(entry.value, series);
    entry.seriesText = seriesText(series, texts);
    if (entry.offSeries)
        entry.seriesText = dossierText(texts, "dossier.parts.outOfSeries") + " (" + entry.seriesText + ")";
    return entry;
}

// The number a reference ends with, as its digits without leading zeros, so
// that references of any length compare without overflow.
struct SplitReference {
    // Both views point into the string given to splitReference, which must outlive them.
    std::string_view prefix;
    std::string_view digits;
    bool hasNumber = false;
};

SplitReference splitReference(std::string_view reference) {
    // "R007" gives prefix "R" and digits "7"; "R0" keeps its single zero; "R" has no digits and
    // hasNumber stays false.
    std::size_t start = reference.size();
    while (start > 0 && reference[start - 1] >= '0' && reference[start - 1] <= '9') --start;
    SplitReference split{reference.substr(0, start), reference.substr(start), start < reference.size()};
    while (split.digits.size() > 1 && split.digits.front() == '0') split.digits.remove_prefix(1);
    return split;
}

}  // namespace

void sortPartsEntries(std::vector<PartsEntry>& entries) {
    // Indices are sorted rather than entries, so that an index still tells the given order when
    // near-equal values are put back into it.
    std::vector<std::size_t> order(entries.size());
    std::iota(order.begin(), order.end(), std::size_t{0});
    auto before = [&](std::size_t a, std::size_t b) {
        const PartsEntry& x = entries[a];
        const PartsEntry& y = entries[b];
        if (kindRank(x.kind) != kindRank(y.kind)) return kindRank(x.kind) < kindRank(y.kind);
        return valueBefore(x.value, y.value);
    };
    std::stable_sort(order.begin(), order.end(), before);

    // Runs of one kind whose values lie within the tolerance of the run's
    // smallest go back to their given order.
    for (std::size_t start = 0; start < order.size();) {
        // The tolerance is measured from the run's first value, so small steps cannot chain into a
        // wide run. It is applied after the sort because "nearly equal" is not transitive and
        // could not serve in the comparator.
        const PartsEntry& first = entries[order[start]];
        std::size_t end = start + 1;
        while (end < order.size()) {
            const PartsEntry& next = entries[order[end]];
            // After 1000, a value of 1000.0000000001 times the factor falls below 1000 and joins
            // the run, while 1000.01 ends it. The negated <= also ends the run at a NaN, for which
            // every such comparison is false.
            if (kindRank(next.kind) != kindRank(first.kind) || !(next.value * sameValueFactor <= first.value)) break;
            ++end;
        }
        // Sorting the plain indices restores the given order within the run.
        std::sort(order.begin() + static_cast<std::ptrdiff_t>(start), order.begin() + static_cast<std::ptrdiff_t>(end));
        start = end;
    }

    std::vector<PartsEntry> sorted;
    sorted.reserve(entries.size());
    // Each index occurs once in the order, so no entry is moved from twice.
    for (const std::size_t i : order) sorted.push_back(std::move(entries[i]));
    entries = std::move(sorted);
}

std::vector<PartsRow> buildPartsList(const Schematic& schematic, const Setup& setup, const SeriesChoice& series,
                                     const std::map<std::string, std::string>& texts, const std::string& separator) {
    const LiveElements live = liveElements(schematic, setup);
    std::vector<PartsEntry> entries;
    for (std::size_t i = 0; i < schematic.components.size(); ++i) {
        // A component with no entry in the live list counts as not live.
        if (schematic.components[i].kind == ComponentKind::Switch || !entryOr(live.components, i, false)) continue;
        entries.push_back(makeEntry(schematic, setup, static_cast<int>(i), series, texts, separator));
    }
    sortPartsEntries(entries);

    // Two values that print alike are bought alike: they share a row.
    std::vector<PartsRow> rows;
    for (auto& entry : entries) {
        auto row = std::find_if(rows.begin(), rows.end(), [&](const PartsRow& r) {
            return r.kind == entry.kind && r.valueText == entry.valueText;
        });
        if (row == rows.end()) {
            // The texts are moved out of the entry only after the search has compared them; its
            // component index is still needed below.
            rows.push_back(
                {entry.kind, {}, {}, std::move(entry.valueText), std::move(entry.seriesText), entry.offSeries});
            row = rows.end() - 1;
        }
        row->components.push_back(entry.component);
    }

    for (PartsRow& row : rows) {
        // Stable, so components whose references compare as equivalent stay in value order.
        std::stable_sort(row.components.begin(), row.components.end(), [&](int a, int b) {
            return compareReferences(displayedReference(schematic, setup, a), displayedReference(schematic, setup, b));
        });
        for (const int component : row.components)
            row.references += (row.references.empty() ? "" : ", ") + displayedReference(schematic, setup, component);
    }
    return rows;
}

bool compareReferences(const std::string& a, const std::string& b) {
    const SplitReference x = splitReference(a);
    const SplitReference y = splitReference(b);
    if (const int byPrefix = x.prefix.compare(y.prefix); byPrefix != 0) return byPrefix < 0;
    if (x.hasNumber != y.hasNumber) return !x.hasNumber;
    // Without leading zeros, fewer digits means a smaller number: "R9" comes before "R10", though
    // as text "9" follows "10". At equal length, text order is number order. "R1" and "R01" are
    // equivalent.
    if (x.digits.size() != y.digits.size()) return x.digits.size() < y.digits.size();
    return x.digits < y.digits;
}

}  // namespace vntl
