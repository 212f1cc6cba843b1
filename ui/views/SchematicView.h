#pragma once

// The interactive drawing of the current schematic: the engine's display list
// of the schematic with its edit state, panned, zoomed or fitted to the area,
// with hover texts and clicks resolved to wires, switch positions, parts and
// title-block cells. A header row carries the title, the zoom percentage, the
// exact/series mode control, undo, redo and the fit button.
//
// The view changes nothing of the session: the editor writes the model
// members, then calls rebuildDrawing() or repaints; every user action goes
// out through a callback, called only when set. Message thread only.

#include "engine/documents/session_document.h"
#include "engine/documents/title_block.h"
#include "engine/drawing/display_list.h"
#include "engine/drawing/title_block_layout.h"
#include "engine/model/schematic.h"
#include "engine/model/series.h"
#include "engine/model/setup.h"
#include "ui/widgets/PressTimes.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

struct Palette;

namespace ui {

class SchematicView : public juce::Component {
public:
    SchematicView();
    ~SchematicView() override;

    // Builds `drawing` anew from the schematic, the Setup, the title block,
    // the producer line, the series and the current language. Called by the
    // editor after it changed any of them.
    void rebuildDrawing();
    // Recomputes `hoverText` and `hoverBox` for `hoveredZone` at `hoverPoint`.
    void updateHoverText();
    // The pixels the hover shows: the hovered part's or cell's highlight and
    // the hover bubble, within the drawing area. A hover repaints these, as
    // they were and as they are, and nothing else.
    juce::RectangleList<int> hoverAreas() const;

    // The drawing is shown: a schematic is set and its drawing has an area.
    bool drawingShown() const;

    // Pixels per drawing unit are 10 × effectiveZoom(). Fit mode (zoom <= 0)
    // fits the drawing into the area within 0.8..1.6; a set zoom is kept
    // within 0.8..3.
    double effectiveZoom() const;
    vntl::Vec2 viewCentre() const;
    juce::Point<float> toScreen(vntl::Vec2 point) const;
    vntl::Vec2 toDrawing(juce::Point<float> pixel) const;

    // Each stores a set view (leaving fit mode), keeps the drawing from
    // leaving the area where it can, and reports the view through onViewChanged.
    void setView(double zoom, vntl::Vec2 centre);
    void zoomAbout(juce::Point<float> pixel, double factor);  // the point under `pixel` stays there
    void panBy(juce::Point<float> offset);
    void fitToArea();  // back to fit mode

    // A press that repeats the click before it as part of a double-click, on
    // the zone that click acted on, or after a first click made elsewhere
    // (on a bubble's button that closed over the drawing): it acts no more,
    // so a double-click edits at most once, and what the first click opened
    // stays open.
    bool repeatsLastClick(const juce::MouseEvent& e) const;

    // The zone under a view pixel (6 pixels of tolerance for wires), or -1.
    int zoneAt(juce::Point<float> pixel) const;
    bool isClickable(int zone) const;

    // The area the drawing is shown in, below the header.
    juce::Rectangle<float> drawingArea() const;
    juce::Rectangle<float> fitButtonBounds() const;
    juce::Rectangle<float> redoButtonBounds() const;
    juce::Rectangle<float> undoButtonBounds() const;
    juce::Rectangle<float> modeButtonBounds(bool series) const;
    juce::Rectangle<float> zoomTextBounds() const;

    void mouseMove(const juce::MouseEvent& e) override;
    void mouseExit(const juce::MouseEvent& e) override;
    void mouseDown(const juce::MouseEvent& e) override;
    void mouseDrag(const juce::MouseEvent& e) override;
    void mouseUp(const juce::MouseEvent& e) override;
    void mouseDoubleClick(const juce::MouseEvent& e) override;
    void mouseWheelMove(const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel) override;
    void mouseMagnify(const juce::MouseEvent& e, float scaleFactor) override;
    void paint(juce::Graphics& g) override;
    void resized() override;

    // Callbacks, set by the editor.
    std::function<void(const vntl::SchematicView&)> onViewChanged;                       // after every change of `view`
    std::function<void(int wire)> onWireClicked;                                         // an openable wire
    std::function<void(int switchSlot, int position)> onSwitchPositionClicked;           // position from 1
    std::function<void(int component, juce::Rectangle<float> area)> onComponentClicked;  // area: the zone, view pixels
    std::function<void()> onUndo;
    std::function<void()> onRedo;
    std::function<void(bool seriesMode)> onModeChanged;  // the mode button not in force
    std::function<void(int field, juce::Rectangle<float> area)> onTitleBlockFieldClicked;  // field 0..7

    // The model, written by the editor. The schematic is not owned: the
    // editor holds its shared pointer while the view may show it.
    const vntl::Schematic* schematic = nullptr;
    vntl::Setup setup;
    juce::String modelKey;  // the editor's signature of schematic and Setup; never read here
    vntl::DisplayList drawing;
    vntl::SchematicView view;  // zoom <= 0: fit mode

    // Interaction state.
    int hoveredZone = -1;  // index into drawing.hitZones
    juce::Point<float> hoverPoint;
    juce::String hoverText;  // empty: no bubble
    juce::Rectangle<float> hoverBox;
    juce::Point<float> hoverBubbleSize;  // of the bubble the present hover text was laid out for
    juce::TextLayout hoverLayout;        // the present hover text, laid out in hoverLayoutColour
    juce::Colour hoverLayoutColour;
    juce::Point<float> dragLast;  // the press position, then the running drag's last position
    bool pressedInside = false;
    bool fitHovered = false;
    bool dragging = false;

    bool canUndo = false;
    bool canRedo = false;
    vntl::TitleBlock titleBlock;
    juce::String producer{"Vantrel"};
    vntl::PreferredSeries resistorSeries = vntl::PreferredSeries::E24;
    vntl::PreferredSeries capacitorSeries = vntl::PreferredSeries::E12;
    vntl::PreferredSeries inductorSeries = vntl::PreferredSeries::Free;

    vntl::HitZone lastClick;  // the zone the last click acted on; none (all -1) before the first
    int pressedZone = -1;     // under the last left-button press
    PressTimes presses;
    int hoveredButton = 0;  // one of the HeaderButton values

    enum HeaderButton { NoButton = 0, UndoButton = 1, RedoButton = 2, ExactButton = 4, SeriesButton = 5 };

    static constexpr float headerHeight = 30.0f;
    static constexpr double minZoom = 0.8;
    static constexpr double maxZoom = 3.0;
    static constexpr double maxFitZoom = 1.6;
    static constexpr double pixelsPerUnit = 10.0;  // at zoom 1

private:
    float areaWidth() const;
    float areaHeight() const;
    double scale() const { return pixelsPerUnit * effectiveZoom(); }
    void clearHover();
    // Moves the bubble of the present hover text to `hoverPoint`, with the
    // size its text was laid out at.
    void placeHoverBubble();
    void repaintHover(const juce::RectangleList<int>& before);
    // The hover text as the bubble shows it, wrapped at 300 pixels.
    juce::TextLayout layoutHoverText(juce::Colour colour) const;
    void paintHeader(juce::Graphics& g, const Palette& p);
    void paintDrawing(juce::Graphics& g, const Palette& p);
};

// The colour of a display item on screen: open wires first, then edited
// elements, then parts out of service, then the style's own colour.
juce::Colour schematicItemColour(const vntl::DisplayItem& item, const Palette& p);

// The cartouche's texts from a title block, with the labels and date order
// of the current language (schematic name and producer left to the caller).
vntl::TitleBlockTexts titleBlockTextsFor(const vntl::TitleBlock& block);

}  // namespace ui
