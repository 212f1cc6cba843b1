// The bubbles in a real plug-in window, driven as a user drives them: the X
// server's synthetic pointer and keys (XTest) go through the framework's
// event handling to the views, and the processor behind the window is
// checked for what the user hears and what is recorded.

#include "tests/support/processor_probes.h"
#include "ui/look/Palette.h"

#include <array>
#include <set>

// Last: it brings Xlib, whose macros would break the headers above.
#include "tests/e2e/window_editor.h"

namespace {

using window::pump;
using window::waitFor;

class WindowBubbles : public EditorWindow {
protected:
    // The value the network now running was built with, and whether a preview built it.
    double heardValue(int component) {
        const juce::ScopedLock held(processor.lock);
        return processor.appliedSetup.values[static_cast<size_t>(component)];
    }
    bool auditioning() { return test::auditioning(processor); }
    bool recorded() { return test::canUndo(processor); }

    int curvePixelsChangedSince(const juce::Image& before) {
        const auto now = editor->curveView.createComponentSnapshot(editor->curveView.getLocalBounds());
        int changed = 0;
        for (int y = 0; y < now.getHeight(); ++y)
            for (int x = 0; x < now.getWidth(); ++x) changed += now.getPixelAt(x, y) != before.getPixelAt(x, y);
        return changed;
    }
};

TEST_F(WindowBubbles, APartsValueIsHeardAndSeenWhileTypedThenAppliedWithUndo) {
    const int r1 = part("r1");
    const double own = heardValue(r1);
    const auto appliedCurve = editor->curveView.createComponentSnapshot(editor->curveView.getLocalBounds());

    // Typed, not confirmed: the curve follows, the sound once the typing
    // pauses, nothing is stored.
    user.click(editor->schematicView, partValue(r1));
    ASSERT_TRUE(editor->valueBubble.isVisible());
    ASSERT_TRUE(editor->valueBubble.valueField.hasKeyboardFocus(false));
    user.type("47k");
    EXPECT_EQ(editor->valueBubble.valueField.getText(), "47k");
    EXPECT_GT(curvePixelsChangedSince(appliedCurve), 200);
    EXPECT_TRUE(waitFor([&] { return auditioning() && heardValue(r1) == 47000.0; }));

    // Escape: the preview ends, nothing was recorded.
    user.key(XK_Escape);
    EXPECT_FALSE(editor->valueBubble.isVisible());
    EXPECT_FALSE(auditioning());
    EXPECT_EQ(heardValue(r1), own);
    EXPECT_EQ(curvePixelsChangedSince(appliedCurve), 0);
    EXPECT_EQ(processor.copySetup().values[static_cast<size_t>(r1)], own);
    EXPECT_FALSE(recorded());

    // Return: the Setup holds the value; Ctrl+Z gives the part its value back.
    user.click(editor->schematicView, partValue(r1));
    user.type("4k7");
    user.key(XK_Return);
    EXPECT_FALSE(editor->valueBubble.isVisible());
    EXPECT_FALSE(auditioning());
    EXPECT_EQ(processor.copySetup().values[static_cast<size_t>(r1)], 4700.0);
    EXPECT_EQ(heardValue(r1), 4700.0);
    user.key(XK_z, XK_Control_L);
    EXPECT_EQ(processor.copySetup().values[static_cast<size_t>(r1)], own);
    EXPECT_EQ(heardValue(r1), own);
}

// Typed at a person's pace, a value is heard once the typing pauses, and
// only then: 4, 47 and 471 ohms on the way to 4712 were heard, 4 ohms 9 dB
// louder than 4712.
TEST_F(WindowBubbles, AValueTypedQuicklyIsHeardWholeOnceTheTypingPauses) {
    const int r1 = part("r1");
    std::set<double> heard;  // every value auditioned meanwhile
    struct Probe : juce::Timer {
        std::function<void()> look;
        void timerCallback() override { look(); }
    } probe;
    probe.look = [&] {
        if (auditioning()) heard.insert(heardValue(r1));
    };
    probe.startTimer(5);
    user.click(editor->schematicView, partValue(r1));
    user.type("4712");
    EXPECT_TRUE(waitFor([&] { return auditioning() && heardValue(r1) == 4712.0; }));
    probe.stopTimer();
    probe.look();  // the wait may have seen it before the probe's timer did
    EXPECT_EQ(heard, std::set<double>{4712.0});
    user.key(XK_Escape);
    EXPECT_FALSE(auditioning());
}

// A value typed whole comes back whole: the field shows every digit the
// stored value needs, and confirming it unchanged edits nothing.
TEST_F(WindowBubbles, AValueTypedWholeReopensWholeAndConfirmsUnchanged) {
    const int r1 = part("r1");
    const double own = heardValue(r1);
    user.click(editor->schematicView, partValue(r1));
    user.type("4712");
    // Between 4k7 and 5k1: each series value offered once, the nearest between.
    const auto& offered = editor->valueBubble.neighbours;
    EXPECT_EQ((std::array<double, 3>{offered.lower, offered.nearest, offered.higher}),
              (std::array<double, 3>{4300.0, 4700.0, 5100.0}));
    user.key(XK_Return);
    EXPECT_EQ(processor.copySetup().values[static_cast<size_t>(r1)], 4712.0);

    user.click(editor->schematicView, partValue(r1));
    ASSERT_TRUE(editor->valueBubble.isVisible());
    EXPECT_EQ(editor->valueBubble.valueField.getText(), "4k712");
    user.key(XK_Return);
    EXPECT_FALSE(editor->valueBubble.isVisible());
    EXPECT_EQ(processor.copySetup().values[static_cast<size_t>(r1)], 4712.0);
    EXPECT_EQ(heardValue(r1), 4712.0);

    // One step to undo: the typing, not the confirmation.
    user.key(XK_z, XK_Control_L);
    EXPECT_EQ(processor.copySetup().values[static_cast<size_t>(r1)], own);
    EXPECT_FALSE(recorded());
}

TEST_F(WindowBubbles, ACustomSourceAndLoadAreTypedAndLoaded) {
    // The top bar's source and load menu; its last entry is the free one.
    user.click(editor->topBar, editor->topBar.layout.sourceLoad.getCentre());
    user.key(XK_Up);
    user.key(XK_Return);
    auto& bubble = editor->sourceLoadBubble;
    ASSERT_TRUE(bubble.isVisible());
    // The monospaced fields' font has the ohm sign, not the Greek omega.
    for (auto* field : {&bubble.sourceField, &bubble.loadField})
        EXPECT_FALSE(field->getText().containsChar(0x03A9)) << field->getText();
    EXPECT_EQ(bubble.getY(), juce::roundToInt(editor->topBar.layout.sourceLoad.getBottom() + 6.0f));
    user.type("1k");  // over the selected source
    user.click(bubble.loadField, bubble.loadField.getLocalBounds().getCentre().toFloat());
    user.key(XK_a, XK_Control_L);
    user.type("10k");
    EXPECT_TRUE(waitFor([&] {
        const juce::ScopedLock held(processor.lock);
        return processor.auditionActive && processor.appliedSetup.source == 1000.0 &&
               processor.appliedSetup.load == 10000.0;
    }));
    user.key(XK_Return);
    EXPECT_FALSE(bubble.isVisible());
    EXPECT_FALSE(auditioning());
    EXPECT_EQ(processor.copySetup().source, 1000.0);
    EXPECT_EQ(processor.copySetup().load, 10000.0);
}

// A company as long as the user's details may be opens whole in its
// bubble, and Return with it unchanged leaves it as it was.
TEST_F(WindowBubbles, ALongTitleBlockTextOpensWholeAndConfirmsUnchanged) {
    const std::string company = std::string(149, 'c') + "!";
    processor.setTitleBlockField(3, company);
    pump(100);  // the drawing shows it
    user.click(editor->schematicView, titleBlockCell(3));
    ASSERT_TRUE(editor->textBubble.isVisible());
    EXPECT_EQ(editor->textBubble.textField.getText(), juce::String(company));
    user.key(XK_Return);
    EXPECT_FALSE(editor->textBubble.isVisible());
    EXPECT_EQ(processor.currentTitleBlock().company, company);

    // Typed on to the details' limit of 200 characters, and no further.
    const auto nearly = company + std::string(45, 'd');
    processor.setTitleBlockField(3, nearly);
    pump(100);
    user.click(editor->schematicView, titleBlockCell(3));
    user.key(XK_End);
    user.type("dddddddd");
    user.key(XK_Return);
    EXPECT_EQ(processor.currentTitleBlock().company, nearly + "ddddd");
}

// A source of 10 kOhm into a load of 600 Ohm takes the whole curve below the
// ±12 dB chart: the chart shows where it went, on its bottom edge.
TEST_F(WindowBubbles, ACurveBelowTheChartIsMarkedOnItsEdge) {
    processor.setSourceLoad(10000.0, 600.0);
    auto& curve = editor->curveView;
    ASSERT_TRUE(window::waitFor([&] { return !curve.offChartMarks().empty(); }));
    const auto mark = curve.offChartMarks().front();
    EXPECT_FALSE(mark.above);
    EXPECT_LT(mark.level, -12.0);
    pump(100);  // painted
    const auto plot = curve.plotArea();
    const auto arrowTip = curve.localPointToGlobal(juce::Point<float>(curve.xOf(mark.frequency), plot.getBottom() - 3));
    const auto seen = user.look(juce::Rectangle<int>(arrowTip.roundToInt().x, arrowTip.roundToInt().y, 1, 1));
    window::keepPicture(user.look(user.onScreen(*editor)), "curve-below-the-chart");
    EXPECT_EQ(seen.getPixelAt(0, 0), currentPalette().accent);
}

TEST_F(WindowBubbles, TitleBlockDatesAreTypedInTheLanguagesFieldOrder) {
    const struct {
        const char* language;
        int field;  // 6 created, 7 revised
        const char* typed;
    } dates[] = {{"fr", 6, "31/12/2024"}, {"en", 7, "12/31/2024"}};
    for (const auto& date : dates) {
        TextCatalog::instance().setLanguage(date.language);
        pump(200);  // the window follows the language at its next tick
        user.click(editor->schematicView, titleBlockCell(date.field));
        ASSERT_TRUE(editor->textBubble.isVisible()) << date.language;
        user.type(date.typed);
        user.key(XK_Return);
        EXPECT_FALSE(editor->textBubble.isVisible()) << date.language;
        const auto block = processor.currentTitleBlock();
        EXPECT_EQ(date.field == 6 ? block.created : block.revised, "2024-12-31") << date.language;
    }

    // A date that does not exist keeps the bubble open and stores nothing.
    user.click(editor->schematicView, titleBlockCell(6));
    user.type("2/31/2024");
    user.key(XK_Return);
    EXPECT_TRUE(editor->textBubble.isVisible());
    EXPECT_EQ(processor.currentTitleBlock().created, "2024-12-31");
    user.key(XK_Escape);
    EXPECT_FALSE(editor->textBubble.isVisible());
}

// The host resizes the window while a bubble or the gain field is open:
// each stays beside what it edits, inside the window, and takes the keys
// the user can see it take.
TEST_F(WindowBubbles, WhatIsOpenStaysWithWhatItEditsWhenTheHostResizes) {
    const auto inWindow = [&](const juce::Component& c) {
        return editor->content.getLocalBounds().contains(c.getBounds());
    };
    // Within a few pixels of the point of the view, in the content.
    const auto beside = [&](const juce::Component& c, const juce::Component& view, juce::Point<float> point) {
        return c.getBounds().toFloat().expanded(40.0f).contains(point + view.getPosition().toFloat());
    };

    const int r4 = part("r4");
    user.click(editor->schematicView, partValue(r4));
    auto& value = editor->valueBubble;
    ASSERT_TRUE(value.isVisible());
    hostResizes(1000, 900);  // the window keeps its minimum width
    pump(200);
    EXPECT_TRUE(inWindow(value)) << value.getBounds().toString();
    EXPECT_TRUE(beside(value, editor->schematicView, partValue(r4))) << value.getBounds().toString();
    user.type("22k");
    user.key(XK_Return);
    EXPECT_EQ(processor.copySetup().values.at(static_cast<size_t>(r4)), 22000.0);

    hostResizes(1280, 1300);
    pump(200);
    user.click(editor->schematicView, titleBlockCell(0));
    auto& text = editor->textBubble;
    ASSERT_TRUE(text.isVisible());
    hostResizes(1400, 1150);
    pump(200);
    EXPECT_TRUE(inWindow(text)) << text.getBounds().toString();
    EXPECT_TRUE(beside(text, editor->schematicView, titleBlockCell(0))) << text.getBounds().toString();
    user.key(XK_Escape);

    auto& bar = editor->topBar;
    auto& sourceLoad = openSourceLoad();
    ASSERT_TRUE(sourceLoad.isVisible());
    hostResizes(1900, 900);  // wide enough for the box to move
    pump(200);
    EXPECT_TRUE(inWindow(sourceLoad)) << sourceLoad.getBounds().toString();
    EXPECT_TRUE(beside(sourceLoad, bar, bar.layout.sourceLoad.getBottomLeft())) << sourceLoad.getBounds().toString();
    user.key(XK_Escape);

    user.doubleClick(bar, bar.layout.gainValue.getCentre());
    ASSERT_NE(bar.gainEntry, nullptr);
    hostResizes(1200, 900);
    pump(200);
    EXPECT_EQ(bar.gainEntry->getBounds(), bar.layout.gainValue.toNearestInt());
    user.type("2");
    user.key(XK_Return);
    EXPECT_EQ(processor.parameterValues[11]->load(), 2.0f);
}

// The drawing is zoomed and panned under an open bubble with the wheel: the
// bubble stays beside its part while the part is in sight, and waits at the
// drawing's edge nearest to it once it is panned away (it floated over the
// curve, pointing at nothing); Return still applies what was typed.
TEST_F(WindowBubbles, ABubbleStaysWithItsPartWhileTheDrawingIsPanned) {
    auto& view = editor->schematicView;
    auto& bubble = editor->valueBubble;
    const int r3 = part("r3");
    user.click(view, partValue(r3));
    ASSERT_TRUE(bubble.isVisible());
    user.type("22k");

    // The part's box and the drawing's shown area, in the content.
    const auto partBox = [&] {
        for (const auto& zone : view.drawing.hitZones)
            if (zone.component == r3)
                return juce::Rectangle<float>(view.toScreen({zone.box.minX, zone.box.minY}),
                                              view.toScreen({zone.box.maxX, zone.box.maxY})) +
                       view.getPosition().toFloat();
        return juce::Rectangle<float>();
    };
    const auto shown = view.drawingArea() + view.getPosition().toFloat();
    // The wheel turned over the drawing on the side away from the bubble.
    const auto wheel = [&](int steps, KeySym modifier = NoSymbol) {
        const auto area = view.drawingArea();
        const bool bubbleRight = bubble.getBounds().getCentreX() - view.getX() > area.getCentreX();
        user.wheel(view, {bubbleRight ? area.getX() + 30.0f : area.getRight() - 30.0f, area.getCentreY()}, steps,
                   modifier);
    };

    // Zoomed in about the part, which stays in sight, its bubble beside it.
    user.wheel(view, partValue(r3), 6, XK_Control_L);
    ASSERT_GT(view.view.zoom, 1.5);
    ASSERT_TRUE(partBox().intersects(shown)) << partBox().toString();
    EXPECT_TRUE(bubble.getBounds().toFloat().expanded(40.0f).intersects(partBox()))
        << bubble.getBounds().toString() << " " << partBox().toString();

    // Panned until the part has left through the nearer edge.
    const int away = partBox().getCentreY() < shown.getCentreY() ? -1 : 1;
    for (int step = 0; step < 60 && partBox().intersects(shown); ++step) wheel(away);
    ASSERT_FALSE(partBox().intersects(shown)) << partBox().toString();
    const auto at = bubble.getBounds().toFloat();
    EXPECT_TRUE(shown.contains(at)) << at.toString() << " in " << shown.toString();
    // At the edge the part went past, on its side.
    const float edge = away < 0 ? shown.getY() : shown.getBottom();
    EXPECT_LT(std::abs((away < 0 ? at.getY() : at.getBottom()) - edge), 12.0f) << at.toString();
    const auto part = partBox();
    EXPECT_TRUE(at.getHorizontalRange().expanded(40.0f).intersects(part.getHorizontalRange()))
        << at.toString() << " " << part.toString();
    window::keepPicture(user.look(user.onScreen(*editor)), "bubble-part-panned-away");

    // Back in sight: beside the part again.
    for (int step = 0; step < 60 && !partBox().intersects(shown.reduced(0.0f, 40.0f)); ++step) wheel(-away);
    EXPECT_TRUE(bubble.getBounds().toFloat().expanded(40.0f).intersects(partBox()))
        << bubble.getBounds().toString() << " " << partBox().toString();

    ASSERT_TRUE(bubble.isVisible());
    EXPECT_EQ(bubble.valueField.getText(), "22k");
    user.key(XK_Return);
    EXPECT_FALSE(bubble.isVisible());
    EXPECT_EQ(processor.copySetup().values.at(static_cast<size_t>(r3)), 22000.0);
}

}  // namespace

namespace {

// Tab and Shift+Tab go from field to field within an open bubble, and what
// is typed next still goes to one of its fields: Tab used to take the
// keyboard focus out of the bubble, which stayed open while the typing and
// its Return went nowhere.
TEST_F(WindowBubbles, TabKeepsTheTypingInTheOpenBubble) {
    const int r1 = part("r1"), l1 = part("l1");
    ASSERT_GE(l1, 0);
    const struct {
        const char* name;
        std::function<void()> open;
        std::vector<juce::TextEditor*> fields;  // in Tab order
    } bubbles[] = {
        {"value", [&] { user.click(editor->schematicView, partValue(r1)); }, {&editor->valueBubble.valueField}},
        {"inductor",
         [&] { user.click(editor->schematicView, partValue(l1)); },
         {&editor->valueBubble.valueField, &editor->valueBubble.dcrField}},
        {"title block", [&] { user.click(editor->schematicView, titleBlockCell(0)); }, {&editor->textBubble.textField}},
        {"source and load",
         [&] { openSourceLoad(); },
         {&editor->sourceLoadBubble.sourceField, &editor->sourceLoadBubble.loadField}},
    };
    for (const auto& b : bubbles) {
        b.open();
        const auto count = b.fields.size();
        for (size_t tabs = 1; tabs <= count + 1; ++tabs) {
            user.key(XK_Tab);
            EXPECT_TRUE(b.fields[tabs % count]->hasKeyboardFocus(false)) << b.name << ", Tab " << tabs;
        }
        user.key(XK_Tab, XK_Shift_L);
        EXPECT_TRUE(b.fields[0]->hasKeyboardFocus(false)) << b.name << ", Shift+Tab";
    }

    // Typed around a Tab, a value is applied whole.
    user.click(editor->schematicView, partValue(r1));
    user.type("2");
    user.key(XK_Tab);
    user.key(XK_End);
    user.type("2k");
    user.key(XK_Return);
    EXPECT_FALSE(editor->valueBubble.isVisible());
    EXPECT_EQ(processor.copySetup().values.at(static_cast<size_t>(r1)), 22000.0);
}

}  // namespace

namespace {

// A click on an open bubble itself (its title, a taper button) leaves the
// keys with the field that had them, and a taper chosen leaves the value
// selected for typing over. The bubble took the keyboard focus: what was
// typed next, and its Return, went nowhere.
TEST_F(WindowBubbles, AClickOnTheBubbleLeavesTheTypingInItsField) {
    const int r1 = part("r1"), p1 = part("p1");
    ASSERT_GE(p1, 0);
    const juce::Point<float> title{20.0f, 14.0f};

    user.click(editor->schematicView, partValue(r1));
    user.click(editor->valueBubble, title);
    user.type("2k");
    user.key(XK_Return);
    EXPECT_EQ(processor.copySetup().values.at(static_cast<size_t>(r1)), 2000.0);

    user.click(editor->schematicView, partValue(p1));
    user.click(editor->valueBubble, ui::ValueBubble::taperBounds(1).getCentre());  // log
    user.type("10k");
    user.key(XK_Return);
    EXPECT_EQ(processor.copySetup().values.at(static_cast<size_t>(p1)), 10000.0);
    EXPECT_EQ(processor.copySetup().tapers.at(static_cast<size_t>(p1)), vntl::Taper::Log10A);

    user.click(editor->schematicView, titleBlockCell(0));
    user.click(editor->textBubble, title);
    user.type("abc");
    user.key(XK_Return);
    EXPECT_EQ(processor.currentTitleBlock().title, "abc");

    auto& sourceLoad = openSourceLoad();
    user.click(sourceLoad.loadField, sourceLoad.loadField.getLocalBounds().getCentre().toFloat());
    user.key(XK_a, XK_Control_L);
    user.type("4");
    user.click(sourceLoad, title);
    user.type("7k");
    user.key(XK_Return);
    EXPECT_EQ(processor.copySetup().load, 47000.0);
}

}  // namespace

namespace {

// The schematic panel at its shortest, a potentiometer's bubble taller than
// the drawing it shows: panned away from its part, the bubble waits at the
// drawing's edge as far as the window lets it, whole, and its Apply button
// applies what was typed. Kept to the drawing, it ran past the window's
// bottom edge, the button cut off.
TEST_F(WindowBubbles, ABubbleTallerThanTheDrawingStaysWholeWhenItsPartIsPannedAway) {
    auto& view = editor->schematicView;
    auto& bubble = editor->valueBubble;
    editor->prefs.schematicShare = 0.05f;
    hostResizes(1280, 100);  // up to the minimum: the panel is at its shortest
    ASSERT_TRUE(waitFor([&] { return view.getHeight() > 0 && view.getHeight() < 200; }));
    const auto content = editor->content.getLocalBounds();
    const int p3 = part("p3");
    const auto box = [&] {
        for (const auto& z : view.drawing.hitZones)
            if (z.component == p3)
                return juce::Rectangle<float>(view.toScreen({z.box.minX, z.box.minY}),
                                              view.toScreen({z.box.maxX, z.box.maxY}));
        return juce::Rectangle<float>();
    };
    const auto centre = [&] { return box().getCentre(); };
    // The wheel turned over the drawing's left end, away from the bubble.
    const auto wheel = [&](int steps) {
        user.wheel(view, {view.drawingArea().getX() + 30.0f, view.drawingArea().getCentreY()}, steps);
    };
    // The part brought into sight and opened.
    const auto shown = view.drawingArea().reduced(0.0f, 20.0f);
    for (int step = 0; step < 40 && !shown.contains(centre()); ++step) wheel(centre().y > shown.getCentreY() ? -1 : 1);
    ASSERT_TRUE(shown.contains(centre())) << centre().toString();
    user.click(view, centre());
    ASSERT_TRUE(bubble.isVisible());
    ASSERT_GT(bubble.getHeight(), view.drawingArea().getHeight());
    user.type("22k");

    // Towards the user: the drawing goes up, the part out through the top.
    for (int step = 0; step < 60 && view.drawingArea().intersects(box()); ++step) wheel(-1);
    ASSERT_FALSE(view.drawingArea().intersects(box()));
    EXPECT_TRUE(content.contains(bubble.getBounds())) << bubble.getBounds().toString();
    window::keepPicture(user.look(user.onScreen(*editor)), "bubble-taller-than-drawing");
    user.click(bubble, bubble.applyBounds().getCentre());
    EXPECT_FALSE(bubble.isVisible());
    EXPECT_EQ(processor.copySetup().values.at(static_cast<size_t>(p3)), 22000.0);
}

}  // namespace
