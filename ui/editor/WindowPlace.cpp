// The framework's X declarations, kept to this file: Xlib's macros (None,
// Bool, Status) would break other headers.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1

#include "ui/editor/WindowPlace.h"

namespace ui {

std::optional<juce::Point<int>> shownScreenPosition(const juce::Component& component) {
    auto* peer = component.getPeer();
    if (peer == nullptr) return std::nullopt;
    const auto withinPeer = peer->getComponent().getLocalPoint(&component, juce::Point<int>());
#if JUCE_LINUX || JUCE_BSD
    auto* system = juce::XWindowSystem::getInstanceWithoutCreating();
    auto* display = system != nullptr ? system->getDisplay() : nullptr;
    if (display == nullptr) return std::nullopt;
    const auto window = static_cast<::Window>(reinterpret_cast<juce::pointer_sized_uint>(peer->getNativeHandle()));
    auto& x = *juce::X11Symbols::getInstance();
    int left = 0, top = 0;
    {
        const juce::XWindowSystemUtilities::ScopedXLock held;
        XWindowAttributes attributes{};
        // Viewable: mapped with all its ancestors, so already framed and
        // placed by the window manager, which does both before it maps.
        if (x.xGetWindowAttributes(display, window, &attributes) == 0 || attributes.map_state != IsViewable)
            return std::nullopt;
        ::Window child = 0;
        if (x.xTranslateCoordinates(display, window, attributes.root, 0, 0, &left, &top, &child) == 0)
            return std::nullopt;
    }
    return juce::Desktop::getInstance().getDisplays().physicalToLogical(juce::Point<int>(left, top)) + withinPeer;
#else
    // Elsewhere the framework follows its windows as they move.
    if (!component.isShowing()) return std::nullopt;
    return peer->localToGlobal(withinPeer);
#endif
}

void followShownPosition(const juce::Component& component) {
#if JUCE_LINUX || JUCE_BSD
    // A top-level window's own moves reach the framework: only a position
    // that went stale is taken again.
    const auto shown = shownScreenPosition(component);
    if (!shown || *shown == component.getScreenPosition()) return;
    auto* peer = component.getPeer();
    auto* system = juce::XWindowSystem::getInstanceWithoutCreating();
    auto* display = system != nullptr ? system->getDisplay() : nullptr;
    if (peer == nullptr || display == nullptr) return;
    const auto window = static_cast<::Window>(reinterpret_cast<juce::pointer_sized_uint>(peer->getNativeHandle()));
    ::Window root = 0, parent = 0, *children = nullptr;
    unsigned count = 0;
    {
        const juce::XWindowSystemUtilities::ScopedXLock held;
        if (juce::X11Symbols::getInstance()->xQueryTree(display, window, &root, &parent, &children, &count) == 0)
            return;
    }
    if (children != nullptr) juce::X11Symbols::getInstance()->xFree(children);
    // Read again as at the embedded window's own move: where the window
    // holding it lies.
    if (parent != 0 && parent != root) system->getWindowBounds(window, parent);
#else
    juce::ignoreUnused(component);
#endif
}

}  // namespace ui
