#pragma once

// A typeface that draws each character with the first of its faces that has
// it: the editor's own font first, which sets the metrics, then the system's
// fonts for the scripts it lacks (Greek, Hebrew, CJK...). Runs of characters
// of one face keep that face's kerning.
//
// The framework's own fallback (Font::setFallbackFontName) never reaches a
// face made from font data on Linux: FreeType gives such a face its
// "missing" glyph for every character it lacks, so the face never asks.
// Here a face has a character when it gives it another glyph than that one.

#include <juce_graphics/juce_graphics.h>

#include <unordered_map>
#include <vector>

class FallbackTypeface : public juce::Typeface {
public:
    // The faces in order of preference; the first must not be null.
    explicit FallbackTypeface(std::vector<juce::Typeface::Ptr> faces);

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
        juce::Typeface::Ptr typeface;
        juce::Path missingOutline;  // the glyph it gives a character it lacks
        float missingWidth = 0.0f;
    };

    bool has(Face& face, juce::juce_wchar character);
    // Calls `run(face index, stretch)` for each stretch of the text that one
    // face draws (or that is drawn as nothing).
    template <typename Run>
    void forEachRun(const juce::String& text, Run&& run);

    std::vector<Face> faces;
    size_t boxFace = 0;                                   // the first whose missing glyph shows, else the first
    std::unordered_map<juce::juce_wchar, size_t> chosen;  // guarded by `lock`
    juce::CriticalSection lock;
};
