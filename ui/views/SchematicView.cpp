/*
 * Turns a schematic and its setup into a drawing and lets the mouse explore and edit it. The
 * circuit and display options go through the layout engine into a display list, whose hit zones
 * then drive the hover texts, the cursor and the clicks reported through callbacks. A zoom of 0
 * stands for the fitted view, computed afresh from the current size whenever it is needed, while a
 * positive zoom goes with a stored centre. Hovered and pressed zones are indices into the current
 * drawing, so they are checked against its zone list before use. Panning and zooming end in one
 * place that limits the view, repaints and then notifies the owner.
 */
#include "ui/views/SchematicView.h"

#include "engine/drawing/schematic_layout.h"
#include "engine/simulation/network_compiler.h"
#include "text/TextCatalog.h"
#include "ui/look/Fonts.h"
#include "ui/look/Palette.h"
#include "ui/look/ValueTexts.h"

#include <algorithm>
#include <cmath>

namespace ui {

namespace {

constexpr float buttonTop = 6.0f;
constexpr float buttonHeight = 19.0f;
// Kept in pixels and divided by the scale at each hit test, so the reach around a zone feels the
// same at every zoom.
constexpr double hitTolerancePixels = 6.0;
constexpr int panThresholdPixels = 5;
constexpr double wheelPanPixels = 400.0;  // per whole wheel step
// Raised to four times the wheel delta: a delta of 0.25 zooms by 1.25, a delta of 1 by about 2.44.
constexpr double wheelZoomBase = 1.25;    // per quarter wheel step, with Ctrl

constexpr float bubbleWrapWidth = 300.0f;  // hover texts wrap into lines no wider

juce::String uiText(const char* key) {
    return TextCatalog::instance().text(key);
}

std::string utf8(const juce::String& text) {
    return text.toStdString();
}

// Measured from the catalog's text at each call, so the header buttons move with the language;
// drawing and hit testing must use the same bounds.
float buttonWidth(const char* key, float padding) {
    return textWidth(uiText(key), makeUiFont(11.0f, false, 0.0f)) + padding;
}

}  // namespace

SchematicView::SchematicView() {
    setName("SchematicView");
}

SchematicView::~SchematicView() = default;

// --- Model -------------------------------------------------------------------

void SchematicView::rebuildDrawing() {
    // Emptied before the early return, so a missing schematic or one without a drawing leaves
    // nothing of the previous drawing behind.
    drawing = vntl::DisplayList();
    if (schematic == nullptr || !schematic->hasDrawing) return;

    // The network only tells which parts carry signal; a refused circuit
    // still gets its drawing, with every part counted in service.
    std::vector<bool> inService;
    if (const auto network = vntl::compileNetwork(*schematic, setup); network->ok) inService = network->inService;

    vntl::DrawingOptions options;
    options.inputLabel = utf8(uiText("schematic.input"));
    options.outputLabel = utf8(uiText("schematic.output"));
    options.decimalSeparator = decimalSeparatorChar();
    options.series.resistors = resistorSeries;
    options.series.capacitors = capacitorSeries;
    options.series.inductors = inductorSeries;
    // Resistors, capacitors and inductors follow the chosen series; potentiometers stay on this
    // one whatever is chosen.
    options.series.potentiometers = vntl::PreferredSeries::Usual;
    options.symbolSize = vntl::defaultSymbolSize;
    options.textScale = 1.0;
    options.documentMode = false;
    options.titleBlock = titleBlockTextsFor(titleBlock);
    // Set after titleBlockTextsFor, which returns the name and producer empty; the other order
    // would lose both.
    options.titleBlock.schematicName = schematic->name;
    options.titleBlock.producer = utf8(producer);
    // The cartouche's texts measured as they are drawn (regular monospaced
    // face, fallback fonts included), at a large size and scaled: the widths
    // of a typeface grow in proportion to its height.
    options.measureText = [](const std::string& text, double size) {
        // A text 240 wide at height 100 is 240 * 5 / 100 = 12 wide at size 5.
        constexpr float measuredHeight = 100.0f;
        return static_cast<double>(textWidth(fromUtf8(text), makeMonoFont(measuredHeight, false))) * size /
               measuredHeight;
    };

    drawing = vntl::layoutSchematic(*schematic, setup, inService, options);
}

void SchematicView::updateHoverText() {
    // Text and box are cleared first, so each early return below leaves no bubble. Only the index
    // in hoveredZone is trusted as input, and it may come from an earlier drawing with more zones,
    // hence the range check.
    hoverText.clear();
    hoverBox = {};
    if (hoveredZone < 0 || schematic == nullptr || hoveredZone >= static_cast<int>(drawing.hitZones.size())) return;
    const auto& zone = drawing.hitZones[static_cast<size_t>(hoveredZone)];
    const auto& catalog = TextCatalog::instance();
    const auto componentCount = static_cast<int>(schematic->components.size());
    const auto wireCount = static_cast<int>(schematic->wires.size());
    const juce::String dash = juce::String::fromUTF8(" \u2014 ");

    // Switch positions come first because such a zone names its component too; a component's body
    // is the case with a negative position. Indices are checked against the schematic, and a zone
    // that matches no case keeps the text empty.
    if (zone.position >= 1 && zone.component >= 0 && zone.component < componentCount) {
        const auto& ref = schematic->components[static_cast<size_t>(zone.component)].ref;
        const auto& disabled = vntl::disabledPositions(*schematic, setup, zone.switchSlot);
        // Positions count from 1 and the list from 0: position 3 reads entry 2. A position past
        // the end of the list counts as enabled.
        const auto bit = static_cast<size_t>(zone.position - 1);
        const bool isDisabled = bit < disabled.size() && disabled[bit];
        // The last enabled position is tested first, as it cannot be switched off and needs its
        // own text.
        const char* key = zone.lastPosition ? "schematic.position.last"
                          : isDisabled      ? "schematic.position.off"
                                            : "schematic.position.on";
        hoverText = formatText(catalog.text(key), fromUtf8(ref), juce::String(zone.position));
    } else if (zone.position < 0 && zone.component >= 0 && zone.component < componentCount) {
        const auto& component = schematic->components[static_cast<size_t>(zone.component)];
        const auto& shown = vntl::displayedReference(*schematic, setup, zone.component);
        // When the setup shows a part under another reference, the text gives both, the shown one
        // first.
        hoverText = shown == component.ref
                        ? fromUtf8(shown)
                        : formatText(catalog.text("schematic.originalRef"), fromUtf8(shown), fromUtf8(component.ref));
        if (!component.description.empty()) hoverText += dash + fromUtf8(component.description);
    } else if (zone.wire >= 0 && zone.wire < wireCount) {  // a title-block cell has no text
        const auto& wire = schematic->wires[static_cast<size_t>(zone.wire)];
        const auto w = static_cast<size_t>(zone.wire);
        // The setup's list may be shorter than the schematic's wires; a wire beyond it keeps its
        // initial state.
        const bool open = w < setup.openWires.size() ? setup.openWires[w] : wire.initiallyOpen;
        hoverText = fromUtf8(wire.label) + dash + catalog.text(open ? "schematic.wire.open" : "schematic.wire.closed");
    }
    if (hoverText.isEmpty()) return;

    hoverLayoutColour = currentPalette().text;
    hoverLayout = layoutHoverText(hoverLayoutColour);
    // Rounded up before the padding, so the text never exceeds its room: 120.3 by 15 gives a
    // bubble of 141 by 27.
    hoverBubbleSize = {std::ceil(hoverLayout.getWidth()) + 20.0f, std::ceil(hoverLayout.getHeight()) + 12.0f};
    placeHoverBubble();
}

// Tries right of and below the pointer, flips to the other side if that passes the limit, then
// clamps. It reuses the measured size, so following the mouse inside a zone needs no new text
// layout.
void SchematicView::placeHoverBubble() {
    hoverBox = {};
    if (hoverText.isEmpty()) return;
    const float bw = hoverBubbleSize.x;
    const float bh = hoverBubbleSize.y;
    // Four pixels inside the area's right edge, as 5 is from its left edge at 1. For an area 400
    // wide the limit is 397.
    const float right = std::max(areaWidth() - 8.0f, 0.0f) + 5.0f;
    const float bottom = std::max(areaHeight() - 8.0f, 0.0f) + 34.0f;

    float x = hoverPoint.x + 14.0f;
    // With the limit at 397, the pointer at 300 and a bubble 120 wide, 314 + 120 passes it, so the
    // bubble goes to 300 - 14 - 120 = 166.
    if (x + bw > right) x = hoverPoint.x - 14.0f - bw;
    // The inner maximum keeps the upper bound from falling below 5: a bubble wider than the room
    // starts at the left limit and runs over on the right, so the start of its text stays visible.
    x = x < 5.0f ? 5.0f : std::min(x, std::max(right - bw, 5.0f));
    float y = hoverPoint.y + 18.0f;
    if (y + bh > bottom) y = hoverPoint.y - 10.0f - bh;
    y = y < 34.0f ? 34.0f : std::min(y, std::max(bottom - bh, 34.0f));
    hoverBox = {x, y, bw, bh};
}

juce::TextLayout SchematicView::layoutHoverText(juce::Colour colour) const {
    const auto font = makeUiFont(12.0f, false, 0.0f);
    juce::AttributedString text;
    text.append(substituteOhmSign(hoverText, font), font, colour);
    juce::TextLayout layout;
    // The width wraps the text; the huge height keeps long descriptions from being cut.
    layout.createLayout(text, bubbleWrapWidth, 1.0e7f);
    return layout;
}

bool SchematicView::drawingShown() const {
    return schematic != nullptr && !drawing.bounds.isEmpty();
}

// --- Geometry ----------------------------------------------------------------

float SchematicView::areaWidth() const {
    // One pixel is left free on each side, which is why drawingArea starts at x = 1. Never
    // negative, even before the component has a size.
    return std::max(static_cast<float>(getWidth()) - 2.0f, 0.0f);
}

float SchematicView::areaHeight() const {
    return std::max(static_cast<float>(getHeight()) - headerHeight - 1.0f, 0.0f);
}

juce::Rectangle<float> SchematicView::drawingArea() const {
    return {1.0f, headerHeight, areaWidth(), areaHeight()};
}

// A stored zoom wins; otherwise the smaller of the two ratios fits both directions: if the height
// allows 0.9 and the width 1.5, the result is 0.9. Fitting has its own upper limit, and its lower
// limit can leave a very large drawing bigger than the area.
double SchematicView::effectiveZoom() const {
    if (view.zoom > 0.0) return std::clamp(view.zoom, minZoom, maxZoom);
    const auto& b = drawing.bounds;
    if (b.isEmpty()) return 1.0;
    // Twelve pixels of margin on each side of a fitted drawing.
    const double fw = std::max(double(areaWidth()) - 24.0, 0.0);
    const double fh = std::max(double(areaHeight()) - 24.0, 0.0);
    // An area no larger than its margins has no meaningful fit.
    if (fw <= 0.0 || fh <= 0.0) return 1.0;
    const double fit = std::min(fh / ((b.maxY - b.minY) * pixelsPerUnit), fw / ((b.maxX - b.minX) * pixelsPerUnit));
    return std::clamp(fit, minZoom, maxFitZoom);
}

vntl::Vec2 SchematicView::viewCentre() const {
    if (view.zoom > 0.0) return {view.x, view.y};
    // Fitted: centred, but a drawing larger than the area shows its top-left
    // corner, where its inputs are, rather than its middle.
    const auto& b = drawing.bounds;
    const double s = scale();
    const double aw = areaWidth(), ah = areaHeight();
    // Placing the centre half an area from minX puts the left edge exactly at the area's left.
    // With a scale of 2, an area of 400 pixels and a drawing from 0 to 300, 600 exceeds 400 and
    // the centre is 100, not 150.
    const double cx = (b.maxX - b.minX) * s > aw ? aw / 2.0 / s + b.minX : (b.minX + b.maxX) / 2.0;
    const double cy = (b.maxY - b.minY) * s > ah ? ah / 2.0 / s + b.minY : (b.minY + b.maxY) / 2.0;
    return {cx, cy};
}

// The centre of the view lands in the middle of the area, past the one-pixel border and the
// header. With an area 400 wide, a centre of 100 and a scale of 2, x = 150 falls on pixel 201 +
// 100 = 301.
juce::Point<float> SchematicView::toScreen(vntl::Vec2 point) const {
    const auto c = viewCentre();
    const double s = scale();
    return {static_cast<float>(areaWidth() / 2.0 + 1.0 + (point.x - c.x) * s),
            static_cast<float>(areaHeight() / 2.0 + headerHeight + (point.y - c.y) * s)};
}

// The inverse of toScreen: pixel 301 gives (301 - 200 - 1) / 2 + 100 = 150. The offsets must stay
// equal in both, or clicks would miss what is drawn.
vntl::Vec2 SchematicView::toDrawing(juce::Point<float> pixel) const {
    const auto c = viewCentre();
    const double s = scale();
    return {(pixel.x - areaWidth() / 2.0 - 1.0) / s + c.x, (pixel.y - areaHeight() / 2.0 - headerHeight) / s + c.y};
}

// Stores an explicit zoom and centre, which ends the fitted view, so panning a fitted drawing also
// freezes its zoom.
void SchematicView::setView(double zoom, vntl::Vec2 centre) {
    const double z = std::clamp(zoom, minZoom, maxZoom);
    const double s = pixelsPerUnit * z;
    // Half of the visible width in drawing units. With 400 pixels at a scale of 2 it is 100, so a
    // drawing from 0 to 300 limits the centre to 100 to 200. The test for a small drawing comes
    // before the clamp, whose bounds would otherwise cross.
    const double hw = areaWidth() / 2.0 / s;
    const double hh = areaHeight() / 2.0 / s;
    const auto& b = drawing.bounds;
    // A drawing smaller than the area stays centred; a larger one cannot be
    // pushed so far that the area shows past its edge.
    const double x =
        2.0 * hw >= b.maxX - b.minX ? (b.minX + b.maxX) / 2.0 : std::clamp(centre.x, b.minX + hw, b.maxX - hw);
    const double y =
        2.0 * hh >= b.maxY - b.minY ? (b.minY + b.maxY) / 2.0 : std::clamp(centre.y, b.minY + hh, b.maxY - hh);
    view = {z, x, y};
    updateHoverText();
    repaint();
    // Called last, so the listener receives the limited view already in force, not the one
    // requested.
    if (onViewChanged) onViewChanged(view);
}

void SchematicView::zoomAbout(juce::Point<float> pixel, double factor) {
    // The factor comes from the system's gestures: a bad one must not reach
    // the session's stored view.
    if (drawing.bounds.isEmpty() || !std::isfinite(factor) || factor <= 0.0) return;
    const double z0 = effectiveZoom();
    // Limited before the ratio is taken: at the largest zoom k becomes 1 and the centre stays put,
    // where the raw factor would make the drawing slide.
    const double z1 = std::clamp(z0 * factor, minZoom, maxZoom);
    const auto q = toDrawing(pixel);
    const auto c = viewCentre();
    // Keeps the point under the pointer in place. With the point at 150, the centre at 100 and the
    // zoom going from 1 to 2, k is 0.5 and the new centre 125: 25 units at twice the scale cover
    // the same pixels. The limits in setView may still shift it.
    const double k = z0 / z1;
    setView(z1, {q.x - (q.x - c.x) * k, q.y - (q.y - c.y) * k});
}

void SchematicView::panBy(juce::Point<float> offset) {
    if (drawing.bounds.isEmpty()) return;
    const auto c = viewCentre();
    const double s = scale();
    // The centre moves against the offset so that the drawing follows the hand: 20 pixels to the
    // right at a scale of 2 move the centre 10 units left.
    setView(effectiveZoom(), {c.x - offset.x / s, c.y - offset.y / s});
}

void SchematicView::fitToArea() {
    // The default view means fitted; no zoom is computed here, so the drawing keeps fitting after
    // later size changes.
    view = {};
    updateHoverText();
    repaint();
    if (onViewChanged) onViewChanged(view);
}

int SchematicView::zoneAt(juce::Point<float> pixel) const {
    if (!drawingArea().contains(pixel) || drawing.bounds.isEmpty()) return -1;
    return drawing.hitTest(toDrawing(pixel), hitTolerancePixels / scale());
}

// Decides both the hand cursor and whether a click acts, so the two agree. The last enabled
// position is refused, since a switch must keep one.
bool SchematicView::isClickable(int zone) const {
    if (zone < 0 || zone >= static_cast<int>(drawing.hitZones.size())) return false;
    const auto& z = drawing.hitZones[static_cast<size_t>(zone)];
    if (z.wire >= 0) return true;
    if (z.position >= 1 && !z.lastPosition) return true;
    if (z.titleBlockField >= 0) return true;
    if (z.position >= 0) return false;  // the last enabled position
    // A switch's body does nothing when clicked; its positions have zones of their own.
    return z.component >= 0 && schematic != nullptr && z.component < static_cast<int>(schematic->components.size()) &&
           schematic->components[static_cast<size_t>(z.component)].kind != vntl::ComponentKind::Switch;
}

juce::Rectangle<float> SchematicView::fitButtonBounds() const {
    const float width = buttonWidth("schematic.fit", 18.0f);
    return {static_cast<float>(getWidth()) - 20.0f - width, buttonTop, width, buttonHeight};
}

juce::Rectangle<float> SchematicView::redoButtonBounds() const {
    const float width = buttonWidth("schematic.redo", 18.0f);
    // The 80 pixels up to the fit button hold the zoom text, 60 wide with 10 free on each side.
    // The header is laid out from the right, each button from the one after it, so a wider text
    // pushes the others left.
    return {fitButtonBounds().getX() - 80.0f - width, buttonTop, width, buttonHeight};
}

juce::Rectangle<float> SchematicView::undoButtonBounds() const {
    const float width = buttonWidth("schematic.undo", 18.0f);
    return {redoButtonBounds().getX() - 6.0f - width, buttonTop, width, buttonHeight};
}

juce::Rectangle<float> SchematicView::modeButtonBounds(bool series) const {
    const float seriesWidth = buttonWidth("schematic.mode.series", 16.0f);
    const float seriesX = undoButtonBounds().getX() - 14.0f - seriesWidth;
    if (series) return {seriesX, buttonTop, seriesWidth, buttonHeight};
    const float exactWidth = buttonWidth("schematic.mode.exact", 16.0f);
    return {seriesX - exactWidth, buttonTop, exactWidth, buttonHeight};  // the two buttons touch
}

juce::Rectangle<float> SchematicView::zoomTextBounds() const {
    return {fitButtonBounds().getX() - 70.0f, buttonTop, 60.0f, buttonHeight};
}

void SchematicView::resized() {
    // The view needs no update, but the bubble's limits depend on the size.
    updateHoverText();
}

// --- Mouse -------------------------------------------------------------------

void SchematicView::clearHover() {
    // Does not repaint: its callers pan next, and setView repaints the whole view.
    if (hoveredZone < 0) return;
    hoveredZone = -1;
    updateHoverText();
}

// The pixels the current hover state occupies: the box around a component's body or title-block
// cell, and the bubble. Wires and switch positions add no box. The margin grows with the scale and
// one more pixel absorbs rounding.
juce::RectangleList<int> SchematicView::hoverAreas() const {
    juce::RectangleList<int> areas;
    const auto area = drawingArea().getSmallestIntegerContainer();
    if (hoveredZone >= 0 && hoveredZone < static_cast<int>(drawing.hitZones.size())) {
        const auto& zone = drawing.hitZones[static_cast<size_t>(hoveredZone)];
        if ((zone.component >= 0 && zone.position < 0) || zone.titleBlockField >= 0) {
            const juce::Rectangle<float> box(toScreen({zone.box.minX, zone.box.minY}),
                                             toScreen({zone.box.maxX, zone.box.maxY}));
            areas.add(box.expanded(0.25f * static_cast<float>(scale())).getSmallestIntegerContainer().expanded(1));
        }
    }
    if (hoverText.isNotEmpty() && !hoverBox.isEmpty()) areas.add(hoverBox.getSmallestIntegerContainer().expanded(1));
    areas.clipTo(area);
    return areas;
}

// The areas in `before` must be collected before the hover state changes; otherwise the old bubble
// and box would stay on screen.
void SchematicView::repaintHover(const juce::RectangleList<int>& before) {
    for (const auto& r : before) repaint(r);
    for (const auto& r : hoverAreas()) repaint(r);
}

void SchematicView::mouseMove(const juce::MouseEvent& e) {
    const auto at = e.position;
    const juce::Rectangle<int> header(0, 0, getWidth(), static_cast<int>(headerHeight));
    // Once the view is fitted the button has nothing to do, so it neither lights up nor shows the
    // hand.
    const bool overFit = fitButtonBounds().contains(at) && view.zoom > 0.0;
    if (overFit != fitHovered) {
        fitHovered = overFit;
        repaint(header);
    }
    int button = NoButton;
    if (undoButtonBounds().contains(at))
        button = UndoButton;
    else if (redoButtonBounds().contains(at))
        button = RedoButton;
    else if (modeButtonBounds(false).contains(at))
        button = ExactButton;
    else if (modeButtonBounds(true).contains(at))
        button = SeriesButton;
    if (button != hoveredButton) {
        hoveredButton = button;
        repaint(header);
    }
    const int zone = zoneAt(at);
    if (zone != hoveredZone || (zone >= 0 && at.getDistanceFrom(hoverPoint) > 0.5f)) {
        // Within one zone the text stays: the bubble only follows the mouse.
        const auto before = hoverAreas();
        // Compared before hoveredZone is overwritten below.
        const bool sameZone = zone == hoveredZone;
        hoveredZone = zone;
        hoverPoint = at;
        if (sameZone)
            placeHoverBubble();
        else
            updateHoverText();
        repaintHover(before);
    }
    const bool pointing = isClickable(zone) || (button == UndoButton && canUndo) || (button == RedoButton && canRedo) ||
                          button == ExactButton || button == SeriesButton || overFit;
    setMouseCursor(pointing ? juce::MouseCursor::PointingHandCursor : juce::MouseCursor::NormalCursor);
}

void SchematicView::mouseExit(const juce::MouseEvent&) {
    if (hoveredZone < 0 && !fitHovered && hoveredButton == NoButton) return;
    const auto before = hoverAreas();
    if (fitHovered || hoveredButton != NoButton) repaint(0, 0, getWidth(), static_cast<int>(headerHeight));
    // Reset only after the old areas were collected, since hoverAreas reads this index.
    hoveredZone = -1;
    fitHovered = false;
    hoveredButton = NoButton;
    updateHoverText();
    repaintHover(before);
}

void SchematicView::mouseDown(const juce::MouseEvent& e) {
    presses.pressed(e);
    pressedInside = drawingArea().contains(e.position);
    // Starts at the press, so the threshold in mouseDrag measures from there.
    dragLast = e.position;
    // The middle button pans from the first movement; the others must pass the threshold first.
    dragging = pressedInside && e.mods.isMiddleButtonDown();
    pressedZone = pressedInside && e.mods.isLeftButtonDown() ? zoneAt(e.position) : -1;
    if (dragging) setMouseCursor(juce::MouseCursor::DraggingHandCursor);
}

void SchematicView::mouseDrag(const juce::MouseEvent& e) {
    if (!pressedInside) return;
    // A small slip of the hand during a click must not pan: the drag starts
    // only 5 pixels away from the press.
    if (!dragging && std::lround(e.position.getDistanceFrom(dragLast)) < panThresholdPixels) return;
    // dragLast still holds the press point here, so slow movements add up to the threshold and the
    // first pan covers the whole distance without a lag.
    dragging = true;
    setMouseCursor(juce::MouseCursor::DraggingHandCursor);
    clearHover();
    panBy(e.position - dragLast);
    dragLast = e.position;
}

void SchematicView::mouseUp(const juce::MouseEvent& e) {
    setMouseCursor(juce::MouseCursor::NormalCursor);
    // The drag state is cleared before any return, so no later movement continues an ended drag. A
    // release that ends a pan is not a click.
    const bool dragged = dragging;
    dragging = false;
    pressedInside = false;
    // The event of a release carries the button released.
    if (dragged || !e.mods.isLeftButtonDown()) {
        pressedZone = -1;
        return;
    }
    const int pressed = pressedZone;
    pressedZone = -1;
    // The second click of a double-click whose first closed a panel or a
    // bubble over the view: no press on a button either (undo would take
    // back the edit just made, the mode switch switch the circuit).
    if (presses.beganElsewhere(e)) return;
    const auto at = e.position;

    if (fitButtonBounds().contains(at) && view.zoom > 0.0) {
        fitToArea();
        return;
    }
    if (undoButtonBounds().contains(at)) {
        if (canUndo && onUndo) onUndo();
        return;
    }
    if (redoButtonBounds().contains(at)) {
        if (canRedo && onRedo) onRedo();
        return;
    }
    if (modeButtonBounds(false).contains(at)) {
        // A click on the mode already active is ignored, so the owner hears only of real changes.
        if (setup.seriesMode && onModeChanged) onModeChanged(false);
        return;
    }
    if (modeButtonBounds(true).contains(at)) {
        if (!setup.seriesMode && onModeChanged) onModeChanged(true);
        return;
    }

    // Press and release must land on the same zone.
    if (!isClickable(pressed) || !drawingArea().contains(at) || zoneAt(at) != pressed || repeatsLastClick(e)) return;
    // Acts at once: keys typed right after the click reach what it opens,
    // and the click edits the state it was made on.
    const auto zone = drawing.hitZones[static_cast<size_t>(pressed)];
    // The zone is a copy, and the area below is computed before any callback runs: a callback that
    // rebuilds the drawing would invalidate a reference into its zones. The copy kept in lastClick
    // is what repeatsLastClick compares with.
    lastClick = zone;
    const juce::Rectangle<float> area(toScreen({zone.box.minX, zone.box.minY}),
                                      toScreen({zone.box.maxX, zone.box.maxY}));
    if (zone.wire >= 0) {
        if (onWireClicked) onWireClicked(zone.wire);
    } else if (zone.position >= 1) {
        if (onSwitchPositionClicked) onSwitchPositionClicked(zone.switchSlot, zone.position);
    } else if (zone.component >= 0 && onComponentClicked) {
        onComponentClicked(zone.component, area);
    } else if (zone.titleBlockField >= 0) {
        if (onTitleBlockFieldClicked) onTitleBlockFieldClicked(zone.titleBlockField, area);
    }
}

// Stops a double-click from acting twice, for instance opening a wire and closing it again. A
// repeated click leaves lastClick alone, so a third one is still compared with the click that
// acted.
bool SchematicView::repeatsLastClick(const juce::MouseEvent& e) const {
    if (e.getNumberOfClicks() < 2) return false;
    // The first click was made elsewhere, and acted there.
    if (presses.beganElsewhere(e)) return true;
    // Looks where the button went down, not where it was released.
    const int zone = zoneAt(e.mouseDownPosition);
    if (zone < 0) return false;
    // Compared by what the zones name: the drawing may have been rebuilt
    // between the two clicks.
    const auto& z = drawing.hitZones[static_cast<size_t>(zone)];
    return z.component == lastClick.component && z.wire == lastClick.wire && z.switchSlot == lastClick.switchSlot &&
           z.position == lastClick.position && z.titleBlockField == lastClick.titleBlockField;
}

void SchematicView::mouseDoubleClick(const juce::MouseEvent& e) {
    // Only where a single click does nothing: elsewhere the first click acted
    // (here, or on a bubble that it closed over the drawing).
    if (presses.continuesHere(e) && drawingArea().contains(e.position) && view.zoom > 0.0 &&
        !isClickable(zoneAt(e.position)))
        fitToArea();
}

void SchematicView::mouseWheelMove(const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel) {
    if (!drawingArea().contains(e.position)) return;
    // The deltas already include the system's reversed scrolling; the sign undoes it, so turning
    // the wheel one way has the same effect under either setting.
    const double sign = wheel.isReversed ? -1.0 : 1.0;
    const double dx = wheel.deltaX, dy = wheel.deltaY;
    if (e.mods.isCtrlDown()) {
        // Opposite steps cancel out: 0.25 gives 1.25 and -0.25 gives 0.8.
        zoomAbout(e.position, std::pow(wheelZoomBase, 4.0 * sign * dy));
        return;
    }
    // The drawing moves under a still pointer, so the hovered zone would no longer be the one
    // beneath it.
    clearHover();
    juce::Point<double> offset;
    // Smooth devices pan both ways at once. A stepped wheel moves along one axis: a vertical delta
    // of 0.25 pans 100 pixels, and with Shift that same delta pans sideways when there is no
    // horizontal one.
    if (wheel.isSmooth)
        offset = {wheelPanPixels * sign * dx, wheelPanPixels * sign * dy};
    else if (!e.mods.isShiftDown() && std::abs(dx) <= std::abs(dy))
        offset = {0.0, wheelPanPixels * sign * dy};
    else
        offset = {wheelPanPixels * sign * (dx != 0.0 ? dx : dy), 0.0};
    panBy(offset.toFloat());
}

void SchematicView::mouseMagnify(const juce::MouseEvent& e, float scaleFactor) {
    // zoomAbout rejects factors that are zero, negative or not finite, so none is checked here.
    if (drawingArea().contains(e.position)) zoomAbout(e.position, scaleFactor);
}

// --- Title block ---------------------------------------------------------------

vntl::TitleBlockTexts titleBlockTextsFor(const vntl::TitleBlock& block) {
    const auto& catalog = TextCatalog::instance();
    vntl::TitleBlockTexts texts;
    texts.show = true;
    texts.values = {block.title, block.description, block.author, block.company, block.site, block.revision};
    // In the same order as the values above, since label and value are paired by index; a new
    // field needs an entry in both.
    const char* labelKeys[] = {"titleblock.title",   "titleblock.description", "titleblock.author",
                               "titleblock.company", "titleblock.site",        "titleblock.revision"};
    for (size_t i = 0; i < texts.labels.size(); ++i) texts.labels[i] = utf8(catalog.text(labelKeys[i]));
    texts.created = utf8(catalog.formatDate(block.created));
    texts.revised = utf8(catalog.formatDate(block.revised));
    texts.createdLabel = utf8(catalog.text("titleblock.created"));
    texts.revisedLabel = utf8(catalog.text("titleblock.revised"));
    texts.schematicLabel = utf8(catalog.text("titleblock.schematic"));
    // Left empty for the caller: rebuildDrawing fills in both, as neither is part of the title
    // block.
    texts.schematicName.clear();
    texts.producer.clear();
    return texts;
}

}  // namespace ui
