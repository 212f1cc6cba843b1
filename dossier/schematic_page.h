#pragma once

// The schematic as the builder must wire it: the layout in document mode
// (what can ever carry signal, no state marks) with its cartouche, centred
// and scaled to fill an A4 page turned to suit the drawing.

#include "dossier/dossier_context.h"
#include "engine/drawing/display_list.h"
#include "engine/model/geometry.h"

#include <vector>

namespace vntl {

void drawSchematicPage(DossierContext& context);

// The drawing the page shows, in drawing units, with its cartouche.
DisplayList schematicPageLayout(DossierContext& context);

// The page's margins around the drawing, in points; the footer's room at the bottom.
constexpr double drawingSideMargin = 28.0;
constexpr double drawingTopMargin = 28.0;
constexpr double drawingBottomMargin = 48.0;

// Where drawing units land on the page: x from the left, y from the top.
struct PageTransform {
    double scale = 0.0;  // points per drawing unit
    double offsetX = 0.0;
    double offsetY = 0.0;
    double minX = 0.0;
    double minY = 0.0;

    double x(double drawingX) const { return (drawingX - minX) * scale + offsetX; }
    double y(double drawingY) const { return (drawingY - minY) * scale + offsetY; }
};

// A wide or square drawing goes on a landscape page.
bool wantsLandscape(const Box& bounds);

// The drawing centred in the page less 28 points left, right and top and 48
// at the bottom, for the footer. False for a drawing without width or height.
bool fitDrawing(const Box& bounds, double pageWidth, double pageHeight, PageTransform& transform);

// The dashes of a dash pattern (on, off, starting with a dash) along a
// polyline, each its own polyline; the pattern runs on round corners. An
// `off` of 0 or less gives the whole line.
std::vector<std::vector<Vec2>> dashSegments(const std::vector<Vec2>& points, double on, double off);

}  // namespace vntl
