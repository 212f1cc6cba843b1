#pragma once

// The response curves pages: how the controls shape the response. One chart
// per knob section (each level knob swept over five rotations, the other
// knobs at their neutral rotation and the switches as the user set them; a
// width or frequency knob shown at its minimum and then at its maximum),
// then the graphs the description itself asks for.

#include "dossier/dossier_context.h"
#include "dossier/response_chart.h"
#include "dossier/switch_table.h"

#include <map>
#include <string>
#include <vector>

namespace vntl {

// One family of curves, drawn in one colour from light to dark.
struct CurveSeries {
    std::string title;
    std::string caption;        // may be empty
    std::vector<Setup> setups;  // in drawing order
};

// One chart.
struct CurveGroup {
    std::string title;
    std::string caption;  // may be empty
    std::vector<CurveSeries> series;
};

struct LegendEntry {
    std::string text;
    std::vector<std::string> lines;  // the text, wrapped when wider than the legend
    ChartColour colour{};
    double width = 0.0;  // points, swatches and gap included
};

// The rotations of a knob sweep.
inline const std::vector<double>& sweepRotations() {
    static const std::vector<double> rotations{0.0, 0.25, 0.5, 0.75, 1.0};
    return rotations;
}

// The Setup with every knob control at its neutral rotation; switches,
// values and everything else unchanged.
Setup neutralSetup(const Schematic& schematic, const Setup& setup);

// The knob swept over the rotations from `base`: titled with its label,
// captioned with the range of rotations in the dossier's texts.
CurveSeries knobSweep(const Control& knob, const Setup& base, const std::vector<double>& rotations,
                      const std::map<std::string, std::string>& texts, const std::string& separator);

// Sets a switch slot's position and, through every switch link that is on,
// its partner's.
void setSwitchWithLinks(const Schematic& schematic, Setup& setup, int slot, int position);

// "Sélecteurs : …" naming the position and frequency of every switch of a
// section; empty when the section has none.
std::string switchesCaption(const Schematic& schematic, const Setup& setup, const std::vector<SwitchTableRow>& rows,
                            const std::map<std::string, std::string>& texts, const std::string& separator,
                            const std::string& section);

// Every chart of the curves pages, knob sections first, then the
// description's graphs. `rows` is the switches table of the request's Setup.
std::vector<CurveGroup> buildCurveGroups(const DossierRequest& request, const std::vector<SwitchTableRow>& rows);

// Draws the charts on "courbes" pages, starting a "courbes (suite)" page for
// each chart that does not fit below the previous one, and counts the charts
// and curves. A chart whose legend is too long for it to fit a page is drawn
// first, its legend after it, going on over the next pages under the chart's
// title marked as continued. No page without charts.
void drawCurvesPages(DossierContext& context, const std::vector<CurveGroup>& groups);

}  // namespace vntl
