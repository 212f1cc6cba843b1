#include "ui/views/EditorLayout.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr float compactBelow = 1200.0f;  // narrower windows drop the gain track
constexpr float barHeight = 52.0f;
constexpr float sectionsTop = 64.0f;  // the bar and a 12-pixel gap
constexpr float gap = 12.0f;          // between sections, panels and the splitter
constexpr float panelMargin = 20.0f;  // left and right of the panels
constexpr float viewBarHeight = 40.0f;
constexpr float storedPanelWidth = 220.0f;
constexpr float knobWidth = 104.0f;
constexpr float columnWidth = 72.0f;      // a switch column of at most 8 positions
constexpr int positionsPerColumn = 8;     // beyond, the positions fold into two columns
constexpr float rowHeight = 25.0f;        // one switch position
constexpr float minPanelHeight = 160.0f;  // each of two panels, once both can have it
// A panel on a screen too small for the minimum: its header and some of
// the curve or drawing.
constexpr float smallestPanelHeight = 100.0f;
// Narrower, the compact top bar would leave no room for the schematic's name.
constexpr float smallestWidth = 960.0f;

float itemWidth(const SectionControl& c) {
    if (!c.isSwitch) return knobWidth;
    return c.positions.size() <= positionsPerColumn ? columnWidth : 2.0f * columnWidth;
}

// Rows of a switch column; a knob has none.
int rowsOf(const SectionControl& c) {
    if (!c.isSwitch) return 0;
    const int n = static_cast<int>(c.positions.size());
    return n <= positionsPerColumn ? n : (n + 1) / 2;
}

float sectionWidth(const SectionInfo& s) {
    float width = 32.0f;  // 16 on each side of the items
    for (const auto& c : s.controls) width += itemWidth(c);
    return width;
}

float atLeastZero(float v) {
    return std::max(v, 0.0f);
}

void layOutTopBar(const LayoutInput& in, EditorLayout& out) {
    const float w = in.width;
    const float tw = in.titleWidth, cw = std::ceil(in.compensateWidth), gw = std::ceil(in.gainLabelWidth),
                sw = std::ceil(in.storedToggleWidth);
    const float titleBox = std::max(10.0f, tw);
    const float nameLeft = std::max(titleBox + 78.0f, 220.0f);
    const float compensateWidth = std::max(cw + 24.0f, 84.0f);

    out.compact = w < compactBelow;
    out.bar = {0.0f, 0.0f, w, barHeight};
    out.menuButton = {w - 40.0f, 12.0f, 24.0f, 28.0f};
    out.clip = {w - 60.0f, 20.0f, 12.0f, 12.0f};

    // What the fixed elements leave goes to the gain track first (65 %, up
    // to 186), the rest to the meters (up to 112).
    float trackWidth = 0.0f, meterWidth = 40.0f;
    if (!out.compact) {
        const float spare = atLeastZero(w - 812.0f - compensateWidth - std::max(gw, 28.0f) - sw - nameLeft);
        const float trackShare = std::min(186.0f, 0.65f * spare);
        trackWidth = trackShare + 62.0f;
        meterWidth = std::min(112.0f, spare - trackShare) + 56.0f;
    }

    out.meters = {w - 66.0f - meterWidth, 16.0f, meterWidth, 18.0f};
    const float f = w - 82.0f - meterWidth;
    out.memories = {f - 60.0f, 12.0f, 60.0f, 28.0f};
    out.compensate = {f - 72.0f - compensateWidth, 12.0f, compensateWidth, 28.0f};
    const float r = f - 84.0f - compensateWidth;
    const float labelWidth = std::max(gw, 28.0f) + 2.0f;

    float sourceLoadEnd = 0.0f, sourceLoadWidth = 0.0f;
    if (out.compact) {
        out.gainValue = {r - 84.0f, 12.0f, 84.0f, 28.0f};
        out.gainLabel = {r - 92.0f - labelWidth, 12.0f, labelWidth, 28.0f};
        out.gainTrack = {};
        sourceLoadWidth = 120.0f;
        sourceLoadEnd = r - 108.0f - labelWidth;
    } else {
        out.gainValue = {r - 76.0f, 12.0f, 76.0f, 28.0f};
        const float o = r - 78.0f - trackWidth;
        out.gainTrack = {o - 2.0f, 16.0f, trackWidth, 20.0f};
        out.gainLabel = {o - 6.0f - labelWidth, 12.0f, labelWidth, 28.0f};
        sourceLoadWidth = 188.0f;
        sourceLoadEnd = o - 18.0f - labelWidth;
    }
    out.sourceLoad = {sourceLoadEnd - sourceLoadWidth, 12.0f, sourceLoadWidth, 28.0f};
    const float toggleWidth = sw + 26.0f;
    out.storedToggle = {out.sourceLoad.getX() - 16.0f - toggleWidth, 12.0f, toggleWidth, 28.0f};

    out.logo = {12.0f, 10.0f, 32.0f, 32.0f};
    out.titleLine = {56.0f, 8.0f, titleBox + 2.0f, 20.0f};
    out.makerLine = {56.0f, 28.0f, titleBox + 2.0f, 14.0f};
    out.schematicName = {nameLeft, 12.0f, atLeastZero(out.storedToggle.getX() - nameLeft - 40.0f), 28.0f};
}

}  // namespace

std::vector<SectionInfo> buildSectionList(const vntl::Schematic& schematic, const vntl::Setup& setup) {
    std::vector<SectionInfo> sections;
    const auto groups = schematic.controlsBySection();
    for (size_t g = 0; g < groups.size(); ++g) {
        SectionInfo section;
        if (g < schematic.sections.size()) section.name = juce::String::fromUTF8(schematic.sections[g].c_str());
        for (const int index : groups[g]) {
            const auto& control = schematic.controls[static_cast<size_t>(index)];
            SectionControl c;
            c.control = index;
            c.isSwitch = control.isSwitch;
            c.slot = control.slot;
            if (control.isSwitch) {
                // A linked pair shows the positions its leader leaves enabled.
                const auto& disabled = vntl::disabledPositions(schematic, setup, control.slot);
                for (int p = 1; p <= control.positionCount; ++p) {
                    const auto bit = static_cast<size_t>(p - 1);
                    if (bit >= disabled.size() || !disabled[bit]) c.positions.push_back(p);
                }
            }
            section.controls.push_back(std::move(c));
        }
        for (size_t k = 0; k + 1 < section.controls.size(); ++k) {
            auto& first = section.controls[k];
            const auto& second = section.controls[k + 1];
            if (!first.isSwitch || !second.isSwitch) continue;
            const int link = schematic.linkForSwitchSlot(first.slot);
            if (link >= 0 && link == schematic.linkForSwitchSlot(second.slot)) first.link = link;
        }
        sections.push_back(std::move(section));
    }
    return sections;
}

EditorLayout computeEditorLayout(const LayoutInput& in) {
    EditorLayout out;
    const float w = in.width, h = in.height;
    layOutTopBar(in, out);

    // Sections side by side, centred, after the snapshots panel when shown.
    float sum = 0.0f;
    int rows = 0;
    bool anyLink = false;
    for (size_t i = 0; i < in.sections.size(); ++i) {
        if (i > 0) sum += gap;
        sum += sectionWidth(in.sections[i]);
        for (const auto& c : in.sections[i].controls) {
            rows = std::max(rows, rowsOf(c));
            anyLink = anyLink || c.link >= 0;
        }
    }
    const float sectionsSum = sum;
    if (in.showStored) sum += storedPanelWidth + (in.sections.empty() ? 0.0f : gap);
    // Title and knob labels above, the link buttons (or a small margin) below.
    out.sectionHeight =
        std::max(rowHeight * static_cast<float>(rows), 150.0f) + 70.0f + (anyLink ? 30.0f : 6.0f) + 20.0f;

    if (in.showControls) {
        float x = std::floor((w - sum) / 2.0f);
        if (in.showStored) {
            out.storedPanel = {panelMargin, sectionsTop, storedPanelWidth, out.sectionHeight};
            const float besidePanel = panelMargin + storedPanelWidth + gap;  // 252
            x = std::floor(atLeastZero((w - panelMargin - besidePanel - (sum - storedPanelWidth - gap)) / 2.0f) +
                           besidePanel);
        }
        for (const auto& section : in.sections) {
            SectionLayout placed;
            const float width = sectionWidth(section);
            placed.area = {x, sectionsTop, width, out.sectionHeight};
            float itemX = x + 16.0f;
            for (const auto& c : section.controls) {
                placed.items.push_back({itemX, sectionsTop, itemWidth(c), out.sectionHeight});
                itemX += itemWidth(c);
            }
            for (size_t k = 0; k + 1 < section.controls.size(); ++k) {
                if (section.controls[k].link < 0) continue;
                // Centred between the two columns' cells, under the longer one.
                const float centre = (placed.items[k + 1].getX() + 66.0f + placed.items[k].getX() + 6.0f) / 2.0f;
                const int linkRows = std::max(rowsOf(section.controls[k]), rowsOf(section.controls[k + 1]));
                placed.links.push_back(
                    {centre - 26.0f, rowHeight * static_cast<float>(linkRows) + 142.0f, 52.0f, 18.0f});
            }
            out.sections.push_back(std::move(placed));
            x += width + gap;
        }
        out.panelsTop = sectionsTop + out.sectionHeight + gap;
    } else {
        out.panelsTop = sectionsTop;
    }

    out.viewBar = {0.0f, h - viewBarHeight, w, viewBarHeight};
    const float free = h - barHeight - out.panelsTop;
    out.freeHeight = atLeastZero(free);
    const float panelWidth = atLeastZero(w - 2.0f * panelMargin);
    if (in.showResponse && in.showSchematic) {
        const float a = atLeastZero(free - gap);
        const float share = std::isfinite(in.schematicShare) ? std::clamp(in.schematicShare, 0.05f, 0.95f) : 0.45f;
        float s = a * share;
        if (a >= 2.0f * minPanelHeight)
            s = std::clamp(s, minPanelHeight, a - minPanelHeight);
        else if (a >= 2.0f * smallestPanelHeight)
            // Squeezed to fit a small screen: each keeps what the fitting
            // size gives it, or the share left the other a sliver.
            s = std::clamp(s, smallestPanelHeight, a - smallestPanelHeight);
        out.response = {panelMargin, out.panelsTop, panelWidth, a - s};
        out.splitter = {panelMargin, out.panelsTop + a - s, panelWidth, gap};
        out.schematic = {panelMargin, out.panelsTop + a - s + gap, panelWidth, s};
    } else if (in.showResponse) {
        out.response = {panelMargin, out.panelsTop, panelWidth, out.freeHeight};
    } else if (in.showSchematic) {
        out.schematic = {panelMargin, out.panelsTop, panelWidth, out.freeHeight};
    }

    out.minWidth = std::max(std::ceil(sum + 2.0f * panelMargin), 1024.0f);
    const bool anyPanel = in.showResponse || in.showSchematic;
    float fixed = 116.0f;  // the bar, the view bar and their gaps
    if (in.showControls) fixed += out.sectionHeight + (anyPanel ? gap : 0.0f);
    float panels = 0.0f;
    if (in.showResponse && in.showSchematic)
        panels = 332.0f;
    else if (in.showResponse)
        panels = 200.0f;
    else if (in.showSchematic)
        panels = 160.0f;
    out.minHeight = std::ceil(fixed + panels);

    const int panelsShown = (in.showResponse ? 1 : 0) + (in.showSchematic ? 1 : 0);
    const float controlsWidth = in.showControls ? sectionsSum + 2.0f * panelMargin : 0.0f;
    out.fitWidth = std::min(out.minWidth, std::max(std::ceil(controlsWidth), smallestWidth));
    out.fitHeight = std::min(out.minHeight, std::ceil(fixed + smallestPanelHeight * static_cast<float>(panelsShown) +
                                                      (panelsShown == 2 ? gap : 0.0f)));
    return out;
}

juce::Point<int> minimumWithinRoom(const EditorLayout& layout, float z, std::optional<juce::Point<int>> room) {
    const auto pixels = [z](float logical) { return static_cast<int>(std::ceil(z * logical)); };
    juce::Point<int> minimum{pixels(layout.minWidth), pixels(layout.minHeight)};
    if (!room) return minimum;
    // Scaled as the minimum is: the zoom has yielded to the screen first,
    // as far as 100 %, further where even the fitting size would pass it.
    minimum.x = std::clamp(room->x, std::min(pixels(layout.fitWidth), minimum.x), minimum.x);
    minimum.y = std::clamp(room->y, std::min(pixels(layout.fitHeight), minimum.y), minimum.y);
    return minimum;
}
