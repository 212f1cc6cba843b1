#pragma once

// The process-wide catalogue of interface texts: the built-in French texts,
// the English resource and the user's language files, looked up by dotted key
// ("menu.open", "unit.kohm") with fall-backs, so that no look-up ever fails.
// It also writes numbers, signed values, resistances and dates for the
// current language.
//
// Message thread only, with one reader elsewhere: the processor's rebuild of
// the host's parameter names may read texts on the host's state-restoring
// thread, under `lock`.

#include "text/DossierTexts.h"

#include <juce_core/juce_core.h>

#include <map>
#include <string>

// Keys and codes are ordered as byte-wise UTF-8, which for juce::String is
// code-point order. Transparent, so a look-up by a const char* key builds no
// string.
struct TextKeyLess {
    using is_transparent = void;
    bool operator()(const juce::String& a, const juce::String& b) const noexcept { return a.compare(b) < 0; }
    bool operator()(const juce::String& a, const char* b) const noexcept { return a.compare(b) < 0; }
    bool operator()(const char* a, const juce::String& b) const noexcept { return b.compare(a) > 0; }
};

// Key -> text of one language.
using TextTable = std::map<juce::String, juce::String, TextKeyLess>;

class TextCatalog {
public:
    // One entry of the language choice. `file` is empty for French and for
    // languages held only in memory (the English resource).
    struct LanguageInfo {
        juce::String code;
        juce::String name;
        juce::File file;
    };

    // The program uses the one catalogue of the process, made on first use.
    static TextCatalog& instance();

    // Builds a catalogue as instance() does: built-in French, the English
    // resource loaded, French current. Tests make their own.
    TextCatalog();
    TextCatalog(const TextCatalog&) = delete;
    TextCatalog& operator=(const TextCatalog&) = delete;

    // The current language's text, else the French one, else "[key]".
    // Placeholders are left untouched.
    juce::String text(const char* key) const;
    // text(key) with "%1" replaced by arg and "%2" removed.
    juce::String textWith(const char* key, const juce::String& arg) const;

    // Makes a language current: an empty code means French; a code with no
    // loadable table falls back to French. Re-reads the language's files.
    // Advances `revision` only when `current` changes.
    void setLanguage(const juce::String& code);

    // Adds or replaces a language from the text of a language file; false when
    // the text is not a usable language file (nothing changes then).
    bool loadLanguageFile(const juce::String& jsonText);

    // French, then the language files of `folder`, then the languages held
    // only in memory. Reads the folder at every call.
    juce::Array<LanguageInfo> listLanguages() const;

    // Number texts for the current language: the decimal separator of
    // "number.decimal" and the minus sign U+2212.
    juce::String localiseDecimal(const juce::String& text) const;
    juce::String formatNumber(double x, int decimals) const;
    juce::String formatSigned(double x, int decimals) const;
    juce::String formatOhms(double ohms) const;
    // A stored date "YYYY-MM-DD" in the field order of "date.format"; any
    // other text unchanged.
    juce::String formatDate(const std::string& isoDate) const;

    // The built-in table: the interface texts and the dossier texts, merged.
    static const TextTable& builtinTexts();

    // Read directly by the program (see the notes above on threads).
    TextTable builtin;                                        // built-in French, never changed
    std::map<juce::String, TextTable, TextKeyLess> tables;    // code -> table; never "fr"
    std::map<juce::String, juce::String, TextKeyLess> names;  // code -> display name
    juce::String current{"fr"};                               // "fr" or a code of `tables`
    juce::File folder;                                        // the user languages folder
    int revision = 0;                                         // advances when `current` changes

    // Held by every change of the tables or of the current language. Readers
    // on the message thread (where changes happen) need not take it; a reader
    // on another thread (the parameter names during a state restore) must.
    juce::CriticalSection lock;

private:
    juce::String formatCompactNumber(double v) const;
};

// The field order of a date format such as "JJ/MM/AAAA": 'y', 'm' or 'd' per
// place, and the characters that follow each field.
struct DateFormatPattern {
    char order[3] = {0, 0, 0};
    juce::String separators[3];
    int count = 0;
};

// Always three distinct fields; day/month/year with "/" when the pattern does
// not give them.
DateFormatPattern parseDateFormat(const juce::String& pattern);

// Every "%1" of the template replaced by a1 and every "%2" by a2, in one
// pass: the values put in are never searched for placeholders.
juce::String formatText(const juce::String& text, const juce::String& a1, const juce::String& a2);

// The interface rows of the built-in French texts.
const TextTable& builtinFrenchTexts();

// Documents / "Studio Corvath" / "Vantrel" / "Langues", whether or not it
// exists. The program never creates it.
juce::File languagesFolder();
