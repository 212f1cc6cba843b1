/*
 * Reads the second half of a JSON description into the model: controls, dossier graphs, switch
 * links, then the drawing, throwing a refusal at the first broken rule. The steps share one
 * ReadPass: its schematic is filled in place, and its maps turn names into indices of the
 * components and controls vectors. Points and components must be in place beforehand, because
 * controls claim pots and switches by index. Dossier and links then look controls up by parameter,
 * so they follow the complete control list. The dashed links of the drawing index through
 * controlOfComponent without testing it, which relies on the final checks having run. Nothing is
 * rolled back on a refusal, so the schematic is then left partly filled.
 */
#include "engine/model/schematic_controls.h"

#include "engine/model/drawing_check.h"
#include "engine/model/schematic_reader.h"

#include <algorithm>
#include <climits>
#include <cmath>

namespace vntl {

namespace {

constexpr int knobCount = 6;
constexpr int switchCount = 5;
// Counts distinct section texts. A control without a section reads as the empty text, which takes
// one of these places like any other.
constexpr size_t maxSections = 4;
// A reference of exactly 0 bypasses this range, since 0 stands for "not given".
constexpr double minReferenceHz = 1.0;
constexpr double maxReferenceHz = 1000000.0;
constexpr double minTextScale = 0.8;
constexpr double maxTextScale = 2.0;
// The refusal text in readSwitchSymbol spells out both pitch bounds, so it has to change with
// them.
constexpr int minPitch = 2;  // grid steps between neighbouring contacts
constexpr int maxPitch = 40;

// The slot when `text` is the prefix and one or two digits worth 1..count; -1 otherwise.
int parseSlot(const std::string& text, const std::string& prefix, int count) {
    // The length test refuses a bare "knob" as well as "knob123". With at most two digits the
    // value stays below 100, so the sum below cannot overflow.
    if (text.size() <= prefix.size() || text.size() > prefix.size() + 2 || text.compare(0, prefix.size(), prefix) != 0)
        return -1;
    int value = 0;
    for (size_t k = prefix.size(); k < text.size(); ++k) {
        if (text[k] < '0' || text[k] > '9') return -1;
        // "knob12" gives 1, then 1 * 10 + 2 = 12, which the final test refuses because it is above
        // 6.
        value = value * 10 + (text[k] - '0');
    }
    // Names count from 1 and slots from 0: "knob3" gives 2, while "knob0" and "knob7" give -1.
    return value >= 1 && value <= count ? value - 1 : -1;
}

// Returns an index into controls, not a slot. The lookup compares the exact spelling, so a control
// declared as "knob01" is not found under "knob1".
int resolveControl(const std::string& parameter, const std::string& context, const ReadPass& pass) {
    const auto it = pass.controlIndex.find(parameter);
    if (it == pass.controlIndex.end())
        throwRefusal(context + " : la commande " + quoteName(parameter) + " n'existe pas.");
    return it->second;
}

// Truncated towards zero; a huge order is held at the ends of int instead of overflowing.
int truncatedOrder(double value) {
    const double t = std::trunc(value);
    // Both ends are tested before the cast, because converting a double outside the range of int
    // is undefined. An order of 1e12 becomes INT_MAX, and -2.7 becomes -2.
    if (t >= static_cast<double>(INT_MAX)) return INT_MAX;
    if (t <= static_cast<double>(INT_MIN)) return INT_MIN;
    return static_cast<int>(t);
}

// Depth is 0 for the definition of a control and 1 for a measure inside "of". The same reader
// serves both, so a measure obeys the same rules on method, reference and settings.
FrequencyDef readFrequencyDef(const Json& j, int depth, const std::string& c, const ReadPass& pass) {
    const std::string cf = c + ", fréquence";
    const auto& s = pass.schematic;
    FrequencyDef def;
    const std::string method = readTextField(j, "method", cf, {}, true);
    // The words follow the order of FrequencyMethod from Peak on. "dip" is at index 1, and 1 + 1 =
    // 2 is Dip, so a new method must take the same rank in both lists.
    const int kind = wordIndex(method, {"peak", "dip", "minus-3dB", "half-effect", "geometric-mean"});
    if (kind < 0) throwRefusal(c + " : définition de fréquence inconnue " + quoteName(method) + ".");
    def.method = static_cast<FrequencyMethod>(kind + 1);  // 0 is "no definition"

    if (def.method == FrequencyMethod::GeometricMean) {
        // Limits the recursion to one level: a mean holds plain measures, and each of those
        // returns without calling this function again.
        if (depth > 0) throwRefusal(c + " : une moyenne géométrique ne peut pas en contenir une autre.");
        const Json& of = requireField(j, "of", cf);
        if (!of.is_array() || of.empty()) throwRefusal(c + " : « of » doit contenir au moins une mesure.");
        for (const Json& measure : of) def.of.push_back(readFrequencyDef(measure, depth + 1, c, pass));
        // A mean carries just its measures. Reference and settings belong to each of them, so the
        // rest of the function does not apply.
        return def;
    }

    const bool takesReference = def.method == FrequencyMethod::HalfEffect || def.method == FrequencyMethod::Minus3dB;
    // Tests the presence of the key rather than its value, so even a written 0 is refused for a
    // method that takes no reference.
    if (hasMember(j, "reference") && !takesReference)
        throwRefusal(c + " : « reference » ne s'emploie qu'avec half-effect et minus-3dB.");
    def.reference = readNumberField(j, "reference", cf, 0.0);
    if (def.reference != 0.0)
        checkRange(def.reference, minReferenceHz, maxReferenceHz, c + ", fréquence de référence", "Hz");

    if (const Json* settings = findMember(j, "settings")) {
        if (!settings->is_object()) throwRefusal(c + " : « settings » doit associer un potentiomètre à une rotation.");
        // The pairs keep the iteration order of the JSON object, and the ordering by pot
        // identifier promised in the model rests on it. The stored index is that of the component,
        // not of a control.
        for (const auto& [id, rotation] : settings->items()) {
            const auto it = pass.componentIndex.find(id);
            if (it == pass.componentIndex.end() || s.components[it->second].kind != ComponentKind::Pot)
                throwRefusal(c + " : « settings » nomme " + quoteName(id) + ", qui n'est pas un potentiomètre.");
            if (!rotation.is_number()) throwRefusal(c + " : une rotation va de 0 à 1.");
            const double value = rotation.get<double>();
            if (!(value >= 0.0 && value <= 1.0)) throwRefusal(c + " : une rotation va de 0 à 1.");
            def.settings.emplace_back(it->second, value);
        }
    }
    return def;
}

// Claims the named components for the control being built. Its isSwitch must already be set,
// because it decides which kind is accepted, and index is the place the control will take once it
// is pushed.
void readElements(const Json& entry, const std::string& c, int index, Control& control, ReadPass& pass) {
    auto& s = pass.schematic;
    const Json& elements = requireField(entry, "elements", c);
    if (!elements.is_array() || elements.empty())
        throwRefusal(c + " : « elements » doit nommer au moins un composant.");
    for (const Json& element : elements) {
        // A non-text element is sent to the end iterator, so it gets the same refusal as an
        // unknown name instead of an exception from the JSON library.
        const auto it = element.is_string() ? pass.componentIndex.find(element.get_ref<const std::string&>())
                                            : pass.componentIndex.end();
        if (it == pass.componentIndex.end()) throwRefusal(c + " : un élément nommé n'existe pas.");
        const int k = it->second;
        const Component& part = s.components[k];
        if (control.isSwitch && part.kind != ComponentKind::Switch)
            throwRefusal(c + " : " + quoteName(part.id) + " n'est pas un commutateur.");
        if (!control.isSwitch && part.kind != ComponentKind::Pot)
            throwRefusal(c + " : " + quoteName(part.id) + " n'est pas un potentiomètre.");
        // Because the claim below is made at once, this also catches a component listed twice in
        // the same control.
        if (s.controlOfComponent[k] >= 0)
            throwRefusal(c + " : " + quoteName(part.id) + " est déjà tourné par une autre commande.");
        if (control.isSwitch) {
            const int positions = static_cast<int>(part.positions.size());
            // The first switch sets the number of positions and the following ones must match it:
            // after one with 3 positions, one with 5 is refused. The default value, the dossier
            // and the links all rely on this single count.
            if (control.elements.empty())
                control.positionCount = positions;
            else if (positions != control.positionCount)
                throwRefusal(c + " : des commutateurs liés doivent avoir le même nombre de positions.");
        }
        s.controlOfComponent[k] = index;
        control.elements.push_back(k);
    }
}

// Builds one control locally and adds it to the model as the last step. The slot decides isSwitch,
// the elements then give positionCount, and the default position is checked against that count, so
// these steps cannot be swapped.
void readControl(const Json& entry, ReadPass& pass) {
    auto& s = pass.schematic;
    // Stays the right index until the push at the end, since nothing between adds to controls. It
    // is also the number in the translation keys.
    const int index = static_cast<int>(s.controls.size());
    const std::string i = std::to_string(index);
    Control control;
    control.parameter = readTextField(entry, "parameter", "Une commande", {}, true);
    const std::string c = "Commande " + quoteName(control.parameter);
    // A text that is no knob slot is tried as a switch slot. isSwitch is set before the outcome is
    // known, which is harmless since a text matching neither is refused just below.
    control.slot = parseSlot(control.parameter, "knob", knobCount);
    if (control.slot < 0) {
        control.slot = parseSlot(control.parameter, "switch", switchCount);
        control.isSwitch = true;
    }
    if (control.slot < 0)
        throwRefusal(c + " : emplacement inconnu ; emplacements permis : knob1 à knob" + std::to_string(knobCount) +
                     ", switch1 à switch" + std::to_string(switchCount) + ".");
    // "knob01" names the slot of "knob1": two controls there would leave one unreachable.
    const int slotTaken = control.isSwitch ? s.controlForSwitchSlot(control.slot) : s.controlForKnobSlot(control.slot);
    if (pass.controlIndex.count(control.parameter) != 0 || slotTaken >= 0)
        throwRefusal(c + " : emplacement déjà utilisé.");

    // Keys use the rank in the list, not the parameter: the label of the third control is stored
    // under "control|2|label".
    control.label =
        readTranslatableField(entry, "label", c, translationKey({"control", i, "label"}), {}, s.translations);
    control.section =
        readTranslatableField(entry, "section", c, translationKey({"control", i, "section"}), {}, s.translations);
    control.hostName =
        readTranslatableField(entry, "hostName", c, translationKey({"control", i, "hostName"}), {}, s.translations);

    if (hasMember(entry, "role")) {
        const std::string role = readTextField(entry, "role", c, {});
        if (control.isSwitch) throwRefusal(c + " : seul un bouton a un rôle (« level », « width », « frequency »).");
        // These words follow ControlRole from Level = 0, so the index is cast without the shift
        // used for frequency methods.
        const int kind = wordIndex(role, {"level", "width", "frequency"});
        if (kind < 0)
            throwRefusal(c + " : rôle inconnu " + quoteName(role) +
                         " ; rôles permis : « level », « width », « frequency ».");
        control.role = static_cast<ControlRole>(kind);
    }

    // Sections are collected in order of first use, which is the order of the groups in
    // controlsBySection. The comparison is on the base text, so controls with the same base text
    // share a section whatever their other translations.
    if (std::find(s.sections.begin(), s.sections.end(), control.section) == s.sections.end()) {
        if (s.sections.size() >= maxSections)
            throwRefusal(c + " : plus de " + std::to_string(maxSections) + " sections ; c'est la capacité du format.");
        s.sections.push_back(control.section);
    }

    control.order = truncatedOrder(readNumberField(entry, "order", c, 0.0));

    if (const Json* scale = findMember(entry, "scale")) {
        // The whole list is checked before a mark is stored. An empty list passes and leaves the
        // scale empty.
        const bool texts = scale->is_array() && std::all_of(scale->begin(), scale->end(), [](const Json& mark) {
                               return mark.is_string() || mark.is_object();
                           });
        if (!texts) throwRefusal(c + " : « scale » doit être une liste de textes.");
        for (const Json& mark : *scale) {
            // The number of marks read so far is the last part of the key, so the first mark of
            // the third control gets "control|2|scale|0".
            const std::string key = translationKey({"control", i, "scale", std::to_string(control.scale.size())});
            control.scale.push_back(readTranslatable(mark, c + ", scale", key, s.translations));
        }
    }

    // Must come before the default value, because it fills positionCount for a switch.
    readElements(entry, c, index, control, pass);

    // Switch positions count from 1 and rotations start at 0, hence the two fallbacks.
    control.defaultValue = readNumberField(entry, "default", c, control.isSwitch ? 1.0 : 0.0);
    if (control.isSwitch) {
        // With 3 positions, 1, 2 and 3 are accepted, while 0, 2.5 and 4 are refused.
        if (!isWholeNumber(control.defaultValue) || control.defaultValue < 1.0 ||
            control.defaultValue > control.positionCount)
            throwRefusal(c + " : la position par défaut doit être un numéro de 1 à " +
                         std::to_string(control.positionCount) + ".");
        if (hasMember(entry, "neutral")) throwRefusal(c + " : seul un bouton a une position neutre.");
    } else {
        checkRange(control.defaultValue, 0.0, 1.0, c + ", position par défaut", "");
        control.neutral = readNumberField(entry, "neutral", c, 0.0);
        checkRange(control.neutral, 0.0, 1.0, c + ", position neutre", "");
    }

    // Without this key the method stays None, which marks a switch that shows no frequency.
    if (const Json* frequency = findMember(entry, "frequency")) {
        if (!control.isSwitch) throwRefusal(c + " : seul un sélecteur affiche une fréquence.");
        control.frequency = readFrequencyDef(*frequency, 0, c, pass);
    }

    // The name is copied into the index before the control is moved away. From here on, later
    // controls see the slot as taken, and the dossier and links can find the parameter.
    pass.controlIndex.emplace(control.parameter, index);
    s.controls.push_back(std::move(control));
}

// The key is required, but an empty list passes here. finalChecks then refuses it if the schematic
// holds a pot or a switch.
void readControls(const Json& document, ReadPass& pass) {
    const Json& controls = requireField(document, "controls", "Description");
    if (!controls.is_array()) throwRefusal("Description : « controls » doit être une liste.");
    for (const Json& entry : controls) readControl(entry, pass);
}

// Reads one series: the controls held at a fixed value and the one that is swept. Names become
// control indices at once, so the control list must be complete. The caller builds the translation
// key because it knows the ranks of graph and series.
DossierSeries readSeries(const Json& entry, const std::string& c, const std::string& key, ReadPass& pass) {
    auto& s = pass.schematic;
    DossierSeries series;
    series.label = readTranslatableField(entry, "label", c, key, {}, s.translations, true);
    const std::string sc = c + ", série " + quoteName(series.label);

    if (const Json* set = findMember(entry, "set")) {
        if (!set->is_object()) throwRefusal(sc + " : « set » doit associer une commande à une valeur.");
        for (const auto& [parameter, value] : set->items()) {
            const int control = resolveControl(parameter, sc, pass);
            if (!value.is_number())
                throwRefusal(sc + " : la valeur de " + quoteName(parameter) + " doit être un nombre.");
            const double v = value.get<double>();
            const Control& target = s.controls[control];
            if (target.isSwitch) {
                // A switch is set by its position number and a knob by its rotation, so 1 means
                // the first position for one and the end of travel for the other.
                if (!isWholeNumber(v) || v < 1.0 || v > target.positionCount)
                    throwRefusal(sc + " : " + quoteName(parameter) + " se règle par sa position, de 1 à " +
                                 std::to_string(target.positionCount) + ".");
            } else if (!(v >= 0.0 && v <= 1.0)) {
                throwRefusal(sc + " : un bouton se règle de 0 à 1.");
            }
            series.set.emplace_back(control, v);
        }
    }

    series.sweep = resolveControl(readTextField(entry, "sweep", sc, {}, true), sc, pass);
    const bool sweepsSwitch = s.controls[series.sweep].isSwitch;
    if (const Json* steps = findMember(entry, "steps")) {
        if (sweepsSwitch)
            throwRefusal(sc + " : un sélecteur se parcourt sur toutes ses positions actives, sans « steps ».");
        if (!steps->is_array() || steps->size() < 2)
            throwRefusal(sc + " : « steps » doit contenir au moins deux rotations.");
        for (const Json& step : *steps) {
            // A step that is not a number becomes -1, which the range test refuses, so both cases
            // share one message.
            const double v = step.is_number() ? step.get<double>() : -1.0;
            if (!(v >= 0.0 && v <= 1.0)) throwRefusal(sc + " : une rotation va de 0 à 1.");
            series.steps.push_back(v);
        }
    } else if (!sweepsSwitch) {
        // A knob without "steps" is swept in quarters. For a switch the list stays empty, as its
        // positions are not given as rotations.
        series.steps = {0.0, 0.25, 0.5, 0.75, 1.0};
    }
    // Has to wait until the sweep is resolved. Comparing indices is enough, since each parameter
    // resolves to one control.
    for (const auto& [control, value] : series.set)
        if (control == series.sweep) throwRefusal(sc + " : la commande parcourue ne peut pas être aussi fixée.");
    return series;
}

void readDossier(const Json& document, ReadPass& pass) {
    const Json* dossier = findMember(document, "dossier");
    if (dossier == nullptr) return;
    if (!dossier->is_array()) throwRefusal("Description : « dossier » doit être une liste de graphes.");
    auto& s = pass.schematic;
    for (const Json& entry : *dossier) {
        // The graph is pushed after its series are read, so this rank stays valid for its title
        // and series keys.
        const std::string g = std::to_string(s.dossierGraphs.size());
        DossierGraph graph;
        graph.title = readTranslatableField(entry, "title", "Un graphe du dossier",
                                            translationKey({"dossier", g, "title"}), {}, s.translations, true);
        const std::string c = "Le graphe du dossier " + quoteName(graph.title);
        const Json& series = requireField(entry, "series", c);
        if (!series.is_array() || series.empty()) throwRefusal(c + " : « series » doit contenir au moins une série.");
        for (const Json& item : series) {
            // Uses the number of series already stored: the second series of the first graph gets
            // "dossier|0|series|1|label".
            const std::string key =
                translationKey({"dossier", g, "series", std::to_string(graph.series.size()), "label"});
            graph.series.push_back(readSeries(item, c, key, pass));
        }
        s.dossierGraphs.push_back(std::move(graph));
    }
}

// Both members are strings and the list holds exactly two.
bool isPairOfTexts(const Json& value) {
    // The size is tested before the elements are read, because indexing a constant JSON array past
    // its end is undefined.
    return value.is_array() && value.size() == 2 && value[0].is_string() && value[1].is_string();
}

// Neighbours are judged in the sorted order within a section, not in the order of the description.
// With orders 0, 1 and 2 in one section, the first and last are not neighbours. Writing k + 1 <
// size keeps an empty group from wrapping the unsigned bound.
bool areNeighbours(const Schematic& s, int a, int b) {
    for (const auto& group : s.controlsBySection())
        for (size_t k = 0; k + 1 < group.size(); ++k)
            if ((group[k] == a && group[k + 1] == b) || (group[k] == b && group[k + 1] == a)) return true;
    return false;
}

// Links controls by parameter name, whereas the dashed links of the drawing name components. Each
// accepted link is stored before the next is read, so the checks also cover links of the same
// list.
void readLinks(const Json& document, ReadPass& pass) {
    const Json* links = findMember(document, "links");
    if (links == nullptr) return;
    if (!links->is_array()) throwRefusal("Description : « links » doit être une liste.");
    auto& s = pass.schematic;
    for (const Json& entry : *links) {
        const Json& names = requireField(entry, "switches", "Un lien");
        if (!isPairOfTexts(names)) throwRefusal("Un lien : « switches » nomme deux sélecteurs.");
        const std::string& first = names[0].get_ref<const std::string&>();
        const std::string& second = names[1].get_ref<const std::string&>();
        int ends[2] = {-1, -1};
        for (int e = 0; e < 2; ++e) {
            const std::string& name = e == 0 ? first : second;
            const auto it = pass.controlIndex.find(name);
            if (it == pass.controlIndex.end() || !s.controls[it->second].isSwitch)
                throwRefusal("Lien : " + quoteName(name) + " n'est pas un sélecteur du schéma.");
            ends[e] = it->second;
        }
        // These references stay valid because controls no longer grows at this stage.
        const Control& a = s.controls[ends[0]];
        const Control& b = s.controls[ends[1]];
        if (ends[0] == ends[1]) throwRefusal("Lien : un sélecteur ne peut pas être lié à lui-même.");
        if (a.positionCount != b.positionCount)
            throwRefusal("Lien : " + quoteName(first) + " et " + quoteName(second) +
                         " doivent avoir le même nombre de positions.");
        // Searches the links stored so far: after a link between switch1 and switch2, one between
        // switch2 and switch3 is refused.
        if (s.linkForSwitchSlot(a.slot) >= 0 || s.linkForSwitchSlot(b.slot) >= 0)
            throwRefusal("Lien : un sélecteur ne peut appartenir qu'à un seul lien.");
        if (!areNeighbours(s, ends[0], ends[1]))
            throwRefusal("Lien : " + quoteName(first) + " et " + quoteName(second) +
                         " doivent se suivre dans une même section.");
        const std::string initial = readTextField(entry, "initial", "Lien", "linked");
        if (initial != "linked" && initial != "unlinked")
            throwRefusal("Lien : « initial » vaut « linked » ou « unlinked ».");
        // The link holds slots, not control indices, and the written order matters: the first name
        // is the leader and the second the follower.
        s.links.push_back({a.slot, b.slot, initial == "linked"});
    }
}

// Refuses a pot or switch that no control turns; the other kinds need none. The drawing depends on
// this result. The input index is used directly, so it must have been resolved before this pass.
void finalChecks(const Schematic& s) {
    for (size_t k = 0; k < s.components.size(); ++k) {
        const Component& part = s.components[k];
        const bool turned = part.kind == ComponentKind::Pot || part.kind == ComponentKind::Switch;
        if (turned && s.controlOfComponent[k] < 0)
            throwRefusal("Composant " + quoteName(part.id) + " : aucune commande ne le tourne.");
    }
    if (s.points[s.input].ground) throwRefusal("Schéma : l'entrée ne peut pas porter le symbole de masse.");
}

void readSwitchSymbol(const Json& entry, const std::string& c, DrawingSymbol& symbol) {
    // Keys of the other symbol family are refused rather than ignored, and readPartSymbol does the
    // same in reverse.
    if (hasMember(entry, "rotation") || hasMember(entry, "mirror"))
        throwRefusal(c + " : un commutateur se place par « orientation » et « common », pas par « rotation ».");
    symbol.vertical = readChoiceField(entry, "orientation", c, {"horizontal", "vertical"}, "horizontal") == "vertical";
    // The accepted words depend on the orientation, so "left" on a horizontal switch is refused.
    const std::string common = symbol.vertical ? readChoiceField(entry, "common", c, {"left", "right"}, "right")
                                               : readChoiceField(entry, "common", c, {"above", "below"}, "below");
    // Above and left give -1, below and right give +1, so a single sign serves both orientations
    // together with the vertical flag.
    symbol.commonSide = common == "above" || common == "left" ? -1 : +1;
    const double pitch = readNumberField(entry, "pitch", c, 6.0);
    if (!isWholeNumber(pitch) || pitch < minPitch || pitch > maxPitch)
        throwRefusal(c + " : « pitch », l'écart entre deux contacts, est un entier de 2 à 40.");
    symbol.pitch = static_cast<int>(pitch);
    symbol.labels =
        readChoiceField(entry, "labels", c, {"left", "right", "above", "below"}, symbol.vertical ? "below" : "right");
    if (const Json* at = findMember(entry, "refAt")) {
        symbol.refAt = readGridPoint(*at, c, c + " : « refAt » s'écrit [x, y].");
        // The flag tells a reference placed at [0, 0] from one that was not given.
        symbol.hasRefAt = true;
    }
}

void readPartSymbol(const Json& entry, const std::string& c, DrawingSymbol& symbol) {
    for (const char* key : {"orientation", "common", "pitch", "refAt"})
        if (hasMember(entry, key))
            throwRefusal(c + " : « orientation », « common », « pitch » et « refAt » ne concernent qu'un commutateur.");
    const double rotation = readNumberField(entry, "rotation", c, 0.0);
    // Exact comparison is sound here because these values are exact in a double. Angles are not
    // wrapped: -90 and 450 are refused.
    if (rotation != 0.0 && rotation != 90.0 && rotation != 180.0 && rotation != 270.0)
        throwRefusal(c + " : « rotation » vaut 0, 90, 180 ou 270.");
    symbol.rotation = static_cast<int>(rotation);
    symbol.mirror = readBoolField(entry, "mirror", c, false);
    // A quarter turn changes the default label place from "split" to "right"; a written choice
    // still wins.
    const bool across = symbol.rotation == 90 || symbol.rotation == 270;
    symbol.labels =
        readChoiceField(entry, "labels", c, {"split", "above", "below", "left", "right"}, across ? "right" : "split");
}

// Reads the dashed lines between switch components. Each must match a link read by readLinks, so
// it cannot run before the links and the final checks.
void readDashedLinks(const Json& drawing, ReadPass& pass) {
    const Json* links = findMember(drawing, "links");
    if (links == nullptr) return;
    if (!links->is_array()) throwRefusal("Dessin : « links » doit être une liste.");
    auto& s = pass.schematic;
    const std::string c = "Dessin, un tireté";
    for (const Json& entry : *links) {
        const Json& names = requireField(entry, "switches", c);
        if (!isPairOfTexts(names)) throwRefusal(c + " : « switches » nomme deux commutateurs.");
        int ends[2] = {-1, -1};
        for (int e = 0; e < 2; ++e) {
            const auto it = pass.componentIndex.find(names[e].get_ref<const std::string&>());
            if (it == pass.componentIndex.end() || s.components[it->second].kind != ComponentKind::Switch)
                throwRefusal(c + " : « switches » nomme deux commutateurs du schéma.");
            ends[e] = it->second;
        }
        // Every switch has its control by now (final checks).
        const int a = s.controls[s.controlOfComponent[ends[0]]].slot;
        const int b = s.controls[s.controlOfComponent[ends[1]]].slot;
        // The first test is needed because two unlinked slots would both give -1 and compare
        // equal. The last one refuses two switches turned by the same control: they share a slot,
        // and so trivially the same link.
        if (s.linkForSwitchSlot(a) < 0 || s.linkForSwitchSlot(a) != s.linkForSwitchSlot(b) || a == b)
            throwRefusal(c + " : les deux commutateurs doivent appartenir à deux sélecteurs liables.");
        DrawingLink link;
        link.switchA = ends[0];
        link.switchB = ends[1];
        link.path = readPath(requireField(entry, "path", c), c);
        s.drawingLinks.push_back(std::move(link));
    }
}

// Without the key, hasDrawing stays false and symbolOfComponent is left alone. With it, every
// component must have exactly one symbol.
void readDrawing(const Json& document, ReadPass& pass) {
    const Json* drawing = findMember(document, "drawing");
    if (drawing == nullptr) return;
    if (!drawing->is_object()) throwRefusal("Dessin : « drawing » doit être un objet.");
    auto& s = pass.schematic;
    s.hasDrawing = true;
    // One entry per component, -1 until drawn. The same table reveals a component drawn twice and,
    // after the loop, one not drawn at all.
    s.symbolOfComponent.assign(s.components.size(), -1);
    if (hasMember(*drawing, "textScale")) {
        s.textScale = readNumberField(*drawing, "textScale", "Dessin", 1.0);
        checkRange(s.textScale, minTextScale, maxTextScale, "Dessin, taille des textes", "");
    }
    const Json& symbols = requireField(*drawing, "symbols", "Dessin");
    if (!symbols.is_array()) throwRefusal("Dessin : « symbols » doit être une liste.");
    for (const Json& entry : symbols) {
        const std::string id = readTextField(entry, "component", "Dessin, un symbole", {}, true);
        const std::string c = "Dessin, symbole de " + quoteName(id);
        const auto it = pass.componentIndex.find(id);
        if (it == pass.componentIndex.end()) throwRefusal(c + " : ce composant n'existe pas.");
        if (s.symbolOfComponent[it->second] >= 0) throwRefusal(c + " : ce composant est déjà dessiné.");
        DrawingSymbol symbol;
        symbol.component = it->second;
        symbol.x = readCoordinate(requireField(entry, "x", c), c);
        symbol.y = readCoordinate(requireField(entry, "y", c), c);
        if (s.components[it->second].kind == ComponentKind::Switch)
            readSwitchSymbol(entry, c, symbol);
        else
            readPartSymbol(entry, c, symbol);
        // Taken before the push, so the size is the index the new symbol will have.
        s.symbolOfComponent[it->second] = static_cast<int>(s.symbols.size());
        s.symbols.push_back(std::move(symbol));
    }
    for (size_t k = 0; k < s.components.size(); ++k)
        if (s.symbolOfComponent[k] < 0)
            throwRefusal("Dessin : le composant " + quoteName(s.components[k].id) + " n'est pas dessiné.");
    readDashedLinks(*drawing, pass);
    // Runs last because it judges the finished drawing, symbols and dashed links included. It
    // reports by returning a message, turned into a refusal here; an empty one means no fault was
    // found.
    const std::string fault = checkDrawing(s);
    if (!fault.empty()) throwRefusal(fault);
}

}  // namespace

void readControlsAndDrawing(const Json& document, ReadPass& pass) {
    readControls(document, pass);
    readDossier(document, pass);
    // Waits for the whole control list: a later control whose order falls between two switches
    // separates them, so neighbours cannot be judged earlier.
    readLinks(document, pass);
    finalChecks(pass.schematic);
    readDrawing(document, pass);
}

}  // namespace vntl
