/*
 * Checks the schematics returned by loadBuiltinSchematics against tables written out by hand. One
 * test walks the whole list, taking each entry through load, default setup and network
 * compilation; the others look closely at the first entry, which they share read-only through
 * kit(). Tests that need switches, links or open wires build their own setup with defaultSetup, so
 * changing it does not affect another test. Many comparisons go by position, so the order of
 * components, controls and resources is part of what is checked. Indices stored in the schematic
 * are mostly turned back into ids or parameter names before comparing, which keeps failure
 * messages readable.
 */
#include "engine/model/builtin_schematics.h"

#include "engine/simulation/network_compiler.h"
#include "engine/drawing/renumbering.h"
#include "engine/model/schematic_translation.h"
#include "engine/model/setup.h"
#include "engine/model/symbol_geometry.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace vntl {
namespace {

// Loaded on the first call and kept for the rest of the run, so callers can hold the reference.
// The kit has to stay the first built-in: front() picks it by place, and only the menu order test
// compares its id.
const Schematic& kit() {
    static const Schematic schematic = loadBuiltinSchematics().front().schematic;
    return schematic;
}

// An unknown id is reported by name, but the index is still returned, because a fatal gtest
// assertion cannot be used in a function that returns a value. Callers that index with the result
// need an id that exists.
int component(const Schematic& s, const std::string& id) {
    const int c = s.componentIndex(id);
    EXPECT_GE(c, 0) << id;
    return c;
}

// One expected row per built-in. The rows are matched by position with both the descriptions and
// the loaded schematics.
struct BuiltinCase {
    const char* resource;
    const char* id;
    const char* englishName;
    // Slots left out of the initialiser are zero: {0.5} expects 0.5 in slot 0 and 0 in the others,
    // so a stray default in an unused slot fails too.
    std::array<double, knobSlotCount> knobs;
    std::vector<std::string> inService;  // references, in component order
};

// Each built-in reads without refusal (drawing check included), starts from
// its described knobs, and its default state compiles with the parts it
// describes in service.
TEST(BuiltinSchematics, EachReadsDrawsAndCompilesInMenuOrder) {
    // In the kit row P5 comes before P3 because the list follows component order, not reference
    // numbers. C3, C9, C15 and C21 are the third capacitors of their rows of six, matching the
    // headers' default position 3. The headers themselves are not expected in the list.
    const BuiltinCase cases[] = {
        {"vantrel-kit.json",
         "vantrel-kit",
         "Vantrel network",
         {0, 0, 0, 0.5, 0.5, 0},
         {"R1", "R2", "R3", "R4", "P1", "P2", "P5", "P3", "P4", "L1", "C3", "C9", "C15", "C21"}},
        {"brique-passe-bas.json", "brique-passe-bas", "Building block: RC low-pass", {0.5}, {"R1", "P1", "C1"}},
        {"brique-passe-haut.json", "brique-passe-haut", "Building block: CR high-pass", {0.5}, {"C1", "R1", "P1"}},
        {"brique-creux.json", "brique-creux", "Building block: LC notch", {0.5}, {"R1", "L1", "C1", "P1"}},
        {"brique-cloche.json",
         "brique-cloche",
         "Building block: LCR bell",
         {0, 0.5},
         {"R1", "R2", "P1", "P2", "C1", "L1"}},
        {"brique-plateau-aigu.json",
         "brique-plateau-aigu",
         "Building block: high shelf",
         {0.5},
         {"R1", "R2", "P1", "C1"}},
        {"brique-plateau-grave.json",
         "brique-plateau-grave",
         "Building block: low shelf",
         {0, 0},
         {"R3", "P3", "C13", "R4", "P4", "C22"}},
    };
    const auto& descriptions = builtinDescriptions();
    const std::vector<SchematicLoadResult> loaded = loadBuiltinSchematics();
    // Both sizes are fatal checks because the loop below indexes the two lists with the case
    // number.
    ASSERT_EQ(descriptions.size(), std::size(cases));
    ASSERT_EQ(loaded.size(), std::size(cases));
    for (size_t i = 0; i < std::size(cases); ++i) {
        const BuiltinCase& c = cases[i];
        SCOPED_TRACE(c.resource);
        EXPECT_EQ(descriptions[i].resourceName, c.resource);
        // A refused schematic ends the whole test here, so the cases after it are not examined in
        // that run.
        ASSERT_TRUE(loaded[i].ok) << loaded[i].message;
        const Schematic& s = loaded[i].schematic;
        EXPECT_EQ(s.id, c.id);
        EXPECT_EQ(localiseSchematic(s, "en").name, c.englishName);
        EXPECT_TRUE(s.hasDrawing);
        EXPECT_EQ(s.textScale, 1.3);

        const vntl::Setup setup = defaultSetup(s);
        EXPECT_EQ(setup.knobs, c.knobs);
        const auto network = compileNetwork(s, setup);
        // The service flags are read only once the compilation is known to have succeeded.
        ASSERT_TRUE(network->ok) << network->message;
        // The flags run parallel to the components. Turning them into references makes a mismatch
        // show part names, and also checks the order.
        std::vector<std::string> inService;
        for (size_t k = 0; k < s.components.size(); ++k)
            if (network->inService[k]) inService.push_back(s.components[k].ref);
        EXPECT_EQ(inService, c.inService);

        // Only resistors and capacitors have their series checked; pots, inductors and switches
        // just have to be editable.
        for (const Component& part : s.components) {
            EXPECT_TRUE(part.editable) << part.id;
            if (part.kind == ComponentKind::Resistor) {
                EXPECT_EQ(part.series, "E24") << part.id;
            } else if (part.kind == ComponentKind::Capacitor) {
                EXPECT_EQ(part.series, "E12") << part.id;
            }
        }
        // An openable wire breaks on its longest segment: long enough to show the break.
        for (const Wire& w : s.wires) {
            if (!w.openable) continue;
            const std::vector<Vec2> path = wirePath(s, w);
            // Starts at zero, so a path with fewer than two points has no segment and fails the
            // length check below.
            double longest = 0.0;
            // The sum of both coordinate differences is the true length of a horizontal or
            // vertical segment: from (1, 2) to (4, 2) it gives 3. A slanted segment would count as
            // longer than it is.
            for (size_t k = 1; k < path.size(); ++k)
                longest = std::max(longest, std::abs(path[k].x - path[k - 1].x) + std::abs(path[k].y - path[k - 1].y));
            EXPECT_GE(longest, 2.0) << w.id;
        }
        // A text that has translations at all must have both languages, so neither can be filled
        // in alone.
        for (const auto& [key, texts] : s.translations) {
            EXPECT_TRUE(texts.count("fr")) << key;
            EXPECT_TRUE(texts.count("en")) << key;
        }
    }
}

// The nodes of the kit: every pin, contact, wire end and header point lies in
// the node the description names, and no two named nodes are joined by
// anything but an openable wire.
TEST(BuiltinSchematics, KitNodesAreTheDescribedOnes) {
    const Schematic& s = kit();
    // 38 is 10 resistors, pots and inductor, then 24 capacitors, then 4 headers.
    ASSERT_EQ(s.components.size(), 38u);
    // Disjoint sets over the drawing's points: root[p] is the parent of p, and a point that is its
    // own parent represents its set. At the start each point stands alone.
    std::vector<int> root(s.points.size());
    for (size_t p = 0; p < root.size(); ++p) root[p] = static_cast<int>(p);
    // Climbs parents up to the representative. Two points are in the same node exactly when find
    // gives the same result for both.
    auto find = [&](int x) {
        while (root[static_cast<size_t>(x)] != x) x = root[static_cast<size_t>(x)];
        return x;
    };
    // Openable wires are left out whatever their default state, so the nodes at their two ends
    // stay distinct and can be named separately. Representatives are linked, not the points
    // themselves; otherwise points already joined to w.from could be cut off from the merged set.
    for (const Wire& w : s.wires)
        if (!w.openable) root[static_cast<size_t>(find(w.from))] = find(w.to);
    // Ground symbols are one node without any wire between them, so they are joined to the
    // schematic's ground point by hand.
    for (size_t p = 0; p < s.points.size(); ++p)
        if (s.points[p].ground) root[static_cast<size_t>(find(static_cast<int>(p)))] = find(s.ground);

    // Pairs of a point index and the node name expected there. Names repeat on purpose: the final
    // loop compares points that carry the same name.
    std::vector<std::pair<int, std::string>> named = {{s.input, "A"}, {s.output, "D"}, {s.ground, "gnd"}};
    // Node names in pin order. P2, P3 and P4 repeat a name because two of their three pins lie in
    // the same node.
    const std::map<std::string, std::vector<std::string>> pins = {
        {"r1", {"A", "B"}},          {"r2", {"B", "gnd"}},      {"r3", {"B", "X"}},         {"r4", {"D", "Y"}},
        {"p1", {"gnd", "W1", "A"}},  {"p2", {"N", "W1", "W1"}}, {"p5", {"gnd", "W5", "A"}}, {"p3", {"X", "D", "D"}},
        {"p4", {"Y", "gnd", "gnd"}}, {"l1", {"pLm", "M"}},
    };
    for (const auto& [id, nodes] : pins) {
        const Component& c = s.components[static_cast<size_t>(component(s, id))];
        // Fatal, since the next loop reads c.pins by the index of the expected names.
        ASSERT_EQ(c.pins.size(), nodes.size()) << id;
        for (size_t k = 0; k < nodes.size(); ++k) named.emplace_back(c.pins[k], nodes[k]);
    }
    // Each row pairs the node shared by the first pins of six capacitors with the header that
    // selects among them; commons gives the node of that header's common contact.
    const std::pair<const char*, const char*> rows[] = {{"M", "k3"}, {"pHc", "k4"}, {"pAc", "k5"}, {"pBc1", "k6"}};
    const std::map<std::string, std::string> commons = {{"k3", "N"}, {"k4", "W5"}, {"k5", "D"}, {"k6", "gnd"}};
    for (size_t row = 0; row < 4; ++row) {
        const auto [bus, header] = rows[row];
        const Component& sw = s.components[static_cast<size_t>(component(s, header))];
        named.emplace_back(sw.common, commons.at(header));
        ASSERT_EQ(sw.positions.size(), 6u) << header;
        // Positions count from 1 while the vector counts from 0. For row 2 and p = 3 the capacitor
        // is c15 (6 * 2 + 3), and its second pin and entry 2 of k5 are both named "k5/3".
        for (int p = 1; p <= 6; ++p) {
            // Position p of each header engages the p-th capacitor of its row.
            const std::string contact = std::string(header) + "/" + std::to_string(p);
            const Component& cap = s.components[static_cast<size_t>(component(s, std::string("c") + std::to_string(6 * row + p)))];
            named.emplace_back(cap.pins[0], bus);
            named.emplace_back(cap.pins[1], contact);
            named.emplace_back(sw.positions[static_cast<size_t>(p - 1)], contact);
        }
    }
    // The names at the two ends differ because these wires were not joined above. B' is the node
    // between j7-1 and the mid and high branches.
    const std::pair<const char*, std::pair<const char*, const char*>> openable[] = {
        {"j7-1", {"B", "B'"}}, {"w-mid", {"B'", "pLm"}}, {"w-high", {"B'", "pHc"}},  {"w-atten", {"X", "pAc"}},
        {"j7-2", {"X", "D"}},  {"j7-3", {"Y", "gnd"}},   {"w-boost", {"Y", "pBc1"}},
    };
    for (const auto& [id, ends] : openable) {
        const Wire& w = s.wires[static_cast<size_t>(s.wireIndex(id))];
        named.emplace_back(w.from, ends.first);
        named.emplace_back(w.to, ends.second);
    }
    // Two maps, because there are two ways to be wrong: one name spread over several sets, or one
    // set carrying several names.
    std::map<std::string, int> rootOfName;
    std::map<int, std::string> nameOfRoot;
    for (const auto& [point, name] : named) {
        const int r = find(point);
        // emplace keeps an entry that is already there, so each point is compared with the first
        // one seen under the same name; a first sighting compares with itself and passes.
        EXPECT_EQ(rootOfName.emplace(name, r).first->second, r) << name << " is split at " << s.points[point].id;
        EXPECT_EQ(nameOfRoot.emplace(r, name).first->second, name)
            << name << " meets another node at " << s.points[point].id;
    }
    // 15 named nodes (A, B, B', D, X, Y, N, M, W1, W5, gnd, pLm, pHc, pAc, pBc1) plus one contact
    // node for each of the 6 positions of the 4 headers.
    EXPECT_EQ(rootOfName.size(), 15u + 24u);
}

// The kit is annotated in reading order of its drawing: renumbering a freshly
// loaded kit, with nothing moved, keeps every reference.
TEST(BuiltinSchematics, KitRenumberedAsDrawnKeepsItsReferences) {
    const Schematic& s = kit();
    vntl::Setup setup = defaultSetup(s);
    const std::vector<std::string> renumbered = assignReferences(s, setup);
    ASSERT_EQ(renumbered.size(), s.components.size());
    for (size_t c = 0; c < s.components.size(); ++c)
        EXPECT_EQ(renumbered[c], s.components[c].ref) << s.components[c].id;
    // With the setup still at its defaults the call must answer false, in line with the unchanged
    // references found above.
    EXPECT_FALSE(applyReferences(s, setup));
}

TEST(BuiltinSchematics, KitPartsCarryTheirValues) {
    const Schematic& s = kit();
    struct Part {
        const char* id;
        const char* ref;
        ComponentKind kind;
        double value;
        Taper taper;
        double dcr;
    };
    // Compared with components 0 to 9 by position, hence P5 between P2 and P3. Taper and dcr are
    // filled in for every row, so a resistor with a non-linear taper or a pot with a series
    // resistance would fail.
    const Part parts[] = {
        {"r1", "R1", ComponentKind::Resistor, 1000, Taper::Lin, 0},
        {"r2", "R2", ComponentKind::Resistor, 1000, Taper::Lin, 0},
        {"r3", "R3", ComponentKind::Resistor, 6800, Taper::Lin, 0},
        {"r4", "R4", ComponentKind::Resistor, 2200, Taper::Lin, 0},
        {"p1", "P1", ComponentKind::Pot, 1000, Taper::Lin, 0},
        {"p2", "P2", ComponentKind::Pot, 1000, Taper::Lin, 0},
        {"p5", "P5", ComponentKind::Pot, 1000, Taper::Lin, 0},
        {"p3", "P3", ComponentKind::Pot, 50000, Taper::Log10A, 0},
        {"p4", "P4", ComponentKind::Pot, 100000, Taper::Log10A, 0},
        {"l1", "L1", ComponentKind::Inductor, 0.1, Taper::Lin, 235},
    };
    for (size_t i = 0; i < std::size(parts); ++i) {
        const Component& c = s.components[i];
        EXPECT_EQ(c.id, parts[i].id);
        EXPECT_EQ(c.ref, parts[i].ref);
        EXPECT_EQ(c.kind, parts[i].kind) << c.id;
        EXPECT_EQ(c.value, parts[i].value) << c.id;
        EXPECT_EQ(c.taper, parts[i].taper) << c.id;
        EXPECT_EQ(c.dcr, parts[i].dcr) << c.id;
    }
    // Read it as four groups of six, one per header from k3 to k6; the line breaks do not follow
    // the groups. Values fall from position 1 to 6 within a group, so the default position 3 gives
    // 2.2e-07, 4.7e-08, 6.8e-08 and 4.7e-07.
    const double capacitors[24] = {1e-06,   4.7e-07, 2.2e-07, 1e-07,   4.7e-08, 2.2e-08, 1e-07,   6.8e-08,
                                   4.7e-08, 3.3e-08, 2.2e-08, 1.5e-08, 1.5e-07, 1e-07,   6.8e-08, 4.7e-08,
                                   3.3e-08, 2.2e-08, 1e-06,   6.8e-07, 4.7e-07, 3.3e-07, 2.2e-07, 1.5e-07};
    for (int n = 1; n <= 24; ++n) {
        // The capacitors follow the ten parts of the previous test table: c1 is component 10 and
        // c24 is component 33.
        const Component& c = s.components[static_cast<size_t>(9 + n)];
        EXPECT_EQ(c.id, std::string("c") + std::to_string(n));
        EXPECT_EQ(c.ref, std::string("C") + std::to_string(n));
        EXPECT_EQ(c.value, capacitors[n - 1]) << c.id;
    }
    const char* headers[][2] = {{"k3", "J3"}, {"k4", "J4"}, {"k5", "J5"}, {"k6", "J6"}};
    // The headers take the last four places, 34 to 37. Their ids start with k but their references
    // with J.
    for (size_t h = 0; h < 4; ++h) {
        EXPECT_EQ(s.components[34 + h].id, headers[h][0]);
        EXPECT_EQ(s.components[34 + h].ref, headers[h][1]);
        EXPECT_EQ(s.components[34 + h].kind, ComponentKind::Switch);
    }
}

TEST(BuiltinSchematics, KitControlsSitInTheirSlots) {
    const Schematic& s = kit();
    // One control as the kit should bind it. The rows follow the controls' display order, which
    // differs from slot order: knob4 is the sixth row.
    struct Binding {
        const char* parameter;
        const char* element;
        const char* label;
        const char* section;
        ControlRole role;
        // A rotation for knobs and a position counted from 1 for switches.
        double defaultValue;
        double neutral;
        std::vector<std::string> scale;
    };
    const Binding bindings[] = {
        {"knob1", "p4", "BOOST", "Grave", ControlRole::Level, 0, 0, {"0", "max"}},
        {"switch1", "k6", "FREQ", "Grave", ControlRole::Level, 3, 0, {}},
        {"switch2", "k5", "FREQ", "Grave", ControlRole::Level, 3, 0, {}},
        {"knob2", "p3", "ATTEN", "Grave", ControlRole::Level, 0, 0, {"0", "max"}},
        {"knob3", "p2", "WIDTH", "Médium", ControlRole::Width, 0, 0, {"étroit", "large"}},
        {"knob4", "p1", "LEVEL", "Médium", ControlRole::Level, 0.5, 0.5, {"atten", "boost"}},
        {"switch3", "k3", "FREQ", "Médium", ControlRole::Level, 3, 0, {}},
        {"knob5", "p5", "LEVEL", "Aigu", ControlRole::Level, 0.5, 0.5, {"atten", "boost"}},
        {"switch4", "k4", "FREQ", "Aigu", ControlRole::Level, 3, 0, {}},
    };
    ASSERT_EQ(s.controls.size(), std::size(bindings));
    for (size_t i = 0; i < std::size(bindings); ++i) {
        const Binding& b = bindings[i];
        const Control& c = s.controls[i];
        SCOPED_TRACE(b.parameter);
        EXPECT_EQ(c.parameter, b.parameter);
        // Takes the single digit that ends the name and makes it a zero-based slot: "switch3"[6]
        // gives 2, "knob4"[4] gives 3.
        const int slot = b.parameter[0] == 's' ? b.parameter[6] - '1' : b.parameter[4] - '1';
        // The lookup by slot must lead back to this same control: knob slot 3 gives control 5.
        EXPECT_EQ(c.isSwitch ? s.controlForSwitchSlot(slot) : s.controlForKnobSlot(slot), static_cast<int>(i));
        // Comparing the whole vector also checks that the control drives one element and no more.
        EXPECT_EQ(c.elements, std::vector<int>{component(s, b.element)});
        EXPECT_EQ(c.label, b.label);
        EXPECT_EQ(c.section, b.section);
        EXPECT_EQ(c.role, b.role);
        EXPECT_EQ(c.defaultValue, b.defaultValue);
        EXPECT_EQ(c.neutral, b.neutral);
        EXPECT_EQ(c.scale, b.scale);
        EXPECT_EQ(c.order, static_cast<int>(i) + 1);
        EXPECT_EQ(c.positionCount, c.isSwitch ? 6 : 0);
    }
    // The kit uses five knob slots and four switch slots, so the next one of each kind has no
    // control and the lookup answers -1.
    EXPECT_EQ(s.controlForKnobSlot(5), -1);
    EXPECT_EQ(s.controlForSwitchSlot(4), -1);
    EXPECT_EQ(s.sections, (std::vector<std::string>{"Grave", "Médium", "Aigu"}));
    // Both controls are labelled FREQ in the same section; only the host name tells them apart.
    EXPECT_EQ(s.controls[1].hostName, "FREQ BOOST grave");
    EXPECT_EQ(s.controls[2].hostName, "FREQ ATTEN grave");

    struct Frequency {
        const char* parameter;
        FrequencyMethod method;
        std::vector<std::pair<std::string, double>> settings;  // pot id, rotation
        double reference;
    };
    const Frequency frequencies[] = {
        {"switch1", FrequencyMethod::HalfEffect, {{"p4", 1.0}}, 0},
        {"switch2", FrequencyMethod::HalfEffect, {{"p3", 1.0}}, 0},
        {"switch3", FrequencyMethod::Peak, {{"p1", 1.0}, {"p2", 0.0}}, 0},
        {"switch4", FrequencyMethod::HalfEffect, {{"p5", 1.0}}, 40000},
    };
    for (const Frequency& f : frequencies) {
        SCOPED_TRACE(f.parameter);
        // Goes from the switch's slot to its control, since the control list mixes knobs and
        // switches.
        const FrequencyDef& def =
            s.controls[static_cast<size_t>(s.controlForSwitchSlot(f.parameter[6] - '1'))].frequency;
        EXPECT_EQ(def.method, f.method);
        std::vector<std::pair<std::string, double>> settings;
        // The definition stores component indices; ids are compared instead, and the order of the
        // settings counts.
        for (const auto& [pot, rotation] : def.settings) settings.emplace_back(s.components[pot].id, rotation);
        EXPECT_EQ(settings, f.settings);
        EXPECT_EQ(def.reference, f.reference);
        EXPECT_TRUE(def.of.empty());
    }
}

TEST(BuiltinSchematics, KitStartsLinkedWithTheDescribedWiresOpen) {
    const Schematic& s = kit();
    ASSERT_EQ(s.links.size(), 1u);
    // Slots, not components: slot 0 is switch1 on k6 (boost), slot 1 is switch2 on k5 (atten).
    EXPECT_EQ(s.links[0].leaderSlot, 0);
    EXPECT_EQ(s.links[0].followerSlot, 1);
    EXPECT_TRUE(s.links[0].initiallyLinked);
    ASSERT_EQ(s.drawingLinks.size(), 1u);
    // Compared as sets because either switch may be stored first. Unlike the link above, this one
    // holds component indices.
    EXPECT_EQ(std::set<int>({s.drawingLinks[0].switchA, s.drawingLinks[0].switchB}),
              std::set<int>({component(s, "k5"), component(s, "k6")}));

    vntl::Setup setup = defaultSetup(s);
    // The fifth slot has no control in the kit and is expected at 1, while the four bound switches
    // start at 3.
    EXPECT_EQ(setup.switches, (std::array<int, switchSlotCount>{3, 3, 3, 3, 1}));
    EXPECT_EQ(setup.linkStates, std::vector<bool>{true});
    struct OpenableWire {
        const char* id;
        const char* label;
        bool open;
    };
    // The two wires that start open would, if closed, join X to D and Y to gnd, the nodes across
    // P3 and P4.
    const OpenableWire wires[] = {
        {"j7-1", "J7·1", false},
        {"w-mid", "branche du médium", false},
        {"w-high", "branche de l'aigu", false},
        {"w-atten", "branche de l'Atten", false},
        {"j7-2", "J7·2", true},
        {"j7-3", "J7·3", true},
        {"w-boost", "branche du Boost", false},
    };
    // Counted over the whole schematic first, because the loop over the table could not notice an
    // openable wire that the table lacks.
    size_t openableCount = 0;
    for (const Wire& w : s.wires) openableCount += w.openable;
    EXPECT_EQ(openableCount, std::size(wires));
    for (const OpenableWire& w : wires) {
        const int i = s.wireIndex(w.id);
        // Fatal, because the index is used on both the wires and the setup's openWires, which run
        // in the same order.
        ASSERT_GE(i, 0) << w.id;
        EXPECT_TRUE(s.wires[static_cast<size_t>(i)].openable) << w.id;
        EXPECT_EQ(s.wires[static_cast<size_t>(i)].label, w.label);
        // Only the J7 wires, whose ids start with j, carry a label position of their own.
        EXPECT_EQ(s.wires[static_cast<size_t>(i)].hasLabelAt, w.id[0] == 'j') << w.id;
        EXPECT_EQ(setup.openWires[static_cast<size_t>(i)], w.open) << w.id;
    }
    // The atten header follows the boost header while the link is on.
    setup.switches[0] = 5;
    EXPECT_EQ(effectiveSwitchPosition(s, setup, 1), 5);
    // Following the leader did not overwrite the follower's stored position, so once the link is
    // off it shows its own 3 again.
    setup.linkStates[0] = false;
    EXPECT_EQ(effectiveSwitchPosition(s, setup, 1), 3);
}

TEST(BuiltinSchematics, KitDossierGraphs) {
    const Schematic& s = kit();
    // Expected series written with parameter names; the loaded series hold control indices, which
    // the loop below converts.
    struct Series {
        const char* label;
        std::vector<std::pair<std::string, double>> set;  // parameter, value
        const char* sweep;
    };
    struct Graph {
        const char* title;
        std::vector<Series> series;
    };
    const Graph graphs[] = {
        {"Grave : toutes les fréquences, boost et atténuation au maximum",
         {{"BOOST 100 %", {{"knob1", 1.0}}, "switch1"}, {"ATTEN 100 %", {{"knob2", 1.0}}, "switch2"}}},
        {"Médium, WIDTH au plus serré : toutes les fréquences, au maximum et au minimum",
         {{"LEVEL 100 %", {{"knob3", 0.0}, {"knob4", 1.0}}, "switch3"},
          {"LEVEL 0 %", {{"knob3", 0.0}, {"knob4", 0.0}}, "switch3"}}},
        {"Aigu : toutes les fréquences, au maximum et au minimum",
         {{"LEVEL 100 %", {{"knob5", 1.0}}, "switch4"}, {"LEVEL 0 %", {{"knob5", 0.0}}, "switch4"}}},
    };
    ASSERT_EQ(s.dossierGraphs.size(), std::size(graphs));
    for (size_t g = 0; g < std::size(graphs); ++g) {
        const DossierGraph& graph = s.dossierGraphs[g];
        EXPECT_EQ(graph.title, graphs[g].title);
        // Fatal, so that the expected series can be read with the same index.
        ASSERT_EQ(graph.series.size(), graphs[g].series.size()) << g;
        for (size_t k = 0; k < graph.series.size(); ++k) {
            const DossierSeries& series = graph.series[k];
            const Series& expected = graphs[g].series[k];
            EXPECT_EQ(series.label, expected.label);
            std::vector<std::pair<std::string, double>> set;
            // Only the knobs that a series pins are listed, and their order counts in the
            // comparison.
            for (const auto& [control, value] : series.set) set.emplace_back(s.controls[control].parameter, value);
            EXPECT_EQ(set, expected.set) << expected.label;
            EXPECT_EQ(s.controls[static_cast<size_t>(series.sweep)].parameter, expected.sweep);
            EXPECT_TRUE(series.steps.empty());
        }
    }
}

// Every text a reader sees in the kit's drawing, parts list, controls and
// dossier exists in English; control labels, the J7 wires and series labels
// are the same in every language.
TEST(BuiltinSchematics, KitTextsAreTranslatedToEnglish) {
    const Schematic& s = kit();
    // True only when the key exists with both languages. Keys are built from the kind, the
    // zero-based position in the schematic's list and the field, such as "control|4|scale|0".
    auto translated = [&](const std::string& key) {
        const auto found = s.translations.find(key);
        return found != s.translations.end() && found->second.count("en") && found->second.count("fr");
    };
    EXPECT_TRUE(translated("name"));
    EXPECT_TRUE(translated("description"));
    for (size_t c = 0; c < s.components.size(); ++c)
        EXPECT_TRUE(translated("component|" + std::to_string(c) + "|description")) << s.components[c].id;
    for (size_t i = 0; i < s.controls.size(); ++i) {
        const std::string key = "control|" + std::to_string(i) + "|";
        EXPECT_TRUE(translated(key + "section")) << i;
        EXPECT_FALSE(s.translations.count(key + "label")) << i;
        // Works both ways: a control with a host name needs a translation, and one without must
        // not have any.
        EXPECT_EQ(translated(key + "hostName"), !s.controls[i].hostName.empty()) << i;
    }
    // Control 4 is knob3, whose scale ends are the French words "étroit" and "large".
    for (size_t k = 0; k < 2; ++k) EXPECT_TRUE(translated("control|4|scale|" + std::to_string(k)));
    for (size_t w = 0; w < s.wires.size(); ++w) {
        // Wires that cannot be opened and the J7 wires must both come out as not translated; only
        // the openable branches have words to translate.
        const bool branch = s.wires[w].openable && s.wires[w].id[0] == 'w';
        EXPECT_EQ(translated("wire|" + std::to_string(w) + "|label"), branch) << s.wires[w].id;
    }
    for (size_t g = 0; g < s.dossierGraphs.size(); ++g) {
        EXPECT_TRUE(translated("dossier|" + std::to_string(g) + "|title")) << g;
        EXPECT_FALSE(s.translations.count("dossier|" + std::to_string(g) + "|series|0|label")) << g;
    }

    // The translated schematic is a separate object, so the shared kit keeps its French texts.
    const Schematic english = localiseSchematic(s, "en");
    EXPECT_EQ(english.name, "Vantrel network");
    EXPECT_EQ(english.sections, (std::vector<std::string>{"Low", "Mid", "High"}));
    EXPECT_EQ(english.controls[2].hostName, "FREQ ATTEN low");
    // The index is looked up in the French kit and used on the English one, which relies on
    // translation keeping the order of the wires.
    EXPECT_EQ(english.wires[static_cast<size_t>(s.wireIndex("w-mid"))].label, "mid branch");
    EXPECT_EQ(english.dossierGraphs[0].title, "Low: all frequencies, boost and attenuation at maximum");
}

}  // namespace
}  // namespace vntl
