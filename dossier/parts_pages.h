#pragma once

// What to buy and how to wire the switches: the parts list grouped by kind
// with its total, then the switches table, flowing over as many portrait
// pages as they need ("composants", then "composants (suite)").

#include "dossier/dossier_context.h"

namespace vntl {

void drawPartsPages(DossierContext& context);

// Before a block `height` points tall: a new continuation page, content
// starting at y 56, when the block would come within 70 points of the bottom.
void makeRoom(DossierContext& context, double height);

}  // namespace vntl
