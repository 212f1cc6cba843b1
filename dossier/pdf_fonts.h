#pragma once

// What the page writer needs around libharu 2.3.0's TrueType loading: a
// structural check before the library parses a font (it accepts truncated
// files and then silently leaves the font out of the document), a private
// file for fonts held in memory (it loads fonts from files only), and a
// correct Unicode map for text extraction, and every part of a composite
// glyph embedded.

#include <hpdf.h>

#include <string>

namespace vntl {

// A TrueType font with glyph outlines whose table directory and tables lie
// inside the data. CFF-flavoured OpenType fonts are refused.
bool isTrueTypeFont(const std::string& bytes);

// The same check on a file, reading its table directory only: a fallback
// font of several megabytes is looked into without being read twice.
bool isTrueTypeFontFile(const std::string& path);

// Writes the bytes to a new file readable by this user only in the system's
// temporary folder and gives its path; false, with nothing left behind, when it cannot.
bool writeTemporaryFontFile(const std::string& bytes, std::string& path);

// Replaces the ToUnicode map libharu gives a UTF-8 font (its encoder's CID
// map, which readers reject) by the identity map of the codes it writes,
// which are the characters' own UCS-2 values.
void repairUnicodeMap(HPDF_Font font);

// Marks for embedding the components of every composite glyph marked, at
// any depth. libharu 2.3.0 reads component numbers as signed 16-bit values
// and so misses those past 32767 (most of a CJK font's), and never looks
// into a component that is composite itself: such characters would be
// embedded without some of their strokes. Called before the document is saved.
void markCompositeComponents(HPDF_FontDef definition);

}  // namespace vntl
