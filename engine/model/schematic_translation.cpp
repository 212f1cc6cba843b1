/*
 * Produces a translated copy of a schematic by writing texts into the fields that its translation
 * keys name. localiseSchematic goes through the translation map, splitKey cuts each key at its
 * bars, and fieldFor follows the parts to a string inside the copy. Keys address records by
 * position, so they fit only a schematic whose lists are still in the order in which they were
 * read. A key that leads nowhere is skipped without an error.
 */
#include "engine/model/schematic_translation.h"

#include <algorithm>
#include <vector>

namespace vntl {

namespace {

// Splits at every bar and keeps empty parts, so wire|0|label gives three parts, a trailing bar
// adds an empty one, and an empty key gives a single empty part.
std::vector<std::string> splitKey(const std::string& key) {
    std::vector<std::string> parts;
    size_t start = 0;
    for (;;) {
        const size_t bar = key.find('|', start);
        // On the last part bar is npos, and the oversized length is cut at the end of the string
        // by substr.
        parts.push_back(key.substr(start, bar - start));
        if (bar == std::string::npos) return parts;
        start = bar + 1;
    }
}

// The index a key part names when it is below `size`; -1 otherwise (a key
// from elsewhere, or one whose record is gone, is passed over).
int indexBelow(const std::string& part, size_t size) {
    // Nine digits give at most 999999999, which fits in an int, so neither the sum below nor the
    // cast can overflow.
    if (part.empty() || part.size() > 9) return -1;
    size_t value = 0;
    for (const char ch : part) {
        if (ch < '0' || ch > '9') return -1;
        value = value * 10 + static_cast<size_t>(ch - '0');
    }
    return value < size ? static_cast<int>(value) : -1;
}

// The field of `s` that a translation key names; nullptr for none.
std::string* fieldFor(Schematic& s, const std::vector<std::string>& k) {
    // The number of parts must match exactly, so wire|0|label|x finds nothing. The pointer
    // returned goes into a vector element and stays valid only while that vector is not resized.
    const size_t n = k.size();
    if (n == 1 && k[0] == "name") return &s.name;
    if (n == 1 && k[0] == "description") return &s.description;
    if (n == 2 && k[0] == "notes") {
        const int i = indexBelow(k[1], s.notes.size());
        return i < 0 ? nullptr : &s.notes[i];
    }
    if (n == 3 && k[0] == "wire" && k[2] == "label") {
        const int i = indexBelow(k[1], s.wires.size());
        return i < 0 ? nullptr : &s.wires[i].label;
    }
    if (n == 3 && k[0] == "component" && k[2] == "description") {
        const int i = indexBelow(k[1], s.components.size());
        return i < 0 ? nullptr : &s.components[i].description;
    }
    if (n >= 3 && k[0] == "control") {
        const int i = indexBelow(k[1], s.controls.size());
        if (i < 0) return nullptr;
        Control& c = s.controls[i];
        if (n == 3 && k[2] == "label") return &c.label;
        if (n == 3 && k[2] == "section") return &c.section;
        if (n == 3 && k[2] == "hostName") return &c.hostName;
        // The fourth part picks one text of the scale: control|2|scale|0 is the first scale text
        // of the third control.
        if (n == 4 && k[2] == "scale") {
            const int m = indexBelow(k[3], c.scale.size());
            return m < 0 ? nullptr : &c.scale[m];
        }
        return nullptr;
    }
    if (n >= 3 && k[0] == "dossier") {
        const int i = indexBelow(k[1], s.dossierGraphs.size());
        if (i < 0) return nullptr;
        DossierGraph& g = s.dossierGraphs[i];
        if (n == 3 && k[2] == "title") return &g.title;
        // Two positions are checked in turn, first the graph, then the series within it:
        // dossier|0|series|1|label is the second series of the first graph.
        if (n == 5 && k[2] == "series" && k[4] == "label") {
            const int j = indexBelow(k[3], g.series.size());
            return j < 0 ? nullptr : &g.series[j].label;
        }
    }
    return nullptr;
}

}  // namespace

Schematic localiseSchematic(const Schematic& schematic, const std::string& language) {
    Schematic copy = schematic;
    for (const auto& [key, texts] : schematic.translations) {
        const auto text = texts.find(language);
        // A text without this language keeps what the copy took from the original.
        if (text == texts.end()) continue;
        if (std::string* field = fieldFor(copy, splitKey(key))) *field = text->second;
    }
    // Sections are matched to controls by equal text, so they follow their controls' translation.
    for (size_t i = 0; i < copy.sections.size(); ++i) {
        // The search uses the original texts because the copy's controls are already translated
        // and would no longer equal the section's base text. If \"Entrée\" became \"Input\" on its
        // first control, the section becomes \"Input\" too. A section without controls keeps its
        // text.
        const auto& controls = schematic.controls;
        const auto first = std::find_if(controls.begin(), controls.end(),
                                        [&](const Control& c) { return c.section == schematic.sections[i]; });
        if (first != controls.end()) copy.sections[i] = copy.controls[first - controls.begin()].section;
    }
    return copy;
}

}  // namespace vntl
