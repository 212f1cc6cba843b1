/*
 * Turns a JSON schematic description into a Schematic in a single pass that stops at the first
 * failed check. loadSchematic parses the text and hands it to readSchematic, which runs the
 * readers in a fixed order over one shared ReadPass. The points come first because they fill the
 * index that the header, wires and components resolve their references against, and the wires
 * precede the components so that an identifier used by both is caught. A failed check throws a
 * Refusal, which unwinds to loadSchematic and becomes the message of the result.
 */
#include "engine/model/schematic_reader.h"

#include "engine/model/schematic_controls.h"
#include "engine/model/schematic_fields.h"

#include <cmath>

namespace vntl {

namespace {

constexpr int supportedFormat = 1;
constexpr int maxSwitchPositions = 12;
// Both limits are themselves accepted. readHeader's refusal spells out the same two numbers as
// text, so the constants and that message have to change together.
constexpr double minGainDb = -24.0;
constexpr double maxGainDb = 48.0;
constexpr double maxDcrOhm = 100000.0;

struct KindRange {
    double min;
    double max;
    const char* unit;
};

// Bounds are in unprefixed units, so a 47 nF capacitor is written 4.7e-8 and falls between 1e-12
// and 1e-3. A switch never gets here, because readComponents sends it to readSwitch.
KindRange valueRangeOf(ComponentKind kind) {
    switch (kind) {
        case ComponentKind::Capacitor:
            return {1e-12, 1e-3, "F"};
        case ComponentKind::Inductor:
            return {1e-6, 10.0, "H"};
        default:
            return {1.0, 1e7, "\u03A9"};  // resistor and pot: ohm
    }
}

// Separates a malformed number from a format that is merely too new: 0 and 1.5 are invalid, while
// 2 is reported as newer than this reader. The comparison stays in double, so a huge value such as
// 1e20 is refused without ever being converted to int.
void readFormat(const Json& document, Schematic& s) {
    const double format = readNumberField(document, "format", "Description", -1.0, true);
    if (!isWholeNumber(format) || format < 1.0) throwRefusal("Description : le numéro de format est invalide.");
    if (format > supportedFormat)
        throwRefusal("Description : ce schéma utilise le format " + wholeNumber(format) +
                     ", plus récent que celui que lit cette version du plug-in, " + std::to_string(supportedFormat) +
                     ".");
    // Only a whole number from 1 to supportedFormat gets this far, and with supportedFormat at 1
    // that leaves exactly one value.
    s.format = supportedFormat;
}

// Builds the point list and pointIndex together. Everything read later names points by identifier
// and gets back a position in this list, so the order of the points must not change once they are
// indexed.
void readPoints(const Json& document, ReadPass& pass) {
    const Json& points = requireField(document, "points", "Description");
    if (!points.is_array() || points.empty()) throwRefusal("Description : « points » doit être une liste non vide.");
    for (const Json& entry : points) {
        Point p;
        p.id = readTextField(entry, "id", "Un point", {}, true);
        const std::string c = "Point " + quoteName(p.id);
        if (p.id.empty()) throwRefusal("Un point a un identifiant vide.");
        if (pass.pointIndex.count(p.id) != 0) throwRefusal(c + " : identifiant en double.");
        const Json* x = findMember(entry, "x");
        const Json* y = findMember(entry, "y");
        // True when exactly one coordinate is present. A point with neither is accepted and keeps
        // hasPosition unset.
        if ((x == nullptr) != (y == nullptr)) throwRefusal(c + " : « x » et « y » vont ensemble.");
        if (x != nullptr) {
            p.x = readCoordinate(*x, c);
            p.y = readCoordinate(*y, c);
            p.hasPosition = true;
        }
        p.node = readTextField(entry, "node", c, {});
        p.nodeSide = readChoiceField(entry, "nodeSide", c, {"n", "ne", "e", "se", "s", "sw", "w", "nw"}, "ne");
        p.ground = readBoolField(entry, "ground", c, false);
        p.terminal = readChoiceField(entry, "terminal", c, {"w", "e", "n", "s"}, "w");
        // The size before the push is the position the point is about to take: the first point is
        // indexed as 0. The index entry must also come before the move, which may empty p.id.
        pass.pointIndex.emplace(p.id, static_cast<int>(pass.schematic.points.size()));
        pass.schematic.points.push_back(std::move(p));
    }
}

// Accepts one note or a list of them. A lone string or object is stored as if it were a list of
// one, under the key notes|0; an absent member or an empty list leaves the schematic without
// notes.
void readNotes(const Json& header, ReadPass& pass) {
    const Json* notes = findMember(header, "notes");
    if (notes == nullptr) return;
    auto& s = pass.schematic;
    if (notes->is_string() || notes->is_object()) {
        s.notes.push_back(readTranslatable(*notes, "Schéma, notes", translationKey({"notes", "0"}), s.translations));
    } else if (notes->is_array()) {
        for (const Json& note : *notes) {
            if (!note.is_string() && !note.is_object())
                throwRefusal("Schéma : chaque note de « notes » doit être un texte.");
            // The number in the key is the note's position in s.notes, so the second note gets
            // notes|1. localiseSchematic uses that number to find the text again.
            const std::string key = translationKey({"notes", std::to_string(s.notes.size())});
            s.notes.push_back(readTranslatable(note, "Schéma, notes", key, s.translations));
        }
    } else {
        throwRefusal("Schéma : « notes » doit être un texte ou une liste de textes.");
    }
}

// Needs pointIndex to be filled already, since input, output and ground are resolved at the end.
// The identifier is read before the name because it is the name's fallback.
void readHeader(const Json& document, ReadPass& pass) {
    const Json& header = requireField(document, "schematic", "Description");
    auto& s = pass.schematic;
    const std::string c = "Schéma";
    s.id = readTextField(header, "id", c, {}, true);
    s.name = readTranslatableField(header, "name", c, "name", s.id, s.translations);
    s.version = readTextField(header, "version", c, {});
    s.description = readTranslatableField(header, "description", c, "description", {}, s.translations);
    // Gain is optional, and hasGain is what tells an absent gain from one explicitly set to 0 dB.
    // Once the member is there it is read as required.
    if (hasMember(header, "gain")) {
        s.hasGain = true;
        s.gain = readNumberField(header, "gain", c, 0.0, true);
        if (s.gain < minGainDb || s.gain > maxGainDb) throwRefusal("Schéma : « gain » se règle de \u221224 à +48 dB.");
    }
    readNotes(header, pass);
    s.input = resolvePoint(requireField(header, "input", c), "Schéma, entrée", pass.pointIndex);
    s.output = resolvePoint(requireField(header, "output", c), "Schéma, sortie", pass.pointIndex);
    s.ground = resolvePoint(requireField(header, "ground", c), "Schéma, masse", pass.pointIndex);
    if (s.ground == s.input) throwRefusal("Schéma : l'entrée ne peut pas être le point de masse.");
}

// The whole list is optional, unlike points and components. Each wire must join two distinct known
// points and carry an identifier not yet used by another wire.
void readWires(const Json& document, ReadPass& pass) {
    const Json* wires = findMember(document, "wires");
    if (wires == nullptr) return;
    if (!wires->is_array()) throwRefusal("Description : « wires » doit être une liste.");
    auto& s = pass.schematic;
    for (const Json& entry : *wires) {
        // Position of this wire in s.wires, used in its translation key: the first wire's label is
        // wire|0|label. The key holds the position and not the identifier, so reordering the wires
        // after reading would attach translations to the wrong labels.
        const std::string i = std::to_string(s.wires.size());
        Wire w;
        w.id = readTextField(entry, "id", "Un fil", {}, true);
        const std::string c = "Fil " + quoteName(w.id);
        if (w.id.empty() || pass.wireIndex.count(w.id) != 0) throwRefusal(c + " : identifiant vide ou en double.");
        w.from = resolvePoint(requireField(entry, "from", c), c, pass.pointIndex);
        w.to = resolvePoint(requireField(entry, "to", c), c, pass.pointIndex);
        if (w.from == w.to) throwRefusal(c + " : un fil doit relier deux points différents.");
        w.openable = readBoolField(entry, "openable", c, false);
        const std::string initial = readTextField(entry, "initial", c, "closed");
        if (initial != "closed" && initial != "open") throwRefusal(c + " : « initial » vaut « closed » ou « open ».");
        // A wire is closed unless stated otherwise. Starting open is allowed only together with
        // openable, so a wire that nobody can operate is never left open.
        if (initial == "open" && !w.openable) throwRefusal(c + " : un fil ouvert à l'origine doit être ouvrable.");
        w.initiallyOpen = initial == "open";
        w.label = readTranslatableField(entry, "label", c, translationKey({"wire", i, "label"}), w.id, s.translations);
        if (const Json* path = findMember(entry, "path")) w.path = readPath(*path, c);
        // The alignment is read only along with labelAt; without a label position, a labelAlign
        // member is ignored.
        if (const Json* at = findMember(entry, "labelAt")) {
            w.labelAt = readGridPoint(*at, c, c + " : « labelAt » s'écrit [x, y].");
            w.hasLabelAt = true;
            w.labelAlign = readChoiceField(entry, "labelAlign", c, {"left", "centre", "right"}, "left");
        }
        pass.wireIndex.emplace(w.id, static_cast<int>(s.wires.size()));
        s.wires.push_back(std::move(w));
    }
}

// Fills common and positions only. The members used by the other kinds, such as pins and value,
// are not looked at for a switch.
void readSwitch(const Json& entry, const std::string& c, Component& part, const ReadPass& pass) {
    part.common = resolvePoint(requireField(entry, "common", c), c + ", commun", pass.pointIndex);
    const Json& positions = requireField(entry, "positions", c);
    if (!positions.is_array() || positions.empty() || positions.size() > maxSwitchPositions)
        throwRefusal(c + " : un commutateur a de 1 à " + std::to_string(maxSwitchPositions) + " positions.");
    for (const Json& position : positions) {
        const std::string n = std::to_string(part.positions.size() + 1);
        // A null entry is a position without a contact and is stored as -1, so [\"A\", null,
        // \"B\"] gives three positions with the middle one unconnected. The entry is kept because
        // the order of the list is the order of the switch's positions.
        const int contact = position.is_null() ? -1 : resolvePoint(position, c + ", position " + n, pass.pointIndex);
        if (contact >= 0 && contact == part.common)
            throwRefusal(c + ", position " + n + " : le contact ne peut pas être le commun lui-même.");
        part.positions.push_back(contact);
    }
}

// Reads every kind except the switch: three pins for a pot, two for the rest, then the value.
// Members that belong to a single kind, dcr for inductors and taper for pots, are refused
// elsewhere instead of being silently ignored.
void readTwoTerminalOrPot(const Json& entry, const std::string& c, Component& part, const ReadPass& pass) {
    const size_t pinCount = part.kind == ComponentKind::Pot ? 3 : 2;
    const Json& pins = requireField(entry, "pins", c);
    // The exact count has to be settled before the loop below, because indexing a constant JSON
    // array past its end is undefined behaviour.
    if (!pins.is_array() || pins.size() != pinCount)
        throwRefusal(c + " : " + std::to_string(pinCount) + " broches attendues.");
    for (size_t n = 0; n < pinCount; ++n)
        part.pins.push_back(resolvePoint(pins[n], c + ", broche " + std::to_string(n + 1), pass.pointIndex));

    const KindRange range = valueRangeOf(part.kind);
    part.value = readNumberField(entry, "value", c, 0.0, true);
    checkRange(part.value, range.min, range.max, c, range.unit);
    // An inductor without dcr gets 0 ohm, which lies within the permitted range.
    if (part.kind == ComponentKind::Inductor) {
        part.dcr = readNumberField(entry, "dcr", c, 0.0);
        checkRange(part.dcr, 0.0, maxDcrOhm, c + ", résistance de fil", "\u03A9");
    } else if (hasMember(entry, "dcr")) {
        throwRefusal(c + " : seule une self a une résistance de fil.");
    }
    if (part.kind == ComponentKind::Pot) {
        const std::string taper = readTextField(entry, "taper", c, "lin");
        // The position in this list is cast straight to Taper, so the words must stay in the
        // enumerator order: log10A is at 1 and becomes the enumerator with value 1. A missing
        // taper reads as lin, at 0.
        const int law = wordIndex(taper, {"lin", "log10A", "revlog10A"});
        if (law < 0)
            throwRefusal(c + " : loi inconnue " + quoteName(taper) + " ; lois permises : lin, log10A, revlog10A.");
        part.taper = static_cast<Taper>(law);
    } else if (hasMember(entry, "taper")) {
        throwRefusal(c + " : seul un potentiomètre a une loi.");
    }
}

// Reads the components in file order, and that order fixes the positions that componentIndex and
// the translation keys refer to. The members common to all kinds are read first, then the type
// decides which reader takes the rest.
void readComponents(const Json& document, ReadPass& pass) {
    const Json& components = requireField(document, "components", "Description");
    if (!components.is_array() || components.empty())
        throwRefusal("Description : « components » doit être une liste non vide.");
    auto& s = pass.schematic;
    for (const Json& entry : components) {
        const std::string i = std::to_string(s.components.size());
        Component part;
        part.id = readTextField(entry, "id", "Un composant", {}, true);
        const std::string c = "Composant " + quoteName(part.id);
        // Wires and components share one set of identifiers, so a component may not reuse a
        // wire's. This works only because readWires has already run.
        if (part.id.empty() || pass.componentIndex.count(part.id) != 0 || pass.wireIndex.count(part.id) != 0)
            throwRefusal(c + " : identifiant vide ou en double.");
        part.ref = readTextField(entry, "ref", c, part.id);
        part.series = readTextField(entry, "series", c, {});
        part.coil = readTextField(entry, "coil", c, {});
        part.description = readTranslatableField(entry, "description", c,
                                                 translationKey({"component", i, "description"}), {}, s.translations);
        part.editable = readBoolField(entry, "editable", c, true);
        const std::string type = readTextField(entry, "type", c, {}, true);
        // Same rule as for the tapers: the list follows the enumerators of ComponentKind, and an
        // unknown word gives -1, which must be refused before the cast.
        const int kind = wordIndex(type, {"resistor", "capacitor", "inductor", "pot", "switch"});
        if (kind < 0)
            throwRefusal(c + " : type inconnu " + quoteName(type) +
                         " ; types permis : resistor, capacitor, inductor, pot, switch.");
        part.kind = static_cast<ComponentKind>(kind);
        if (part.kind == ComponentKind::Switch)
            readSwitch(entry, c, part, pass);
        else
            readTwoTerminalOrPot(entry, c, part, pass);
        pass.componentIndex.emplace(part.id, static_cast<int>(s.components.size()));
        s.components.push_back(std::move(part));
    }
}

// Each step depends on what the earlier ones left in the pass, so the calls cannot be reordered.
Schematic readSchematic(const Json& document) {
    if (!document.is_object()) throwRefusal("Le fichier ne contient pas une description de schéma.");
    ReadPass pass;
    readFormat(document, pass.schematic);
    readPoints(document, pass);
    readHeader(document, pass);
    readWires(document, pass);
    readComponents(document, pass);
    // One slot per component, each starting at -1 for no control. The size is known only once the
    // components are read, and the slots must exist before the controls are.
    pass.schematic.controlOfComponent.assign(pass.schematic.components.size(), -1);
    readControlsAndDrawing(document, pass);
    // The explicit move is needed because a member of a local object is not moved automatically on
    // return; without it the whole schematic would be copied.
    return std::move(pass.schematic);
}

}  // namespace

std::string quoteName(const std::string& name) {
    return "\u00AB " + name + " \u00BB";
}

SchematicLoadResult loadSchematic(const std::string& json) {
    SchematicLoadResult result;
    try {
        // With exceptions turned off, a syntax error yields a discarded value instead of a throw,
        // which lets it have a message of its own.
        const Json document = Json::parse(json, nullptr, false);
        if (document.is_discarded()) {
            result.message = "Le fichier n'est pas un JSON valide.";
            return result;
        }
        result.schematic = readSchematic(document);
        result.ok = true;
    } catch (const Refusal& refusal) {
        // This handler has to stay ahead of the std::exception one. Refusal derives from
        // std::exception, so in the other order its message would gain the generic prefix.
        result.message = refusal.what();
    } catch (const std::exception& e) {
        // Reached by failures that are not refusals, such as an exception from the JSON library or
        // a failed allocation.
        const std::string what = e.what();
        result.message = what.empty() ? "Description illisible." : "Description illisible : " + what;
    } catch (...) {
        result.message = "Description illisible.";
    }
    // Keeps the promise that a refused description comes with a default Schematic.
    if (!result.ok) result.schematic = Schematic{};
    return result;
}

}  // namespace vntl
