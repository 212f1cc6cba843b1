#include "text/TextDecoding.h"

#include <cstring>
#include <vector>

namespace {

constexpr juce::juce_wchar replacementChar = 0xfffd;

// Windows-1252 differs from Latin-1 only in 0x80..0x9f; its five unassigned
// bytes keep their own value.
juce::juce_wchar windows1252(unsigned char b) {
    static constexpr juce::juce_wchar high[32] = {0x20ac, 0x0081, 0x201a, 0x0192, 0x201e, 0x2026, 0x2020, 0x2021,
                                                  0x02c6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008d, 0x017d, 0x008f,
                                                  0x0090, 0x2018, 0x2019, 0x201c, 0x201d, 0x2022, 0x2013, 0x2014,
                                                  0x02dc, 0x2122, 0x0161, 0x203a, 0x0153, 0x009d, 0x017e, 0x0178};
    return (b >= 0x80 && b <= 0x9f) ? high[b - 0x80] : static_cast<juce::juce_wchar>(b);
}

juce::String fromCodePoints(const std::vector<juce::juce_wchar>& chars) {
    if (chars.empty()) return {};
    return juce::String(juce::CharPointer_UTF32(chars.data()), juce::CharPointer_UTF32(chars.data() + chars.size()));
}

juce::String fromUtf16(const unsigned char* p, std::size_t n, bool bigEndian) {
    std::vector<juce::juce_wchar> chars;
    chars.reserve(n / 2);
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
                chars.push_back(static_cast<juce::juce_wchar>(0x10000 + ((unit - 0xd800) << 10) + (low - 0xdc00)));
                i += 2;
                continue;
            }
        }
        const bool surrogate = unit >= 0xd800 && unit <= 0xdfff;
        chars.push_back(surrogate ? replacementChar : static_cast<juce::juce_wchar>(unit));
    }
    return fromCodePoints(chars);
}

}  // namespace

bool isValidUtf8(const unsigned char* p, std::size_t n) {
    std::size_t i = 0;
    while (i < n) {
        const unsigned lead = p[i];
        if (lead < 0x80) {
            ++i;
            continue;
        }
        std::size_t length = 0;
        std::uint32_t cp = 0;
        if (lead >= 0xc2 && lead <= 0xdf) {
            length = 2;
            cp = lead & 0x1fu;
        } else if (lead >= 0xe0 && lead <= 0xef) {
            length = 3;
            cp = lead & 0x0fu;
        } else if (lead >= 0xf0 && lead <= 0xf4) {
            length = 4;
            cp = lead & 0x07u;
        } else {
            return false;
        }
        if (n - i < length) return false;
        for (std::size_t k = 1; k < length; ++k) {
            const unsigned b = p[i + k];
            if ((b & 0xc0u) != 0x80u) return false;
            cp = (cp << 6) | (b & 0x3fu);
        }
        if (length == 3 && (cp < 0x800 || (cp >= 0xd800 && cp <= 0xdfff))) return false;
        if (length == 4 && (cp < 0x10000 || cp > 0x10ffff)) return false;
        i += length;
    }
    return true;
}

juce::String utf8OrWindows1252(const char* data, std::size_t size) {
    if (data == nullptr) return {};
    if (const void* zero = std::memchr(data, 0, size))
        size = static_cast<std::size_t>(static_cast<const char*>(zero) - data);
    if (size == 0) return {};

    const auto* bytes = reinterpret_cast<const unsigned char*>(data);
    if (isValidUtf8(bytes, size))
        return juce::String(juce::CharPointer_UTF8(data), juce::CharPointer_UTF8(data + size));

    std::vector<juce::juce_wchar> chars;
    chars.reserve(size);
    for (std::size_t i = 0; i < size; ++i) chars.push_back(windows1252(bytes[i]));
    return fromCodePoints(chars);
}

juce::String decodeFileText(const char* data, std::size_t size) {
    if (data == nullptr || size == 0) return {};
    const auto* bytes = reinterpret_cast<const unsigned char*>(data);
    if (size >= 2 && bytes[0] == 0xfe && bytes[1] == 0xff) return fromUtf16(bytes + 2, size - 2, true);
    if (size >= 2 && bytes[0] == 0xff && bytes[1] == 0xfe) return fromUtf16(bytes + 2, size - 2, false);
    if (size >= 3 && bytes[0] == 0xef && bytes[1] == 0xbb && bytes[2] == 0xbf)
        return utf8OrWindows1252(data + 3, size - 3);
    return utf8OrWindows1252(data, size);
}
