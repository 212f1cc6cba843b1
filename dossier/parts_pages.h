#pragma once

// What to buy and how to wire the switches: the parts list grouped by kind
// with its total, then the switches table, flowing over as many portrait
// pages as they need ("composants", then "composants (suite)").

#include "dossier/dossier_context.h"

namespace vntl {

void drawPartsPages(DossierContext& context);

}  // namespace vntl
