/*
 * Turns a session into compact JSON text and back. Both directions ask the resolver for the
 * schematic behind an id, since montages are written and read against their schematic, and pass
 * over an id it answers with null. Reading goes from the parsed document, through one entry per
 * schematic, to its two memories, title block and view. It fills a separate state and hands it to
 * the caller as its last step.
 */
#include "engine/documents/session_document.h"

#include "engine/documents/document_json.h"

#include <cmath>

namespace vntl {

using nlohmann::json;

namespace {

const char* const unreadableMessage = "session illisible";

constexpr double maxViewZoom = 10.0;
constexpr double viewOffsetLimit = 100000.0;  // drawing units, exclusive

const char* const memoryKeys[2] = {"A", "B"};

// A damaged field loses only itself: one of the wrong type reads as its
// default, as an absent one does, and the rest of the session stays.
std::string textOr(const json& object, const char* key, const std::string& fallback) {
    const auto found = object.find(key);
    return found != object.end() && found->is_string() ? found->get<std::string>() : fallback;
}

// Booleans are not numbers here, though the JSON library would convert them.
double viewNumber(const json& view, const char* key) {
    const auto found = view.find(key);
    return found != view.end() && found->is_number() ? found->get<double>() : 0.0;
}

// The view is taken whole or not at all: a zoom of 12 beside sound offsets gives the default view,
// zoom 0. An absent zoom also reads as 0 and drops the offsets in the same way.
SchematicView readView(const json& entry) {
    const auto found = entry.find("view");
    if (found == entry.end() || !found->is_object()) return {};
    const SchematicView view{viewNumber(*found, "zoom"), viewNumber(*found, "x"), viewNumber(*found, "y")};
    const bool usable = std::isfinite(view.zoom) && std::isfinite(view.x) && std::isfinite(view.y) && view.zoom > 0.0 &&
                        view.zoom <= maxViewZoom && std::abs(view.x) < viewOffsetLimit &&
                        std::abs(view.y) < viewOffsetLimit;
    return usable ? view : SchematicView{};
}

SchematicSession readEntry(const Schematic& schematic, const json& entry) {
    SchematicSession session;
    for (size_t m = 0; m < 2; ++m) {
        const auto memory = entry.find(memoryKeys[m]);
        std::string ignored;
        // The montage reader's reason is dropped here. The initial montage is assigned over
        // whatever a failed read left, so both memories are set on return.
        if (memory == entry.end() || !readMontageJson(schematic, *memory, session.memories[m], ignored))
            session.memories[m] = initialMontage(schematic);
    }
    session.activeMemory = textOr(entry, "active", "A") == "B" ? 1 : 0;
    if (const auto block = entry.find("titleBlock"); block != entry.end() && block->is_object())
        readTitleBlock(*block, session.titleBlock);
    session.view = readView(entry);
    return session;
}

bool readDocument(const std::string& text, const SchematicResolver& resolver, SessionState& out, std::string& message) {
    // With exceptions off, malformed text gives a discarded value, which the test below refuses
    // with the same message as a document of the wrong shape.
    const json document = json::parse(text, nullptr, false);
    const auto schematics = document.is_object() ? document.find("schematics") : document.end();
    if (document.is_discarded() || !document.is_object() || schematics == document.end() || !schematics->is_object()) {
        message = unreadableMessage;
        return false;
    }
    SessionState state;
    // Kept as read, without a check that an entry of that id follows: an id the resolver does not
    // know can stand here with no session in the map.
    state.current = textOr(document, "current", "");
    for (const auto& [id, entry] : schematics->items()) {
        const Schematic* schematic = resolver(id);
        if (schematic == nullptr || !entry.is_object()) continue;
        state.sessions[id] = readEntry(*schematic, entry);
    }
    out = std::move(state);
    return true;
}

}  // namespace

std::string writeSession(const SessionState& state, const SchematicResolver& resolver) {
    json schematics = json::object();
    for (const auto& [id, session] : state.sessions) {
        const Schematic* schematic = resolver(id);
        if (schematic == nullptr) continue;
        json entry = json::object();
        entry["active"] = session.activeMemory == 1 ? "B" : "A";
        for (size_t m = 0; m < 2; ++m) entry[memoryKeys[m]] = writeMontage(*schematic, session.memories[m]);
        // A view at fit is not written, nor is a title block equal to a default one: the reader
        // gives the defaults for an absent key.
        if (session.view.zoom > 0.0)
            entry["view"] = json{{"zoom", session.view.zoom}, {"x", session.view.x}, {"y", session.view.y}};
        if (!(session.titleBlock == TitleBlock())) entry["titleBlock"] = writeTitleBlock(session.titleBlock);
        schematics[id] = std::move(entry);
    }
    json root = json::object();
    root["format"] = 2;
    root["current"] = state.current;
    root["schematics"] = std::move(schematics);
    return compactText(root);
}

// Allocation can still throw despite the type checks; readDocument assigns `out` last, so an
// exception leaves it as it was.
bool readSession(const std::string& text, const SchematicResolver& resolver, SessionState& out, std::string& message) {
    try {
        return readDocument(text, resolver, out, message);
    } catch (const std::exception& e) {
        message = e.what();
        return false;
    }
}

}  // namespace vntl
