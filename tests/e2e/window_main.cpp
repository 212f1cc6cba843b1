// The window tests' program: a real plug-in window on an X display of its
// own, so that the synthetic pointer and keys it sends never reach a user's
// desktop. Run without that display, it runs itself again under xvfb-run;
// listing the tests needs no display. With VANTREL_WINDOW_DESKTOP=openbox,
// a window manager runs on that display for the whole program.

#include "ui/editor/MainMenu.h"

#include <juce_events/juce_events.h>

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

// Last: Xlib's macros (None, Bool, Status) would break the headers above.
#include "tests/e2e/window_support.h"

namespace {

constexpr const char* ownDisplayVariable = "VANTREL_WINDOW_TESTS_DISPLAY";
// The display's size, WIDTHxHEIGHT; a test that needs another size runs
// itself again on one of that size.
constexpr const char* screenVariable = "VANTREL_WINDOW_SCREEN";

// The framework sends a few requests the server refuses (atom None, for
// one); Xlib's default handler would end the process for them.
int ignoreXError(Display*, XErrorEvent*) {
    return 0;
}

int runUnderOwnDisplay(const std::vector<std::string>& args) {
    setenv(ownDisplayVariable, "1", 1);
    // A server number from the process id, so that tests started together
    // rarely race for the same one.
    const std::string server = std::to_string(200 + getpid() % 700);
    const char* size = std::getenv(screenVariable);
    const std::string screen = "-screen 0 " + std::string(size != nullptr ? size : "1920x1440") + "x24";
    std::vector<const char*> argv{"xvfb-run", "-a", "-n", server.c_str(), "-s", screen.c_str()};
    for (const auto& arg : args) argv.push_back(arg.c_str());
    argv.push_back(nullptr);
    execvp(argv[0], const_cast<char* const*>(argv.data()));
    std::cerr << "the window tests need xvfb-run (scripts/setup.sh installs it)\n";
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    const std::vector<std::string> args(argv, argv + argc);
    ::testing::InitGoogleTest(&argc, argv);
    const bool listing = ::testing::GTEST_FLAG(list_tests);
    if (!listing && std::getenv(ownDisplayVariable) == nullptr) return runUnderOwnDisplay(args);

    // Before the framework opens its connection: windows are served from its
    // message thread and read from here.
    XInitThreads();
    XSetErrorHandler(ignoreXError);

    // No test reads or writes the real user's settings.
    const auto home = juce::File::createTempFile("vantrel-window-home");
    home.createDirectory();
    setenv("HOME", home.getFullPathName().toRawUTF8(), 1);
    // The tests answer the framework's file dialog in this process: the
    // desktop's own (zenity, kdialog) would open in another, out of their
    // reach, on machines that have one.
    ui::desktopFileDialogs = false;
    int result;
    {
        const juce::ScopedJuceInitialiser_GUI juce;
        std::optional<window::WindowManager> manager;
        try {
            if (window::underWindowManager()) manager.emplace();
            result = RUN_ALL_TESTS();
        } catch (const std::exception& e) {
            std::cerr << e.what() << "\n";
            result = 1;
        }
    }
    home.deleteRecursively();
    return result;
}
