/*
 * Finds controls, links, components and wires by scanning the schematic's lists in order, and
 * groups controls by section for display order. Lookups return the index of the first match, or
 * -1, which callers must test before indexing. Knobs and switches are told apart by isSwitch, so
 * the same slot number can serve one of each.
 */
#include "engine/model/schematic.h"

#include <algorithm>

namespace vntl {

int Schematic::controlForKnobSlot(int slot) const {
    for (size_t i = 0; i < controls.size(); ++i)
        if (!controls[i].isSwitch && controls[i].slot == slot) return static_cast<int>(i);
    return -1;
}

int Schematic::controlForSwitchSlot(int slot) const {
    for (size_t i = 0; i < controls.size(); ++i)
        if (controls[i].isSwitch && controls[i].slot == slot) return static_cast<int>(i);
    return -1;
}

// Either end of the link matches.
int Schematic::linkForSwitchSlot(int slot) const {
    for (size_t i = 0; i < links.size(); ++i)
        if (links[i].leaderSlot == slot || links[i].followerSlot == slot) return static_cast<int>(i);
    return -1;
}

int Schematic::componentIndex(const std::string& ident) const {
    for (size_t i = 0; i < components.size(); ++i)
        if (components[i].id == ident) return static_cast<int>(i);
    return -1;
}

int Schematic::wireIndex(const std::string& ident) const {
    for (size_t i = 0; i < wires.size(); ++i)
        if (wires[i].id == ident) return static_cast<int>(i);
    return -1;
}

std::vector<std::vector<int>> Schematic::controlsBySection() const {
    // At least one group exists even without sections, because controls whose section is not
    // listed go to group 0.
    std::vector<std::vector<int>> groups(std::max<size_t>(sections.size(), 1));
    for (size_t c = 0; c < controls.size(); ++c) {
        const auto found = std::find(sections.begin(), sections.end(), controls[c].section);
        const size_t group = found == sections.end() ? 0 : static_cast<size_t>(found - sections.begin());
        groups[group].push_back(static_cast<int>(c));
    }
    // Groups were filled by rising index, and the stable sort keeps that for equal orders: orders
    // 2, 1, 1 give controls 1, 2, 0.
    for (auto& group : groups)
        std::stable_sort(group.begin(), group.end(),
                         [this](int a, int b) { return controls[a].order < controls[b].order; });
    return groups;
}

}  // namespace vntl
