#pragma once

// Internals of the description reader, shared by its two halves
// (schematic_reader.cpp and schematic_controls.cpp): the refusal that ends a
// pass, the typed field readers with their French messages, and the state of
// one pass. Nothing here is meant for other callers.

#include "engine/model/schematic.h"

#include <nlohmann/json.hpp>

#include <exception>
#include <initializer_list>
#include <map>
#include <string>
#include <vector>

namespace vntl {

// Ends the reading pass with its message; caught by loadSchematic only.
class Refusal : public std::exception {
public:
    explicit Refusal(std::string message) : text(std::move(message)) {}
    const char* what() const noexcept override { return text.c_str(); }

private:
    std::string text;
};

[[noreturn]] void throwRefusal(const std::string& message);

// A number as a default C++ stream writes it, whatever the locale: six
// significant digits, exponent below 1e-4 and from 1e6 (1e+07, 0.001, 2e-13).
std::string rangeNumber(double value);

// A whole number of any size in plain decimal digits.
std::string wholeNumber(double value);

bool isWholeNumber(double value);

// Position of `word` in `words`; -1 when it is none of them. The description's
// words are listed in the order of their enumerators.
int wordIndex(const std::string& word, std::initializer_list<const char*> words);

// The state of one pass: the schematic being built and the identifier indices.
struct ReadPass {
    Schematic schematic;
    std::map<std::string, int> pointIndex;
    std::map<std::string, int> wireIndex;
    std::map<std::string, int> componentIndex;
    std::map<std::string, int> controlIndex;  // by parameter text
};

using Json = nlohmann::json;

// A container that is not an object counts as an object without members.
const Json* findMember(const Json& object, const char* key);
bool hasMember(const Json& object, const char* key);

const Json& requireField(const Json& object, const char* key, const std::string& context);
double readNumberField(const Json& object, const char* key, const std::string& context, double fallback,
                       bool required = false);
std::string readTextField(const Json& object, const char* key, const std::string& context, const std::string& fallback,
                          bool required = false);
bool readBoolField(const Json& object, const char* key, const std::string& context, bool fallback);
std::string readChoiceField(const Json& object, const char* key, const std::string& context,
                            const std::vector<std::string>& words, const std::string& fallback);
void checkRange(double value, double min, double max, const std::string& context, const std::string& unit);
double readCoordinate(const Json& value, const std::string& context);
std::vector<GridPoint> readPath(const Json& value, const std::string& context);
// A [x, y] pair; `message` is the whole refusal when the value is not a list of two.
GridPoint readGridPoint(const Json& value, const std::string& context, const std::string& message);
std::string readTranslatable(const Json& value, const std::string& context, const std::string& key,
                             TranslationMap& translations);
std::string readTranslatableField(const Json& object, const char* key, const std::string& context,
                                  const std::string& translationKey, const std::string& fallback,
                                  TranslationMap& translations, bool required = false);
int resolvePoint(const Json& value, const std::string& context, const std::map<std::string, int>& points);

// Translation keys: the record fields joined by '|'.
std::string translationKey(std::initializer_list<std::string> parts);

}  // namespace vntl
