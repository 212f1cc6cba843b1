#pragma once

// The six fonts as the setup fetches them into its font cache, by slot: what
// the development tools, the tests and the benchmarks hand the dossier.

#include "dossier/dossier_request.h"

#include <array>
#include <string>

namespace vntl {

inline constexpr std::array<const char*, dossierFontCount> dossierFontFileNames = {
    "Jost_400Regular.ttf",       "Jost_500Medium.ttf",          "IBMPlexMono_400Regular.ttf",
    "IBMPlexMono_500Medium.ttf", "CourierPrime_400Regular.ttf", "CourierPrime_700Bold.ttf",
};

// The six font paths in `folder`, read from their files.
inline DossierFontSources fontFilesIn(const std::string& folder) {
    DossierFontSources sources;
    for (std::size_t slot = 0; slot < sources.paths.size(); ++slot)
        sources.paths[slot] = folder + "/" + dossierFontFileNames[slot];
    return sources;
}

}  // namespace vntl
