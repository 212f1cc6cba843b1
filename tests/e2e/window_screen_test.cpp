// The plug-in's window on a screen smaller than the window would grow to:
// zooming in and opening a panel grow it only as far as the work area of
// the display it is on, and the zoom goes only as far as the screen lets the
// window's minimum size go, so that all the window shows stays on screen.

#include "ui/editor/VantrelEditor.h"

#include <cstdlib>
#include <memory>

// Last: it brings Xlib, whose macros would break the headers above.
#include "tests/e2e/window_support.h"

namespace {

using window::Frame;
using window::keepPicture;
using window::pump;
using window::User;

constexpr int screenWidth = 1600;
constexpr int screenHeight = 1000;
constexpr int margin = 8;  // the editor keeps clear of the work area's right and bottom edges

// Runs the current test again in a program of its own on a display of the
// screen size; whether it passed there, with its output when it did not.
::testing::AssertionResult passesOnTheSmallScreen() {
    const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
    const auto size = std::to_string(screenWidth) + "x" + std::to_string(screenHeight);
    const std::string own = std::getenv("VANTREL_WINDOW_TESTS_DISPLAY");
    setenv("VANTREL_WINDOW_SCREEN", size.c_str(), 1);
    unsetenv("VANTREL_WINDOW_TESTS_DISPLAY");
    juce::ChildProcess child;
    const bool started = child.start(
        juce::StringArray{juce::File::getSpecialLocation(juce::File::currentExecutableFile).getFullPathName(),
                          juce::String("--gtest_filter=") + test->test_suite_name() + "." + test->name()});
    setenv("VANTREL_WINDOW_TESTS_DISPLAY", own.c_str(), 1);
    unsetenv("VANTREL_WINDOW_SCREEN");
    if (!started) return ::testing::AssertionFailure() << "the test could not run again";
    const auto output = child.readAllProcessOutput();
    if (child.getExitCode() != 0) return ::testing::AssertionFailure() << output;
    return ::testing::AssertionSuccess();
}

bool onTheSmallScreen() {
    const auto* display = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay();
    return display != nullptr && display->userArea == juce::Rectangle<int>(0, 0, screenWidth, screenHeight);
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

}  // namespace
