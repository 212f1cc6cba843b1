#include "dossier/switch_table.h"

#include "dossier/dossier_text.h"
#include "engine/simulation/switch_frequency.h"

#include <algorithm>

namespace vntl {

namespace {

bool bitAt(const std::vector<bool>& bits, std::size_t index) {
    return index < bits.size() && bits[index];
}

bool wireIsOpen(const Schematic& schematic, const Setup& setup, std::size_t wire) {
    return wire < setup.openWires.size() ? setup.openWires[wire] : schematic.wires[wire].initiallyOpen;
}

double valueOf(const Schematic& schematic, const Setup& setup, int component) {
    const auto i = static_cast<std::size_t>(component);
    return i < setup.values.size() ? setup.values[i] : schematic.components[i].value;
}

// "R3 10 kΩ, C2 47 nF": the part each listed switch's contact leads to at the position.
std::string partsAtPosition(const Schematic& schematic, const Setup& setup, const LiveElements& live,
                            const std::vector<int>& switches, int position, const std::string& separator) {
    std::string parts;
    for (const int s : switches) {
        const auto& contacts = schematic.components[static_cast<std::size_t>(s)].positions;
        const auto p = static_cast<std::size_t>(position - 1);
        const int contact = p < contacts.size() ? contacts[p] : -1;
        if (contact < 0) continue;
        const int part = partsReachedBySwitch(schematic, setup, live, contact);
        if (part < 0) continue;
        const ComponentKind kind = schematic.components[static_cast<std::size_t>(part)].kind;
        parts += (parts.empty() ? "" : ", ") + displayedReference(schematic, setup, part) + " " +
                 dossierValueText(kind, valueOf(schematic, setup, part), separator);
    }
    return parts;
}

}  // namespace

std::vector<SwitchTableRow> buildSwitchTable(const Schematic& schematic, const Setup& setup,
                                             const std::string& separator) {
    const LiveElements live = liveElements(schematic, setup);
    std::vector<SwitchTableRow> rows;
    for (const Control& control : schematic.controls) {
        if (!control.isSwitch) continue;
        std::vector<int> switches;
        for (const int e : control.elements) {
            const auto i = static_cast<std::size_t>(e);
            if (e < 0 || i >= schematic.components.size() || schematic.components[i].kind != ComponentKind::Switch)
                continue;
            if (bitAt(live.components, i) || bitAt(live.singleContact, i)) switches.push_back(e);
        }
        if (switches.empty()) continue;

        SwitchTableRow row;
        row.slot = control.slot;
        row.label = control.label;
        row.section = control.section;
        row.allFixed = true;
        for (const int s : switches) {
            row.switchReferences +=
                (row.switchReferences.empty() ? "" : ", ") + displayedReference(schematic, setup, s);
            row.allFixed = row.allFixed && bitAt(live.singleContact, static_cast<std::size_t>(s));
        }

        const auto& firstContacts = live.contacts[static_cast<std::size_t>(switches.front())];
        for (int position = 1; position <= control.positionCount; ++position) {
            if (!bitAt(firstContacts, static_cast<std::size_t>(position - 1))) continue;
            SwitchPositionRow positionRow;
            positionRow.ordinal = static_cast<int>(row.positions.size()) + 1;
            positionRow.position = position;
            positionRow.parts = partsAtPosition(schematic, setup, live, switches, position, separator);
            Setup atPosition = setup;
            if (control.slot >= 0 && control.slot < switchSlotCount)
                atPosition.switches[static_cast<std::size_t>(control.slot)] = position;
            positionRow.frequency = switchPositionFrequency(schematic, atPosition, control.slot, position);
            row.positions.push_back(std::move(positionRow));
        }
        rows.push_back(std::move(row));
    }
    return rows;
}

int partsReachedBySwitch(const Schematic& schematic, const Setup& setup, const LiveElements& live, int point) {
    const std::size_t pointCount = schematic.points.size();
    if (point < 0 || static_cast<std::size_t>(point) >= pointCount) return -1;
    std::vector<bool> reached(pointCount, false);
    std::vector<int> pending{point};
    reached[static_cast<std::size_t>(point)] = true;
    while (!pending.empty()) {
        const int at = pending.back();
        pending.pop_back();
        for (std::size_t w = 0; w < schematic.wires.size(); ++w) {
            const Wire& wire = schematic.wires[w];
            if (wireIsOpen(schematic, setup, w) || (wire.from != at && wire.to != at)) continue;
            const int other = wire.from == at ? wire.to : wire.from;
            if (other < 0 || static_cast<std::size_t>(other) >= pointCount || reached[static_cast<std::size_t>(other)])
                continue;
            reached[static_cast<std::size_t>(other)] = true;
            pending.push_back(other);
        }
    }
    for (std::size_t i = 0; i < schematic.components.size(); ++i) {
        const Component& component = schematic.components[i];
        if (component.kind == ComponentKind::Switch || !bitAt(live.components, i)) continue;
        const bool touches = std::any_of(component.pins.begin(), component.pins.end(), [&](int pin) {
            return pin >= 0 && static_cast<std::size_t>(pin) < pointCount && reached[static_cast<std::size_t>(pin)];
        });
        if (touches) return static_cast<int>(i);
    }
    return -1;
}

}  // namespace vntl
