#include "ui/views/TopBar.h"

#include "engine/simulation/control_effect.h"
#include "plugin/VantrelProcessor.h"
#include "tests/ui/ui_test_support.h"

#include <limits>

namespace {

using Rect = juce::Rectangle<float>;
using Zone = ui::TopBar::Zone;

constexpr double infinity = std::numeric_limits<double>::infinity();

// Records the areas a component asks to repaint.
struct RepaintRecorder : juce::CachedComponentImage {
    std::vector<juce::Rectangle<int>> areas;
    int whole = 0;
    void paint(juce::Graphics&) override {}
    bool invalidateAll() override {
        ++whole;
        return false;
    }
    bool invalidate(const juce::Rectangle<int>& area) override {
        areas.push_back(area);
        return false;
    }
    void releaseResources() override {}
};

// The bar on a live processor, laid out as the editor lays it out at a given
// width, with the host's view of the "gain" gestures recorded.
class TopBarTest : public UiTest, private juce::AudioProcessorParameter::Listener {
protected:
    TopBarTest() : gain(*processor.parameters.getParameter("gain")), bar(processor) {
        gain.addListener(this);
        layOut(1280);
    }
    ~TopBarTest() override { gain.removeListener(this); }

    void layOut(float width) {
        LayoutInput input;
        input.width = width;
        bar.layout = computeEditorLayout(input);
        bar.setBounds(0, 0, juce::roundToInt(width), 52);
    }
    float gainNow() const { return gain.convertFrom0to1(gain.getValue()); }
    void setGain(float db) { processor.setParameterPlain("gain", db); }
    void click(juce::Point<float> at) {
        bar.mouseDown(mouseAt(bar, at));
        bar.mouseUp(mouseAt(bar, at));
    }
    // Both presses reach the bar, as the framework sends them, then the double-click.
    void doubleClick(juce::Point<float> at) {
        for (const int clicks : {1, 2}) {
            bar.mouseDown(mouseAt(bar, at, {}, {}, clicks));
            bar.mouseUp(mouseAt(bar, at, {}, {}, clicks));
        }
        bar.mouseDoubleClick(mouseAt(bar, at, {}, {}, 2));
    }
    void typeGain(const juce::String& typed, bool apply) {
        doubleClick(bar.layout.gainValue.getCentre());
        ASSERT_NE(bar.gainEntry, nullptr);
        bar.gainEntry->setText(typed, false);
        bar.finishGainEntry(apply);
    }
    static void deliverPostedMessages() { juce::MessageManager::getInstance()->runDispatchLoopUntil(20); }

    VantrelProcessor processor;
    juce::RangedAudioParameter& gain;
    ui::TopBar bar;
    int begun = 0;
    int ended = 0;

private:
    void parameterValueChanged(int, float) override {}
    void parameterGestureChanged(int, bool starting) override { ++(starting ? begun : ended); }
};

TEST_F(TopBarTest, ZonesAndCursors) {
    struct Case {
        float width;
        juce::Point<float> point;
        int zone;
        juce::MouseCursor::StandardCursorType cursor;
    };
    const auto hand = juce::MouseCursor::PointingHandCursor, resize = juce::MouseCursor::LeftRightResizeCursor,
               arrow = juce::MouseCursor::NormalCursor;
    std::vector<Case> cases;
    for (const float width : {1280.0f, 1199.0f}) {
        LayoutInput input;
        input.width = width;
        const auto l = computeEditorLayout(input);
        const bool compact = width < 1200.0f;
        const auto add = [&](juce::Point<float> p, int zone, juce::MouseCursor::StandardCursorType cursor) {
            cases.push_back({width, p, zone, cursor});
        };
        add(l.menuButton.getCentre(), Zone::menuZone, hand);
        add(l.logo.getCentre(), Zone::logoZone, hand);
        add({50, 20}, Zone::logoZone, hand);  // between the logo and the product line
        add(l.makerLine.getCentre(), Zone::logoZone, hand);
        add(l.clip.getCentre(), Zone::clipZone, hand);
        add(l.clip.getTopLeft().translated(-3.5f, 0), Zone::clipZone, hand);  // grown by 4 for the small lamp
        add(l.meters.getCentre().withX(l.meters.getX() + 2), Zone::noZone, arrow);
        add(l.memories.getTopLeft().translated(15, 14), Zone::memoryAZone, hand);
        add(l.memories.getTopLeft().translated(45, 14), Zone::memoryBZone, hand);
        add(l.memories.getTopLeft().translated(31, 14), Zone::noZone, arrow);  // between the cells
        add(l.compensate.getCentre(), Zone::compensateZone, hand);
        add(l.storedToggle.getCentre(), Zone::storedZone, hand);
        add(l.gainValue.getCentre(), Zone::gainValueZone, compact ? resize : hand);
        add(l.sourceLoad.getCentre(), Zone::sourceLoadZone, hand);
        add(l.schematicName.getCentre(), Zone::schematicZone, hand);
        add(l.schematicName.getCentre().withX(l.schematicName.getRight() + 20), Zone::schematicZone, hand);
        add({l.schematicName.getX() - 4, 26}, Zone::noZone, arrow);
        if (!compact) add(l.gainTrack.getCentre(), Zone::gainTrackZone, resize);
    }
    for (const auto& c : cases) {
        layOut(c.width);
        EXPECT_EQ(bar.zoneAt(c.point), c.zone) << c.width << " at " << c.point.toString();
        bar.mouseMove(mouseAt(bar, c.point));
        EXPECT_TRUE(bar.getMouseCursor() == juce::MouseCursor(c.cursor)) << c.width << " at " << c.point.toString();
    }
}

TEST_F(TopBarTest, PresetsMatchWithinAMillionth) {
    struct Case {
        double value, preset;
        bool matches;
    };
    const Case cases[] = {
        {0, 0, true},
        {5e-7, 0, true},  // below 1 ohm the tolerance is a millionth of an ohm
        {2e-6, 0, false},
        {1000000.5, 1e6, true},
        {1000002, 1e6, false},
        {600.0005, 600, true},
        {600.0007, 600, false},
        {infinity, infinity, true},
        {std::nan(""), infinity, true},
        {infinity, 1e6, false},
        {1e6, infinity, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ui::matchesPresetValue(c.value, c.preset), c.matches) << c.value << " " << c.preset;

    struct Row {
        double source, load;
        int preset;
    };
    const Row rows[] = {{0, infinity, 1}, {0, 1000000.5, 0}, {0, 1000002, -1},
                        {100, 1e6, 4},    {600, 600, 3},     {50, 600, -1}};
    for (const auto& r : rows) EXPECT_EQ(ui::matchingPreset(r.source, r.load), r.preset) << r.source << " " << r.load;
}

// A typed gain is one complete gesture; the field closes in every case, and
// goes only once the message loop has run (never inside its own callback).
TEST_F(TopBarTest, TypedGainIsReadLeniently) {
    struct Case {
        const char* typed;
        bool apply;
        float expected;
    };
    const Case cases[] = {
        {"\xe2\x88\x92"
         "3,5",
         true, -3.5f},
        {"abc", true, 10.0f},  // no digit: unchanged
        {"99", true, 48.0f},
        {"-30", true, -24.0f},
        {" +12.25 dB", true, 12.25f},
        {"7", false, 10.0f},  // Escape
    };
    for (const auto& c : cases) {
        setGain(10.0f);
        begun = ended = 0;
        typeGain(juce::String::fromUTF8(c.typed), c.apply);
        EXPECT_NEAR(gainNow(), c.expected, 1e-4f) << c.typed;
        const int gestures = c.expected != 10.0f ? 1 : 0;
        EXPECT_EQ(begun, gestures) << c.typed;
        EXPECT_EQ(ended, gestures) << c.typed;
        EXPECT_FALSE(bar.entryActive);
        EXPECT_NE(bar.gainEntry, nullptr) << "deleted later, not inside its callback";
        bar.finishGainEntry(true);  // a late focus loss does nothing more
        EXPECT_EQ(begun, gestures);
        deliverPostedMessages();
        EXPECT_EQ(bar.gainEntry, nullptr) << c.typed;
    }
}

TEST_F(TopBarTest, GainEntryOpensOnTheValueWithItsText) {
    setGain(-3.5f);
    doubleClick(bar.layout.gainTrack.getCentre());
    EXPECT_EQ(bar.gainEntry, nullptr) << "only the value opens a field";
    // Nor a double-click whose first click closed a panel over the bar.
    ui::TopBar other(processor);
    other.layout = bar.layout;
    other.setBounds(bar.getBounds());
    const auto value = bar.layout.gainValue.getCentre();
    other.mouseDown(mouseAt(other, value, {}, {}, 2));
    other.mouseUp(mouseAt(other, value, {}, {}, 2));
    other.mouseDoubleClick(mouseAt(other, value, {}, {}, 2));
    EXPECT_EQ(other.gainEntry, nullptr) << "a double-click begun elsewhere";
    setGain(-3.5f);  // the presses on the track moved the thumb
    doubleClick(bar.layout.gainValue.getCentre());
    ASSERT_NE(bar.gainEntry, nullptr);
    EXPECT_TRUE(bar.entryActive);
    EXPECT_EQ(bar.gainEntry->getText(), juce::String::fromUTF8("\xe2\x88\x92"
                                                               "3,50"));
    EXPECT_EQ(bar.gainEntry->getBounds(), bar.layout.gainValue.toNearestInt());
    EXPECT_EQ(bar.gainEntry->getParentComponent(), &bar);
    // Its Return key applies what was typed.
    bar.gainEntry->setText("6", false);
    bar.gainEntry->onReturnKey();
    EXPECT_NEAR(gainNow(), 6.0f, 1e-4f);
    // A field opened before the first one's deletion ran stays open.
    doubleClick(bar.layout.gainValue.getCentre());
    deliverPostedMessages();
    ASSERT_NE(bar.gainEntry, nullptr);
    EXPECT_TRUE(bar.entryActive);
}

// Each drag is one gesture from press to release. On the track a press moves
// the thumb to it and the gain follows the pointer across the track; the
// compact value box is dragged at 0.1 dB per pixel, right or up. Shift makes
// either ten times finer and rescales the whole offset.
TEST_F(TopBarTest, GainDragIsOneGesture) {
    struct Step {
        float dx, dy;
        bool shift;
        float expected;
    };
    struct Case {
        float width;
        float startDb;
        float pressAt;  // fraction along the drawn track; below 0: the compact value box
        float pressedDb;
        std::vector<Step> steps;
    };
    // At 1352 pixels the drawn track is 119 pixels long.
    const Case cases[] = {
        {1352, 20, 1.0f / 3.0f, 0, {{119, 0, false, 48}, {119, 0, true, 7.2f}, {-238, 40, false, -24}}},
        {1352, 20, 0.75f, 30, {{0, -50, false, 30}}},  // vertical movement does nothing on the track
        {1352, 20, -0.03f, -24, {}},                   // pressed left of the drawn track
        {1199, 5, -1, 5, {{10, -10, false, 7}, {10, -10, true, 5.2f}, {0, 1000, false, -24}}},
    };
    const juce::ModifierKeys shift(juce::ModifierKeys::shiftModifier);
    for (const auto& c : cases) {
        layOut(c.width);
        setGain(c.startDb);
        begun = ended = 0;
        const auto& t = bar.layout.gainTrack;
        ASSERT_TRUE(c.pressAt < -0.5f || std::abs(t.getWidth() - 8 - 119) < 1e-3f);
        const juce::Point<float> press =
            c.pressAt < -0.5f ? bar.layout.gainValue.getCentre()
                              : juce::Point<float>{t.getX() + 4 + c.pressAt * (t.getWidth() - 8), t.getCentreY()};
        bar.mouseDown(mouseAt(bar, press));
        EXPECT_TRUE(bar.dragging);
        EXPECT_NEAR(gainNow(), c.pressedDb, 0.006f) << c.width;
        for (const auto& s : c.steps) {
            bar.mouseDrag(mouseAt(bar, press.translated(s.dx, s.dy), s.shift ? shift : juce::ModifierKeys{}, press));
            EXPECT_NEAR(gainNow(), s.expected, 0.006f) << c.width << " by " << s.dx << "," << s.dy;
            EXPECT_NEAR(bar.gainDb, gainNow(), 1e-4f);
        }
        EXPECT_EQ(begun, 1);
        EXPECT_EQ(ended, 0);
        bar.mouseUp(mouseAt(bar, press, {}, press));
        EXPECT_EQ(ended, 1);
        EXPECT_FALSE(bar.dragging);
    }
    // Closing the window mid-drag still ends the gesture.
    layOut(1280);
    {
        ui::TopBar closing(processor);
        closing.layout = bar.layout;
        closing.setBounds(bar.getBounds());
        begun = ended = 0;
        closing.mouseDown(mouseAt(closing, closing.layout.gainTrack.getCentre()));
        EXPECT_EQ(begun, 1);
    }
    EXPECT_EQ(ended, 1);
    // A press on the value outside the compact layout drags nothing.
    begun = 0;
    bar.mouseDown(mouseAt(bar, bar.layout.gainValue.getCentre()));
    EXPECT_FALSE(bar.dragging);
    EXPECT_EQ(begun, 0);
}

// The meters are linear in dB from -60 (empty) to 0 (full), with a bar at
// least 2 pixels wide once above -60; one channel shows on both rows.
TEST_F(TopBarTest, MeterBarsFollowTheLevel) {
    const auto& p = paletteFor(0, 0);
    const auto& m = bar.layout.meters;
    struct Case {
        float leftDb, rightDb;
        bool stereo;
        float accentUpTo;  // pixels from the meter's left edge lit on both rows, 0 none
    };
    const Case cases[] = {
        {-60.0f, -60.0f, true, 0.0f},     {-80.0f, -120.0f, true, 0.0f},
        {-59.9f, -59.9f, true, 2.0f},     {-30.0f, -30.0f, true, m.getWidth() / 2.0f},
        {3.0f, 0.0f, true, m.getWidth()}, {-30.0f, -120.0f, false, m.getWidth() / 2.0f},
    };
    for (const auto& c : cases) {
        bar.setMeters(c.leftDb, c.rightDb, c.stereo, false);
        const auto image = render(bar);
        for (const float rowCentre : {m.getY() + 4.5f, m.getY() + 13.5f}) {
            // Probes at pixels wholly inside or outside the bar.
            const auto lit = pixelAt(image, {m.getX() + (c.accentUpTo > 0 ? c.accentUpTo - 1.2f : 0.8f), rowCentre});
            EXPECT_TRUE(sameColour(lit, c.accentUpTo > 0 ? p.accent : p.track, 6)) << c.leftDb << " row " << rowCentre;
            if (c.accentUpTo < m.getWidth()) {
                EXPECT_TRUE(sameColour(pixelAt(image, {m.getX() + c.accentUpTo + 1.5f, rowCentre}), p.track, 6))
                    << c.leftDb << " row " << rowCentre;
            }
        }
    }
}

// Every 33 ms the editor hands the levels over: only a visible change
// repaints, and only the meters and the lamp.
TEST_F(TopBarTest, MetersRepaintOnlyTheirOwnRectangle) {
    auto* recorder = new RepaintRecorder;
    bar.setCachedComponentImage(recorder);
    bar.setVisible(true);
    bar.setMeters(-20.0f, -30.0f, true, false);
    const auto own = bar.layout.meters.getUnion(bar.layout.clip).expanded(2.0f).getSmallestIntegerContainer();
    struct Case {
        float left, right;
        bool stereo, clip;
        bool repaints;
    };
    const Case cases[] = {
        {-20.04f, -29.96f, true, false, false}, {-20.2f, -30.0f, true, false, true},
        {-20.2f, -30.0f, true, true, true},     {-20.2f, -30.0f, false, true, true},
        {-20.2f, -30.0f, false, true, false},
    };
    for (const auto& c : cases) {
        recorder->areas.clear();
        recorder->whole = 0;
        bar.setMeters(c.left, c.right, c.stereo, c.clip);
        EXPECT_EQ(recorder->whole, 0);
        ASSERT_EQ(recorder->areas.size(), c.repaints ? 1u : 0u) << c.left;
        if (c.repaints) {
            EXPECT_EQ(recorder->areas.front(), own);
        }
    }
    bar.setCachedComponentImage(nullptr);
}

// Released where it was pressed, a zone acts; a release after a drag from
// elsewhere does nothing.
TEST_F(TopBarTest, ClicksActOnTheirZone) {
    int toggled = 0, about = 0;
    bar.onToggleStored = [&] { ++toggled; };
    bar.onShowAbout = [&] { ++about; };
    const auto& l = bar.layout;

    click(l.memories.getTopLeft().translated(45, 14));
    EXPECT_EQ(processor.currentMemory, 1);
    bar.mouseDown(mouseAt(bar, l.compensate.getCentre()));
    bar.mouseUp(mouseAt(bar, l.memories.getTopLeft().translated(15, 14), {}, l.compensate.getCentre()));
    EXPECT_EQ(processor.currentMemory, 1) << "dragged from elsewhere";
    click(l.memories.getTopLeft().translated(15, 14));
    EXPECT_EQ(processor.currentMemory, 0);

    processor.clipped = true;
    bar.setMeters(-3, -3, true, true);
    click(l.clip.getCentre());
    EXPECT_FALSE(processor.clipped.load());
    EXPECT_FALSE(bar.meterClip);

    setGain(40.0f);
    click(l.compensate.getCentre());
    const auto expected = vntl::compensationGain(*processor.currentSchematic(), processor.currentSetup());
    EXPECT_NEAR(gainNow(), expected, 0.006);

    click(l.storedToggle.getCentre());
    click(l.titleLine.getCentre());
    EXPECT_EQ(toggled, 1);
    EXPECT_EQ(about, 1);
    bar.onToggleStored = nullptr;
    click(l.storedToggle.getCentre());  // an empty callback does nothing
}

// The schematic menu's choice: the gain follows a new schematic (its own
// gain, else the compensation), not the current one chosen again.
TEST_F(TopBarTest, SchematicChoiceBringsItsGain) {
    const auto library = processor.library;
    ASSERT_TRUE(library[1]->hasGain);
    ASSERT_FALSE(library[0]->hasGain);
    struct Case {
        int id;
        const char* currentAfter;
        float gainAfter;  // NaN: the compensation gain
    };
    const float compensated = std::numeric_limits<float>::quiet_NaN();
    const Case cases[] = {
        {2, library[1]->id.c_str(), static_cast<float>(library[1]->gain)},
        {2, library[1]->id.c_str(), 20.0f},  // already current
        {1, library[0]->id.c_str(), compensated},
        {0, library[0]->id.c_str(), 20.0f},
        {static_cast<int>(library.size()) + 1, library[0]->id.c_str(), 20.0f},
    };
    for (const auto& c : cases) {
        setGain(20.0f);
        bar.schematicMenuChosen(c.id);
        const auto current = processor.currentSchematic();
        EXPECT_EQ(current->id, c.currentAfter) << c.id;
        const float expected = std::isnan(c.gainAfter)
                                   ? static_cast<float>(vntl::compensationGain(*current, processor.currentSetup()))
                                   : c.gainAfter;
        EXPECT_NEAR(gainNow(), expected, 0.006f) << c.id;
    }
}

TEST_F(TopBarTest, PresetAndMainMenuChoices) {
    Rect customArea;
    int menuResult = 0;
    bar.onCustomSourceLoad = [&](Rect r) { customArea = r; };
    bar.onMenuResult = [&](int id) { menuResult = id; };
    struct Case {
        int id;
        double source, load;
    };
    const Case cases[] = {{2, 0, infinity}, {4, 600, 600}, {3, 100, 10000}, {0, 100, 10000}, {6, 100, 10000}};
    for (const auto& c : cases) {
        bar.presetMenuChosen(c.id);
        const auto setup = processor.copySetup();
        EXPECT_EQ(setup.source, c.source) << c.id;
        EXPECT_EQ(setup.load, c.load) << c.id;
    }
    EXPECT_TRUE(customArea.isEmpty());
    bar.presetMenuChosen(100);
    EXPECT_EQ(customArea, bar.layout.sourceLoad);

    bar.mainMenuChosen(0);
    EXPECT_EQ(menuResult, 0);
    bar.mainMenuChosen(7);
    EXPECT_EQ(menuResult, 7);
}

// The maker's black logo is drawn white on the dark bar.
TEST_F(TopBarTest, LogoIsDrawnWhite) {
    ASSERT_NE(bar.logoDrawable, nullptr);
    const auto image = render(bar);
    // The ring's left side: 36.5 of the artwork's 100 units left of its centre.
    const auto& logo = bar.layout.logo;
    const auto ring = pixelAt(image, {logo.getCentreX() - logo.getWidth() * 0.365f, logo.getCentreY()});
    EXPECT_TRUE(sameColour(ring, juce::Colours::white, 30)) << ring.toDisplayString(true);
}

// Below 1200 pixels the gain is a boxed value without a track.
TEST_F(TopBarTest, CompactLayoutBoxesTheGainValue) {
    const auto& p = paletteFor(0, 0);
    for (const float width : {1280.0f, 1199.0f}) {
        layOut(width);
        const auto image = render(bar);
        const auto& value = bar.layout.gainValue;
        const bool compact = width < 1200;
        EXPECT_EQ(bar.layout.gainTrack.isEmpty(), compact);
        EXPECT_TRUE(sameColour(pixelAt(image, value.getTopLeft().translated(3, 14)), compact ? p.surface : p.panel))
            << width;
    }
}

}  // namespace
