#include "ui/look/FallbackTypeface.h"

#include "engine/model/text_clusters.h"

#include <algorithm>
#include <memory>
#include <optional>

namespace {

// A noncharacter: no font maps it, so every face gives it its missing glyph.
constexpr juce::juce_wchar neverMapped = 0xFFFF;

float widthOf(juce::Typeface& face, juce::juce_wchar character) {
    return face.getStringWidth(juce::String::charToString(character));
}

}  // namespace

FallbackTypeface::FallbackTypeface(std::vector<juce::Typeface::Ptr> typefaces)
    : juce::Typeface(typefaces.front()->getName(), typefaces.front()->getStyle()) {
    for (auto& typeface : typefaces) {
        if (typeface == nullptr) continue;
        Face face{typeface, {}, widthOf(*typeface, neverMapped)};
        typeface->getOutlineForGlyph(static_cast<int>(neverMapped), face.missingOutline);
        faces.push_back(std::move(face));
    }
    const auto box =
        std::find_if(faces.begin(), faces.end(), [](const Face& face) { return !face.missingOutline.isEmpty(); });
    boxFace = box != faces.end() ? static_cast<size_t>(box - faces.begin()) : 0;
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

bool FallbackTypeface::has(Face& face, juce::juce_wchar character) {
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
    const bool showsNothing = vntl::isDefaultIgnorable(static_cast<char32_t>(character));
    const size_t index = found.value_or(showsNothing ? nothing : boxFace);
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
        if (face != nothing) width += faces[face].typeface->getStringWidth(run);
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
        for (int i = 1; i < runOffsets.size(); ++i) xOffsets.add(x + runOffsets[i]);
        x += runOffsets.getLast();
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
    return faces[face].typeface->getOutlineForGlyph(glyphNumber, path);
}

juce::EdgeTable* FallbackTypeface::getEdgeTableForGlyph(int glyphNumber, const juce::AffineTransform& transform,
                                                        float fontHeight) {
    const auto face = faceFor(static_cast<juce::juce_wchar>(glyphNumber));
    if (face == nothing) return nullptr;
    return faces[face].typeface->getEdgeTableForGlyph(glyphNumber, transform, fontHeight);
}
