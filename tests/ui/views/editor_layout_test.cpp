/*
 * Checks how a schematic's controls are grouped into sections and how sections, text widths and a
 * window size become rectangles; nothing is painted here. The grouping tests start from a
 * hand-built schematic and setup, while the layout tests fill a LayoutInput with sections made by
 * the small builders below, so a fault in the grouping cannot upset them. Expected rectangles are
 * plain numbers or formulas written out again in the test, so a changed margin in the layout has
 * to be changed here too. The last test feeds a finished layout into the calculation of the
 * window's minimum size.
 */
#include "ui/views/EditorLayout.h"

#include "tests/ui/ui_test_support.h"
#include "ui/look/Fonts.h"

#include <cmath>
#include <optional>
#include <string>
#include <vector>

namespace {

using Rect = juce::Rectangle<float>;

::testing::AssertionResult near(const Rect& actual, const Rect& expected) {
    // Widths that come from a 65 % share, such as 65.8, have no exact float value, so position and
    // size are compared within a thousandth of a pixel.
    const auto close = [](float a, float b) { return std::abs(a - b) < 1e-3f; };
    if (close(actual.getX(), expected.getX()) && close(actual.getY(), expected.getY()) &&
        close(actual.getWidth(), expected.getWidth()) && close(actual.getHeight(), expected.getHeight()))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << actual.toString() << ", expected " << expected.toString();
}

// The control's number doubles as its slot. A knob has no positions, and -1 stands for no link.
SectionControl knob(int control) {
    return {control, false, control, {}, -1};
}

// A switch showing positions 1..n.
SectionControl switchOf(int control, int n, int link = -1) {
    // The link is given by hand, because the layout tests do not go through buildSectionList,
    // which would otherwise set it.
    SectionControl c{control, true, control, {}, link};
    for (int p = 1; p <= n; ++p) c.positions.push_back(p);
    return c;
}

// --- buildSectionList ----------------------------------------------------------------

// Two named sections and a third control whose section has no name: controls
// out of order, a linked pair of switches, a knob between two switches that
// share another link.
vntl::Schematic sectionedSchematic() {
    vntl::Schematic s;
    s.sections = {"Grave", "Aigu"};
    // Controls are appended in the order of the calls, so the number beside each call is the index
    // that SectionControl::control reports later.
    auto control = [&](const char* section, bool isSwitch, int slot, int order, int positions) {
        vntl::Control c;
        c.section = section;
        c.isSwitch = isSwitch;
        c.slot = slot;
        c.order = order;
        c.positionCount = positions;
        s.controls.push_back(c);
    };
    control("Grave", true, 1, 3, 6);   // 0
    control("Grave", false, 0, 1, 0);  // 1
    control("Grave", true, 0, 2, 6);   // 2: leads the link with slot 1
    control("Aigu", true, 2, 1, 4);    // 3
    control("Aigu", false, 1, 2, 0);   // 4: a knob between the two switches of link 1
    control("Aigu", true, 3, 3, 5);    // 5
    control("", false, 2, 1, 0);       // 6: no such section, so it joins the first
    // The pairs name switch slots, not control indices: slots 0 and 1 belong to controls 2 and 0,
    // slots 2 and 3 to controls 3 and 5.
    s.links = {{0, 1, true}, {2, 3, true}};
    return s;
}

// Runs the same schematic with its first link on and off. Grouping, order and link must come out
// the same both times; only the positions shown may differ.
TEST(BuildSectionList, GroupsControlsWithTheirShownPositionsAndLinks) {
    const auto schematic = sectionedSchematic();
    struct Case {
        const char* name;
        bool linked;
        std::vector<bool> leaderDisabled, followerDisabled;
        std::vector<int> leaderShown, followerShown;
    };
    // The sets flag disabled positions, the first entry standing for position 1. Linked, the
    // leader's {no, yes, no, yes} hides 2 and 4, and 5 and 6 have no entry, which leaves 1, 3, 5,
    // 6 for both switches; the follower's own set, which would hide 1, is ignored. Unlinked, the
    // leader loses only 2, and the follower loses 1 and 6 by its own set.
    const Case cases[] = {
        // A linked follower shows what its leader leaves enabled; a set
        // shorter than the positions leaves the rest enabled.
        {"linked", true, {false, true, false, true}, {true}, {1, 3, 5, 6}, {1, 3, 5, 6}},
        {"unlinked", false, {false, true}, {true, false, false, false, false, true}, {1, 3, 4, 5, 6}, {2, 3, 4, 5}},
    };
    for (const auto& c : cases) {
        auto setup = vntl::defaultSetup(schematic);
        // The second link stays on in both cases, so the missing link in the second section can
        // only come from the knob between its switches, not from a link that is off.
        setup.linkStates = {c.linked, true};
        // The disabled sets are indexed by switch slot: 0 is the leader (control 2), 1 the
        // follower (control 0).
        setup.disabled[0] = c.leaderDisabled;
        setup.disabled[1] = c.followerDisabled;
        const auto sections = buildSectionList(schematic, setup);
        ASSERT_EQ(sections.size(), 2u) << c.name;
        EXPECT_EQ(sections[0].name, "Grave");
        EXPECT_EQ(sections[1].name, "Aigu");

        std::vector<int> order;
        for (const auto& control : sections[0].controls) order.push_back(control.control);
        // The order values are 1 for controls 1 and 6, 2 for control 2 and 3 for control 0.
        // Controls 1 and 6 tie, and the sort must keep them in schematic order.
        EXPECT_EQ(order, (std::vector<int>{1, 6, 2, 0})) << "by order, stable";

        // Indices 2 and 3 rely on the order checked just above: they are controls 2 and 0, the two
        // linked switches, now next to each other.
        const auto& leader = sections[0].controls[2];
        const auto& follower = sections[0].controls[3];
        EXPECT_TRUE(leader.isSwitch);
        EXPECT_EQ(leader.slot, 0);
        EXPECT_EQ(leader.positions, c.leaderShown) << c.name;
        EXPECT_EQ(follower.positions, c.followerShown) << c.name;
        // The link is a property of the pair, on or off.
        EXPECT_EQ(leader.link, 0) << c.name;
        // Only the first switch of a neighbouring pair carries the link's index; the second has
        // -1, so a pair is not counted twice.
        EXPECT_EQ(follower.link, -1);
        EXPECT_TRUE(sections[0].controls[0].positions.empty());

        // Switches of one link with a knob between are no neighbours.
        for (const auto& control : sections[1].controls) EXPECT_EQ(control.link, -1);
        // Nothing is disabled for this switch, so its position count of 4 gives 1 to 4.
        EXPECT_EQ(sections[1].controls[0].positions, (std::vector<int>{1, 2, 3, 4}));
    }
}

// A control must not vanish because the schematic names no sections: it lands in a single section
// with an empty name, which is also what a control with an unknown section relies on when it joins
// the first one.
TEST(BuildSectionList, SchematicWithoutSectionsGivesOneUnnamedSection) {
    vntl::Schematic schematic;
    vntl::Control c;
    c.slot = 0;
    schematic.controls = {c};
    const auto sections = buildSectionList(schematic, vntl::defaultSetup(schematic));
    ASSERT_EQ(sections.size(), 1u);
    EXPECT_TRUE(sections[0].name.isEmpty());
    ASSERT_EQ(sections[0].controls.size(), 1u);
    EXPECT_FALSE(sections[0].controls[0].isSwitch);
}

// --- computeEditorLayout: top bar ---------------------------------------------------

class EditorLayoutTest : public UiTest {};

// Pins the whole bar in plain numbers. Of the 28 spare pixels, 18.2 widen the gain track from 62
// to 80.2 and the other 9.8 widen the meters from 56 to 65.8. The items are chained from the right
// edge, each placed against its right neighbour, so a wrong width shows up in every item to its
// left as far as the schematic's name.
TEST_F(EditorLayoutTest, TopBarAtTheDefaultWidths) {
    LayoutInput in;  // 1280 wide, the default text widths
    const auto l = computeEditorLayout(in);
    // Spare width G = 1280 - 812 - 84 - 28 - 60 - 268 = 28: 65 % to the track.
    EXPECT_FALSE(l.compact);
    EXPECT_TRUE(near(l.bar, {0, 0, 1280, 52}));
    EXPECT_TRUE(near(l.menuButton, {1240, 12, 24, 28}));
    EXPECT_TRUE(near(l.clip, {1220, 20, 12, 12}));
    EXPECT_TRUE(near(l.meters, {1148.2f, 16, 65.8f, 18}));
    EXPECT_TRUE(near(l.memories, {1072.2f, 12, 60, 28}));
    EXPECT_TRUE(near(l.compensate, {976.2f, 12, 84, 28}));
    EXPECT_TRUE(near(l.gainValue, {888.2f, 12, 76, 28}));
    EXPECT_TRUE(near(l.gainTrack, {804, 16, 80.2f, 20}));
    EXPECT_TRUE(near(l.gainLabel, {770, 12, 30, 28}));
    EXPECT_TRUE(near(l.sourceLoad, {570, 12, 188, 28}));
    EXPECT_TRUE(near(l.storedToggle, {468, 12, 86, 28}));
    EXPECT_TRUE(near(l.logo, {12, 10, 32, 32}));
    EXPECT_TRUE(near(l.titleLine, {56, 8, 192, 20}));
    EXPECT_TRUE(near(l.makerLine, {56, 28, 192, 14}));
    EXPECT_TRUE(near(l.schematicName, {268, 12, 160, 28}));
}

TEST_F(EditorLayoutTest, CompactBelow1200WithMeasuredTexts) {
    // The widths the editor measures, in both built-in languages.
    for (const char* language : {"fr", "en"}) {
        // Changes the process-wide language, which is why these tests use the UiTest fixture: its
        // TearDown puts back "fr" even when an assertion fails.
        TextCatalog::instance().setLanguage(language);
        const auto& catalog = TextCatalog::instance();
        LayoutInput in;
        in.titleWidth = textWidth(catalog.text("app.title"), makeUiFont(15, true, 3));
        in.compensateWidth = textWidth(catalog.text("top.compensate"), makeUiFont(12, false, 0));
        in.gainLabelWidth = textWidth(catalog.text("top.gain"), makeUiFont(10, false, 1.5f));
        in.storedToggleWidth = textWidth(catalog.text("top.stored"), makeUiFont(12, false, 0));
        // The four sizes that depend on the language, worked out as the layout must do it: widths
        // are rounded up to whole pixels, then padded, and short texts fall back to a minimum. The
        // title pushes the schematic's name to the right once it is wider than 142 pixels, since
        // 142 + 78 = 220.
        const float compensate = std::max(std::ceil(in.compensateWidth) + 24.0f, 84.0f);
        const float label = std::max(std::ceil(in.gainLabelWidth), 28.0f) + 2.0f;
        const float toggle = std::ceil(in.storedToggleWidth) + 26.0f;
        const float nameLeft = std::max(std::max(10.0f, in.titleWidth) + 78.0f, 220.0f);

        struct Case {
            float width;
            bool compact;
        };
        // 1199 and 1200 sit on either side of the switch to the compact bar; 1600 is wide enough
        // for the upper limits on the track and the meters to matter.
        for (const auto& c : {Case{1199, true}, Case{1200, false}, Case{1600, false}}) {
            in.width = c.width;
            const auto l = computeEditorLayout(in);
            const float w = c.width;
            EXPECT_EQ(l.compact, c.compact) << language << " " << w;
            EXPECT_FLOAT_EQ(l.compensate.getWidth(), compensate);
            EXPECT_FLOAT_EQ(l.gainLabel.getWidth(), label);
            EXPECT_FLOAT_EQ(l.storedToggle.getWidth(), toggle);
            EXPECT_FLOAT_EQ(l.storedToggle.getRight(), l.sourceLoad.getX() - 16.0f);
            EXPECT_FLOAT_EQ(l.schematicName.getX(), nameLeft);
            // When the left and right halves of the bar meet, the name shrinks to zero width
            // instead of turning negative.
            EXPECT_FLOAT_EQ(l.schematicName.getRight(), std::max(l.storedToggle.getX() - 40.0f, nameLeft));
            EXPECT_FLOAT_EQ(l.titleLine.getWidth(), std::max(10.0f, in.titleWidth) + 2.0f);
            EXPECT_FLOAT_EQ(l.compensate.getRight(), l.memories.getX() - 12.0f);
            if (c.compact) {
                // The compact bar has no spare width to share out: the track goes, the meters keep
                // a fixed 40 pixels, and the gain value grows from 76 to 84.
                EXPECT_TRUE(l.gainTrack.isEmpty());
                EXPECT_TRUE(near(l.meters, {w - 106, 16, 40, 18}));
                EXPECT_FLOAT_EQ(l.gainValue.getWidth(), 84.0f);
                EXPECT_FLOAT_EQ(l.gainValue.getRight(), l.compensate.getX() - 12.0f);
                EXPECT_FLOAT_EQ(l.gainLabel.getRight(), l.gainValue.getX() - 8.0f);
                EXPECT_TRUE(near(l.sourceLoad, {l.gainLabel.getX() - 136, 12, 120, 28}));
            } else {
                // With the default text widths, a 1600-pixel window would have 1600 - 812 - 84 -
                // 28 - 60 - 268 = 348 to spare. The track's 65 % is 226.2, held at 186; the meters
                // are offered the remaining 162 and take 112. At 1200 the same sum is -52, so both
                // stay at their base widths.
                const float spare =
                    std::max(0.0f, w - 812 - compensate - (label - 2) - std::ceil(in.storedToggleWidth) - nameLeft);
                const float track = std::min(186.0f, 0.65f * spare);
                EXPECT_NEAR(l.gainTrack.getWidth(), track + 62.0f, 1e-3f) << language << " " << w;
                EXPECT_NEAR(l.meters.getWidth(), std::min(112.0f, spare - track) + 56.0f, 1e-3f);
                EXPECT_FLOAT_EQ(l.gainValue.getWidth(), 76.0f);
                EXPECT_NEAR(l.gainTrack.getRight(), l.gainValue.getX() - 4.0f, 1e-3f);
                EXPECT_NEAR(l.gainLabel.getRight(), l.gainTrack.getX() - 4.0f, 1e-3f);
                EXPECT_NEAR(l.sourceLoad.getRight(), l.gainLabel.getX() - 12.0f, 1e-3f);
                EXPECT_FLOAT_EQ(l.sourceLoad.getWidth(), 188.0f);
            }
        }
    }
}

// A window far below the minimum must still give rectangles that can be painted, with one panel
// and with both plus the splitter.
TEST_F(EditorLayoutTest, NoNegativeSizesInATinyWindow) {
    LayoutInput in;
    in.width = 300;
    in.height = 100;
    in.sections = {{"S", {knob(0)}}};
    for (const bool both : {false, true}) {
        in.showSchematic = both;
        const auto l = computeEditorLayout(in);
        for (const auto& r : {l.schematicName, l.response, l.splitter, l.schematic})
            EXPECT_TRUE(r.getWidth() >= 0.0f && r.getHeight() >= 0.0f) << r.toString();
        // The panels would start at 322, so 100 - 52 - 322 is negative and must be held at zero.
        // The minimum width is still 1024, since one knob's section needs far less.
        EXPECT_EQ(l.freeHeight, 0.0f);
        EXPECT_EQ(l.minWidth, 1024.0f);
    }
}

// --- computeEditorLayout: sections --------------------------------------------------

TEST_F(EditorLayoutTest, SectionWidthsHeightsAndLinks) {
    // A section is 32 pixels of margin plus 104 for each knob and 72 for each column of switch
    // positions; past 8 positions a switch takes two columns. The tallest content sets one height
    // for all sections: 96 + 25 per row, but at least the 246 of a knob, and 24 more with a link.
    // So 8 rows give 296, 5 rows would give 221 and stay at 246, and 7 rows with a link give 295.
    struct Case {
        const char* name;
        std::vector<SectionInfo> sections;
        std::vector<float> widths;
        float sectionHeight;
    };
    const Case cases[] = {
        {"knobs only", {{"A", {knob(0), knob(1)}}}, {240}, 246},  // 150 + 70 + 6 + 20
        {"8 positions: one column of 8 rows", {{"A", {switchOf(0, 8)}}}, {104}, 296},
        {"9 positions: two columns of 5 rows", {{"A", {switchOf(0, 9)}}}, {176}, 246},
        {"12 positions: 6 rows", {{"A", {switchOf(0, 12)}}, {"B", {knob(1)}}}, {176, 136}, 246},
        {"a link anywhere adds 24", {{"A", {knob(0)}}, {"B", {switchOf(1, 3, 0), switchOf(2, 7)}}}, {136, 176}, 295},
    };
    for (const auto& c : cases) {
        LayoutInput in;
        in.sections = c.sections;
        const auto l = computeEditorLayout(in);
        EXPECT_FLOAT_EQ(l.sectionHeight, c.sectionHeight) << c.name;
        ASSERT_EQ(l.sections.size(), c.widths.size()) << c.name;
        float sum = 12.0f * static_cast<float>(c.widths.size() - 1);
        for (const float w : c.widths) sum += w;
        // The row of sections, with gaps of 12, is centred and rounded down to a whole pixel: two
        // knobs, 240 wide, start at 520.
        float x = std::floor((1280.0f - sum) / 2.0f);
        for (size_t i = 0; i < c.widths.size(); ++i) {
            const auto& s = l.sections[i];
            EXPECT_TRUE(near(s.area, {x, 64, c.widths[i], c.sectionHeight})) << c.name << " section " << i;
            // The items fill the section from margin to margin without gaps, so the running x must
            // end exactly 16 pixels before the right edge.
            float itemX = x + 16.0f;
            for (const auto& item : s.items) {
                EXPECT_FLOAT_EQ(item.getX(), itemX) << c.name;
                EXPECT_FLOAT_EQ(item.getHeight(), c.sectionHeight);
                itemX += item.getWidth();
            }
            EXPECT_FLOAT_EQ(itemX, s.area.getRight() - 16.0f) << c.name;
            x += c.widths[i] + 12.0f;
        }
        EXPECT_FLOAT_EQ(l.panelsTop, 64.0f + c.sectionHeight + 12.0f);
    }

    // The link button between the two columns, under the longer one (7 rows).
    LayoutInput in;
    // Only the first switch carries the link, as buildSectionList would leave it. Both items are
    // 72 wide, so the button's centre falls on the seam between them.
    in.sections = {{"B", {switchOf(1, 3, 0), switchOf(2, 7)}}};
    const auto l = computeEditorLayout(in);
    const auto& s = l.sections[0];
    ASSERT_EQ(s.links.size(), 1u);
    const float first = s.items[0].getX(), second = s.items[1].getX();
    EXPECT_TRUE(near(s.links[0], {(second + 66 + first + 6) / 2 - 26, 25 * 7 + 142, 52, 18}));
    EXPECT_FLOAT_EQ(s.links[0].getCentreX(), (first + 6 + second + 66) / 2);
}

// The panel takes 20 to 240 and a gap of 12, so sections never start left of 252. In the first
// case 1280 - 20 - 252 - 240 = 768 is left over, and half of it moves the section to 636. In the
// second, 252 + 864 runs past a 1000-pixel window: the section stays at 252 and the minimum width
// rises to 1136.
TEST_F(EditorLayoutTest, SnapshotsPanelComesBeforeTheSections) {
    struct Case {
        float width;
        std::vector<SectionInfo> sections;
        float sectionsLeft;
        float minWidth;
    };
    // sum = sections + 12 between + 220 + 12; sections start 252 + the
    // room left beyond the panel, halved.
    const Case cases[] = {
        {1280, {{"A", {knob(0), knob(1)}}}, std::floor((1280 - 20 - 252 - 240) / 2.0f + 252), 1024},
        {1000,
         {{"A", {knob(0), knob(1), knob(2), knob(3), knob(4), knob(5), knob(6), knob(7)}}},
         252,
         std::ceil(864 + 232 + 40.0f)},  // wider than the window: right of the panel, and a larger minimum
    };
    for (const auto& c : cases) {
        LayoutInput in;
        in.width = c.width;
        in.sections = c.sections;
        in.showStored = true;
        const auto l = computeEditorLayout(in);
        EXPECT_TRUE(near(l.storedPanel, {20, 64, 220, l.sectionHeight}));
        ASSERT_EQ(l.sections.size(), 1u);
        EXPECT_FLOAT_EQ(l.sections[0].area.getX(), c.sectionsLeft) << c.width;
        EXPECT_FLOAT_EQ(l.minWidth, c.minWidth) << c.width;

        in.showStored = false;
        EXPECT_TRUE(computeEditorLayout(in).storedPanel.isEmpty());
    }
}

// --- computeEditorLayout: panels and minimum size ------------------------------------

TEST_F(EditorLayoutTest, PanelsShareTheFreeHeight) {
    const SectionInfo knobs{"A", {knob(0)}};  // section height 246, panels from 322
    struct Case {
        const char* name;
        bool controls, response, schematic;
        float height;
        float share;
        float responseHeight, schematicHeight;  // 0 when not shown
        float minHeight;
    };
    const Case cases[] = {
        // 400 free for both: a = 388; 0.95 would give 368.6, but each keeps 160.
        {"both, clamped", true, true, true, 774, 0.95f, 160, 228, 116 + 246 + 12 + 332},
        {"both, share", true, true, true, 774, 0.45f, 213.4f, 174.6f, 706},
        {"both, share limits", true, true, true, 774, 0.01f, 228, 160, 706},
        // Below 320 the 160 minimum cannot hold: the share counts, each
        // keeping the 100 of the fitting size while 200 are there.
        {"both, small", true, true, true, 674, 0.5f, 144, 144, 706},
        {"both, squeezed", true, true, true, 636, 0.95f, 100, 150, 706},
        {"both, squeezed, share limits", true, true, true, 636, 0.05f, 150, 100, 706},
        {"both, below the fitting size", true, true, true, 536, 0.7f, 45, 105, 706},
        {"response only", true, true, false, 774, 0.45f, 400, 0, 116 + 246 + 12 + 200},
        {"schematic only", true, false, true, 774, 0.45f, 0, 400, 116 + 246 + 12 + 160},
        {"no panel", true, false, false, 774, 0.45f, 0, 0, 116 + 246},
        {"no controls", false, true, true, 800, 0.5f, 336, 336, 116 + 332},
    };
    for (const auto& c : cases) {
        LayoutInput in;
        in.sections = {knobs};
        in.height = c.height;
        in.showControls = c.controls;
        in.showResponse = c.response;
        in.showSchematic = c.schematic;
        in.schematicShare = c.share;
        const auto l = computeEditorLayout(in);
        const float top = c.controls ? 322.0f : 64.0f;
        EXPECT_FLOAT_EQ(l.panelsTop, top) << c.name;
        EXPECT_EQ(l.sections.empty(), !c.controls) << c.name;
        // The free height is the room below the sections down to 12 pixels above the view bar. It
        // does not depend on which panels are shown, so it is 400 even with no panel.
        EXPECT_FLOAT_EQ(l.freeHeight, c.height - 52 - top) << c.name;
        EXPECT_TRUE(near(l.viewBar, {0, c.height - 40, 1280, 40})) << c.name;
        EXPECT_FLOAT_EQ(l.minHeight, c.minHeight) << c.name;
        const float splitterTop = top + c.responseHeight;
        const Rect response = c.response ? Rect{20, top, 1240, c.responseHeight} : Rect{};
        const Rect splitter = c.response && c.schematic ? Rect{20, splitterTop, 1240, 12} : Rect{};
        // Without the response there is no splitter either, and the schematic moves up to the top
        // of the panel area.
        const Rect schematic = !c.schematic ? Rect{}
                               : c.response ? Rect{20, splitterTop + 12, 1240, c.schematicHeight}
                                            : Rect{20, top, 1240, c.schematicHeight};
        EXPECT_TRUE(near(l.response, response)) << c.name;
        EXPECT_TRUE(near(l.splitter, splitter)) << c.name;
        EXPECT_TRUE(near(l.schematic, schematic)) << c.name;
    }
}

// On a screen that leaves less room than the minimum, the window's minimum
// is that room, though never below the fitting size: the sections (without
// the snapshots panel) and each panel shown at 100 pixels. The kit's
// sections (928 wide, 270 high) at 100 % and 150 %.
TEST_F(EditorLayoutTest, TheMinimumYieldsToTheScreenDownToTheFittingSize) {
    // Three sections of 384, 312 and 208 pixels with two gaps of 12 make the 928; the six-position
    // switches need 246, and the link brings that to 270.
    LayoutInput in;
    in.sections = {{"Grave", {knob(0), switchOf(1, 6), switchOf(2, 6, 0), knob(3)}},
                   {"Medium", {knob(4), knob(5), switchOf(6, 6)}},
                   {"Aigu", {knob(7), switchOf(8, 6)}}};
    in.sections[0].controls[1].link = 0;
    in.showSchematic = true;
    in.showStored = true;
    const auto l = computeEditorLayout(in);
    // The minimum and fitting heights below are built on this value, so the test stops here if it
    // is off.
    ASSERT_FLOAT_EQ(l.sectionHeight, 270);
    EXPECT_FLOAT_EQ(l.minWidth, 928 + 232 + 40);
    EXPECT_FLOAT_EQ(l.minHeight, 116 + 270 + 12 + 332);
    // 928 plus the side margins of 40. The snapshots panel counts in the minimum width of 1200 but
    // not here.
    EXPECT_FLOAT_EQ(l.fitWidth, 968);
    EXPECT_FLOAT_EQ(l.fitHeight, 116 + 270 + 12 + 212);

    struct Case {
        const char* name;
        float zoom;
        std::optional<juce::Point<int>> room;
        juce::Point<int> minimum;
    };
    // For each dimension, the scaled minimum is cut to the room and then raised to the scaled
    // fitting size if it fell below. At 100 %, a room of 1270 x 684 leaves the width at 1200 and
    // cuts the height from 730 to 684. At 150 % the minimum of 1800 x 1095 exceeds that room, but
    // the fitting size of 1452 x 915 wins, though it is larger than the screen.
    const Case cases[] = {
        {"no screen known", 1.0f, std::nullopt, {1200, 730}},
        {"a large screen", 1.0f, juce::Point<int>{1900, 1100}, {1200, 730}},
        {"1280 x 720 under a 28-pixel title bar", 1.0f, juce::Point<int>{1270, 684}, {1200, 684}},
        {"1024 x 700", 1.0f, juce::Point<int>{1015, 664}, {1015, 664}},
        {"smaller than the fitting size", 1.0f, juce::Point<int>{700, 400}, {968, 610}},
        {"150 %: the fitting size scales too", 1.5f, juce::Point<int>{1270, 684}, {1452, 915}},
    };
    for (const auto& c : cases) EXPECT_EQ(minimumWithinRoom(l, c.zoom, c.room), c.minimum) << c.name;

    // Without the controls, the fitting width is the narrowest top bar's.
    in.showControls = false;
    in.showStored = false;
    const auto panels = computeEditorLayout(in);
    EXPECT_FLOAT_EQ(panels.fitWidth, 960);
    EXPECT_FLOAT_EQ(panels.fitHeight, 116 + 212);
}

}  // namespace
