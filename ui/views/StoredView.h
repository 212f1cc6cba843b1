#pragma once

// The side panel listing the snapshots of the current memory: a click selects
// and recalls one, a double-click renames it in place, and a toolbar at the
// foot adds, deletes, moves and replaces. The panel shows a copy of the list
// and only reports what the user asks for; the editor carries it out and
// hands the new list back through setRows. Message thread only.

#include "engine/documents/montage.h"
#include "ui/widgets/PressTimes.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <vector>

namespace ui {

class StoredView : public juce::Component {
public:
    StoredView();
    ~StoredView() override;

    // Each is called only when set.
    std::function<void(int index)> onRecall;
    std::function<void(int index, const juce::String& name)> onRename;  // a new, non-empty name
    std::function<void()> onAdd;
    std::function<void(int index)> onDelete;
    std::function<void(int index)> onUpdate;  // replace with the current setting
    std::function<void(int from, int to)> onMove;

    std::vector<vntl::StoredSetting> rows;
    int selectedRow = -1;
    int renameRow = -1;
    int hoveredRow = -1;
    int hoveredButton = -1;  // toolbar button 0..4
    int firstRow = 0;        // the first row shown
    juce::TextEditor nameEditor;

    // Takes the list, unless it shows the same names, knobs and switches (the
    // gain is not shown), so the editor may call it on every refresh.
    void setRows(const std::vector<vntl::StoredSetting>& newRows);
    // Selects row i (clamped; below -1 means none) and scrolls it into view.
    void selectRow(int i);
    void beginRename(int i);
    // Ends a running rename; with commit, reports a changed, non-blank name.
    void finishRename(bool commit);

    int visibleRows() const;
    // Empty rectangles for rows not shown.
    juce::Rectangle<float> rowBounds(int i) const;
    juce::Rectangle<float> nameBounds(int i) const;
    juce::Rectangle<float> buttonBounds(int button) const;
    bool buttonEnabled(int button) const;

    void mouseMove(const juce::MouseEvent& e) override;
    void mouseExit(const juce::MouseEvent& e) override;
    void mouseDown(const juce::MouseEvent& e) override;
    void mouseUp(const juce::MouseEvent& e) override;
    void mouseDoubleClick(const juce::MouseEvent& e) override;
    void mouseWheelMove(const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel) override;
    void paint(juce::Graphics& g) override;
    void resized() override;

    enum Button { addButton, deleteButton, upButton, downButton, updateButton, buttonCount };

    // The most characters typing or pasting may bring a name to: as many as
    // the title block's title takes.
    static constexpr int nameLimit = 120;

private:
    PressTimes presses;
    int rowAt(juce::Point<float> point) const;
    int buttonAt(juce::Point<float> point) const;
    int clampedFirstRow(int first) const;
    void placeNameEditor();
    void paintToolbar(juce::Graphics& g);
};

}  // namespace ui
