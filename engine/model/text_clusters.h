#pragma once

// What a reader sees as one character: a letter with the combining marks,
// joiners and variation selectors that follow it. Lines are broken, texts
// shortened and fonts chosen between these clusters, never inside one, so
// an accent never starts a line and never stands apart from its letter.
// Also the columns a character takes, for estimates of a text's width made
// without its fonts. Pure functions on valid UTF-8 (the dossier's validUtf8
// makes any text so).

#include <cstddef>
#include <string>
#include <vector>

namespace vntl {

// The character starting at byte `at` of valid UTF-8, with `at` moved past it.
char32_t nextCharacter(const std::string& text, std::size_t& at);

// The character's UTF-8 bytes appended to `text`.
void appendUtf8(std::string& text, char32_t character);

// Combining marks (enclosing and spacing ones too), the zero-width joiner
// and non-joiner and the variation selectors: they belong to the character
// before them. The character after a zero-width joiner belongs there too.
bool extendsCluster(char32_t character);

// Combining marks drawn over or under the character before them, taking no
// room of their own (an accent, a vowel point); spacing marks are not.
bool isNonspacingMark(char32_t character);

// Characters that show nothing of their own (joiners, variation selectors,
// direction marks, soft hyphens …): one a font lacks is left out rather than
// drawn as an empty box.
bool isDefaultIgnorable(char32_t character);

// The columns a character takes in an estimate of a text's width where a
// Latin letter takes one: two for the East Asian wide and fullwidth
// characters (Unicode's East_Asian_Width W and F: ideographs, kana, Hangul
// syllables, fullwidth forms, most emoji), none for nonspacing marks,
// joiners, variation selectors and the other characters that show nothing,
// one for every other.
int characterColumns(char32_t character);

// For the scripts some fonts hold only a stray character of (Droid Sans
// Fallback has three of the 11,172 Hangul syllables, DejaVu Sans only the
// Thai currency sign), a letter that every font of the script has; 0 for
// other characters. A font that lacks it draws the script's characters only
// when no font that has it does, so that a word is not drawn in two styles.
char32_t scriptSample(char32_t character);

// The byte offset just after the cluster that starts at byte `start`; a
// cluster holds at most 30 characters after its first.
std::size_t clusterEnd(const std::string& text, std::size_t start);

// The byte offset just after each cluster of a valid UTF-8 text, in order.
std::vector<std::size_t> clusterEnds(const std::string& text);

}  // namespace vntl
