/*
 * Draws the editor's popup menus and alert windows in the current palette and fonts. Colours reach
 * the screen two ways: applyPalette copies some into JUCE's colour table, which must be refreshed
 * after a palette change, while the drawing methods read the rest from the current palette at each
 * paint. Alerts made here are tied to this object and kept in a list, so that they can be closed
 * together and released before it is destroyed. Menu measuring and drawing share one font and
 * fixed margins, which must be changed together.
 */
#include "ui/look/VantrelLookAndFeel.h"

#include "ui/look/Fonts.h"
#include "ui/look/Palette.h"

#include <algorithm>
#include <cmath>

namespace ui {

namespace {

constexpr float menuCorner = 8.0f;
constexpr int menuItemHeight = 28;
constexpr int menuTextLeft = 28;  // room for the tick
constexpr float alertCorner = 6.0f;
constexpr float alertIconColumn = 80.0f;  // what the alert window keeps free beside its text
constexpr float alertTextTop = 30.0f;     // where the window's layout expects its text
// Ends at x 58 and y 60, inside the 80 pixels kept free beside the text.
const juce::Rectangle<float> alertIcon{22.0f, 28.0f, 36.0f, 32.0f};

// Menu items are measured and drawn with this same font; a different one in either place would cut
// texts short or leave gaps.
juce::Font bodyFont() {
    return makeUiFont(13.0f, false, 0.0f);
}

}  // namespace

VantrelLookAndFeel::VantrelLookAndFeel() {
    applyPalette();
}

// An alert still open would go on using this object for its drawing, so it is sent back to the
// default look first. Entries of alerts already gone are null.
VantrelLookAndFeel::~VantrelLookAndFeel() {
    for (auto& alert : alerts)
        if (alert != nullptr) alert->setLookAndFeel(nullptr);
}

void VantrelLookAndFeel::closeAlerts() {
    // Ending the modal state hides each alert, and the framework deletes it.
    for (auto& alert : alerts)
        if (alert != nullptr && alert->isCurrentlyModal(false)) alert->exitModalState(0);
}

juce::AlertWindow* VantrelLookAndFeel::createAlertWindow(const juce::String& title, const juce::String& message,
                                                         const juce::String& button1, const juce::String& button2,
                                                         const juce::String& button3, juce::MessageBoxIconType iconType,
                                                         int numButtons, juce::Component* associatedComponent) {
    auto* alert = LookAndFeel_V4::createAlertWindow(title, message, button1, button2, button3, iconType, numButtons,
                                                    associatedComponent);
    // Without this the alert would take the default look, not the fonts and drawing of this one.
    alert->setLookAndFeel(this);
    // Closed alerts are forgotten, so the list stays as short as the open ones.
    alerts.erase(std::remove(alerts.begin(), alerts.end(), nullptr), alerts.end());
    alerts.emplace_back(alert);
    return alert;
}

// The table holds copies, so this has to run again after the palette or the memory changes; until
// then JUCE's own widgets keep the old colours.
void VantrelLookAndFeel::applyPalette() {
    const auto& p = currentPalette();
    // Not quite opaque: the framework then makes the menu window transparent,
    // so the rounded corners drawn below show the host behind them.
    setColour(juce::PopupMenu::backgroundColourId, p.surface.withAlpha(static_cast<juce::uint8>(0xfe)));
    setColour(juce::PopupMenu::textColourId, p.text);
    setColour(juce::PopupMenu::headerTextColourId, p.textMuted);
    setColour(juce::PopupMenu::highlightedBackgroundColourId, p.accentDim);
    setColour(juce::PopupMenu::highlightedTextColourId, p.onAccent);
    setColour(juce::AlertWindow::backgroundColourId, p.panel);
    setColour(juce::AlertWindow::textColourId, p.text);
    setColour(juce::AlertWindow::outlineColourId, p.border);
    setColour(juce::TextButton::buttonColourId, p.surface);
    setColour(juce::TextButton::textColourOffId, p.text);
    setColour(juce::ResizableWindow::backgroundColourId, p.background);
    setColour(juce::TextEditor::backgroundColourId, p.surface);
    setColour(juce::TextEditor::textColourId, p.text);
    setColour(juce::CaretComponent::caretColourId, p.accent);
}

juce::Font VantrelLookAndFeel::getTextButtonFont(juce::TextButton&, int) {
    return bodyFont();
}

// Paints from back to front: the box, its outline, the icon with its mark, then the text. Box,
// outline and text colours come from the alert's colour table, the icon's straight from the
// palette.
void VantrelLookAndFeel::drawAlertBox(juce::Graphics& g, juce::AlertWindow& alert, const juce::Rectangle<int>&,
                                      juce::TextLayout& textLayout) {
    const auto& p = currentPalette();
    const auto box = alert.getLocalBounds().toFloat();
    g.setColour(alert.findColour(juce::AlertWindow::backgroundColourId));
    g.fillRoundedRectangle(box, alertCorner);
    g.setColour(alert.findColour(juce::AlertWindow::outlineColourId));
    // Half a pixel inwards, so the one-pixel outline covers whole pixels and is not clipped at the
    // window's edge.
    g.drawRoundedRectangle(box.reduced(0.5f), alertCorner, 1.0f);

    // The text starts at 1 without an icon and at 81 with one: a box 400 wide leaves it 399 or 319
    // pixels.
    float textLeft = 1.0f;
    if (alert.getAlertType() != juce::MessageBoxIconType::NoIcon) {
        const bool warning = alert.getAlertType() == juce::MessageBoxIconType::WarningIcon;
        juce::Path icon;
        if (warning)
            icon.addTriangle(alertIcon.getCentreX(), alertIcon.getY(), alertIcon.getRight(), alertIcon.getBottom(),
                             alertIcon.getX(), alertIcon.getBottom());
        else
            icon.addEllipse(alertIcon);
        g.setColour(warning ? p.error : p.accent);
        g.fillPath(icon.createPathWithRoundedCorners(3.0f));
        g.setColour(p.panel);
        g.setFont(makeUiFont(20.0f, true, 0.0f));
        // Any icon type other than warning and info gets the question mark.
        const auto mark = warning ? "!" : (alert.getAlertType() == juce::MessageBoxIconType::InfoIcon ? "i" : "?");
        // For the triangle the mark is centred in the lower 24 of the icon's 32 pixels, which puts
        // it 4 pixels lower, where the shape is wider.
        g.drawText(mark, alertIcon.withTrimmedTop(warning ? 8.0f : 0.0f), juce::Justification::centred, false);
        textLeft += alertIconColumn;
    }
    g.setColour(alert.findColour(juce::AlertWindow::textColourId));
    // The height stops short of the window's bottom by the button height and 20 pixels, to keep
    // the text off the buttons.
    textLayout.draw(g, {textLeft, alertTextTop, box.getWidth() - textLeft,
                        box.getHeight() - static_cast<float>(getAlertWindowButtonHeight()) - 20.0f});
}

juce::Font VantrelLookAndFeel::getAlertWindowTitleFont() {
    return makeUiFont(15.0f, true, 0.0f);
}

juce::Font VantrelLookAndFeel::getAlertWindowMessageFont() {
    return bodyFont();
}

juce::Font VantrelLookAndFeel::getAlertWindowFont() {
    return bodyFont();
}

void VantrelLookAndFeel::drawPopupMenuBackground(juce::Graphics& g, int width, int height) {
    const auto& p = currentPalette();
    // Where windows cannot be see-through (an X server without a compositing
    // manager) the framework fills the menu with white first: rounded
    // corners would stay white there, so the menu is square.
    const float corner = juce::Desktop::canUseSemiTransparentWindows() ? menuCorner : 0.0f;
    g.setColour(p.surface);
    g.fillRoundedRectangle(0.0f, 0.0f, static_cast<float>(width), static_cast<float>(height), corner);
    g.setColour(p.border);
    // The outline runs through pixel centres, hence a size one less than the menu's; the lower
    // bound keeps an empty menu from giving a negative size.
    g.drawRoundedRectangle(0.5f, 0.5f, std::max(static_cast<float>(width) - 1.0f, 0.0f),
                           std::max(static_cast<float>(height) - 1.0f, 0.0f), corner, 1.0f);
}

// A separator is drawn alone and ends the call. Otherwise the highlight goes first, so that tick,
// arrow and text lie on top of it. The shortcut text and the item's icon are not drawn.
void VantrelLookAndFeel::drawPopupMenuItem(juce::Graphics& g, const juce::Rectangle<int>& area, bool isSeparator,
                                           bool isActive, bool isHighlighted, bool isTicked, bool hasSubMenu,
                                           const juce::String& text, const juce::String&, const juce::Drawable*,
                                           const juce::Colour* textColour) {
    const auto& p = currentPalette();
    const auto r = area.toFloat();
    const float x = r.getX(), y = r.getY(), w = r.getWidth(), h = r.getHeight();
    const float cy = y + h / 2.0f;

    if (isSeparator) {
        g.setColour(p.border);
        g.fillRect(x + 12.0f, y + (h - 1.0f) / 2.0f, w - 24.0f, 1.0f);
        return;
    }

    // An inactive item gets no highlight under the mouse, which shows that it can't be chosen.
    if (isHighlighted && isActive) {
        g.setColour(p.accentDim.withAlpha(0.55f));
        g.fillRoundedRectangle(x + 4.0f, y + 2.0f, std::max(w - 8.0f, 0.0f), std::max(h - 4.0f, 0.0f), 5.0f);
    }

    if (isTicked) {
        juce::Path tick;
        // The tick spans 11 to 20 pixels from the left, within the 28 that the text leaves free.
        tick.startNewSubPath(x + 11.0f, cy);
        tick.lineTo(x + 14.0f, cy + 3.5f);
        tick.lineTo(x + 20.0f, cy - 4.0f);
        g.setColour(p.accent);
        g.strokePath(tick, juce::PathStrokeType(1.6f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
    }

    if (hasSubMenu) {
        juce::Path arrow;
        // The arrow ends 12 pixels from the right edge and starts at 17, within the 26 reserved
        // for it below.
        arrow.addTriangle(x + w - 17.0f, cy - 4.0f, x + w - 17.0f, cy + 4.0f, x + w - 12.0f, cy);
        g.setColour(p.textMuted);
        g.fillPath(arrow);
    }

    // An inactive item stays faint even when the caller gives it a colour of its own.
    juce::Colour colour = p.textFaint;
    if (isActive) {
        colour = textColour != nullptr ? *textColour : p.text;
        if (!isHighlighted) colour = colour.withAlpha(0.92f);
    }
    g.setColour(colour);
    g.setFont(bodyFont());
    const int textRight = hasSubMenu ? 26 : 14;
    // An item 200 wide with a submenu leaves 200 - 28 - 26 = 146 pixels for its text; the bounds
    // at 0 cover items narrower than the margins.
    const juce::Rectangle<int> textArea{area.getX() + menuTextLeft, area.getY(),
                                        std::max(std::max(area.getWidth() - menuTextLeft, 0) - textRight, 0),
                                        area.getHeight()};
    // Resistances from a language file may carry either ohm sign.
    g.drawFittedText(substituteOhmSign(text, bodyFont()), textArea, juce::Justification::centredLeft, 1);
}

juce::Font VantrelLookAndFeel::getPopupMenuFont() {
    return bodyFont();
}

void VantrelLookAndFeel::getIdealPopupMenuItemSize(const juce::String& text, bool isSeparator, int, int& idealWidth,
                                                   int& idealHeight) {
    if (isSeparator) {
        idealWidth = 50;
        idealHeight = 9;
        return;
    }
    // The tick column on the left and the submenu arrow on the right.
    idealWidth = static_cast<int>(std::ceil(textWidth(text, bodyFont()))) + 58;
    idealHeight = menuItemHeight;
}

int VantrelLookAndFeel::getPopupMenuBorderSize() {
    return 6;
}

}  // namespace ui
