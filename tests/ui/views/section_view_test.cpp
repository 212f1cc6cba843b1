/*
 * Tests a section view on a live processor, from the building and placing of its controls to mouse
 * handling and painted pixels. The fixture takes the view from the first entry of the section list
 * and keeps the schematic's first link for the tests of paired switches. Clicks go straight into
 * the components' mouse handlers, and their effect is read back from the processor's parameters,
 * last positions and undo history. The other way round, a change in the processor shows in the
 * view only after showState, and worker results only after showFrequencies. The cell geometry and
 * fading tests use a bare FreqColumn instead of the section.
 */
#include "ui/views/SectionView.h"

#include "engine/model/edit_operations.h"
#include "plugin/VantrelProcessor.h"
#include "tests/ui/ui_test_support.h"

#include <algorithm>
#include <stdexcept>

namespace {

using Rect = juce::Rectangle<float>;

// The kit's first section ("Grave": BOOST, two linked FREQ switches, ATTEN),
// built and placed as the editor builds it, on a live processor.
class SectionViewTest : public UiTest {
protected:
    // The layout is computed from the same section list the view is built from, so the two front()
    // entries describe the same section. applyLayout has to run before a test relies on bounds or
    // mouse positions.
    SectionViewTest() {
        schematic = processor.currentSchematic();
        const auto sections = buildSectionList(*schematic, processor.copySetup());
        LayoutInput input;
        input.sections = sections;
        const auto layout = computeEditorLayout(input);
        section = ui::makeSectionView(processor, *schematic, sections.front());
        section->applyLayout(layout.sections.front());
        link = schematic->links.front();
    }

    // Finds a column by switch slot, not by its index in the section. A missing slot throws, which
    // fails the test instead of handing back a reference to nothing.
    ui::FreqColumn& columnForSlot(int slot) {
        for (auto* c : section->columns)
            if (c->slot == slot) return *c;
        throw std::runtime_error("no column for the slot");
    }
    // Switch values follow six other entries in parameterValues, so slot 2 is read from entry 8.
    // The stored float is the position itself, rounded here to an int.
    int switchValue(int slot) {
        return juce::roundToInt(processor.parameterValues[6 + static_cast<size_t>(slot)]->load());
    }
    // Writes one slot's parameter directly and leaves a linked partner where it is. That lets
    // tests put a linked pair out of step, such as leader 3 and follower 5.
    void setSwitch(int slot, int position) {
        processor.setParameterPlain(VantrelProcessor::switchParameterId(slot), static_cast<float>(position));
    }
    // Changes link 0, the same one the fixture holds in link. Tests that compare undo counts call
    // this before taking their first count, so the edit made here stays out of the comparison.
    void setLinked(bool linked) {
        processor.applySetupEdit([&](const vntl::Schematic& s, vntl::Setup& setup) {
            vntl::setLinkState(s, setup, 0, linked);
            return true;
        });
    }
    // Counts the undo entries of the current schematic in the current memory. The lock is held
    // only for the read, so the result is a snapshot to compare before and after an action.
    size_t undoSteps() {
        const juce::ScopedLock held(processor.lock);
        return processor.histories[schematic->id][static_cast<size_t>(processor.currentMemory)].undoStack.size();
    }
    // Presses at the centre of the position's cell. The position must have a cell: otherwise
    // cellBounds is empty, its centre is 0, 0, and the press lands outside the cells.
    void click(ui::FreqColumn& column, int position, int clicks = 1) {
        column.mouseDown(mouseAt(column, column.cellBounds(position).getCentre(), {}, {}, clicks));
    }

    // Members are destroyed in reverse order, so the section goes before the schematic and the
    // processor it was built on.
    VantrelProcessor processor;
    SchematicPtr schematic;
    std::unique_ptr<ui::SectionView> section;
    vntl::SwitchLink link;
};

TEST_F(SectionViewTest, BuildsTheSectionsControlsInOrderWithItsLink) {
    ASSERT_EQ(section->knobs.size(), 2u);
    ASSERT_EQ(section->columns.size(), 2u);
    ASSERT_EQ(section->linkButtons.size(), 1u);
    EXPECT_EQ(section->getName(), juce::String::fromUTF8("Section Grave"));
    EXPECT_EQ(section->title, "GRAVE");
    EXPECT_EQ(section->linkedColumns.front().first, section->columns[0]);
    EXPECT_EQ(section->linkedColumns.front().second, section->columns[1]);
    // The layout order mixes both kinds of control, while knobs and columns each keep their own
    // order. The second knob therefore comes after both switches.
    const std::vector<juce::Component*> order{section->knobs[0], section->columns[0], section->columns[1],
                                              section->knobs[1]};
    EXPECT_EQ(section->layoutOrder, order);
    EXPECT_EQ(section->columns[0]->getName(), "FreqColumn switch1");
    EXPECT_EQ(section->knobs[1]->getName(), "Knob knob2");
    // Placed side by side from 16 pixels in, the button under the columns' gap.
    EXPECT_EQ(section->knobs[0]->getBounds(), juce::Rectangle<int>(16, 0, 104, section->getHeight()));
    // Left margin, knob width and the first column's width add up to 192.
    EXPECT_EQ(section->columns[1]->getX(), 16 + 104 + 72);
    // Cells start 6 pixels into a column and are 60 wide, so this is the middle between the first
    // column's left cell edge and the second's right one. With columns at 120 and 192 that is (126
    // + 258) / 2 = 192.
    EXPECT_EQ(section->linkButtons[0]->getBounds().getCentreX(),
              (section->columns[0]->getX() + 6 + section->columns[1]->getX() + 66) / 2);
}

TEST_F(SectionViewTest, CellsStackFromTheHighestPositionAndFoldBeyondEight) {
    // The column gets no bounds, since cell positions depend only on the list of shown positions.
    ui::FreqColumn column(processor);
    struct Case {
        std::vector<int> positions;
        int position;
        Rect cell;
    };
    const std::vector<int> eight{1, 2, 3, 4, 5, 6, 7, 8}, nine{1, 2, 3, 4, 5, 6, 7, 8, 9},
        nineWithout2And5{1, 3, 4, 6, 7, 8, 9};
    // Rows are 25 pixels apart, 21 for the cell and 4 for the gap. Position 1 of eight is the
    // eighth row, at 70 + 7 * 25 = 245. Folding goes by the number of cells shown, not by the
    // highest position: seven cells stay in one column although they reach position 9.
    const Case cases[] = {
        {eight, 8, {6, 70, 60, 21}},
        {eight, 1, {6, 245, 60, 21}},
        {nine, 9, {6, 70, 60, 21}},  // five rows in the first column
        {nine, 5, {6, 170, 60, 21}},
        {nine, 4, {78, 70, 60, 21}},  // four in the second
        {nine, 1, {78, 145, 60, 21}},
        {nineWithout2And5, 9, {6, 70, 60, 21}},  // seven cells: 9, 8, 7, 6, 4, 3, 1
        {nineWithout2And5, 4, {6, 170, 60, 21}},
        {nineWithout2And5, 1, {6, 220, 60, 21}},
        {nineWithout2And5, 5, {}},  // disabled: no cell
        {nineWithout2And5, 10, {}},
    };
    for (const auto& c : cases) {
        column.positions = c.positions;
        EXPECT_EQ(column.cellBounds(c.position), c.cell) << c.positions.size() << " shown, position " << c.position;
        // Positions without a cell skip the round trip, as an empty rectangle has no point to hit.
        if (!c.cell.isEmpty()) {
            EXPECT_EQ(column.positionAt(c.cell.getCentre()), c.position);
            // Two pixels below the cell is the middle of the 4-pixel gap. For the cell at 70 the
            // probe is at y = 93, between its end at 91 and the next cell at 95.
            EXPECT_EQ(column.positionAt(c.cell.getBottomRight().translated(-0.5f, 2.0f)), -1) << "between cells";
        }
    }
}

// Values below 10 kHz show two significant digits, and higher ones up to three. The unit is chosen
// after rounding: 995 rounds to 1000 and so reads 1.0 kHz, not 1000 Hz. From 10 kHz a whole number
// of kHz drops its decimals, as in 15 kHz.
TEST_F(SectionViewTest, FrequencyTexts) {
    struct Case {
        double hz;
        const char* text;
    };
    // The catalog is a shared instance, so the test sets the language itself before comparing
    // texts with a decimal point.
    TextCatalog::instance().setLanguage("en");
    const Case english[] = {
        {0.55, "0.55 Hz"},   {5.5, "5.5 Hz"},     {555, "560 Hz"},       {995, "1.0 kHz"},  {1234, "1.2 kHz"},
        {2000, "2.0 kHz"},   {9960, "10 kHz"},    {12345, "12.3 kHz"},   {15000, "15 kHz"}, {99949, "99.9 kHz"},
        {250000, "250 kHz"}, {999499, "999 kHz"}, {1500000, "1.50 MHz"}, {100, "100 Hz"},   {1000, "1.0 kHz"},
        {20, "20 Hz"},       {1.0e8, "100 MHz"},  {12.5e6, "12.5 MHz"},
    };
    for (const auto& c : english) EXPECT_EQ(ui::switchFrequencyText(c.hz), c.text) << c.hz;
    // French changes the decimal separator to a comma; rounding and units stay as in English.
    TextCatalog::instance().setLanguage("fr");
    EXPECT_EQ(ui::switchFrequencyText(1234), "1,2 kHz");
    EXPECT_EQ(ui::switchFrequencyText(0.55), "0,55 Hz");
}

// Linked switches move together from either column; an unlinked one alone.
// Neither is an edit of the Setup, so nothing is recorded for undo.
TEST_F(SectionViewTest, ClickSetsTheSwitchAndItsLinkedPartner) {
    struct Case {
        bool linked;
        bool onFollower;
        int position;
        int leaderAfter, followerAfter;
    };
    // Both switches start each case at 2, so a 2 in the last two columns means that the switch did
    // not move.
    const Case cases[] = {
        {true, false, 3, 3, 3},
        {true, true, 4, 4, 4},
        {false, true, 5, 2, 5},
        {false, false, 6, 6, 2},
    };
    // The second click of a double-click whose first click was made
    // elsewhere (on a bubble it closed over the column) moves nothing.
    setSwitch(link.leaderSlot, 2);
    click(columnForSlot(link.leaderSlot), 3, 2);
    EXPECT_EQ(switchValue(link.leaderSlot), 2);

    for (const auto& c : cases) {
        setLinked(c.linked);
        setSwitch(link.leaderSlot, 2);
        setSwitch(link.followerSlot, 2);
        // Counted after setLinked, so that only the click can change the number.
        const auto steps = undoSteps();
        click(columnForSlot(c.onFollower ? link.followerSlot : link.leaderSlot), c.position);
        EXPECT_EQ(switchValue(link.leaderSlot), c.leaderAfter) << c.linked << c.onFollower;
        EXPECT_EQ(switchValue(link.followerSlot), c.followerAfter) << c.linked << c.onFollower;
        EXPECT_EQ(
            processor.lastSwitchPositions[static_cast<size_t>(c.onFollower ? link.followerSlot : link.leaderSlot)],
            c.position);
        EXPECT_EQ(undoSteps(), steps);
    }
    // Outside every cell nothing moves.
    auto& column = columnForSlot(link.leaderSlot);
    // The point 2, 2 lies left of and above the first cell, which starts at 6, 70.
    column.mouseDown(mouseAt(column, {2, 2}));
    // The last case left the leader at 6.
    EXPECT_EQ(switchValue(link.leaderSlot), 6);
}

// The button's click is an undoable edit of the link state; linking brings
// the follower to the leader, unlinking moves neither.
TEST_F(SectionViewTest, LinkButtonTogglesTheLinkAndAlignsTheFollower) {
    auto& button = *section->linkButtons.front();
    const auto inside = mouseAt(button, {26, 9});
    for (const bool linkedBefore : {true, false}) {
        setLinked(linkedBefore);
        // No state pass runs in this test, so the button's own flag is set by hand to match the
        // Setup.
        button.linked = linkedBefore;
        setSwitch(link.leaderSlot, 3);
        setSwitch(link.followerSlot, 5);
        const auto steps = undoSteps();
        button.mouseUp(inside);
        EXPECT_EQ(processor.copySetup().linkStates[0], !linkedBefore);
        EXPECT_EQ(undoSteps(), steps + 1);
        EXPECT_EQ(button.linked, linkedBefore) << "the editor's next pass shows the new state";
        EXPECT_EQ(switchValue(link.leaderSlot), 3);
        // Unlinking leaves the follower at 5, while linking pulls it to the leader's 3.
        EXPECT_EQ(switchValue(link.followerSlot), linkedBefore ? 5 : 3);
        // Linking also has to record the aligned position as the last one of both switches, not
        // just move the follower's parameter.
        if (!linkedBefore) {
            EXPECT_EQ(processor.lastSwitchPositions[static_cast<size_t>(link.followerSlot)], 3);
            EXPECT_EQ(processor.lastSwitchPositions[static_cast<size_t>(link.leaderSlot)], 3);
        }
    }
    // A release dragged off the button, or a link the schematic lacks, does nothing.
    const auto before = processor.copySetup().linkStates;
    button.mouseUp(mouseAt(button, {52.4f, 9}, {}, juce::Point<float>{26, 9}));
    // Changed only after the dragged release, so that release was tested with a valid index and
    // could be refused only for its position.
    button.linkIndex = 7;
    button.mouseUp(inside);
    EXPECT_EQ(processor.copySetup().linkStates, before);
}

// The state pass puts the lit cells where the processor's switches stand and
// the buttons in the Setup's link state; the dashed line joins the linked
// pair's lit cells.
TEST_F(SectionViewTest, DashedLineJoinsTheLitCellsWhileLinked) {
    auto& leader = columnForSlot(link.leaderSlot);
    auto& follower = columnForSlot(link.followerSlot);
    // Where the line joins the lit cells, in the section's coordinates.
    auto linePath = [&] {
        // Reads the current positions at each call, so the path has to be taken again after a
        // state pass moves a lit cell.
        const auto ra = leader.cellBounds(leader.currentPosition);
        const auto rb = follower.cellBounds(follower.currentPosition);
        return juce::Line<float>{leader.getX() + ra.getRight(), leader.getY() + ra.getCentreY(),
                                 follower.getX() + rb.getX(), follower.getY() + rb.getCentreY()};
    };
    auto accentAlong = [&](juce::Line<float> path) {
        const auto image = render(*section);
        int count = 0;
        // Samples the middle of the path and leaves out its ends, where the line meets the cells.
        // Some samples fall between dashes, so callers ask only whether the count is above zero.
        for (float t = 0.1f; t < 0.9f; t += 0.05f)
            if (sameColour(pixelAt(image, path.getPointAlongLineProportionally(t)), currentPalette().accent, 60))
                ++count;
        return count;
    };
    struct Case {
        bool linked;
        int position;
        bool line;
    };
    // The follower's own parameter is 2 in both cases. Linked, it is still shown at the leader's
    // 4; unlinked, it is shown at 2.
    for (const auto& c : {Case{true, 4, true}, Case{false, 4, false}}) {
        setLinked(c.linked);
        setSwitch(link.leaderSlot, c.position);
        setSwitch(link.followerSlot, 2);
        section->showState(*schematic, processor.currentSetup());
        EXPECT_EQ(section->linkButtons.front()->linked, c.linked);
        EXPECT_EQ(leader.currentPosition, c.position);
        EXPECT_EQ(follower.currentPosition, c.linked ? c.position : 2) << "a linked follower stands on its leader";
        EXPECT_EQ(accentAlong(linePath()) > 0, c.line) << c.linked;
    }
    // A lit position without a cell (disabled meanwhile) draws no line.
    setLinked(true);
    section->showState(*schematic, processor.currentSetup());
    // Taken before the position is erased, because afterwards the leader's cell is empty and the
    // path would start elsewhere. The assertion below proves that this path meets the line, which
    // gives the later zero its meaning.
    const auto path = linePath();
    ASSERT_GT(accentAlong(path), 0);
    // Removes the cell but leaves currentPosition as it was, without a new state pass, so painting
    // itself has to cope with a lit position that is not shown.
    leader.positions.erase(std::find(leader.positions.begin(), leader.positions.end(), leader.currentPosition));
    EXPECT_EQ(accentAlong(path), 0);
}

TEST_F(SectionViewTest, WorkerAnswerFillsTheColumnsAndDimsWhatChangesNothing) {
    PositionFrequencies result;
    // The frequency lists are indexed by switch slot, but the effective flags by control. That is
    // why the slots below go through controlForSwitchSlot and controlForKnobSlot first.
    result.positions.assign(5, {});
    result.positions[static_cast<size_t>(link.leaderSlot)] = {100, 200, 300, 400, 500, 600};
    result.effective.assign(schematic->controls.size(), true);
    result.effective[static_cast<size_t>(schematic->controlForSwitchSlot(link.followerSlot))] = false;
    result.effective[static_cast<size_t>(schematic->controlForKnobSlot(section->knobs[1]->slot))] = false;
    section->showFrequencies(*schematic, result);
    auto& leader = columnForSlot(link.leaderSlot);
    auto& follower = columnForSlot(link.followerSlot);
    EXPECT_EQ(leader.frequencies, result.positions[static_cast<size_t>(link.leaderSlot)]);
    EXPECT_FALSE(leader.ineffective);
    EXPECT_FLOAT_EQ(leader.getAlpha(), 1.0f);
    EXPECT_TRUE(follower.ineffective);
    // JUCE keeps a component's alpha in 8 bits, so 0.38 comes back as 97 / 255, about 0.3804, and
    // an exact comparison would fail.
    EXPECT_NEAR(follower.getAlpha(), 0.38f, 0.005f);
    EXPECT_TRUE(section->knobs[1]->ineffective);
    EXPECT_NEAR(section->knobs[1]->getAlpha(), 0.38f, 0.005f);
    EXPECT_FALSE(section->knobs[0]->ineffective);

    // A later answer that finds them effective lights them again.
    result.effective.assign(schematic->controls.size(), true);
    section->showFrequencies(*schematic, result);
    EXPECT_FLOAT_EQ(follower.getAlpha(), 1.0f);
    EXPECT_FLOAT_EQ(section->knobs[1]->getAlpha(), 1.0f);
}

// The colour of a cell's text: the pixel most unlike the cell's fill, in a
// rendering large enough for the glyphs' stems to cover whole pixels.
juce::Colour textColourOf(const juce::Image& image, Rect cell, float scale, juce::Colour fill) {
    // The inset is taken before scaling and keeps the cell's edges out of the search. A 60 by 21
    // cell leaves 54 by 15, which is 216 by 60 pixels at scale 4.
    const auto area = (cell.reduced(3.0f) * scale).toNearestInt();
    juce::Colour most = fill;
    // Starting at -1 lets the first pixel count even when it equals the fill. An empty area
    // returns the fill itself.
    int distance = -1;
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x) {
            const auto c = image.getPixelAt(x, y);
            const int d = std::abs(c.getRed() - fill.getRed()) + std::abs(c.getGreen() - fill.getGreen()) +
                          std::abs(c.getBlue() - fill.getBlue());
            if (d > distance) {
                distance = d;
                most = c;
            }
        }
    return most;
}

// Frequencies outside 20 Hz..20 kHz are faded: the faint text colour on a
// plain cell, the lit cell's text at 60 % over its fill.
TEST_F(SectionViewTest, FrequenciesOutsideTheAudibleBandAreFaded) {
    // The expected colours come from this palette, so the test holds only while the column paints
    // with the same one.
    const auto& p = paletteFor(0, 0);
    ui::FreqColumn column(processor);
    column.setBounds(0, 0, 72, 200);
    column.positions = {1, 2, 3, 4};
    // Entry 0 belongs to position 1. The two middle values sit exactly on the limits and must not
    // be faded.
    column.frequencies = {19.9, 20.0, 20000.0, 20100.0};
    const bool outOfBand[] = {true, false, false, true};
    constexpr float scale = 4.0f;
    // Each position is lit in turn, so all four frequencies are checked both lit and plain.
    for (int selected = 1; selected <= 4; ++selected) {
        column.currentPosition = selected;
        const auto image = column.createComponentSnapshot(column.getLocalBounds(), true, scale);
        for (int position = 1; position <= 4; ++position) {
            const bool lit = position == selected;
            const bool faded = outOfBand[position - 1];
            const auto fill = lit ? p.accentDim : p.surface;
            juce::Colour expected;
            // An alpha of 153 out of 255 is the 60 %. Blending over the fill gives the opaque
            // colour that can be compared with a rendered pixel.
            if (lit)
                expected = fill.overlaidWith(p.onAccent.withAlpha(faded ? juce::uint8{153} : juce::uint8{255}));
            else
                expected = fill.overlaidWith(faded ? p.textFaint : p.textMuted);
            EXPECT_TRUE(sameColour(textColourOf(image, column.cellBounds(position), scale, fill), expected, 8))
                << "position " << position << (lit ? " lit" : "");
        }
    }
}

}  // namespace
