#pragma once

// The setup document: the circuit edits of one Setup as JSON, keyed by the
// schematic's identifiers (never by index). Knob rotations, switch positions
// and the gain belong to the montage document built on top of it.

#include "engine/model/schematic.h"
#include "engine/model/setup.h"

#include <nlohmann/json_fwd.hpp>

#include <string>

namespace vntl {

// The document as a JSON object (members in byte order of their keys).
nlohmann::json writeSetupJson(const Schematic& schematic, const Setup& setup);

// The document as compact text.
std::string writeSetup(const Schematic& schematic, const Setup& setup);

// Reads a setup document for `schematic`. On success `out` is replaced and the
// knobs and switches are the controls' defaults; on refusal `out` is untouched
// and `message` holds the French reason. Never throws.
// What the document leaves out stands as the schematic has it. A part value
// or winding resistance outside its kind's range is read as the schematic's
// own; on success `message` then names the parts so reset (in French), and is
// empty otherwise.
bool readSetup(const Schematic& schematic, const std::string& text, Setup& out, std::string& message);

// The same on an already parsed document (the montage and project readers
// hand over their objects without serialising them again).
bool readSetupJson(const Schematic& schematic, const nlohmann::json& document, Setup& out, std::string& message);

}  // namespace vntl
