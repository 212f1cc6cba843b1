// How the schematic view looks: panel and header, then the display list
// mapped to pixels (a paint does no layout work), the hover highlight and
// the hover bubble. Colours are fetched at the start of every paint.

#include "ui/views/SchematicView.h"

#include "text/TextCatalog.h"
#include "ui/look/DrawingHelpers.h"
#include "ui/look/Fonts.h"
#include "ui/look/Palette.h"

#include <algorithm>
#include <cmath>

namespace ui {

namespace {

using Style = vntl::DisplayItemStyle;
using Kind = vntl::DisplayItemKind;

// Shared by the outlined buttons and the fill behind the mode control, so that fill and outline
// follow the same corner.
constexpr float buttonCorner = 5.0f;
constexpr float bubbleCorner = 6.0f;

// Takes alpha on the 0..255 scale and replaces the colour's own alpha instead of multiplying it.
// The cast selects JUCE's 8-bit overload rather than the 0..1 float one; a value above 255 would
// wrap around.
juce::Colour withAlpha(juce::Colour colour, int alpha) {
    return colour.withAlpha(static_cast<juce::uint8>(alpha));
}

// Draws the outline only. A caller that wants a filled button has to paint the fill first, as the
// mode control does.
void outlineButton(juce::Graphics& g, juce::Rectangle<float> r, juce::Colour colour) {
    g.setColour(colour);
    g.drawRoundedRectangle(pixelOutline(r), buttonCorner, 1.0f);
}

}  // namespace

// The order of the tests is the order of precedence, so moving one changes what the user sees. An
// edited item whose style has no edit colour falls through to the later tests: an edited Symbol in
// service ends as text colour at alpha 199.
juce::Colour schematicItemColour(const vntl::DisplayItem& item, const Palette& p) {
    // Openness outranks style, edit colour and inactivity: open and edited gives the error colour,
    // open and unedited gives the faint one.
    if (item.open) return item.edited ? p.error : p.textFaint;
    if (item.edited) {
        if (item.style == Style::Wire || item.style == Style::WireBreak || item.style == Style::WireText)
            return p.edited;
        // Decided before the inactive test below, so an edited value on an inactive item keeps its
        // edit colour, weakened to 140 of 255, instead of turning plain faint.
        if (item.style == Style::ValueText) return item.inactive ? withAlpha(p.edited, 140) : p.edited;
    }
    if (item.inactive) return p.textFaint;
    switch (item.style) {
        case Style::Wire:
        case Style::Symbol:
        case Style::SwitchContact:
        case Style::SwitchCommon:
        case Style::Junction:
        case Style::Terminal:
        case Style::WireBreak:
            return withAlpha(p.text, 199);
        case Style::SwitchLever:
        case Style::NodeName:
            return p.accent;
        case Style::PositionBox:
            // paintDrawing() uses this as the fill of an enabled box but as the outline of one
            // that is not enabled.
            return item.enabled ? p.accentDim : p.textFaint;
        case Style::ValueText:
        case Style::TitleBlockValue:
            return p.text;
        case Style::AltValueText:
        case Style::TitleBlockProducer:
            return p.textFaint;
        case Style::TitleBlockLine:
            return withAlpha(p.text, 115);
        default:  // LinkDash, RefText, TerminalName, WireText, PositionNumber, TitleBlockCaption
            return p.textMuted;
    }
}

void SchematicView::paint(juce::Graphics& g) {
    const auto& p = currentPalette();
    drawPanel(g, getLocalBounds().toFloat());
    drawTextInBox(g, TextCatalog::instance().text("schematic.title"), makeUiFont(11.0f, true, 2.5f),
                  {20.0f, 11.0f, 160.0f, 16.0f}, juce::Justification::centredLeft, p.textMuted, 0);
    // Returning here also leaves out the header, so with no drawing there is a title and this
    // message but no zoom text or buttons.
    if (!drawingShown()) {
        const float ah = drawingArea().getHeight();
        // The 18 pixel row sits in the middle of the drawing area: with an area 370 high, y is 30
        // + (370 - 18) / 2 = 206. The max keeps the width from going negative in a very narrow
        // view.
        drawTextInBox(
            g, TextCatalog::instance().text("schematic.none"), makeUiFont(12.0f, false, 0.0f),
            {21.0f, headerHeight + (ah - 18.0f) / 2.0f, std::max(drawingArea().getWidth() - 40.0f, 0.0f), 18.0f},
            juce::Justification::centred, p.textFaint, 1);
        return;
    }
    // A repaint confined to the drawing area, such as a hover, does not touch the top 30 pixels
    // and skips the header's text work.
    if (g.clipRegionIntersects({0, 0, getWidth(), static_cast<int>(headerHeight)})) paintHeader(g, p);
    paintDrawing(g, p);
}

void SchematicView::paintHeader(juce::Graphics& g, const Palette& p) {
    const auto& catalog = TextCatalog::instance();
    const auto buttonFont = makeUiFont(11.0f, false, 0.0f);

    // Reads effectiveZoom() and not view.zoom, which is zero or less in fit mode. A zoom of 1.256
    // shows as 126, joined to its percent sign by a no-break space.
    const auto zoomText = juce::String(juce::roundToInt(100.0 * effectiveZoom())) + juce::String::fromUTF8("\u00a0%");
    drawTextInBox(g, zoomText, makeMonoFont(11.0f, false), zoomTextBounds(), juce::Justification::centredRight,
                  p.textMuted, 0);

    // Mode control: one rounded box holding both buttons, the mode in force filled.
    const auto exact = modeButtonBounds(false);
    const auto series = modeButtonBounds(true);
    const auto both = exact.getUnion(series);
    g.setColour(p.surface);
    g.fillRoundedRectangle(both, buttonCorner);
    outlineButton(g, both, p.border);
    for (const bool isSeries : {false, true}) {
        const auto r = isSeries ? series : exact;
        // Compared with each value in turn, so one button is drawn as in force and the other as
        // the choice on offer; only the latter reacts to the pointer.
        const bool active = setup.seriesMode == isSeries;
        juce::Colour textColour;
        if (active) {
            g.setColour(p.accentDim);
            // The inset keeps the fill clear of the common outline drawn just before it.
            g.fillRoundedRectangle(r.reduced(1.5f), 4.0f);
            textColour = p.onAccent;
        } else {
            textColour = hoveredButton == (isSeries ? SeriesButton : ExactButton) ? p.text : p.textMuted;
        }
        drawTextInBox(g, catalog.text(isSeries ? "schematic.mode.series" : "schematic.mode.exact"),
                      makeUiFont(11.0f, active, 0.0f), insetSides(r, 4.0f), juce::Justification::centred, textColour,
                      0);
    }

    // Undo and redo stay in place when no step is possible, greyed.
    struct StepButton {
        // Gathers what differs between the two buttons, so that one loop draws both; id is
        // compared with hoveredButton.
        juce::Rectangle<float> bounds;
        bool possible;
        int id;
        const char* key;
    };
    for (const auto& b : {StepButton{undoButtonBounds(), canUndo, UndoButton, "schematic.undo"},
                          StepButton{redoButtonBounds(), canRedo, RedoButton, "schematic.redo"}}) {
        // Whether the step is possible is tested before the hover, so a greyed button does not
        // light up under the pointer.
        outlineButton(g, b.bounds, !b.possible ? p.border : hoveredButton == b.id ? p.accent : p.accentDim);
        drawTextInBox(g, catalog.text(b.key), buttonFont, insetSides(b.bounds, 6.0f), juce::Justification::centred,
                      b.possible ? p.accent : p.textFaint, 0);
    }

    // In fit mode the button would change nothing, so it appears only while a set zoom is in
    // force.
    if (view.zoom > 0.0) {
        const auto fit = fitButtonBounds();
        outlineButton(g, fit, fitHovered ? p.accent : p.accentDim);
        drawTextInBox(g, catalog.text("schematic.fit"), buttonFont, insetSides(fit, 6.0f), juce::Justification::centred,
                      p.accent, 0);
    }
}

// Paints from back to front inside the drawing area: hover highlight, display items, then the
// bubble. Sizes given in drawing units are multiplied by the scale, so corners, dashes and text
// grow with the zoom.
void SchematicView::paintDrawing(juce::Graphics& g, const Palette& p) {
    const auto area = drawingArea();
    const float s = static_cast<float>(scale());
    // Line width follows the zoom but never drops below one pixel: at zoom 0.8 the scale is 8 and
    // 0.96 becomes 1, at zoom 3 it is 3.6.
    const float lw = std::max(0.12f * s, 1.0f);
    // toScreen, its centre and scale worked out once for the whole paint.
    const auto centre = viewCentre();
    const double pixels = scale();
    // The pixel where the view centre lands. This must stay in step with the member toScreen(), or
    // the picture would shift against its hover and click zones. Example at zoom 1 with an area of
    // 600 by 400 and centre (20, 10): the origin is (301, 230), and point (22, 10) lands at (321,
    // 230).
    const double originX = areaWidth() / 2.0 + 1.0, originY = areaHeight() / 2.0 + headerHeight;
    const auto toScreen = [&](vntl::Vec2 q) {
        return juce::Point<float>(static_cast<float>(originX + (q.x - centre.x) * pixels),
                                  static_cast<float>(originY + (q.y - centre.y) * pixels));
    };
    const auto rectOf = [&](const vntl::Box& b) {
        return juce::Rectangle<float>(toScreen({b.minX, b.minY}), toScreen({b.maxX, b.maxY}));
    };

    juce::Graphics::ScopedSaveState saved(g);
    // A zoomed or panned drawing can reach beyond its area; the clip keeps it off the header, and
    // the saved state lifts the clip again on return.
    g.reduceClipRegion(juce::roundToInt(area.getX()), juce::roundToInt(area.getY()), juce::roundToInt(area.getWidth()),
                       juce::roundToInt(area.getHeight()));

    // The index is checked against the present list, since -1 means no zone and a rebuilt drawing
    // may hold fewer zones than the one it was taken from.
    if (hoveredZone >= 0 && hoveredZone < static_cast<int>(drawing.hitZones.size())) {
        const auto& zone = drawing.hitZones[static_cast<size_t>(hoveredZone)];
        // A zone that names a component together with a position gets no highlight, nor does one
        // with neither component nor title-block field.
        if ((zone.component >= 0 && zone.position < 0) || zone.titleBlockField >= 0) {
            g.setColour(withAlpha(p.accent, 20));
            // The highlight reaches 0.25 units past the zone, 2.5 pixels at zoom 1. hoverAreas()
            // has to cover that margin, or a rim would stay behind when the pointer leaves.
            g.fillRoundedRectangle(rectOf(zone.box).expanded(0.25f * s), 0.3f * s);
        }
    }

    const juce::PathStrokeType lineStroke(lw, juce::PathStrokeType::mitered, juce::PathStrokeType::rounded);
    const juce::PathStrokeType leverStroke(1.5f * lw, juce::PathStrokeType::mitered, juce::PathStrokeType::rounded);
    // Dash and gap in pixels, 4.5 and 3 at zoom 1, so the pattern keeps its look at every zoom.
    const float dashes[] = {0.45f * s, 0.3f * s};
    // Leaves the path open; the polygon case closes it itself.
    const auto pathOf = [&](const std::vector<vntl::Vec2>& points) {
        juce::Path path;
        for (size_t i = 0; i < points.size(); ++i) {
            const auto q = toScreen(points[i]);
            if (i == 0)
                path.startNewSubPath(q);
            else
                path.lineTo(q);
        }
        return path;
    };

    // A hover repaints a few small areas: items wholly outside what is being
    // repainted are not even stroked or laid out. The margins hold the widest
    // stroke, and a glyph more than a text's box on either side.
    const auto outside = [&](const vntl::DisplayItem& item) {
        juce::Rectangle<float> bounds;
        switch (item.kind) {
            case Kind::Polyline:
            case Kind::Polygon: {
                // Must come before front(), which is undefined on an empty vector.
                if (item.points.empty()) return true;
                auto low = toScreen(item.points.front()), high = low;
                for (const auto& point : item.points) {
                    const auto q = toScreen(point);
                    low = {std::min(low.x, q.x), std::min(low.y, q.y)};
                    high = {std::max(high.x, q.x), std::max(high.y, q.y)};
                }
                bounds = {low, high};
                break;
            }
            case Kind::Circle: {
                const auto c = toScreen(item.centre);
                const float r = static_cast<float>(item.radius) * s;
                bounds = {c.x - r, c.y - r, 2.0f * r, 2.0f * r};
                break;
            }
            case Kind::Text: {
                const auto r = rectOf(item.box);
                // Wider than the box the text is drawn in, because glyphs may overhang. For a text
                // box 10 pixels high this adds 12 at each side and 4 above and below, while the
                // drawing step extends it by only 2 vertically.
                bounds = r.expanded(r.getHeight() + 2.0f, 0.4f * r.getHeight());
                break;
            }
            default:
                bounds = rectOf(item.box);
                break;
        }
        // Rounded outward to whole pixels, so an item that touches the clip by a fraction still
        // counts. At zoom 1 the stroke margin is 2 × 1.2 + 2 = 4.4 pixels.
        return !g.clipRegionIntersects(bounds.expanded(2.0f * lw + 2.0f).getSmallestIntegerContainer());
    };

    // List order is stacking order: rings and panel-filled boxes cover only what came before them,
    // so sorting or grouping the items here would change the picture.
    for (const auto& item : drawing.items) {
        if (outside(item)) continue;
        const auto colour = schematicItemColour(item, p);
        switch (item.kind) {
            case Kind::Polyline: {
                if (item.points.empty()) break;
                const auto path = pathOf(item.points);
                const auto& stroke = item.style == Style::SwitchLever ? leverStroke : lineStroke;
                g.setColour(colour);
                if (item.dashed) {
                    juce::Path dashed;
                    // The result is the outline of the dashes, already at stroke width, which is
                    // why it is filled and not stroked. The 2 is the number of entries in dashes.
                    stroke.createDashedStroke(dashed, path, dashes, 2);
                    g.fillPath(dashed);
                } else {
                    g.strokePath(path, stroke);
                }
                break;
            }
            case Kind::Polygon: {
                if (item.points.empty()) break;
                auto path = pathOf(item.points);
                path.closeSubPath();
                g.setColour(colour);
                g.fillPath(path);
                break;
            }
            case Kind::Circle: {
                const auto c = toScreen(item.centre);
                const float r = static_cast<float>(item.radius) * s;
                const juce::Rectangle<float> disc{c.x - r, c.y - r, 2.0f * r, 2.0f * r};
                if (item.filled) {
                    g.setColour(colour);
                    g.fillEllipse(disc);
                } else {
                    // A ring over the background hides the wire passing under it.
                    g.setColour(p.panel);
                    g.fillEllipse(disc);
                    g.setColour(colour);
                    g.drawEllipse(disc, lw);
                }
                break;
            }
            case Kind::Rectangle: {
                const auto r = rectOf(item.box);
                const float corner = 0.15f * s;
                if (item.style == Style::PositionBox && item.enabled) {
                    // lastActive weakens only the fill; the tick keeps its full colour and stays
                    // readable.
                    g.setColour(item.lastActive ? withAlpha(colour, 115) : colour);
                    g.fillRoundedRectangle(r, corner);
                    juce::Path tick;
                    // The tick's corners are fractions of the box, so it scales along: in a 20 by
                    // 20 box it runs from (4.4, 10.4) down to (8.6, 15) and up to (16, 5).
                    tick.startNewSubPath(r.getX() + 0.22f * r.getWidth(), r.getY() + 0.52f * r.getHeight());
                    tick.lineTo(r.getX() + 0.43f * r.getWidth(), r.getY() + 0.75f * r.getHeight());
                    tick.lineTo(r.getX() + 0.8f * r.getWidth(), r.getY() + 0.25f * r.getHeight());
                    g.setColour(p.onAccent);
                    g.strokePath(tick, juce::PathStrokeType(std::max(0.1f * s, 1.0f), juce::PathStrokeType::curved,
                                                            juce::PathStrokeType::rounded));
                } else if (item.style == Style::PositionBox) {
                    // Outline only, so whatever lies beneath shows through, unlike the other
                    // rectangles, which are filled with the panel colour first.
                    g.setColour(colour);
                    g.drawRoundedRectangle(r, corner, lw);
                } else {
                    g.setColour(p.panel);
                    g.fillRoundedRectangle(r, corner);
                    g.setColour(colour);
                    g.drawRoundedRectangle(r, corner, lw);
                }
                break;
            }
            case Kind::Text: {
                const auto r = rectOf(item.box);
                const bool medium = item.style == Style::RefText || item.emphasis;
                // Text size is in drawing units: 1.2 becomes 12 pixels at zoom 1.
                const auto font = makeMonoFont(static_cast<float>(item.textSize) * s, medium);
                // The box gets half a pixel at each side and a fifth of its height above and
                // below, leaving room for rounding and tall glyphs. Both are symmetric, so the
                // text's vertical middle does not move.
                drawTextInBox(g, fromUtf8(item.text), font,
                              {r.getX() - 0.5f, r.getY() - 0.2f * r.getHeight(), std::max(r.getWidth() + 1.0f, 0.0f),
                               std::max(1.4f * r.getHeight(), 0.0f)},
                              juce::Justification::centredLeft, colour, 0);
                break;
            }
            default:
                break;
        }
    }

    // Comes after the items so that the bubble lies on top, still within the clip of the drawing
    // area.
    if (hoverText.isNotEmpty() && hoverBox.getWidth() > 0.0f && hoverBox.getHeight() > 0.0f) {
        g.setColour(p.surface);
        g.fillRoundedRectangle(hoverBox, bubbleCorner);
        g.setColour(p.border);
        g.drawRoundedRectangle(pixelOutline(hoverBox), bubbleCorner, 1.0f);
        // Laid out when the text changed; again only when the palette did.
        if (hoverLayoutColour != p.text) {
            // The colour is part of the finished layout, so a new palette needs a new one.
            // Remembering it here lets the next paint reuse the layout.
            hoverLayoutColour = p.text;
            hoverLayout = layoutHoverText(p.text);
        }
        // Padding of 10 pixels at the sides and 6 above and below: a layout of 120 by 18 needs a
        // hoverBox of 140 by 30.
        hoverLayout.draw(g,
                         {hoverBox.getX() + 10.0f, hoverBox.getY() + 6.0f, std::max(hoverBox.getWidth() - 20.0f, 0.0f),
                          std::max(hoverBox.getHeight() - 12.0f, 0.0f)});
    }
}

}  // namespace ui
