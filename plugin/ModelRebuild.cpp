// When a new network is needed, building it, handing it to the engine, and
// the 33 ms timer (retired networks, linked switches, due rebuilds).

#include "plugin/VantrelProcessor.h"

#include "engine/model/edit_operations.h"
#include "engine/simulation/network_compiler.h"

#include <cmath>

bool VantrelProcessor::needsRebuild() const {
    if (editGeneration.load() != appliedGeneration.load()) return true;
    std::array<int, vntl::switchSlotCount> live{};
    for (int k = 0; k < vntl::switchSlotCount; ++k)
        live[static_cast<size_t>(k)] = static_cast<int>(std::nearbyint(liveValue(6 + k)));
    return switchesChangeModel(live);
}

bool VantrelProcessor::switchesChangeModel(const std::array<int, vntl::switchSlotCount>& switches) const {
    vntl::Setup live;
    SchematicPtr s;
    {
        const juce::ScopedLock held(lock);
        s = schematic;
        live = setup;
    }
    live.switches = switches;
    const auto published = engine.modelSwitchPositions();
    for (const auto& control : s->controls) {
        if (!control.isSwitch || control.slot < 0 || control.slot >= vntl::switchSlotCount) continue;
        if (vntl::effectiveSwitchPosition(*s, live, control.slot) != published[static_cast<size_t>(control.slot)])
            return true;
    }
    return false;
}

// Message thread, preparation thread, or the audio thread when offline.
// Rebuilds are serialised, so that the network published last is always the
// one built from the newest state and its generation is stored with it.
void VantrelProcessor::rebuildModel() {
    const std::lock_guard<std::mutex> serial(rebuildMutex);
    buildModel(false);
}

void VantrelProcessor::rebuildInPause(std::uint64_t blocksSeen) {
    const std::lock_guard<std::mutex> serial(rebuildMutex);
    // Checked under the lock the audio thread's own check takes: a block
    // either came before, and builds what is due itself, or finds this model
    // waiting.
    if (processedBlocks.load(std::memory_order_acquire) != blocksSeen) return;
    buildModel(true);
}

bool VantrelProcessor::pauseModelWaiting() {
    const std::lock_guard<std::mutex> serial(rebuildMutex);
    return builtInPause && engine.modelWaiting();
}

void VantrelProcessor::buildModel(bool inPause) {
    const int generation = editGeneration.load();

    // The schematic and the Setup it is compiled with are taken together.
    SchematicPtr s;
    vntl::Setup live;
    vntl::SeriesChoice choice;
    {
        const juce::ScopedLock held(lock);
        s = schematic;
        live = setup;
        choice = seriesChoice;
        // Matched by shape, not by schematic object: the translated copy that
        // replaces the schematic on a language change keeps the audition.
        if (auditionActive && auditionSetup.values.size() == live.values.size())
            vntl::copyCircuitEdits(auditionSetup, live);
    }
    for (int k = 0; k < vntl::knobSlotCount; ++k) live.knobs[static_cast<size_t>(k)] = liveValue(k);
    for (int k = 0; k < vntl::switchSlotCount; ++k)
        live.switches[static_cast<size_t>(k)] = static_cast<int>(std::nearbyint(liveValue(6 + k)));
    const double gain = liveValue(11);

    auto effective = vntl::effectiveSetup(*s, live, choice);
    auto network = vntl::compileNetwork(*s, effective);
    // The circuit comes with the knobs and gain it was built for.
    builtInPause = inPause;
    engine.publishModel(std::move(network), live.knobs, gain);
    {
        const juce::ScopedLock held(lock);
        appliedSetup = std::move(effective);
    }
    appliedGeneration.store(generation);
}

void VantrelProcessor::advanceWithoutRebuild() {
    const std::lock_guard<std::mutex> serial(rebuildMutex);
    int built = editGeneration.fetch_add(1);
    // A change still waiting for its model keeps the two apart, and gets it.
    appliedGeneration.compare_exchange_strong(built, built + 1);
}

void VantrelProcessor::setAuditionSetup(const vntl::Setup& audition) {
    {
        const juce::ScopedLock held(lock);
        auditionActive = true;
        auditionSetup = audition;
    }
    rebuildModel();
}

void VantrelProcessor::clearAuditionSetup() {
    {
        const juce::ScopedLock held(lock);
        if (!auditionActive) return;
        auditionActive = false;
    }
    rebuildModel();
}

void VantrelProcessor::setSwitchNotifying(int slot, int position) {
    if (auto* p = parameters.getParameter(switchParameterId(slot)))
        p->setValueNotifyingHost(p->convertTo0to1(static_cast<float>(position)));
}

void VantrelProcessor::followLinksOffline() noexcept {
    try {
        const std::lock_guard<std::mutex> serial(linkMutex);
        followLinks();
    } catch (...) {
        // Out of memory offline: the pair follows at the next call.
    }
}

void VantrelProcessor::followLinksInPause(std::uint64_t blocksSeen) {
    const std::lock_guard<std::mutex> serial(linkMutex);
    // A block either came before, and followed the links itself, or comes
    // after and finds them followed.
    if (processedBlocks.load(std::memory_order_acquire) != blocksSeen) return;
    followLinks();
}

void VantrelProcessor::followLinks() {
    const bool offline = isNonRealtime();
    SchematicPtr s;
    std::vector<bool> linkStates;
    {
        const juce::ScopedLock held(lock);
        s = schematic;
        linkStates = setup.linkStates;
    }
    if (s.get() != linkSchematic) {
        linkSchematic = s.get();
        linkMemory.clear();
    }
    linkMemory.resize(s->links.size());
    // The positions the rule acts on, and what it leaves as the last ones:
    // a switch the host moves meanwhile (on the audio thread) is a move at
    // the next call, not taken for a position already followed.
    std::array<int, vntl::switchSlotCount> seen{};
    auto live = [this](int slot) { return static_cast<int>(std::nearbyint(liveValue(6 + slot))); };
    for (int k = 0; k < vntl::switchSlotCount; ++k) seen[static_cast<size_t>(k)] = live(k);
    auto position = [&seen](int slot) { return seen[static_cast<size_t>(slot)]; };
    auto follow = [&](int slot, int to) {
        setSwitchNotifying(slot, to);
        seen[static_cast<size_t>(slot)] = live(slot);  // as the switch's range has it
    };
    auto last = [this](int slot) { return lastSwitchPositions[static_cast<size_t>(slot)].load(); };
    for (size_t i = 0; i < s->links.size(); ++i) {
        const auto& link = s->links[i];
        const LinkMemory before = linkMemory[i];
        linkMemory[i] = {};
        if (i >= linkStates.size() || !linkStates[i]) continue;
        const int a = position(link.leaderSlot);
        const int b = position(link.followerSlot);
        if (a == b) {
            // The pair agrees by the link's own write: the host may still put
            // its value back, some blocks later (its answer goes through its
            // own queues and message thread). The write is remembered for a
            // quarter of a second and four of the host's blocks, at most two
            // seconds, so that a later move by the user is a move. Offline,
            // until the pair parts again: aged by ticks or blocks, the answer
            // would depend on the host's pace or on how it cuts its blocks.
            const std::uint64_t blocks = processedBlocks.load(std::memory_order_acquire) - before.blocksAtWrite;
            const int ticks = before.ticksSinceWrite + 1;
            const bool recent = offline || (ticks < 60 && (ticks < 8 || blocks < 4));
            if (before.wroteSlot >= 0 && recent) {
                linkMemory[i] = before;
                linkMemory[i].ticksSinceWrite = ticks;
            }
            continue;
        }
        const bool leaderMoved = a != last(link.leaderSlot);
        const bool followerMoved = b != last(link.followerSlot);
        // A host that sends its own values every block puts the switch the link
        // wrote back where it was: the host has the last word, and the link
        // leaves the pair as the host holds it until one of them moves again.
        const bool undone = before.wroteSlot >= 0 && position(before.wroteSlot) == before.wroteFrom &&
                            !(before.wroteSlot == link.followerSlot ? leaderMoved : followerMoved);
        if (undone || (before.hostHolds && !leaderMoved && !followerMoved)) {
            linkMemory[i].hostHolds = true;
            continue;
        }
        const std::uint64_t blocks = processedBlocks.load(std::memory_order_acquire);
        if (followerMoved && !leaderMoved) {
            follow(link.leaderSlot, b);
            linkMemory[i] = {link.leaderSlot, a, false, blocks, 0};
        } else {
            follow(link.followerSlot, a);
            linkMemory[i] = {link.followerSlot, b, false, blocks, 0};
        }
    }
    for (int k = 0; k < vntl::switchSlotCount; ++k) lastSwitchPositions[static_cast<size_t>(k)].store(position(k));
}

// Message thread, every 33 ms.
void VantrelProcessor::timerCallback() {
    engine.freeRetiredModels();

    // Offline, while blocks come, the audio thread follows the links and
    // builds a due model at the group start where the engine takes it over,
    // with the knobs and gain standing there. Done here, whenever the tick
    // comes, they would bring those of that moment: the render would depend
    // on how fast it ran. A host that left offline mode on once its render
    // stopped still gets its edits heard and drawn, after a second without a
    // block; the next block builds such a model again at its group start, so
    // that a host's pause changes nothing of its render either.
    const std::uint64_t blocks = processedBlocks.load(std::memory_order_acquire);
    ticksWithoutBlocks = blocks == blocksAtLastTick ? ticksWithoutBlocks + 1 : 0;
    blocksAtLastTick = blocks;
    if (!isNonRealtime()) {
        {
            const std::lock_guard<std::mutex> serial(linkMutex);
            followLinks();
        }
        if (needsRebuild()) rebuildModel();
    } else if (ticksWithoutBlocks >= renderPauseTicks) {
        followLinksInPause(blocks);
        if (needsRebuild()) rebuildInPause(blocks);
    }
}
