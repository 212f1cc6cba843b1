#pragma once

// Writing a finished document over a file the user chose, so that a failure
// never leaves a partial file or destroys the one that was there.

#include <string>

namespace vntl {

// Writes the bytes to a new temporary file beside `path` and, once they are
// all written and flushed to disk, renames it over `path`. False, with any
// existing file untouched and no temporary file left, when any step fails.
bool replaceFileWith(const std::string& path, const std::string& bytes);

}  // namespace vntl
