/*
 * Turns one schematic's setup into JSON and back, as a JSON value or as compact text. Reading
 * starts from the schematic's default setup and lays the document's fields over it, so a missing
 * section mostly leaves the schematic's own state. Faults come in three grades: some refuse the
 * whole document, an out-of-range number resets its part and is reported, and the rest are passed
 * over. The caller's setup is assigned at the very end, once nothing can refuse any more. On
 * success the message carries the notice of reset parts, or is empty.
 */
#include "engine/documents/setup_document.h"

#include "engine/documents/document_json.h"
#include "engine/model/series.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

namespace vntl {

using nlohmann::json;

namespace {

constexpr double maxSourceOhm = 10000.0;
constexpr double minLoadOhm = 500.0;
// Counted in bytes, not characters: an accented letter such as "é" takes two in UTF-8, so eight of
// them fill the limit.
constexpr size_t maxReferenceBytes = 16;

const char* const unreadableMessage = "état illisible";
const char* const otherSchematicMessage = "l'état ne correspond pas à ce schéma";

const char* taperWord(Taper taper) {
    switch (taper) {
        case Taper::Log10A:
            return "log10A";
        case Taper::RevLog10A:
            return "revlog10A";
        case Taper::Lin:
            break;
    }
    return "lin";
}

// An index past the end reads as false, so the writer accepts a setup whose list is shorter than
// the schematic's.
bool bitSet(const std::vector<bool>& bits, size_t index) {
    return index < bits.size() && bits[index];
}

// The writer's counterpart for numbers: a setup with too few entries is completed from the
// schematic's own values.
double entryOr(const std::vector<double>& entries, size_t index, double fallback) {
    return index < entries.size() ? entries[index] : fallback;
}

// Keys count slots from one: leader slot 0 gives "switch1". Reader and writer both build the key
// here, so a change affects documents already saved.
std::string linkKey(const SwitchLink& link) {
    return "switch" + std::to_string(link.leaderSlot + 1);
}

// Must hold before a control's slot is used as an index into `disabled`, which both the reader and
// the writer do.
bool validSwitchSlot(int slot) {
    return slot >= 0 && slot < switchSlotCount;
}

bool refuse(std::string& message, std::string text) {
    message = std::move(text);
    return false;
}

// The integer an element names, when it is a JSON integer within 1..count.
int positionIn(const json& element, int count) {
    // Tested first because the library's integer test accepts unsigned values too. The comparison
    // is made in 64 bits before narrowing: 4294967297 gives 0 instead of wrapping to 1. Zero means
    // no position, and so does 2.0, which is a floating-point number to the library.
    if (element.is_number_unsigned()) {
        const auto p = element.get<std::uint64_t>();
        return p >= 1 && p <= static_cast<std::uint64_t>(count) ? static_cast<int>(p) : 0;
    }
    // Parsed text stores non-negative integers as unsigned, but a JSON value built in memory from
    // an int, as writeSetupJson builds its positions, is signed and is read here.
    if (element.is_number_integer()) {
        const auto p = element.get<std::int64_t>();
        return p >= 1 && p <= count ? static_cast<int>(p) : 0;
    }
    return 0;
}

// The pointer refers into `object` and is good only while that object lives unmodified. An absent
// key gives null, whereas a JSON null gives a pointer to a null value; "rl" relies on the
// difference.
const json* member(const json& object, const char* key) {
    const auto found = object.find(key);
    return found == object.end() ? nullptr : &*found;
}

// A number that is no value at all refuses the document; one of the right
// sign outside the kind's range (which no edit can make) loses only itself:
// the part keeps the schematic's own and is marked in `outOfRange`.
bool readComponentNumbers(const Schematic& schematic, const json* entries, std::vector<double>& target,
                          bool (*applies)(ComponentKind), bool (*acceptable)(double),
                          ValueRange (*range)(ComponentKind), std::vector<bool>& outOfRange, const char* fault,
                          std::string& message) {
    // A missing or damaged section is no failure: `target` simply keeps the numbers it came with.
    if (entries == nullptr || !entries->is_object()) return true;
    for (const auto& [key, value] : entries->items()) {
        const int i = schematic.componentIndex(key);
        // Entries the writer never writes (a switch's value, a resistor's
        // winding resistance) are passed over, so that what is read always
        // writes back the same.
        if (i < 0 || !applies(schematic.components[static_cast<size_t>(i)].kind) || !value.is_number()) continue;
        const double number = value.get<double>();
        // Tested before the range, since the two have different outcomes: a component value of -5
        // ends the reading, while a positive one beyond the range only sets the part's mark.
        if (!acceptable(number)) return refuse(message, fault + key);
        // The schematic's own value is read as it is, wherever it lies.
        if (range(schematic.components[static_cast<size_t>(i)].kind).contains(number) ||
            number == target[static_cast<size_t>(i)])
            target[static_cast<size_t>(i)] = number;
        else
            outOfRange[static_cast<size_t>(i)] = true;
    }
    return true;
}

// "« R1 »", or "« L1 » (résistance de fil)" for a winding resistance.
std::string resetParts(const Schematic& schematic, const Setup& setup, const std::vector<bool>& values,
                       const std::vector<bool>& windings, int& count) {
    // Goes through the parts in schematic order, the value before the winding resistance, and
    // `count` grows with each name added. R1's value and L1's winding give "« R1 », « L1 »
    // (résistance de fil)" and a count of 2, from which the caller picks singular or plural.
    std::string parts;
    count = 0;
    for (size_t i = 0; i < schematic.components.size(); ++i) {
        for (const bool winding : {false, true}) {
            if (!(winding ? windings : values)[i]) continue;
            parts += (count++ > 0 ? ", « " : "« ") + displayedReference(schematic, setup, static_cast<int>(i)) + " »";
            if (winding) parts += " (résistance de fil)";
        }
    }
    return parts;
}

// What the reader tells of the parts it reset; empty when none.
std::string resetNotice(const Schematic& schematic, const Setup& setup, const std::vector<bool>& values,
                        const std::vector<bool>& windings) {
    int count = 0;
    const std::string parts = resetParts(schematic, setup, values, windings, count);
    if (count == 0) return {};
    if (count == 1) return "Une valeur hors des limites de son type est remplacée par celle du schéma : " + parts + ".";
    return "Des valeurs hors des limites de leur type sont remplacées par celles du schéma : " + parts + ".";
}

bool readSetupObject(const Schematic& schematic, const json& document, Setup& out, std::string& message) {
    if (!document.is_object()) return refuse(message, unreadableMessage);

    const json* id = member(document, "schematic");
    // The type is checked first because get_ref throws on a mismatch, which would end in the
    // general message instead of this one. An absent id is compared as empty text.
    if (id != nullptr && !id->is_string()) return refuse(message, otherSchematicMessage);
    if ((id == nullptr ? std::string() : id->get_ref<const std::string&>()) != schematic.id)
        return refuse(message, otherSchematicMessage);

    Setup setup = defaultSetup(schematic);

    // Values and winding resistances are marked apart, as an inductor can have either one reset,
    // or both, and the notice names them separately.
    std::vector<bool> valueReset(schematic.components.size(), false);
    std::vector<bool> windingReset(schematic.components.size(), false);
    if (!readComponentNumbers(
            schematic, member(document, "values"), setup.values,
            [](ComponentKind kind) { return kind != ComponentKind::Switch; },
            [](double v) { return std::isfinite(v) && v > 0.0; }, valueRange, valueReset, "valeur invalide pour ",
            message))
        return false;
    // Zero is accepted here, unlike for a component's value: a winding may have no resistance, but
    // a negative number still refuses the document.
    if (!readComponentNumbers(
            schematic, member(document, "dcr"), setup.dcr,
            [](ComponentKind kind) { return kind == ComponentKind::Inductor; },
            [](double v) { return std::isfinite(v) && v >= 0.0; },
            [](ComponentKind) { return windingResistanceRange(); }, windingReset, "résistance de fil invalide pour ",
            message))
        return false;

    // An entry that is not text, or not for a potentiometer, is passed over, but an unknown word
    // refuses the document. The words must match those taperWord writes.
    if (const json* tapers = member(document, "tapers"); tapers != nullptr && tapers->is_object()) {
        for (const auto& [key, value] : tapers->items()) {
            const int i = schematic.componentIndex(key);
            if (i < 0 || schematic.components[static_cast<size_t>(i)].kind != ComponentKind::Pot || !value.is_string())
                continue;
            const auto& word = value.get_ref<const std::string&>();
            Taper taper;
            if (word == "lin")
                taper = Taper::Lin;
            else if (word == "log10A")
                taper = Taper::Log10A;
            else if (word == "revlog10A")
                taper = Taper::RevLog10A;
            else
                return refuse(message, "loi inconnue pour " + key + " : " + word);
            setup.tapers[static_cast<size_t>(i)] = taper;
        }
    }

    if (const json* refs = member(document, "refs"); refs != nullptr && refs->is_object()) {
        for (const auto& [key, value] : refs->items()) {
            const int i = schematic.componentIndex(key);
            if (i < 0 || schematic.components[static_cast<size_t>(i)].kind == ComponentKind::Switch ||
                !value.is_string())
                continue;
            const auto& text = value.get_ref<const std::string&>();
            // The schematic's own reference is what the writer writes for a part
            // never renumbered: accept it whatever its length.
            const bool own = text == schematic.components[static_cast<size_t>(i)].ref;
            if (!own && (text.empty() || text.size() > maxReferenceBytes))
                return refuse(message, "repère invalide pour " + key);
            setup.refs[static_cast<size_t>(i)] = text;
        }
    }

    // Anything but a JSON true turns the mode off, an absent key included; the default setup's own
    // mode is not consulted.
    const json* seriesMode = member(document, "seriesMode");
    setup.seriesMode = seriesMode != nullptr && seriesMode->is_boolean() && seriesMode->get<bool>();

    // The list names every wire open; without one (or with a damaged one) the
    // wires stand as the schematic has them.
    if (const json* open = member(document, "openWires"); open != nullptr && open->is_array()) {
        // Clearing first makes the list complete: an empty array closes every wire, even one the
        // schematic has open. Unknown ids and wires that cannot be opened are ignored.
        setup.openWires.assign(schematic.wires.size(), false);
        for (const auto& element : *open) {
            if (!element.is_string()) continue;
            const int w = schematic.wireIndex(element.get_ref<const std::string&>());
            if (w >= 0 && schematic.wires[static_cast<size_t>(w)].openable)
                setup.openWires[static_cast<size_t>(w)] = true;
        }
    }

    if (const json* disabled = member(document, "disabled"); disabled != nullptr && disabled->is_object()) {
        // Walks the schematic's controls rather than the document's keys, so unknown names never
        // reach the slot index.
        for (const auto& control : schematic.controls) {
            if (!control.isSwitch || !validSwitchSlot(control.slot)) continue;
            const json* positions = member(*disabled, control.parameter.c_str());
            if (positions == nullptr || !positions->is_array()) continue;
            const int count = std::max(control.positionCount, 0);
            auto& bits = setup.disabled[static_cast<size_t>(control.slot)];
            // The list is only ever lengthened, and the loop below only sets bits: positions
            // already disabled in the default setup stay so. Positions count from one, so 3 sets
            // bits[2].
            if (bits.size() < static_cast<size_t>(count)) bits.resize(static_cast<size_t>(count), false);
            for (const auto& element : *positions)
                if (const int p = positionIn(element, count); p > 0) bits[static_cast<size_t>(p - 1)] = true;
            // A switch always keeps one active position.
            if (count > 0 && std::all_of(bits.begin(), bits.begin() + count, [](bool b) { return b; })) bits[0] = false;
        }
    }

    if (const json* links = member(document, "links"); links != nullptr && links->is_object()) {
        // A link the document does not name, or names with something other than a boolean, keeps
        // its default state.
        for (size_t k = 0; k < schematic.links.size(); ++k) {
            const json* state = member(*links, linkKey(schematic.links[k]).c_str());
            if (state != nullptr && state->is_boolean()) setup.linkStates[k] = state->get<bool>();
        }
    }

    if (const json* rs = member(document, "rs")) {
        if (!rs->is_number()) return refuse(message, unreadableMessage);
        // Out-of-range numbers are brought to the nearest bound without a notice: -5 gives 0 and
        // 20000 gives 10000. Any other type, null included, refuses the document.
        setup.source = std::clamp(rs->get<double>(), 0.0, maxSourceOhm);
    } else {
        setup.source = 0.0;
    }

    // Null stands for an infinite load, and a number under 500 is raised to 500. An absent key or
    // another type keeps the default load, so the writer must put null explicitly.
    if (const json* rl = member(document, "rl")) {
        if (rl->is_number())
            setup.load = std::max(rl->get<double>(), minLoadOhm);
        else if (rl->is_null())
            setup.load = std::numeric_limits<double>::infinity();
    }

    // Built after the references are read, so that the notice names parts as the loaded setup
    // displays them. It also replaces any text the caller's message held before.
    message = resetNotice(schematic, setup, valueReset, windingReset);
    out = std::move(setup);
    return true;
}

}  // namespace

// Writes the full state rather than the differences from the schematic, completing lists that are
// too short from the schematic. Switches have no value, taper or reference entry; their state goes
// under "disabled" and "links".
json writeSetupJson(const Schematic& schematic, const Setup& setup) {
    json values = json::object();
    json dcr = json::object();
    json tapers = json::object();
    json refs = json::object();
    for (size_t i = 0; i < schematic.components.size(); ++i) {
        const auto& c = schematic.components[i];
        if (c.kind == ComponentKind::Switch) continue;
        values[c.id] = entryOr(setup.values, i, c.value);
        refs[c.id] = displayedReference(schematic, setup, static_cast<int>(i));
        if (c.kind == ComponentKind::Inductor) dcr[c.id] = entryOr(setup.dcr, i, c.dcr);
        if (c.kind == ComponentKind::Pot) tapers[c.id] = taperWord(i < setup.tapers.size() ? setup.tapers[i] : c.taper);
    }

    // Written even when empty: without the key, the reader would take the wires as the schematic
    // has them instead of all closed.
    json openWires = json::array();
    for (size_t w = 0; w < schematic.wires.size(); ++w)
        if (bitSet(setup.openWires, w)) openWires.push_back(schematic.wires[w].id);

    json disabled = json::object();
    for (const auto& control : schematic.controls) {
        if (!control.isSwitch || !validSwitchSlot(control.slot)) continue;
        const auto& bits = setup.disabled[static_cast<size_t>(control.slot)];
        json positions = json::array();
        // Bit 0 is written as position 1, the numbering positionIn expects. A switch with no
        // disabled position gets no entry.
        for (size_t p = 1; p <= bits.size(); ++p)
            if (bits[p - 1]) positions.push_back(static_cast<int>(p));
        if (!positions.empty()) disabled[control.parameter] = std::move(positions);
    }

    json links = json::object();
    for (size_t k = 0; k < schematic.links.size(); ++k)
        links[linkKey(schematic.links[k])] =
            k < setup.linkStates.size() ? static_cast<bool>(setup.linkStates[k]) : schematic.links[k].initiallyLinked;

    json root = json::object();
    root["format"] = 1;
    root["schematic"] = schematic.id;
    root["values"] = std::move(values);
    root["dcr"] = std::move(dcr);
    root["tapers"] = std::move(tapers);
    root["refs"] = std::move(refs);
    root["openWires"] = std::move(openWires);
    root["disabled"] = std::move(disabled);
    root["links"] = std::move(links);
    root["seriesMode"] = setup.seriesMode;
    root["rs"] = setup.source;
    // JSON has no infinity, so an infinite load is written as null, which the reader turns back
    // into infinity.
    root["rl"] = std::isfinite(setup.load) ? json(setup.load) : json(nullptr);
    return root;
}

std::string writeSetup(const Schematic& schematic, const Setup& setup) {
    return compactText(writeSetupJson(schematic, setup));
}

bool readSetupJson(const Schematic& schematic, const json& document, Setup& out, std::string& message) {
    try {
        return readSetupObject(schematic, document, out, message);
    } catch (const std::exception&) {
        // Only running out of memory can get here; the caller's Setup is untouched.
        return refuse(message, unreadableMessage);
    }
}

// Parsing has its own guard because it runs before readSetupObject. Malformed text does not throw
// here but comes back as a discarded value, and both cases give the same message.
bool readSetup(const Schematic& schematic, const std::string& text, Setup& out, std::string& message) {
    try {
        const json document = json::parse(text, nullptr, false);
        if (document.is_discarded()) return refuse(message, unreadableMessage);
        return readSetupObject(schematic, document, out, message);
    } catch (const std::exception&) {
        return refuse(message, unreadableMessage);
    }
}

}  // namespace vntl
