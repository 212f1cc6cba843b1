/*
 * Wraps a montage and its title block in a tagged JSON document, and opens such a document again.
 * Opening goes from the outside in: the header is checked first (kind, then format, then schematic
 * id), next the id is compared with the schematic at hand, and only then are the montage and the
 * title block read. The reading entry points turn exceptions into a message and a false result,
 * and opening replaces its two outputs together at the very end.
 */
#include "engine/documents/project_file.h"

#include "engine/documents/document_json.h"

#include <cstdint>

namespace vntl {

using nlohmann::json;

namespace {

// Written to each project and compared exactly on reading, so changing it would make projects
// already saved unreadable.
const char* const projectKind = "vantrel-project";
// Formats from 1 up to this number are accepted: raising it keeps older projects opening, and the
// reading code then has to cope with each of them.
constexpr int projectFormat = 1;

// Returns false so that a caller can give its reason and leave in one statement.
bool refuse(std::string& message, std::string text) {
    message = std::move(text);
    return false;
}

// The format number compared in the integer's own width: a huge "format" is
// a newer version, never one that wraps round to 1.
enum class FormatCheck { Unreadable, Newer, Readable };

FormatCheck checkFormat(const json& document) {
    const auto format = document.find("format");
    // A format written as 1.0 is a floating-point number to the parser, and so counts as
    // unreadable.
    if (format == document.end() || !format->is_number_integer()) return FormatCheck::Unreadable;
    // The parser stores non-negative integers as unsigned, so from a file the signed branch below
    // sees negative numbers. With projectFormat at 1, 0 is unreadable, 1 readable and 2 newer.
    if (format->is_number_unsigned()) {
        const auto number = format->get<std::uint64_t>();
        if (number == 0) return FormatCheck::Unreadable;
        return number > static_cast<std::uint64_t>(projectFormat) ? FormatCheck::Newer : FormatCheck::Readable;
    }
    const auto number = format->get<std::int64_t>();
    if (number <= 0) return FormatCheck::Unreadable;
    return number > projectFormat ? FormatCheck::Newer : FormatCheck::Readable;
}

// Once this returns true, the document is an object whose "schematic" is an object with a string
// "id"; schematicIdOf relies on that.
bool checkHeader(const std::string& text, json& document, std::string& message) {
    json parsed = json::parse(text, nullptr, false);
    if (parsed.is_discarded())
        return refuse(message, "Ce fichier n'est pas un projet de Vantrel : son contenu est illisible.");
    document = std::move(parsed);
    const auto kind = document.is_object() ? document.find("kind") : document.end();
    // The order of the tests matters: the iterator is dereferenced only after it is known to point
    // at an entry, and the string reference is taken only from a string.
    if (!document.is_object() || kind == document.end() || !kind->is_string() ||
        kind->get_ref<const std::string&>() != projectKind)
        return refuse(message, "Ce fichier n'est pas un projet de Vantrel.");
    // The format is judged before the rest of the header, so a newer project asks for an update
    // even if its schematic entry is laid out differently.
    switch (checkFormat(document)) {
        case FormatCheck::Unreadable:
            return refuse(message, "Ce projet n'a pas de numéro de format lisible.");
        case FormatCheck::Newer:
            return refuse(message,
                          "Ce projet vient d'une version plus récente de Vantrel : mettez le plug-in à jour pour "
                          "l'ouvrir.");
        case FormatCheck::Readable:
            break;
    }
    const auto schematic = document.find("schematic");
    const bool named = schematic != document.end() && schematic->is_object() && schematic->contains("id") &&
                       schematic->find("id")->is_string();
    if (!named) return refuse(message, "Ce projet ne dit pas sur quel schéma il est fait.");
    return true;
}

// The reference points into the document, so it holds only while the document lives and that entry
// is unchanged. Call it after checkHeader has succeeded.
const std::string& schematicIdOf(const json& document) {
    return document.at("schematic").at("id").get_ref<const std::string&>();
}

bool open(const Schematic& schematic, const std::string& text, Montage& montage, TitleBlock& titleBlock,
          std::string& message) {
    json document;
    if (!checkHeader(text, document, message)) return false;
    const std::string& id = schematicIdOf(document);
    if (id != schematic.id)
        return refuse(message, "Ce projet est fait sur le schéma « " + id + " », pas sur « " + schematic.id + " ».");
    const auto found = document.find("montage");
    if (found == document.end() || !found->is_object()) return refuse(message, "Ce projet n'a pas de montage.");

    // The document is ours: complete the montage in place rather than copying
    // it, so that a hostile nesting depth is never walked recursively.
    json& montageObject = *found;
    // Only missing keys are filled in; a value already there goes to the montage reader as it
    // stands. The 1 is the montage's own format, separate from projectFormat.
    if (!montageObject.contains("schematic")) montageObject["schematic"] = schematic.id;
    if (!montageObject.contains("format")) montageObject["format"] = 1;
    Montage read;
    if (!readMontageJson(schematic, montageObject, read, message)) return false;

    // The title block is optional: without one, the caller's block is replaced by a default one,
    // not kept.
    TitleBlock block;
    if (const auto tb = document.find("titleBlock"); tb != document.end()) readTitleBlock(*tb, block);

    // Nothing after this point can refuse the project, so the montage and the title block never
    // come from two different files.
    montage = std::move(read);
    titleBlock = std::move(block);
    return true;
}

}  // namespace

std::string writeProject(const Schematic& schematic, const Montage& montage, const TitleBlock& titleBlock,
                         const std::string& producer) {
    // The JSON library keeps object keys sorted by default, so the order of these assignments does
    // not show in the file.
    json root = json::object();
    root["kind"] = projectKind;
    root["format"] = projectFormat;
    root["producer"] = producer;
    // Opening compares the id alone; the name and version are not checked against the schematic.
    root["schematic"] = json{{"id", schematic.id}, {"name", schematic.name}, {"version", schematic.version}};
    root["titleBlock"] = writeTitleBlock(titleBlock);
    root["montage"] = writeMontage(schematic, montage);
    return indentedText(root);
}

bool checkProjectHeader(const std::string& text, json& document, std::string& message) {
    try {
        return checkHeader(text, document, message);
    } catch (const std::exception& e) {
        return refuse(message, e.what());
    }
}

bool projectSchematicId(const std::string& text, std::string& id, std::string& message) {
    try {
        json document;
        if (!checkHeader(text, document, message)) return false;
        // Copied out because the document, which the reference points into, ends with this block.
        id = schematicIdOf(document);
        return true;
    } catch (const std::exception& e) {
        return refuse(message, e.what());
    }
}

bool openProject(const Schematic& schematic, const std::string& text, Montage& montage, TitleBlock& titleBlock,
                 std::string& message) {
    try {
        return open(schematic, text, montage, titleBlock, message);
    } catch (const std::exception& e) {
        return refuse(message, e.what());
    }
}

}  // namespace vntl
