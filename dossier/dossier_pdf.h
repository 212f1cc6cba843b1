#pragma once

// The technical dossier in one call: cover, schematic, parts and switches,
// response curves, snapshots and build notes, each page with its footer,
// rendered into memory and, when asked, written to a file. Message thread;
// keeps no state between calls.

#include "dossier/dossier_request.h"

#include <string>

namespace vntl {

// Builds the whole document for the request. When `path` is not empty the PDF
// replaces that file, through a temporary file beside it, only once it is
// whole; when `bytes` is not null it receives the PDF. `ok` is true only when
// everything asked for succeeded; on failure `bytes` and any existing file
// are left as they were, and `error` holds a French message.
DossierResult buildDossierPdf(const DossierRequest& request, const std::string& path, std::string* bytes);

}  // namespace vntl
