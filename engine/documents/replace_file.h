#pragma once

// Writing a finished document over a file the user chose, so that a failure
// never leaves a partial file or destroys the one that was there.

#include <string>

namespace vntl {

// Writes the bytes to a new hidden temporary file beside `path` and, once
// they are all written and flushed to disk, renames it over `path`. A
// symbolic link is followed, and the file it names is written; a file that
// is replaced keeps its permissions (and its owner, where the system allows).
// False, with any existing file untouched and no temporary file left, when
// any step fails; `reason` then says why in French (the folder is missing or
// not writable, the name is a folder, the disk is full …).
bool replaceFileWith(const std::string& path, const std::string& bytes, std::string* reason = nullptr);

}  // namespace vntl
