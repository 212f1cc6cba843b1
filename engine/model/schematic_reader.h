#pragma once

// Reads a schematic description (JSON, "format" 1) into a Schematic, or
// refuses it with one French message naming what is wrong and where.

#include "engine/model/schematic.h"

#include <string>

namespace vntl {

struct SchematicLoadResult {
    bool ok = false;
    std::string message;  // French refusal; empty when ok
    Schematic schematic;  // the default Schematic when refused
};

// Never throws, whatever the bytes. The first failed check wins.
SchematicLoadResult loadSchematic(const std::string& json);

// "« " + name + " »", the way every message quotes an identifier.
std::string quoteName(const std::string& name);

}  // namespace vntl
