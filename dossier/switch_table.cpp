#include "dossier/switch_table.h"

#include "dossier/dossier_text.h"
#include "engine/simulation/network_compiler.h"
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

// The Setup with the slot's switch at the position itself: enabled, and
// unlinked, so that a follower moves too.
Setup atPosition(const Schematic& schematic, const Setup& setup, int slot, int position) {
    Setup variant = setup;
    if (slot < 0 || slot >= switchSlotCount) return variant;
    variant.switches[static_cast<std::size_t>(slot)] = position;
    variant.disabled[static_cast<std::size_t>(slot)].clear();
    if (const int link = schematic.linkForSwitchSlot(slot); link >= 0) {
        if (variant.linkStates.size() <= static_cast<std::size_t>(link))
            for (std::size_t i = variant.linkStates.size(); i <= static_cast<std::size_t>(link); ++i)
                variant.linkStates.push_back(schematic.links[i].initiallyLinked);
        variant.linkStates[static_cast<std::size_t>(link)] = false;
    }
    return variant;
}

// "R3 10 kΩ, C2 47 nF": the parts the position brings in.
std::string partsAtPosition(const Schematic& schematic, const Setup& setup, const std::vector<int>& switches, int slot,
                            int position, const std::string& separator) {
    std::string parts;
    for (const int part : partsBroughtIn(schematic, setup, switches, slot, position)) {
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
    const auto standing = compileNetwork(schematic, setup);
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
            positionRow.parts = partsAtPosition(schematic, setup, switches, control.slot, position, separator);
            const Setup variant = atPosition(schematic, setup, control.slot, position);
            positionRow.frequency = switchPositionFrequency(schematic, variant, control.slot, position);
            if (const auto network = compileNetwork(schematic, variant);
                !network->ok && (standing->ok || network->message != standing->message))
                positionRow.refusal = network->message;
            row.positions.push_back(std::move(positionRow));
        }
        rows.push_back(std::move(row));
    }
    return rows;
}

std::vector<int> partsBroughtIn(const Schematic& schematic, const Setup& setup, const std::vector<int>& switches,
                                int slot, int position) {
    const std::size_t componentCount = schematic.components.size();
    const Setup variant = atPosition(schematic, setup, slot, position);
    std::vector<bool> at, without;
    if (!wiredInService(schematic, variant, at)) return {};
    // The same circuit with the control's switches connecting nothing.
    Schematic opened = schematic;
    for (const int s : switches) {
        auto& contacts = opened.components[static_cast<std::size_t>(s)].positions;
        std::fill(contacts.begin(), contacts.end(), -1);
    }
    wiredInService(opened, variant, without);
    std::vector<bool> brought(componentCount, false);
    for (std::size_t i = 0; i < componentCount; ++i) brought[i] = bitAt(at, i) && !bitAt(without, i);
    const std::vector<bool> carried = brought;

    // Wafer by wafer: from its contact over closed wires and the parts brought in.
    const std::size_t pointCount = schematic.points.size();
    std::vector<int> listed;
    auto list = [&](std::size_t i) {
        if (!brought[i]) return;
        brought[i] = false;
        listed.push_back(static_cast<int>(i));
    };
    for (const int s : switches) {
        const auto& contacts = schematic.components[static_cast<std::size_t>(s)].positions;
        const auto p = static_cast<std::size_t>(position - 1);
        const int contact = p < contacts.size() ? contacts[p] : -1;
        if (contact < 0 || static_cast<std::size_t>(contact) >= pointCount) continue;
        std::vector<bool> reached(pointCount, false);
        reached[static_cast<std::size_t>(contact)] = true;
        std::vector<bool> touched(componentCount, false);
        for (bool grew = true; grew;) {
            grew = false;
            for (std::size_t w = 0; w < schematic.wires.size(); ++w) {
                const Wire& wire = schematic.wires[w];
                if (wireIsOpen(schematic, setup, w)) continue;
                for (const auto& [from, to] : {std::pair{wire.from, wire.to}, std::pair{wire.to, wire.from}})
                    if (from >= 0 && to >= 0 && static_cast<std::size_t>(from) < pointCount &&
                        static_cast<std::size_t>(to) < pointCount && reached[static_cast<std::size_t>(from)] &&
                        !reached[static_cast<std::size_t>(to)])
                        reached[static_cast<std::size_t>(to)] = grew = true;
            }
            for (std::size_t i = 0; i < componentCount; ++i) {
                const auto& pins = schematic.components[i].pins;
                if (!carried[i] || touched[i]) continue;
                const bool touches = std::any_of(pins.begin(), pins.end(), [&](int pin) {
                    return pin >= 0 && static_cast<std::size_t>(pin) < pointCount &&
                           reached[static_cast<std::size_t>(pin)];
                });
                if (!touches) continue;
                touched[i] = grew = true;
                for (const int pin : pins)
                    if (pin >= 0 && static_cast<std::size_t>(pin) < pointCount) reached[static_cast<std::size_t>(pin)] = true;
            }
        }
        for (std::size_t i = 0; i < componentCount; ++i)
            if (touched[i]) list(i);
    }
    for (std::size_t i = 0; i < componentCount; ++i) list(i);
    return listed;
}

}  // namespace vntl
