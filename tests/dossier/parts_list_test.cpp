#include "dossier/parts_list.h"

#include "dossier/dossier_text.h"
#include "engine/model/builtin_schematics.h"
#include "engine/simulation/live_elements.h"
#include "tests/engine/test_circuits.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>
#include <set>

namespace vntl {
namespace {

const std::string nbsp = "\xC2\xA0";

TEST(PartsList, ReferencesInNaturalOrder) {
    struct Case {
        const char* a;
        const char* b;
        bool before;
    };
    const Case cases[] = {
        {"R2", "R10", true},
        {"R10", "R2", false},
        {"R1", "R1", false},
        {"C1", "R1", true},
        {"R", "R1", true},
        {"R1", "R", false},
        {"R9", "VR1", true},
        {"R01", "R1", false},
        {"R1", "R01", false},  // the same number
        {"z1",
         "\xC3\xA9"
         "1",
         true},                                                     // bytes compare unsigned: 'z' before 'é'
        {"R99999999999999999999", "R100000000000000000000", true},  // beyond any integer type
    };
    for (const auto& c : cases) EXPECT_EQ(compareReferences(c.a, c.b), c.before) << c.a << " vs " << c.b;
}

// Parts of every kind, listed out of kind order, two values that print alike,
// a part off its series, a part no switch setting brings into service.
TEST(PartsList, RowsByKindAndValue) {
    test::CircuitBuilder b;
    b.capacitor("C1", "a", "gnd", 100e-9);
    b.resistor("R10", "in", "a", 4700);
    b.inductor("L1", "b", "gnd", 0.1, 35);
    b.resistor("R2", "a", "b", 4700);
    b.pot("P1", "b", "w", "gnd", 250e3, Taper::Lin, 0);
    b.resistor("R1", "b", "out", 4701);
    b.resistor("R3", "out", "gnd", 10e3);
    b.resistor("R4", "w", "out", 4800);
    b.capacitor("C2", "out", "gnd", 47e-9);
    b.resistor("R9", "loose", "end", 1000);
    const Schematic& schematic = b.schematic();
    vntl::Setup setup = defaultSetup(schematic);
    setup.tapers.assign(schematic.components.size(), Taper::Lin);
    setup.tapers[4] = Taper::Log10A;  // the Setup's law wins over the schematic's

    const auto rows = buildPartsList(schematic, setup, SeriesChoice{}, {{"dossier.dcr", "DC resistance %1"}}, ",");

    struct Expected {
        ComponentKind kind;
        std::string references, value, series;
        bool offSeries;
    };
    const Expected expected[] = {
        {ComponentKind::Resistor, "R1, R2, R10", "4,7" + nbsp + "kΩ", "E24", false},
        {ComponentKind::Resistor, "R4", "4,8" + nbsp + "kΩ", "hors série (E24)", true},
        {ComponentKind::Resistor, "R3", "10" + nbsp + "kΩ", "E24", false},
        {ComponentKind::Pot, "P1", "250" + nbsp + "kΩ log", "usuelle", false},
        {ComponentKind::Capacitor, "C2", "47" + nbsp + "nF", "E12", false},
        {ComponentKind::Capacitor, "C1", "100" + nbsp + "nF", "E12", false},
        {ComponentKind::Inductor, "L1", "100" + nbsp + "mH, DC resistance 35" + nbsp + "Ω", "libre", false},
    };
    ASSERT_EQ(rows.size(), std::size(expected));
    for (std::size_t i = 0; i < rows.size(); ++i) {
        SCOPED_TRACE(rows[i].references);
        EXPECT_EQ(rows[i].kind, expected[i].kind);
        EXPECT_EQ(rows[i].references, expected[i].references);
        EXPECT_EQ(rows[i].valueText, expected[i].value);
        EXPECT_EQ(rows[i].seriesText, expected[i].series);
        EXPECT_EQ(rows[i].offSeries, expected[i].offSeries);
    }
    EXPECT_EQ(rows[0].components, (std::vector<int>{5, 3, 1}));

    // Renumbered references are the ones listed, in their own natural order.
    setup.refs.assign(schematic.components.size(), "");
    setup.refs[1] = "R7";
    EXPECT_EQ(buildPartsList(schematic, setup, SeriesChoice{}, {}, ",")[0].references, "R1, R2, R7");
}

// A comparison "a < b × (1 − 1e-12)" is no ordering (1 and 1 + 0.6e-12 tie,
// 1 + 0.6e-12 and 1 + 1.2e-12 tie, 1 and 1 + 1.2e-12 do not), and sorting by
// it is undefined. Values within the tolerance of their run's smallest keep
// the given order; the rest go by value, whatever order they come in.
TEST(PartsList, SortIsWellDefinedForValuesWithinRounding) {
    const double values[] = {1 + 1.2e-12, 2.0, 1.0, 0.5, 1 + 0.6e-12};
    std::vector<int> order(std::size(values));
    std::iota(order.begin(), order.end(), 0);
    do {
        std::vector<PartsEntry> entries;
        for (const int i : order) entries.push_back({ComponentKind::Resistor, values[i], "", "", false, i});
        sortPartsEntries(entries);
        std::vector<int> sorted;
        for (const auto& e : entries) sorted.push_back(e.component);
        // 1 and 1 + 0.6e-12 as they came, then 1 + 1.2e-12 after them.
        const bool oneFirst = std::find(order.begin(), order.end(), 2) < std::find(order.begin(), order.end(), 4);
        const std::vector<int> expected = oneFirst ? std::vector<int>{3, 2, 4, 0, 1} : std::vector<int>{3, 4, 2, 0, 1};
        EXPECT_EQ(sorted, expected);
    } while (std::next_permutation(order.begin(), order.end()));
}

// Every built-in schematic against its own component table: each part that
// can be in service listed once, under its value as printed, references in
// natural order, kinds in order and values rising within a kind.
TEST(PartsList, BuiltinSchematicsListEveryPartInService) {
    for (const auto& loaded : loadBuiltinSchematics()) {
        ASSERT_TRUE(loaded.ok) << loaded.message;
        const Schematic& schematic = loaded.schematic;
        SCOPED_TRACE(schematic.id);
        const vntl::Setup setup = defaultSetup(schematic);
        const auto rows = buildPartsList(schematic, setup, SeriesChoice{}, {}, ",");

        const LiveElements live = liveElements(schematic, setup);
        std::multiset<int> expected, listed;
        for (std::size_t i = 0; i < schematic.components.size(); ++i)
            if (schematic.components[i].kind != ComponentKind::Switch && live.components[i])
                expected.insert(static_cast<int>(i));
        const int kindOrder[] = {0, 2, 3, 1};  // resistor, pot, capacitor, inductor by ComponentKind value
        double previousValue = 0;
        int previousKind = -1;
        for (const auto& row : rows) {
            std::string references;
            for (const int c : row.components) {
                listed.insert(c);
                const Component& part = schematic.components[static_cast<std::size_t>(c)];
                EXPECT_EQ(part.kind, row.kind);
                EXPECT_EQ(row.valueText.rfind(dossierValueText(part.kind, part.value, ","), 0), 0u) << row.valueText;
                references += (references.empty() ? "" : ", ") + part.ref;
            }
            EXPECT_EQ(row.references, references);
            EXPECT_TRUE(std::is_sorted(row.components.begin(), row.components.end(), [&](int a, int b) {
                return compareReferences(schematic.components[a].ref, schematic.components[b].ref);
            })) << row.references;
            const int kind = kindOrder[static_cast<int>(row.kind)];
            const double value = schematic.components[static_cast<std::size_t>(row.components.front())].value;
            EXPECT_GE(kind, previousKind);
            if (kind == previousKind) {
                EXPECT_GT(value, previousValue) << row.references;
            }
            previousKind = kind;
            previousValue = value;
        }
        EXPECT_EQ(listed, expected);
    }
}

TEST(PartsList, KitRows) {
    const Schematic kit = test::equaliserKit();
    const auto rows = buildPartsList(kit, defaultSetup(kit), SeriesChoice{}, {}, ",");
    const std::pair<const char*, std::string> expected[] = {
        {"R1, R2", "1" + nbsp + "kΩ"},
        {"R4", "2,2" + nbsp + "kΩ"},
        {"R3", "6,8" + nbsp + "kΩ"},
        {"P1, P2, P5", "1" + nbsp + "kΩ lin"},
        {"P3", "50" + nbsp + "kΩ log"},
        {"P4", "100" + nbsp + "kΩ log"},
        {"C12", "15" + nbsp + "nF"},
        {"C6, C11, C18", "22" + nbsp + "nF"},
        {"C10, C17", "33" + nbsp + "nF"},
        {"C5, C9, C16", "47" + nbsp + "nF"},
        {"C8, C15", "68" + nbsp + "nF"},
        {"C4, C7, C14", "100" + nbsp + "nF"},
        {"C13, C24", "150" + nbsp + "nF"},
        {"C3, C23", "220" + nbsp + "nF"},
        {"C22", "330" + nbsp + "nF"},
        {"C2, C21", "470" + nbsp + "nF"},
        {"C20", "680" + nbsp + "nF"},
        {"C1, C19", "1" + nbsp + "µF"},
        {"L1", "100" + nbsp + "mH, résistance interne 235" + nbsp + "Ω"},
    };
    ASSERT_EQ(rows.size(), std::size(expected));
    for (std::size_t i = 0; i < rows.size(); ++i) {
        EXPECT_EQ(rows[i].references, expected[i].first);
        EXPECT_EQ(rows[i].valueText, expected[i].second);
        EXPECT_FALSE(rows[i].offSeries) << rows[i].references;
    }
}

}  // namespace
}  // namespace vntl
