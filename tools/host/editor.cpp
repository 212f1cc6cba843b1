// The editor command: opens the plug-in's window as a DAW does, on an X
// display, lets it settle, and reports what a user and a leak hunter would
// look at: the picture, how fast it follows the host, and what is left once
// it is closed.

#include "host.h"

#include "x_picture.h"

#include <X11/Xlib.h>
#include <dirent.h>
#include <malloc.h>
#include <unistd.h>

#include <cmath>
#include <iostream>
#include <stdexcept>
#include <string>
#include <unordered_set>
#include <vector>

namespace host {
namespace {

constexpr int tickMs = 33;              // the plug-in window's timer
constexpr int settleMs = 700;           // past the window's delayed repaints (up to 18 ticks)
constexpr int stillStepMs = 100;        // a picture unchanged over this is taken as final
constexpr int stillTimeoutMs = 5000;    // the switch frequencies come from a worker thread
constexpr int followTimeoutMs = 20000;  // for a change to show, however loaded the machine
constexpr int closeSettleMs = 300;
constexpr double sineHz = 1000.0;

void pump(int milliseconds) {
    juce::MessageManager::getInstance()->runDispatchLoopUntil(milliseconds);
}

// The plug-in runs in a home folder of its own for the command's duration,
// with only the palette in its settings: the picture does not depend on the
// user's settings, and the window's saved size never overwrites them. (The
// framework finds the settings folder from HOME, not from XDG_CONFIG_HOME.)
class PrivateHome {
public:
    explicit PrivateHome(const juce::String& palette) {
        const auto userHome = juce::File::getSpecialLocation(juce::File::userHomeDirectory);
        const auto file = home.getChildFile(".config").getChildFile("Studio Corvath").getChildFile("VNTL.settings");
        if (!file.getParentDirectory().createDirectory() ||
            !file.replaceWithText("{\"format\": 1, \"palette\": \"" + palette + "\"}"))
            throw std::runtime_error("cannot write " + file.getFullPathName().toStdString());
        // A desktop session's X authority stays where it was.
        if (std::getenv("XAUTHORITY") == nullptr)
            setenv("XAUTHORITY", userHome.getChildFile(".Xauthority").getFullPathName().toRawUTF8(), 1);
        setenv("HOME", home.getFullPathName().toRawUTF8(), 1);
    }
    ~PrivateHome() { home.deleteRecursively(); }

private:
    juce::File home = juce::File::createTempFile("vantrel-host-home");
};

// A connection of our own to the X server, for pictures and window counts.
class Screen {
public:
    Screen() : display(XOpenDisplay(nullptr)) {
        if (display == nullptr) throw std::runtime_error("no X display (run under xvfb-run)");
    }
    ~Screen() { XCloseDisplay(display); }
    Screen(const Screen&) = delete;
    Screen& operator=(const Screen&) = delete;

    // What the server shows of a window, its children included: the part
    // of it on the screen, as the server reads nothing beyond the screen's
    // edges (a window sized past them after it opened stays that large).
    juce::Image grab(::Window window, int width, int height) const {
        const ::Window root = DefaultRootWindow(display);
        XWindowAttributes screenArea{};
        int x = 0, y = 0;
        ::Window child = 0;
        if (XGetWindowAttributes(display, root, &screenArea) != 0 &&
            XTranslateCoordinates(display, window, root, 0, 0, &x, &y, &child) != 0) {
            width = juce::jmin(width, screenArea.width - juce::jmax(x, 0));
            height = juce::jmin(height, screenArea.height - juce::jmax(y, 0));
        }
        return xserver::picture(display, window, {0, 0, juce::jmax(width, 1), juce::jmax(height, 1)});
    }

    int windowCount() const { return countBelow(DefaultRootWindow(display)); }

private:
    int countBelow(::Window window) const {
        ::Window root, parent, *children = nullptr;
        unsigned count = 0;
        if (XQueryTree(display, window, &root, &parent, &children, &count) == 0) return 0;
        int total = static_cast<int>(count);
        for (unsigned i = 0; i < count; ++i) total += countBelow(children[i]);
        if (children != nullptr) XFree(children);
        return total;
    }

    Display* display;
};

// The host's top-level window around the plug-in's view; it follows the
// view's size.
class Frame : public juce::Component {
public:
    explicit Frame(std::unique_ptr<juce::AudioProcessorEditor> view) : editor(std::move(view)) {
        setOpaque(true);
        setSize(editor->getWidth(), editor->getHeight());
        addToDesktop(0);
        setTopLeftPosition(0, 0);
        setVisible(true);
        addAndMakeVisible(*editor);  // on screen already: the view attaches at once
    }
    ~Frame() override { editor.reset(); }

    void childBoundsChanged(juce::Component*) override { setSize(editor->getWidth(), editor->getHeight()); }
    void paint(juce::Graphics& g) override { g.fillAll(juce::Colours::black); }

    ::Window nativeWindow() const {
        return static_cast<::Window>(reinterpret_cast<juce::pointer_sized_int>(getPeer()->getNativeHandle()));
    }

    std::unique_ptr<juce::AudioProcessorEditor> editor;
};

// Audio through the plug-in in real time on a thread of its own, as a DAW's
// audio callback runs while the window is open: a steady sine, so that the
// meters stand still.
class AudioRunner : public juce::Thread {
public:
    AudioRunner(juce::AudioPluginInstance& p, const Options& o)
        : juce::Thread("host audio"), plugin(p), rate(o.sampleRate), blockSize(o.blockSize), level(o.level) {
        startThread();
    }
    ~AudioRunner() override { stopThread(2000); }

    void run() override {
        const int channels = juce::jmax(plugin.getTotalNumInputChannels(), plugin.getTotalNumOutputChannels());
        juce::AudioBuffer<float> block(channels, blockSize);
        juce::MidiBuffer midi;
        const double step = 2.0 * juce::MathConstants<double>::pi * sineHz / rate;
        const double blockMs = 1000.0 * blockSize / rate;
        double phase = 0.0;
        double due = juce::Time::getMillisecondCounterHiRes();
        while (!threadShouldExit()) {
            for (int n = 0; n < blockSize; ++n) {
                const auto x = static_cast<float>(level * std::sin(phase));
                phase = std::fmod(phase + step, 2.0 * juce::MathConstants<double>::pi);
                for (int ch = 0; ch < channels; ++ch) block.setSample(ch, n, x);
            }
            plugin.processBlock(block, midi);
            due += blockMs;
            const double wait = due - juce::Time::getMillisecondCounterHiRes();
            if (wait > 0) juce::Thread::sleep(static_cast<int>(wait));
        }
    }

private:
    juce::AudioPluginInstance& plugin;
    const double rate;
    const int blockSize;
    const double level;
};

int threadCount() {
    int count = 0;
    if (DIR* tasks = opendir("/proc/self/task")) {
        while (const dirent* entry = readdir(tasks))
            if (entry->d_name[0] != '.') ++count;
        closedir(tasks);
    }
    return count;
}

size_t heapInUse() {
    return mallinfo2().uordblks;
}

int distinctColours(const juce::Image& image) {
    std::unordered_set<juce::uint32> colours;
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x) colours.insert(image.getPixelAt(x, y).getARGB());
    return static_cast<int>(colours.size());
}

int changedPixels(const juce::Image& a, const juce::Image& b) {
    if (a.getBounds() != b.getBounds()) return a.getWidth() * a.getHeight();
    int changed = 0;
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x) changed += a.getPixelAt(x, y) != b.getPixelAt(x, y) ? 1 : 0;
    return changed;
}

// Waits until the window has drawn itself and nothing moves any more.
juce::Image stillPicture(const Screen& screen, const Frame& frame, int settle) {
    pump(settle);
    auto last = screen.grab(frame.nativeWindow(), frame.getWidth(), frame.getHeight());
    for (int waited = 0; waited < stillTimeoutMs; waited += stillStepMs) {
        pump(stillStepMs);
        auto now = screen.grab(frame.nativeWindow(), frame.getWidth(), frame.getHeight());
        if (changedPixels(last, now) == 0) return now;
        last = std::move(now);
    }
    return last;
}

// Waits until the window shows a change from `before` and then holds still;
// what it shows at the timeout when nothing changed.
juce::Image changedPicture(const Screen& screen, const Frame& frame, const juce::Image& before) {
    for (int waited = 0; waited < followTimeoutMs; waited += tickMs) {
        pump(tickMs);
        if (changedPixels(before, screen.grab(frame.nativeWindow(), frame.getWidth(), frame.getHeight())) > 0)
            return stillPicture(screen, frame, 0);
    }
    return screen.grab(frame.nativeWindow(), frame.getWidth(), frame.getHeight());
}

void writePng(const juce::Image& image, const juce::File& file) {
    file.getParentDirectory().createDirectory();
    file.deleteFile();
    juce::FileOutputStream stream(file);
    if (!stream.openedOk() || !juce::PNGImageFormat().writeImageToStream(image, stream))
        throw std::runtime_error("cannot write " + file.getFullPathName().toStdString());
}

// The framework sends a few requests the server refuses (atom None, for
// one); Xlib's default handler would end the process for them.
int ignoreXError(Display*, XErrorEvent*) {
    return 0;
}

}  // namespace

bool needsVirtualDisplay() {
    const char* display = std::getenv("DISPLAY");
    return display == nullptr || *display == 0;
}

int runUnderVirtualDisplay(int argc, char** argv) {
    // Large enough for a window at 150 %; a server number from the process
    // id, so that hosts started together rarely race for the same one.
    const std::string server = std::to_string(100 + getpid() % 800);
    const auto self = juce::File::getSpecialLocation(juce::File::currentExecutableFile).getFullPathName();
    std::vector<const char*> args{"xvfb-run",      "-a", "-n", server.c_str(), "-s", "-screen 0 2560x1600x24",
                                  self.toRawUTF8()};
    for (int i = 1; i < argc; ++i) args.push_back(argv[i]);
    args.push_back(nullptr);
    execvp(args[0], const_cast<char* const*>(args.data()));
    std::cerr << "vantrel_host: the editor command needs an X display, and xvfb-run cannot be started"
                 " (scripts/setup.sh installs it)\n";
    return 1;
}

void prepareXlib() {
    // Windows are opened from more than one thread: the plug-in's own message
    // thread until its window attaches it to ours.
    XInitThreads();
    XSetErrorHandler(ignoreXError);
}

int openEditor(const Options& o) {
    if (o.palette != "graphite" && o.palette != "ambre") throw std::invalid_argument("palette: graphite or ambre");
    if (o.memory.isNotEmpty() && o.memory != "A" && o.memory != "B") throw std::invalid_argument("memory: A or B");
    const PrivateHome home(o.palette);
    const Screen screen;
    auto plugin = loadConfigured(o);
    if (o.schematic.isNotEmpty() || o.memory.isNotEmpty()) selectInState(*plugin, o.schematic, o.memory);
    std::unique_ptr<AudioRunner> audio;
    if (o.audio) audio = std::make_unique<AudioRunner>(*plugin, o);

    for (int open = 1; open <= o.opens; ++open) {
        const auto key = "open " + juce::String(open) + " ";
        const int threadsBefore = threadCount();
        const int windowsBefore = screen.windowCount();
        int threadsOpen = 0, windowsOpen = 0;
        size_t heapOpen = 0;
        {
            std::unique_ptr<juce::AudioProcessorEditor> view(plugin->createEditorIfNeeded());
            if (view == nullptr) throw std::runtime_error("the plug-in has no editor");
            Frame frame(std::move(view));
            pump(tickMs);

            if (o.width > 0 && o.height > 0) frame.editor->setSize(o.width, o.height);
            auto picture = stillPicture(screen, frame, settleMs);
            std::cout << key << "window: " << frame.getWidth() << "x" << frame.getHeight() << "\n"
                      << key << "colours: " << distinctColours(picture) << "\n";

            for (const auto& [name, value] : o.follow) {
                // The same wait without a change first: what moves by itself.
                pump(2 * tickMs);
                auto idle = screen.grab(frame.nativeWindow(), frame.getWidth(), frame.getHeight());
                setParameter(*plugin, name, value.getFloatValue());
                const auto followed = changedPicture(screen, frame, idle);
                std::cout << key << "still pixels changed: " << changedPixels(picture, idle) << "\n"
                          << key << "pixels changed after " << name << ": " << changedPixels(idle, followed) << "\n";
                picture = stillPicture(screen, frame, stillStepMs);
            }
            if (open == o.opens && o.png != juce::File()) {
                writePng(picture, o.png);
                std::cout << "wrote " << o.png.getFullPathName() << "\n";
            }
            threadsOpen = threadCount();
            windowsOpen = screen.windowCount();
            heapOpen = heapInUse();
        }
        pump(closeSettleMs);
        std::cout << key << "threads: " << threadsBefore << " before, " << threadsOpen << " open, " << threadCount()
                  << " after\n"
                  << key << "windows: " << windowsBefore << " before, " << windowsOpen << " open, "
                  << screen.windowCount() << " after\n"
                  << key << "heap: " << heapOpen << " open, " << heapInUse() << " after\n";
    }
    audio.reset();
    saveState(*plugin, o);
    return 0;
}

}  // namespace host
