// Renders the editor's views to PNG, headless, for people to look at: every
// view at scale 1 and 1.5 in each palette and memory, named
// VIEW-PALETTE-MEMORY@SCALE.png (e.g. knobs-ambre-B@1.5x.png).
//
//   vantrel_pictures OUTPUT_FOLDER [--language CODE] [VIEW...]

#include "text/TextCatalog.h"
#include "tools/pictures/pictures.h"
#include "ui/look/DrawingHelpers.h"
#include "ui/look/Palette.h"
#include "ui/look/VantrelLookAndFeel.h"

#include <cstdlib>
#include <iostream>

namespace {

// The view over what the editor would paint behind it.
class Stage : public juce::Component {
public:
    Stage(std::unique_ptr<juce::Component> content, pictures::Backdrop backdrop)
        : view(std::move(content)), backdrop(backdrop) {
        addAndMakeVisible(*view);
    }
    void paint(juce::Graphics& g) override {
        if (backdrop == pictures::Backdrop::Window) g.fillAll(currentPalette().background);
        if (backdrop == pictures::Backdrop::Panel) {
            g.fillAll(currentPalette().background);
            drawPanel(g, getLocalBounds().toFloat());
        }
    }
    void resized() override { view->setBounds(getLocalBounds()); }

private:
    std::unique_ptr<juce::Component> view;
    pictures::Backdrop backdrop;
};

// The pictures must neither depend on the user's settings (a window reads
// its zoom, series and panels there) nor change them: the tool runs in a
// home folder of its own. The catalogue is made first, so that the user's
// language files stay within reach of --language.
class PrivateHome {
public:
    PrivateHome() {
        TextCatalog::instance();
        if (const char* previous = std::getenv("HOME")) userHome = previous;
        home.createDirectory();
        setenv("HOME", home.getFullPathName().toRawUTF8(), 1);
    }
    ~PrivateHome() {
        setenv("HOME", userHome.toRawUTF8(), 1);
        home.deleteRecursively();
    }
    PrivateHome(const PrivateHome&) = delete;
    PrivateHome& operator=(const PrivateHome&) = delete;

private:
    juce::File home = juce::File::createTempFile("vantrel-pictures-home");
    juce::String userHome;
};

bool writePng(const juce::Image& image, const juce::File& file) {
    file.deleteFile();
    juce::FileOutputStream stream(file);
    juce::PNGImageFormat png;
    return stream.openedOk() && png.writeImageToStream(image, stream);
}

int run(const juce::StringArray& args) {
    if (args.isEmpty() || args[0].startsWith("-")) {
        std::cerr << "usage: vantrel_pictures OUTPUT_FOLDER [--language CODE] [VIEW...]\nviews:";
        for (const auto& view : pictures::views()) std::cerr << ' ' << view.name;
        std::cerr << '\n';
        return 2;
    }
    const juce::File folder = juce::File::getCurrentWorkingDirectory().getChildFile(args[0]);
    if (!folder.createDirectory()) {
        std::cerr << "cannot create " << folder.getFullPathName() << '\n';
        return 1;
    }
    juce::StringArray wanted;
    juce::String language = "fr";
    for (int i = 1; i < args.size(); ++i) {
        if (args[i] == "--language" && i + 1 < args.size())
            language = args[++i];
        else
            wanted.add(args[i]);
    }
    const PrivateHome privateHome;
    VantrelProcessor processor;  // selects the settings' language: choose ours after it
    TextCatalog::instance().setLanguage(language);
    ui::VantrelLookAndFeel lookAndFeel;
    pictures::Context context{processor, lookAndFeel};
    const char* paletteNames[] = {"graphite", "ambre"};
    const char* memoryNames[] = {"A", "B"};
    int written = 0;
    for (const auto& view : pictures::views()) {
        if (!wanted.isEmpty() && !wanted.contains(view.name)) continue;
        for (int palette = 0; palette < 2; ++palette)
            for (int memory = 0; memory < 2; ++memory) {
                currentPaletteIndex = palette;
                currentMemorySlot = memory;
                lookAndFeel.applyPalette();
                Stage stage(view.make(context), view.backdrop);
                stage.setLookAndFeel(&lookAndFeel);
                stage.setBounds(0, 0, view.width, view.height);
                for (const float scale : {1.0f, 1.5f}) {
                    const auto name = juce::String(view.name) + "-" + paletteNames[palette] + "-" +
                                      memoryNames[memory] + (scale == 1.0f ? "@1x" : "@1.5x") + ".png";
                    const auto file = folder.getChildFile(name);
                    if (!writePng(stage.createComponentSnapshot(stage.getLocalBounds(), true, scale), file)) {
                        std::cerr << "cannot write " << file.getFullPathName() << '\n';
                        return 1;
                    }
                    ++written;
                }
                stage.setLookAndFeel(nullptr);
            }
    }
    std::cout << written << " pictures in " << folder.getFullPathName() << '\n';
    return written > 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char* argv[]) {
    const juce::ScopedJuceInitialiser_GUI juce;
    juce::StringArray args;
    for (int i = 1; i < argc; ++i) args.add(juce::String::fromUTF8(argv[i]));
    return run(args);
}
