#include "engine/documents/replace_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <random>
#include <system_error>

namespace vntl {

namespace {

namespace fs = std::filesystem;

constexpr int mostLinksFollowed = 40;  // as the system's own path resolution
constexpr long usualNameMax = 255;     // bytes of one name, where the system does not say

using Problem = ReplaceFailure::Problem;

// Why a step failed, from the system's error number.
ReplaceFailure failureFor(int error, const std::string& folder) {
    switch (error) {
        case ENOENT:
            return {Problem::folderMissing, folder, error};
        case ENOTDIR:
            return {Problem::pathThroughFile, folder, error};
        case EACCES:
        case EPERM:
            return {Problem::folderNotWritable, folder, error};
        case EROFS:
            return {Problem::folderReadOnly, folder, error};
        case ENOSPC:
        case EDQUOT:
            return {Problem::diskFull, {}, error};
        case EFBIG:
            return {Problem::tooLarge, {}, error};
        case ENAMETOOLONG:
            return {Problem::nameTooLong, {}, error};
        case ELOOP:
            return {Problem::tooManyLinks, {}, error};
        default:
            return {Problem::other, {}, error};
    }
}

// The file a path names once its symbolic links are followed; a dangling
// link names the file it would create.
bool followLinks(std::string& path, ReplaceFailure& failure) {
    for (int followed = 0; followed < mostLinksFollowed; ++followed) {
        struct stat status {};
        if (lstat(path.c_str(), &status) != 0 || !S_ISLNK(status.st_mode)) return true;
        std::error_code error;
        const fs::path target = fs::read_symlink(path, error);
        if (error) {
            failure = failureFor(error.value(), fs::path(path).parent_path().string());
            return false;
        }
        path = target.is_absolute() ? target.string() : (fs::path(path).parent_path() / target).string();
    }
    failure = failureFor(ELOOP, {});
    return false;
}

// A file whose permissions let no one write it was made so on purpose: the
// administrator, whom the system lets write anything, is refused it too.
// Any other is write-protected for a user the system would not let write it
// (its owner without the write bit, another user without the group's or
// others', an access list), or replace it: in a folder with the sticky bit
// (/tmp), only the file's owner and the folder's may, and the refused
// rename would have blamed the folder, which anyone may write in.
bool writeProtected(const std::string& path, const struct stat& status) {
    if ((status.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0) return true;
    if (faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) != 0 && (errno == EACCES || errno == EPERM)) return true;
    const fs::path file(path);
    struct stat folder {};
    const uid_t user = geteuid();
    return user != 0 && stat((file.has_parent_path() ? file.parent_path() : fs::path(".")).c_str(), &folder) == 0 &&
           (folder.st_mode & S_ISVTX) != 0 && status.st_uid != user && folder.st_uid != user;
}

bool writeAll(int file, const std::string& bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = write(file, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            if (n == 0) errno = ENOSPC;
            return false;
        }
        done += static_cast<std::size_t>(n);
    }
    return true;
}

// The start of a name, cut between whole UTF-8 characters to at most `most` bytes.
std::string nameStart(const std::string& name, std::size_t most) {
    if (name.size() <= most) return name;
    std::size_t end = most;
    while (end > 0 && (static_cast<unsigned char>(name[end]) & 0xC0) == 0x80) --end;
    return name.substr(0, end);
}

// A new hidden file of our own beside the target, readable as a file created
// there normally would be (the user's umask applies), its name within the
// folder's limit however long the target's; -1 with errno set when none can be made.
int createBeside(const fs::path& folder, const std::string& name, std::string& temporary) {
    long nameMax = pathconf(folder.c_str(), _PC_NAME_MAX);
    if (nameMax <= 0) nameMax = usualNameMax;
    constexpr std::size_t added = 1 + 4 + 6;  // ".", ".tmp" and six digits
    const std::string start = nameStart(name, static_cast<std::size_t>(nameMax) - added);
    std::random_device entropy;
    for (int attempt = 0; attempt < 16; ++attempt) {
        char digits[8];
        std::snprintf(digits, sizeof digits, "%06u", static_cast<unsigned>(entropy() % 1000000u));
        temporary = (folder / ("." + start + ".tmp" + digits)).string();
        const int file = open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (file >= 0 || errno != EEXIST) return file;
    }
    return -1;
}

}  // namespace

bool replaceFileWith(const std::string& requested, const std::string& bytes, ReplaceFailure* failure) {
    const auto fail = [failure](ReplaceFailure why) {
        if (failure != nullptr) *failure = std::move(why);
        return false;
    };
    std::string path = requested;
    if (path.empty()) return fail({Problem::noName});
    if (ReplaceFailure why; !followLinks(path, why)) return fail(why);

    struct stat target {};
    const bool exists = stat(path.c_str(), &target) == 0;
    if (exists && S_ISDIR(target.st_mode)) return fail({Problem::isFolder});
    // A device or a pipe would be replaced by a plain file: /dev/null, for one.
    if (exists && !S_ISREG(target.st_mode)) return fail({Problem::notPlainFile});
    // The rename below needs only the folder's permission: the file's own is
    // asked here, as writing it in place would.
    if (exists && writeProtected(path, target)) return fail({Problem::fileProtected});
    const fs::path file(path);
    const std::string name = file.filename().string();
    if (name.empty() || name == "." || name == "..") return fail({Problem::noFileNamed});
    const fs::path folder = file.has_parent_path() ? file.parent_path() : fs::path(".");
    struct stat folderStatus {};
    if (stat(folder.c_str(), &folderStatus) != 0) return fail(failureFor(errno, folder.string()));
    if (!S_ISDIR(folderStatus.st_mode)) return fail({Problem::notAFolder, folder.string()});

    std::string temporary;
    const int handle = createBeside(folder, name, temporary);
    if (handle < 0) return fail(failureFor(errno, folder.string()));
    int error = 0;
    if (!writeAll(handle, bytes)) error = errno;
    if (error == 0 && exists) {
        // A file replaced keeps who may read and write it.
        if (target.st_uid != geteuid() || target.st_gid != getegid())
            (void)fchown(handle, target.st_uid, target.st_gid);  // allowed to root only, and then welcome
        if (fchmod(handle, target.st_mode & 07777) != 0) error = errno;
    }
    if (error == 0 && fsync(handle) != 0) error = errno;
    if (close(handle) != 0 && error == 0) error = errno;
    if (error == 0 && std::rename(temporary.c_str(), path.c_str()) != 0) error = errno;
    if (error == 0) return true;
    std::remove(temporary.c_str());
    return fail(failureFor(error, folder.string()));
}

ReplaceReason reasonOf(const ReplaceFailure& failure) {
    const std::string& folder = failure.place;
    switch (failure.problem) {
        case Problem::noName:
            return {"file.noName", "aucun nom de fichier", {}};
        case Problem::noFileNamed:
            return {"file.noFileNamed", "ce chemin ne nomme aucun fichier", {}};
        case Problem::isFolder:
            return {"file.isFolder", "c'est un dossier", {}};
        case Problem::fileProtected:
            return {"file.protected", "le fichier est protégé en écriture", {}};
        case Problem::notPlainFile:
            return {"file.notPlainFile", "ce n'est pas un fichier ordinaire", {}};
        case Problem::notAFolder:
            return {"file.notAFolder", "%1 n'est pas un dossier", folder};
        case Problem::folderMissing:
            return {"file.folderMissing", "le dossier %1 n'existe pas", folder};
        case Problem::pathThroughFile:
            return {"file.pathThroughFile", "le chemin du dossier %1 passe par un fichier", folder};
        case Problem::folderNotWritable:
            return {"file.folderNotWritable", "le dossier %1 n'est pas accessible en écriture", folder};
        case Problem::folderReadOnly:
            return {"file.folderReadOnly", "le dossier %1 est en lecture seule", folder};
        case Problem::diskFull:
            return {"file.diskFull", "le disque est plein", {}};
        case Problem::tooLarge:
            return {"file.tooLarge", "le fichier est trop grand pour ce disque", {}};
        case Problem::nameTooLong:
            return {"file.nameTooLong", "le nom est trop long", {}};
        case Problem::tooManyLinks:
            return {"file.tooManyLinks", "trop de liens symboliques", {}};
        case Problem::other:
            break;
    }
    return {"file.systemError", "erreur du système %1",
            std::to_string(failure.systemError) + " (" + std::strerror(failure.systemError) + ")"};
}

std::string frenchReason(const ReplaceFailure& failure) {
    const auto reason = reasonOf(failure);
    std::string text = reason.french;
    if (const auto at = text.find("%1"); at != std::string::npos) text.replace(at, 2, reason.detail);
    return text;
}

}  // namespace vntl
