#include "plugin/StateText.h"

#include "text/TextDecoding.h"

#include <cstdint>
#include <cstring>
#include <initializer_list>

namespace stateText {
namespace {

constexpr std::uint32_t wrapperMagic = 0x21324356;  // "VC2!" read little-endian, as JUCE reads it
constexpr int headerBytes = 8;                      // the magic number and the text's length

std::uint32_t littleEndian(const unsigned char* p) {
    return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
           static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}

// A reader over the text that refuses at the first thing it cannot place.
class Reader {
public:
    Reader(const unsigned char* begin, const unsigned char* end) : p(begin), end(end) {}

    bool document() {
        skipSpace();
        if (startsWith("<?xml") && !declaration()) return false;
        skipSpace();
        if (!element()) return false;
        skipSpace();
        return p == end;
    }

private:
    bool startsWith(const char* text) const {
        const auto length = std::strlen(text);
        return static_cast<size_t>(end - p) >= length && std::memcmp(p, text, length) == 0;
    }

    static bool isSpace(unsigned char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

    // The characters JUCE's reader takes into a name that are also ASCII;
    // a name running on into other characters is refused where it stops.
    static bool isNameChar(unsigned char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-' ||
               c == ':' || c == '.';
    }

    void skipSpace() {
        while (p < end && isSpace(*p)) ++p;
    }

    bool name() {
        const auto* start = p;
        while (p < end && isNameChar(*p)) ++p;
        return p > start;
    }

    bool expect(char c) {
        if (p == end || *p != static_cast<unsigned char>(c)) return false;
        ++p;
        return true;
    }

    // "<?xml" to the first "?>", holding no tag.
    bool declaration() {
        for (p += 5; p + 1 < end; ++p) {
            if (*p == '<' || *p == '>') return false;
            if (p[0] == '?' && p[1] == '>') {
                p += 2;
                return true;
            }
        }
        return false;
    }

    // At "&": one of the entities the writer uses.
    bool entity() {
        for (const char* named : {"&amp;", "&quot;", "&apos;", "&lt;", "&gt;"}) {
            if (startsWith(named)) {
                p += std::strlen(named);
                return true;
            }
        }
        if (!startsWith("&#")) return false;
        p += 2;
        std::uint32_t code = 0;
        int digits = 0;
        for (; p < end && *p >= '0' && *p <= '9'; ++p) {
            if (++digits > 7) return false;  // U+10FFFF has seven
            code = code * 10 + (*p - '0');
        }
        return digits > 0 && expect(';') && code >= 1 && code <= 0x10FFFF && !(code >= 0xD800 && code <= 0xDFFF);
    }

    // A quoted attribute value, at its opening quote.
    bool quoted() {
        const unsigned char quote = *p++;
        while (p < end && *p != quote) {
            if (*p == '<') return false;
            if (*p == '&') {
                if (!entity()) return false;
            } else {
                ++p;
            }
        }
        return expect(static_cast<char>(quote));
    }

    // "<name" with its attributes, to ">" (true in `open`) or "/>".
    bool startTag(bool& open) {
        if (!expect('<') || !name()) return false;
        for (;;) {
            const auto* before = p;
            skipSpace();
            if (startsWith("/>")) {
                p += 2;
                open = false;
                return true;
            }
            if (expect('>')) {
                open = true;
                return true;
            }
            // An attribute: after white space, a name, "=", a quoted value.
            if (p == before || !name() || !expect('=') || p == end || (*p != '"' && *p != '\'') || !quoted())
                return false;
        }
    }

    // The root element and everything in it, without recursion.
    bool element() {
        int depth = 0;
        do {
            if (p == end) return false;  // cut short
            if (*p == '<') {
                if (p + 1 < end && p[1] == '/') {
                    if (depth == 0) return false;
                    p += 2;
                    if (!name()) return false;
                    skipSpace();
                    if (!expect('>')) return false;
                    --depth;
                } else {
                    if (depth + 1 > maxDepth) return false;
                    bool open = false;
                    if (!startTag(open)) return false;  // also "<?" and "<!", which no tag starts with
                    if (open) ++depth;
                }
            } else if (depth == 0) {
                return false;
            } else if (*p == '&') {
                if (!entity()) return false;
            } else {
                ++p;
            }
        } while (depth > 0);
        return true;
    }

    const unsigned char* p;
    const unsigned char* const end;
};

}  // namespace

bool inOurForm(const void* data, int sizeInBytes) {
    // What AudioProcessor::getXmlFromBinary hands its XML reader, and nothing more.
    if (data == nullptr || sizeInBytes <= headerBytes) return true;
    const auto* bytes = static_cast<const unsigned char*>(data);
    if (littleEndian(bytes) != wrapperMagic) return true;
    const auto length = static_cast<std::int32_t>(littleEndian(bytes + 4));
    if (length <= 0) return true;
    const auto* text = bytes + headerBytes;
    const auto* end = text + (length < sizeInBytes - headerBytes ? length : sizeInBytes - headerBytes);
    if (const void* zero = std::memchr(text, 0, static_cast<size_t>(end - text)))
        end = static_cast<const unsigned char*>(zero);

    return isValidUtf8(text, static_cast<std::size_t>(end - text)) && Reader(text, end).document();
}

}  // namespace stateText
