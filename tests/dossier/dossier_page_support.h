#pragma once

// Shared by the tests of the dossier's pages: the built-in schematics, a
// document to draw pages into, and the words of a written page.

#include "dossier/dossier_request.h"
#include "dossier/dossier_text.h"
#include "dossier/pdf_writer.h"
#include "engine/model/builtin_schematics.h"
#include "pdf_test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

namespace vntl::pdfcheck {

// Read once: every test that needs one shares them, read-only.
inline const Schematic& builtinSchematic(const std::string& id) {
    static const std::vector<SchematicLoadResult> loaded = loadBuiltinSchematics();
    for (const auto& result : loaded)
        if (result.schematic.id == id) return result.schematic;
    ADD_FAILURE() << "no built-in schematic " << id;
    return loaded.front().schematic;
}

// A document with its fonts and no page yet.
class PageTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string error;
        ASSERT_TRUE(createDossierDocument(writer, fontFiles(), error)) << error;
    }

    PdfPageWriter writer;
};

// The words of one page (from 1).
inline std::vector<PdfWord> pageWords(const std::string& pdf, int page) {
    const auto pages = pdfWords(pdf);
    return page >= 1 && page <= static_cast<int>(pages.size()) ? pages[static_cast<std::size_t>(page - 1)].words
                                                               : std::vector<PdfWord>{};
}

// The page (from 1) where a section of a written dossier starts, 0 when it
// has none.
inline int sectionPage(const DossierResult& result, const std::string& section) {
    const auto found = std::find(result.sections.begin(), result.sections.end(), section);
    return found == result.sections.end() ? 0 : static_cast<int>(found - result.sections.begin()) + 1;
}

// The page's words joined by single spaces, to look for phrases.
inline std::string pageText(const std::vector<PdfWord>& words) {
    std::string text;
    for (const auto& word : words) text += (text.empty() ? "" : " ") + word.text;
    return text;
}

inline const PdfWord* findWord(const std::vector<PdfWord>& words, const std::string& text) {
    for (const auto& word : words)
        if (word.text == text) return &word;
    return nullptr;
}

}  // namespace vntl::pdfcheck
