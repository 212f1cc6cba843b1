#include "text/TextCatalog.h"
#include "text/UserJson.h"

#include <algorithm>

namespace {

// The built-in language; no file replaces it.
constexpr const char* french = "fr";

// JUCE counts arrays as objects too; a JSON object is a DynamicObject.
bool isJsonObject(const juce::var& value) {
    return value.getDynamicObject() != nullptr;
}

// The trimmed "code" of a parsed language file, or empty when it has none
// that may be used ("fr" can never be replaced).
juce::String usableCode(const juce::var& document) {
    if (!isJsonObject(document)) return {};
    const juce::String code = userText(document.getProperty("code", {})).value_or(juce::String()).trim();
    return code == french ? juce::String() : code;
}

juce::String displayName(const juce::var& document, const juce::String& code) {
    const juce::String name = userText(document.getProperty("language", {})).value_or(juce::String());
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

bool TextCatalog::loadLanguageFile(const juce::String& jsonText) {
    const juce::ScopedLock held(lock);
    const juce::var document = parseUserJson(jsonText);
    const juce::String code = usableCode(document);
    const juce::var strings = document.getProperty("strings", {});
    if (code.isEmpty() || !isJsonObject(strings)) return false;

    TextTable table;
    // A text that is no text (an object, a list, null) is left to French.
    for (const auto& member : strings.getDynamicObject()->getProperties())
        if (const auto text = userText(member.value)) table[member.name.toString()] = *text;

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
            const juce::var document = parseUserJson(readUserFileText(file));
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
