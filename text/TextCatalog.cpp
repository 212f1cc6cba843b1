#include "text/TextCatalog.h"

#include "text/UserJson.h"

#include "VantrelBinaryData.h"

namespace {

// The built-in language; no file replaces it.
constexpr const char* french = "fr";

}  // namespace

TextCatalog& TextCatalog::instance() {
    // Built on the first call, thread-safely; kept until the module unloads.
    static TextCatalog catalog;
    return catalog;
}

TextCatalog::TextCatalog() : builtin(builtinTexts()), folder(languagesFolder()) {
    // Should the resource ever fail to load, English is simply not offered.
    loadLanguageFile(juce::String::fromUTF8(VantrelBinaryData::en_json, VantrelBinaryData::en_jsonSize));
}

const TextTable& TextCatalog::builtinTexts() {
    static const TextTable table = [] {
        TextTable t = builtinFrenchTexts();
        for (const auto& [key, text] : dossierTexts())
            t[juce::String::fromUTF8(key.data(), static_cast<int>(key.size()))] =
                juce::String::fromUTF8(text.data(), static_cast<int>(text.size()));
        return t;
    }();
    return table;
}

juce::String TextCatalog::text(const char* key) const {
    if (key == nullptr) key = "";
    if (current != french) {
        if (const auto table = tables.find(current); table != tables.end())
            if (const auto found = table->second.find(key); found != table->second.end())
                return found->second;  // even when empty: the language chose it
    }
    if (const auto found = builtin.find(key); found != builtin.end()) return found->second;
    return "[" + juce::String::fromUTF8(key) + "]";
}

juce::String TextCatalog::textWith(const char* key, const juce::String& arg) const {
    return formatText(text(key), arg, {});
}

juce::String formatText(const juce::String& text, const juce::String& a1, const juce::String& a2) {
    // One pass over the template: a "%2" in a1 (a label, a path the user
    // typed) is part of that value, never a placeholder.
    juce::String filled;
    int from = 0;
    for (int at = text.indexOf("%"); at >= 0; at = text.indexOf(at + 1, "%")) {
        const juce::juce_wchar digit = text[at + 1];
        if (digit != '1' && digit != '2') continue;
        filled << text.substring(from, at) << (digit == '1' ? a1 : a2);
        from = at + 2;
        ++at;
    }
    return filled + text.substring(from);
}

void TextCatalog::setLanguage(const juce::String& code) {
    const juce::ScopedLock held(lock);
    juce::String wanted = code.trim();
    if (wanted.isEmpty()) wanted = french;

    if (wanted != french) {
        // Every listed file of that code is read, loaded or not, so the table
        // follows the files as they are now; a file that no longer reads as a
        // language file leaves the table loaded before.
        for (const auto& info : listLanguages())
            if (info.code == wanted && info.file != juce::File() && info.file.existsAsFile())
                loadLanguageFile(readUserFileText(info.file));
        if (tables.find(wanted) == tables.end()) wanted = french;
    }

    if (wanted != current) {
        current = wanted;
        ++revision;
    }
}
