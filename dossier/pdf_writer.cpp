/*
 * Builds a libharu document with its fonts, then tracks the page and font state that drawing
 * depends on. createDossierDocument has to succeed first, since setFont ignores slots it has not
 * filled. newPage or usePage then picks the current page, and setFont and rule write to it,
 * skipping font settings the page already has. completeFonts comes after the drawing and before
 * saving. Library errors arrive through recordFirstError, whose stored code stops newPage and
 * makes createDossierDocument return false.
 */
#include "dossier/pdf_writer.h"

#include "dossier/dossier_text.h"
#include "dossier/pdf_fonts.h"
#include "engine/documents/read_file.h"

#include <sys/stat.h>

#include <cerrno>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <iterator>

#include <hpdf_doc.h>

namespace vntl {

namespace {

// What libharu accepts; anything outside would fail the whole dossier.
constexpr double largestFontSize = HPDF_MAX_FONTSIZE;
constexpr double largestLineWidth = HPDF_MAX_LINEWIDTH;
// Sizes and spacings, in points, that differ by no more than this count as unchanged in setFont.
constexpr double stateTolerance = 1e-9;
// Faces are counted in a byte per character and slot (PdfPageWriter::chosenFaces).
constexpr std::size_t largestFaceCount = 120;

// libharu calls this with the pointer given to HPDF_New, so the writer must stay at one address
// while its document lives. Later errors are dropped, which keeps the code of the one that came
// first.
void HPDF_STDCALL recordFirstError(HPDF_STATUS code, HPDF_STATUS detail, void* userData) {
    auto& writer = *static_cast<PdfPageWriter*>(userData);
    if (writer.errorCode != 0) return;
    writer.errorCode = code;
    writer.errorDetail = detail;
}

// The range is tested before the cast, so a negative slot never becomes a huge index. The -1 that
// means "no font set" is refused here too.
bool usableSlot(const PdfPageWriter& writer, int slot) {
    return slot >= 0 && slot < dossierFontCount && writer.fonts[static_cast<std::size_t>(slot)] != nullptr;
}

// NaN fails the first comparison and is refused along with zero and negative sizes.
bool usableSize(double size) {
    return size > 0.0 && size <= largestFontSize;
}

// Far beyond any font of the dossier's (the largest, with every CJK glyph,
// weighs some 20 MiB).
constexpr std::size_t largestFontFileBytes = 64 * 1024 * 1024;

// Loads one font file into the document; the file is checked first because
// libharu accepts truncated fonts and then leaves them out of the PDF. It is
// read as the other files a user names are: a pipe or a device put in the
// font folder blocked the dossier for ever or filled the memory.
bool loadFontFile(HPDF_Doc document, const std::string& path, const char*& name, std::string& error) {
    std::string bytes, reason;
    if (!readRegularFile(path, largestFontFileBytes, bytes, reason)) {
        struct stat status {};
        // errno means something only after stat has failed, hence the order of the two tests. The
        // result only chooses between the "not found" and "unreadable" messages.
        const bool missing = stat(path.c_str(), &status) != 0 && errno == ENOENT;
        error = missing ? "police introuvable : " + path : "police illisible : " + path + " (" + reason + ")";
        return false;
    }
    // The bytes serve the check only, as libharu reads the path itself. `name` must come in null:
    // when the check fails it is left alone, and the null is what reports the failure.
    if (isTrueTypeFont(bytes)) name = HPDF_LoadTTFontFromFile(document, path.c_str(), HPDF_TRUE);
    if (name == nullptr) error = "police illisible : " + path;
    return name != nullptr;
}

// libharu 2.3.0 loads fonts from files only: a font held in memory goes
// through a private temporary file, removed when the writer is destroyed.
bool loadFontData(PdfPageWriter& writer, const std::string& bytes, const char*& name, std::string& error,
                  const std::string& ordinal) {
    if (!isTrueTypeFont(bytes)) {
        error = "police illisible, la " + ordinal + "e en mémoire";
        return false;
    }
    std::string file;
    if (!writeTemporaryFontFile(bytes, file)) {
        error = "police inutilisable, la " + ordinal + "e en mémoire : fichier temporaire impossible à écrire";
        return false;
    }
    // Noted before the load, so the destructor removes the file even when libharu refuses the
    // font.
    writer.temporaryFiles.push_back(file);
    name = HPDF_LoadTTFontFromFile(writer.document, file.c_str(), HPDF_TRUE);
    if (name == nullptr) error = "police illisible, la " + ordinal + "e en mémoire";
    return name != nullptr;
}

}  // namespace

HPDF_REAL colourFraction(double value) {
    // Written as !(value > 0.0) rather than value <= 0.0 so that NaN takes the 0 branch: -0.2
    // gives 0, 1.7 gives 1, 0.35 stays.
    return static_cast<HPDF_REAL>(!(value > 0.0) ? 0.0 : value > 1.0 ? 1.0 : value);
}

PdfPageWriter::~PdfPageWriter() {
    if (document != nullptr) HPDF_Free(document);
    for (const auto& file : temporaryFiles) std::remove(file.c_str());
}

bool PdfPageWriter::newPage(bool landscapePage) {
    // Cleared before anything can fail, so a refused page leaves no current page rather than the
    // previous one, and later drawing does not land there.
    page = nullptr;
    width = height = 0.0;
    // After a first error libharu refuses every further page anyway.
    if (document == nullptr || errorCode != 0) return false;
    HPDF_Page added = HPDF_AddPage(document);
    if (added == nullptr) return false;
    HPDF_Page_SetSize(added, HPDF_PAGE_SIZE_A4, landscapePage ? HPDF_PAGE_LANDSCAPE : HPDF_PAGE_PORTRAIT);
    page = added;
    width = HPDF_Page_GetWidth(page);
    height = HPDF_Page_GetHeight(page);
    pages.push_back(page);
    // Grows together with `pages`, so one index serves both.
    landscape.push_back(landscapePage);
    // No valid slot equals -1, so the next setFont emits the font even if slot and size match the
    // previous page's; fontSize therefore needs no reset.
    fontSlot = -1;
    charSpacing = 0.0;
    HPDF_Page_SetLineCap(page, HPDF_ROUND_END);
    HPDF_Page_SetLineJoin(page, HPDF_ROUND_JOIN);
    return true;
}

// Call it once the last text is drawn: a face without a font by then is skipped.
void PdfPageWriter::completeFonts() {
    for (const PdfFace& face : faces)
        if (face.font != nullptr) markCompositeComponents(face.definition);
}

void PdfPageWriter::usePage(std::size_t index) {
    // An index past the end leaves no current page, with width and height 0.
    page = index < pages.size() ? pages[index] : nullptr;
    width = page != nullptr ? HPDF_Page_GetWidth(page) : 0.0;
    height = page != nullptr ? HPDF_Page_GetHeight(page) : 0.0;
    // The page keeps the spacing it was last given, so it is set to 0 to agree with the
    // charSpacing stored below.
    if (page != nullptr) HPDF_Page_SetCharSpace(page, 0);
    fontSlot = -1;
    charSpacing = 0.0;
}

void PdfPageWriter::setFont(int slot, double size, double spacing) {
    if (page == nullptr || !usableSlot(*this, slot) || !usableSize(size)) return;
    if (slot != fontSlot || std::fabs(size - fontSize) > stateTolerance) {
        HPDF_Page_SetFontAndSize(page, fonts[static_cast<std::size_t>(slot)], static_cast<HPDF_REAL>(size));
        fontSlot = slot;
        fontSize = size;
    }
    if (std::isfinite(spacing) && std::fabs(spacing - charSpacing) > stateTolerance) {
        const double held = std::fmin(std::fmax(spacing, HPDF_MIN_CHARSPACE), HPDF_MAX_CHARSPACE);
        HPDF_Page_SetCharSpace(page, static_cast<HPDF_REAL>(held));
        // Keeps the spacing asked for, not the clamped one, so repeating an out-of-range request
        // emits nothing more.
        charSpacing = spacing;
    }
}

double PdfPageWriter::heading(const std::string& title, double y) {
    // With y = 56 the title's baseline is at 72, the rule at 80 and the content starts at 96.
    text(fontCourierBold, 16.0, 56.0, y + 16.0, title, alignLeft, 0.0, 0.0);
    rule(56.0, y + 24.0, width - 56.0, y + 24.0, 0.8, 0.0);
    return y + 40.0;
}

void PdfPageWriter::rule(double x1, double y1, double x2, double y2, double lineWidth, double grey) {
    if (page == nullptr || !std::isfinite(x1) || !std::isfinite(y1) || !std::isfinite(x2) || !std::isfinite(y2) ||
        !std::isfinite(lineWidth))
        return;
    HPDF_Page_SetLineWidth(page, static_cast<HPDF_REAL>(std::fmin(std::fmax(lineWidth, 0.0), largestLineWidth)));
    HPDF_Page_SetGrayStroke(page, colourFraction(grey));
    // PDF measures y upwards from the bottom edge, the callers downwards from the top: on a page
    // 842 points high, y = 80 becomes 762.
    HPDF_Page_MoveTo(page, static_cast<HPDF_REAL>(x1), static_cast<HPDF_REAL>(height - y1));
    HPDF_Page_LineTo(page, static_cast<HPDF_REAL>(x2), static_cast<HPDF_REAL>(height - y2));
    HPDF_Page_Stroke(page);
}

bool createDossierDocument(PdfPageWriter& writer, const DossierFontSources& fonts, std::string& error) {
    writer.document = HPDF_New(recordFirstError, &writer);
    if (writer.document == nullptr) {
        error = "libHaru n'a pas pu créer le document";
        return false;
    }
    HPDF_SetCompressionMode(writer.document, HPDF_COMP_ALL);
    // Registers the UTF-8 encoder, so it must come before the encoder is selected and before
    // HPDF_GetFont asks for it by name.
    HPDF_UseUTFEncodings(writer.document);
    HPDF_SetCurrentEncoder(writer.document, "UTF-8");

    // Fonts in memory are used only when there is exactly one per slot; with any other count all
    // are loaded from the paths.
    const bool fromMemory = fonts.data.size() == static_cast<std::size_t>(dossierFontCount);
    for (int slot = 0; slot < dossierFontCount; ++slot) {
        const auto index = static_cast<std::size_t>(slot);
        const std::string path = fromMemory ? std::string() : fonts.paths[index];
        const char* name = nullptr;
        if (fromMemory) {
            if (!loadFontData(writer, fonts.data[index], name, error, std::to_string(slot + 1))) return false;
        } else if (!loadFontFile(writer.document, path, name, error)) {
            return false;
        }
        writer.fonts[index] = HPDF_GetFont(writer.document, name, "UTF-8");
        if (writer.fonts[index] == nullptr) {
            error = "police inutilisable : " + path;
            return false;
        }
        repairUnicodeMap(writer.fonts[index]);
        // Faces are added in slot order before any fallback, so on a fresh writer a slot's number
        // is also its face's index. The reference holds only until the vector grows again.
        PdfFace& face = writer.faces.emplace_back();
        face.name = name;
        face.definition = HPDF_GetFontDef(writer.document, name);
        face.font = writer.fonts[index];
        face.tried = true;
    }
    // Each fallback file is one face, whichever slots it serves.
    for (int slot = 0; slot < dossierFontCount; ++slot) {
        // Fallbacks are only listed here; no file is opened. If slots 0 and 2 name the same path,
        // both get the index of one face.
        for (const auto& path : fonts.fallbacks[static_cast<std::size_t>(slot)]) {
            auto same = std::find_if(writer.faces.begin(), writer.faces.end(),
                                     [&](const PdfFace& face) { return face.path == path; });
            if (same == writer.faces.end()) {
                // Skips this path without ending the loop: once the limit is reached, a later path
                // that already has a face can still be linked to its slot.
                if (writer.faces.size() >= largestFaceCount) continue;
                writer.faces.emplace_back().path = path;
                // Found again from the end because emplace_back may move the vector and invalidate
                // `same`.
                same = writer.faces.end() - 1;
            }
            writer.fallbackFaces[static_cast<std::size_t>(slot)].push_back(
                static_cast<int>(same - writer.faces.begin()));
        }
    }

    HPDF_SetInfoAttr(writer.document, HPDF_INFO_CREATOR, "Vantrel");
    // The library actually linked, as a reader of the document would want to know.
    HPDF_SetInfoAttr(writer.document, HPDF_INFO_PRODUCER,
                     (std::string("Vantrel, libHaru ") + HPDF_GetVersion()).c_str());
    // Catches errors from the calls above whose results are not looked at, since the handler has
    // recorded them.
    return writer.errorCode == 0;
}

}  // namespace vntl
