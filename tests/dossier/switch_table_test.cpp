#include "dossier/switch_table.h"

#include "dossier/parts_list.h"
#include "engine/model/builtin_schematics.h"
#include "tests/engine/test_circuits.h"

#include <gtest/gtest.h>

#include <functional>
#include <set>

namespace vntl {
namespace {

const std::string nbsp = "\xC2\xA0";

// A two-wafer switch whose second position has no contact (an "off") and
// whose third reaches its part over a closed wire (and the input over an open
// one); an on/off switch whose off contact is a point that leads nowhere; a
// switch no setting brings into service.
struct SwitchBench {
    Schematic schematic;
    int openWire = -1;

    SwitchBench() {
        test::CircuitBuilder b;
        b.resistor("R1", "in", "a", 1000);
        b.resistor("R2", "a", "out", 1000);
        b.switchPart("S1", "a", {"c1", "", "c3"}, 0);
        b.switchPart("S2", "out", {"d1", "", "d3"}, 0);
        b.resistor("R3", "c1", "gnd", 10e3);
        b.wire("w1", "c3", "x");
        openWire = b.wire("w2", "c3", "in", true);
        b.resistor("R5", "x", "gnd", 4700);
        b.capacitor("C2", "d1", "gnd", 47e-9);
        b.capacitor("C3", "d3", "gnd", 100e-9);
        b.switchPart("S3", "a", {"e1", "e2"}, 1);
        b.resistor("R8", "e1", "gnd", 2200);
        b.switchPart("S4", "z", {"f1", "f2"}, 2);
        b.resistor("R9", "f1", "gnd", 1000);
        schematic = b.schematic();
        const char* labels[] = {"Charge", "Fixe", "Morte"};
        for (int i = 0; i < 3; ++i) {
            schematic.controls[static_cast<std::size_t>(i)].label = labels[i];
            schematic.controls[static_cast<std::size_t>(i)].section = "Sortie";
        }
    }
};

TEST(SwitchTable, PositionsThePartsTheyReach) {
    const SwitchBench bench;
    vntl::Setup setup = defaultSetup(bench.schematic);
    const auto rows = buildSwitchTable(bench.schematic, setup, ",");

    ASSERT_EQ(rows.size(), 2u);  // the dead switch has no row
    EXPECT_EQ(rows[0].slot, 0);
    EXPECT_EQ(rows[0].label, "Charge");
    EXPECT_EQ(rows[0].section, "Sortie");
    EXPECT_EQ(rows[0].switchReferences, "S1, S2");
    EXPECT_FALSE(rows[0].allFixed);
    ASSERT_EQ(rows[0].positions.size(), 3u);
    const SwitchPositionRow expected[] = {
        {1, 1, "R3 10" + nbsp + "kΩ, C2 47" + nbsp + "nF", 0.0, ""},
        {2, 2, "", 0.0, ""},  // the off position: a setting of its own, bringing nothing in
        {3, 3, "R5 4,7" + nbsp + "kΩ, C3 100" + nbsp + "nF", 0.0, ""},
    };
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(rows[0].positions[i].ordinal, expected[i].ordinal);
        EXPECT_EQ(rows[0].positions[i].position, expected[i].position);
        EXPECT_EQ(rows[0].positions[i].parts, expected[i].parts);
        EXPECT_EQ(rows[0].positions[i].frequency, 0.0);  // no frequency definition
        EXPECT_EQ(rows[0].positions[i].refusal, "");
    }

    // A contact leading nowhere is an off as much as a missing one: a
    // setting of its own. Before, S3 was said fitted for good on R8.
    EXPECT_EQ(rows[1].switchReferences, "S3");
    EXPECT_FALSE(rows[1].allFixed);
    ASSERT_EQ(rows[1].positions.size(), 2u);
    EXPECT_EQ(rows[1].positions[0].parts, "R8 2,2" + nbsp + "kΩ");
    EXPECT_EQ(rows[1].positions[1].parts, "");

    // With its off disabled, S3 has a single usable position.
    vntl::Setup fixedSetup = setup;
    fixedSetup.disabled[1] = {false, true};
    const auto fixed = buildSwitchTable(bench.schematic, fixedSetup, ",");
    ASSERT_EQ(fixed.size(), 2u);
    EXPECT_TRUE(fixed[1].allFixed);
    ASSERT_EQ(fixed[1].positions.size(), 1u);
    EXPECT_EQ(fixed[1].positions[0].parts, "R8 2,2" + nbsp + "kΩ");

    // Once the wire to the input is closed, position 3 joins the common to
    // the input, where R5 hangs anyway: on S1 it brings nothing in (R1,
    // whose end it shorts, was named before). The Setup's values are the ones named.
    setup.openWires.assign(bench.schematic.wires.size(), false);
    setup.values.assign(bench.schematic.components.size(), 0.0);
    for (std::size_t i = 0; i < bench.schematic.components.size(); ++i)
        setup.values[i] = bench.schematic.components[i].value;
    setup.values[4] = 12e3;
    const auto closed = buildSwitchTable(bench.schematic, setup, ",");
    ASSERT_EQ(closed.size(), 2u);
    EXPECT_EQ(closed[0].positions[0].parts, "R3 12" + nbsp + "kΩ, C2 47" + nbsp + "nF");
    EXPECT_EQ(closed[0].positions[2].parts, "C3 100" + nbsp + "nF");
}

// A position names every part it brings in, nothing for a bare wire, and the
// parts of a setting the simulation refuses, with the reason.
TEST(SwitchTable, APositionNamesWhatItBringsIn) {
    struct Case {
        const char* what;
        std::function<void(test::CircuitBuilder&)> contacts;  // the switch's wiring from the common "a"
        std::vector<std::string> parts;                       // per position
        std::string refusal;                                  // of position 2
    };
    const Case cases[] = {
        {"R2 and C2 in parallel",
         [](auto& b) {
             b.switchPart("S1", "a", {"c1", "c2"}, 0);
             b.resistor("R2", "c1", "gnd", 1000);
             b.capacitor("C2", "c1", "gnd", 1e-8);
             b.resistor("R3", "c2", "gnd", 2200);
         },
         {"R2 1" + nbsp + "kΩ, C2 10" + nbsp + "nF", "R3 2,2" + nbsp + "kΩ"},
         ""},
        {"a chain and a bare wire to ground",
         [](auto& b) {
             b.switchPart("S1", "a", {"c1", "c2"}, 0);
             b.resistor("R2", "c1", "x", 1000);
             b.capacitor("C2", "x", "gnd", 1e-8);
             b.wire("w", "c2", "gnd");
         },
         {"R2 1" + nbsp + "kΩ, C2 10" + nbsp + "nF", ""},
         ""},
        {"an on/off jumper whose on closes a loop of capacitors",
         [](auto& b) {
             b.capacitor("C1", "a", "gnd", 1e-8);
             b.switchPart("J1", "a", {"", "c2"}, 0);
             b.capacitor("C2", "c2", "gnd", 1e-8);
         },
         {"", "C2 10" + nbsp + "nF"},
         "Le composant C2 ferme une boucle formée seulement de condensateurs et de la source : ce cas n'est pas "
         "simulé."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        test::CircuitBuilder b;
        b.resistor("R1", "in", "a", 1000);
        b.resistor("RL", "a", "out", 1000);
        c.contacts(b);
        const Schematic& schematic = b.schematic();
        const vntl::Setup setup = defaultSetup(schematic);
        const auto rows = buildSwitchTable(schematic, setup, ",");
        ASSERT_EQ(rows.size(), 1u);
        EXPECT_FALSE(rows[0].allFixed);
        ASSERT_EQ(rows[0].positions.size(), c.parts.size());
        for (std::size_t p = 0; p < c.parts.size(); ++p) EXPECT_EQ(rows[0].positions[p].parts, c.parts[p]) << p;
        EXPECT_EQ(rows[0].positions[0].refusal, "");
        EXPECT_EQ(rows[0].positions[1].refusal, c.refusal);

        // Every part any position brings in is bought.
        std::set<std::string> listed;
        for (const auto& row : buildPartsList(schematic, setup, SeriesChoice{}, {}, ","))
            for (const int i : row.components) listed.insert(schematic.components[static_cast<std::size_t>(i)].ref);
        for (const auto& part : schematic.components)
            if (part.kind != ComponentKind::Switch) {
                EXPECT_EQ(listed.count(part.ref), 1u) << part.ref;
            }
    }
}

// Every built-in schematic against its own tables: each switch control with a
// switch in service has a row naming its switch components, its positions in
// rising order numbered from 1, and parts that are listed in the parts list.
TEST(SwitchTable, BuiltinSchematics) {
    for (const auto& loaded : loadBuiltinSchematics()) {
        const Schematic& schematic = loaded.schematic;
        SCOPED_TRACE(schematic.id);
        const vntl::Setup setup = defaultSetup(schematic);
        std::set<std::string> listedParts;
        for (const auto& row : buildPartsList(schematic, setup, SeriesChoice{}, {}, ","))
            for (const int c : row.components) listedParts.insert(schematic.components[c].ref);

        for (const auto& row : buildSwitchTable(schematic, setup, ",")) {
            const int control = schematic.controlForSwitchSlot(row.slot);
            ASSERT_GE(control, 0);
            const Control& c = schematic.controls[static_cast<std::size_t>(control)];
            EXPECT_EQ(row.label, c.label);
            EXPECT_EQ(row.section, c.section);
            std::string references;
            for (const int e : c.elements) references += (references.empty() ? "" : ", ") + schematic.components[e].ref;
            EXPECT_EQ(row.switchReferences, references);
            int previous = 0;
            for (std::size_t i = 0; i < row.positions.size(); ++i) {
                const auto& position = row.positions[i];
                EXPECT_EQ(position.ordinal, static_cast<int>(i) + 1);
                EXPECT_GT(position.position, previous);
                EXPECT_LE(position.position, c.positionCount);
                previous = position.position;
                const std::string named = position.parts.substr(0, position.parts.find(' '));
                EXPECT_TRUE(position.parts.empty() || listedParts.count(named)) << position.parts;
            }
        }
    }
}

// The kit's four frequency switches each select one capacitor per position,
// largest first, so every position has a frequency and they rise.
TEST(SwitchTable, KitFrequenciesRiseWithEveryPosition) {
    const Schematic kit = test::equaliserKit();
    const auto rows = buildSwitchTable(kit, defaultSetup(kit), ",");
    const std::pair<const char*, const char*> expected[] = {
        {"J6",
         "C19 1"
         "\xC2\xA0"
         "µF"},
        {"J5",
         "C13 150"
         "\xC2\xA0"
         "nF"},
        {"J3",
         "C1 1"
         "\xC2\xA0"
         "µF"},
        {"J4",
         "C7 100"
         "\xC2\xA0"
         "nF"},
    };
    ASSERT_EQ(rows.size(), std::size(expected));
    for (std::size_t r = 0; r < rows.size(); ++r) {
        SCOPED_TRACE(rows[r].switchReferences);
        EXPECT_EQ(rows[r].switchReferences, expected[r].first);
        ASSERT_EQ(rows[r].positions.size(), 6u);
        EXPECT_EQ(rows[r].positions[0].parts, expected[r].second);
        double previous = 0;
        for (const auto& position : rows[r].positions) {
            EXPECT_GT(position.frequency, previous * 1.1) << position.position;
            previous = position.frequency;
        }
    }
}

}  // namespace
}  // namespace vntl
