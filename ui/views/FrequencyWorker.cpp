#include "ui/views/FrequencyWorker.h"

#include "engine/simulation/control_effect.h"
#include "engine/simulation/switch_frequency.h"

std::optional<PositionFrequencies> computePositionFrequencies(const vntl::Schematic& schematic,
                                                              const vntl::Setup& setup, const StopCheck& stop) {
    PositionFrequencies out;
    out.positions.resize(vntl::switchSlotCount);
    if (stop()) return std::nullopt;
    out.effective = vntl::effectiveControls(schematic, setup);
    for (const auto& control : schematic.controls) {
        if (!control.isSwitch || control.slot < 0 || control.slot >= vntl::switchSlotCount) continue;
        auto& list = out.positions[static_cast<size_t>(control.slot)];
        for (int p = 1; p <= control.positionCount; ++p) {
            // Each position is a search over a whole frequency grid: the
            // place where a large schematic can be left quickly.
            if (stop()) return std::nullopt;
            list.push_back(vntl::switchPositionFrequency(schematic, setup, control.slot, p));
        }
    }
    return out;
}

PositionFrequencies computePositionFrequencies(const vntl::Schematic& schematic, const vntl::Setup& setup) {
    return *computePositionFrequencies(schematic, setup, [] { return false; });
}

namespace ui {

FrequencyWorker::FrequencyWorker()
    : FrequencyWorker([](const vntl::Schematic& s, const vntl::Setup& setup, const StopCheck& stop) {
          return computePositionFrequencies(s, setup, stop);
      }) {}

FrequencyWorker::FrequencyWorker(Computation c)
    : juce::Thread(juce::String::fromUTF8("Vantrel, fréquences des crans")), computation(std::move(c)) {}

FrequencyWorker::~FrequencyWorker() {
    signalThreadShouldExit();
    notify();
    // juce::Thread::stopThread would kill a thread that outlives its timeout,
    // leaving locks and this object's slots to a dead thread: wait instead.
    if (!waitForThreadToExit(stopTimeoutMs)) waitForThreadToExit(-1);
}

void FrequencyWorker::post(std::shared_ptr<const vntl::Schematic> schematic, const vntl::Setup& setup, int id) {
    {
        const juce::ScopedLock held(lock);
        request.schematic = std::move(schematic);
        request.setup = setup;
        request.id = id;
        request.pending = true;
    }
    notify();
}

std::optional<FrequencyResult> FrequencyWorker::takeResult() {
    const juce::ScopedLock held(lock);
    if (!result.ready) return std::nullopt;
    FrequencyResult taken{std::move(result.frequencies), result.id, true};
    result.frequencies = {};
    result.ready = false;
    return taken;
}

bool FrequencyWorker::caughtUp() const {
    const juce::ScopedLock held(lock);
    return !request.pending && !result.ready && result.id == request.id;
}

void FrequencyWorker::run() {
    const StopCheck stop = [this] { return threadShouldExit(); };
    while (!threadShouldExit()) {
        std::shared_ptr<const vntl::Schematic> schematic;
        vntl::Setup setup;
        int id = -1;
        bool taken = false;
        {
            const juce::ScopedLock held(lock);
            if (request.pending) {
                // Moved out: the slot keeps no schematic alive once taken.
                schematic = std::move(request.schematic);
                setup = std::move(request.setup);
                id = request.id;
                request.pending = false;
                taken = true;
            }
        }
        if (!taken) {
            // The event stays signalled when a post came before this wait.
            wait(-1);
            continue;
        }

        // A request without a schematic is answered with empty lists, so
        // the editor's newest id still gets its answer.
        std::optional<PositionFrequencies> computed =
            schematic ? computation(*schematic, setup, stop)
                      : std::optional<PositionFrequencies>{
                            PositionFrequencies{std::vector<std::vector<double>>(vntl::switchSlotCount), {}}};
        schematic.reset();        // held no longer than the computation
        if (!computed) continue;  // asked to exit

        const juce::ScopedLock held(lock);
        result.frequencies = std::move(*computed);
        result.id = id;
        result.ready = true;
    }
}

}  // namespace ui
