#include "tools/pictures/pictures.h"

#include "engine/model/edit_operations.h"
#include "engine/model/schematic_translation.h"
#include "engine/model/setup.h"
#include "engine/simulation/control_effect.h"
#include "engine/simulation/frequency_response.h"
#include "text/TextCatalog.h"
#include "ui/panels/AboutView.h"
#include "ui/views/CurveView.h"
#include "ui/look/DrawingHelpers.h"
#include "ui/look/Fonts.h"
#include "ui/widgets/Knob.h"
#include "ui/look/Palette.h"
#include "ui/panels/PreferencesView.h"
#include "ui/views/SchematicView.h"
#include "ui/widgets/Splitter.h"
#include "ui/views/StoredView.h"
#include "ui/look/VantrelLookAndFeel.h"
#include "ui/widgets/ViewBar.h"

namespace pictures {

// The editing bubbles (bubble_views.cpp).
std::unique_ptr<juce::Component> makeValueBubbles(Context& context);
std::unique_ptr<juce::Component> makeSourceLoadBubbles(Context& context);
std::unique_ptr<juce::Component> makeTextBubbles(Context& context);
// The main menu (menu_views.cpp).
std::unique_ptr<juce::Component> makeMainMenu(Context& context);
// The sections and the top bar (bar_views.cpp).
std::unique_ptr<juce::Component> makeKitSections(Context& context);
std::unique_ptr<juce::Component> makeTopBar1280(Context& context);
std::unique_ptr<juce::Component> makeTopBar1199(Context& context);
// The bubbles opened in a whole window on the kit (editor_bubble_views.cpp).
std::unique_ptr<juce::Component> makeEditorValueBubble(Context& context, const char* id, const char* typed,
                                                       int hovered);
std::unique_ptr<juce::Component> makeEditorSourceLoadBubble(Context& context, const char* source, const char* load);
std::unique_ptr<juce::Component> makeEditorTextBubble(Context& context, int field, const char* typed);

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
            auto* knob = knobs.add(ui::makeKnob(*parameter, control).release());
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

// The snapshots panel at the editor's size for the kit's sections, holding
// `count` snapshots: with 3 the second is selected and the first hovered;
// with 20 the list is scrolled and the last one's name open for renaming,
// a toolbar hint showing.
std::unique_ptr<juce::Component> makeStored(int count) {
    static const char* const names[] = {"Réglage 1", "Voix claire", "Basse ronde et chaude pour la prise de son"};
    auto view = std::make_unique<ui::StoredView>();
    std::vector<vntl::StoredSetting> rows(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i)
        rows[static_cast<size_t>(i)].name = i < 3 ? names[i] : "Réglage " + std::to_string(i + 1);
    view->setSize(220, 320);
    view->setRows(rows);
    if (count == 3) {
        view->selectRow(1);
        view->hoveredRow = 0;
    } else if (count > 3) {
        view->beginRename(count - 1);
        view->hoveredButton = ui::StoredView::updateButton;
    }
    return view;
}

// The preferences over the editor, with chosen options, the user's texts
// and a hovered chip (E48).
std::unique_ptr<juce::Component> makePreferences(Context&) {
    auto view = std::make_unique<ui::PreferencesView>();
    view->prefs.palette = currentPaletteIndex.load();
    view->prefs.language = TextCatalog::instance().current;
    view->prefs.zoom = 125;
    view->prefs.resistors = 96;
    view->prefs.author = juce::String::fromUTF8("Hélène Marchand");
    view->prefs.company = "Studio Corvath";
    view->setSize(900, 600);
    view->dressUserFields();
    view->hoveredRow = 3;
    view->hoveredChip = 2;
    view->setVisible(true);
    return view;
}

// A built-in schematic in the schematic view, in the catalogue's language,
// as the editor shows it when the panel first opens. The edited variant of
// the kit has a part value off its series, an opened wire, a switch moved,
// a disabled position, a filled-in title block and the hover bubble of the
// edited part.
class SchematicSample : public juce::Component {
public:
    SchematicSample(Context& context, size_t index, bool edited)
        : schematic(vntl::localiseSchematic(*context.processor.originalLibrary.at(index),
                                            TextCatalog::instance().current.toStdString())) {
        view.schematic = &schematic;
        view.setup = vntl::defaultSetup(schematic);
        if (edited) edit();
        addAndMakeVisible(view);
    }

    void resized() override {
        view.setBounds(getLocalBounds());
        view.rebuildDrawing();
        if (hoverComponent >= 0) hoverOver(hoverComponent);
    }

private:
    void edit() {
        auto& setup = view.setup;
        for (size_t c = 0; c < schematic.components.size(); ++c)
            if (schematic.components[c].kind == vntl::ComponentKind::Resistor) {
                hoverComponent = static_cast<int>(c);
                vntl::setComponentValue(schematic, setup, hoverComponent, schematic.components[c].value * 1.07,
                                        vntl::Taper::Lin, 0.0);
                break;
            }
        for (size_t w = 0; w < schematic.wires.size(); ++w)
            if (schematic.wires[w].openable) {
                vntl::toggleWireOpen(schematic, setup, static_cast<int>(w));
                break;
            }
        setup.switches[0] = 5;
        vntl::togglePositionEnabled(schematic, setup, 1, 2);
        view.canUndo = true;
        view.titleBlock.title = "Correcteur trois bandes, version studio";
        view.titleBlock.description =
            "Réseau passif à placer entre deux étages de gain ; les valeurs de l'aigu sont à revoir après écoute "
            "sur la console, puis à reporter dans le dossier technique.";
        view.titleBlock.author = "Claire Mésange";
        view.titleBlock.company = "Atelier Corvath";
        view.titleBlock.created = "2024-03-18";
        view.titleBlock.revised = "2024-05-02";
        view.producer = "Vantrel 1.0 (5.9.7)";
    }

    // The bubble as the mouse would raise it over the part's zone.
    void hoverOver(int component) {
        for (size_t i = 0; i < view.drawing.hitZones.size(); ++i) {
            const auto& zone = view.drawing.hitZones[i];
            if (zone.component != component || zone.position >= 0) continue;
            view.hoveredZone = static_cast<int>(i);
            view.hoverPoint = view.toScreen({(zone.box.minX + zone.box.maxX) / 2, (zone.box.minY + zone.box.maxY) / 2});
            view.updateHoverText();
            return;
        }
    }

    vntl::Schematic schematic;
    ui::SchematicView view;
    int hoverComponent = -1;
};

std::function<std::unique_ptr<juce::Component>(Context&)> makeSchematic(size_t index, bool edited = false) {
    return [index, edited](Context& c) { return std::make_unique<SchematicSample>(c, index, edited); };
}

// The kit's real response with every layer on, as the editor computes it:
// knobs turned, two resistors edited (one off its series), series values in
// force, so the reference and the exact-value curve both differ from the
// main one, and the gain that makes up for the insertion loss. The cursor
// sits where the readout has to move aside.
std::unique_ptr<juce::Component> makeCurve(Context& context, int scaleDb, double cursorHz) {
    const auto schematic = context.processor.currentSchematic();
    auto setup = vntl::defaultSetup(*schematic);
    setup.knobs = {0.6, 0.2, 0.3, 0.75, 0.35, 0.0};
    for (const auto& [id, value] : {std::pair{"r3", 8660.0}, std::pair{"r4", 3300.0}})
        if (const int index = schematic->componentIndex(id); index >= 0) setup.values[size_t(index)] = value;
    setup.seriesMode = true;
    vntl::SeriesChoice series;
    {
        const juce::ScopedLock held(context.processor.lock);
        series = context.processor.seriesChoice;
    }
    const double gain = vntl::compensationGain(*schematic, vntl::effectiveSetup(*schematic, setup, series));
    const auto curveOf = [&](const vntl::Setup& s) {
        auto curve = vntl::responseCurve(*schematic, vntl::effectiveSetup(*schematic, s, series), vntl::responseGrid());
        for (auto& m : curve.magnitudeDb) m += gain;
        return curve;
    };
    auto reference = vntl::defaultSetup(*schematic);
    reference.knobs = setup.knobs;
    reference.seriesMode = setup.seriesMode;
    auto exact = setup;
    exact.seriesMode = false;

    auto view = std::make_unique<ui::CurveView>();
    const auto main = curveOf(setup);
    view->frequencies = main.frequencies;
    view->magnitudes = main.magnitudeDb;
    view->phases = main.phaseDeg;
    view->curveValid = main.ok;
    view->referenceMagnitudes = curveOf(reference).magnitudeDb;
    view->referenceValid = main.ok;
    view->otherMagnitudes = curveOf(exact).magnitudeDb;
    view->otherValid = main.ok;
    view->otherIsExact = true;
    view->layers = {true, true, true, scaleDb, true};
    view->cursorFrequency = cursorHz;
    return view;
}

}  // namespace

const std::vector<View>& views() {
    static const std::vector<View> table{
        {"viewbar", 900, 30, Backdrop::Window, makeViewBar},
        {"splitter", 300, 10, Backdrop::Window, makeSplitter},
        {"knobs", 660, 230, Backdrop::Panel, [](Context& c) { return std::make_unique<KnobRow>(c); }},
        {"about", 700, 480, Backdrop::Window, makeAbout},
        {"menu", 260, 164, Backdrop::Window, [](Context& c) { return std::make_unique<MenuSample>(c); }},
        {"main-menu", 330, 470, Backdrop::Window, makeMainMenu},
        {"helpers", 500, 180, Backdrop::Window, [](Context&) { return std::make_unique<HelperSample>(); }},
        {"stored-0", 220, 320, Backdrop::Window, [](Context&) { return makeStored(0); }},
        {"stored-3", 220, 320, Backdrop::Window, [](Context&) { return makeStored(3); }},
        {"stored-20", 220, 320, Backdrop::Window, [](Context&) { return makeStored(20); }},
        {"preferences", 900, 600, Backdrop::Window, makePreferences},
        // The schematic panel at the size it first opens with in the default window;
        // the edited kit taller, to show the whole drawing with its cartouche.
        {"schematic-kit", 1240, 300, Backdrop::Window, makeSchematic(0)},
        {"schematic-kit-edited", 1240, 760, Backdrop::Window, makeSchematic(0, true)},
        {"schematic-passe-bas", 1240, 300, Backdrop::Window, makeSchematic(1)},
        {"schematic-passe-haut", 1240, 300, Backdrop::Window, makeSchematic(2)},
        {"schematic-creux", 1240, 300, Backdrop::Window, makeSchematic(3)},
        {"schematic-cloche", 1240, 300, Backdrop::Window, makeSchematic(4)},
        {"schematic-plateau-aigu", 1240, 300, Backdrop::Window, makeSchematic(5)},
        {"schematic-plateau-grave", 1240, 300, Backdrop::Window, makeSchematic(6)},
        {"curve6", 684, 362, Backdrop::Window, [](Context& c) { return makeCurve(c, 6, 1000.0); }},
        {"curve12", 684, 362, Backdrop::Window, [](Context& c) { return makeCurve(c, 12, 17000.0); }},
        {"curve18", 684, 362, Backdrop::Window, [](Context& c) { return makeCurve(c, 18, 60.0); }},
        {"curve24", 684, 362, Backdrop::Window, [](Context& c) { return makeCurve(c, 24, 3000.0); }},
        {"valuebubble", 1110, 482, Backdrop::Window, makeValueBubbles},
        {"sourceloadbubble", 1110, 232, Backdrop::Window, makeSourceLoadBubbles},
        {"textbubble", 930, 326, Backdrop::Window, makeTextBubbles},
        {"sections-kit", 1280, 294, Backdrop::Window, makeKitSections},
        {"topbar-1280", 1280, 52, Backdrop::Window, makeTopBar1280},
        {"topbar-1199", 1199, 52, Backdrop::Window, makeTopBar1199},
        // Over the kit in a whole window: valid, refused, a series neighbour hovered.
        {"editor-value", 820, 470, Backdrop::None, [](Context& c) { return makeEditorValueBubble(c, "r1", "4k8", 0); }},
        {"editor-value-error", 820, 470, Backdrop::None,
         [](Context& c) { return makeEditorValueBubble(c, "c5", "47nx", 0); }},
        {"editor-value-neighbour", 820, 470, Backdrop::None,
         [](Context& c) { return makeEditorValueBubble(c, "r1", "4k8", 3); }},
        {"editor-value-pot", 820, 470, Backdrop::None,
         [](Context& c) { return makeEditorValueBubble(c, "p3", "20k log", 0); }},
        {"editor-sourceload", 820, 470, Backdrop::None,
         [](Context& c) { return makeEditorSourceLoadBubble(c, "600", "10k"); }},
        {"editor-sourceload-error", 820, 470, Backdrop::None,
         [](Context& c) { return makeEditorSourceLoadBubble(c, "1k", "499"); }},
        {"editor-text", 820, 470, Backdrop::None, [](Context& c) { return makeEditorTextBubble(c, 7, "31/12/2024"); }},
        {"editor-text-error", 820, 470, Backdrop::None,
         [](Context& c) { return makeEditorTextBubble(c, 6, "31/02/2024"); }},
    };
    return table;
}

}  // namespace pictures
