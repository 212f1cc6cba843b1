/*
 * Builds a translation text in memory from a table and installs it for the whole process. Each row
 * pairs a phrase JUCE looks up with a catalogue key; phrase and translation are quoted, joined by
 * an equals sign and written one pair to a line for JUCE to parse.
 */
#include "ui/look/FrameworkTexts.h"

#include "text/TextCatalog.h"

#include <juce_core/juce_core.h>

namespace {

// The framework's English text and the catalogue key of its translation.
struct FrameworkText {
    const char* original;
    const char* key;
};

// JUCE finds a translation by the exact English wording, so a first text that differs even in
// punctuation is never matched.
constexpr FrameworkText frameworkTexts[] = {
    {"OK", "dialog.ok"},
    {"Cancel", "dialog.cancel"},
    {"Open", "dialog.open"},
    {"Save", "dialog.save"},
    {"file:", "dialog.file"},
    {"Go up to parent directory", "dialog.parentFolder"},
    {"New Folder", "dialog.newFolder"},
    {"Please enter the name for the folder", "dialog.folderName"},
    {"Create Folder", "dialog.createFolder"},
    {"Couldn't create the folder!", "dialog.folderError"},
    {"File already exists", "dialog.fileExists"},
    {"There's already a file called: FLNM", "dialog.fileExistsText"},  // FLNM: the file's path
    {"Are you sure you want to overwrite it?", "dialog.overwriteQuestion"},
    {"Overwrite", "dialog.overwrite"},
    {"Home folder", "dialog.home"},
    {"Documents", "dialog.documents"},
    {"Music", "dialog.music"},
    {"Pictures", "dialog.pictures"},
    {"Desktop", "dialog.desktop"},
    {"Hard Drive", "dialog.hardDrive"},
};

// A text as the framework's translation files quote it, on one line.
juce::String quoted(const juce::String& text) {
    // An unescaped quote or line break would end the text or its line early.
    return "\"" + text.replace("\"", "\\\"").replace("\r", "\\r").replace("\n", "\\n").replace("\t", "\\t") + "\"";
}

}  // namespace

void applyFrameworkTexts() {
    const auto& catalog = TextCatalog::instance();
    juce::String translations;
    for (const auto& text : frameworkTexts)
        translations << quoted(text.original) << " = " << quoted(formatText(catalog.text(text.key), "FLNM", {}))
                     << "\n";
    // JUCE takes ownership of the new object and deletes the one it replaces. The false keeps the
    // lookup case-sensitive.
    juce::LocalisedStrings::setCurrentMappings(new juce::LocalisedStrings(translations, false));
}
