#pragma once

// What the window tests share: the plug-in's window on the desktop as a host
// frames it, a user at the X server who points, clicks and types through
// the server's synthetic events (XTest), and the windows the framework opens
// on its own (menus, dialogs, alerts) found on the desktop.

#include <juce_gui_basics/juce_gui_basics.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <stdexcept>

// Last: Xlib's macros (None, Bool, Status) would break the headers above.
#include "tools/host/x_picture.h"

#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

namespace window {

inline void pump(int milliseconds) {
    juce::MessageManager::getInstance()->runDispatchLoopUntil(milliseconds);
}

// Lets the framework run until the condition holds, for at most that long;
// whether it holds.
inline bool waitFor(const std::function<bool()>& condition, int milliseconds = 3000) {
    constexpr int stepMs = 20;
    for (int waited = 0; !condition(); waited += stepMs) {
        if (waited >= milliseconds) return false;
        pump(stepMs);
    }
    return true;
}

// A user at the X server: moves the pointer, clicks, types, looks.
class User {
public:
    User() : display(XOpenDisplay(nullptr)) {
        if (display == nullptr) throw std::runtime_error("no X display");
    }
    ~User() { XCloseDisplay(display); }
    User(const User&) = delete;
    User& operator=(const User&) = delete;

    // A left click at a point of a component.
    void click(const juce::Component& component, juce::Point<float> point) {
        quickClick(component, point);
        // Past the double-click time: the next click is a click of its own.
        settle(doubleClickMs - eventMs);
    }
    // The same, with what comes next following at once, as at working speed.
    void quickClick(const juce::Component& component, juce::Point<float> point) {
        const auto screen = onScreen(component, point);
        XTestFakeMotionEvent(display, -1, screen.x, screen.y, CurrentTime);
        settle();
        XTestFakeButtonEvent(display, 1, True, CurrentTime);
        settle();
        XTestFakeButtonEvent(display, 1, False, CurrentTime);
        settle();
    }
    void click(const juce::Component& component) { click(component, component.getLocalBounds().getCentre().toFloat()); }

    // Two left clicks within the framework's double-click time.
    void doubleClick(juce::Component& component, juce::Point<float> point) {
        const auto screen = onScreen(component, point);
        XTestFakeMotionEvent(display, -1, screen.x, screen.y, CurrentTime);
        settle();
        for (int i = 0; i < 2; ++i) {
            XTestFakeButtonEvent(display, 1, True, CurrentTime);
            XTestFakeButtonEvent(display, 1, False, CurrentTime);
            settle();
        }
        settle(doubleClickMs);
    }

    // Left presses at a point, one every `intervalMs`, as a user steps
    // something at working speed: within the double-click time, the
    // framework counts them as the clicks of a double or triple click.
    void presses(juce::Component& component, juce::Point<float> point, int count, int intervalMs) {
        const auto screen = onScreen(component, point);
        XTestFakeMotionEvent(display, -1, screen.x, screen.y, CurrentTime);
        settle();
        for (int i = 0; i < count; ++i) {
            XTestFakeButtonEvent(display, 1, True, CurrentTime);
            XTestFakeButtonEvent(display, 1, False, CurrentTime);
            settle(intervalMs);
        }
        settle(doubleClickMs);
    }

    // A left-button drag from a point of a component by an offset, in small
    // steps as a hand moves; `held` runs while the button is down.
    void drag(const juce::Component& component, juce::Point<float> from, juce::Point<int> by,
              const std::function<void()>& held = {}) {
        const auto start = onScreen(component, from);
        XTestFakeMotionEvent(display, -1, start.x, start.y, CurrentTime);
        settle();
        XTestFakeButtonEvent(display, 1, True, CurrentTime);
        settle();
        if (held) held();
        constexpr int steps = 4;
        for (int i = 1; i <= steps; ++i) {
            const auto at = start + by * i / steps;
            XTestFakeMotionEvent(display, -1, at.x, at.y, CurrentTime);
            settle();
        }
        XTestFakeButtonEvent(display, 1, False, CurrentTime);
        settle(doubleClickMs);
    }

    // Wheel steps at a point: towards the user when `steps` is negative,
    // away from the user when positive; with a modifier key held when given.
    void wheel(juce::Component& component, juce::Point<float> point, int steps, KeySym modifier = NoSymbol) {
        const auto screen = onScreen(component, point);
        XTestFakeMotionEvent(display, -1, screen.x, screen.y, CurrentTime);
        settle();
        if (modifier != NoSymbol) XTestFakeKeyEvent(display, XKeysymToKeycode(display, modifier), True, CurrentTime);
        const unsigned button = steps > 0 ? 4 : 5;
        for (int i = 0; i < std::abs(steps); ++i) {
            XTestFakeButtonEvent(display, button, True, CurrentTime);
            XTestFakeButtonEvent(display, button, False, CurrentTime);
            settle();
        }
        if (modifier != NoSymbol) XTestFakeKeyEvent(display, XKeysymToKeycode(display, modifier), False, CurrentTime);
        settle();
    }

    // Digits, lower-case letters, spaces and the date and file name separators.
    void type(const char* text) {
        for (const char* c = text; *c != 0; ++c) {
            const char name[2] = {*c, 0};
            key(*c == '/' ? XK_slash : *c == '.' ? XK_period : *c == ' ' ? XK_space : XStringToKeysym(name));
        }
    }

    void key(KeySym symbol, KeySym modifier = NoSymbol) {
        if (modifier != NoSymbol) XTestFakeKeyEvent(display, XKeysymToKeycode(display, modifier), True, CurrentTime);
        const auto code = XKeysymToKeycode(display, symbol);
        XTestFakeKeyEvent(display, code, True, CurrentTime);
        XTestFakeKeyEvent(display, code, False, CurrentTime);
        if (modifier != NoSymbol) XTestFakeKeyEvent(display, XKeysymToKeycode(display, modifier), False, CurrentTime);
        settle();
    }

    // Where the screen shows a point of a component, as the X server has
    // it: the framework misses a host's window being framed and placed
    // around a view embedded in it, as a plug-in's is.
    juce::Point<int> onScreen(const juce::Component& component, juce::Point<float> point) const {
        auto* peer = component.getPeer();
        if (peer == nullptr) throw std::runtime_error("the component is on no window");
        const auto window = static_cast<::Window>(reinterpret_cast<juce::pointer_sized_uint>(peer->getNativeHandle()));
        int x = 0, y = 0;
        ::Window child = 0;
        XTranslateCoordinates(display, window, DefaultRootWindow(display), 0, 0, &x, &y, &child);
        return juce::Point<int>(x, y) + peer->getComponent().getLocalPoint(&component, point).roundToInt();
    }
    juce::Rectangle<int> onScreen(const juce::Component& component) const {
        return {onScreen(component, {}), onScreen(component, {static_cast<float>(component.getWidth()),
                                                              static_cast<float>(component.getHeight())})};
    }

    // What the screen shows over an area, every window on it included.
    juce::Image look(juce::Rectangle<int> area) { return xserver::picture(display, DefaultRootWindow(display), area); }

private:
    static constexpr int eventMs = 60;         // for the framework to read and dispatch what was sent
    static constexpr int doubleClickMs = 450;  // the framework's double-click time is 400 ms

    void settle(int milliseconds = eventMs) {
        XSync(display, False);
        pump(milliseconds);
    }

    Display* display;
};

// The host's top-level window around the plug-in's view; it follows the
// view's size.
class Frame : public juce::Component {
public:
    explicit Frame(juce::Component& view) : editor(view) {
        setSize(view.getWidth(), view.getHeight());
        addToDesktop(juce::ComponentPeer::windowIsTemporary);
        setTopLeftPosition(0, 0);
        setVisible(true);
        addAndMakeVisible(view);
    }
    void childBoundsChanged(juce::Component*) override { setSize(editor.getWidth(), editor.getHeight()); }
    void paint(juce::Graphics& g) override { g.fillAll(juce::Colours::black); }

private:
    juce::Component& editor;
};

// The first showing window of that type on the desktop (menus, dialogs and
// alerts are windows of their own), or null.
template <typename Window>
Window* showingWindow(const std::function<bool(Window&)>& matches = {}) {
    auto& desktop = juce::Desktop::getInstance();
    for (int i = 0; i < desktop.getNumComponents(); ++i)
        if (auto* w = dynamic_cast<Window*>(desktop.getComponent(i)))
            if (w->isShowing() && (!matches || matches(*w))) return w;
    return nullptr;
}

// The first child of that type at any depth that matches, or null.
template <typename Child>
Child* findChild(juce::Component& parent, const std::function<bool(Child&)>& matches = {}) {
    for (auto* c : parent.getChildren()) {
        if (auto* found = dynamic_cast<Child*>(c); found != nullptr && (!matches || matches(*found))) return found;
        if (auto* deeper = findChild<Child>(*c, matches)) return deeper;
    }
    return nullptr;
}

// Pictures for people to look at, when VANTREL_WINDOW_PICTURES names a folder.
inline void keepPicture(const juce::Image& image, const juce::String& name) {
    const auto folder = juce::SystemStats::getEnvironmentVariable("VANTREL_WINDOW_PICTURES", {});
    if (folder.isEmpty()) return;
    const auto file = juce::File::getCurrentWorkingDirectory().getChildFile(folder).getChildFile(name + ".png");
    file.getParentDirectory().createDirectory();
    file.deleteFile();
    juce::FileOutputStream stream(file);
    juce::PNGImageFormat().writeImageToStream(image, stream);
}

}  // namespace window
