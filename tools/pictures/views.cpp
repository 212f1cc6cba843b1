#include "tools/pictures/pictures.h"

#include "ui/AboutView.h"
#include "ui/DrawingHelpers.h"
#include "ui/Fonts.h"
#include "ui/Knob.h"
#include "ui/Palette.h"
#include "ui/Splitter.h"
#include "ui/VantrelLookAndFeel.h"
#include "ui/ViewBar.h"

namespace pictures {

// The editing bubbles (bubble_views.cpp).
std::unique_ptr<juce::Component> makeValueBubbles(Context& context);
std::unique_ptr<juce::Component> makeSourceLoadBubbles(Context& context);
std::unique_ptr<juce::Component> makeTextBubbles(Context& context);

namespace {

// The current schematic's knobs side by side, as a section would hold them,
// each bound to its live parameter. Alternate knobs are turned away from
// their neutral point so that value arcs show; the last is drawn dimmed as
// an ineffective knob would be.
class KnobRow : public juce::Component {
public:
    explicit KnobRow(Context& context) {
        const auto schematic = context.processor.currentSchematic();
        for (const auto& control : schematic->controls) {
            if (control.isSwitch) continue;
            auto* parameter = context.processor.parameters.getParameter(control.parameter);
            if (parameter == nullptr) continue;
            auto* knob = knobs.add(new ui::Knob(*parameter));
            knob->setName("Knob " + juce::String(control.parameter));
            knob->label = juce::String::fromUTF8(control.label.c_str());
            if (control.scale.size() >= 2) {
                knob->minLabel = juce::String::fromUTF8(control.scale[0].c_str());
                knob->maxLabel = juce::String::fromUTF8(control.scale[1].c_str());
            }
            knob->defaultValue = static_cast<float>(control.defaultValue);
            knob->neutral = static_cast<float>(control.neutral);
            knob->slot = control.slot;
            const float turned = knobs.size() % 2 == 0 ? 0.85f : 0.2f;
            parameter->setValueNotifyingHost(parameter->convertTo0to1(knobs.size() == 1 ? knob->neutral : turned));
            knob->attachment.sendInitialUpdate();
            addAndMakeVisible(knob);
        }
        if (knobs.size() > 1) knobs.getLast()->setAlpha(0.38f);
    }

    void resized() override {
        int x = 16;
        for (auto* knob : knobs) {
            knob->setBounds(x, 0, 104, getHeight());
            x += 104;
        }
    }

private:
    juce::OwnedArray<ui::Knob> knobs;
};

// The view bar with the schematic tab hovered.
std::unique_ptr<juce::Component> makeViewBar(Context&) {
    auto bar = std::make_unique<ui::ViewBar>();
    bar->hoveredTab = 2;
    return bar;
}

std::unique_ptr<juce::Component> makeSplitter(Context&) {
    return std::make_unique<ui::Splitter>();
}

std::unique_ptr<juce::Component> makeAbout(Context&) {
    auto about = std::make_unique<ui::AboutView>();
    about->setVisible(true);
    return about;
}

// What the look and feel draws for the framework: a popup menu with a
// header, ticked, highlighted, disabled and submenu items and a separator.
class MenuSample : public juce::Component {
public:
    explicit MenuSample(Context& context) : lookAndFeel(context.lookAndFeel) {}

    void paint(juce::Graphics& g) override {
        struct Item {
            const char* text;
            bool separator, active, highlighted, ticked, subMenu;
        };
        const Item items[] = {
            {"Ouvrir un projet…", false, true, false, false, false},
            {"Enregistrer le projet", false, true, true, false, false},
            {"", true, false, false, false, false},
            {"Langue", false, true, false, false, true},
            {"Palette ambre", false, true, false, true, false},
            {"Annuler", false, false, true, false, false},
        };
        const int border = lookAndFeel.getPopupMenuBorderSize();
        lookAndFeel.drawPopupMenuBackground(g, getWidth(), getHeight());
        int y = border;
        for (const auto& item : items) {
            int width = 0, height = 0;
            lookAndFeel.getIdealPopupMenuItemSize(juce::String::fromUTF8(item.text), item.separator, 0, width, height);
            lookAndFeel.drawPopupMenuItem(g, {0, y, getWidth(), height}, item.separator, item.active, item.highlighted,
                                          item.ticked, item.subMenu, juce::String::fromUTF8(item.text), {}, nullptr,
                                          nullptr);
            y += height;
        }
    }

private:
    juce::LookAndFeel& lookAndFeel;
};

// The shared drawing helpers side by side: a bubble with pill buttons in
// every state, a chevron, and texts shortened into narrow boxes.
class HelperSample : public juce::Component {
public:
    void paint(juce::Graphics& g) override {
        const auto& p = currentPalette();
        drawPanel(g, {10, 10, 200, 160});
        drawBubbleBackground(g, {230, 20, 250, 140});
        drawPillButton(g, {246, 40, 100, 26}, "Appliquer", true, false, true);
        drawPillButton(g, {362, 40, 100, 26}, "Appliquer", true, true, true);
        drawPillButton(g, {246, 76, 100, 26}, "Revenir", false, false, true);
        drawPillButton(g, {362, 76, 100, 26}, "Revenir", false, true, true);
        drawPillButton(g, {246, 112, 100, 26}, juce::String::fromUTF8("Série la plus proche"), false, false, false);
        drawChevron(g, {190, 30}, p.textMuted);
        const auto ui = makeUiFont(13, false, 0);
        const auto mono = makeMonoFont(13, false);
        drawTextInBox(g, juce::String::fromUTF8("4,7\u00a0k\u2126"), ui, {26, 30, 150, 20},
                      juce::Justification::centredLeft, p.text, 1);
        drawTextInBox(g, juce::String::fromUTF8("4,7\u00a0k\u03a9"), mono, {26, 54, 150, 20},
                      juce::Justification::centredLeft, p.text, 1);
        drawTextInBox(g, "R1, R2, R3, R4, R5, R6", ui, {26, 78, 64, 20}, juce::Justification::centredLeft, p.accent, 1);
        drawTextInBox(g, juce::String::fromUTF8("Trop petit : au moins 1\u00a0\u03a9"), ui, {26, 102, 84, 20},
                      juce::Justification::centredLeft, p.error, 1);
        drawTextInBox(g, upperCaseFrench(juce::String::fromUTF8("réglage des aigus")), makeUiFont(11, true, 2.5f),
                      {26, 130, 168, 20}, juce::Justification::centredLeft, p.textMuted, 1);
    }
};

}  // namespace

const std::vector<View>& views() {
    static const std::vector<View> table{
        {"viewbar", 900, 30, Backdrop::Window, makeViewBar},
        {"splitter", 300, 10, Backdrop::Window, makeSplitter},
        {"knobs", 660, 230, Backdrop::Panel, [](Context& c) { return std::make_unique<KnobRow>(c); }},
        {"about", 700, 480, Backdrop::Window, makeAbout},
        {"menu", 260, 164, Backdrop::Window, [](Context& c) { return std::make_unique<MenuSample>(c); }},
        {"helpers", 500, 180, Backdrop::Window, [](Context&) { return std::make_unique<HelperSample>(); }},
        {"valuebubble", 1110, 482, Backdrop::Window, makeValueBubbles},
        {"sourceloadbubble", 1110, 232, Backdrop::Window, makeSourceLoadBubbles},
        {"textbubble", 930, 326, Backdrop::Window, makeTextBubbles},
    };
    return table;
}

}  // namespace pictures
