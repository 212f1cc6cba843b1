#pragma once

// Every text the dossier prints: dossier texts looked up by key with their
// placeholders filled, and numbers, part values and frequencies written the
// way the dossier writes them (the request's decimal separator, the minus
// sign U+2212, a no-break space U+00A0 before the unit). Pure functions; UTF-8.

#include "engine/model/schematic.h"

#include <map>
#include <string>
#include <vector>

namespace vntl {

// The request's text for the key, else the built-in French text, else the key.
std::string dossierText(const std::map<std::string, std::string>& texts, const char* key);

// dossierText with its "%1" and "%2" filled with a1 and a2 (fillPlaceholders).
std::string dossierTextWith(const std::map<std::string, std::string>& texts, const char* key,
                            const std::string& a1 = {}, const std::string& a2 = {});

// The template with every "%1" replaced by values[0], "%2" by values[1] and so
// on, in one pass: a value put in is never read again, so a title reading
// "100%2" stays as typed. Placeholders past the values are left as they are.
std::string fillPlaceholders(const std::string& text, const std::vector<std::string>& values);

// Every occurrence of `from` replaced by `to`, left to right; inserted text is
// never searched again. An empty `from` leaves the text as it is.
std::string replaceAll(std::string text, const std::string& from, const std::string& to);

// The text as valid UTF-8: every byte sequence that is not a whole UTF-8
// character (a stray lead or continuation byte, an overlong form, a
// surrogate, a code past U+10FFFF) and every NUL byte become U+FFFD, one for
// each maximal bad sequence. libharu would otherwise let a stray lead byte
// swallow the character after it, and a NUL would end the text for it.
std::string validUtf8(const std::string& text);

// The text with every line break a reader sees written as "\n": "\r\n", a
// lone "\r", the line separator U+2028 and the paragraph separator U+2029.
std::string withLineFeeds(const std::string& text);

// The text ready for one line of a font slot: valid UTF-8 (validUtf8) with
// U+FDD0 for every character past U+FFFF, which libharu cannot carry (a
// noncharacter no font has, drawn as the empty box of a missing character
// and read back as U+FFFD), U+FFFD for control characters; line breaks (those of
// withLineFeeds) and tabs, which no font draws, as spaces; and the characters a font
// slot lacks swapped for ones it carries: IBM Plex Mono (slots 2 and 3) has
// the ohm sign U+2126 but no capital omega U+03A9, the other fonts the
// reverse; only IBM Plex Mono has the narrow no-break space U+202F, which
// becomes U+00A0 everywhere.
std::string fontSafeText(const std::string& text, int slot);

// One character as fontSafeText writes it for the slot (a line break or tab
// as a space, another control character as U+FFFD, one past U+FFFF as
// U+FDD0, but one that shows nothing as the word joiner U+2060, the ohm
// signs and narrow no-break space swapped); "\r\n" aside, fontSafeText
// maps every character so.
char32_t fontSafeCharacter(char32_t character, int slot);

// What fontSafeCharacter writes for a character past U+FFFF: a code that no
// font maps, so the missing character's box is drawn (libharu draws nothing
// for U+FFFF, which a first noncharacter would have been).
constexpr char32_t beyondTheCodes = 0xFDD0;

// Exactly `decimals` digits after the separator, rounded to nearest, C
// locale digits; U+2212 in front of a negative value unless it is written as zero.
// Separators here are one character of UTF-8 ("," or "·" or "٫"); an empty one
// writes the point.
std::string numberText(double value, int decimals, const std::string& separator);

// A part value at three significant digits with its SI prefix and unit: F for
// capacitors, H for inductors, Ω (U+03A9) otherwise; "∞" alone when not finite.
std::string dossierValueText(ComponentKind kind, double value, const std::string& separator);

// A frequency at two or three significant digits in hzUnit or khzUnit; "—"
// (U+2014) for a frequency that is not positive and finite.
std::string frequencyText(double hz, const std::string& separator, const std::string& hzUnit,
                          const std::string& khzUnit);

// frequencyText in the units of the dossier texts ("dossier.unit.hz", "dossier.unit.khz").
std::string frequencyText(const std::map<std::string, std::string>& texts, double hz, const std::string& separator);

// A knob rotation 0..1 as a whole percentage with its unit: 0.25 gives "25 %".
std::string percentText(double rotation, const std::string& separator);

}  // namespace vntl
