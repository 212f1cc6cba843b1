// vantrel_host: a headless VST3 host for development and end-to-end tests.
// It loads a bundle the way a DAW does and reports what a DAW would see.

#include "host.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iostream>
#include <stdexcept>

namespace host {
namespace {

// Reads the command line into an Options value and runs one command against a plug-in bundle, with
// the exit code telling a script how it went. The data flows from parse through run to a command
// function, which loads its own plug-in instance, does its work and prints what it found. Commands
// report trouble by throwing, and main turns that into exit code 1, while a command line that
// parse rejects ends with the usage text and code 2. JUCE has to be initialised before run is
// entered, because the commands create plug-ins.
constexpr int exitOk = 0;
// Covers both a check that ran and failed, as in roundtrip or reload, and an exception that
// reached main. Code 2 is kept for a command line that parse refuses or a command name that run
// does not know.
constexpr int exitFailure = 1;
constexpr int exitUsage = 2;

// Printed to stderr after a parse error or an unknown command. The raw literal keeps its line
// breaks and indentation, so the text appears exactly as laid out here. A new option needs a
// branch in parse as well as an entry in this text.
const char* const usage = R"(usage: vantrel_host COMMAND BUNDLE [options]

commands:
  info        factory and class info, buses, layouts, latency, tail, parameters
  process     filter a signal and write the output WAV (--out, optional --in-out)
  response    measure magnitude and phase into a CSV (--csv)
  roundtrip   save the state, restore it into a second instance, and compare
              parameters and processed output bit for bit (exit 1 on mismatch)
  demo        info, then a sweep through the plug-in into --out-dir:
              input.wav, output.wav and response.csv
  reload      load, use and unload the module twice, then load it again and
              filter a signal (exit 1 unless every step works)
  editor      open the plug-in's window on the X display (under xvfb-run
              when there is none), let it settle and report its picture;
              the plug-in gets a fresh home folder of its own
  render      load the plug-in without activating it, run the --step list
              in order and write the audio of every play step to --out

options:
  --rate HZ           sample rate (48000)
  --block N           block size (512)
  --channels 1|2      channels of the main buses (2)
  --seconds S         length of generated signals (2)
  --signal KIND       sine:FREQ, sweep, noise or wav:PATH (sweep)
  --level A           peak level of generated signals (0.25)
  --set NAME=V        set a parameter (name or id) to the normalised value V
  --set-text NAME=T   set a parameter from its value text
  --points N          response points, log-spaced from 20 Hz to 20 kHz (31)
  --state-in FILE     give the plug-in these state bytes (its own component
                      state) before --set
  --state-out FILE    save the plug-in's own component state after the command
  --out FILE, --in-out FILE, --csv FILE, --out-dir DIR

editor options:
  --png FILE          write the window's picture
  --size WxH          resize the window as a user would (pixels)
  --palette NAME      graphite or ambre (graphite)
  --memory A|B        the memory shown
  --schematic ID      the built-in schematic shown
  --opens N           open and close the window N times (1)
  --audio             run audio through the plug-in meanwhile
  --follow NAME=V     while open, set a parameter (normalised) and report
                      how much of the picture changed once it shows the
                      change and holds still (up to 20 s)

render options:
  --step KIND[:ARG]   one host call, in the order given:
                      activate[:N] (announcing blocks of at most N samples,
                      --block without N, none for 0 or less), deactivate,
                      reset, offline, realtime,
                      latency (prints it), play:N (the next N samples of the
                      signal), rewind (the signal from its start again), block:N (later blocks hold N samples, even past
                      the size announced at activation), at:OFFSET:NAME=V
                      (a change the next direct step carries at its sample
                      OFFSET), direct:N[/B] (the next N samples straight
                      through VST3, past JUCE's hosting, in one block or in
                      blocks of B, or of B1,B2,... in turn, each with the
                      changes that fall in it at their offsets there; prints
                      the changes the plug-in reports, with their offsets in
                      the step), flush[:buses] (the changes given since in a
                      call without audio: no buses, or buses of no sample),
                      processing:on|off (VST3 setProcessing),
                      setactive:on|off (VST3 setActive, past JUCE's
                      hosting, whatever was set up), setup:HZ[/B]
                      (VST3 setupProcessing at that rate, nan or inf too,
                      for blocks of B or --block, active or not; prints
                      whether it was taken and the latency then),
                      claim:NAME=N or claim:queues=N (the next direct or
                      flush step's changes claim N points for that
                      parameter, or N queues, giving only those of its at:
                      steps; prints how many the plug-in asked for),
                      set:NAME=V (V normalised, or nan, inf, -inf),
                      resend:on|off (every
                      parameter sent again before each block, with the value
                      the host last set), wait:MS (the message loop runs),
                      save:FILE, restore:FILE, schematic:ID, memory:A|B,
                      values (prints the plug-in's values from its state and
                      how often it reported a change of each)
  --pump MS           the message loop runs MS after each block (0)
)";

// Resolves a relative path against the working directory, since juce::File is meant to hold full
// paths. A path that is already absolute comes back unchanged.
juce::File absolute(const juce::String& path) {
    return juce::File::getCurrentWorkingDirectory().getChildFile(path);
}

// Splits at the first equals sign, so a=b=c gives the name a and the value b=c. Text without the
// sign, or with nothing before it, is refused, while an empty value is let through.
std::pair<juce::String, juce::String> splitAssignment(const juce::String& s) {
    const int eq = s.indexOfChar('=');
    if (eq <= 0) throw std::invalid_argument("expected NAME=VALUE, got " + s.toStdString());
    return {s.substring(0, eq), s.substring(eq + 1)};
}

// Takes the command and the bundle from the first two arguments and options from the third on. A
// repeated option overwrites its earlier value, except --set, --set-text, --follow and --step,
// which collect their values in the order given. The command name is not checked here; run does
// that.
Options parse(int argc, char** argv) {
    if (argc < 3) throw std::invalid_argument("missing command or bundle");
    Options o;
    o.command = argv[1];
    o.bundle = absolute(argv[2]);
    for (int i = 3; i < argc; ++i) {
        const juce::String arg = argv[i];
        // Advances the loop's own index through the reference capture, so the value is not read
        // again as an option. Call it once per option. Whatever follows is taken as the value,
        // even text that begins with two dashes.
        auto next = [&]() -> juce::String {
            if (i + 1 >= argc) throw std::invalid_argument("missing value after " + arg.toStdString());
            return argv[++i];
        };
        if (arg == "--rate")
            o.sampleRate = next().getDoubleValue();
        else if (arg == "--block")
            o.blockSize = next().getIntValue();
        else if (arg == "--channels")
            o.channels = next().getIntValue();
        else if (arg == "--seconds")
            o.seconds = next().getDoubleValue();
        else if (arg == "--signal")
            o.signal = next();
        else if (arg == "--level")
            o.level = next().getDoubleValue();
        else if (arg == "--set")
            o.normalisedSets.push_back(splitAssignment(next()));
        else if (arg == "--set-text")
            o.textSets.push_back(splitAssignment(next()));
        else if (arg == "--points")
            o.responsePoints = next().getIntValue();
        else if (arg == "--out")
            o.outputWav = absolute(next());
        else if (arg == "--in-out")
            o.inputWav = absolute(next());
        else if (arg == "--csv")
            o.csv = absolute(next());
        else if (arg == "--out-dir")
            o.outDir = absolute(next());
        else if (arg == "--state-in")
            o.stateIn = absolute(next());
        else if (arg == "--state-out")
            o.stateOut = absolute(next());
        else if (arg == "--png")
            o.png = absolute(next());
        else if (arg == "--size") {
            // 800x600 gives 800 and 600. Without an x the height part is empty and reads as 0, so
            // the check below refuses it.
            const auto size = next();
            o.width = size.upToFirstOccurrenceOf("x", false, false).getIntValue();
            o.height = size.fromFirstOccurrenceOf("x", false, false).getIntValue();
            if (o.width <= 0 || o.height <= 0) throw std::invalid_argument("--size needs WIDTHxHEIGHT");
        } else if (arg == "--palette")
            o.palette = next();
        else if (arg == "--memory")
            o.memory = next();
        else if (arg == "--schematic")
            o.schematic = next();
        else if (arg == "--opens")
            o.opens = next().getIntValue();
        else if (arg == "--audio")
            o.audio = true;
        else if (arg == "--follow")
            o.follow.push_back(splitAssignment(next()));
        else if (arg == "--step")
            o.steps.push_back(next());
        else if (arg == "--pump")
            o.pumpMs = next().getIntValue();
        else
            throw std::invalid_argument("unknown option " + arg.toStdString());
    }
    // The four characters of the prefix are cut off, the path is made absolute, and the prefix is
    // put back, so the signal keeps its KIND:ARG form.
    if (o.signal.startsWith("wav:")) o.signal = "wav:" + absolute(o.signal.substring(4)).getFullPathName();
    // The rate is tested as a negated comparison because NaN compares false with everything and so
    // fails here too. Text that is no number reads as 0 and is caught the same way.
    // processInBlocks relies on the positive block size, as its loop advances by it.
    if (!(o.sampleRate > 0) || o.blockSize <= 0 || (o.channels != 1 && o.channels != 2) || o.seconds <= 0)
        throw std::invalid_argument("invalid rate, block, channels or seconds");
    // No opening would report no window, and write no picture, as a success.
    if (o.opens < 1) throw std::invalid_argument("--opens needs at least 1");
    return o;
}

// Prints the factory's view first, before an instance exists, so a bundle whose factory cannot be
// read fails early with that error. The state is saved last, after printPluginInfo has prepared
// the plug-in again.
int info(const Options& o) {
    const auto factory = readFactoryInfo(o.bundle);
    if (factory.error.isNotEmpty()) throw std::runtime_error(factory.error.toStdString());
    std::cout << "factory vendor: " << factory.vendor << "\n";
    for (const auto& c : factory.classes)
        std::cout << "class: " << c.name << " | " << c.category << " | " << c.subCategories << " | vendor " << c.vendor
                  << " | version " << c.version << " | sdk " << c.sdkVersion << "\n";
    auto plugin = loadConfigured(o);
    printPluginInfo(*plugin, o.sampleRate, o.blockSize, std::cout);
    saveState(*plugin, o);
    return exitOk;
}

// Filters the signal in place and writes it. The output has the length of the input and is not
// shifted for latency, so a plug-in with 100 samples of latency delivers its sound 100 samples
// late and the last 100 are cut off.
int process(const Options& o) {
    if (o.outputWav == juce::File()) throw std::invalid_argument("process needs --out");
    auto plugin = loadConfigured(o);
    auto audio = makeSignal(o);
    // The input has to be written before processing, because processInBlocks overwrites this same
    // buffer with the output.
    if (o.inputWav != juce::File()) {
        writeWav(o.inputWav, audio, o.sampleRate);
        std::cout << "wrote " << o.inputWav.getFullPathName() << "\n";
    }
    processInBlocks(*plugin, audio, o.blockSize);
    writeWav(o.outputWav, audio, o.sampleRate);
    std::cout << "wrote " << o.outputWav.getFullPathName() << "\n";
    saveState(*plugin, o);
    return exitOk;
}

int response(const Options& o) {
    if (o.csv == juce::File()) throw std::invalid_argument("response needs --csv");
    auto plugin = loadConfigured(o);
    writeResponseCsv(o.csv, measureResponse(*plugin, o));
    std::cout << "wrote " << o.csv.getFullPathName() << "\n";
    return exitOk;
}

// Offline, as in a bounce, and past every glide and crossfade: silence leaves
// the filters at rest, so two instances in the same state are then in the
// same condition, sample for sample.
void settle(juce::AudioPluginInstance& plugin, const Options& o) {
    // The offline mode stays on after this function, so the comparison in roundtrip runs offline
    // for both instances.
    plugin.setNonRealtime(true);
    // One second of silence: at 48000 Hz with blocks of 512 that is 93 full blocks and a last one
    // of 384 samples.
    juce::AudioBuffer<float> silence(o.channels, static_cast<int>(o.sampleRate));
    silence.clear();
    processInBlocks(plugin, silence, o.blockSize);
}

// Compares two instances in two ways: by the state bytes they save and by the audio they produce
// from the same signal. The first is settled before its state is read and the second after its
// state is set, so both start the comparison from rest.
int roundtrip(const Options& o) {
    auto first = loadConfigured(o);
    settle(*first, o);  // the host's parameter changes reach the plug-in, which may snap them
    const auto state = componentState(*first);

    Options plain = o;  // the second instance gets its settings from the state only
    plain.normalisedSets.clear();
    plain.textSets.clear();
    auto second = loadConfigured(plain);
    setComponentState(*second, state);
    settle(*second, o);

    int mismatches = 0;
    // Compares size and content, after the second instance has run, so a value that changes while
    // it settles shows up too.
    if (componentState(*second) != state) {
        std::cout << "the restored instance saves another state\n";
        ++mismatches;
    }
    const auto signal = makeSignal(o);
    // Each instance needs its own copy, because processing replaces the samples in place.
    auto outA = signal;
    auto outB = signal;
    processInBlocks(*first, outA, o.blockSize);
    processInBlocks(*second, outB, o.blockSize);
    for (int ch = 0; ch < outA.getNumChannels(); ++ch) {
        // A comparison of bytes, not of values: 0.0 and -0.0 count as different, and there is no
        // tolerance. Each differing channel adds one, so a different state and two differing
        // channels make 3 mismatches.
        if (std::memcmp(outA.getReadPointer(ch), outB.getReadPointer(ch),
                        sizeof(float) * static_cast<size_t>(outA.getNumSamples())) != 0) {
            std::cout << "output of channel " << ch << " differs\n";
            ++mismatches;
        }
    }
    std::cout << "state bytes: " << state.getSize() << ", mismatches: " << mismatches << "\n";
    return mismatches == 0 ? exitOk : exitFailure;
}

// Takes the options by value because it fills in the file paths itself, replacing --out, --in-out
// and --csv. Each of the three commands loads a fresh instance, so the response is not measured on
// a plug-in still ringing from the sweep.
int demo(Options o) {
    if (o.outDir == juce::File()) throw std::invalid_argument("demo needs --out-dir");
    // A folder that already exists counts as success, and files of the same names in it are then
    // written again.
    if (!o.outDir.createDirectory())
        throw std::runtime_error("cannot create " + o.outDir.getFullPathName().toStdString());
    // The results of info and process can be ignored, since both either return exitOk or throw,
    // and a throw ends the demo.
    info(o);
    o.outputWav = o.outDir.getChildFile("output.wav");
    o.inputWav = o.outDir.getChildFile("input.wav");
    o.csv = o.outDir.getChildFile("response.csv");
    process(o);
    return response(o);
}

// Exercises the module's loading and unloading before the normal path. A failed cycle is
// remembered in ok but does not stop the run, so both cycles and the final filtering are reported.
int reload(const Options& o) {
    bool ok = true;
    for (int i = 1; i <= 2; ++i) {
        const auto cycle = cycleModule(o.bundle);
        std::cout << "cycle " << i << ": processor " << (cycle.created ? "made" : "not made") << ", module "
                  << (cycle.unloaded ? "unloaded" : "still loaded") << cycle.error << "\n";
        ok = ok && cycle.created && cycle.unloaded && cycle.error.isEmpty();
    }
    auto plugin = loadConfigured(o);
    auto audio = makeSignal(o);
    processInBlocks(*plugin, audio, o.blockSize);
    const auto range = audio.findMinMax(0, 0, audio.getNumSamples());
    // The largest distance from zero on the first channel: a range from -0.3 to 0.2 gives 0.3.
    const float peak = std::max(-range.getStart(), range.getEnd());
    // An output of exact zeros fails, and so does a peak that is infinite or NaN; both are printed
    // as silent.
    const bool heard = std::isfinite(peak) && peak > 0.0f;
    std::cout << "after reloading: " << (heard ? "filtered" : "silent") << "\n";
    return ok && heard ? exitOk : exitFailure;
}

// The try block holds parse alone, so the usage text follows mistakes in the command line. An
// exception from a command, such as process without --out, passes on to main and ends with code 1.
int run(int argc, char** argv) {
    Options o;
    try {
        o = parse(argc, argv);
    } catch (const std::exception& e) {
        std::cerr << e.what() << "\n" << usage;
        return exitUsage;
    }
    if (o.command == "info") return info(o);
    if (o.command == "process") return process(o);
    if (o.command == "response") return response(o);
    if (o.command == "roundtrip") return roundtrip(o);
    if (o.command == "demo") return demo(o);
    if (o.command == "reload") return reload(o);
    if (o.command == "editor") return openEditor(o);
    if (o.command == "render") return render(o);
    std::cerr << "unknown command " << o.command << "\n" << usage;
    return exitUsage;
}

}  // namespace
}  // namespace host

int main(int argc, char** argv) {
    // Looks at the raw argument because parse runs later, inside run. The hand-over comes before
    // prepareXlib and JUCE's start, so this process sets up neither when it passes the editor
    // command on.
    if (argc > 1 && std::strcmp(argv[1], "editor") == 0 && host::needsVirtualDisplay())
        return host::runUnderVirtualDisplay(argc, argv);
    host::prepareXlib();

    // The GUI initialiser gives the hosted plug-in a message manager on this
    // thread; no X display is needed as long as no editor is opened.
    juce::ScopedJuceInitialiser_GUI juce;
    // Lies inside the initialiser's scope, so the plug-in instances a command owns are destroyed,
    // on return or on an exception, while the message manager still exists.
    try {
        return host::run(argc, argv);
    } catch (const std::exception& e) {
        std::cerr << "vantrel_host: " << e.what() << "\n";
        return 1;
    }
}
