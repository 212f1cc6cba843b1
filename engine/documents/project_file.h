#pragma once

// Project files ("*.vtproj"): one memory of one built-in schematic with its
// title block, tagged with the schematic it belongs to, kept outside the host.

#include "engine/documents/montage.h"
#include "engine/documents/title_block.h"
#include "engine/model/schematic.h"

#include <nlohmann/json_fwd.hpp>

#include <string>

namespace vntl {

// The whole file text: indented by 2, ending with a line feed.
std::string writeProject(const Schematic& schematic, const Montage& montage, const TitleBlock& titleBlock,
                         const std::string& producer);

// True when the text is a project this version can read; otherwise `message`
// holds the French reason. When the text is JSON, `document` receives it.
bool checkProjectHeader(const std::string& text, nlohmann::json& document, std::string& message);

// The id of the schematic a project is made on; on false `id` is untouched.
bool projectSchematicId(const std::string& text, std::string& id, std::string& message);

// Reads the project for that schematic. On true `montage` and `titleBlock` are
// replaced as a whole, and `message` names the parts whose stored value lay
// outside their kind's range and were read as the schematic's own (empty
// when none); on false both are untouched and `message` holds the reason.
// Never throws.
bool openProject(const Schematic& schematic, const std::string& text, Montage& montage, TitleBlock& titleBlock,
                 std::string& message);

}  // namespace vntl
