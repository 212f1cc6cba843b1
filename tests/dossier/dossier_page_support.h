#pragma once

// Shared by the tests of the dossier's pages: the built-in schematics, a
// request for one of them, a document to draw pages into, and the words
// poppler finds on a written page with their boxes.

#include "dossier/dossier_request.h"
#include "dossier/dossier_text.h"
#include "dossier/pdf_writer.h"
#include "engine/model/builtin_schematics.h"
#include "pdf_test_support.h"

#include <gtest/gtest.h>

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

inline DossierRequest requestFor(const Schematic& schematic) {
    DossierRequest request;
    request.schematic = &schematic;
    request.setup = defaultSetup(schematic);
    request.fonts = fontFiles();
    return request;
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

struct PlacedWord {
    std::string text;
    double xMin = 0, yMin = 0, xMax = 0, yMax = 0;  // points from the page's top-left corner
};

// The words of one page (from 1) as pdftotext cuts them, at blanks
// (no-break spaces included), in reading order.
inline std::vector<PlacedWord> pageWords(const std::string& pdf, int page) {
    const std::string range = " -f " + std::to_string(page) + " -l " + std::to_string(page);
    const auto html =
        runTool(std::string(VANTREL_PDFTOTEXT) + " -enc UTF-8 -bbox" + range + " " + quoted(pdf) + " -").output;
    std::vector<PlacedWord> words;
    for (auto at = html.find("<word "); at != std::string::npos; at = html.find("<word ", at + 1)) {
        auto number = [&](const char* name) {
            const auto value = html.find(std::string(name) + "=\"", at) + std::string(name).size() + 2;
            return std::strtod(html.c_str() + value, nullptr);
        };
        const auto open = html.find('>', at) + 1;
        std::string text = html.substr(open, html.find("</word>", open) - open);
        for (const auto& [entity, plain] : {std::pair{"&lt;", "<"}, {"&gt;", ">"}, {"&quot;", "\""}, {"&amp;", "&"}})
            text = replaceAll(text, entity, plain);
        words.push_back({text, number("xMin"), number("yMin"), number("xMax"), number("yMax")});
    }
    return words;
}

// The page's words joined by single spaces, to look for phrases.
inline std::string pageText(const std::vector<PlacedWord>& words) {
    std::string text;
    for (const auto& word : words) text += (text.empty() ? "" : " ") + word.text;
    return text;
}

inline const PlacedWord* findWord(const std::vector<PlacedWord>& words, const std::string& text) {
    for (const auto& word : words)
        if (word.text == text) return &word;
    return nullptr;
}

}  // namespace vntl::pdfcheck
