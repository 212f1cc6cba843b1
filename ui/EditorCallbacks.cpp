// What the editor does when a view reports a user action. Most bodies are
// still empty, so the action changes nothing yet; they are filled in with the
// view callbacks, the bubbles and the main menu.

#include "ui/VantrelEditor.h"

void VantrelEditor::splitterDragged(float) {}
void VantrelEditor::splitterDragEnded() {}
void VantrelEditor::curveDisplayChanged(const ui::CurveView::Layers&) {}
// The snapshots panel lives in the controls area: showing it shows them too.
void VantrelEditor::toggleStoredPanel() {
    if (prefs.showStored && prefs.showControls) {
        prefs.showStored = false;
    } else {
        prefs.showStored = true;
        prefs.showControls = true;
    }
    markSettingsDirty();
    layoutChildren();
    repaint();
}
void VantrelEditor::preferencesApplied(const ui::Prefs&) {}
void VantrelEditor::closePreferencesPanel() {}
void VantrelEditor::closeAboutPanel() {}
void VantrelEditor::seriesModeChanged(bool) {}
void VantrelEditor::wireClicked(int) {}
void VantrelEditor::switchPositionClicked(int, int) {}
void VantrelEditor::undoClicked() {}
void VantrelEditor::redoClicked() {}
void VantrelEditor::drawingViewChanged(const vntl::SchematicView&) {}
void VantrelEditor::snapshotAdded() {}
void VantrelEditor::snapshotDeleted(int) {}
void VantrelEditor::snapshotMoved(int, int) {}
void VantrelEditor::snapshotUpdated(int) {}
void VantrelEditor::snapshotRenamed(int, const juce::String&) {}
void VantrelEditor::snapshotRecalled(int) {}
void VantrelEditor::buildMainMenu(juce::PopupMenu&) {}
void VantrelEditor::mainMenuChosen(int) {}
void VantrelEditor::showPreferencesPanel() {}
void VantrelEditor::showAboutPanel() {}
