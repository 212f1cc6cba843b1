#pragma once

// A plug-in window as a host opens it, with the drawing shown tall enough for
// the whole kit and its cartouche and the snapshots panel beside the
// controls, and a user at the X server; where the drawing's zones and the
// top bar's memory cells lie on it.

#include "ui/editor/VantrelEditor.h"

#include <memory>

// Last: it brings Xlib, whose macros would break the headers above.
#include "tests/e2e/window_support.h"

class EditorWindow : public ::testing::Test {
protected:
    void SetUp() override {
        ui::Prefs shown;
        shown.showSchematic = true;
        shown.showStored = true;
        shown.height = 1300;
        shown.schematicShare = 0.75f;
        ASSERT_TRUE(shown.save());
        editor = std::make_unique<VantrelEditor>(processor);
        frame = window::showInHost(*editor);
        window::pump(700);  // mapped, laid out, past the delayed repaints
    }
    void TearDown() override {
        frame.reset();
        editor.reset();
        ui::Prefs::filePath().deleteFile();
        TextCatalog::instance().setLanguage("fr");
    }

    // The host resizes the window, as a DAW does from its frame; once the
    // screen shows all of it.
    void hostResizes(int width, int height) {
        editor->setSize(width, height);
        EXPECT_TRUE(window::waitFor([&] { return user.showsWhole(*editor); }, 10000)) << width << " x " << height;
    }

    // The centre of the drawing's zone that `matches`, in the schematic view.
    template <typename Match>
    juce::Point<float> zoneCentre(Match matches) const {
        const auto& view = editor->schematicView;
        for (size_t i = 0; i < view.drawing.hitZones.size(); ++i) {
            const auto& zone = view.drawing.hitZones[i];
            if (!matches(zone)) continue;
            const auto centre =
                view.toScreen({(zone.box.minX + zone.box.maxX) / 2, (zone.box.minY + zone.box.maxY) / 2});
            EXPECT_EQ(view.zoneAt(centre), static_cast<int>(i)) << "another zone lies over it";
            return centre;
        }
        ADD_FAILURE() << "no such zone in the drawing";
        return {};
    }

    juce::Point<float> partValue(int component) const {
        return zoneCentre([component](const vntl::HitZone& z) { return z.component == component; });
    }
    juce::Point<float> titleBlockCell(int field) const {
        return zoneCentre([field](const vntl::HitZone& z) { return z.titleBlockField == field; });
    }
    // A point of a wire's first segment, away from the segments' ends.
    juce::Point<float> onWire(int wire) const {
        const auto& view = editor->schematicView;
        for (const auto& zone : view.drawing.hitZones) {
            if (zone.wire != wire) continue;
            const auto& segment = zone.segments.at(0);
            return view.toScreen({(segment.first.x + segment.second.x) / 2, (segment.first.y + segment.second.y) / 2});
        }
        ADD_FAILURE() << "no wire " << wire << " in the drawing";
        return {};
    }

    // The steps the memory shown can undo.
    size_t undoSteps() {
        const juce::ScopedLock held(processor.lock);
        return processor.histories[processor.schematic->id][static_cast<size_t>(processor.currentMemory)]
            .undoStack.size();
    }

    // The first wire of the drawing that a click there reaches.
    int clickableWire() const {
        const auto& view = editor->schematicView;
        for (const auto& zone : view.drawing.hitZones)
            if (zone.wire >= 0 && view.drawingArea().reduced(10.0f).contains(onWire(zone.wire)) &&
                view.zoneAt(onWire(zone.wire)) >= 0 &&
                view.drawing.hitZones[static_cast<size_t>(view.zoneAt(onWire(zone.wire)))].wire == zone.wire)
                return zone.wire;
        ADD_FAILURE() << "no wire to click";
        return -1;
    }

    // The middle of memory A's (0) or B's (1) cell in the top bar.
    juce::Point<float> memoryCell(int memory) const {
        const auto& bar = editor->topBar;
        const auto& row = bar.layout.memories;
        const int wanted = memory == 0 ? ui::TopBar::memoryAZone : ui::TopBar::memoryBZone;
        float first = -1.0f, last = -1.0f;
        for (float x = row.getX(); x < row.getRight(); x += 1.0f) {
            if (bar.zoneAt({x, row.getCentreY()}) != wanted) continue;
            if (first < 0.0f) first = x;
            last = x;
        }
        EXPECT_GE(first, 0.0f) << "no cell for memory " << memory;
        return {(first + last) / 2.0f, row.getCentreY()};
    }

    // The source and load bubble, opened from the top bar's cell by the keyboard.
    ui::SourceLoadBubble& openSourceLoad() {
        auto& bar = editor->topBar;
        user.click(bar, bar.layout.sourceLoad.getCentre());
        user.key(XK_Up);
        user.key(XK_Return);
        return editor->sourceLoadBubble;
    }

    int part(const char* id) const { return processor.currentSchematic()->componentIndex(id); }

    // The Setup of a memory of the current schematic, whichever is shown.
    vntl::Setup memorySetup(int memory) {
        if (processor.currentMemory == memory) return processor.copySetup();
        const juce::ScopedLock held(processor.lock);
        return processor.sessions.sessions[processor.schematic->id].memories[static_cast<size_t>(memory)].setup;
    }
    std::vector<vntl::StoredSetting> memorySnapshots(int memory) {
        const juce::ScopedLock held(processor.lock);
        if (processor.currentMemory == memory) return processor.storedSettings;
        return processor.sessions.sessions[processor.schematic->id]
            .memories[static_cast<size_t>(memory)]
            .storedSettings;
    }

    VantrelProcessor processor;
    std::unique_ptr<VantrelEditor> editor;
    std::unique_ptr<juce::Component> frame;  // the host's window
    window::User user;
};
