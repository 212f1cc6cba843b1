#include "ui/bubbles/ValueBubble.h"

#include "engine/model/builtin_schematics.h"
#include "engine/model/value_text.h"
#include "tests/ui/bubbles/bubble_test_support.h"

#include <limits>
#include <string>
#include <vector>

namespace {

// The kit's own parts: R1 1 kΩ, P3 50 kΩ log, L1 100 mH with 235 Ω of
// winding, C1 1 µF. What the bubble hands the editor is recorded in order.
class ValueBubbleTest : public UiTest {
protected:
    struct Event {
        std::string what;  // "preview", "end", "apply", "revert"
        double value = 0.0;
        vntl::Taper taper = vntl::Taper::Lin;
        double dcr = 0.0;
    };

    ValueBubbleTest() {
        auto loaded = vntl::loadBuiltinSchematics();
        schematic = std::make_shared<const vntl::Schematic>(std::move(loaded.front().schematic));
        setup = vntl::defaultSetup(*schematic);
        parent.addChildComponent(bubble);
        bubble.onPreview = [this](const vntl::Setup* s) {
            if (s == nullptr) {
                events.push_back({"end"});
                return;
            }
            const auto c = static_cast<size_t>(bubble.component);
            events.push_back({"preview", s->values[c], c < s->tapers.size() ? s->tapers[c] : vntl::Taper::Lin,
                              c < s->dcr.size() ? s->dcr[c] : 0.0});
        };
        bubble.onApply = [this](int, double v, vntl::Taper t, double d) { events.push_back({"apply", v, t, d}); };
        bubble.onRevert = [this](int) { events.push_back({"revert"}); };
    }

    int part(const char* ref) const {
        for (size_t i = 0; i < schematic->components.size(); ++i)
            if (schematic->components[i].ref == ref) return static_cast<int>(i);
        ADD_FAILURE() << "no part " << ref;
        return 0;
    }

    void open(const char* ref, vntl::SeriesChoice series = {}) {
        bubble.open(schematic, setup, part(ref), series, {400, 300, 40, 16});
        events.clear();
    }

    // Both fields written as a paste would, then read.
    void enter(const char* valueText, const char* dcrText = nullptr) {
        bubble.valueField.setText(u8(valueText), false);
        if (dcrText != nullptr) bubble.dcrField.setText(u8(dcrText), false);
        events.clear();
        bubble.updateFromText();
    }

    std::shared_ptr<const vntl::Schematic> schematic;
    vntl::Setup setup;
    BubbleParent parent;
    ui::ValueBubble bubble;
    std::vector<Event> events;
};

constexpr double none = -1.0;  // neighbour not offered

// What a typed text leads to: valid or not, the line under the field, the
// three series values offered and what is previewed.
TEST_F(ValueBubbleTest, TypedTextStates) {
    struct Case {
        const char* ref;
        const char* value;
        const char* dcr;
        bool valid, hasError;
        const char* result;
        double lower, nearest, higher;  // `none` when not offered
        vntl::Taper taper;
    };
    const Case cases[] = {
        // On the E24 series: no note, the nearest is the value itself.
        {"R1", "4k7", nullptr, true, false, "= 4,7\u00a0k\u03a9", 4300, 4700, 5100, vntl::Taper::Lin},
        // Between two series values: the nearest, and the next ones beside
        // it, each offered once.
        {"R1", "4,8 k", nullptr, true, false, "= 4,8\u00a0k\u03a9   hors s\u00e9rie", 4300, 4700, 5100,
         vntl::Taper::Lin},
        {"R1", "4712", nullptr, true, false, "= 4,71\u00a0k\u03a9   hors s\u00e9rie", 4300, 4700, 5100,
         vntl::Taper::Lin},
        {"R1", "5k05", nullptr, true, false, "= 5,05\u00a0k\u03a9   hors s\u00e9rie", 4700, 5100, 5600,
         vntl::Taper::Lin},
        // Neighbours stay inside the kind's range.
        {"R1", "10M", nullptr, true, false, "= 10\u00a0M\u03a9", 9.1e6, 1e7, none, vntl::Taper::Lin},
        {"R1", "", nullptr, false, false, "", none, none, none, vntl::Taper::Lin},
        {"R1", "4k7x", nullptr, false, true, "Illisible : par exemple 4k7, 47n, 2,2u, 100mH", none, none, none,
         vntl::Taper::Lin},
        {"R1", "0,5", nullptr, false, true, "Trop petit : au moins 1\u00a0\u03a9", none, none, none, vntl::Taper::Lin},
        {"R1", "20M", nullptr, false, true, "Trop grand : au plus 10\u00a0M\u03a9", none, none, none, vntl::Taper::Lin},
        {"C1", "100n", nullptr, true, false, "= 100\u00a0nF", 82e-9, 100e-9, 120e-9, vntl::Taper::Lin},
        // A taper word selects the taper; the usual values are offered.
        {"P3", "10k revlog", nullptr, true, false, "= 10\u00a0k\u03a9 revlog", 5000, 10000, 20000,
         vntl::Taper::RevLog10A},
        {"P3", "10k lug", nullptr, false, true, "Illisible : par exemple 10k, 10k log, 47k revlog", none, none, none,
         vntl::Taper::Log10A},
        // An inductor also needs its winding resistance; the value's own
        // message comes first. The free series offers nothing.
        {"L1", "47m", "120", true, false, "= 47\u00a0mH", none, none, none, vntl::Taper::Lin},
        {"L1", "47m", "", false, false, "", none, none, none, vntl::Taper::Lin},
        {"L1", "47m", "12k", false, true, "R\u00e9sistance de fil : Trop grand : au plus 10\u00a0k\u03a9", none, none,
         none, vntl::Taper::Lin},
        {"L1", "47m", "inf", false, true, "R\u00e9sistance de fil : Illisible : par exemple 4k7, 47n, 2,2u, 100mH",
         none, none, none, vntl::Taper::Lin},
        {"L1", "47", "x", false, true, "Trop grand : au plus 10\u00a0H", none, none, none, vntl::Taper::Lin},
    };
    for (const auto& c : cases) {
        open(c.ref);
        enter(c.value, c.dcr);
        const auto label = std::string(c.ref) + " \"" + c.value + "\"";
        EXPECT_EQ(bubble.valid, c.valid) << label;
        EXPECT_EQ(bubble.hasError, c.hasError) << label;
        EXPECT_EQ(bubble.resultText, u8(c.result)) << label;
        const double shown[3] = {bubble.neighbours.hasLower ? bubble.neighbours.lower : none,
                                 bubble.neighbours.nearestInRange ? bubble.neighbours.nearest : none,
                                 bubble.neighbours.hasHigher ? bubble.neighbours.higher : none};
        const double expected[3] = {c.lower, c.nearest, c.higher};
        for (int i = 0; i < 3; ++i) EXPECT_NEAR(shown[i], expected[i], 1e-6 * std::abs(expected[i])) << label << i;
        EXPECT_EQ(bubble.taper, c.taper) << label;
        // A readable entry is previewed as typed; anything else ends the preview.
        ASSERT_EQ(events.size(), 1u) << label;
        if (c.valid) {
            EXPECT_EQ(events[0].what, "preview") << label;
            EXPECT_DOUBLE_EQ(events[0].value, bubble.value) << label;
            EXPECT_EQ(events[0].taper, c.taper) << label;
        } else {
            EXPECT_EQ(events[0].what, "end") << label;
        }
    }
}

// Opening sizes the bubble for its kind and series, fills the fields from
// the Setup (not the schematic) and previews nothing the user did not type.
TEST_F(ValueBubbleTest, OpeningFillsSizesAndPlaces) {
    const auto l1 = static_cast<size_t>(part("L1"));
    setup.values[l1] = 0.047;
    setup.dcr.resize(l1 + 1);
    setup.dcr[l1] = 120.0;
    vntl::SeriesChoice e12Inductors;
    e12Inductors.inductors = vntl::PreferredSeries::E12;
    vntl::SeriesChoice freeResistors;
    freeResistors.resistors = vntl::PreferredSeries::Free;
    struct Case {
        const char* ref;
        vntl::SeriesChoice series;
        int height;
        const char* valueText;
        bool dcrShown;
        int dcrY;
    };
    const Case cases[] = {
        {"R1", {}, 162, "1k", false, 0},
        {"R1", freeResistors, 128, "1k", false, 0},
        {"P3", {}, 196, "50k log", false, 0},
        {"L1", {}, 162, "47mH", true, 92},
        {"L1", e12Inductors, 196, "47mH", true, 126},
    };
    for (const auto& c : cases) {
        open(c.ref, c.series);
        EXPECT_TRUE(bubble.isVisible()) << c.ref;
        EXPECT_EQ(bubble.getWidth(), 330);
        EXPECT_EQ(bubble.getHeight(), c.height) << c.ref;
        EXPECT_EQ(bubble.valueField.getText(), u8(c.valueText)) << c.ref;
        EXPECT_EQ(bubble.dcrField.isVisible(), c.dcrShown) << c.ref;
        if (c.dcrShown) {
            EXPECT_EQ(bubble.dcrField.getY(), c.dcrY);
            EXPECT_EQ(bubble.dcrField.getText(), u8("120\u2126"));
            EXPECT_DOUBLE_EQ(bubble.dcr, 120.0);
        }
        EXPECT_TRUE(bubble.valid) << c.ref;
        EXPECT_EQ(bubble.getPosition(), juce::Point<int>(450, 292)) << "right of the value, 8 higher";
    }
}

// The wheel over the value field steps through the series once the movement
// adds up to the threshold, in either direction, and then starts again.
TEST_F(ValueBubbleTest, WheelStepsAtTheThreshold) {
    vntl::SeriesChoice freeResistors;
    freeResistors.resistors = vntl::PreferredSeries::Free;
    struct Case {
        const char* typed;
        vntl::SeriesChoice series;
        std::vector<float> moves;
        bool reversed;
        bool overField;
        double value;
        float sumLeft;
    };
    const float below = ui::ValueBubble::wheelThreshold - 0.01f;
    const Case cases[] = {
        {"4k7", {}, {0.05f, 0.02f}, false, true, 4700, 0.07f},  // not yet
        {"4k7", {}, {0.05f, 0.03f}, false, true, 5100, 0.0f},   // reaches 0.08
        {"4k7", {}, {-0.08f}, false, true, 4300, 0.0f},
        {"4k7", {}, {0.2f, 0.2f}, false, true, 5600, 0.0f},  // one step per event, however large
        {"4k7", {}, {0.1f}, true, true, 4300, 0.0f},         // a reversed wheel turns the other way
        {"4k7", {}, {below, -below}, false, true, 4700, 0.0f},
        {"4k7", {}, {0.5f}, false, false, 4700, 0.0f},  // only over the field
        {"4k8", {}, {-0.1f}, false, true, 4700, 0.0f},  // off series: to the series value below
        {"abc", {}, {0.1f}, false, true, 1100, 0.0f},   // unreadable: from the part's value
        {"10M", {}, {0.1f}, false, true, 1e7, 0.0f},    // the top of the range
        {"4k7", freeResistors, {0.1f}, false, true, 4700, 0.0f},
    };
    for (const auto& c : cases) {
        open("R1", c.series);
        enter(c.typed);
        juce::MouseWheelDetails w = wheel(0.0f, 0.0f);
        w.isReversed = c.reversed;
        const auto at = c.overField ? bubble.valueField.getBounds().getCentre().toFloat() : juce::Point<float>(20, 8);
        for (float move : c.moves) {
            w.deltaY = move;
            bubble.mouseWheelMove(mouseAt(bubble, at), w);
        }
        EXPECT_NEAR(bubble.value, c.value, 1e-6 * c.value) << c.typed << " " << c.moves.front();
        EXPECT_NEAR(bubble.wheelSum, c.sumLeft, 1e-6f) << c.typed << " " << c.moves.front();
    }
    // A step rewrites the field in the part's own notation and previews it.
    open("R1");
    enter("4k7");
    bubble.mouseWheelMove(mouseAt(bubble, bubble.valueField.getBounds().getCentre().toFloat()), wheel(0, 0.1f));
    EXPECT_EQ(bubble.valueField.getText(), "5k1");
    ASSERT_FALSE(events.empty());
    EXPECT_EQ(events.back().what, "preview");
    EXPECT_DOUBLE_EQ(events.back().value, 5100.0);
}

// Hovering a neighbour auditions it, leaving auditions the typed value again;
// every way out ends the preview before the editor is told what to do.
TEST_F(ValueBubbleTest, MouseHoverPreviewsAndButtonsCloseInOrder) {
    auto centre = [](juce::Rectangle<float> r) { return r.getCentre(); };
    open("R1");
    enter("4k8");
    events.clear();
    bubble.mouseMove(mouseAt(bubble, centre(ui::ValueBubble::neighbourBounds(2))));
    bubble.mouseMove(mouseAt(bubble, centre(ui::ValueBubble::neighbourBounds(2)) + juce::Point<float>(3, 0)));
    bubble.mouseExit(mouseAt(bubble, {-5, -5}));
    ASSERT_EQ(events.size(), 2u) << "a move within the same button previews nothing new";
    EXPECT_DOUBLE_EQ(events[0].value, 5100.0);
    EXPECT_DOUBLE_EQ(events[1].value, 4800.0);

    struct Case {
        const char* typed;
        juce::Rectangle<float> button;
        std::vector<std::string> sent;
        double applied;
        bool stillOpen;
    };
    const Case cases[] = {
        {"4k8", ui::ValueBubble::neighbourBounds(0), {"end", "apply"}, 4300, false},  // beside the nearest 4k7
        {"4k8", bubble.applyBounds(), {"preview", "end", "apply"}, 4800, false},      // it reads the field first
        {"4k8", bubble.revertBounds(), {"end", "revert"}, 0, false},
        {"4k8x", bubble.revertBounds(), {"end", "revert"}, 0, false},  // revert needs no valid entry
        {"4k8x", bubble.applyBounds(), {"end"}, 0, true},              // disabled: it only reads the field again
        {"4k8x", ui::ValueBubble::neighbourBounds(1), {}, 0, true},
    };
    for (const auto& c : cases) {
        open("R1");
        enter(c.typed);
        events.clear();
        bubble.mouseUp(mouseAt(bubble, centre(c.button)));
        std::vector<std::string> sent;
        for (const auto& e : events) sent.push_back(e.what);
        EXPECT_EQ(sent, c.sent) << c.typed;
        if (!events.empty() && events.back().what == "apply") {
            EXPECT_DOUBLE_EQ(events.back().value, c.applied);
        }
        EXPECT_EQ(bubble.isVisible(), c.stillOpen) << c.typed;
    }

    // Closed under the press (the editor found its state outdated): the
    // release applies nothing.
    for (const auto button : {ui::ValueBubble::neighbourBounds(0), bubble.revertBounds(), bubble.applyBounds()}) {
        open("R1");
        enter("4k8");
        bubble.dismiss();
        events.clear();
        bubble.mouseUp(mouseAt(bubble, centre(button)));
        EXPECT_TRUE(events.empty());
    }
}

// In a language whose decimal separator is a character of two or three
// bytes, the bubble opens on the part's own value written with it, reads it
// back, and shows it whole on the line under the field.
TEST_F(ValueBubbleTest, ALanguagesOwnSeparatorReadsBack) {
    const auto l1 = static_cast<size_t>(part("L1"));
    setup.values[l1] = 0.0047;
    const struct {
        const char* code;
        const char* separator;
    } languages[] = {{"x-middot", "\u00b7"}, {"x-arabic", "\u066b"}};
    for (const auto& language : languages) {
        auto& catalog = TextCatalog::instance();
        const auto separator = u8(language.separator);
        ASSERT_TRUE(catalog.loadLanguageFile(juce::String("{\"code\": \"") + language.code +
                                             "\", \"strings\": {\"number.decimal\": \"" + separator + "\"}}"));
        catalog.setLanguage(language.code);
        open("L1");
        EXPECT_EQ(bubble.valueField.getText(), "4" + separator + "7mH");
        EXPECT_TRUE(bubble.valid) << language.code;
        EXPECT_EQ(bubble.resultText, "= 4" + separator + u8("7\u00a0mH"));
        EXPECT_DOUBLE_EQ(bubble.value, 0.0047);

        enter(("2" + separator + "2m").toRawUTF8(), ("4" + separator + "7").toRawUTF8());
        EXPECT_TRUE(bubble.valid) << language.code;
        EXPECT_DOUBLE_EQ(bubble.value, 0.0022);
        EXPECT_DOUBLE_EQ(bubble.dcr, 4.7);
    }
}

// A taper button rewrites the field with the same value and the new taper;
// with an unreadable entry it starts again from the part's value.
TEST_F(ValueBubbleTest, TaperButtonsRewriteTheField) {
    struct Case {
        const char* typed;
        int button;
        const char* text;
    };
    const Case cases[] = {{"20k log", 2, "20k revlog"}, {"20k", 0, "20k lin"}, {"nope", 0, "50k lin"}};
    for (const auto& c : cases) {
        open("P3");
        enter(c.typed);
        bubble.mouseUp(mouseAt(bubble, ui::ValueBubble::taperBounds(c.button).getCentre()));
        EXPECT_EQ(bubble.valueField.getText(), c.text) << c.typed;
        EXPECT_EQ(static_cast<int>(bubble.taper), c.button) << c.typed;
        EXPECT_TRUE(bubble.valid);
    }
}

// A field shows the stored value with every digit it needs, so that what it
// reads back, previews and confirms is that value; Return on the unchanged
// fields closes the bubble without handing anything on.
TEST_F(ValueBubbleTest, FieldsHoldTheStoredValueWholeAndConfirmingThemChangesNothing) {
    struct Case {
        const char* ref;
        double value;
        double dcr;  // inductors only
        const char* valueText;
        const char* dcrText;
    };
    const Case cases[] = {
        {"R1", 4712.0, 0, "4k712", nullptr},
        {"R1", 1.13, 0, "1R13", nullptr},
        {"C1", 1e-7, 0, "100n", nullptr},
        {"P3", 12345.0, 0, "12k345 log", nullptr},
        {"L1", 0.0123, 1234.5, "12,3mH", "1k2345\u2126"},
    };
    for (const auto& c : cases) {
        const auto i = static_cast<size_t>(part(c.ref));
        setup = vntl::defaultSetup(*schematic);
        setup.values[i] = c.value;
        setup.dcr.resize(std::max(setup.dcr.size(), i + 1));
        setup.dcr[i] = c.dcr;
        open(c.ref);
        EXPECT_EQ(bubble.valueField.getText(), u8(c.valueText)) << c.ref;
        EXPECT_EQ(bubble.value, c.value) << c.ref;
        if (c.dcrText != nullptr) {
            EXPECT_EQ(bubble.dcrField.getText(), u8(c.dcrText)) << c.ref;
            EXPECT_EQ(bubble.dcr, c.dcr) << c.ref;
        }

        // Hovering the apply button and leaving previews the stored value.
        bubble.mouseMove(mouseAt(bubble, bubble.applyBounds().getCentre()));
        bubble.mouseExit(mouseAt(bubble, {-5.0f, -5.0f}));
        ASSERT_FALSE(events.empty()) << c.ref;
        EXPECT_EQ(events.back().what, "preview") << c.ref;
        EXPECT_EQ(events.back().value, c.value) << c.ref;

        events.clear();
        pressKey(bubble.valueField, returnKey);
        EXPECT_FALSE(bubble.isVisible()) << c.ref;
        ASSERT_EQ(events.size(), 2u) << c.ref;
        EXPECT_EQ(events[1].what, "end") << c.ref;
    }
}

// Keys reach the real text fields: typing previews, Return applies what was
// typed, Escape closes without applying; Return does nothing while invalid.
TEST_F(ValueBubbleTest, KeysTypeApplyAndEscape) {
    open("L1");
    typeInto(bubble.valueField, "68m");
    ASSERT_FALSE(events.empty());
    EXPECT_EQ(events.back().what, "preview");
    EXPECT_DOUBLE_EQ(events.back().value, 0.068);
    EXPECT_DOUBLE_EQ(events.back().dcr, 235.0) << "the part's own winding resistance";

    retype(bubble.dcrField, "300");
    EXPECT_DOUBLE_EQ(events.back().dcr, 300.0);

    retype(bubble.valueField, "68mx");
    EXPECT_EQ(events.back().what, "end");
    events.clear();
    pressKey(bubble.valueField, returnKey);
    EXPECT_TRUE(bubble.isVisible());
    for (const auto& e : events) EXPECT_NE(e.what, "apply");

    retype(bubble.valueField, "68m");
    events.clear();
    pressKey(bubble.dcrField, returnKey);
    ASSERT_EQ(events.size(), 3u);
    EXPECT_EQ(events[1].what, "end");
    EXPECT_EQ(events[2].what, "apply");
    EXPECT_DOUBLE_EQ(events[2].value, 0.068);
    EXPECT_DOUBLE_EQ(events[2].dcr, 300.0);
    EXPECT_FALSE(bubble.isVisible());

    open("R1");
    typeInto(bubble.valueField, "2k2");
    events.clear();
    pressKey(bubble.valueField, escapeKey);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].what, "end");
    EXPECT_FALSE(bubble.isVisible());
}

// What a user sees of the state: the message in the error colour, the
// hovered neighbour lit, the apply button filled only when it can apply.
TEST_F(ValueBubbleTest, PaintsStateInPaletteColours) {
    for (int palette = 0; palette < 2; ++palette) {
        currentPaletteIndex = palette;
        currentMemorySlot = 1 - palette;
        const auto& p = currentPalette();
        open("R1");
        struct Case {
            const char* typed;
            int hovered;  // neighbour, -1 none
            bool errorShown;
        };
        for (const auto& c : {Case{"4k8", 0, false}, Case{"4k8x", -1, true}, Case{"", -1, false}}) {
            enter(c.typed);
            bubble.hoveredZone = c.hovered + 1;
            const auto image = render(bubble);
            EXPECT_EQ(boxShowsInk(image, {12, 68, 306, 16}, p.surface, p.error), c.errorShown) << c.typed;
            EXPECT_EQ(boxShowsInk(image, {12, 68, 306, 16}, p.surface, p.textMuted), bubble.valid) << c.typed;
            const auto n0 = ui::ValueBubble::neighbourBounds(0);
            const auto lit = p.surface.overlaidWith(p.accentDim.withAlpha(static_cast<juce::uint8>(0x59)));
            EXPECT_TRUE(sameColour(pixelAt(image, {n0.getX() + 3, n0.getCentreY()}), c.hovered == 0 ? lit : p.panel))
                << c.typed;
            const auto apply = bubble.applyBounds();
            EXPECT_TRUE(sameColour(pixelAt(image, {apply.getX() + 3, apply.getCentreY()}),
                                   bubble.valid ? p.accentDim : p.surface))
                << c.typed;
        }
    }
}

}  // namespace
