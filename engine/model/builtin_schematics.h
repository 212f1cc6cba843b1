#pragma once

// The seven schematic descriptions built into the module, embedded in the
// engine at build time from resources/*.json, so that the engine and its
// tests read exactly the bytes the plug-in ships.

#include "engine/model/schematic_reader.h"

#include <string_view>
#include <vector>

namespace vntl {

struct BuiltinDescription {
    std::string_view resourceName;  // "vantrel-kit.json", ...
    std::string_view text;          // the JSON description, UTF-8
};

// The kit first, then the six building blocks: the order of the schematic menu.
const std::vector<BuiltinDescription>& builtinDescriptions();

// Every built-in description read through the description reader, in menu order.
std::vector<SchematicLoadResult> loadBuiltinSchematics();

}  // namespace vntl
