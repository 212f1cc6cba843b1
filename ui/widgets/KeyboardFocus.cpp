#include "ui/widgets/KeyboardFocus.h"

namespace ui {

namespace {

bool within(const juce::Component& window, const juce::Component* c) {
    return c != nullptr && (c == &window || window.isParentOf(c));
}

}  // namespace

FocusKeeper::FocusKeeper(juce::Component& w) : window(w) {
    window.addComponentListener(this);
    followTopLevel();
}

FocusKeeper::~FocusKeeper() {
    window.removeComponentListener(this);
    if (topLevel != nullptr && topLevel != &window) topLevel->removeComponentListener(this);
}

void FocusKeeper::followTopLevel() {
    auto* now = window.getTopLevelComponent();
    if (now == topLevel.getComponent()) return;
    if (topLevel != nullptr && topLevel != &window) topLevel->removeComponentListener(this);
    topLevel = now;
    if (now != &window) now->addComponentListener(this);
}

void FocusKeeper::componentParentHierarchyChanged(juce::Component& component) {
    if (&component == &window) followTopLevel();
}

void FocusKeeper::keepChoice() {
    auto* peer = window.getPeer();
    auto* chosen = juce::Component::getCurrentlyFocusedComponent();
    if (keeping || peer == nullptr || !within(window, chosen) || !chosen->getWantsKeyboardFocus() ||
        !chosen->isShowing())
        return;
    // What the framework would give the keyboard back to; its own window
    // component when it remembers nothing it can give it to.
    auto* remembered = peer->getLastFocusedSubcomponent();
    if (remembered == chosen || remembered == &peer->getComponent() || !remembered->getWantsKeyboardFocus()) return;
    // The framework remembers only what held the focus when its window lost
    // the keyboard: a loss now remembers the choice, and a gain hands the
    // focus straight back to it (the component sees it leave and return).
    const juce::ScopedValueSetter<bool> inside(keeping, true);
    peer->handleFocusLoss();
    peer->handleFocusGain();
}

void FocusKeeper::componentBroughtToFront(juce::Component& component) {
    // A press on the window, with the keyboard away since the window manager
    // took it: what had the focus gets it back before the press acts, as
    // the window's return would give it, so that the press acts on the
    // window as the user saw it (a second click on a part leaves its value
    // field the keys). Other ways of coming to the front (a host's resize)
    // wait for the keyboard itself.
    auto* peer = window.getPeer();
    if (&component != topLevel.getComponent() || keeping || peer == nullptr ||
        !juce::ModifierKeys::currentModifiers.isAnyMouseButtonDown() ||
        juce::Component::getCurrentlyFocusedComponent() != nullptr ||
        window.isCurrentlyBlockedByAnotherModalComponent())
        return;
    auto* remembered = peer->getLastFocusedSubcomponent();
    if (remembered == &peer->getComponent() || !within(window, remembered) || !remembered->getWantsKeyboardFocus())
        return;
    const juce::ScopedValueSetter<bool> inside(keeping, true);
    peer->handleFocusGain();
}

bool focusMovedFrom(const juce::Component& field) {
    const auto* focused = juce::Component::getCurrentlyFocusedComponent();
    if (focused != nullptr) return focused != &field && !field.isParentOf(focused);
    auto* peer = field.getPeer();
    return peer == nullptr || peer->isFocused();
}

}  // namespace ui
