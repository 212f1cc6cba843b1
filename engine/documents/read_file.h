#pragma once

// Reading the files a user names or keeps (a logo, a description, a
// project, the settings and language files) safely: they may be anything, of
// any size. The dossier tool, the editor and the text catalogue all read
// through it.

#include <cstddef>
#include <string>

namespace vntl {

// The largest file a user names that is read whole: a description, a
// project, a logo (a few kilobytes to a few megabytes with a drawing
// program's metadata), with room to spare.
constexpr std::size_t maxNamedFileBytes = 64 * 1024 * 1024;

// The whole of a regular file of at most `maxBytes`; false, with a French
// reason, for a missing or unreadable file, a folder, a device or a pipe
// (never opened for reading: a pipe would block for ever, /dev/zero never
// end) and a file larger than the limit (never read).
bool readRegularFile(const std::string& path, std::size_t maxBytes, std::string& bytes, std::string& reason);

// Strict UTF-8: no stray continuation byte, no overlong form, no surrogate,
// nothing past U+10FFFF, no sequence cut by the end. Any thread; allocates
// nothing.
bool isValidUtf8(const unsigned char* bytes, std::size_t size);

// The UTF-8 sequence at byte i as Unicode reads it: a well-formed character
// (`wellFormed` set), else the longest start of one before it breaks off, or
// a lone byte, for which one U+FFFD stands. Its length, 1 at least.
std::size_t utf8SequenceAt(const unsigned char* bytes, std::size_t size, std::size_t i, bool& wellFormed);

// The bytes before the first zero byte, as UTF-8: themselves when they are
// valid UTF-8; UTF-8 with U+FFFD for each stray piece when they are UTF-8
// but for a few stray bytes (no more stray pieces than characters of two
// bytes or more); else read as Windows-1252, a text that is not UTF-8 at all.
std::string utf8OrWindows1252(const char* data, std::size_t size);

// The text of a file's bytes, in UTF-8, however it was saved: UTF-16 in
// either byte order after a byte-order mark; else, a UTF-8 byte-order mark
// skipped, as utf8OrWindows1252 reads them (an editor of Windows saves
// "café" in Windows-1252). Stops at a zero byte or unit; a lone surrogate
// becomes U+FFFD. The plug-in's window and the dossier tool read projects
// through it, and so alike.
std::string decodedFileText(const char* data, std::size_t size);

}  // namespace vntl
