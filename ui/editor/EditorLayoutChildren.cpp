// Placing the views from the pure layout, and showing or hiding a panel with
// the window growing or shrinking by its height. Lengths in the layout are
// logical pixels; the window is that times the zoom factor. Message thread.

#include "ui/editor/VantrelEditor.h"

#include "ui/editor/WindowPlace.h"

#include "text/TextCatalog.h"
#include "ui/look/Fonts.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr float defaultWidth = 1280.0f;  // before the editor has a size
constexpr float defaultHeight = 800.0f;
constexpr float panelGap = 12.0f;           // between two panels
constexpr float firstPanelHeight = 300.0f;  // a response or schematic panel never opened before
constexpr int screenMargin = 8;             // kept free inside the screen's work area, right and bottom
// Smaller, the texts could not be read: a window placed with less room than
// that runs past the screen instead.
constexpr float smallestScreenScale = 0.5f;

int ceilToInt(float v) {
    return static_cast<int>(std::ceil(v));
}

juce::Rectangle<int> pixels(const LayoutRect& r) {
    return r.toNearestInt();
}

// The view's top-left corner and area where the X server shows it, and the
// display holding that area.
struct PlaceOnScreen {
    juce::Point<int> topLeft;
    juce::Rectangle<int> workArea;
};

std::optional<PlaceOnScreen> placeOnScreen(const juce::Component& view) {
    const auto topLeft = ui::shownScreenPosition(view);
    if (!topLeft) return std::nullopt;
    const auto* display = juce::Desktop::getInstance().getDisplays().getDisplayForRect(
        {topLeft->x, topLeft->y, view.getWidth(), view.getHeight()});
    if (display == nullptr) return std::nullopt;
    return PlaceOnScreen{*topLeft, display->userArea};
}

}  // namespace

void VantrelEditor::layoutChildren() {
    auto& catalog = TextCatalog::instance();
    LayoutInput input;
    input.sections = sectionList;
    input.showControls = prefs.showControls;
    input.showResponse = prefs.showResponse;
    input.showSchematic = prefs.showSchematic;
    input.schematicShare = prefs.schematicShare;
    input.showStored = prefs.showStored && prefs.showControls;
    input.titleWidth = textWidth(catalog.text("app.title"), makeUiFont(15.0f, true, 3.0f));
    input.compensateWidth = textWidth(catalog.text("top.compensate"), makeUiFont(12.0f, false, 0.0f));
    input.gainLabelWidth = textWidth(catalog.text("top.gain"), makeUiFont(10.0f, false, 1.5f));
    input.storedToggleWidth = textWidth(catalog.text("top.stored"), makeUiFont(12.0f, false, 0.0f));

    // The minimum size does not depend on the size: it tells how far the
    // screen lets the zoom go, so that the window and all it holds stay on it.
    screenScaleLimit = std::numeric_limits<float>::max();
    const auto room = roomOnScreen();
    if (room) {
        const auto minimum = computeEditorLayout(input);
        // Just under the room, so that the minimum rounded up still fits.
        const float roomWidth = static_cast<float>(room->x) - 0.01f;
        const float roomHeight = static_cast<float>(room->y) - 0.01f;
        const float fit = std::min(roomWidth / minimum.minWidth, roomHeight / minimum.minHeight);
        // Where the window squeezed to its least still passes the screen, the
        // whole is drawn smaller rather than its right end (the last section,
        // the memories, the main menu, the grip) cut off out of reach. The
        // snapshots panel stands beside the sections, which cannot give way:
        // its least width is the minimum's.
        const float leastWidth = input.showStored ? minimum.minWidth : minimum.fitWidth;
        const float needed = std::min(roomWidth / leastWidth, roomHeight / minimum.fitHeight);
        const float smallest = std::clamp(needed, smallestScreenScale, 1.0f);
        screenScaleLimit = std::max(smallest, fit);
    }
    const float z = zoomFactor();
    input.width = static_cast<float>(getWidth()) / z;
    input.height = static_cast<float>(getHeight()) / z;
    if (input.width <= 0.0f || input.height <= 0.0f) {
        input.width = defaultWidth;
        input.height = defaultHeight;
    }
    layout = computeEditorLayout(input);

    // The host window may not shrink below the minimum; a window already
    // smaller grows at once (its resize lays it out again). On a screen
    // smaller than the minimum, the room there is the minimum.
    const auto minimum = minimumWithinRoom(layout, z, room);
    const int minWidth = minimum.x;
    const int minHeight = minimum.y;
    const auto applyLimits = [&] {
        if (appliedMinimumSize == std::array<int, 2>{minWidth, minHeight}) return false;
        appliedMinimumSize = {minWidth, minHeight};
        const auto before = getBounds();
        setResizeLimits(minWidth, minHeight, 10000, 10000);
        // The framework fits the editor into its new limits at once; that
        // resize has laid everything out already.
        return getBounds() != before;
    };
    const bool tooSmall = getWidth() < minWidth || getHeight() < minHeight;
    if (getWidth() > 0 && tooSmall && !resizing) {
        {
            const juce::ScopedValueSetter<bool> guard(resizing, true);
            setSize(std::max(getWidth(), minWidth), std::max(getHeight(), minHeight));
        }
        applyLimits();
        return;
    }
    if ((!tooSmall || getWidth() <= 0) && applyLimits()) return;

    const auto logicalWidth = ceilToInt(input.width);
    const auto logicalHeight = ceilToInt(input.height);
    content.setTransform(juce::AffineTransform::scale(z));
    content.setBounds(0, 0, logicalWidth, logicalHeight);

    topBar.setBounds(pixels(layout.bar));
    topBar.applyLayout(layout);

    for (int i = 0; i < sections.size(); ++i) {
        auto* section = sections[i];
        const bool visible = prefs.showControls && static_cast<size_t>(i) < layout.sections.size();
        section->setVisible(visible);
        if (!visible) continue;
        section->applyLayout(layout.sections[static_cast<size_t>(i)]);
    }

    curveView.setVisible(prefs.showResponse);
    curveView.setBounds(pixels(layout.response));
    schematicView.setVisible(prefs.showSchematic);
    schematicView.setBounds(pixels(layout.schematic));
    const std::initializer_list<juce::Component*> overlays{&preferencesView, &aboutView};
    for (auto* overlay : overlays)
        if (overlay->isVisible()) overlay->setBounds(0, 0, content.getWidth(), content.getHeight());

    const bool storedShown = layout.storedPanel.getWidth() > 0.0f && layout.storedPanel.getHeight() > 0.0f;
    storedView.setVisible(storedShown);
    storedView.setBounds(pixels(layout.storedPanel));
    if (storedShown != topBar.storedShown) {
        topBar.storedShown = storedShown;
        topBar.repaint();
    }

    splitter.setVisible(prefs.showResponse && prefs.showSchematic);
    splitter.setBounds(pixels(layout.splitter));
    viewBar.setBounds(pixels(layout.viewBar));
    const std::array<bool, 3> shown{prefs.showControls, prefs.showResponse, prefs.showSchematic};
    if (viewBar.shown != shown) {
        viewBar.shown = shown;
        viewBar.repaint();
    }
    placeOpenBubbles();

    repaint();
}

void VantrelEditor::toggleView(int view) {
    if (view < 0 || view > 2) return;
    std::array<bool, 3> flags{prefs.showControls, prefs.showResponse, prefs.showSchematic};
    flags[static_cast<size_t>(view)] = !flags[static_cast<size_t>(view)];
    if (!flags[0] && !flags[1] && !flags[2]) return;  // one panel always stays

    const std::array<float, 3> heights{layout.sectionHeight, layout.response.getHeight(), layout.schematic.getHeight()};
    auto& remembered = rememberedHeights[static_cast<size_t>(view)];
    const bool opening = flags[static_cast<size_t>(view)];
    float opened = 0.0f, change = 0.0f;
    if (opening) {
        opened = remembered > 0.0f ? remembered : (view == 0 ? layout.sectionHeight : firstPanelHeight);
        change = opened + panelGap;
    } else {
        remembered = heights[static_cast<size_t>(view)];
        change = -(remembered + panelGap);
    }

    prefs.showControls = flags[0];
    prefs.showResponse = flags[1];
    prefs.showSchematic = flags[2];
    if (opening && view > 0 && prefs.showResponse && prefs.showSchematic) {
        const float response = view == 1 ? opened : heights[1];
        const float schematic = view == 2 ? opened : heights[2];
        if (response + schematic > 0.0f)
            prefs.schematicShare = juce::jlimit(0.05f, 0.95f, schematic / (response + schematic));
    }
    markSettingsDirty();
    curveSignature.clear();  // an opened response panel gets a fresh curve

    const int presentHeight = getHeight();
    {
        const juce::ScopedValueSetter<bool> guard(resizing, true);
        layoutChildren();
    }

    const float z = zoomFactor();
    const int minHeight = minimumOnScreen().y;
    int newHeight = std::max(minHeight, juce::roundToInt(z * change + static_cast<float>(presentHeight)));
    if (change > 0.0f) newHeight = grownWithinWorkArea({getWidth(), newHeight}).y;
    if (newHeight != getHeight()) setSize(getWidth(), newHeight);
}

std::optional<juce::Rectangle<int>> VantrelEditor::workAreaOnScreen() const {
    const auto place = placeOnScreen(*this);
    if (!place) return std::nullopt;
    return place->workArea;
}

std::optional<juce::Point<int>> VantrelEditor::roomOnScreen() const {
    const auto place = placeOnScreen(*this);
    if (!place) return std::nullopt;
    const juce::Point<int> room{place->workArea.getRight() - place->topLeft.x - screenMargin,
                                place->workArea.getBottom() - place->topLeft.y - screenMargin};
    if (room.x <= 0 || room.y <= 0) return std::nullopt;  // placed off its display
    return room;
}

juce::Point<int> VantrelEditor::minimumOnScreen() const {
    return minimumWithinRoom(layout, zoomFactor(), roomOnScreen());
}

juce::Point<int> VantrelEditor::grownWithinWorkArea(juce::Point<int> size) const {
    const auto room = roomOnScreen();
    if (!room) return size;
    const auto minimum = minimumWithinRoom(layout, zoomFactor(), room);
    const int limits[] = {room->x, room->y};
    const int smallest[] = {minimum.x, minimum.y};
    int grown[] = {size.x, size.y};
    for (int i = 0; i < 2; ++i)
        if (limits[i] < grown[i]) grown[i] = std::max(smallest[i], limits[i]);
    return {grown[0], grown[1]};
}

void VantrelEditor::keepWithinWorkArea() {
    layoutChildren();  // the zoom, and the minimum, as far as this screen lets them go
    const auto size = grownWithinWorkArea({getWidth(), getHeight()});
    if (size != juce::Point<int>(getWidth(), getHeight())) setSize(size.x, size.y);
}

void VantrelEditor::followScreen() {
    // Until the window first shows, at every tick: it is fitted before the
    // user can look at it. For a moment after, at every tick too, and
    // fitted again where it goes: the window manager may still be placing
    // the host's window, and the room of its first place would stay.
    // Later moves on one screen are the user's, who may put the window
    // partly off it.
    const bool settling = fittedWorkArea && settleTicks < screenSettleTicks;
    if (settling) ++settleTicks;
    if (fittedWorkArea && !settling && ++screenCheckTicks < screenCheckEveryTicks) return;
    screenCheckTicks = 0;
    ui::followShownPosition(*this);
    const auto place = placeOnScreen(*this);
    if (!place) return;
    if (place->workArea == fittedWorkArea && !(settling && place->topLeft != fittedTopLeft)) return;
    fittedWorkArea = place->workArea;
    fittedTopLeft = place->topLeft;
    keepWithinWorkArea();
}
