// The page writer's texts: each character drawn with the slot's font or,
// where that font lacks it, with the first fallback font that has it; widths
// added up from the fonts' own advances, so that measuring, wrapping and
// shortening take time in proportion to the text; long texts shown in pieces
// the library accepts.

#include "dossier/dossier_text.h"
#include "dossier/pdf_fonts.h"
#include "dossier/pdf_writer.h"
#include "engine/model/text_clusters.h"

#include <hpdf_doc.h>
#include <hpdf_fontdef.h>

#include <algorithm>
#include <cmath>

namespace vntl {

namespace {

constexpr std::size_t bmpSize = 0x10000;
// What PdfFace::widths holds for a character: its advance (0 or more), or one of these.
constexpr std::int32_t unknownWidth = -1;
constexpr std::int32_t absentWidth = -2;     // the font lacks it
constexpr std::int32_t presentWidth = -3;    // the font has it, not measured yet
constexpr std::int8_t notChosen = -1;        // PdfPageWriter::chosenFaces
constexpr std::int8_t noFaceHasIt = -2;
// Bytes of one string shown: libharu refuses a text of more than 65,535
// bytes, and so the whole document with it.
constexpr std::size_t largestPiece = 16384;

bool usableSlot(const PdfPageWriter& writer, int slot) {
    return slot >= 0 && slot < dossierFontCount && writer.fonts[static_cast<std::size_t>(slot)] != nullptr;
}

bool usableSize(double size) {
    return size > 0.0 && size <= HPDF_MAX_FONTSIZE;
}

bool canMeasure(const PdfPageWriter& writer, int slot, double size) {
    return writer.page != nullptr && usableSlot(writer, slot) && usableSize(size) &&
           writer.faces.size() >= static_cast<std::size_t>(dossierFontCount);
}

// The spacing the page gets for it (PdfPageWriter::setFont).
double heldSpacing(double spacing) {
    return std::isfinite(spacing) ? std::fmin(std::fmax(spacing, HPDF_MIN_CHARSPACE), HPDF_MAX_CHARSPACE) : 0.0;
}

// A fallback is loaded the first time a character needs it. One that cannot
// be used is passed over for good, and the library's error it caused is
// forgotten: a missing fallback costs its characters, not the dossier.
bool loadedFace(PdfPageWriter& writer, int index) {
    PdfFace& face = writer.faces[static_cast<std::size_t>(index)];
    if (face.definition != nullptr) return true;
    if (face.tried) return false;
    face.tried = true;
    // libharu accepts truncated fonts and then leaves them out of the PDF.
    if (!isTrueTypeFontFile(face.path)) return false;
    const bool clean = writer.errorCode == 0;
    face.name = HPDF_LoadTTFontFromFile(writer.document, face.path.c_str(), HPDF_TRUE);
    face.definition = face.name != nullptr ? HPDF_GetFontDef(writer.document, face.name) : nullptr;
    if (face.definition == nullptr && clean) {
        writer.errorCode = writer.errorDetail = 0;
        HPDF_ResetError(writer.document);
    }
    return face.definition != nullptr;
}

std::int32_t& widthEntry(PdfFace& face, char32_t character) {
    if (face.widths.empty()) face.widths.assign(bmpSize, unknownWidth);
    return face.widths[character];
}

bool faceHas(PdfPageWriter& writer, int index, char32_t character) {
    if (character >= bmpSize || !loadedFace(writer, index)) return false;
    PdfFace& face = writer.faces[static_cast<std::size_t>(index)];
    std::int32_t& entry = widthEntry(face, character);
    if (entry == unknownWidth)
        entry = HPDF_TTFontDef_GetGlyphid(face.definition, static_cast<HPDF_UINT16>(character)) != 0 ? presentWidth
                                                                                                    : absentWidth;
    return entry != absentWidth;
}

// The advance in thousandths of the font size, the empty box's for a
// character the face lacks. The library marks the glyph for embedding.
std::int64_t advance(PdfPageWriter& writer, int index, char32_t character) {
    const bool has = faceHas(writer, index, character);
    PdfFace& face = writer.faces[static_cast<std::size_t>(index)];
    if (face.definition == nullptr || character >= bmpSize) return 0;
    std::int32_t& entry = widthEntry(face, character);
    if (entry >= 0) return entry;
    const std::int32_t width =
        std::max<std::int32_t>(HPDF_TTFontDef_GetCharWidth(face.definition, static_cast<HPDF_UINT16>(character)), 0);
    if (has) entry = width;
    return width;
}

// The faces a slot's characters are looked for in, in order.
template <typename Visit>
bool anyFaceOf(PdfPageWriter& writer, int slot, Visit visit) {
    if (visit(slot)) return true;
    for (const int index : writer.fallbackFaces[static_cast<std::size_t>(slot)])
        if (visit(index)) return true;
    return false;
}

// The first of a slot's faces that `has` a cluster whose first character is
// `base`: among those that have the base's script sample too, if any do.
template <typename Has>
bool firstFaceFor(PdfPageWriter& writer, int slot, char32_t base, Has has, int& found) {
    const char32_t sample = scriptSample(base);
    auto take = [&](bool withSample) {
        return anyFaceOf(writer, slot, [&](int index) {
            if (!has(index) || (withSample && !faceHas(writer, index, sample))) return false;
            found = index;
            return true;
        });
    };
    return (sample != 0 && take(true)) || take(false);
}

// What a slot draws a character no face has with: its first usable fallback,
// whose empty box shows that something is there (Jost's shows nothing).
int lastResortFace(PdfPageWriter& writer, int slot) {
    int found = slot;
    anyFaceOf(writer, slot, [&](int index) {
        if (index == slot || !loadedFace(writer, index)) return false;
        found = index;
        return true;
    });
    return found;
}

// The face of a one-character cluster, remembered per slot.
int faceOfCharacter(PdfPageWriter& writer, int slot, char32_t character, bool& complete) {
    complete = false;
    if (character >= bmpSize) return lastResortFace(writer, slot);  // fontSafeCharacter leaves none
    auto& chosen = writer.chosenFaces[static_cast<std::size_t>(slot)];
    if (chosen.empty()) chosen.assign(bmpSize, notChosen);
    std::int8_t& face = chosen[character];
    if (face == notChosen) {
        int found = noFaceHasIt;
        firstFaceFor(
            writer, slot, character, [&](int index) { return faceHas(writer, index, character); }, found);
        face = static_cast<std::int8_t>(found);
    }
    complete = face != noFaceHasIt;
    return complete ? face : lastResortFace(writer, slot);
}

// The face of a cluster: the first that has all its characters but those
// that show nothing, else the first that has its base character.
int faceOfCluster(PdfPageWriter& writer, int slot, const std::vector<char32_t>& codes, bool& complete) {
    if (codes.size() == 1) {
        // Joiners and selectors never bring in a fallback: without them nothing is lost.
        if (isDefaultIgnorable(codes[0])) return complete = true, slot;
        return faceOfCharacter(writer, slot, codes[0], complete);
    }
    int found = slot;
    complete = firstFaceFor(
        writer, slot, codes[0],
        [&](int index) {
            for (const char32_t code : codes)
                if (!isDefaultIgnorable(code) && !faceHas(writer, index, code)) return false;
            return true;
        },
        found);
    if (complete) return found;
    bool baseFound = false;  // the others are missing either way
    return faceOfCharacter(writer, slot, codes[0], baseFound);
}

// A nonspacing mark placed over its character: offset from the cluster's
// start, in thousandths of the size.
struct PlacedMark {
    char32_t code;
    double offset;
};

// One cluster as drawn: its face, the characters shown one after the other
// with their width in thousandths of the size, and its marks, placed.
struct ClusterGlyphs {
    int face = 0;
    std::int64_t units = 0;
    std::int64_t characters = 0;
    std::vector<char32_t> written;
    std::vector<PlacedMark> marks;
};

// Where a mark goes without the font's own positioning, which libharu does
// not apply: centred over its character, as it stands in height. Fonts draw
// their marks before, over or after the pen (Jost after it, DejaVu Sans Mono
// in a cell of its own), so the font's own place cannot be trusted.
double markOffset(PdfPageWriter& writer, int face, char32_t mark, std::int64_t baseAdvance) {
    advance(writer, face, mark);  // marks the glyph for embedding
    const HPDF_Box box = HPDF_TTFontDef_GetCharBBox(writer.faces[static_cast<std::size_t>(face)].definition,
                                                    static_cast<HPDF_UINT16>(mark));
    return static_cast<double>(baseAdvance) / 2.0 - (box.left + box.right) / 2.0;
}

// Walks the clusters of a valid UTF-8 text, each character as fontSafeText
// writes it: visit(cluster end, glyphs) for each, until it returns false.
// Characters that show nothing and that the chosen face lacks are left out;
// others it lacks are missing, and recorded when asked. Nonspacing marks
// after a character take no room: they are placed over it.
template <typename Visit>
void forEachCluster(PdfPageWriter& writer, int slot, const std::string& text, bool record, Visit visit) {
    std::vector<char32_t> codes;
    ClusterGlyphs glyphs;
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t end = clusterEnd(text, at);
        codes.clear();
        while (at < end) codes.push_back(fontSafeCharacter(nextCharacter(text, at), slot));
        bool complete = true;
        glyphs.face = faceOfCluster(writer, slot, codes, complete);
        glyphs.units = glyphs.characters = 0;
        glyphs.written.clear();
        glyphs.marks.clear();
        std::int64_t baseAdvance = -1;  // of the character the marks go over
        for (const char32_t code : codes) {
            // A complete cluster's face may still lack its joiners and selectors.
            const bool has = (complete && !isDefaultIgnorable(code)) || faceHas(writer, glyphs.face, code);
            if (!has && isDefaultIgnorable(code)) continue;
            // One past the codes is recorded as itself (recordBeyondTheCodes).
            if (!has && record && code != beyondTheCodes) writer.missingCharacters.insert(code);
            if (baseAdvance >= 0 && isNonspacingMark(code)) {
                glyphs.marks.push_back({code, markOffset(writer, glyphs.face, code, baseAdvance)});
                continue;
            }
            const std::int64_t width = advance(writer, glyphs.face, code);
            if (glyphs.written.empty()) baseAdvance = width;
            glyphs.units += width;
            glyphs.written.push_back(code);
        }
        glyphs.characters = static_cast<std::int64_t>(glyphs.written.size());
        if (!visit(end, glyphs)) return;
    }
}

// Points of a width in thousandths of the size: the one formula textWidth
// uses too, so that a line wrapped to fit measures as fitting.
double points(std::int64_t units, double size) {
    return static_cast<double>(units) * size / 1000.0;
}

// The clusters of a valid UTF-8 text with their widths, as wrapping and
// shortening cut it; all widths 0 when nothing can be measured. With a
// limit, the walk stops at the first cluster that takes the width past it
// and ends at or after byte `atLeast`.
struct MeasuredText {
    std::vector<std::size_t> ends;    // byte offset after each cluster
    std::vector<std::int64_t> units;  // each cluster's width, thousandths of the size
    bool whole = true;                // every cluster was measured
};

MeasuredText measureClusters(PdfPageWriter& writer, int slot, double size, const std::string& text,
                             double limit = HUGE_VAL, std::size_t atLeast = 0) {
    MeasuredText measured;
    if (!canMeasure(writer, slot, size)) {
        measured.ends = clusterEnds(text);
        measured.units.assign(measured.ends.size(), 0);
        return measured;
    }
    std::int64_t total = 0;
    forEachCluster(writer, slot, text, false, [&](std::size_t end, const ClusterGlyphs& glyphs) {
        measured.ends.push_back(end);
        measured.units.push_back(glyphs.units);
        total += glyphs.units;
        measured.whole = end == text.size();
        return points(total, size) <= limit || end < atLeast;
    });
    return measured;
}

std::int64_t unitsOf(PdfPageWriter& writer, int slot, double size, const std::string& text) {
    std::int64_t total = 0;
    for (const std::int64_t units : measureClusters(writer, slot, size, text).units) total += units;
    return total;
}

// The lines a word fills as breakWord cuts it; returns the rest.
std::string breakMeasured(const std::string& word, const MeasuredText& measured, double size, double maxWidth,
                          std::vector<std::string>& lines) {
    std::size_t start = 0;
    std::size_t previousEnd = 0;
    std::int64_t line = 0;
    for (std::size_t i = 0; i < measured.ends.size(); ++i) {
        // A cluster goes on the line when it fits, or when the line is empty.
        if (previousEnd > start && points(line + measured.units[i], size) > maxWidth) {
            lines.push_back(word.substr(start, previousEnd - start));
            start = previousEnd;
            line = 0;
        }
        line += measured.units[i];
        previousEnd = measured.ends[i];
    }
    return word.substr(start);
}

void showPieces(HPDF_Page page, const std::string& text) {
    for (std::size_t start = 0; start < text.size();) {
        std::size_t end = std::min(start + largestPiece, text.size());
        while (end < text.size() && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;  // whole characters
        HPDF_Page_ShowText(page, text.substr(start, end - start).c_str());
        start = end;
    }
}

// The library's font of a face, made when first drawn with.
HPDF_Font drawingFont(PdfPageWriter& writer, int index) {
    PdfFace& face = writer.faces[static_cast<std::size_t>(index)];
    if (face.font == nullptr && face.name != nullptr) {
        face.font = HPDF_GetFont(writer.document, face.name, "UTF-8");
        if (face.font != nullptr) repairUnicodeMap(face.font);
    }
    return face.font;
}

// Shows a text in pieces the library accepts. libharu writes no text whose
// width is zero, a lone mark of a font that gives marks no room: a hair of
// character spacing makes it count.
void showText(PdfPageWriter& writer, const std::string& text, bool zeroWidth, double spacing) {
    constexpr double hair = 0.001;  // points
    if (zeroWidth) HPDF_Page_SetCharSpace(writer.page, static_cast<HPDF_REAL>(hair));
    showPieces(writer.page, text);
    if (zeroWidth) HPDF_Page_SetCharSpace(writer.page, static_cast<HPDF_REAL>(spacing));
}

// Characters past U+FFFF (emoji, rarer ideographs), which libharu's 16-bit
// codes cannot carry and fontSafeText writes as U+FFFD, are missing from
// every font the dossier can use: recorded as such.
void recordBeyondTheCodes(PdfPageWriter& writer, const std::string& text) {
    const auto fourByteLead = [](char byte) { return static_cast<unsigned char>(byte) >= 0xF0; };
    if (std::none_of(text.begin(), text.end(), fourByteLead)) return;
    const std::string valid = validUtf8(text);
    for (std::size_t at = 0; at < valid.size();) {
        const char32_t character = nextCharacter(valid, at);
        if (character >= bmpSize && !isDefaultIgnorable(character)) writer.missingCharacters.insert(character);
    }
}

// Draws a text whose fill is already set, within one text object: runs of
// one face each shown one after the other, marks placed over their
// characters, each placement measured from the text's start.
void placeText(PdfPageWriter& writer, int slot, double size, double x, double y, const std::string& text, int align,
               double spacing) {
    struct Cluster {
        int face;
        std::string text;  // shown one after the other
        double width;      // points, spacing included
        std::vector<std::pair<std::string, double>> marks;  // each with its offset from the cluster's start, points
        bool zeroWidth;    // the text alone would be skipped by the library
    };
    std::vector<Cluster> clusters;
    std::int64_t units = 0;
    std::int64_t characters = 0;
    const double held = heldSpacing(spacing);
    recordBeyondTheCodes(writer, text);
    forEachCluster(writer, slot, fontSafeText(text, slot), true, [&](std::size_t, const ClusterGlyphs& glyphs) {
        if (glyphs.written.empty() && glyphs.marks.empty()) return true;
        Cluster& cluster = clusters.emplace_back();
        cluster.face = glyphs.face;
        for (const char32_t code : glyphs.written) appendUtf8(cluster.text, code);
        cluster.width = points(glyphs.units, size) + held * static_cast<double>(glyphs.characters);
        cluster.zeroWidth = cluster.width == 0.0;
        for (const PlacedMark& mark : glyphs.marks) {
            std::string code;
            appendUtf8(code, mark.code);
            cluster.marks.emplace_back(std::move(code), mark.offset * size / 1000.0);
        }
        units += glyphs.units;
        characters += glyphs.characters;
        return true;
    });
    if (clusters.empty()) return;
    const double width = points(units, size) + held * static_cast<double>(characters);
    double left = align < 0 ? x : align > 0 ? x - width : x - width / 2.0;
    // libharu writes no position beyond ±32767 points, so a text ending on
    // the page but starting far left of it would be drawn out of place: what
    // lies wholly off the page's left is left out.
    constexpr double farLeft = -1000.0;
    std::size_t first = 0;
    while (first + 1 < clusters.size() && left + clusters[first].width < farLeft) left += clusters[first++].width;

    writer.setFont(slot, size, spacing);
    HPDF_Page_BeginText(writer.page);
    HPDF_Page_MoveTextPos(writer.page, static_cast<HPDF_REAL>(left), static_cast<HPDF_REAL>(writer.height - y));
    int face = slot;  // of the page, in this text object
    auto useFace = [&](int wanted) {
        if (wanted == face) return;
        HPDF_Font font = wanted == slot ? writer.fonts[static_cast<std::size_t>(slot)] : drawingFont(writer, wanted);
        if (font == nullptr) return;  // drawn with the slot's font instead
        HPDF_Page_SetFontAndSize(writer.page, font, static_cast<HPDF_REAL>(size));
        face = wanted;
    };
    double pen = 0.0;   // where the next cluster starts, from `left`
    double line = 0.0;  // where the text line starts that Td moves from, from `left`
    auto moveTo = [&](double to) {
        HPDF_Page_MoveTextPos(writer.page, static_cast<HPDF_REAL>(to - line), 0.0f);
        line = to;
    };
    std::string run;  // clusters of one face shown one after the other
    int runFace = slot;
    auto flush = [&] {
        if (run.empty()) return;
        useFace(runFace);
        showText(writer, run, false, held);
        run.clear();
    };
    for (std::size_t i = first; i < clusters.size(); ++i) {
        const Cluster& cluster = clusters[i];
        if (cluster.marks.empty() && !cluster.zeroWidth) {
            if (cluster.face != runFace) flush();
            runFace = cluster.face;
            run += cluster.text;
            pen += cluster.width;
            continue;
        }
        // Placed from the text's start; the next cluster too, whatever the
        // marks' own advances.
        flush();
        useFace(cluster.face);
        if (!cluster.text.empty()) showText(writer, cluster.text, cluster.zeroWidth, held);
        for (const auto& [mark, offset] : cluster.marks) {
            moveTo(pen + offset);
            showText(writer, mark, true, held);
        }
        pen += cluster.width;
        moveTo(pen);
    }
    flush();
    HPDF_Page_EndText(writer.page);
    if (face != slot || held != writer.charSpacing) writer.fontSlot = -1;  // the page's state is no longer known
}

// The advances of a text in thousandths of the size, and its characters.
void measureText(PdfPageWriter& writer, int slot, const std::string& text, std::int64_t& units,
                 std::int64_t& characters) {
    units = characters = 0;
    forEachCluster(writer, slot, fontSafeText(text, slot), false, [&](std::size_t, const ClusterGlyphs& glyphs) {
        units += glyphs.units;
        characters += glyphs.characters;
        return true;
    });
}

bool canDrawText(const PdfPageWriter& writer, int slot, double size, double x, double y, const std::string& text) {
    return canMeasure(writer, slot, size) && !text.empty() && std::isfinite(x) && std::isfinite(y);
}

}  // namespace

void PdfPageWriter::text(int slot, double size, double x, double y, const std::string& text, int align, double grey,
                         double spacing) {
    if (!canDrawText(*this, slot, size, x, y, text)) return;
    HPDF_Page_SetGrayFill(page, colourFraction(grey));
    placeText(*this, slot, size, x, y, text, align, spacing);
}

void PdfPageWriter::colouredText(int slot, double size, double x, double y, const std::string& text, int align,
                                 const double rgb[3], double spacing) {
    if (!canDrawText(*this, slot, size, x, y, text)) return;
    HPDF_Page_SetRGBFill(page, colourFraction(rgb[0]), colourFraction(rgb[1]), colourFraction(rgb[2]));
    placeText(*this, slot, size, x, y, text, align, spacing);
}

double PdfPageWriter::textWidth(int slot, double size, const std::string& text, double spacing) {
    if (!canDrawText(*this, slot, size, 0.0, 0.0, text)) return 0.0;
    setFont(slot, size, spacing);
    std::int64_t units = 0, characters = 0;
    measureText(*this, slot, text, units, characters);
    return points(units, size) + heldSpacing(spacing) * static_cast<double>(characters);
}

double PdfPageWriter::advanceWidth(int slot, double size, const std::string& text) {
    if (!usableSlot(*this, slot) || !usableSize(size) || faces.size() < static_cast<std::size_t>(dossierFontCount))
        return 0.0;
    std::int64_t units = 0, characters = 0;
    measureText(*this, slot, text, units, characters);
    return points(units, size);
}

std::vector<std::string> PdfPageWriter::wrap(int slot, double size, const std::string& text, double maxWidth) {
    const std::string valid = withLineFeeds(validUtf8(text));
    // Measuring sets the font, as drawing does, once there is a word to measure.
    if (canMeasure(*this, slot, size) && valid.find_first_not_of(" \t\r\n") != std::string::npos)
        setFont(slot, size, 0.0);
    const std::int64_t space = unitsOf(*this, slot, size, " ");
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < valid.size()) {
        const auto end = std::min(valid.find('\n', start), valid.size());
        std::string line;
        std::int64_t lineUnits = 0;
        std::size_t at = start;
        while (at < end) {
            const auto wordStart = valid.find_first_not_of(" \t\r", at);
            if (wordStart == std::string::npos || wordStart >= end) break;
            const auto wordEnd = std::min(valid.find_first_of(" \t\r", wordStart), end);
            const std::string word = valid.substr(wordStart, wordEnd - wordStart);
            const MeasuredText measured = measureClusters(*this, slot, size, word);
            std::int64_t wordUnits = 0;
            for (const std::int64_t units : measured.units) wordUnits += units;
            if (!line.empty() && points(lineUnits + space + wordUnits, size) <= maxWidth) {
                line += " " + word;
                lineUnits += space + wordUnits;
            } else {
                if (!line.empty()) lines.push_back(line);
                line = breakMeasured(word, measured, size, maxWidth, lines);
                lineUnits = unitsOf(*this, slot, size, line);
            }
            at = wordEnd;
        }
        lines.push_back(line);
        start = end + 1;
    }
    return lines;
}

std::string PdfPageWriter::breakWord(int slot, double size, std::string word, double maxWidth,
                                     std::vector<std::string>& lines) {
    word = validUtf8(word);
    return breakMeasured(word, measureClusters(*this, slot, size, word), size, maxWidth, lines);
}

std::string PdfPageWriter::fitText(int slot, double size, const std::string& original, double maxWidth,
                                   std::size_t keep) {
    if (original.size() <= keep) return original;
    const std::string text = validUtf8(original);
    // Measured only as far as the width reaches: a long text costs no more than a short one.
    const MeasuredText measured = measureClusters(*this, slot, size, text, maxWidth, keep);
    if (measured.whole && textWidth(slot, size, original, 0.0) <= maxWidth) return original;
    const std::string ellipsis = "\xE2\x80\xA6";
    const std::int64_t ellipsisUnits = unitsOf(*this, slot, size, ellipsis);
    // The places the text may be cut: after each whole cluster short of the
    // end. A longer start is never narrower, so from the longest within
    // `keep` bytes on, the last that fits with its "…" is the one.
    std::size_t kept = 0;  // the longest start within `keep` bytes
    const std::size_t cuts = measured.ends.size() - (measured.whole ? 1 : 0);  // the whole text is no start
    for (std::size_t i = 0; i < cuts && measured.ends[i] <= keep; ++i) kept = measured.ends[i];
    std::size_t cut = 0;
    std::int64_t units = 0;
    std::size_t trimmed = 0;  // the start without the blanks at its end ("mot…", not "mot …")
    std::int64_t trimmedUnits = 0;
    std::size_t best = 0;
    bool found = false;
    for (std::size_t i = 0;; ++i) {  // the start of the first i clusters
        if (cut >= kept) {
            if (points(trimmedUnits + ellipsisUnits, size) > maxWidth) break;
            best = trimmed;
            found = true;
        }
        if (i >= cuts) break;
        units += measured.units[i];
        const std::size_t next = measured.ends[i];
        if (next - cut != 1 || text[cut] != ' ') {
            trimmed = next;
            trimmedUnits = units;
        }
        cut = next;
    }
    return found ? text.substr(0, best) + ellipsis : text.substr(0, kept);
}

std::vector<std::string> PdfPageWriter::wrapAtMost(int slot, double size, const std::string& text, double maxWidth,
                                                   std::size_t most) {
    std::vector<std::string> lines = wrap(slot, size, text, maxWidth);
    if (lines.size() > most && most > 0) {
        lines.resize(most);
        lines.back() = endWithEllipsis(slot, size, lines.back(), maxWidth);
    }
    return lines;
}

std::string PdfPageWriter::endWithEllipsis(int slot, double size, const std::string& line, double maxWidth) {
    std::string marked = line;
    marked.erase(marked.find_last_not_of(' ') + 1);  // "mot…", not "mot …"
    return fitText(slot, size, marked + "\xE2\x80\xA6", maxWidth);
}

}  // namespace vntl
