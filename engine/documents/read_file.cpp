#include "engine/documents/read_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace vntl {

namespace {

std::string sizeText(std::size_t bytes) {
    constexpr std::size_t kibi = 1024;
    return bytes >= kibi * kibi ? std::to_string(bytes / (kibi * kibi)) + " Mio"
                                : std::to_string(bytes / kibi) + " kio";
}

}  // namespace

bool readRegularFile(const std::string& path, std::size_t maxBytes, std::string& bytes, std::string& reason) {
    // Opened without waiting, so that a pipe put there answers at once; what
    // was opened is then what is looked at.
    const int file = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (file < 0) {
        reason = errno == ENOENT ? "fichier introuvable" : "fichier impossible à ouvrir";
        return false;
    }
    struct stat status {};
    bool ok = false;
    if (fstat(file, &status) != 0) {
        reason = "fichier impossible à ouvrir";
    } else if (S_ISDIR(status.st_mode)) {
        reason = "c'est un dossier";
    } else if (!S_ISREG(status.st_mode)) {
        reason = "ce n'est pas un fichier ordinaire";
    } else if (static_cast<std::size_t>(status.st_size) > maxBytes) {
        reason = "fichier de plus de " + sizeText(maxBytes);
    } else {
        // Read to its end, so that a file that grew since is still caught.
        std::string read;
        read.reserve(static_cast<std::size_t>(status.st_size));
        char chunk[65536];
        ok = true;
        for (;;) {
            const ssize_t n = ::read(file, chunk, sizeof chunk);
            if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
            if (n < 0) {
                reason = "fichier illisible";
                ok = false;
                break;
            }
            if (n == 0) break;
            read.append(chunk, static_cast<std::size_t>(n));
            if (read.size() > maxBytes) {
                reason = "fichier de plus de " + sizeText(maxBytes);
                ok = false;
                break;
            }
        }
        if (ok) bytes = std::move(read);
    }
    close(file);
    return ok;
}

}  // namespace vntl
