#pragma once

// What the window tests share: the plug-in's window on the desktop as a host
// frames it, a user at the X server who points, clicks and types through
// the server's synthetic events (XTest), and the windows the framework opens
// on its own (menus, dialogs, alerts) found on the desktop.

#include <juce_gui_basics/juce_gui_basics.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>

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
        clickHere();
        settle();
    }
    void click(const juce::Component& component) { click(component, component.getLocalBounds().getCentre().toFloat()); }

    // Two left clicks within the framework's double-click time.
    void doubleClick(juce::Component& component, juce::Point<float> point) {
        const auto screen = onScreen(component, point);
        XTestFakeMotionEvent(display, -1, screen.x, screen.y, CurrentTime);
        settle();
        for (int i = 0; i < 2; ++i) {
            clickHere();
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
            clickHere();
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
        press();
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

    // Digits, lower-case letters, spaces, minus signs and the date and file
    // name separators.
    void type(const char* text) {
        for (const char* c = text; *c != 0; ++c) {
            const char name[2] = {*c, 0};
            key(*c == '/'   ? XK_slash
                : *c == '.' ? XK_period
                : *c == ' ' ? XK_space
                : *c == '-' ? XK_minus
                            : XStringToKeysym(name));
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

    // Whether the screen shows the whole of the component's window at the
    // size the framework gave it: a window manager sizes a host's window
    // some time after the view inside it asked, and until then the window
    // cuts the view off.
    bool showsWhole(const juce::Component& component) const {
        auto* peer = component.getPeer();
        if (peer == nullptr) return false;
        auto window = static_cast<::Window>(reinterpret_cast<juce::pointer_sized_uint>(peer->getNativeHandle()));
        const auto wanted = peer->getComponent().getLocalBounds();
        juce::Rectangle<int> seen = wanted;  // in the window's own coordinates
        for (int x = 0, y = 0;;) {
            ::Window root = 0, parent = 0, *children = nullptr;
            unsigned count = 0;
            if (XQueryTree(display, window, &root, &parent, &children, &count) == 0) return false;
            if (children != nullptr) XFree(children);
            unsigned width = 0, height = 0, border = 0, depth = 0;
            ::Window ignored = 0;
            int left = 0, top = 0;
            if (XGetGeometry(display, window, &ignored, &left, &top, &width, &height, &border, &depth) == 0)
                return false;
            seen = seen.getIntersection({-x, -y, static_cast<int>(width), static_cast<int>(height)});
            if (parent == 0 || parent == root) break;
            x += left;
            y += top;
            window = parent;
        }
        return seen == wanted;
    }

    // What the screen shows over an area, every window on it included.
    juce::Image look(juce::Rectangle<int> area) { return xserver::picture(display, DefaultRootWindow(display), area); }

private:
    static constexpr int eventMs = 60;         // for the framework to read and dispatch what was sent
    static constexpr int doubleClickMs = 450;  // the framework's double-click time is 400 ms

    // Under openbox about one synthetic press in a few hundred is held back
    // until the pointer next moves, which a hand's always does: a press not
    // read by then is followed by a move of one pixel there and back.
    void pressUntilRead(bool withRelease) {
        const auto before = lastPress();
        XTestFakeButtonEvent(display, 1, True, CurrentTime);
        if (withRelease) XTestFakeButtonEvent(display, 1, False, CurrentTime);
        XSync(display, False);
        if (waitFor([&] { return lastPress() != before; }, heldPressMs)) return;
        XTestFakeRelativeMotionEvent(display, 1, 0, CurrentTime);
        XTestFakeRelativeMotionEvent(display, -1, 0, CurrentTime);
        XSync(display, False);
        waitFor([&] { return lastPress() != before; }, 10000);
    }
    void press() { pressUntilRead(false); }
    // A left click where the pointer is. The release follows the press at
    // once: it reaches the window before what the press makes the window
    // manager send back, as it does for a brisk click on a loaded desktop.
    // What comes next waits for the framework to have read both.
    void clickHere() {
        pressUntilRead(true);
        waitFor([] { return !juce::Desktop::getInstance().getMainMouseSource().isDragging(); }, heldPressMs);
    }
    static juce::Time lastPress() { return juce::Desktop::getInstance().getMainMouseSource().getLastMouseDownTime(); }
    static constexpr int heldPressMs = 3000;

    void settle(int milliseconds = eventMs) {
        XSync(display, False);
        pump(milliseconds);
    }

    Display* display;
};

// Set to "openbox" for a run under a window manager: the program starts
// one on its display, and the plug-in's view is shown as a DAW embeds it.
constexpr const char* desktopVariable = "VANTREL_WINDOW_DESKTOP";

inline bool underWindowManager() {
    const char* desktop = std::getenv(desktopVariable);
    return desktop != nullptr && std::string(desktop) == "openbox";
}

// A window manager on the display, as on a desktop: it frames each window
// it manages under a title bar, and on every click in one it gives the
// keyboard focus to that window.
class WindowManager {
public:
    WindowManager() {
        if (!process.start(juce::StringArray{"openbox", "--sm-disable"}, 0))
            throw std::runtime_error("openbox cannot be started (scripts/setup.sh installs it)");
        // Running once it names itself on the root window.
        Display* display = XOpenDisplay(nullptr);
        const Atom check = XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", False);
        const bool running = waitFor(
            [&] {
                Atom type = 0;
                int format = 0;
                unsigned long count = 0, left = 0;
                unsigned char* data = nullptr;
                XGetWindowProperty(display, DefaultRootWindow(display), check, 0, 1, False, AnyPropertyType, &type,
                                   &format, &count, &left, &data);
                if (data != nullptr) XFree(data);
                return count > 0;
            },
            20000);
        XCloseDisplay(display);
        if (!running) throw std::runtime_error("openbox did not start");
    }
    ~WindowManager() { process.kill(); }
    WindowManager(const WindowManager&) = delete;
    WindowManager& operator=(const WindowManager&) = delete;

private:
    juce::ChildProcess process;
};

// The host's top-level window around the plug-in's view, without a window
// manager: the view in the same window; it follows the view's size.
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

// A host's window as a DAW opens one on a desktop: a top-level window that
// the window manager frames under its title bar, and the plug-in's view in
// a window of its own inside it, as the VST3 wrapper attaches it to the
// window the host gives; the host's window follows the view's size.
class HostWindow : public juce::Component {
public:
    explicit HostWindow(juce::Component& editor) : view(editor, *this) {
        setSize(editor.getWidth(), editor.getHeight());
        addToDesktop(juce::ComponentPeer::windowHasTitleBar | juce::ComponentPeer::windowIsResizable);
        setTopLeftPosition(0, 0);
        setVisible(true);
        view.addToDesktop(0, getPeer()->getNativeHandle());
        view.setVisible(true);
    }
    ~HostWindow() override { view.removeFromDesktop(); }
    void paint(juce::Graphics& g) override { g.fillAll(juce::Colours::black); }
    // Resized, the host's window comes first in the framework's list of the
    // process's windows, which then takes it to lie over the view inside it
    // and gives it the pointer. A DAW's window is no window of the plug-in's
    // framework: the view stays first.
    void broughtToFront() override {
        if (view.isOnDesktop()) view.toFront(false);
    }

private:
    // The plug-in's side: its view's window, as large as its editor.
    class View : public juce::Component {
    public:
        View(juce::Component& e, juce::Component& h) : editor(e), host(h) {
            setSize(editor.getWidth(), editor.getHeight());
            addAndMakeVisible(editor);
        }
        ~View() override { removeChildComponent(&editor); }
        void childBoundsChanged(juce::Component*) override {
            setSize(editor.getWidth(), editor.getHeight());
            host.setSize(editor.getWidth(), editor.getHeight());
        }

    private:
        juce::Component& editor;
        juce::Component& host;
    };
    View view;
};

// The plug-in's view shown as the run's host shows it: framed and embedded
// under a window manager, else in a window of its own; once the user can
// reach it (under a window manager, once framed under its title bar and
// placed where the framework takes it to be).
inline std::unique_ptr<juce::Component> showInHost(juce::Component& view) {
    if (!underWindowManager()) return std::make_unique<Frame>(view);
    auto host = std::make_unique<HostWindow>(view);
    User user;
    const auto placed = [&] {
        const auto seen = user.onScreen(view, {});
        return seen.getY() > 0 && view.getScreenPosition() == seen && user.showsWhole(view);
    };
    if (!waitFor(placed, 20000))
        ADD_FAILURE() << "the window manager framed no window where the framework takes it to be: "
                      << user.onScreen(view, {}).toString() << " for " << view.getScreenPosition().toString();
    return host;
}

// Whether the X server gives the keys typed now to that window (an alert, a
// dialog; the framework passes them on to the one that is modal). A window
// manager first frames a new window, then gives it the keys.
inline bool takesTheKeys(juce::Component& window) {
    auto* peer = window.getPeer();
    return peer != nullptr && peer->isFocused();
}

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
