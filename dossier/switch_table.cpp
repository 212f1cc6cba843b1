/*
 * Builds a row for each switch control that has a switch in use, giving for each usable position
 * the parts it brings in, a frequency, and whether the circuit is refused or silent there. The row
 * builder first finds which elements are live, sets the other switches so that the control's first
 * switch is reached, then compiles the network once per position. A position's parts come from
 * comparing the circuit at that position with the same circuit whose switch contacts are cut, then
 * walking outward from the contact. All variants are copies, so the caller's schematic and setup
 * stay as they were. The lookup of a displayed number works on the finished rows.
 */
#include "dossier/switch_table.h"

#include "dossier/dossier_text.h"
#include "engine/simulation/network_compiler.h"
#include "engine/simulation/switch_frequency.h"

#include <algorithm>

namespace vntl {

namespace {

// An index past the end reads as false, so a mask that is empty or shorter than the component list
// needs no check by the caller.
bool bitAt(const std::vector<bool>& bits, std::size_t index) {
    return index < bits.size() && bits[index];
}

// The setup's state wins where it has one; a wire beyond its list keeps the schematic's initial
// state.
bool wireIsOpen(const Schematic& schematic, const Setup& setup, std::size_t wire) {
    return wire < setup.openWires.size() ? setup.openWires[wire] : schematic.wires[wire].initiallyOpen;
}

// Same fallback as for wires. Only the setup's list is checked for length: `component` must be a
// valid index into the schematic.
double valueOf(const Schematic& schematic, const Setup& setup, int component) {
    const auto i = static_cast<std::size_t>(component);
    return i < setup.values.size() ? setup.values[i] : schematic.components[i].value;
}

// The Setup with the slot's switch at the position itself: enabled, and
// unlinked, so that a follower moves too.
Setup atPosition(const Schematic& schematic, const Setup& setup, int slot, int position) {
    Setup variant = setup;
    // A slot outside the setup's range gives back a plain copy, with nothing moved.
    if (slot < 0 || slot >= switchSlotCount) return variant;
    variant.switches[static_cast<std::size_t>(slot)] = position;
    variant.disabled[static_cast<std::size_t>(slot)].clear();
    if (const int link = schematic.linkForSwitchSlot(slot); link >= 0) {
        // The list may be shorter than the link's index. The gap is filled with each link's
        // initial state, so that unlinking this one changes no other: with an empty list and link
        // 2, entries 0 to 2 are added, then entry 2 is set to false.
        if (variant.linkStates.size() <= static_cast<std::size_t>(link))
            for (std::size_t i = variant.linkStates.size(); i <= static_cast<std::size_t>(link); ++i)
                variant.linkStates.push_back(schematic.links[i].initiallyLinked);
        variant.linkStates[static_cast<std::size_t>(link)] = false;
    }
    return variant;
}

// "R3 10 kΩ, C2 47 nF".
std::string partsText(const Schematic& schematic, const Setup& setup, const std::vector<int>& parts,
                      const std::string& separator) {
    std::string text;
    for (const int part : parts) {
        const ComponentKind kind = schematic.components[static_cast<std::size_t>(part)].kind;
        if (!text.empty()) text += ", ";
        text += displayedReference(schematic, setup, part);
        // A switch has no value to print, so its reference stands alone.
        if (kind != ComponentKind::Switch) {
            text += ' ';
            text += dossierValueText(kind, valueOf(schematic, setup, part), separator);
        }
    }
    return text;
}

// What each listed position brings in, less what all of them bring in: a
// part in series with the switch (the inductor of a resonant branch whose
// capacitor it selects) belongs to no one position.
std::vector<std::vector<int>> partsOfPositions(const Schematic& schematic, const Setup& setup,
                                               const std::vector<int>& switches, int slot,
                                               const std::vector<int>& positions) {
    // Entry k of the result belongs to entry k of `positions`; the caller relies on this shared
    // index.
    std::vector<std::vector<int>> parts;
    for (const int position : positions) parts.push_back(partsBroughtIn(schematic, setup, switches, slot, position));
    // With a single position, everything it brings in would count as common and be removed,
    // leaving the row empty.
    if (parts.size() < 2) return parts;
    // Starts from the first position's parts and keeps those found in every other. With {L1, C1}
    // and {L1, C2}, L1 remains here and the positions end as {C1} and {C2}. A position that brings
    // in nothing empties this list, and then nothing is removed.
    std::vector<int> everywhere = parts.front();
    for (const auto& each : parts)
        everywhere.erase(
            std::remove_if(everywhere.begin(), everywhere.end(),
                           [&](int part) { return std::find(each.begin(), each.end(), part) == each.end(); }),
            everywhere.end());
    for (auto& each : parts)
        each.erase(std::remove_if(each.begin(), each.end(),
                                  [&](int part) {
                                      return std::find(everywhere.begin(), everywhere.end(), part) != everywhere.end();
                                  }),
                   each.end());
    return parts;
}

}  // namespace

// Rows follow the order of the schematic's controls; a control with no switch in use gets none.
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
            // A switch with a single contact is kept even when it is not live, so that its row can
            // be shown as fixed.
            if (bitAt(live.components, i) || bitAt(live.singleContact, i)) switches.push_back(e);
        }
        if (switches.empty()) continue;

        SwitchTableRow row;
        row.slot = control.slot;
        row.label = control.label;
        row.section = control.section;
        // Starts true and is cleared by the first switch that is not single-contact; the list is
        // known not to be empty here.
        row.allFixed = true;
        row.switches = switches;
        for (const int s : switches) {
            row.switchReferences +=
                (row.switchReferences.empty() ? "" : ", ") + displayedReference(schematic, setup, s);
            row.allFixed = row.allFixed && bitAt(live.singleContact, static_cast<std::size_t>(s));
        }

        // A switch that carries signal only at another switch's position is
        // read with the other switches where they bring it in.
        Setup base = setup;
        const auto& reached = live.reachedAt[static_cast<std::size_t>(switches.front())];
        // Copied only when there is a position for every slot; otherwise the setup's own positions
        // stand.
        if (reached.size() == base.switches.size()) std::copy(reached.begin(), reached.end(), base.switches.begin());
        // Compiled again only when the positions differ from the setup's. The reference below
        // borrows from one of the two networks, so both must outlive the loops that follow.
        const auto baseNetwork = base.switches == setup.switches ? nullptr : compileNetwork(schematic, base);
        const CompiledNetwork& standingHere = baseNetwork != nullptr ? *baseNetwork : *standing;

        // The control's first switch decides for all of them which positions are listed. Positions
        // count from 1 and bits from 0: bits {1, 0, 1} give positions 1 and 3.
        const auto& firstContacts = live.contacts[static_cast<std::size_t>(switches.front())];
        std::vector<int> usable;
        for (int position = 1; position <= control.positionCount; ++position)
            if (bitAt(firstContacts, static_cast<std::size_t>(position - 1))) usable.push_back(position);
        const auto parts = partsOfPositions(schematic, base, switches, control.slot, usable);
        // A refusal the switch has no say in (the same at every position, the
        // circuit's as it stands) is said once, for the whole dossier; one
        // that another position escapes is this position's. So is a silence
        // at the output.
        std::vector<std::string> refusals(usable.size());
        std::vector<bool> silent(usable.size(), false);
        bool anyAccepted = false, anySounds = false;
        // A pass of its own, since whether a refusal or silence is worth showing depends on the
        // outcome at all positions.
        for (std::size_t k = 0; k < usable.size(); ++k) {
            const auto network = compileNetwork(schematic, atPosition(schematic, base, control.slot, usable[k]));
            anyAccepted = anyAccepted || network->ok;
            if (!network->ok) refusals[k] = network->message;
            // Silence means a network that compiles but has no output port; a refused position is
            // never marked silent.
            silent[k] = network->ok && network->outputPort < 0;
            anySounds = anySounds || !silent[k];
        }
        for (std::size_t k = 0; k < usable.size(); ++k) {
            const int position = usable[k];
            SwitchPositionRow positionRow;
            // Numbered without gaps among the usable positions: with 1 and 3 usable, position 3
            // has ordinal 2.
            positionRow.ordinal = static_cast<int>(k) + 1;
            positionRow.position = position;
            positionRow.parts = partsText(schematic, setup, parts[k], separator);
            const Setup variant = atPosition(schematic, base, control.slot, position);
            positionRow.frequency = switchPositionFrequency(schematic, variant, control.slot, position);
            // Left out only when the standing circuit is refused, no position is accepted, and the
            // message is the same as the standing one.
            if (!refusals[k].empty() && (standingHere.ok || anyAccepted || refusals[k] != standingHere.message))
                positionRow.refusal = refusals[k];
            // Dropped when all usable positions are silent, as the switch then makes no
            // difference.
            positionRow.silent = silent[k] && anySounds;
            row.positions.push_back(std::move(positionRow));
        }
        rows.push_back(std::move(row));
    }
    return rows;
}

// Falls back to the position itself when no row lists it for that slot.
int listedPositionNumber(const std::vector<SwitchTableRow>& rows, int slot, int position) {
    for (const auto& row : rows)
        if (row.slot == slot)
            for (const auto& listed : row.positions)
                if (listed.position == position) return listed.ordinal;
    return position;
}

std::vector<int> partsBroughtIn(const Schematic& schematic, const Setup& setup, const std::vector<int>& switches,
                                int slot, int position) {
    const std::size_t componentCount = schematic.components.size();
    const Setup variant = atPosition(schematic, setup, slot, position);
    std::vector<bool> at, without;
    if (!wiredInService(schematic, variant, at)) return {};
    // The same circuit with the control's switches connecting nothing.
    Schematic opened = schematic;
    // -1 is no point, so each contact leads nowhere while the component indexes stay the same and
    // the two masks can be compared.
    for (const int s : switches) {
        auto& contacts = opened.components[static_cast<std::size_t>(s)].positions;
        std::fill(contacts.begin(), contacts.end(), -1);
    }
    wiredInService(opened, variant, without);
    std::vector<bool> brought(componentCount, false);
    for (std::size_t i = 0; i < componentCount; ++i) brought[i] = bitAt(at, i) && !bitAt(without, i);

    // Wafer by wafer, from its contact over closed wires and through the
    // parts brought in; never out of the switches' commons nor of the
    // circuit's shared points (ground, input, output), so that a part in
    // series on the common's side (in service at every position, out only
    // with the switch open) is not named for each position.
    const std::size_t pointCount = schematic.points.size();
    std::vector<bool> barrier(pointCount, false);
    for (const int point : {schematic.input, schematic.output, schematic.ground})
        if (point >= 0 && static_cast<std::size_t>(point) < pointCount) barrier[static_cast<std::size_t>(point)] = true;
    for (std::size_t p = 0; p < pointCount; ++p) barrier[p] = barrier[p] || schematic.points[p].ground;
    for (const int s : switches) {
        const int common = schematic.components[static_cast<std::size_t>(s)].common;
        if (common >= 0 && static_cast<std::size_t>(common) < pointCount)
            barrier[static_cast<std::size_t>(common)] = true;
    }
    // Points come from the schematic and may be -1 for none; each is checked before it serves as
    // an index.
    auto valid = [&](int point) { return point >= 0 && static_cast<std::size_t>(point) < pointCount; };
    std::vector<int> listed;
    std::vector<bool> named(componentCount, false);
    for (const int s : switches) {
        // Read from the original schematic, as the opened copy has lost its contacts.
        const auto& contacts = schematic.components[static_cast<std::size_t>(s)].positions;
        const auto p = static_cast<std::size_t>(position - 1);
        const int contact = p < contacts.size() ? contacts[p] : -1;
        if (!valid(contact)) continue;
        std::vector<bool> reached(pointCount, false);
        std::vector<bool> touched(componentCount, false);
        std::vector<int> pending{contact};
        // Marked when queued, so a point enters the list at most once and the walk ends even
        // around loops.
        reached[static_cast<std::size_t>(contact)] = true;
        auto reach = [&](int point) {
            if (!valid(point) || reached[static_cast<std::size_t>(point)]) return;
            reached[static_cast<std::size_t>(point)] = true;
            pending.push_back(point);
        };
        while (!pending.empty()) {
            const int at = pending.back();
            pending.pop_back();
            // A barrier point is still marked as reached; only the way beyond it is closed.
            if (barrier[static_cast<std::size_t>(at)]) continue;
            for (std::size_t w = 0; w < schematic.wires.size(); ++w) {
                const Wire& wire = schematic.wires[w];
                // The plain setup serves here, since moving the switch changes no wire.
                if (wireIsOpen(schematic, setup, w)) continue;
                if (wire.from == at) reach(wire.to);
                if (wire.to == at) reach(wire.from);
            }
            for (std::size_t i = 0; i < componentCount; ++i) {
                const auto& pins = schematic.components[i].pins;
                if (!brought[i] || touched[i] || std::find(pins.begin(), pins.end(), at) == pins.end()) continue;
                touched[i] = true;
                // A part leads from any of its pins to all the others.
                for (const int pin : pins) reach(pin);
            }
        }
        // Another switch whose common the contact reaches is named too: what
        // the position brings in is that switch's choice, in its own rows.
        for (std::size_t i = 0; i < componentCount; ++i) {
            const Component& part = schematic.components[i];
            const bool fed = part.kind == ComponentKind::Switch && valid(part.common) &&
                             reached[static_cast<std::size_t>(part.common)] &&
                             std::find(switches.begin(), switches.end(), static_cast<int>(i)) == switches.end();
            // `touched` starts afresh for each wafer, while `named` spans them all, so a part
            // reached from two wafers is listed once, at the first.
            if ((touched[i] || fed) && !named[i]) {
                named[i] = true;
                listed.push_back(static_cast<int>(i));
            }
        }
    }
    return listed;
}

}  // namespace vntl
