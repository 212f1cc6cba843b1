#include "dossier/dossier_pdf.h"
#include "dossier/font_files.h"
#include "dossier/pdf_writer.h"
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

// The kit's dossier request in its initial montage, the logo and fonts read
// from their files.
vntl::DossierRequest kitRequest(const vntl::Schematic& kit, const vntl::Montage& montage) {
    vntl::DossierRequest request;
    request.schematic = &kit;
    request.setup = montage.setup;
    request.gainDb = montage.gain;
    request.logoSvg = readFile(VANTREL_LOGO_SVG);
    for (const char* name : vntl::dossierFontFileNames)
        request.fonts.data.push_back(readFile(std::string(VANTREL_FONT_DIR) + "/" + name));
    return request;
}

// Renders the request into memory for each iteration; the PDF's size in bytes.
std::size_t renderEach(benchmark::State& state, const vntl::DossierRequest& request) {
    std::size_t size = 0;
    for (auto _ : state) {
        std::string bytes;
        const vntl::DossierResult result = vntl::buildDossierPdf(request, "", &bytes);
        if (!result.ok) state.SkipWithError(result.error.c_str());
        benchmark::DoNotOptimize(bytes.data());
        size = bytes.size();
    }
    return size;
}

// The kit's dossier rendered into memory as the editor asks for it: fonts
// and logo held in memory, a fresh memory with state.range(0) snapshots of
// different knob rotations, no file written. Goal: under 300 ms with 10.
void kitDossierIntoMemory(benchmark::State& state) {
    const vntl::Schematic kit = vntl::test::equaliserKit();
    const vntl::Montage montage = vntl::initialMontage(kit);
    vntl::DossierRequest request = kitRequest(kit, montage);
    for (int i = 0; i < state.range(0); ++i) {
        vntl::StoredSetting snapshot = vntl::makeStoredSetting(montage, std::to_string(i + 1));
        snapshot.knobs.fill(static_cast<double>(i % 5) / 4.0);
        request.storedSettings.push_back(snapshot);
    }
    state.counters["bytes"] = static_cast<double>(renderEach(state, request));
}
BENCHMARK(kitDossierIntoMemory)->Arg(0)->Arg(10)->Unit(benchmark::kMillisecond);

// The kit's dossier as above, without snapshots, its title and description
// in one script each (state.range(0): none, Japanese, Korean, Hindi, Thai):
// what the fallback fonts a script brings in cost in time and size.
void kitDossierTitledInScript(benchmark::State& state) {
    struct Texts {
        const char* label;
        const char* title;
        const char* description;
    };
    static const Texts scripts[] = {
        {"Latin", "", ""},
        {"Japanese", "日本語のフィルター", "受動回路による三帯域イコライザー"},
        {"Korean", "한국어 필터 가나다", "수동 필터의 설명입니다. 가장 좋은 소리를 위한 회로"},
        {"Hindi", "हिन्दी फ़िल्टर", "यह एक निष्क्रिय फ़िल्टर है जो ध्वनि को आकार देता है"},
        {"Thai", "ตัวกรองภาษาไทย", "ตัวกรองแบบพาสซีฟสำหรับเสียงที่ดีที่สุด"},
    };
    const Texts& texts = scripts[state.range(0)];
    const vntl::Schematic kit = vntl::test::equaliserKit();
    const vntl::Montage montage = vntl::initialMontage(kit);
    vntl::DossierRequest request = kitRequest(kit, montage);
    request.titleBlock.title = request.titleBlockTexts.values[0] = texts.title;
    request.titleBlock.description = request.titleBlockTexts.values[1] = texts.description;
    const std::size_t size = renderEach(state, request);
    state.SetLabel(texts.label);
    state.counters["bytes"] = static_cast<double>(size);
}
BENCHMARK(kitDossierTitledInScript)->DenseRange(0, 4)->Unit(benchmark::kMillisecond);

// One word of state.range(0) characters wrapped within a text column, as a
// long name or address typed without a space is: the time grows with the
// length, not with its square (a 32,000-character word took 2.45 s).
void longWordWrapped(benchmark::State& state) {
    vntl::PdfPageWriter writer;
    std::string error;
    if (!vntl::createDossierDocument(writer, vntl::fontFilesIn(VANTREL_FONT_DIR), error) || !writer.newPage(false)) {
        state.SkipWithError(error.c_str());
        return;
    }
    const std::string word(static_cast<std::size_t>(state.range(0)), 'a');
    for (auto _ : state) benchmark::DoNotOptimize(writer.wrap(vntl::fontCourier, 10.0, word, 480.0).size());
    state.SetComplexityN(state.range(0));
}
BENCHMARK(longWordWrapped)->Arg(8000)->Arg(32000)->Arg(65000)->Unit(benchmark::kMillisecond)->Complexity();

}  // namespace
