#pragma once

// The drawing handed from the layout to its two renderers (the schematic view
// and the dossier page): a flat list of primitives tagged with what they draw
// and in which state, the clickable zones, and what the title-block cartouche
// leaves behind. It holds no colours, fonts or line widths: each renderer maps
// the style and the flags to its own look. Coordinates are drawing units
// (x to the right, y downwards); later items are drawn over earlier ones.

#include "engine/model/geometry.h"

#include <string>
#include <utility>
#include <vector>

namespace vntl {

// Scoped names that stay plain ints, the type the item fields carry.
struct DisplayItemKind {
    enum : int { Polyline = 0, Polygon = 1, Circle = 2, Rectangle = 3, Text = 4 };
};

struct DisplayItemStyle {
    enum : int {
        Wire = 0,
        Symbol = 1,
        SwitchContact = 2,
        SwitchCommon = 3,
        SwitchLever = 4,
        Junction = 5,
        Terminal = 6,
        WireBreak = 7,
        LinkDash = 8,
        PositionBox = 9,
        RefText = 10,
        ValueText = 11,
        AltValueText = 12,
        NodeName = 13,
        TerminalName = 14,
        WireText = 15,
        PositionNumber = 16,
        TitleBlockLine = 17,
        TitleBlockCaption = 18,
        TitleBlockValue = 19,
        TitleBlockProducer = 20
    };
};

struct DisplayItem {
    int kind = DisplayItemKind::Polyline;
    int style = DisplayItemStyle::Wire;
    bool inactive = false;    // cannot carry signal in the present state
    bool open = false;        // belongs to an open wire
    bool edited = false;      // differs from the description (wire state, value)
    bool enabled = false;     // position box: the position is enabled (ticked)
    bool lastActive = false;  // position box: the switch's last enabled position
    bool emphasis = false;    // text in the stronger weight
    bool dashed = false;
    bool filled = false;  // circle filled; otherwise a ring over the background
    std::vector<Vec2> points;
    Vec2 centre;
    double radius = 0.0;
    Box box;           // the rectangle, or the box a text occupies
    std::string text;  // UTF-8
    double textSize = 1.0;
    int alignment = -1;  // -1 starts at the anchor, 0 centred on it, 1 ends at it
    int owner = -1;      // component index
    int wire = -1;       // wire index
    int position = -1;   // switch position, counted from 0
};

// A clickable zone. Its sort follows from the fields set: a component
// (component >= 0, position -1), an openable wire (wire >= 0), a switch
// position (position counted from 1) or a title-block field.
struct HitZone {
    int component = -1;
    int wire = -1;
    int switchSlot = -1;
    int position = -1;
    int titleBlockField = -1;
    bool lastPosition = false;
    Box box;
    std::vector<std::pair<Vec2, Vec2>> segments;  // an openable wire's whole polyline
};

struct DisplayList {
    std::vector<DisplayItem> items;
    Box bounds;  // every item and the cartouche, grown by 1
    std::vector<HitZone> hitZones;
    Box drawingBounds;  // the items before the cartouche, no margin
    Box titleBlockBox;
    bool titleBlockInside = false;             // the cartouche sits in the drawing's bottom-right corner
    std::vector<std::string> titleBlockTexts;  // per field, the full text
    std::vector<bool> titleBlockCut;           // per field, whether its drawn text was shortened

    // Each returns the new item for the caller to fill; the reference is
    // valid until the next append.
    DisplayItem& addItem(int kind, int style);
    DisplayItem& addPolyline(int style, std::vector<Vec2> points, int owner);
    // The box follows the alignment at 0.6 × size per character, one size high
    // and centred on the anchor's y.
    DisplayItem& addText(int style, const std::string& text, double size, Vec2 anchor, int alignment, int owner);

    // The zone under the point, or -1. Small targets win over the larger ones
    // they sit on: switch positions first, then openable wires (with the
    // tolerance, in drawing units), then components, then title-block fields.
    int hitTest(Vec2 point, double tolerance) const;
};

// The box with `margin` added on every side.
Box growBox(const Box& box, double margin);

// Per component (the items' owners), the box of its drawn lines and shapes,
// texts left out; empty for a component drawn without any, and for a switch,
// whose reference is placed by its alignment.
std::vector<Box> ownerShapes(const std::vector<DisplayItem>& items);

// The end of a part's label that stays put when the label grows or is cut:
// the layout places every label by its box, so one wholly left of the middle
// of its part's shapes ends where it ends (1), one wholly right of it starts
// where it starts (-1), any other stays centred (0). A text without shapes to
// go by keeps its alignment.
int anchoredSide(const DisplayItem& text, const Box& ownerShapes);

}  // namespace vntl
