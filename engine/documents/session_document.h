#pragma once

// The whole session of a plug-in instance: for every schematic shown, its two
// memories, the memory in use, the drawing's view and the title block; and
// which schematic is current. Kept in the host's saved state as the session
// document.

#include "engine/documents/montage.h"
#include "engine/model/schematic.h"
#include "engine/documents/title_block.h"

#include <array>
#include <functional>
#include <map>
#include <string>

namespace vntl {

// The drawing's view as the editor last left it; zoom 0 or below means fit.
struct SchematicView {
    double zoom = 0.0;
    double x = 0.0;
    double y = 0.0;
};

struct SchematicSession {
    std::array<Montage, 2> memories;  // 0 = A, 1 = B
    int activeMemory = 0;
    SchematicView view;
    TitleBlock titleBlock;
};

struct SessionState {
    std::string current;                               // id of the current schematic
    std::map<std::string, SchematicSession> sessions;  // by schematic id; only schematics shown
};

// From a schematic id to the built-in schematic with that id, or null. The
// schematic must outlive the reader's or writer's result. Never empty.
using SchematicResolver = std::function<const Schematic*(const std::string&)>;

// Compact text. Entries whose id the resolver does not know are left out.
std::string writeSession(const SessionState& state, const SchematicResolver& resolver);

// On success `out` is replaced as a whole; on failure (not a JSON object
// with a "schematics" object) it is untouched and `message` holds the reason.
// A damaged part loses only itself: a memory that cannot be read falls back
// to the schematic's initial montage, a field of the wrong type to its
// default, without failing the whole reading. Never throws.
bool readSession(const std::string& text, const SchematicResolver& resolver, SessionState& out, std::string& message);

}  // namespace vntl
