// Writes the technical dossier of a schematic as a PDF file: a built-in
// schematic or a description file, at its default setup or as a saved
// project holds it.
//
//   vantrel_dossier [options] SCHEMATIC OUT.pdf

#include "dossier/dossier_pdf.h"
#include "dossier/font_files.h"
#include "dossier/logo_reader.h"
#include "engine/documents/montage.h"
#include "engine/documents/project_file.h"
#include "engine/documents/read_file.h"
#include "engine/model/builtin_schematics.h"
#include "engine/model/schematic_reader.h"

#include <filesystem>
#include <iostream>
#include <string>
#include <system_error>
#include <vector>

namespace {

// The tool speaks French, as the dossier's own messages do.
constexpr const char* usage =
    "usage : vantrel_dossier [options] SCHÉMA SORTIE.pdf\n"
    "  SCHÉMA             l'identifiant d'un schéma intégré (vantrel-kit, brique-passe-bas…)\n"
    "                     ou un fichier de description de schéma (.json)\n"
    "  SORTIE.pdf         le fichier du dossier, créé ou remplacé\n"
    "  --project FICHIER  l'état du circuit, les réglages mémorisés et le cartouche d'un projet (.vtproj)\n"
    "  --fonts DOSSIER    le dossier des six polices TrueType (par défaut : le cache de l'installation)\n"
    "  --logo FICHIER     le logo du fabricant en SVG (par défaut : resources/logo.svg)\n";

struct Options {
    std::string schematic;
    std::string output;
    std::string project;
    std::string fonts = VANTREL_FONT_DIR;
    std::string logo = VANTREL_LOGO_SVG;
};

// The options and the two arguments; false with a message naming the argument that is wrong.
bool parseOptions(int argc, char** argv, Options& options, std::string& message) {
    std::string* positional[] = {&options.schematic, &options.output};
    int positionals = 0;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        std::string* value = arg == "--project" ? &options.project
                             : arg == "--fonts" ? &options.fonts
                             : arg == "--logo"  ? &options.logo
                                                : nullptr;
        if (value != nullptr) {
            if (++i == argc) {
                message = arg + " : la valeur manque";
                return false;
            }
            *value = argv[i];
        } else if (arg.rfind("--", 0) == 0) {
            message = arg + " : option inconnue";
            return false;
        } else if (positionals == 2) {
            message = "« " + arg + " » : argument de trop";
            return false;
        } else {
            *positional[positionals++] = arg;
        }
    }
    if (positionals < 2) {
        message = positionals == 0 ? "SCHÉMA et SORTIE.pdf manquent" : "SORTIE.pdf manque";
        return false;
    }
    return true;
}

// A built-in schematic by its id, else a description file.
bool loadSchematic(const std::string& name, vntl::Schematic& schematic, std::string& message) {
    for (auto& builtin : vntl::loadBuiltinSchematics()) {
        if (builtin.ok && builtin.schematic.id == name) {
            schematic = std::move(builtin.schematic);
            return true;
        }
    }
    std::string text, reason;
    if (!vntl::readRegularFile(name, vntl::maxNamedFileBytes, text, reason)) {
        message = "« " + name + " » : ni schéma intégré de cet identifiant, ni fichier lisible (" + reason + ")";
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

// The dossier written over one of the files it is made from would destroy
// that file (a description, a project, the logo, a font), and the run would
// report success: refused, whatever links or names lead to the same file.
bool refuseOverwritingInputs(const Options& options, std::string& message) {
    std::vector<std::pair<std::string, const char*>> inputs{
        {options.schematic, "la description du schéma"}, {options.project, "le projet"}, {options.logo, "le logo"}};
    for (const auto& path : vntl::fontFilesIn(options.fonts).paths) inputs.emplace_back(path, "une des polices");
    for (const auto& [input, role] : inputs) {
        std::error_code error;
        if (!input.empty() && std::filesystem::equivalent(options.output, input, error) && !error) {
            message = "SORTIE.pdf « " + options.output + " » serait écrit sur " + role + " « " + input +
                      " », qui serait perdu : choisissez un autre fichier";
            return false;
        }
    }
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

// "0 composant", "1 composant", "2 composants".
std::string counted(int count, const char* one, const char* many) {
    return std::to_string(count) + " " + (count <= 1 ? one : many);
}

}  // namespace

int main(int argc, char** argv) {
    Options options;
    std::string message;
    if (!parseOptions(argc, argv, options, message)) {
        std::cerr << message << "\n" << usage;
        return 2;
    }
    // The dossier would be made and thrown away, and the run look like a success.
    if (options.output.empty()) {
        std::cerr << "SORTIE.pdf est vide : aucun fichier où écrire le dossier\n";
        return 1;
    }
    if (!refuseOverwritingInputs(options, message)) {
        std::cerr << message << "\n";
        return 1;
    }

    vntl::Schematic schematic;
    if (!loadSchematic(options.schematic, schematic, message)) {
        std::cerr << message << "\n";
        return 1;
    }
    vntl::Montage montage = vntl::initialMontage(schematic);
    vntl::TitleBlock titleBlock;
    if (!options.project.empty()) {
        std::string bytes, reason;
        if (!vntl::readRegularFile(options.project, vntl::maxNamedFileBytes, bytes, reason)) {
            std::cerr << options.project << " : fichier illisible (" << reason << ")\n";
            return 1;
        }
        // Decoded as the plug-in's window opens it: one saved in UTF-16 or
        // Windows-1252 is the same project.
        const std::string text = vntl::decodedFileText(bytes.data(), bytes.size());
        if (!vntl::openProject(schematic, text, montage, titleBlock, message)) {
            std::cerr << options.project << " : " << message << "\n";
            return 1;
        }
        if (!message.empty()) std::cerr << "attention : " << options.project << " : " << message << "\n";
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
    // A logo that cannot be read is left out, and said so; one the cover
    // cannot draw is said among the dossier's warnings.
    if (std::string reason; !vntl::readRegularFile(options.logo, vntl::maxLogoBytes, request.logoSvg, reason))
        std::cerr << "attention : " << options.logo << " : logo illisible (" << reason
                  << "), la couverture sera sans logo\n";

    const vntl::DossierResult result = vntl::buildDossierPdf(request, options.output, nullptr);
    if (!result.ok) {
        std::cerr << "dossier non écrit : " << result.error << "\n";
        return 1;
    }
    for (const auto& warning : result.warnings) std::cerr << "attention : " << warning << "\n";
    std::cout << options.output << " : " << counted(static_cast<int>(result.sections.size()), "page", "pages") << " (";
    for (std::size_t i = 0; i < result.sections.size(); ++i) std::cout << (i > 0 ? ", " : "") << result.sections[i];
    std::cout << "), " << counted(result.partCount, "composant", "composants") << ", "
              << counted(result.switchRowCount, "sélecteur", "sélecteurs") << "\n";
    return 0;
}
