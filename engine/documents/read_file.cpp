#include "engine/documents/read_file.h"

#include "engine/model/text_clusters.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>

namespace vntl {

namespace {

std::string sizeText(std::size_t bytes) {
    constexpr std::size_t kibi = 1024;
    return bytes >= kibi * kibi ? std::to_string(bytes / (kibi * kibi)) + " Mio"
                                : std::to_string(bytes / kibi) + " kio";
}

constexpr char32_t replacementCharacter = 0xfffd;

// Why a file could not be opened, in the words the checked replace uses for
// the same causes: a user who named a link that loops, or a file they may
// not read, is told so.
std::string openFailure(int error) {
    switch (error) {
        case ENOENT:
            return "fichier introuvable";
        case EACCES:
        case EPERM:
            return "lecture non autorisée";
        case ELOOP:
            return "trop de liens symboliques";
        case ENOTDIR:
            return "le chemin passe par un fichier";
        case ENAMETOOLONG:
            return "le nom est trop long";
        default:
            return "fichier impossible à ouvrir";
    }
}

// Windows-1252 differs from Latin-1 only in 0x80..0x9f; its five unassigned
// bytes keep their own value.
char32_t windows1252(unsigned char b) {
    static constexpr char32_t high[32] = {0x20ac, 0x0081, 0x201a, 0x0192, 0x201e, 0x2026, 0x2020, 0x2021,
                                          0x02c6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008d, 0x017d, 0x008f,
                                          0x0090, 0x2018, 0x2019, 0x201c, 0x201d, 0x2022, 0x2013, 0x2014,
                                          0x02dc, 0x2122, 0x0161, 0x203a, 0x0153, 0x009d, 0x017e, 0x0178};
    return (b >= 0x80 && b <= 0x9f) ? high[b - 0x80] : static_cast<char32_t>(b);
}

std::string fromUtf16(const unsigned char* p, std::size_t n, bool bigEndian) {
    std::string text;
    text.reserve(n);
    const auto unitAt = [&](std::size_t i) {
        return bigEndian ? static_cast<std::uint32_t>((p[i] << 8) | p[i + 1])
                         : static_cast<std::uint32_t>((p[i + 1] << 8) | p[i]);
    };
    for (std::size_t i = 0; i + 1 < n; i += 2) {
        const std::uint32_t unit = unitAt(i);
        if (unit == 0) break;
        if (unit >= 0xd800 && unit <= 0xdbff && i + 3 < n) {
            const std::uint32_t low = unitAt(i + 2);
            if (low >= 0xdc00 && low <= 0xdfff) {
                appendUtf8(text, static_cast<char32_t>(0x10000 + ((unit - 0xd800) << 10) + (low - 0xdc00)));
                i += 2;
                continue;
            }
        }
        const bool surrogate = unit >= 0xd800 && unit <= 0xdfff;
        appendUtf8(text, surrogate ? replacementCharacter : static_cast<char32_t>(unit));
    }
    return text;
}

}  // namespace

bool readRegularFile(const std::string& path, std::size_t maxBytes, std::string& bytes, std::string& reason) {
    // Opened without waiting, so that a pipe put there answers at once; what
    // was opened is then what is looked at.
    const int file = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (file < 0) {
        reason = openFailure(errno);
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
    } else if (const int flags = fcntl(file, F_GETFL); flags < 0 || fcntl(file, F_SETFL, flags & ~O_NONBLOCK) != 0) {
        // A regular file is read waiting for it: a file system that answers
        // "try again" to a non-blocking read would keep the reading spinning.
        reason = "fichier illisible";
    } else {
        // Read to its end, so that a file that grew since is still caught.
        std::string read;
        read.reserve(static_cast<std::size_t>(status.st_size));
        char chunk[65536];
        ok = true;
        for (;;) {
            const ssize_t n = ::read(file, chunk, sizeof chunk);
            if (n < 0 && errno == EINTR) continue;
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

std::size_t utf8SequenceAt(const unsigned char* p, std::size_t n, std::size_t i, bool& wellFormed) {
    const unsigned lead = p[i];
    wellFormed = lead < 0x80;
    std::size_t length = 0;
    unsigned low = 0x80, high = 0xBF;  // of the second byte, which rules out overlong forms and surrogates
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        if (lead == 0xE0) low = 0xA0;
        if (lead == 0xED) high = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        if (lead == 0xF0) low = 0x90;
        if (lead == 0xF4) high = 0x8F;
    } else {
        return 1;
    }
    std::size_t k = 1;
    for (; k < length && i + k < n; ++k) {
        const unsigned b = p[i + k];
        if (b < (k == 1 ? low : 0x80u) || b > (k == 1 ? high : 0xBFu)) break;
    }
    wellFormed = k == length;
    return k;
}

bool isValidUtf8(const unsigned char* p, std::size_t n) {
    bool wellFormed = true;
    for (std::size_t i = 0; i < n && wellFormed;) i += utf8SequenceAt(p, n, i, wellFormed);
    return wellFormed;
}

std::string utf8OrWindows1252(const char* data, std::size_t size) {
    if (data == nullptr) return {};
    if (const void* zero = std::memchr(data, 0, size))
        size = static_cast<std::size_t>(static_cast<const char*>(zero) - data);
    const auto* bytes = reinterpret_cast<const unsigned char*>(data);
    std::size_t characters = 0;  // of two bytes or more
    std::size_t strays = 0;
    bool wellFormed = true;
    for (std::size_t i = 0; i < size;) {
        const std::size_t length = utf8SequenceAt(bytes, size, i, wellFormed);
        characters += wellFormed && length > 1;
        strays += !wellFormed;
        i += length;
    }
    if (strays == 0) return std::string(data, size);
    std::string text;
    text.reserve(size * 2);
    // Mostly UTF-8 (a byte or two lost in a copy): its characters kept, each
    // stray piece marked. With more strays than characters it is another
    // encoding, the one a Windows editor saves in, whose accented letters
    // stand alone and only rarely make a pair that reads as UTF-8.
    if (characters >= strays && characters > 0) {
        for (std::size_t i = 0; i < size;) {
            const std::size_t length = utf8SequenceAt(bytes, size, i, wellFormed);
            if (wellFormed)
                text.append(data + i, length);
            else
                appendUtf8(text, replacementCharacter);
            i += length;
        }
        return text;
    }
    for (std::size_t i = 0; i < size; ++i) appendUtf8(text, windows1252(bytes[i]));
    return text;
}

std::string decodedFileText(const char* data, std::size_t size) {
    if (data == nullptr || size == 0) return {};
    const auto* bytes = reinterpret_cast<const unsigned char*>(data);
    if (size >= 2 && bytes[0] == 0xfe && bytes[1] == 0xff) return fromUtf16(bytes + 2, size - 2, true);
    if (size >= 2 && bytes[0] == 0xff && bytes[1] == 0xfe) return fromUtf16(bytes + 2, size - 2, false);
    if (size >= 3 && bytes[0] == 0xef && bytes[1] == 0xbb && bytes[2] == 0xbf)
        return utf8OrWindows1252(data + 3, size - 3);
    return utf8OrWindows1252(data, size);
}

}  // namespace vntl
