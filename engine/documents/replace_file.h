#pragma once

// Writing a finished document (a project, the settings, the dossier) over a
// file the user chose, so that a failure never leaves a partial file or
// destroys the one that was there.

#include <string>

namespace vntl {

// Why a replace failed. `place` is the folder the reason names (for the
// folder problems), `systemError` the system's error number (for `other`).
struct ReplaceFailure {
    enum class Problem {
        noName,             // the path is empty
        noFileNamed,        // the path ends in a folder ("…/", ".", "..")
        isFolder,           // the path names a folder
        fileProtected,      // the file is write-protected (no right to write it, or no write permission at all)
        notPlainFile,       // a device or a pipe, which a plain file would replace
        notAFolder,         // the folder is a file
        folderMissing,      // the folder does not exist
        pathThroughFile,    // a file stands on the folder's path
        folderNotWritable,  // no right to write in the folder
        folderReadOnly,     // a file system mounted read-only
        diskFull,           // no room left (or the user's quota reached)
        tooLarge,           // larger than the file system or the process may write
        nameTooLong,
        tooManyLinks,
        other,
    };
    Problem problem = Problem::other;
    std::string place{};
    int systemError = 0;
};

// Writes the bytes to a new hidden temporary file beside `path` and, once
// they are all written and flushed to disk, renames it over `path`. A
// symbolic link is followed, and the file it names is written; a file that
// is replaced keeps its permissions (and its owner, where the system allows).
// The temporary name stays within the file system's limit however long the
// target's. A file the user may not write (or that no one may, its
// permissions holding no write bit, even for the administrator) is
// write-protected and not replaced, although its folder would let it be.
// False, with any existing file untouched and no temporary file left, when
// any step fails; `failure` then says why. The folder must exist.
bool replaceFileWith(const std::string& path, const std::string& bytes, ReplaceFailure* failure = nullptr);

// A failure as words: the key of its text in the interface's catalogue
// ("file.diskFull" …), its French text, and what stands for "%1" in both (the
// folder concerned, or the system's error number and message).
struct ReplaceReason {
    const char* key;
    const char* french;
    std::string detail;
};
ReplaceReason reasonOf(const ReplaceFailure& failure);

// The reason in French, as the dossier tool and the processor's messages
// give it: "le dossier /x n'existe pas", "le disque est plein" …
std::string frenchReason(const ReplaceFailure& failure);

}  // namespace vntl
