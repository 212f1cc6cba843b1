#pragma once

// The frequency of every switch position and whether each control changes
// the sound: many simulations, too slow for the message thread, so the
// editor's background thread computes them. It holds one request slot and one
// result slot; requests posted while it computes replace each other, so only
// the newest is ever computed, and the editor applies a result only when it
// answers the newest request.

#include "engine/model/schematic.h"
#include "engine/model/setup.h"

#include <juce_core/juce_core.h>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

struct PositionFrequencies {
    // Five lists, one per switch slot: entry p - 1 is the frequency in Hz of
    // position p, 0 when it has none; empty for a slot no switch uses.
    std::vector<std::vector<double>> positions;
    std::vector<bool> effective;  // per control index: turning it changes the response
};

struct FrequencyRequest {
    std::shared_ptr<const vntl::Schematic> schematic;
    vntl::Setup setup;
    int id = -1;  // -1: none ever posted
    bool pending = false;
};

struct FrequencyResult {
    PositionFrequencies frequencies;
    int id = -1;  // of the request answered; -1 before the first result
    bool ready = false;
};

// Answers true once the computation should give up.
using StopCheck = std::function<bool()>;

// Pure; any thread.
PositionFrequencies computePositionFrequencies(const vntl::Schematic& schematic, const vntl::Setup& setup);

// The same, giving up between two switch positions once `stop` answers true
// (then nothing is returned).
std::optional<PositionFrequencies> computePositionFrequencies(const vntl::Schematic& schematic,
                                                              const vntl::Setup& setup, const StopCheck& stop);

namespace ui {

class FrequencyWorker : public juce::Thread {
public:
    using Computation =
        std::function<std::optional<PositionFrequencies>(const vntl::Schematic&, const vntl::Setup&, const StopCheck&)>;

    // Not started: the owner starts it (at low priority). The computation can
    // be replaced, so that tests control how long one lasts.
    FrequencyWorker();
    explicit FrequencyWorker(Computation computation);
    // Never kills the thread: it stops between switch positions, so it ends
    // within the wait; should it not, the wait goes on, because the thread
    // writes into this object.
    ~FrequencyWorker() override;

    // Message thread: replaces any request still waiting and wakes the thread.
    void post(std::shared_ptr<const vntl::Schematic> schematic, const vntl::Setup& setup, int id);
    // Message thread: the finished result, once; nothing when none is ready.
    std::optional<FrequencyResult> takeResult();
    // Message thread: the newest request posted has been answered, and the
    // answer taken (also when none was ever posted).
    bool caughtUp() const;

    static constexpr int stopTimeoutMs = 4000;

private:
    void run() override;

    const Computation computation;
    mutable juce::CriticalSection lock;  // guards both slots; never held while computing
    FrequencyRequest request;
    FrequencyResult result;
};

}  // namespace ui
