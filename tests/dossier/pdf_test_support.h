#pragma once

// Shared by the dossier tests: the six fonts from the setup's cache, and
// written documents checked from outside with the tools a reader's software
// would use (qpdf, poppler's pdffonts, pdftotext, pdfinfo and pdftoppm).

#include "dossier/dossier_request.h"
#include "dossier/font_files.h"
#include "dossier/pdf_writer.h"
#include "engine/documents/montage.h"
#include "engine/model/setup.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <system_error>
#include <vector>

namespace vntl::pdfcheck {

inline std::string fontPath(int slot) {
    return std::string(VANTREL_FONT_DIR) + "/" + dossierFontFileNames[static_cast<std::size_t>(slot)];
}

inline std::string readBytes(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

inline DossierFontSources fontFiles() {
    return fontFilesIn(VANTREL_FONT_DIR);
}

inline DossierFontSources fontData() {
    DossierFontSources sources;
    for (int slot = 0; slot < dossierFontCount; ++slot) sources.data.push_back(readBytes(fontPath(slot)));
    return sources;
}

// The request the editor would make for a schematic at its default setup
// (the gain a new memory gets, compensating the loss), with the fonts from
// their files and the shipped logo.
inline DossierRequest requestFor(const Schematic& schematic) {
    DossierRequest request;
    request.schematic = &schematic;
    request.setup = defaultSetup(schematic);
    request.gainDb = initialMontage(schematic).gain;
    request.fonts = fontFiles();
    request.logoSvg = readBytes(VANTREL_LOGO_SVG);
    request.producer = "Vantrel 1.0 (5.9.7)";
    return request;
}

// A folder of this test process's own in the test framework's temporary
// folder, so that test runs side by side never write the same file. Removed
// at exit unless a test failed, so that its documents can be looked at.
class ScratchFolder {
public:
    ScratchFolder() : path(::testing::TempDir() + "vantrel_dossier_XXXXXX") {
        owned = mkdtemp(path.data()) != nullptr;
        if (!owned) path = ::testing::TempDir();
        if (path.back() != '/') path += '/';
    }
    ~ScratchFolder() {
        std::error_code ignored;
        if (owned && !::testing::UnitTest::GetInstance()->Failed()) std::filesystem::remove_all(path, ignored);
    }
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    std::string path;

private:
    bool owned = false;
};

// A path for a test's own file, in the scratch folder.
inline std::string scratchPath(const std::string& name) {
    static const ScratchFolder folder;
    const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
    return folder.path + test->test_suite_name() + "_" + test->name() + "_" + name;
}

struct ToolRun {
    int status = -1;     // exit status
    std::string output;  // standard output and error together
};

inline ToolRun runTool(const std::string& command) {
    ToolRun run;
    FILE* pipe = popen((command + " 2>&1").c_str(), "r");
    if (pipe == nullptr) return run;
    char buffer[4096];
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) run.output.append(buffer, n);
    const int status = pclose(pipe);
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

inline std::string quoted(const std::string& path) {
    return "'" + path + "'";
}

// Saves the writer's document as a file, as the dossier's saving would.
inline std::string savedPdf(PdfPageWriter& writer, const std::string& name) {
    const std::string path = scratchPath(name);
    writer.completeFonts();
    EXPECT_EQ(HPDF_SaveToFile(writer.document, path.c_str()), static_cast<HPDF_STATUS>(HPDF_OK));
    return path;
}

// The page's content streams uncompressed, one operator per line.
inline std::string pageContent(const std::string& pdf) {
    const std::string plain = pdf + ".qdf";
    runTool(std::string(VANTREL_QPDF) + " --qdf --object-streams=disable " + quoted(pdf) + " " + quoted(plain));
    return readBytes(plain);
}

inline int countLinesEndingWith(const std::string& text, const std::string& ending) {
    int count = 0;
    for (std::size_t at = text.find(ending + "\n"); at != std::string::npos; at = text.find(ending + "\n", at + 1))
        ++count;
    return count;
}

// A word as pdftotext -bbox places it, in points from the page's top-left corner.
struct PdfWord {
    std::string text;  // with pdftotext's XML escapes
    double xMin = 0, yMin = 0, xMax = 0, yMax = 0;
};

struct PdfPageWords {
    double width = 0, height = 0;
    std::vector<PdfWord> words;

    // The first word with that text, or a word of zero size far off the page.
    PdfWord find(const std::string& text) const {
        for (const auto& word : words)
            if (word.text == text) return word;
        return {text, -1e9, -1e9, -1e9, -1e9};
    }
};

inline double attribute(const std::string& line, const char* name) {
    const auto at = line.find(std::string(" ") + name + "=\"");
    return at == std::string::npos ? 0.0 : std::strtod(line.c_str() + at + std::string(name).size() + 3, nullptr);
}

// Every page of a PDF file with its words.
inline std::vector<PdfPageWords> pdfWords(const std::string& pdf) {
    std::vector<PdfPageWords> pages;
    std::istringstream html(runTool(std::string(VANTREL_PDFTOTEXT) + " -bbox " + quoted(pdf) + " -").output);
    for (std::string line; std::getline(html, line);) {
        if (line.find("<page ") != std::string::npos) {
            pages.push_back({attribute(line, "width"), attribute(line, "height"), {}});
        } else if (const auto open = line.find("<word "); open != std::string::npos && !pages.empty()) {
            const auto start = line.find('>', open) + 1;
            pages.back().words.push_back({line.substr(start, line.find("</word>") - start), attribute(line, "xMin"),
                                          attribute(line, "yMin"), attribute(line, "xMax"), attribute(line, "yMax")});
        }
    }
    return pages;
}

struct Image {
    int width = 0, height = 0;
    std::string pixels;  // RGB bytes, rows from the top

    bool near(int x, int y, int r, int g, int b, int tolerance) const {
        const auto* p = reinterpret_cast<const unsigned char*>(pixels.data()) + 3 * (y * width + x);
        return std::abs(p[0] - r) <= tolerance && std::abs(p[1] - g) <= tolerance && std::abs(p[2] - b) <= tolerance;
    }

    // Pixels darker than mid-grey in a box of points (at 72 dpi, a pixel is a point).
    int ink(double left, double top, double right, double bottom) const {
        int count = 0;
        for (int y = std::max(0, static_cast<int>(top)); y < std::min(height, static_cast<int>(bottom)); ++y)
            for (int x = std::max(0, static_cast<int>(left)); x < std::min(width, static_cast<int>(right)); ++x)
                count += static_cast<unsigned char>(pixels[static_cast<std::size_t>(3 * (y * width + x) + 1)]) < 128;
        return count;
    }
};

// A page (from 1) rendered at 72 dpi, so that a pixel is a point.
inline Image renderPage(const std::string& pdf, int page = 1) {
    const std::string prefix = pdf + ".render" + std::to_string(page);
    const std::string number = std::to_string(page);
    runTool(std::string(VANTREL_PDFTOPPM) + " -r 72 -f " + number + " -l " + number + " -singlefile " + quoted(pdf) +
            " " + quoted(prefix));
    std::istringstream ppm(readBytes(prefix + ".ppm"));
    std::string magic;
    int maxValue = 0;
    Image image;
    ppm >> magic >> image.width >> image.height >> maxValue;
    ppm.get();
    image.pixels.assign(std::istreambuf_iterator<char>(ppm), std::istreambuf_iterator<char>());
    EXPECT_EQ(magic, "P6");
    EXPECT_EQ(image.pixels.size(), static_cast<std::size_t>(3 * image.width * image.height));
    return image;
}

}  // namespace vntl::pdfcheck
