/*
 * Checks the index lookups of a Schematic built by hand in each test. Two helpers make knob and
 * switch controls, and the tests compare the indices returned for slots, links, identifiers and
 * section groups. A lookup that finds nothing gives -1, while grouping by section still yields one
 * empty list when there are no sections.
 */
#include "engine/model/schematic.h"

#include <gtest/gtest.h>

namespace vntl {
namespace {

Control knob(int slot, std::string section, int order) {
    Control c;
    c.parameter = "knob" + std::to_string(slot + 1);
    c.slot = slot;
    c.section = std::move(section);
    c.order = order;
    return c;
}

Control switchControl(int slot, std::string section, int order) {
    Control c = knob(slot, std::move(section), order);
    c.parameter = "switch" + std::to_string(slot + 1);
    c.isSwitch = true;
    return c;
}

TEST(SchematicLookups, NoControlsGiveOneEmptySection) {
    Schematic s;
    const auto groups = s.controlsBySection();
    ASSERT_EQ(groups.size(), 1u);
    EXPECT_TRUE(groups[0].empty());
}

TEST(SchematicLookups, SectionsAreStablySortedByOrder) {
    Schematic s;
    s.sections = {"Grave", "Aigu"};
    s.controls = {knob(0, "Aigu", 2), knob(1, "Grave", 5), knob(2, "Aigu", 2), knob(3, "Aigu", 1),
                  knob(4, "Inconnue", 0)};
    const auto groups = s.controlsBySection();
    ASSERT_EQ(groups.size(), 2u);
    // An unknown section falls into the first list.
    EXPECT_EQ(groups[0], (std::vector<int>{4, 1}));
    // Order 1 puts control 3 first; controls 0 and 2 tie at order 2 and keep their list order.
    EXPECT_EQ(groups[1], (std::vector<int>{3, 0, 2}));
}

TEST(SchematicLookups, SlotsKeepKnobsAndSwitchesApart) {
    Schematic s;
    s.controls = {switchControl(0, "", 0), knob(0, "", 0), switchControl(2, "", 0)};
    s.links = {SwitchLink{2, 0, true}};
    // The result is an index into controls, not a slot: knob slot 0 is at index 1, behind the
    // switch with the same slot number.
    EXPECT_EQ(s.controlForKnobSlot(0), 1);
    EXPECT_EQ(s.controlForSwitchSlot(0), 0);
    EXPECT_EQ(s.controlForSwitchSlot(1), -1);
    EXPECT_EQ(s.linkForSwitchSlot(2), 0);
    // Slot 0 is the second end of the link, so either end finds link index 0.
    EXPECT_EQ(s.linkForSwitchSlot(0), 0);
    EXPECT_EQ(s.linkForSwitchSlot(1), -1);
}

TEST(SchematicLookups, IdentifiersMatchByteForByte) {
    Schematic s;
    s.components.resize(2);
    s.components[0].id = "R1";
    s.components[1].id = "r1";
    s.wires.resize(1);
    s.wires[0].id = "w";
    EXPECT_EQ(s.componentIndex("r1"), 1);
    EXPECT_EQ(s.componentIndex(""), -1);
    EXPECT_EQ(s.wireIndex("W"), -1);
    EXPECT_EQ(s.wireIndex("w"), 0);
}

}  // namespace
}  // namespace vntl
