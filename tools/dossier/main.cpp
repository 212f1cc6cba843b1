// Writes the technical dossier of a schematic as a PDF file: a built-in
// schematic or a description file, at its default setup or as a saved
// project holds it.
//
//   vantrel_dossier [options] SCHEMATIC OUT.pdf

#include "dossier/dossier_pdf.h"
#include "dossier/font_files.h"
#include "engine/documents/montage.h"
#include "engine/documents/project_file.h"
#include "engine/model/builtin_schematics.h"
#include "engine/model/schematic_reader.h"

#include <cstring>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

namespace {

constexpr const char* usage =
    "usage: vantrel_dossier [options] SCHEMATIC OUT.pdf\n"
    "  SCHEMATIC        a built-in schematic's id (vantrel-kit, brique-passe-bas, ...)\n"
    "                   or a schematic description file (.json)\n"
    "  --project FILE   the setup, snapshots and title block of a saved project (.vtproj)\n"
    "  --fonts DIR      folder of the six TrueType fonts (default: the setup's font cache)\n"
    "  --logo FILE      the maker's logo in SVG (default: resources/logo.svg)\n";

bool readFile(const std::string& path, std::string& text) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::ostringstream content;
    content << in.rdbuf();
    text = content.str();
    return static_cast<bool>(in) || in.eof();
}

struct Options {
    std::string schematic;
    std::string output;
    std::string project;
    std::string fonts = VANTREL_FONT_DIR;
    std::string logo = VANTREL_LOGO_SVG;
};

bool parseOptions(int argc, char** argv, Options& options) {
    std::string* positional[] = {&options.schematic, &options.output};
    int positionals = 0;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        std::string* value = arg == "--project" ? &options.project
                             : arg == "--fonts" ? &options.fonts
                             : arg == "--logo"  ? &options.logo
                                                : nullptr;
        if (value != nullptr) {
            if (++i == argc) return false;
            *value = argv[i];
        } else if (arg.rfind("--", 0) == 0 || positionals == 2) {
            return false;
        } else {
            *positional[positionals++] = arg;
        }
    }
    return positionals == 2;
}

// A built-in schematic by its id, else a description file.
bool loadSchematic(const std::string& name, vntl::Schematic& schematic, std::string& message) {
    for (auto& builtin : vntl::loadBuiltinSchematics()) {
        if (builtin.ok && builtin.schematic.id == name) {
            schematic = std::move(builtin.schematic);
            return true;
        }
    }
    std::string text;
    if (!readFile(name, text)) {
        message = "no built-in schematic of that id and no readable file: " + name;
        return false;
    }
    auto loaded = vntl::loadSchematic(text);
    if (!loaded.ok) {
        message = name + ": " + loaded.message;
        return false;
    }
    schematic = std::move(loaded.schematic);
    return true;
}

// The title block's texts as the cartouche and the cover show them; the
// labels stay the French defaults.
vntl::TitleBlockTexts shownTexts(const vntl::TitleBlock& block) {
    vntl::TitleBlockTexts texts;
    texts.values = {block.title, block.description, block.author, block.company, block.site, block.revision};
    texts.created = block.created;
    texts.revised = block.revised;
    return texts;
}

}  // namespace

int main(int argc, char** argv) {
    Options options;
    if (!parseOptions(argc, argv, options)) {
        std::cerr << usage;
        return 2;
    }

    vntl::Schematic schematic;
    std::string message;
    if (!loadSchematic(options.schematic, schematic, message)) {
        std::cerr << message << "\n";
        return 1;
    }
    vntl::Montage montage = vntl::initialMontage(schematic);
    vntl::TitleBlock titleBlock;
    if (!options.project.empty()) {
        std::string text;
        if (!readFile(options.project, text)) {
            std::cerr << "cannot read " << options.project << "\n";
            return 1;
        }
        if (!vntl::openProject(schematic, text, montage, titleBlock, message)) {
            std::cerr << options.project << ": " << message << "\n";
            return 1;
        }
    }

    vntl::DossierRequest request;
    request.schematic = &schematic;
    request.setup = montage.setup;
    request.storedSettings = montage.storedSettings;
    request.gainDb = montage.gain;
    request.titleBlock = titleBlock;
    request.titleBlockTexts = shownTexts(titleBlock);
    request.producer = "Vantrel 1.0 (5.9.7)";
    request.fonts = vntl::fontFilesIn(options.fonts);
    if (!readFile(options.logo, request.logoSvg)) std::cerr << "no logo: cannot read " << options.logo << "\n";

    const vntl::DossierResult result = vntl::buildDossierPdf(request, options.output, nullptr);
    if (!result.ok) {
        std::cerr << "dossier not written: " << result.error << "\n";
        return 1;
    }
    std::cout << options.output << ": " << result.sections.size() << " pages (";
    for (std::size_t i = 0; i < result.sections.size(); ++i) std::cout << (i > 0 ? ", " : "") << result.sections[i];
    std::cout << "), " << result.partCount << " parts, " << result.switchRowCount << " switches\n";
    return 0;
}
