#pragma once

// A typeface that draws each character with the first of its faces that has
// it: the editor's own font first, which sets the metrics, then font files
// of the system for the scripts it lacks (Greek, Hebrew, CJK...), each read
// the first time a character needs it. Runs of characters of one face keep
// that face's kerning, and every face is drawn at the own face's em size:
// the framework scales each face to its own line height, which would draw
// Devanagari a third larger than the Latin letters around it.
//
// The framework's own fallback (Font::setFallbackFontName) never reaches a
// face made from font data on Linux: FreeType gives such a face its
// "missing" glyph for every character it lacks, so the face never asks.
// Here a face has a character when it gives it another glyph than that one.

#include <juce_graphics/juce_graphics.h>

#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

class FallbackTypeface : public juce::Typeface {
public:
    // `own` must not be null; `ownLineHeight` is its lineHeightInEms. The
    // fallback files in order of preference; one missing or no font is
    // passed over.
    FallbackTypeface(juce::Typeface::Ptr own, float ownLineHeight, std::vector<std::string> fallbackFiles);

    float getAscent() const override;
    float getDescent() const override;
    float getHeightToPointsFactor() const override;
    float getStringWidth(const juce::String& text) override;
    void getGlyphPositions(const juce::String& text, juce::Array<int>& glyphs, juce::Array<float>& xOffsets) override;
    bool getOutlineForGlyph(int glyphNumber, juce::Path& path) override;
    juce::EdgeTable* getEdgeTableForGlyph(int glyphNumber, const juce::AffineTransform& transform,
                                          float fontHeight) override;

    // The index of the face that draws the character: the first that has
    // it (among those that have its script's sample too, if any do: see
    // vntl::scriptSample). One that none has is drawn as a box, with the
    // first face whose missing glyph shows one (Jost's shows nothing), unless
    // it shows nothing of its own (a joiner, a selector): then `nothing`.
    size_t faceFor(juce::juce_wchar character);
    static constexpr size_t nothing = static_cast<size_t>(-1);  // drawn as nothing, taking no room

private:
    struct Face {
        std::string file;              // empty for the own face
        juce::Typeface::Ptr typeface;  // null until read
        bool tried = false;
        float lineHeight = 0.0f;    // ascender to descender, in ems; 0 when unknown
        float scale = 1.0f;         // of its glyphs, so that its em is the own face's
        juce::Path missingOutline;  // the glyph it gives a character it lacks
        float missingWidth = 0.0f;
    };

    bool load(Face& face);  // under `lock`
    bool has(Face& face, juce::juce_wchar character);
    // Calls `run(face index, stretch)` for each stretch of the text that one
    // face draws (or that is drawn as nothing).
    template <typename Run>
    void forEachRun(const juce::String& text, Run&& run);

    // Not resized after construction: a face read under the lock is used
    // outside it by the thread that asked for it.
    std::vector<Face> faces;
    std::optional<size_t> boxFace;                        // the first whose missing glyph shows; guarded by `lock`
    std::unordered_map<juce::juce_wchar, size_t> chosen;  // guarded by `lock`
    juce::CriticalSection lock;
};

// The height from ascender to descender of a TrueType or OpenType font, in
// ems, as FreeType reads it (the 'hhea' table over the 'head' table's units);
// 0 when the data holds no such tables.
float lineHeightInEms(const void* data, size_t size);
