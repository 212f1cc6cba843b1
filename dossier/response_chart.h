#pragma once

// The one form of every response chart in the dossier: a logarithmic
// frequency axis over the three decades from 20 Hz to 20 kHz, a level axis
// of a chosen half-span around a chosen centre, and curves coloured from a
// small palette, lighter for the first settings of a sweep. The drawing
// itself is PdfPageWriter::chartFrame and PdfPageWriter::curve.

#include "dossier/dossier_request.h"

#include <array>
#include <string>
#include <vector>

namespace vntl {

struct PdfPageWriter;
struct ResponseCurve;

// A chart's rectangle in points (top measured from the top of the page) and
// the levels it shows: centreDb at mid-height, centreDb ± halfSpanDb at the edges.
struct ChartArea {
    double x = 0.0;
    double top = 0.0;
    double width = 0.0;
    double height = 0.0;
    double centreDb = 0.0;
    double halfSpanDb = 0.0;
};

using ChartColour = std::array<double, 3>;  // red, green, blue fractions

constexpr double chartLowestHz = 20.0;
constexpr double chartHighestHz = 20000.0;
// The half-spans a chart takes: the request's chartScaleDb held to these, the
// largest being the editor's own largest scale (beyond it the grid would
// draw a rule per 6 dB by the million).
constexpr int chartScaleLeastDb = 3;
constexpr int chartScaleMostDb = 24;

// A dash pattern in whole points, as the library takes it: on, off, on, off
// …; no lengths for a solid line.
struct LineDash {
    std::array<unsigned short, 6> lengths{};
    unsigned count = 0;
};

// The chart of a dossier page: from x 90 to 56 points from the right edge,
// centred on the negated output gain (the network's own level where the
// plug-in's gain compensates it), chartScaleDb either side held to 3 to 24 dB.
ChartArea dossierChartArea(const DossierRequest& request, double pageWidth, double top, double height);

// Where a chart of these curves is centred and how far it reaches.
struct ChartScale {
    double centreDb = 0.0;
    double halfSpanDb = 0.0;
    int hidden = 0;  // curves that show nowhere, even so
};

// The widest half-span a chart takes to show every curve: its 6 dB grid
// lines stay a label apart.
constexpr double chartScaleWidestDb = 48.0;

// The scale of a chart of these curves: centred on `wanted` (minus the
// plug-in's gain, where it compensates the network's loss) while every curve
// shows in the window of ±halfSpanDb around it; else on the curves' own level
// (the median of their levels from 20 Hz to 20 kHz, to the nearest dB, or the
// whole dB nearest it where more curves show), so that a gain that does not
// compensate, or a network losing far more, leaves no chart empty. Curves
// too far apart for the span widen it, up to chartScaleWidestDb: the
// narrowest span that shows the most curves is taken, centred on `wanted`
// unless another centre shows more, and those that still show nowhere are
// counted. Failed curves count for nothing.
ChartScale chartScale(const std::vector<ResponseCurve>& curves, double wanted, double halfSpanDb);

// The reasons some curves of a chart could not be computed or drawn, each
// once, on white inside the frame: across its middle when no curve was
// drawn, along its top otherwise.
void drawChartRefusals(PdfPageWriter& writer, const ChartArea& area, const std::vector<std::string>& reasons,
                       bool noCurve);

// The distinct reasons of the failed curves, in their order.
std::vector<std::string> refusalsOf(const std::vector<ResponseCurve>& curves);

// A response of nothing: no signal reaches the output at any frequency (the
// output on ground, or touching only the load). Its levels are the mark of a
// zero response, not a loss: it has no line to draw.
bool isSilent(const ResponseCurve& curve);
// How many of the curves are silent.
int silentCount(const std::vector<ResponseCurve>& curves);

// Horizontal position of a frequency in Hz.
double chartX(const ChartArea& area, double hz);
// Vertical position, from the top of the page, of a level in dB.
double chartY(const ChartArea& area, double db);

// Decimals of the level labels of a chart centred there: one when the centre
// is not a whole number of dB, none otherwise.
int levelDecimals(double centreDb);

// Palette colour of a curve family; the index is taken modulo 8.
ChartColour chartColour(int index);
// The colour faded towards white: strength 1 is the colour, 0 is white.
ChartColour tint(const ChartColour& colour, double strength);

// The dash of curve `index` of a chart whose curves go round the palette:
// solid for the first eight, then another pattern for each further eight
// (five patterns, so 40 curves are told apart by colour and dash).
LineDash curveDash(int index);

// A filled rectangle in a colour, its top measured from the top of the page:
// the legend's colour marks.
void fillSwatch(PdfPageWriter& writer, double x, double top, double width, double height, const ChartColour& colour);

// A short horizontal stroke from x, y (from the top of the page) in a curve's
// colour and dash: a table row's mark of its curve.
void strokeSample(PdfPageWriter& writer, double x, double y, double length, const ChartColour& colour, double lineWidth,
                  const LineDash& dash);

}  // namespace vntl
