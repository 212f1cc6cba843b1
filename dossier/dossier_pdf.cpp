/*
 * Builds the dossier from start to finish: it opens the document, draws the pages in order through
 * one shared context, renders the result to memory, then writes the file and hands over the bytes.
 * Drawing calls report nothing here; library errors are read from the writer once the pages are
 * done. The context holds references to the request, the writer and the result, so all three must
 * outlive it.
 */
#include "dossier/dossier_pdf.h"

#include "dossier/cover_page.h"
#include "dossier/curves_page.h"
#include "dossier/dossier_context.h"
#include "dossier/notes_page.h"
#include "dossier/page_footer.h"
#include "dossier/parts_pages.h"
#include "dossier/pdf_writer.h"
#include "dossier/schematic_page.h"
#include "dossier/snapshots_page.h"
#include "engine/documents/replace_file.h"
#include "engine/model/text_clusters.h"

#include <cstdio>
#include <set>

namespace vntl {

namespace {

std::string libraryError(const PdfPageWriter& writer) {
    char text[64];
    std::snprintf(text, sizeof text, "libHaru, erreur 0x%04X (%u)", static_cast<unsigned>(writer.errorCode),
                  static_cast<unsigned>(writer.errorDetail));
    return text;
}

// Said once for the whole document: the characters no font has, with their
// codes, since a box shows that something is there but not what.
std::string missingCharactersWarning(const std::set<char32_t>& missing) {
    // The set is sorted, so the lowest codes are listed. With 15 missing characters, 12 are named
    // and the text ends with "… (15 en tout)"; with exactly 12 the loop ends first and no total is
    // added.
    constexpr std::size_t listed = 12;
    std::string text = "caractères absents de toutes les polices, dessinés comme des cases : ";
    std::size_t count = 0;
    for (const char32_t character : missing) {
        if (count == listed) {
            text += ", … (" + std::to_string(missing.size()) + " en tout)";
            break;
        }
        char code[16];
        std::snprintf(code, sizeof code, "U+%04X", static_cast<unsigned>(character));
        text += (count++ > 0 ? ", " : "") + std::string(code);
        // A mark or a joiner alone would show nothing, or join the quote.
        if (!extendsCluster(character) && !isDefaultIgnorable(character)) {
            text += " \xC2\xAB ";
            appendUtf8(text, character);
            text += " \xC2\xBB";
        }
    }
    return text;
}

// The whole document from the library's memory stream.
bool renderDocument(PdfPageWriter& writer, std::string& pdf, std::string& error) {
    // Has to precede the save, which turns the document as it stands into the stream.
    writer.completeFonts();
    if (HPDF_SaveToStream(writer.document) != HPDF_OK) {
        error = "libHaru n'a pas pu rendre le document";
        return false;
    }
    pdf.assign(HPDF_GetStreamSize(writer.document), '\0');
    std::size_t read = 0;
    // `size` goes in as the room left and comes back as the bytes delivered, so a document may
    // arrive in several pieces. A read of zero bytes ends the loop, which could otherwise spin for
    // ever; the end-of-stream status is not an error, and the length check below decides.
    while (read < pdf.size()) {
        auto size = static_cast<HPDF_UINT32>(pdf.size() - read);
        const HPDF_STATUS status =
            HPDF_ReadFromStream(writer.document, reinterpret_cast<HPDF_BYTE*>(pdf.data() + read), &size);
        read += size;
        if (size == 0 || (status != HPDF_OK && status != HPDF_STREAM_EOF)) break;
    }
    if (read < pdf.size()) {
        error = "le document n'a pas pu être lu en mémoire";
        return false;
    }
    return true;
}

}  // namespace

DossierResult buildDossierPdf(const DossierRequest& request, const std::string& path, std::string* bytes) {
    DossierResult result;
    if (request.schematic == nullptr) {
        result.error = "aucun schéma";
        return result;
    }
    PdfPageWriter writer;
    if (std::string error; !createDossierDocument(writer, request.fonts, error)) {
        result.error = error.empty() ? "libHaru, erreur " + std::to_string(writer.errorCode) : error;
        return result;
    }

    DossierContext context(request, writer, result);
    drawCoverPage(context);
    drawSchematicPage(context);
    drawPartsPages(context);
    // Takes the rows the context already made, as each switch position costs a simulation.
    drawCurvesPages(context, buildCurveGroups(request, context.switchRows));
    drawSnapshotsPage(context);
    drawNotesPage(context);
    // Runs after the last page is drawn, so that the pages added by overflowing content exist too.
    addFooters(context);
    result.landscape = writer.landscape;
    // Read after the drawing, which fills the reasons and counts it reports. These warnings go in
    // front of those already in the result, and the missing characters come last.
    const auto refusals = context.refusalWarnings();
    result.warnings.insert(result.warnings.begin(), refusals.begin(), refusals.end());
    if (!writer.missingCharacters.empty()) result.warnings.push_back(missingCharactersWarning(writer.missingCharacters));

    if (writer.errorCode != 0) {
        result.error = libraryError(writer);
        return result;
    }
    std::string pdf;
    if (!renderDocument(writer, pdf, result.error)) return result;
    // An empty path skips the file altogether. A failed write returns before `bytes` is touched,
    // so the caller's buffer keeps its content.
    if (ReplaceFailure failure; !path.empty() && !replaceFileWith(path, pdf, &failure)) {
        result.error = "le fichier n'a pas pu être écrit : " + path + " (" + frenchReason(failure) + ")";
        return result;
    }
    if (bytes != nullptr) *bytes = std::move(pdf);
    result.ok = true;
    return result;
}

}  // namespace vntl
