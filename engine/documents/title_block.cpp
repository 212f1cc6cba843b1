/*
 * Turns a title block into JSON and back, as a parsed value or as text. The text functions wrap
 * the value functions, so the key names and type checks stay in one place.
 */
#include "engine/documents/title_block.h"

#include "engine/documents/document_json.h"

namespace vntl {

using nlohmann::json;

json writeTitleBlock(const TitleBlock& block) {
    json object = json::object();
    object["title"] = block.title;
    object["description"] = block.description;
    object["author"] = block.author;
    object["company"] = block.company;
    object["site"] = block.site;
    object["revision"] = block.revision;
    object["created"] = block.created;
    object["revised"] = block.revised;
    object["prefilled"] = block.prefilled;
    return object;
}

std::string writeTitleBlockText(const TitleBlock& block) {
    return compactText(writeTitleBlock(block));
}

void readTitleBlock(const json& value, TitleBlock& block) {
    if (!value.is_object()) return;
    // The type is tested before get, which throws on a mismatch: a number under "title" is passed
    // over and the remaining keys are still read.
    const auto readText = [&value](const char* key, std::string& field) {
        const auto found = value.find(key);
        if (found != value.end() && found->is_string()) field = found->get<std::string>();
    };
    readText("title", block.title);
    readText("description", block.description);
    readText("author", block.author);
    readText("revision", block.revision);
    readText("created", block.created);
    readText("revised", block.revised);
    readText("company", block.company);
    readText("site", block.site);
    const auto prefilled = value.find("prefilled");
    if (prefilled != value.end() && prefilled->is_boolean()) block.prefilled = prefilled->get<bool>();
}

bool readTitleBlockText(const std::string& text, TitleBlock& block) {
    try {
        // With exceptions switched off, a syntax error yields a discarded value, which the next
        // line turns into false.
        const json value = json::parse(text, nullptr, false);
        if (value.is_discarded() || !value.is_object()) return false;
        // Reading starts from a fresh block, so {"title":"X"} gives revision "A" whatever `block`
        // held before.
        TitleBlock read;
        readTitleBlock(value, read);
        block = std::move(read);
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

}  // namespace vntl
