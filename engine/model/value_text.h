#pragma once

// Compact labels of part values: at most three significant digits, an SI
// prefix that keeps the mantissa in 1..999, the prefix letter (or R) in the
// decimal place for resistances and capacitances (4k7, 4R7, 4n7). UTF-8.

#include "engine/model/schematic.h"

#include <functional>
#include <optional>
#include <string>

namespace vntl {

// k such that value = mantissa x 1000^k, carried to the next prefix when the
// mantissa rounds to 1000. 0 and below give k = 0, mantissa 0; +infinity and
// NaN give k = 0 with the value itself as mantissa.
int engineeringExponent(double value, double& mantissa);

// "p", "n", "µ", "m", "", "k", "M" for k = -4..2; "?" beyond.
const char* prefixLetter(int k);

// The mantissa printed at three significant digits, split at the point,
// trailing zeros of the fraction dropped.
void mantissaDigits(double mantissa, std::string& integerDigits, std::string& fractionDigits);

// R notation: 4R7, 47, 4k7, 2M2 (with unitLetter "R").
std::string rNotation(double value, const char* unitLetter);

// R notation followed by the ohm sign U+2126: 4R7Ω.
std::string ohmsText(double ohms);

// The compact label of a part value. Only the component's kind is read; the
// taper matters for potentiometers, the separator (one character, UTF-8, so
// "·" or "٫" as well as "," or ".") for inductors and for capacitors of 1 F
// and more.
std::string valueText(const Component& component, double value, Taper taper, const std::string& decimalSeparator);

// Writes a value's digits as a label: the integer and fraction digits (its
// trailing zeros dropped) at prefix step k, value = integer.fraction x 1000^k.
using DigitsLabel =
    std::function<std::string(const std::string& integerDigits, const std::string& fractionDigits, int k)>;

// The first label, by growing number of significant digits (3 to 17), that
// `read` reads back to exactly the value; empty when none does, and for
// values that are not finite and positive. The digits are the value's own,
// correctly rounded, placed at the prefix step of their magnitude (999.96 at
// three digits is "1k"), or at `step` when it is given.
std::string fewestDigitsReadingBack(double value, const DigitsLabel& label,
                                    const std::function<double(const std::string&)>& read,
                                    std::optional<int> step = {});

// The label of a value as a field to edit it shows it: as many significant
// digits as parseComponentValue needs to read it back exactly (3 to 17),
// the prefix letter moved by a step where only that reads back (4712 ohms
// as "4712", 0.1 µF as "0µ1"). The three-digit label when no text does.
std::string exactValueText(const Component& component, double value, Taper taper,
                           const std::string& decimalSeparator);

// The same for a winding resistance, read back by parseWindingResistance:
// 1234.5 ohms as "1234R5Ω" or "1k2345Ω", never "1k23Ω".
std::string exactOhmsText(double ohms);

// "lin", "log", and "revlog" for any other value.
const char* taperWord(Taper taper);

}  // namespace vntl
