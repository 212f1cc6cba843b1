/*
 * Derives new references from where the symbols stand in the drawing. Parts are grouped by prefix,
 * sorted into rows from top to bottom, and counted from left to right within a row. Two passes
 * share one set of counters, so the parts that cannot serve carry on from those that can. The
 * Setup is written only when a displayed reference would change.
 */
#include "engine/drawing/renumbering.h"

#include "engine/simulation/live_elements.h"
#include "engine/model/symbol_geometry.h"

#include <algorithm>
#include <map>

namespace vntl {

namespace {

constexpr double sameCoordinate = 1e-9;  // grid units
constexpr double rowHeight = 3.0;        // grid units below a row's first centre

struct Entry {
    int component;
    double x;
    double y;
};

// The reference less its trailing digits; empty when there is nothing to
// renumber (no trailing digit, digits only, or empty).
std::string prefixOf(const std::string& ref) {
    size_t end = ref.size();
    while (end > 0 && ref[end - 1] >= '0' && ref[end - 1] <= '9') --end;
    // "R12" gives "R", while "12" and "Rx" give an empty prefix and keep their reference.
    if (end == ref.size() || end == 0) return {};
    return ref.substr(0, end);
}

void numberGroup(std::map<std::string, std::vector<Entry>>& group, std::map<std::string, int>& counters,
                 std::vector<std::string>& result) {
    for (auto& [prefix, entries] : group) {
        std::stable_sort(entries.begin(), entries.end(),
                         [](const Entry& a, const Entry& b) { return a.y < b.y - sameCoordinate; });
        size_t begin = 0;
        // Cuts the sorted entries into rows: centres at y = 10, 12, 13 and 14 give one row up to
        // 13 and a second that starts at 14.
        while (begin < entries.size()) {
            // A row is measured from its first entry, not from its neighbours.
            const double limit = entries[begin].y + rowHeight + sameCoordinate;
            size_t end = begin + 1;
            while (end < entries.size() && entries[end].y <= limit) ++end;
            // A stable sort keeps the earlier order by y for parts at the same x, so the upper one
            // gets the lower number.
            std::stable_sort(entries.begin() + static_cast<std::ptrdiff_t>(begin),
                             entries.begin() + static_cast<std::ptrdiff_t>(end),
                             [](const Entry& a, const Entry& b) { return a.x < b.x - sameCoordinate; });
            for (size_t i = begin; i < end; ++i)
                result[static_cast<size_t>(entries[i].component)] = prefix + std::to_string(++counters[prefix]);
            begin = end;
        }
    }
}

}  // namespace

std::vector<std::string> assignReferences(const Schematic& schematic, const Setup& setup) {
    // Starting from the displayed references lets every part skipped below keep its own.
    std::vector<std::string> result;
    for (size_t i = 0; i < schematic.components.size(); ++i)
        result.push_back(displayedReference(schematic, setup, static_cast<int>(i)));
    if (!schematic.hasDrawing) return result;

    const auto live = liveElements(schematic, setup);
    std::map<std::string, std::vector<Entry>> inService, never;  // by prefix, in byte order
    for (size_t i = 0; i < schematic.components.size(); ++i) {
        const auto& component = schematic.components[i];
        if (component.kind == ComponentKind::Switch || i >= schematic.symbolOfComponent.size()) continue;
        const int symbol = schematic.symbolOfComponent[i];
        const auto prefix = prefixOf(component.ref);
        if (symbol < 0 || prefix.empty()) continue;
        // The default symbol size keeps the numbering independent of the size a view draws at.
        const auto box = symbolGeometry(schematic, symbol, defaultSymbolSize).box;
        const Entry entry{static_cast<int>(i), (box.minX + box.maxX) / 2, (box.minY + box.maxY) / 2};
        const bool canServe = i < live.components.size() && live.components[i];
        (canServe ? inService : never)[prefix].push_back(entry);
    }
    // Shared by both calls, so the order matters: after R1 to R3 in service, the first of the
    // others becomes R4.
    std::map<std::string, int> counters;
    numberGroup(inService, counters, result);
    numberGroup(never, counters, result);
    return result;
}

bool applyReferences(const Schematic& schematic, Setup& setup) {
    auto references = assignReferences(schematic, setup);
    bool changed = false;
    for (size_t i = 0; i < references.size() && !changed; ++i)
        changed = references[i] != displayedReference(schematic, setup, static_cast<int>(i));
    // Stores the complete list, one entry per component, including those that did not change.
    if (changed) setup.refs = std::move(references);
    return changed;
}

}  // namespace vntl
