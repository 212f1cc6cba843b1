/*
 * Reads the embedded descriptions one after another, keeping each result, so result i belongs to
 * description i.
 */
#include "engine/model/builtin_schematics.h"

namespace vntl {

std::vector<SchematicLoadResult> loadBuiltinSchematics() {
    std::vector<SchematicLoadResult> results;
    for (const BuiltinDescription& d : builtinDescriptions()) results.push_back(loadSchematic(std::string(d.text)));
    return results;
}

}  // namespace vntl
