#include "text/TextDecoding.h"

#include "engine/documents/read_file.h"

// The decoding itself is the engine's, which the dossier tool reads projects
// through without JUCE: both read a file alike.

namespace {

juce::String fromUtf8(const std::string& text) {
    return juce::String::fromUTF8(text.data(), static_cast<int>(text.size()));
}

}  // namespace

juce::String utf8OrWindows1252(const char* data, std::size_t size) {
    return fromUtf8(vntl::utf8OrWindows1252(data, size));
}

juce::String decodeFileText(const char* data, std::size_t size) {
    return fromUtf8(vntl::decodedFileText(data, size));
}
