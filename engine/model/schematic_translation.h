#pragma once

// A schematic's texts in another language.

#include "engine/model/schematic.h"

#include <string>

namespace vntl {

// A full copy whose translatable texts are in `language` wherever the
// description gave that exact code; other texts keep their base (French)
// text. The translation map, ids, values and drawing are copied unchanged.
// Localise the schematic as read, never an already localised copy.
Schematic localiseSchematic(const Schematic& schematic, const std::string& language);

}  // namespace vntl
