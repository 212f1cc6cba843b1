#include "ui/look/FallbackTypeface.h"

#include "engine/model/text_clusters.h"

#include <cstdint>
#include <cstring>
#include <map>
#include <memory>

namespace {

// A noncharacter: no font maps it, so every face gives it its missing glyph.
constexpr juce::juce_wchar neverMapped = 0xFFFF;

float widthOf(juce::Typeface& face, juce::juce_wchar character) {
    return face.getStringWidth(juce::String::charToString(character));
}

std::uint32_t bigEndian(const unsigned char* bytes, size_t at, int count) {
    std::uint32_t value = 0;
    for (int i = 0; i < count; ++i) value = (value << 8) | bytes[at + static_cast<size_t>(i)];
    return value;
}

struct FontFile {
    juce::Typeface::Ptr typeface;
    float lineHeight = 0.0f;
};

// A font file read once for every typeface that falls back to it (the four
// faces share most of theirs); null when missing or no font.
FontFile readFontFile(const std::string& path) {
    static std::map<std::string, FontFile> files;
    static juce::CriticalSection filesLock;
    const juce::ScopedLock held(filesLock);
    if (const auto found = files.find(path); found != files.end()) return found->second;
    FontFile file;
    juce::MemoryBlock data;
    if (juce::File(juce::String::fromUTF8(path.c_str())).loadFileAsData(data)) {
        // No font without its metrics (the framework fails on empty data).
        file.lineHeight = lineHeightInEms(data.getData(), data.getSize());
        if (file.lineHeight > 0.0f)
            file.typeface = juce::Typeface::createSystemTypefaceFor(data.getData(), data.getSize());
    }
    return files.emplace(path, file).first->second;
}

}  // namespace

float lineHeightInEms(const void* data, size_t size) {
    constexpr size_t headerSize = 12;
    constexpr size_t recordSize = 16;
    constexpr size_t unitsPerEmAt = 18;  // in 'head'
    constexpr size_t ascenderAt = 4;     // in 'hhea', then the descender
    const auto* bytes = static_cast<const unsigned char*>(data);
    if (bytes == nullptr || size < headerSize) return 0.0f;
    const size_t tables = bigEndian(bytes, 4, 2);
    if (headerSize + tables * recordSize > size) return 0.0f;
    size_t head = 0, hhea = 0;
    for (size_t i = 0; i < tables; ++i) {
        const size_t record = headerSize + i * recordSize;
        const size_t offset = bigEndian(bytes, record + 8, 4);
        if (std::memcmp(bytes + record, "head", 4) == 0 && offset + unitsPerEmAt + 2 <= size) head = offset;
        if (std::memcmp(bytes + record, "hhea", 4) == 0 && offset + ascenderAt + 4 <= size) hhea = offset;
    }
    if (head == 0 || hhea == 0) return 0.0f;
    const auto unitsPerEm = static_cast<float>(bigEndian(bytes, head + unitsPerEmAt, 2));
    const auto ascender = static_cast<std::int16_t>(bigEndian(bytes, hhea + ascenderAt, 2));
    const auto descender = static_cast<std::int16_t>(bigEndian(bytes, hhea + ascenderAt + 2, 2));
    const float height = static_cast<float>(ascender - descender);
    return unitsPerEm > 0.0f && height > 0.0f ? height / unitsPerEm : 0.0f;
}

FallbackTypeface::FallbackTypeface(juce::Typeface::Ptr own, float ownLineHeight, std::vector<std::string> fallbackFiles)
    : juce::Typeface(own->getName(), own->getStyle()) {
    Face first;
    first.typeface = own;
    first.tried = true;
    first.lineHeight = ownLineHeight;
    first.missingWidth = widthOf(*own, neverMapped);
    own->getOutlineForGlyph(static_cast<int>(neverMapped), first.missingOutline);
    faces.push_back(std::move(first));
    for (auto& file : fallbackFiles) {
        Face face;
        face.file = std::move(file);
        faces.push_back(std::move(face));
    }
}

float FallbackTypeface::getAscent() const {
    return faces.front().typeface->getAscent();
}

float FallbackTypeface::getDescent() const {
    return faces.front().typeface->getDescent();
}

float FallbackTypeface::getHeightToPointsFactor() const {
    return faces.front().typeface->getHeightToPointsFactor();
}

bool FallbackTypeface::load(Face& face) {
    if (face.tried) return face.typeface != nullptr;
    face.tried = true;
    const FontFile file = readFontFile(face.file);
    if (file.typeface == nullptr) return false;
    face.typeface = file.typeface;
    face.lineHeight = file.lineHeight;
    // The framework draws a face's line height, ascender to descender, as the
    // font's height: scaled by the ratio of line heights, the ems match.
    const float own = faces.front().lineHeight;
    if (own > 0.0f) face.scale = face.lineHeight / own;
    face.missingWidth = widthOf(*face.typeface, neverMapped);
    face.typeface->getOutlineForGlyph(static_cast<int>(neverMapped), face.missingOutline);
    return true;
}

bool FallbackTypeface::has(Face& face, juce::juce_wchar character) {
    if (!load(face)) return false;
    juce::Path outline;
    if (!face.typeface->getOutlineForGlyph(static_cast<int>(character), outline)) return false;
    return !(outline == face.missingOutline && widthOf(*face.typeface, character) == face.missingWidth);
}

size_t FallbackTypeface::faceFor(juce::juce_wchar character) {
    // Spaces and controls stay with the first face: a blank glyph of its
    // own may look like its missing one.
    if (character < 0x80 || juce::CharacterFunctions::isWhitespace(character)) return 0;
    const juce::ScopedLock held(lock);
    if (const auto found = chosen.find(character); found != chosen.end()) return found->second;
    // Among the faces that have the character's script sample too, if any do
    // (a face with a stray character of a script would draw it in another style).
    const auto sample = static_cast<juce::juce_wchar>(vntl::scriptSample(static_cast<char32_t>(character)));
    auto first = [&](bool withSample) -> std::optional<size_t> {
        for (size_t i = 0; i < faces.size(); ++i)
            if (has(faces[i], character) && (!withSample || has(faces[i], sample))) return i;
        return std::nullopt;
    };
    auto found = sample != 0 ? first(true) : std::nullopt;
    if (!found) found = first(false);
    if (!found && !vntl::isDefaultIgnorable(static_cast<char32_t>(character))) {
        if (!boxFace) {
            boxFace = 0;
            for (size_t i = 0; i < faces.size(); ++i) {
                if (load(faces[i]) && !faces[i].missingOutline.isEmpty()) {
                    boxFace = i;
                    break;
                }
            }
        }
        found = boxFace;
    }
    const size_t index = found.value_or(nothing);
    chosen.emplace(character, index);
    return index;
}

template <typename Run>
void FallbackTypeface::forEachRun(const juce::String& text, Run&& run) {
    auto start = text.getCharPointer();
    size_t startFace = 0;
    for (auto p = start; !p.isEmpty();) {
        const auto here = p;
        const size_t face = faceFor(p.getAndAdvance());
        if (here == start) {
            startFace = face;
        } else if (face != startFace) {
            run(startFace, juce::String(start, here));
            start = here;
            startFace = face;
        }
    }
    if (start == text.getCharPointer())
        run(startFace, text);  // one face for all, as most texts: no copy
    else if (!start.isEmpty())
        run(startFace, juce::String(start));
}

float FallbackTypeface::getStringWidth(const juce::String& text) {
    float width = 0.0f;
    forEachRun(text, [&](size_t face, const juce::String& run) {
        if (face != nothing) width += faces[face].scale * faces[face].typeface->getStringWidth(run);
    });
    return width;
}

void FallbackTypeface::getGlyphPositions(const juce::String& text, juce::Array<int>& glyphs,
                                         juce::Array<float>& xOffsets) {
    xOffsets.add(0.0f);
    float x = 0.0f;
    forEachRun(text, [&](size_t face, const juce::String& run) {
        if (face == nothing) {
            // One glyph per character all the same, as the framework counts them.
            for (auto p = run.getCharPointer(); !p.isEmpty();) {
                glyphs.add(static_cast<int>(p.getAndAdvance()));
                xOffsets.add(x);
            }
            return;
        }
        juce::Array<int> runGlyphs;
        juce::Array<float> runOffsets;
        faces[face].typeface->getGlyphPositions(run, runGlyphs, runOffsets);
        glyphs.addArray(runGlyphs);
        const float scale = faces[face].scale;
        for (int i = 1; i < runOffsets.size(); ++i) xOffsets.add(x + scale * runOffsets[i]);
        x += scale * runOffsets.getLast();
    });
}

// The faces made from font files number their glyphs by character, as the
// runs above gave them.
bool FallbackTypeface::getOutlineForGlyph(int glyphNumber, juce::Path& path) {
    const auto face = faceFor(static_cast<juce::juce_wchar>(glyphNumber));
    if (face == nothing) {
        path.clear();
        return true;
    }
    if (!faces[face].typeface->getOutlineForGlyph(glyphNumber, path)) return false;
    if (faces[face].scale != 1.0f) path.applyTransform(juce::AffineTransform::scale(faces[face].scale));
    return true;
}

juce::EdgeTable* FallbackTypeface::getEdgeTableForGlyph(int glyphNumber, const juce::AffineTransform& transform,
                                                        float fontHeight) {
    const auto face = faceFor(static_cast<juce::juce_wchar>(glyphNumber));
    if (face == nothing) return nullptr;
    const float scale = faces[face].scale;
    return faces[face].typeface->getEdgeTableForGlyph(
        glyphNumber, juce::AffineTransform::scale(scale).followedBy(transform), fontHeight * scale);
}
