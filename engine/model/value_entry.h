#pragma once

// Reading typed part values ("4k7", "4,7 kΩ", "100n", "10k log") into base
// units (ohm, farad, henry), with a status for the caller's message.

#include "engine/model/schematic.h"

#include <string>

namespace vntl {

enum class ValueParseStatus : int { Ok = 0, Empty = 1, Unreadable = 2, TooSmall = 3, TooLarge = 4 };

struct ParsedValue {
    ValueParseStatus status = ValueParseStatus::Empty;
    double value = 0.0;       // also set for TooSmall and TooLarge; 0 when empty or unreadable
    bool taperGiven = false;  // potentiometers only
    Taper taper = Taper::Lin;
};

// Each parser also reads the language's decimal separator (one character,
// UTF-8) as a point, so that a text written with it reads back: a comma and
// a point always are, "·" or "٫" when given. A separator that could mean
// something else in a value (a letter, a digit, a blank, a sign) is not.

// A part value of the kind, tested against valueRange(kind).
ParsedValue parseComponentValue(ComponentKind kind, const std::string& text, const std::string& decimalSeparator = {});

// A plain resistance (source, load). "inf", "infini", "infinite" and "∞" give
// +infinity when allowed, TooLarge otherwise.
ParsedValue parseResistance(const std::string& text, double min, double max, bool allowInfinite,
                            const std::string& decimalSeparator = {});

// An inductor's winding resistance, 0..10000 ohm; no infinity.
ParsedValue parseWindingResistance(const std::string& text, const std::string& decimalSeparator = {});

// The number grammar: digits, an optional decimal comma or point, an optional
// prefix letter that may stand in the decimal place (4k7), read as the
// nearest double to the decimal it writes. `kind` only decides whether R may
// stand for the unit. `text` holds no blanks. On refusal `value` is left as
// it was.
bool parseNumber(const std::string& text, ComponentKind kind, double& value);

// Drops ohm signs, turns micro signs into "u", "∞" into "inf" and no-break
// spaces into spaces; then the decimal separator, when it may be read, into a point.
std::string normaliseValueText(const std::string& text, const std::string& decimalSeparator = {});

// Without spaces and tabs.
std::string removeBlanks(const std::string& text);

// A to Z lowered; every other byte (UTF-8 included) unchanged.
std::string lowerAscii(const std::string& text);

}  // namespace vntl
