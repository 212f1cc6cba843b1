#pragma once

// The user's preferences that outlive a plug-in window, kept in one JSON file
// per user account and shared by every instance in every host. Read by the
// processor at construction and by the editor; written only by the editor.

#include "engine/model/series.h"

#include <juce_core/juce_core.h>

namespace ui {

struct Prefs {
    // The most characters each of the user's details holds; the title block's
    // text bubble takes as many for the fields they fill.
    static constexpr int authorLimit = 200;
    static constexpr int companyLimit = 200;
    static constexpr int contactLimit = 300;

    int palette = 0;  // 0 graphite, 1 ambre
    juce::String language = "fr";
    bool curve = true;
    bool reference = true;
    bool phase = false;
    bool other = true;
    bool showStored = false;
    juce::String author;
    juce::String company;
    juce::String contact;
    int zoom = 100;    // per cent: 100, 125 or 150
    int scaleDb = 12;  // half-range of the response view: 6, 12, 18 or 24 dB
    int width = 1280;  // editor window, pixels, zoom included
    int height = 800;
    bool showControls = true;
    bool showResponse = true;
    bool showSchematic = false;
    float schematicShare = 0.45f;
    int resistors = 24;   // E-number: 12, 24, 48 or 96
    int capacitors = 12;  // E-number: 6, 12 or 24
    int inductors = 0;    // 12 for E12, 0 for free values

    // "Studio Corvath/VNTL.settings" in the user's application-data folder
    // (~/.config on Linux).
    static juce::File filePath();

    juce::String toJson() const;
    // Read over the defaults, each key on its own. `unreadable`, when given,
    // tells whether the text was refused as a whole (not a JSON object, or
    // nested too deep): the defaults then stand.
    static Prefs fromJson(const juce::String& text, bool* unreadable = nullptr);

    // Defaults when there is no file or it cannot be read; never fails, never
    // writes. `unreadable`, when given, tells whether a file was there but
    // could not be read as settings.  // message thread
    static Prefs load(bool* unreadable = nullptr);
    // Replaces the file whole (vntl::replaceFileWith); false when it could not.  // message thread
    bool save() const;

    // The one rule that turns the settings' series numbers into a choice.
    vntl::PreferredSeries resistorSeries() const;
    vntl::SeriesChoice seriesChoice() const;

    bool operator==(const Prefs& other) const;
    bool operator!=(const Prefs& other) const { return !(*this == other); }
};

}  // namespace ui
