#include "dossier/dossier_pdf.h"
#include "dossier/font_files.h"
#include "engine/documents/montage.h"
#include "tests/engine/test_circuits.h"

#include <benchmark/benchmark.h>

#include <fstream>
#include <iterator>
#include <string>

namespace {

std::string readFile(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

// The kit's dossier rendered into memory as the editor asks for it: fonts
// and logo held in memory, a fresh memory with state.range(0) snapshots of
// different knob rotations, no file written. Goal: under 300 ms with 10.
void kitDossierIntoMemory(benchmark::State& state) {
    const vntl::Schematic kit = vntl::test::equaliserKit();
    const vntl::Montage montage = vntl::initialMontage(kit);
    vntl::DossierRequest request;
    request.schematic = &kit;
    request.setup = montage.setup;
    request.gainDb = montage.gain;
    for (int i = 0; i < state.range(0); ++i) {
        vntl::StoredSetting snapshot = vntl::makeStoredSetting(montage, std::to_string(i + 1));
        snapshot.knobs.fill(static_cast<double>(i % 5) / 4.0);
        request.storedSettings.push_back(snapshot);
    }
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
BENCHMARK(kitDossierIntoMemory)->Arg(0)->Arg(10)->Unit(benchmark::kMillisecond);

}  // namespace
