// The plug-in's window on a screen smaller than the window would grow to:
// zooming in and opening a panel grow it only as far as the work area of
// the display it is on, and the zoom goes only as far as the screen lets the
// window's minimum size go, so that all the window shows stays on screen.

#include "ui/editor/VantrelEditor.h"

#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <vector>

// Last: it brings Xlib, whose macros would break the headers above.
#include "tests/e2e/window_support.h"

namespace {

using window::Frame;
using window::HostWindow;
using window::keepPicture;
using window::pump;
using window::User;
using window::waitFor;

constexpr int screenWidth = 1600;
constexpr int screenHeight = 1000;
constexpr int margin = 8;  // the editor keeps clear of the work area's right and bottom edges

// Runs the current test again in a program of its own on a display of that
// size (WIDTHxHEIGHT), with a window manager on it when asked; whether it
// passed there, with its output when it did not.
::testing::AssertionResult passesOnScreen(const std::string& size, bool windowManager = false) {
    const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
    const std::string own = std::getenv("VANTREL_WINDOW_TESTS_DISPLAY");
    const char* desktop = std::getenv(window::desktopVariable);
    const std::optional<std::string> ownDesktop =
        desktop != nullptr ? std::optional<std::string>(desktop) : std::nullopt;
    setenv("VANTREL_WINDOW_SCREEN", size.c_str(), 1);
    if (windowManager)
        setenv(window::desktopVariable, "openbox", 1);
    else
        unsetenv(window::desktopVariable);
    unsetenv("VANTREL_WINDOW_TESTS_DISPLAY");
    juce::ChildProcess child;
    const bool started = child.start(
        juce::StringArray{juce::File::getSpecialLocation(juce::File::currentExecutableFile).getFullPathName(),
                          juce::String("--gtest_filter=") + test->test_suite_name() + "." + test->name()});
    setenv("VANTREL_WINDOW_TESTS_DISPLAY", own.c_str(), 1);
    unsetenv("VANTREL_WINDOW_SCREEN");
    if (ownDesktop)
        setenv(window::desktopVariable, ownDesktop->c_str(), 1);
    else
        unsetenv(window::desktopVariable);
    if (!started) return ::testing::AssertionFailure() << "the test could not run again";
    const auto output = child.readAllProcessOutput();
    if (child.getExitCode() != 0) return ::testing::AssertionFailure() << output;
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult passesOnTheSmallScreen() {
    return passesOnScreen(std::to_string(screenWidth) + "x" + std::to_string(screenHeight));
}

bool onTheSmallScreen() {
    const auto* display = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay();
    return !window::underWindowManager() && display != nullptr &&
           display->userArea == juce::Rectangle<int>(0, 0, screenWidth, screenHeight);
}

// The plug-in's window opened with these settings, and a user at the screen.
class SmallScreenWindow {
public:
    explicit SmallScreenWindow(const ui::Prefs& settings) {
        EXPECT_TRUE(settings.save());
        editor = std::make_unique<VantrelEditor>(processor);
        frame = std::make_unique<Frame>(*editor);
        pump(700);
    }
    ~SmallScreenWindow() {
        frame.reset();
        editor.reset();
        ui::Prefs::filePath().deleteFile();
    }

    // The window, its resize grip, its view bar's tabs and every view it
    // shows lie within the work area.
    void expectOnScreen(const juce::String& what) const {
        const juce::Rectangle<int> work(0, 0, screenWidth - margin, screenHeight - margin);
        EXPECT_TRUE(work.contains(editor->getScreenBounds())) << what << " " << editor->getScreenBounds().toString();
        EXPECT_TRUE(work.contains(editor->resizeGrip->getScreenBounds())) << what;
        for (int tab = 0; tab < 3; ++tab) {
            const auto centre = editor->viewBar.localPointToGlobal(editor->viewBar.tabBounds(tab).getCentre());
            EXPECT_TRUE(work.contains(centre.roundToInt())) << what << ", tab " << tab;
        }
        for (auto* view : editor->content.getChildren()) {
            if (!view->isVisible()) continue;
            const auto area = editor->getLocalArea(view, view->getLocalBounds());
            EXPECT_TRUE(editor->getLocalBounds().expanded(1).contains(area))
                << what << ": " << view->getName() << " " << area.toString();
        }
    }

    // The zoom chip clicked in the preferences, as a user does.
    void zoomTo(int zoomIndex) {
        editor->showPreferencesPanel();
        auto& panel = editor->preferencesView;
        for (const auto& chip : panel.chips())
            if (chip.row == 2 && chip.index == zoomIndex) user.click(panel, chip.bounds.getCentre());
        user.key(XK_Escape);
        pump(300);  // the delayed repaints
    }

    void picture(const char* name) { keepPicture(user.look(frame->getScreenBounds()), name); }

    VantrelProcessor processor;
    std::unique_ptr<VantrelEditor> editor;
    std::unique_ptr<Frame> frame;
    User user;
};

TEST(WindowSmallScreen, ZoomAndPanelsGrowTheWindowOnlyAsFarAsTheScreen) {
    if (!onTheSmallScreen()) {
        EXPECT_TRUE(passesOnTheSmallScreen());
        return;
    }
    SmallScreenWindow window(ui::Prefs{});  // 1280 × 800 at 100 %, controls and response shown
    auto& editor = *window.editor;
    window.zoomTo(2);  // 150 %: 1920 × 1200 would pass the screen on both sides
    EXPECT_EQ(editor.prefs.zoom, 150);
    EXPECT_EQ(editor.getBounds(), juce::Rectangle<int>(0, 0, screenWidth - margin, screenHeight - margin));
    window.expectOnScreen("150 %");
    window.picture("small-screen-150");

    window.zoomTo(1);  // 125 %: smaller than before, scaled from the window that fitted
    EXPECT_EQ(editor.prefs.zoom, 125);
    window.expectOnScreen("125 %");

    // The schematic panel opened at the bottom of the screen: the window
    // grows down to the margin, not by the whole panel.
    const int height = editor.getHeight();
    window.user.click(editor.viewBar, editor.viewBar.tabBounds(2).getCentre());
    EXPECT_TRUE(editor.prefs.showSchematic);
    EXPECT_GT(height + juce::roundToInt(1.25f * 312.0f), screenHeight);
    EXPECT_EQ(editor.getBottom(), screenHeight - margin);
    window.expectOnScreen("schematic opened");
    window.picture("small-screen-schematic");
}

// At 150 % with the schematic shown the minimum size would pass the
// screen's height: the zoom goes only as far as the screen lets it. Then
// every zoom with every panel, the snapshots panel too: the window and all
// it shows stay on the screen.
TEST(WindowSmallScreen, EveryZoomWithEveryPanelStaysOnTheScreen) {
    if (!onTheSmallScreen()) {
        EXPECT_TRUE(passesOnTheSmallScreen());
        return;
    }
    ui::Prefs settings;
    settings.showSchematic = true;
    SmallScreenWindow window(settings);
    auto& editor = *window.editor;
    window.zoomTo(2);
    EXPECT_EQ(editor.prefs.zoom, 150);
    EXPECT_LT(editor.zoomFactor(), 1.5f);
    EXPECT_EQ(editor.getBounds(), juce::Rectangle<int>(0, 0, screenWidth - margin, screenHeight - margin));
    window.expectOnScreen("150 %, schematic shown");
    window.picture("small-screen-150-schematic");

    for (const int zoom : {100, 125, 150}) {
        auto changed = editor.prefs;
        changed.zoom = zoom;
        editor.preferencesApplied(changed);
        for (int panels = 1; panels < 8; ++panels) {
            for (const bool stored : {false, true}) {
                for (int view = 0; view < 3; ++view) {
                    const bool wanted = (panels >> view & 1) != 0;
                    const bool shown[] = {editor.prefs.showControls, editor.prefs.showResponse,
                                          editor.prefs.showSchematic};
                    if (shown[view] != wanted) editor.toggleView(view);
                }
                if (stored != (editor.prefs.showStored && editor.prefs.showControls) && editor.prefs.showControls)
                    editor.toggleStoredPanel();
                window.expectOnScreen(juce::String(zoom) + " %, panels " + juce::String(panels) +
                                      (stored ? ", snapshots" : ""));
            }
        }
    }
}

class WindowFramed : public ::testing::TestWithParam<const char*> {};

// The whole screen kept as a picture, when pictures are kept, once the
// window has drawn what it was just laid out to show (the screen still held
// the drawing before a fit).
void keepScreen(User& user, const juce::String& name) {
    if (juce::SystemStats::getEnvironmentVariable("VANTREL_WINDOW_PICTURES", {}).isEmpty()) return;
    pump(700);  // past the delayed repaints after a resize
    const auto* display = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay();
    keepPicture(user.look(display->totalArea), name);
}

// On screens from 800 × 480 to 1366 × 768, under a window manager's title
// bar, the window opens within the work area, view bar, main menu, last
// section and resize grip included, with the schematic panel hidden or
// shown, and stays so when a panel opens and at every zoom: the first fit
// took the view's top for the screen's, and the window opened 20 pixels past
// the screen's bottom on 1280 × 720 (38 with the schematic panel); on
// screens narrower than the window squeezed to its least, it ran past their
// right edge (168 pixels on 800 × 480) instead of being drawn smaller.
TEST_P(WindowFramed, TheViewBarAndTheResizeGripStayOnTheScreen) {
    const std::string size = GetParam();
    const auto* display = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay();
    ASSERT_NE(display, nullptr);
    if (!window::underWindowManager() ||
        std::to_string(display->totalArea.getWidth()) + "x" + std::to_string(display->totalArea.getHeight()) != size) {
        EXPECT_TRUE(passesOnScreen(size, true));
        return;
    }
    const auto work = display->userArea.withTrimmedRight(margin).withTrimmedBottom(margin);

    for (const bool schematic : {false, true}) {
        const juce::String what = juce::String(size) + (schematic ? ", schematic shown" : "");
        ui::Prefs settings;  // 1280 × 800 at 100 %
        settings.showSchematic = schematic;
        ASSERT_TRUE(settings.save());
        VantrelProcessor processor;
        VantrelEditor editor(processor);
        HostWindow host(editor);
        User user;
        const auto onScreen = [&](const juce::String& when) {
            const auto& bar = editor.viewBar;
            bool tabs = true;
            for (int tab = 0; tab < 3; ++tab)
                tabs = tabs && work.contains(user.onScreen(bar, bar.tabBounds(tab).getCentre()));
            // The top bar's right end and the last section, while shown.
            const auto menu = user.onScreen(editor.topBar, editor.topBar.layout.menuButton.getCentre());
            const auto* last = editor.sections.getLast();
            const bool sections = last == nullptr || !last->isVisible() || work.contains(user.onScreen(*last));
            return tabs && sections && work.contains(menu) && work.contains(user.onScreen(editor)) &&
                           work.contains(user.onScreen(*editor.resizeGrip))
                       ? ::testing::AssertionSuccess()
                       : ::testing::AssertionFailure()
                             << what << ", " << when << ": window " << user.onScreen(editor).toString()
                             << ", main menu " << menu.toString() << ", last section "
                             << (last != nullptr ? user.onScreen(*last).toString() : "none") << " in "
                             << work.toString();
        };
        // Framed under a title bar and placed by the window manager, then
        // fitted by the window.
        const auto framed = [&] { return user.onScreen(editor).getY() > display->userArea.getY(); };
        ASSERT_TRUE(waitFor(framed, 20000))
            << what << ": no title bar above the window " << user.onScreen(editor).toString() << " in "
            << display->userArea.toString();
        EXPECT_TRUE(waitFor([&] { return static_cast<bool>(onScreen("opened")); }, 10000))
            << onScreen("opened").message();
        keepScreen(user, "framed-" + juce::String(size) + (schematic ? "-schematic" : ""));

        // The framework places menus, alerts and dialogs where it takes the
        // window to be: where the screen shows it, below the title bar.
        EXPECT_TRUE(waitFor([&] { return editor.getScreenPosition() == user.onScreen(editor).getPosition(); }, 10000))
            << what << ": " << editor.getScreenPosition().toString() << " for "
            << user.onScreen(editor).getPosition().toString();

        // The grip is there for the hand: dragged up, the window grows
        // shorter, down to its minimum on this screen. Once the window has
        // settled where the window manager put it (it is fitted again
        // meanwhile, and the grip may move).
        ASSERT_TRUE(waitFor([&] { return editor.settleTicks >= VantrelEditor::screenSettleTicks; }, 20000));
        if (!schematic) {
            // The main menu opens from its button, every item on the screen.
            const auto* modal = juce::ModalComponentManager::getInstance();
            user.click(editor.topBar, editor.topBar.layout.menuButton.getCentre());
            ASSERT_TRUE(waitFor([&] { return modal->getNumModalComponents() > 0; })) << what << ": no main menu";
            const auto menu = user.onScreen(*modal->getModalComponent(0));
            EXPECT_TRUE(display->userArea.contains(menu)) << what << ": main menu " << menu.toString();
            keepScreen(user, "framed-" + juce::String(size) + "-menu");
            user.key(XK_Escape);
            ASSERT_TRUE(waitFor([&] { return modal->getNumModalComponents() == 0; })) << what << ": menu stays open";
        }
        const int height = editor.getHeight();
        const int shortest = editor.minimumOnScreen().y;
        bool gripped = false;
        user.drag(*editor.resizeGrip, editor.resizeGrip->getLocalBounds().getCentre().toFloat(), {0, -40},
                  [&] { gripped = waitFor([&] { return editor.resizeGrip->isMouseButtonDown(); }, 10000); });
        EXPECT_TRUE(gripped) << what;
        const int dragged = std::max(height - 40, shortest);
        EXPECT_TRUE(waitFor([&] { return editor.getHeight() == dragged; }, 10000))
            << what << ": " << editor.getHeight() << " for " << dragged;

        // Panels opened with the view bar (the schematic, or the controls
        // closed and opened again), and each zoom.
        const auto stillOnScreen = [&](const juce::String& when) {
            EXPECT_TRUE(waitFor([&] { return static_cast<bool>(onScreen(when)); }, 10000)) << onScreen(when).message();
        };
        for (const int tab : schematic ? std::vector<int>{0, 0} : std::vector<int>{2}) {
            const auto shown = editor.viewBar.shown;
            user.click(editor.viewBar, editor.viewBar.tabBounds(tab).getCentre());
            EXPECT_NE(editor.viewBar.shown, shown) << what << ", tab " << tab;
            stillOnScreen("tab " + juce::String(tab));
        }
        for (const int zoom : {1, 2}) {
            editor.showPreferencesPanel();
            for (const auto& chip : editor.preferencesView.chips())
                if (chip.row == 2 && chip.index == zoom) user.click(editor.preferencesView, chip.bounds.getCentre());
            if (zoom == 2 && !schematic) keepScreen(user, "framed-" + juce::String(size) + "-preferences");
            user.key(XK_Escape);
            stillOnScreen("zoom " + juce::String(zoom));
        }
        keepScreen(user, "framed-" + juce::String(size) + (schematic ? "-schematic" : "") + "-zoomed");
        ui::Prefs::filePath().deleteFile();
    }

    // The snapshots panel beside the sections, at the zoom asked for: every
    // section within reach, drawn smaller where the screen is too narrow for
    // both. On 1024 × 700 the last section stood past the window's edge.
    ui::Prefs settings;
    settings.showStored = true;
    settings.showSchematic = true;
    settings.zoom = 150;
    ASSERT_TRUE(settings.save());
    VantrelProcessor processor;
    VantrelEditor editor(processor);
    HostWindow host(editor);
    User user;
    ASSERT_TRUE(waitFor([&] { return user.onScreen(editor).getY() > display->userArea.getY(); }, 10000));
    const auto reachable = [&] {
        if (!work.contains(user.onScreen(*editor.resizeGrip))) return false;
        for (auto* section : editor.sections)
            if (section->isVisible() && !work.contains(user.onScreen(*section))) return false;
        return editor.sections.size() > 0;
    };
    EXPECT_TRUE(waitFor([&] { return editor.storedView.isVisible() && reachable(); }, 10000))
        << size << ": window " << user.onScreen(editor).toString() << ", last section "
        << user.onScreen(*editor.sections.getLast()).toString() << " in " << work.toString();
    // And drawn there: the host's black gives way to the section's panel.
    const auto lastCentre = user.onScreen(*editor.sections.getLast()).getCentre();
    EXPECT_TRUE(waitFor(
        [&] {
            return user.look({lastCentre.x, lastCentre.y, 1, 1}).getPixelAt(0, 0) != juce::Colours::black;
        },
        10000));
    keepScreen(user, "framed-" + juce::String(size) + "-snapshots");

    // Closed and opened again with the top bar's switch, as the user does.
    auto& bar = editor.topBar;
    for (const bool shown : {false, true}) {
        user.click(bar, bar.layout.storedToggle.getCentre());
        EXPECT_EQ(editor.prefs.showStored, shown) << size;
        EXPECT_TRUE(waitFor([&] { return editor.storedView.isVisible() == shown && reachable(); }, 10000))
            << size << (shown ? ", opened again" : ", closed") << ": window " << user.onScreen(editor).toString()
            << ", last section " << user.onScreen(*editor.sections.getLast()).toString() << " in " << work.toString();
    }
    keepScreen(user, "framed-" + juce::String(size) + "-snapshots-again");
    ui::Prefs::filePath().deleteFile();
}

INSTANTIATE_TEST_SUITE_P(Screens, WindowFramed,
                         ::testing::Values("800x480", "960x540", "1024x700", "1280x720", "1366x768"),
                         [](const auto& info) { return std::string(info.param); });

}  // namespace
