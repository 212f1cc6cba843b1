#include "text/LanguageFiles.h"

#include "text/TextCatalog.h"
#include "text/TextDecoding.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

namespace {

// The built-in language; no file replaces it.
constexpr const char* french = "fr";

// Counts the nesting of objects and arrays outside strings, as JUCE's reader
// (which also takes single-quoted strings) would meet it.
bool nestsWithin(const juce::String& text, int maxDepth) {
    int depth = 0;
    juce::juce_wchar quote = 0;
    for (auto p = text.getCharPointer(); !p.isEmpty();) {
        const juce::juce_wchar c = p.getAndAdvance();
        if (quote != 0) {
            if (c == '\\') {
                if (p.isEmpty()) break;
                ++p;
            } else if (c == quote) {
                quote = 0;
            }
        } else if (c == '"' || c == '\'') {
            quote = c;
        } else if (c == '{' || c == '[') {
            if (++depth > maxDepth) return false;
        } else if ((c == '}' || c == ']') && depth > 0) {
            --depth;
        }
    }
    return true;
}

// JUCE counts arrays as objects too; a JSON object is a DynamicObject.
bool isJsonObject(const juce::var& value) {
    return value.getDynamicObject() != nullptr;
}

// The trimmed "code" of a parsed language file, or empty when it has none
// that may be used ("fr" can never be replaced).
juce::String usableCode(const juce::var& document) {
    if (!isJsonObject(document)) return {};
    const juce::String code = document.getProperty("code", {}).toString().trim();
    return code == french ? juce::String() : code;
}

juce::String displayName(const juce::var& document, const juce::String& code) {
    const juce::String name = document.getProperty("language", {}).toString();
    return name.isNotEmpty() ? name : code;
}

}  // namespace

juce::File languagesFolder() {
    // On Linux JUCE's user documents folder (XDG, else ~/Documents) stands in
    // for the Windows "My Documents" known folder.
    return juce::File::getSpecialLocation(juce::File::userDocumentsDirectory)
        .getChildFile("Studio Corvath")
        .getChildFile("Vantrel")
        .getChildFile("Langues");
}

juce::String readLanguageFileText(const juce::File& file) {
    // Regular files only: a pipe or a device named *.json would block or
    // never end.
    std::error_code error;
    const std::filesystem::path path(file.getFullPathName().toStdString());
    if (!std::filesystem::is_regular_file(path, error) || error) return {};
    const auto size = std::filesystem::file_size(path, error);
    if (error || size > static_cast<std::uintmax_t>(maxLanguageFileBytes)) return {};

    juce::FileInputStream in(file);
    if (!in.openedOk()) return {};
    // Read one byte beyond the limit, so a file that grew since is still caught.
    juce::MemoryBlock bytes;
    in.readIntoMemoryBlock(bytes, maxLanguageFileBytes + 1);
    if (static_cast<juce::int64>(bytes.getSize()) > maxLanguageFileBytes) return {};
    return decodeFileText(static_cast<const char*>(bytes.getData()), bytes.getSize());
}

juce::var parseLanguageJson(const juce::String& text) {
    if (!nestsWithin(text, maxLanguageJsonDepth)) return {};
    juce::var result;
    if (juce::JSON::parse(text, result).failed()) return {};
    return result;
}

bool TextCatalog::loadLanguageFile(const juce::String& jsonText) {
    const juce::ScopedLock held(lock);
    const juce::var document = parseLanguageJson(jsonText);
    const juce::String code = usableCode(document);
    const juce::var strings = document.getProperty("strings", {});
    if (code.isEmpty() || !isJsonObject(strings)) return false;

    TextTable table;
    for (const auto& member : strings.getDynamicObject()->getProperties())
        table[member.name.toString()] = member.value.toString();

    // A new version replaces the whole table: keys it lacks fall back to French.
    tables[code] = std::move(table);
    names[code] = displayName(document, code);
    return true;
}

juce::Array<TextCatalog::LanguageInfo> TextCatalog::listLanguages() const {
    juce::Array<LanguageInfo> list;
    // French is named in French whatever language is current.
    const auto frenchName = builtin.find("language.name");
    list.add({french, frenchName != builtin.end() ? frenchName->second : juce::String(french), {}});

    if (folder.isDirectory()) {
        // In the order the system lists the folder; subfolders are not files.
        for (const auto& file : folder.findChildFiles(juce::File::findFiles, false, "*.json")) {
            const juce::var document = parseLanguageJson(readLanguageFileText(file));
            const juce::String code = usableCode(document);
            if (code.isNotEmpty()) list.add({code, displayName(document, code), file});
        }
    }

    for (const auto& [code, name] : names) {
        const bool listed =
            std::any_of(list.begin(), list.end(), [&](const LanguageInfo& info) { return info.code == code; });
        if (!listed) list.add({code, name, {}});
    }
    return list;
}
