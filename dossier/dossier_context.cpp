#include "dossier/dossier_context.h"

#include "dossier/dossier_text.h"

#include <cmath>

namespace vntl {

namespace {

std::string sourceAndLoad(const DossierRequest& request, const DossierContext& context) {
    const double load = request.setup.load;
    const std::string loadText = std::isfinite(load)
                                     ? dossierValueText(ComponentKind::Resistor, load, request.decimalSeparator)
                                     : context.text("dossier.loadInfinite");
    return context.text("dossier.source") + " " +
           dossierValueText(ComponentKind::Resistor, request.setup.source, request.decimalSeparator) + ", " +
           context.text("dossier.load") + " " + loadText;
}

}  // namespace

DossierContext::DossierContext(const DossierRequest& request, PdfPageWriter& writer, DossierResult& result)
    : request(request), schematic(*request.schematic), writer(writer), result(result), setup(request.setup) {
    const TitleBlock& block = request.titleBlock;
    titleText = block.title.empty() ? schematic.name : block.title;
    revisionText = block.revision.empty() ? "\xE2\x80\x94" : block.revision;
    sourceLoadLine = sourceAndLoad(request, *this);
    switchRows = buildSwitchTable(schematic, setup, request.decimalSeparator);
}

std::string DossierContext::text(const char* key, const std::string& a1, const std::string& a2) const {
    return dossierTextWith(request.texts, key, a1, a2);
}

std::string DossierContext::frequency(double hz) const {
    return frequencyText(request.texts, hz, request.decimalSeparator);
}

bool startPage(DossierContext& context, bool landscape, const char* section) {
    if (!context.writer.newPage(landscape)) return false;
    context.result.sections.emplace_back(section);
    return true;
}

}  // namespace vntl
