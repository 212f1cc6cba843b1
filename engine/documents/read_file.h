#pragma once

// Reading the files a user names or keeps (a logo, a description, a
// project, the settings and language files) safely: they may be anything, of
// any size. The dossier tool, the editor and the text catalogue all read
// through it.

#include <cstddef>
#include <string>

namespace vntl {

// The whole of a regular file of at most `maxBytes`; false, with a French
// reason, for a missing or unreadable file, a folder, a device or a pipe
// (never opened for reading: a pipe would block for ever, /dev/zero never
// end) and a file larger than the limit (never read).
bool readRegularFile(const std::string& path, std::size_t maxBytes, std::string& bytes, std::string& reason);

}  // namespace vntl
