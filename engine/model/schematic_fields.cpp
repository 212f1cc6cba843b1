/*
 * Reads typed, checked values out of JSON for the description reader. A reader returns a usable
 * value or throws a Refusal carrying a French message, so callers need no error test of their own.
 * Object fields are looked up through findMember, which treats a missing key and a non-object
 * alike; a key holding null counts as present and then fails the type test. The context argument
 * opens most messages and says where in the description the fault lies.
 */
#include "engine/model/schematic_fields.h"

#include "engine/model/schematic_reader.h"

#include <cmath>
#include <iomanip>
#include <locale>
#include <sstream>

namespace vntl {

namespace {

// The message in readCoordinate spells this limit out, so both change together.
constexpr double gridLimit = 10000.0;  // grid steps either side of 0
constexpr size_t languageCodeMaxBytes = 8;

std::string quoted(const char* key) {
    return quoteName(key);
}

}  // namespace

// Callers rely on this not returning: requireField, for one, dereferences its pointer right after
// the test.
void throwRefusal(const std::string& message) {
    throw Refusal(message);
}

// The classic locale keeps a decimal point whatever the global locale. The default precision is
// six significant digits, so 0.25 prints as "0.25" and 1000000 as "1e+06".
std::string rangeNumber(double value) {
    std::ostringstream out;
    out.imbue(std::locale::classic());
    out << value;
    return out.str();
}

// Fixed notation with no decimals avoids the exponent: 1000000 prints in full.
std::string wholeNumber(double value) {
    std::ostringstream out;
    out.imbue(std::locale::classic());
    out << std::fixed << std::setprecision(0) << value;
    return out.str();
}

bool isWholeNumber(double value) {
    // The finite test is needed because the floor of infinity equals infinity. -2.0 passes and 2.5
    // does not.
    return std::isfinite(value) && std::floor(value) == value;
}

// The comparison is case-sensitive. Callers cast the index to an enum, so the order of the words
// is part of the contract.
int wordIndex(const std::string& word, std::initializer_list<const char*> words) {
    int index = 0;
    for (const char* candidate : words) {
        if (word == candidate) return index;
        ++index;
    }
    return -1;
}

// The pointer leads into the given JSON value, so it is usable just as long as that value lives
// unchanged.
const Json* findMember(const Json& object, const char* key) {
    if (!object.is_object()) return nullptr;
    const auto it = object.find(key);
    return it == object.end() ? nullptr : &*it;
}

bool hasMember(const Json& object, const char* key) {
    return findMember(object, key) != nullptr;
}

const Json& requireField(const Json& object, const char* key, const std::string& context) {
    const Json* value = findMember(object, key);
    if (value == nullptr) throwRefusal(context + " : la clé " + quoted(key) + " manque.");
    return *value;
}

// Integers and decimals are both accepted and converted to double. The fallback is returned
// unchecked; ranges are left to the caller.
double readNumberField(const Json& object, const char* key, const std::string& context, double fallback,
                       bool required) {
    const Json* value = findMember(object, key);
    if (value == nullptr) {
        if (required) throwRefusal(context + " : la clé " + quoted(key) + " manque.");
        return fallback;
    }
    if (!value->is_number()) throwRefusal(context + " : " + quoted(key) + " doit être un nombre.");
    const double number = value->get<double>();
    if (!std::isfinite(number)) throwRefusal(context + " : " + quoted(key) + " n'est pas un nombre fini.");
    return number;
}

std::string readTextField(const Json& object, const char* key, const std::string& context, const std::string& fallback,
                          bool required) {
    const Json* value = findMember(object, key);
    if (value == nullptr) {
        if (required) throwRefusal(context + " : la clé " + quoted(key) + " manque.");
        return fallback;
    }
    if (!value->is_string()) throwRefusal(context + " : " + quoted(key) + " doit être un texte.");
    return value->get_ref<const std::string&>();
}

bool readBoolField(const Json& object, const char* key, const std::string& context, bool fallback) {
    const Json* value = findMember(object, key);
    if (value == nullptr) return fallback;
    if (!value->is_boolean()) throwRefusal(context + " : " + quoted(key) + " doit valoir true ou false.");
    return value->get<bool>();
}

// The fallback goes through the same list as a written word, so it must be one of the words or a
// missing key is refused.
std::string readChoiceField(const Json& object, const char* key, const std::string& context,
                            const std::vector<std::string>& words, const std::string& fallback) {
    std::string text = readTextField(object, key, context, fallback);
    std::string allowed;
    for (const auto& word : words) {
        if (word == text) return text;
        allowed += (allowed.empty() ? "" : ", ") + word;
    }
    throwRefusal(context + " : " + quoted(key) + " vaut " + allowed + ".");
}

void checkRange(double value, double min, double max, const std::string& context, const std::string& unit) {
    // Both bounds are included. A NaN fails both comparisons and is refused.
    if (value >= min && value <= max) return;
    throwRefusal(context + " : la valeur " + rangeNumber(value) + " " + unit + " sort de la plage permise, de " +
                 rangeNumber(min) + " à " + rangeNumber(max) + " " + unit + ".");
}

double readCoordinate(const Json& value, const std::string& context) {
    if (!value.is_number()) throwRefusal(context + " : une coordonnée doit être un nombre.");
    const double number = value.get<double>();
    // 12.0 and -10000 pass; 12.5 and 10001 are refused.
    if (!isWholeNumber(number) || std::abs(number) > gridLimit)
        throwRefusal(context + " : une coordonnée est un nombre entier de pas de la grille, de \u221210000 à 10000.");
    return number + 0.0;  // -0 becomes 0, so positions never print as "-0"
}

// The message covers a wrong shape, while the context is used for a bad coordinate inside a
// well-formed pair.
GridPoint readGridPoint(const Json& value, const std::string& context, const std::string& message) {
    if (!value.is_array() || value.size() != 2) throwRefusal(message);
    const double x = readCoordinate(value[0], context);
    const double y = readCoordinate(value[1], context);
    return {x, y};
}

// An empty list is accepted and gives an empty path.
std::vector<GridPoint> readPath(const Json& value, const std::string& context) {
    if (!value.is_array()) throwRefusal(context + " : « path » doit être une liste de points [x, y].");
    std::vector<GridPoint> path;
    for (const Json& bend : value)
        path.push_back(readGridPoint(bend, context, context + " : chaque coude du tracé s'écrit [x, y]."));
    return path;
}

// A plain string is returned without touching translations. An object is stored whole under the
// key, and one of its texts is returned as the base.
std::string readTranslatable(const Json& value, const std::string& context, const std::string& key,
                             TranslationMap& translations) {
    if (value.is_string()) return value.get_ref<const std::string&>();
    if (!value.is_object() || value.empty())
        throwRefusal(context + " : un texte, ou ses traductions { \"fr\": \u2026, \"en\": \u2026 }.");
    std::map<std::string, std::string> texts;
    for (const auto& [code, text] : value.items()) {
        if (!text.is_string()) throwRefusal(context + " : chaque traduction doit être un texte.");
        if (code.empty() || code.size() > languageCodeMaxBytes)
            throwRefusal(context + " : " + quoteName(code) + " n'est pas un code de langue.");
        texts[code] = text.get_ref<const std::string&>();
    }
    const auto french = texts.find("fr");
    // French is preferred, otherwise the first code in byte order: with "en" and "de", the German
    // text is the base. It is copied before the map is moved away.
    std::string base = french != texts.end() ? french->second : texts.begin()->second;
    translations[key] = std::move(texts);
    return base;
}

// A missing optional field returns the fallback and adds no translation entry.
std::string readTranslatableField(const Json& object, const char* key, const std::string& context,
                                  const std::string& translationKey, const std::string& fallback,
                                  TranslationMap& translations, bool required) {
    const Json* value = findMember(object, key);
    if (value == nullptr) {
        if (required) throwRefusal(context + " : la clé " + quoted(key) + " manque.");
        return fallback;
    }
    return readTranslatable(*value, context, translationKey, translations);
}

// Returns the index of a point from its identifier, so the points must be registered before
// whatever refers to them.
int resolvePoint(const Json& value, const std::string& context, const std::map<std::string, int>& points) {
    if (!value.is_string()) throwRefusal(context + " : un point doit être désigné par son identifiant.");
    const auto& id = value.get_ref<const std::string&>();
    const auto it = points.find(id);
    if (it == points.end()) throwRefusal(context + " : le point " + quoteName(id) + " n'existe pas.");
    return it->second;
}

std::string translationKey(std::initializer_list<std::string> parts) {
    std::string key;
    // A flag is used rather than testing for an empty key, so an empty first part keeps its
    // separator: "" and "a" give "|a".
    bool first = true;
    for (const auto& part : parts) {
        if (!first) key += '|';
        key += part;
        first = false;
    }
    return key;
}

}  // namespace vntl
