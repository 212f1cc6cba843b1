#include "plugin/StateText.h"

#include "engine/documents/read_file.h"
#include "engine/model/text_clusters.h"

#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

namespace stateText {
namespace {

constexpr std::uint32_t wrapperMagic = 0x21324356;  // "VC2!" read little-endian, as JUCE reads it
constexpr int headerBytes = 8;                      // the magic number and the text's length

std::uint32_t littleEndian(const unsigned char* p) {
    return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
           static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}

// The text of a state in the framework's wrapper, to its first zero byte:
// what AudioProcessor::getXmlFromBinary hands its XML reader, and nothing
// more. False for bytes that are no such state.
bool textOf(const void* data, int sizeInBytes, const unsigned char*& text, const unsigned char*& end) {
    if (data == nullptr || sizeInBytes <= headerBytes) return false;
    const auto* bytes = static_cast<const unsigned char*>(data);
    if (littleEndian(bytes) != wrapperMagic) return false;
    const auto length = static_cast<std::int32_t>(littleEndian(bytes + 4));
    if (length <= 0) return false;
    text = bytes + headerBytes;
    end = text + (length < sizeInBytes - headerBytes ? length : sizeInBytes - headerBytes);
    if (const void* zero = std::memchr(text, 0, static_cast<size_t>(end - text)))
        end = static_cast<const unsigned char*>(zero);
    return true;
}

juce::String::CharPointerType chars(const unsigned char* p) {
    return juce::String::CharPointerType(reinterpret_cast<const char*>(p));
}

// The elements, made as the reader meets them. An element's children wait
// until it closes and are then put in front of one another from the last:
// XmlElement appends a child only after a walk past those before it.
class Builder {
public:
    void startElement(const unsigned char* name, const unsigned char* nameEnd) {
        open.push_back({std::make_unique<juce::XmlElement>(chars(name), chars(nameEnd)), {}});
    }

    // An attribute of the element last started, its value in `value`.
    void attribute(const unsigned char* name, const unsigned char* nameEnd) {
        open.back().element->setAttribute(juce::Identifier(chars(name), chars(nameEnd)),
                                          juce::String::fromUTF8(value.data(), static_cast<int>(value.size())));
    }

    void endElement() {
        auto done = std::move(open.back());
        open.pop_back();
        for (auto child = done.children.rbegin(); child != done.children.rend(); ++child)
            done.element->prependChildElement(child->release());
        if (open.empty())
            root = std::move(done.element);
        else
            open.back().children.push_back(std::move(done.element));
    }

    std::string value;  // the attribute value being read, its entities decoded
    std::unique_ptr<juce::XmlElement> root;

private:
    struct Open {
        std::unique_ptr<juce::XmlElement> element;
        std::vector<std::unique_ptr<juce::XmlElement>> children;
    };
    std::vector<Open> open;
};

// A reader over the text that refuses at the first thing it cannot place and
// builds what it reads into `build` when there is one.
class Reader {
public:
    Reader(const unsigned char* begin, const unsigned char* end, Builder* build) : p(begin), end(end), build(build) {}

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

    // The bytes from..to of an attribute value, as they are.
    void keep(const unsigned char* from, const unsigned char* to) {
        if (build != nullptr) build->value.append(reinterpret_cast<const char*>(from), static_cast<size_t>(to - from));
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

    // At "&": one of the entities the writer uses, and the character it stands for.
    bool entity(std::uint32_t& code) {
        static constexpr std::pair<const char*, char> named[] = {
            {"&amp;", '&'}, {"&quot;", '"'}, {"&apos;", '\''}, {"&lt;", '<'}, {"&gt;", '>'}};
        for (const auto& [text, character] : named) {
            if (startsWith(text)) {
                p += std::strlen(text);
                code = static_cast<unsigned char>(character);
                return true;
            }
        }
        if (!startsWith("&#")) return false;
        p += 2;
        code = 0;
        int digits = 0;
        for (; p < end && *p >= '0' && *p <= '9'; ++p) {
            if (++digits > 7) return false;  // U+10FFFF has seven
            code = code * 10 + (*p - '0');
        }
        return digits > 0 && expect(';') && code >= 1 && code <= 0x10FFFF && !(code >= 0xD800 && code <= 0xDFFF);
    }

    // A quoted attribute value, at its opening quote; decoded into the builder's value.
    bool quoted() {
        const unsigned char quote = *p++;
        if (build != nullptr) build->value.clear();
        const auto* run = p;
        while (p < end && *p != quote) {
            if (*p == '<') return false;
            if (*p == '&') {
                keep(run, p);
                std::uint32_t code = 0;
                if (!entity(code)) return false;
                if (build != nullptr) vntl::appendUtf8(build->value, static_cast<char32_t>(code));
                run = p;
            } else {
                ++p;
            }
        }
        keep(run, p);
        return expect(static_cast<char>(quote));
    }

    // "<name" with its attributes, to ">" (true in `open`) or "/>".
    bool startTag(bool& open) {
        if (!expect('<')) return false;
        const auto* tagName = p;
        if (!name() || ++elements > maxElements) return false;
        if (build != nullptr) build->startElement(tagName, p);
        // The names of the attributes so far, as (start, end).
        std::pair<const unsigned char*, const unsigned char*> names[maxAttributes];
        int attributes = 0;
        for (;;) {
            const auto* before = p;
            skipSpace();
            if (startsWith("/>")) {
                p += 2;
                open = false;
                if (build != nullptr) build->endElement();
                return true;
            }
            if (expect('>')) {
                open = true;
                return true;
            }
            // An attribute: after white space, a name, "=", a quoted value.
            const auto* attributeName = p;
            if (p == before || !name() || attributes == maxAttributes) return false;
            const auto length = static_cast<size_t>(p - attributeName);
            for (int i = 0; i < attributes; ++i)
                if (static_cast<size_t>(names[i].second - names[i].first) == length &&
                    std::memcmp(names[i].first, attributeName, length) == 0)
                    return false;
            names[attributes++] = {attributeName, p};
            if (!expect('=') || p == end || (*p != '"' && *p != '\'') || !quoted()) return false;
            if (build != nullptr) build->attribute(attributeName, names[attributes - 1].second);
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
                    if (build != nullptr) build->endElement();
                } else {
                    if (depth + 1 > maxDepth) return false;
                    bool open = false;
                    if (!startTag(open)) return false;  // also "<?" and "<!", which no tag starts with
                    if (open) ++depth;
                }
            } else if (depth == 0) {
                return false;
            } else if (*p == '&') {
                std::uint32_t code = 0;  // text between elements is checked, not kept
                if (!entity(code)) return false;
            } else {
                ++p;
            }
        } while (depth > 0);
        return true;
    }

    const unsigned char* p;
    const unsigned char* const end;
    Builder* const build;
    int elements = 0;
};

}  // namespace

bool inOurForm(const void* data, int sizeInBytes) {
    const unsigned char* text = nullptr;
    const unsigned char* end = nullptr;
    if (!textOf(data, sizeInBytes, text, end)) return true;
    return vntl::isValidUtf8(text, static_cast<std::size_t>(end - text)) && Reader(text, end, nullptr).document();
}

std::unique_ptr<juce::XmlElement> read(const void* data, int sizeInBytes) {
    const unsigned char* text = nullptr;
    const unsigned char* end = nullptr;
    if (!textOf(data, sizeInBytes, text, end) || !vntl::isValidUtf8(text, static_cast<std::size_t>(end - text)))
        return {};
    Builder builder;
    if (!Reader(text, end, &builder).document()) return {};
    return std::move(builder.root);
}

}  // namespace stateText
