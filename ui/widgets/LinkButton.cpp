/*
 * Shows whether a pair of switches is linked and toggles that on a click. The link state goes into
 * the Setup through the processor, while the switch positions go into host parameters, so linking
 * writes to both. `linked` is only read here: the pill's look changes once the editor has written
 * the new state.
 */
#include "ui/widgets/LinkButton.h"

#include "engine/model/edit_operations.h"
#include "plugin/VantrelProcessor.h"
#include "text/TextCatalog.h"
#include "ui/look/DrawingHelpers.h"
#include "ui/look/Fonts.h"
#include "ui/look/Palette.h"

#include <cmath>

namespace ui {

namespace {
constexpr float pillCorner = 9.0f;      // half the height: round ends
// Slot 2, for example, has its live value at index 8.
constexpr size_t firstSwitchValue = 6;  // in the processor's live values, after the six knobs
}  // namespace

LinkButton::LinkButton(VantrelProcessor& owner) : processor(owner) {
    setName("LinkButton");
    setSize(width, height);
    setMouseCursor(juce::MouseCursor::PointingHandCursor);
}

void LinkButton::paint(juce::Graphics& g) {
    const auto& p = currentPalette();
    const auto r = pixelOutline(getLocalBounds().toFloat());
    g.setColour(p.surface);
    g.fillRoundedRectangle(r, pillCorner);
    g.setColour(linked ? p.accentDim : p.border);
    g.drawRoundedRectangle(r, pillCorner, 1.0f);
    drawTextInBox(g, TextCatalog::instance().text(linked ? "link.linked" : "link.unlinked"),
                  makeUiFont(10.0f, false, 0.0f), insetSides(getLocalBounds().toFloat(), 4.0f),
                  juce::Justification::centred, linked ? p.accent : p.textMuted, 0);
}

void LinkButton::mouseUp(const juce::MouseEvent& e) {
    // The second click of a double-click would unlink again, with an undo
    // step of its own and the follower snapped to the leader.
    if (e.getNumberOfClicks() > 1) return;
    const auto at = e.position.roundToInt();
    // A press released outside the pill is dropped, so the user can still back out of a click.
    if (at.x < 0 || at.y < 0 || at.x >= getWidth() || at.y >= getHeight()) return;
    const bool link = !linked;
    const auto schematic = processor.currentSchematic();
    if (linkIndex < 0 || static_cast<size_t>(linkIndex) >= schematic->links.size()) return;
    processor.applySetupEdit([&](const vntl::Schematic& s, vntl::Setup& setup) {
        vntl::setLinkState(s, setup, linkIndex, link);
        return true;
    });
    // Unlinking leaves both switches where they stand.
    if (!link) return;
    // The follower joins the leader where it stands.
    const auto& pair = schematic->links[static_cast<size_t>(linkIndex)];
    if (pair.leaderSlot < 0 || pair.leaderSlot >= vntl::switchSlotCount || pair.followerSlot < 0 ||
        pair.followerSlot >= vntl::switchSlotCount)
        return;
    // The live value is a float, so it is rounded and not truncated: 2.9999 must give position 3,
    // not 2.
    const int position = static_cast<int>(
        std::lround(processor.parameterValues[firstSwitchValue + static_cast<size_t>(pair.leaderSlot)]->load()));
    processor.setParameterPlain(VantrelProcessor::switchParameterId(pair.followerSlot), static_cast<float>(position));
    // Both positions are recorded, the leader's too, because the processor's timer takes a
    // difference from these records for a move by the user.
    processor.lastSwitchPositions[static_cast<size_t>(pair.followerSlot)] = position;
    processor.lastSwitchPositions[static_cast<size_t>(pair.leaderSlot)] = position;
}

}  // namespace ui
