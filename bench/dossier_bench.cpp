#include "dossier/dossier_pdf.h"
#include "dossier/font_files.h"
#include "tests/engine/test_circuits.h"

#include <benchmark/benchmark.h>

#include <fstream>
#include <iterator>

namespace {

std::string readFile(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

// The kit's dossier rendered into memory as the editor asks for it: fonts
// and logo held in memory, the default setup, no file written.
void kitDossierIntoMemory(benchmark::State& state) {
    const vntl::Schematic kit = vntl::test::equaliserKit();
    vntl::DossierRequest request;
    request.schematic = &kit;
    request.setup = vntl::defaultSetup(kit);
    request.logoSvg = readFile(VANTREL_LOGO_SVG);
    for (const char* name : vntl::dossierFontFileNames)
        request.fonts.data.push_back(readFile(std::string(VANTREL_FONT_DIR) + "/" + name));
    for (auto _ : state) {
        std::string bytes;
        const vntl::DossierResult result = vntl::buildDossierPdf(request, "", &bytes);
        if (!result.ok) state.SkipWithError(result.error.c_str());
        benchmark::DoNotOptimize(bytes.data());
    }
}
BENCHMARK(kitDossierIntoMemory)->Unit(benchmark::kMillisecond);

}  // namespace
