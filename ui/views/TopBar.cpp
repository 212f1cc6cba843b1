#include "ui/views/TopBar.h"

#include "plugin/VantrelProcessor.h"
#include "text/TextCatalog.h"
#include "ui/look/DrawingHelpers.h"
#include "ui/look/Fonts.h"
#include "ui/look/Palette.h"
#include "ui/widgets/KeyboardFocus.h"

#include "VantrelBinaryData.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <optional>
#include <string>

namespace ui {

namespace {

constexpr float minGainDb = -24.0f, maxGainDb = 48.0f;
constexpr float gainSpanDb = maxGainDb - minGainDb;
constexpr float trackInset = 4.0f;         // the drawn track inside its zone, on each side
constexpr float compactDbPerPixel = 0.1f;  // dragging the compact value box
constexpr float fineFactor = 0.1f;         // Shift
constexpr float boxCorner = 5.0f;
constexpr float memoryCellPitch = 30.0f, memoryCellWidth = 28.0f;
constexpr float meterRowPitch = 9.0f, meterRowHeight = 5.0f;
constexpr float meterFloorDb = -60.0f;   // an empty meter; 0 dB fills it
constexpr float meterTolerance = 0.05f;  // dB: smaller moves are not repainted
constexpr int customSourceLoadId = 100;

// A boxed field of the bar: the source/load box, the compact gain value, the memories.
void drawBox(juce::Graphics& g, juce::Rectangle<float> r) {
    const auto& p = currentPalette();
    g.setColour(p.surface);
    g.fillRoundedRectangle(r, boxCorner);
    g.setColour(p.border);
    g.drawRoundedRectangle(pixelOutline(r), boxCorner, 1.0f);
}

juce::String text(const char* key) {
    return TextCatalog::instance().text(key);
}

juce::String presetValuesText(double source, double load) {
    const auto& catalog = TextCatalog::instance();
    return formatText(catalog.text("preset.values"), catalog.formatOhms(source), catalog.formatOhms(load));
}

// A typed gain: the minus sign and a decimal comma are understood, anything
// but digits, signs and points is dropped; nothing without a digit.
std::optional<float> parseGainText(const juce::String& typed) {
    const auto cleaned = typed.replace(juce::String::fromUTF8("\xe2\x88\x92"), "-")
                             .replaceCharacter(',', '.')
                             .retainCharacters("+-.0123456789");
    if (!cleaned.containsAnyOf("0123456789")) return std::nullopt;
    std::string digits = cleaned.toStdString();
    if (digits.front() == '+') digits.erase(0, 1);  // from_chars takes no plus sign
    double value = 0.0;
    // Not strtod: a host may have set a locale whose separator is a comma.
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    if (error != std::errc() || end == digits.data() || !std::isfinite(value)) return std::nullopt;
    return static_cast<float>(std::clamp(value, double{minGainDb}, double{maxGainDb}));
}

}  // namespace

const std::array<SourceLoadPreset, 5>& sourceLoadPresets() {
    static constexpr std::array<SourceLoadPreset, 5> presets{{
        {"preset.activeKit", 0.0, 1.0e6},
        {"preset.ideal", 0.0, std::numeric_limits<double>::infinity()},
        {"preset.modernLine", 100.0, 10000.0},
        {"preset.vintage600", 600.0, 600.0},
        {"preset.instrument", 100.0, 1.0e6},
    }};
    return presets;
}

bool matchesPresetValue(double value, double presetValue) {
    if (!std::isfinite(value) || !std::isfinite(presetValue))
        return !std::isfinite(value) && !std::isfinite(presetValue);
    return std::abs(value - presetValue) <= std::max(std::abs(presetValue), 1.0) * 1e-6;
}

int matchingPreset(double sourceOhms, double loadOhms) {
    const auto& presets = sourceLoadPresets();
    for (size_t i = 0; i < presets.size(); ++i)
        if (matchesPresetValue(sourceOhms, presets[i].sourceOhms) && matchesPresetValue(loadOhms, presets[i].loadOhms))
            return static_cast<int>(i);
    return -1;
}

TopBar::TopBar(VantrelProcessor& owner)
    : processor(owner), gainAttachment(*owner.parameters.getParameter("gain"), [this](float value) {
          gainDb = value;
          repaint();
      }) {
    setName("TopBar");
    logoDrawable = juce::Drawable::createFromImageData(VantrelBinaryData::logo_svg, VantrelBinaryData::logo_svgSize);
    // The artwork is black; the bar is dark.
    if (logoDrawable != nullptr) logoDrawable->replaceColour(juce::Colour(0xff000000), juce::Colour(0xffffffff));
    gainAttachment.sendInitialUpdate();
}

TopBar::~TopBar() {
    // A window closed in the middle of a drag must not leave the host's
    // gesture open.
    if (dragging) gainAttachment.endGesture();
}

juce::Rectangle<float> TopBar::memoryCell(int memory) const {
    const auto& m = layout.memories;
    return {m.getX() + 2.0f + memoryCellPitch * static_cast<float>(memory), m.getY() + 2.0f, memoryCellWidth,
            m.getHeight() - 4.0f};
}

int TopBar::zoneAt(juce::Point<float> point) const {
    const auto& l = layout;
    if (l.menuButton.contains(point)) return menuZone;
    if (l.logo.getUnion(l.titleLine).getUnion(l.makerLine).contains(point)) return logoZone;
    if (l.clip.expanded(4.0f).contains(point)) return clipZone;
    if (memoryCell(0).contains(point)) return memoryAZone;
    if (memoryCell(1).contains(point)) return memoryBZone;
    if (l.compensate.contains(point)) return compensateZone;
    if (l.storedToggle.contains(point)) return storedZone;
    if (!l.compact && l.gainTrack.contains(point)) return gainTrackZone;
    if (l.gainValue.contains(point)) return gainValueZone;
    if (l.sourceLoad.contains(point)) return sourceLoadZone;
    // The chevron drawn after the name stays clickable.
    if (l.schematicName.withWidth(std::max(l.schematicName.getWidth() + 24.0f, 0.0f)).contains(point))
        return schematicZone;
    return noZone;
}

void TopBar::setMeters(float leftDb, float rightDb, bool stereo, bool clip) {
    if (std::abs(leftDb - meterDb[0]) <= meterTolerance && std::abs(rightDb - meterDb[1]) <= meterTolerance &&
        stereo == meterStereo && clip == meterClip)
        return;
    meterDb = {leftDb, rightDb};
    meterStereo = stereo;
    meterClip = clip;
    repaint(layout.meters.getUnion(layout.clip).expanded(2.0f).getSmallestIntegerContainer());
}

void TopBar::showState(const vntl::Schematic* schematic, double sourceOhms, double loadOhms, int memory) {
    // An infinite load and a load that is not a number both show as no load.
    const auto same = [](double a, double b) { return a == b || (!std::isfinite(a) && !std::isfinite(b)); };
    const auto repaintZone = [this](juce::Rectangle<float> r) { repaint(r.getSmallestIntegerContainer().expanded(1)); };
    if (schematic != paintedSchematic)
        repaintZone(layout.schematicName.withWidth(layout.schematicName.getWidth() + 24.0f));
    if (!same(sourceOhms, paintedSource) || !same(loadOhms, paintedLoad)) repaintZone(layout.sourceLoad);
    if (memory != paintedMemory) repaintZone(layout.memories);
}

void TopBar::paint(juce::Graphics& g) {
    const auto& p = currentPalette();
    const auto& l = layout;
    g.setColour(p.panel);
    g.fillRect(l.bar);
    // The meters repaint 30 times a second: what lies outside the area being
    // repainted is not even laid out.
    const auto needed = [&g](juce::Rectangle<float> r) {
        return g.clipRegionIntersects(r.getSmallestIntegerContainer());
    };

    if (needed(l.logo.getUnion(l.titleLine).getUnion(l.makerLine))) {
        if (logoDrawable != nullptr && !l.logo.isEmpty())
            logoDrawable->drawWithin(g, l.logo, juce::RectanglePlacement::centred, 1.0f);
        drawTextInBox(g, text("app.title"), makeUiFont(15.0f, true, 3.0f), l.titleLine,
                      juce::Justification::centredLeft, p.text, 0);
        drawTextInBox(g, "CORVATH", makeUiFont(10.5f, false, 2.6f), l.makerLine, juce::Justification::centredLeft,
                      p.text, 1);
    }
    if (l.schematicName.getWidth() > 20.0f && needed(l.schematicName.withWidth(l.schematicName.getWidth() + 24.0f)))
        paintSchematicName(g);
    if (needed(l.sourceLoad)) paintSourceLoad(g);
    if (needed(l.gainLabel.getUnion(l.gainTrack).getUnion(l.gainValue).expanded(6.0f, 0.0f))) paintGain(g);
    if (needed(l.storedToggle.getUnion(l.compensate).getUnion(l.memories))) paintButtons(g);
    paintMeters(g);

    const auto lines = l.menuButton.getCentre();
    g.setColour(p.textMuted);
    for (const float dy : {-6.0f, 0.0f, 6.0f})
        g.drawLine(lines.x - 8.0f, lines.y + dy, lines.x + 8.0f, lines.y + dy, 1.8f);
}

void TopBar::paintSchematicName(juce::Graphics& g) {
    const auto& p = currentPalette();
    const auto& r = layout.schematicName;
    const auto schematic = processor.currentSchematic();
    paintedSchematic = schematic.get();
    const auto drawn = drawTextInBox(g, juce::String::fromUTF8(schematic->name.c_str()), makeUiFont(13.0f, false, 0.0f),
                                     r, juce::Justification::centredLeft, p.textMuted, 1);
    const float right = drawn.isEmpty() ? r.getX() : drawn.getRight();
    drawChevron(g, {right + 12.0f, r.getCentreY()}, p.textMuted);
}

// The snapshots toggle, the compensate button and the A/B memories.
void TopBar::paintButtons(juce::Graphics& g) {
    const auto& p = currentPalette();
    const auto& l = layout;
    const auto font = makeUiFont(12.0f, false, 0.0f);
    if (!l.storedToggle.isEmpty()) {
        if (storedShown) {
            g.setColour(p.accentDim);
            g.fillRoundedRectangle(pixelOutline(l.storedToggle), boxCorner);
        }
        g.setColour(p.accentDim);
        g.drawRoundedRectangle(pixelOutline(l.storedToggle), boxCorner, 1.0f);
        drawTextInBox(g, text("top.stored"), font, insetSides(l.storedToggle, 6.0f), juce::Justification::centred,
                      storedShown ? p.onAccent : p.accent, 0);
    }

    g.setColour(p.accentDim);
    g.drawRoundedRectangle(pixelOutline(l.compensate), boxCorner, 1.0f);
    drawTextInBox(g, text("top.compensate"), font, insetSides(l.compensate, 6.0f), juce::Justification::centred,
                  p.accent, 0);

    drawBox(g, l.memories);
    const int current = processor.currentMemory;  // written on the message thread only
    paintedMemory = current;
    for (int i = 0; i < 2; ++i) {
        const auto cell = memoryCell(i);
        const bool active = i == current;
        if (active) {
            g.setColour(p.accentDim);
            g.fillRoundedRectangle(cell, 4.0f);
        }
        drawTextInBox(g, text(i == 0 ? "top.memoryA" : "top.memoryB"), makeUiFont(12.0f, active, 0.0f), cell,
                      juce::Justification::centred, active ? p.onAccent : p.textMuted, 0);
    }
}

void TopBar::paintSourceLoad(juce::Graphics& g) {
    const auto& p = currentPalette();
    const auto r = layout.sourceLoad;
    drawBox(g, r);
    const auto setup = processor.copySetup();
    paintedSource = setup.source;
    paintedLoad = setup.load;
    const int preset = matchingPreset(setup.source, setup.load);
    const auto name = text(preset >= 0 ? sourceLoadPresets()[static_cast<size_t>(preset)].key : "preset.custom");
    const auto values = presetValuesText(setup.source, setup.load);

    const auto nameFont = makeUiFont(12.0f, false, 0.0f);
    const auto valuesFont = makeMonoFont(12.0f, false);
    const float x0 = r.getX() + 12.0f;
    const float room = std::max(std::max(r.getWidth() - 12.0f, 0.0f) - 28.0f, 0.0f);  // the chevron keeps 28
    const float nameWidth = textWidth(name, nameFont);
    const float valuesWidth = textWidth(values, valuesFont);
    if (layout.compact || room < nameWidth + 10.0f + valuesWidth) {
        drawTextInBox(g, preset >= 0 ? name : values, preset >= 0 ? nameFont : valuesFont,
                      {x0, r.getY(), room, r.getHeight()}, juce::Justification::centredLeft, p.text, 1);
    } else {
        drawTextInBox(g, name, nameFont, {x0, r.getY(), nameWidth + 1.0f, r.getHeight()},
                      juce::Justification::centredLeft, p.text, 0);
        const float valuesX = x0 + nameWidth + 10.0f;
        drawTextInBox(g, values, valuesFont, {valuesX, r.getY(), x0 + room - valuesX, r.getHeight()},
                      juce::Justification::centredLeft, p.textMuted, 0);
    }
    drawChevron(g, {r.getRight() - 14.0f, r.getCentreY()}, p.textMuted);
}

void TopBar::paintGain(juce::Graphics& g) {
    const auto& p = currentPalette();
    const auto& catalog = TextCatalog::instance();
    drawTextInBox(g, catalog.text("top.gain"), makeUiFont(10.0f, false, 1.5f), layout.gainLabel,
                  juce::Justification::centredRight, p.textFaint, 0);
    const auto mono = makeMonoFont(12.0f, false);
    if (!layout.compact) {
        const auto& zone = layout.gainTrack;
        const juce::Rectangle<float> track{zone.getX() + trackInset, zone.getCentreY() - 2.0f,
                                           zone.getWidth() - 2.0f * trackInset, 4.0f};
        g.setColour(p.track);
        g.fillRoundedRectangle(track, 2.0f);
        const float x = track.getX() + (gainDb - minGainDb) / gainSpanDb * track.getWidth();
        g.setColour(p.text);
        g.fillEllipse(juce::Rectangle<float>(12.0f, 12.0f).withCentre({x, track.getCentreY()}));
        drawTextInBox(g, catalog.formatSigned(gainDb, 2) + " " + catalog.text("unit.db"), mono, layout.gainValue,
                      juce::Justification::centredRight, p.text, 0);
    } else {
        drawBox(g, layout.gainValue);
        drawTextInBox(g, catalog.formatSigned(gainDb, 1) + " " + catalog.text("unit.db"), mono,
                      insetSides(layout.gainValue, 6.0f), juce::Justification::centred, p.text, 0);
    }
}

void TopBar::paintMeters(juce::Graphics& g) {
    const auto& p = currentPalette();
    const auto& m = layout.meters;
    for (size_t i = 0; i < 2; ++i) {
        const juce::Rectangle<float> row{m.getX(), m.getY() + 2.0f + meterRowPitch * static_cast<float>(i),
                                         m.getWidth(), meterRowHeight};
        g.setColour(p.track);
        g.fillRoundedRectangle(row, 2.0f);
        // One output channel shows its level on both rows.
        const float db = meterStereo ? meterDb[i] : meterDb[0];
        const float t = std::clamp((db - meterFloorDb) / -meterFloorDb, 0.0f, 1.0f);
        if (t > 0.0f) {
            g.setColour(p.accent);
            g.fillRoundedRectangle(row.withWidth(std::max(t * m.getWidth(), 2.0f)), 2.0f);
        }
    }
    g.setColour(meterClip ? p.clip : p.track);
    g.fillEllipse(juce::Rectangle<float>(8.0f, 8.0f).withCentre(layout.clip.getCentre()));
}

void TopBar::mouseMove(const juce::MouseEvent& e) {
    const int zone = zoneAt(e.position);
    if (zone == noZone)
        setMouseCursor(juce::MouseCursor::NormalCursor);
    else if (zone == gainTrackZone || (zone == gainValueZone && layout.compact))
        setMouseCursor(juce::MouseCursor::LeftRightResizeCursor);
    else
        setMouseCursor(juce::MouseCursor::PointingHandCursor);
}

void TopBar::mouseDown(const juce::MouseEvent& e) {
    // A gain being typed is the gain of the memory shown: it is kept before
    // the press can switch memory or schematic (the field keeps the focus
    // through a press on the bar, its parent, so no focus loss would come).
    finishGainEntry(true);
    presses.pressed(e);
    // The second click of a double-click whose first closed a panel or a
    // bubble over the bar: no press on the gain, whose thumb would jump.
    if (presses.beganElsewhere(e)) return;
    const int zone = zoneAt(e.position);
    if (zone != gainTrackZone && !(zone == gainValueZone && layout.compact)) return;
    dragStartDb = gainDb;
    dragging = true;
    gainAttachment.beginGesture();
    if (zone == gainTrackZone) {
        // The thumb jumps to the press.
        const float span = layout.gainTrack.getWidth() - 2.0f * trackInset;
        const float t =
            span > 0.0f ? std::clamp((e.position.x - layout.gainTrack.getX() - trackInset) / span, 0.0f, 1.0f) : 0.0f;
        dragStartDb = t * gainSpanDb + minGainDb;
        gainAttachment.setValueAsPartOfGesture(dragStartDb);
    }
}

void TopBar::mouseDrag(const juce::MouseEvent& e) {
    if (!dragging) return;
    // Offsets from the press, in whole pixels; Shift rescales the whole
    // offset, so pressing or releasing it mid-drag does not jump.
    const float dx = static_cast<float>(juce::roundToInt(e.position.x - e.mouseDownPosition.x));
    const float dy = static_cast<float>(juce::roundToInt(e.position.y - e.mouseDownPosition.y));
    float offset = 0.0f;
    if (layout.compact) {
        offset = (dx - dy) * compactDbPerPixel;
    } else {
        const float span = layout.gainTrack.getWidth() - 2.0f * trackInset;
        offset = span > 0.0f ? dx * gainSpanDb / span : 0.0f;
    }
    if (e.mods.isShiftDown()) offset *= fineFactor;
    gainAttachment.setValueAsPartOfGesture(std::clamp(dragStartDb + offset, minGainDb, maxGainDb));
}

void TopBar::mouseUp(const juce::MouseEvent& e) {
    if (dragging) {
        gainAttachment.endGesture();
        dragging = false;
        return;
    }
    if (e.mouseWasDraggedSinceMouseDown()) return;
    const int zone = zoneAt(e.position);
    // The second click of a double-click acted with the first where acting
    // again would undo it: the snapshots switch would switch back, a menu
    // close, the About panel close again. Compensating, choosing a memory
    // and clearing the clip light take every press made on the bar (the
    // light may have lit again in between), but not the second click of one
    // whose first closed a panel over it.
    const bool repeats = zone == compensateZone || zone == memoryAZone || zone == memoryBZone || zone == clipZone;
    if (repeats ? presses.beganElsewhere(e) : e.getNumberOfClicks() > 1) return;
    switch (zone) {
        case schematicZone:
            openSchematicMenu();
            break;
        case sourceLoadZone:
            openPresetMenu();
            break;
        case compensateZone:
            processor.compensateGain();
            break;
        case memoryAZone:
        case memoryBZone:
            processor.selectMemory(zone == memoryAZone ? 0 : 1);
            repaint();
            break;
        case clipZone:
            processor.clipped.exchange(false);
            meterClip = false;
            repaint();
            break;
        case menuZone:
            openMainMenu();
            break;
        case storedZone:
            if (onToggleStored) onToggleStored();
            break;
        case logoZone:
            if (onShowAbout) onShowAbout();
            break;
        default:
            break;
    }
}

void TopBar::mouseDoubleClick(const juce::MouseEvent& e) {
    // Not a double-click whose first click closed a panel or a bubble over
    // the bar: the field would take the keys the user meant elsewhere.
    if (!presses.continuesHere(e)) return;
    if (zoneAt(e.position) == gainValueZone) openGainEntry();
}

void TopBar::openGainEntry() {
    if (gainEntry != nullptr) {
        // A field still waiting for its deletion goes now, without its callbacks.
        gainEntry->onReturnKey = gainEntry->onEscapeKey = gainEntry->onFocusLost = nullptr;
        gainEntry.reset();
    }
    const auto& p = currentPalette();
    gainEntry = std::make_unique<juce::TextEditor>();
    auto& field = *gainEntry;
    field.setFont(makeMonoFont(12.0f, false));
    field.setJustification(juce::Justification::centred);
    field.setColour(juce::TextEditor::backgroundColourId, p.surface);
    field.setColour(juce::TextEditor::textColourId, p.text);
    field.setColour(juce::TextEditor::outlineColourId, p.accentDim);
    field.setColour(juce::TextEditor::focusedOutlineColourId, p.accent);
    field.setColour(juce::TextEditor::highlightColourId, p.accentDim);
    field.setText(TextCatalog::instance().formatNumber(gainDb, 2), false);
    field.setBounds(layout.gainValue.toNearestInt());
    addAndMakeVisible(field);
    field.selectAll();
    if (isShowing()) field.grabKeyboardFocus();
    entryActive = true;
    entrySchematicId = processor.currentSchematic()->id;
    entryMemory = processor.currentMemory;
    const juce::Component::SafePointer<TopBar> safe(this);
    field.onReturnKey = [safe] {
        if (safe != nullptr) safe->finishGainEntry(true);
    };
    // Kept open while the window itself is without the keyboard: the
    // window manager takes it away on each click and gives it back.
    field.onFocusLost = [safe] {
        if (safe != nullptr && safe->gainEntry != nullptr && ui::focusMovedFrom(*safe->gainEntry))
            safe->finishGainEntry(true);
    };
    field.onEscapeKey = [safe] {
        if (safe != nullptr) safe->finishGainEntry(false);
    };
}

void TopBar::applyLayout(const EditorLayout& newLayout) {
    layout = newLayout;
    if (gainEntry != nullptr) gainEntry->setBounds(layout.gainValue.toNearestInt());
    repaint();
}

void TopBar::finishGainEntry(bool apply) {
    if (gainEntry == nullptr || !entryActive) return;
    entryActive = false;
    // The gain parameter is the current memory's: once the host has switched
    // memory or schematic, what was typed has nowhere to go.
    const bool sameState =
        processor.currentSchematic()->id == entrySchematicId && processor.currentMemory == entryMemory;
    if (apply && sameState)
        if (const auto typed = parseGainText(gainEntry->getText())) gainAttachment.setValueAsCompleteGesture(*typed);
    // Hidden now, the field hands the keyboard focus on to the window, whose
    // keys (undo, redo) then work; deleted while focused, it left the focus
    // with no one until the user clicked the window.
    gainEntry->setVisible(false);
    // Deleting the field inside its own callback would pull the object out
    // from under the code calling it. A field opened meanwhile stays.
    juce::MessageManager::callAsync([safe = juce::Component::SafePointer<TopBar>(this)] {
        if (safe != nullptr && !safe->entryActive) safe->gainEntry.reset();
    });
}

void TopBar::showMenu(juce::PopupMenu& menu, juce::Rectangle<float> area, void (TopBar::*chosen)(int),
                      bool reopenOnSecondClick) {
    menu.setLookAndFeel(&getLookAndFeel());
    const auto options = juce::PopupMenu::Options()
                             .withParentComponent(getTopLevelComponent())
                             .withTargetComponent(this)
                             .withTargetScreenArea(localAreaToGlobal(area.toNearestInt()));
    menu.showMenuAsync(options, [safe = juce::Component::SafePointer<TopBar>(this), menu, area, chosen,
                                 reopenOnSecondClick, opening = MenuOpeningPress()](int id) mutable {
        if (safe == nullptr) return;
        if (id != 0)
            (safe.getComponent()->*chosen)(id);
        else if (reopenOnSecondClick && opening.closedBySecondClick())
            safe->showMenu(menu, area, chosen, false);
    });
}

void TopBar::openSchematicMenu() {
    juce::PopupMenu menu;
    menu.addSectionHeader(text("top.schematicMenu"));
    const auto current = processor.currentSchematic();
    SchematicLibrary library;
    {
        const juce::ScopedLock held(processor.lock);
        library = processor.library;
    }
    for (size_t i = 0; i < library.size(); ++i)
        menu.addItem(static_cast<int>(i) + 1, juce::String::fromUTF8(library[i]->name.c_str()), true,
                     library[i]->id == current->id);
    showMenu(menu, layout.schematicName, &TopBar::schematicMenuChosen);
}

void TopBar::openPresetMenu() {
    juce::PopupMenu menu;
    menu.addSectionHeader(text("top.sourceLoadMenu"));
    const auto setup = processor.copySetup();
    const int ticked = matchingPreset(setup.source, setup.load);
    const auto& presets = sourceLoadPresets();
    for (size_t i = 0; i < presets.size(); ++i)
        menu.addItem(static_cast<int>(i) + 1,
                     text(presets[i].key) + "    " + presetValuesText(presets[i].sourceOhms, presets[i].loadOhms), true,
                     static_cast<int>(i) == ticked);
    menu.addSeparator();
    menu.addItem(customSourceLoadId, text("preset.customEntry"), true, false);
    showMenu(menu, layout.sourceLoad, &TopBar::presetMenuChosen);
}

void TopBar::openMainMenu() {
    juce::PopupMenu menu;
    if (onBuildMenu) onBuildMenu(menu);
    showMenu(menu, layout.menuButton, &TopBar::mainMenuChosen);
}

void TopBar::schematicMenuChosen(int id) {
    SchematicPtr chosen;
    {
        // Read again: the library may have been translated while the menu was open.
        const juce::ScopedLock held(processor.lock);
        if (id < 1 || static_cast<size_t>(id) > processor.library.size()) return;
        chosen = processor.library[static_cast<size_t>(id - 1)];
    }
    const auto before = processor.currentSchematic();
    processor.selectSchematic(chosen->id);
    const auto after = processor.currentSchematic();
    if (after == before) return;
    // The gain follows the new schematic: its own when it gives one, else
    // the gain that makes up for its insertion loss.
    if (after->hasGain)
        processor.setParameterPlain("gain", static_cast<float>(after->gain));
    else
        processor.compensateGain();
    repaint();
}

void TopBar::presetMenuChosen(int id) {
    const auto& presets = sourceLoadPresets();
    if (id >= 1 && static_cast<size_t>(id) <= presets.size()) {
        const auto& preset = presets[static_cast<size_t>(id - 1)];
        processor.setSourceLoad(preset.sourceOhms, preset.loadOhms);
        repaint();
    } else if (id == customSourceLoadId && onCustomSourceLoad) {
        onCustomSourceLoad(layout.sourceLoad);
    }
}

void TopBar::mainMenuChosen(int id) {
    if (id > 0 && onMenuResult) onMenuResult(id);
}

}  // namespace ui
