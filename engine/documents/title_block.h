#pragma once

// The document texts the user attaches to a schematic, shown in the drawing's
// cartouche and printed in the dossier. The texts are free: no length limit,
// dates kept as the editor wrote them.

#include <nlohmann/json_fwd.hpp>

#include <string>

namespace vntl {

struct TitleBlock {
    // Numbered 0..7 in this order (the processor's field setter uses the numbers).
    std::string title;
    std::string description;
    std::string author;
    std::string company;
    std::string site;
    std::string revision = "A";
    std::string created;
    std::string revised;
    // Author, company and site have once been filled from the user's settings.
    bool prefilled = false;

    bool operator==(const TitleBlock&) const = default;
};

// All nine keys, every time.
nlohmann::json writeTitleBlock(const TitleBlock& block);
std::string writeTitleBlockText(const TitleBlock& block);

// Reads the keys an object holds over what `block` already holds; keys that
// are absent or of another type leave their field. Never refuses.
void readTitleBlock(const nlohmann::json& value, TitleBlock& block);

// Reads a title-block text into `block` as a whole (absent keys take their
// defaults). False, `block` untouched, when the text is not a JSON object.
bool readTitleBlockText(const std::string& text, TitleBlock& block);

}  // namespace vntl
