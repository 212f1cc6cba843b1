#include "dossier/dossier_pdf.h"
#include "dossier/font_files.h"
#include "dossier/logo_reader.h"
#include "engine/documents/montage.h"
#include "tests/engine/test_circuits.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <random>
#include <string>

namespace {

// A drawing program's export of state.range(0) shapes, each a closed
// outline of 100 cubic curves in relative numbers with three decimals,
// filled and stroked, styled the way such programs style them; in layers
// of 50 under a matrix, the whole clipped to the page, with the program's
// own view settings and metadata: about 4.3 kB a shape.
std::string drawingProgramLogo(int shapes) {
    std::mt19937 random(1);
    std::uniform_real_distribution<double> step(-3.0, 3.0), place(10.0, 200.0);
    std::uniform_int_distribution<int> colour(0, 0xffffff);
    char number[64];
    std::string svg =
        "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"no\"?>\n"
        "<svg width=\"210mm\" height=\"297mm\" viewBox=\"0 0 210 297\" version=\"1.1\" id=\"svg5\" "
        "inkscape:version=\"1.2.2\" sodipodi:docname=\"logo.svg\" "
        "xmlns:inkscape=\"http://www.inkscape.org/namespaces/inkscape\" "
        "xmlns:sodipodi=\"http://sodipodi.sourceforge.net/DTD/sodipodi-0.dtd\" "
        "xmlns=\"http://www.w3.org/2000/svg\" xmlns:svg=\"http://www.w3.org/2000/svg\" "
        "xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\" xmlns:cc=\"http://creativecommons.org/ns#\" "
        "xmlns:dc=\"http://purl.org/dc/elements/1.1/\">\n"
        "<sodipodi:namedview id=\"namedview7\" pagecolor=\"#ffffff\" bordercolor=\"#666666\" "
        "inkscape:document-units=\"mm\" showgrid=\"false\" inkscape:zoom=\"0.5\" inkscape:current-layer=\"layer1\"/>\n"
        "<defs id=\"defs2\"><clipPath clipPathUnits=\"userSpaceOnUse\" id=\"clipPath1\"><rect id=\"rect1\" "
        "width=\"200\" height=\"280\" x=\"5\" y=\"8\"/></clipPath></defs>\n"
        "<metadata id=\"metadata1\"><rdf:RDF><cc:Work rdf:about=\"\"><dc:format>image/svg+xml</dc:format>"
        "<dc:title>Logo</dc:title></cc:Work></rdf:RDF></metadata>\n"
        "<g inkscape:label=\"Calque 1\" inkscape:groupmode=\"layer\" id=\"layer1\" "
        "transform=\"translate(-12.5,-3.25)\" clip-path=\"url(#clipPath1)\">\n";
    for (int shape = 0; shape < shapes; ++shape) {
        if (shape % 50 == 0) {
            if (shape > 0) svg += "</g>\n";
            std::snprintf(number, sizeof number, "<g transform=\"matrix(0.98,0.02,-0.02,0.98,%d,%d)\">\n", shape % 7,
                          shape % 11);
            svg += number;
        }
        std::snprintf(number, sizeof number, "<path style=\"fill:#%06x;fill-opacity:1;fill-rule:evenodd;",
                      colour(random));
        svg += number;
        std::snprintf(number, sizeof number, "stroke:#%06x;stroke-width:0.264583;", colour(random));
        svg += number;
        std::snprintf(number, sizeof number, "stroke-linecap:round;stroke-opacity:1\" d=\"m %.3f,%.3f c", place(random),
                      place(random));
        svg += number;
        for (int curve = 0; curve < 100; ++curve) {
            for (int point = 0; point < 3; ++point) {
                std::snprintf(number, sizeof number, " %.3f,%.3f", step(random), step(random));
                svg += number;
            }
        }
        svg += " z\" id=\"path" + std::to_string(shape) + "\" sodipodi:nodetypes=\"" + std::string(100, 'c') + "\"/>\n";
    }
    return svg + "</g>\n</g>\n</svg>\n";
}

// A drawing program's logo of state.range(0) shapes read, as the cover
// reads it before drawing. Goal: a few megabytes well under a second.
void drawingProgramLogoRead(benchmark::State& state) {
    const std::string svg = drawingProgramLogo(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        vntl::Logo logo;
        std::string reason;
        if (!vntl::readLogo(svg, logo, reason)) state.SkipWithError(reason.c_str());
        benchmark::DoNotOptimize(logo.shapes.data());
    }
    state.counters["bytes"] = static_cast<double>(svg.size());
}
BENCHMARK(drawingProgramLogoRead)->Arg(250)->Arg(1000)->Unit(benchmark::kMillisecond);

// The kit's dossier with that logo on its cover (none for 0), rendered into memory.
void drawingProgramLogoDossier(benchmark::State& state) {
    const vntl::Schematic kit = vntl::test::equaliserKit();
    const vntl::Montage montage = vntl::initialMontage(kit);
    vntl::DossierRequest request;
    request.schematic = &kit;
    request.setup = montage.setup;
    request.gainDb = montage.gain;
    if (state.range(0) > 0) request.logoSvg = drawingProgramLogo(static_cast<int>(state.range(0)));
    request.fonts = vntl::fontFilesIn(VANTREL_FONT_DIR);
    std::size_t size = 0;
    for (auto _ : state) {
        std::string bytes;
        const vntl::DossierResult result = vntl::buildDossierPdf(request, "", &bytes);
        if (!result.ok || !result.warnings.empty())
            state.SkipWithError(result.ok ? result.warnings.front().c_str() : result.error.c_str());
        size = bytes.size();
    }
    state.counters["bytes"] = static_cast<double>(size);
}
BENCHMARK(drawingProgramLogoDossier)->Arg(0)->Arg(1000)->Unit(benchmark::kMillisecond);

}  // namespace
