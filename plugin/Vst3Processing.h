#pragma once

// Stands in front of the framework's VST3 audio processor interface, which it
// passes every call to, for what the framework's wrapper leaves out:
// - a parameter change acts where the host puts it, whatever its blocks:
//   the wrapper applies a block's changes at its start, so a block is cut
//   where changes are due, at the engine's first control group start at or
//   after each one's offset (the engine reads knobs and gain once per group,
//   so no finer cut is heard; bypass, which it reads at every sample, at its
//   own offset), and changes due after the block are applied once it is
//   through. A block longer than the host
//   announced also goes through in slices of the announced length, since the
//   wrapper's own buffers hold no more. The changes the plug-in reports are
//   placed where their slice starts. A host announcing no length (0 or
//   less) gets the wrapper's own default, 1024, and one announcing more than
//   65,536 samples gets that;
// - the processor learns the sample rate as soon as the host sets processing
//   up, so that a host reading the latency before activation reads the right
//   one (the wrapper passes the rate on in no call the processor sees); a
//   set-up at another rate while the plug-in is active is refused whole: the
//   wrapper would take the rate without preparing the processor for it, and
//   the latency reported would no longer be the one heard;
// - buses a host counts without giving them (a null array, a count below
//   zero) are none, and bus arrangements it could not read, or naming more
//   buses than the plug-in has, are refused: the wrapper would read through
//   the null pointer, or answer the latter with a "false" that reads as
//   kResultOk.
// The host reaches it by asking the plug-in's component for its audio
// processor interface; its lifetime and every other interface are the
// component's.

#include "plugin/SliceChanges.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <pluginterfaces/vst/ivstaudioprocessor.h>
#include <pluginterfaces/vst/ivstprocesscontext.h>

#include <array>
#include <atomic>
#include <functional>

class Vst3Processing final : public Steinberg::Vst::IAudioProcessor {
public:
    // `rateSet` is called with the rate the host sets processing up with,
    // once the framework has taken it; on the host's thread for it, while
    // inactive. `groupStart` answers, on the audio thread between blocks,
    // how many samples on the engine starts its next control group (0: at
    // the next sample); none for groups that start with every block.
    // `exact`: the parameter whose changes act at their own sample (bypass).
    // `activeRate` answers the rate the processor was prepared at while it is
    // active, 0 while it is not; none for a processor never active.
    explicit Vst3Processing(std::function<void(double)> rateSet, std::function<int()> groupStart = {},
                            Steinberg::Vst::ParamID exact = Steinberg::Vst::kNoParamId,
                            std::function<double()> activeRate = {});

    // The framework's wrapper hands the processor itself as its play head,
    // when it is made and, with null, when it goes.
    void attach(juce::AudioPlayHead* playHead);

    // Audio thread, inside the processor's callback: the audio is a slice of
    // a host block after its first, not a block of the host's own.
    bool continuesBlock() const { return continuing; }

    // For the processor's answer to the component's interface query: this
    // object, counted, when `iid` asks for the audio processor interface and
    // a wrapper is attached; else kNoInterface.
    Steinberg::tresult query(const Steinberg::TUID iid, void** obj);

    Steinberg::tresult PLUGIN_API queryInterface(const Steinberg::TUID iid, void** obj) override;
    Steinberg::uint32 PLUGIN_API addRef() override;
    Steinberg::uint32 PLUGIN_API release() override;

    Steinberg::tresult PLUGIN_API setBusArrangements(Steinberg::Vst::SpeakerArrangement* inputs,
                                                     Steinberg::int32 numIns,
                                                     Steinberg::Vst::SpeakerArrangement* outputs,
                                                     Steinberg::int32 numOuts) override;
    Steinberg::tresult PLUGIN_API getBusArrangement(Steinberg::Vst::BusDirection dir, Steinberg::int32 index,
                                                    Steinberg::Vst::SpeakerArrangement& arr) override;
    Steinberg::tresult PLUGIN_API canProcessSampleSize(Steinberg::int32 symbolicSampleSize) override;
    Steinberg::uint32 PLUGIN_API getLatencySamples() override;
    Steinberg::tresult PLUGIN_API setupProcessing(Steinberg::Vst::ProcessSetup& setup) override;
    Steinberg::tresult PLUGIN_API setProcessing(Steinberg::TBool state) override;
    Steinberg::tresult PLUGIN_API process(Steinberg::Vst::ProcessData& data) override;
    Steinberg::uint32 PLUGIN_API getTailSamples() override;

private:
    // Room for the slices' buses: the audio thread allocates nothing. The
    // plug-in has one stereo bus each way.
    static constexpr int maxBuses = 4;
    static constexpr int maxChannels = 8;
    struct Slices {
        std::array<Steinberg::Vst::AudioBusBuffers, maxBuses> buses{};
        std::array<std::array<Steinberg::Vst::Sample32*, maxChannels>, maxBuses> channels{};
    };
    Steinberg::tresult changesAlone(Steinberg::Vst::ProcessData& data);
    static bool fits(const Steinberg::Vst::AudioBusBuffers* buses, Steinberg::int32 count);
    static void point(const Steinberg::Vst::AudioBusBuffers* buses, Steinberg::int32 count, Slices& slices,
                      Steinberg::int32 offset);

    static constexpr Steinberg::int32 defaultMaxBlock = 1024;  // the wrapper's own until the host says
    // The longest the wrapper is told of: its buffers for 2 channels, in
    // floats and doubles, take 1.5 MiB; no host plays longer blocks in real
    // time, and offline ones lose nothing by the cut.
    static constexpr Steinberg::int32 mostMaxBlock = 65536;

    std::function<void(double)> rateSet;
    std::function<int()> groupStart;
    const Steinberg::Vst::ParamID exact;
    std::function<double()> activeRate;
    Steinberg::Vst::IAudioProcessor* wrapped = nullptr;
    std::atomic<Steinberg::int32> maxBlock{defaultMaxBlock};
    // The sample size set up, which the wrapper reads every block's buffers
    // as, whatever the block itself says: 32-bit until the host sets another.
    std::atomic<Steinberg::int32> sampleSize{Steinberg::Vst::kSample32};
    Slices inputs, outputs;
    Steinberg::Vst::ProcessContext context{};
    bool continuing = false;  // audio thread only
    SliceInputChanges inputChanges;
    SliceOutputChanges outputChanges;
};
