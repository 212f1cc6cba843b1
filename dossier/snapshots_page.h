#pragma once

// The stored settings page ("reglages"): the curve of every snapshot of the
// current memory in one chart, and a table of their control settings.

#include "dossier/dossier_context.h"

namespace vntl {

// The Setup a snapshot stands for: `base` with the snapshot's knob rotations
// and its switch positions (a position of 0 or less keeps base's). Linked
// partners are not made to follow: the snapshot holds every slot itself.
Setup snapshotSetup(const Schematic& schematic, const Setup& base, const StoredSetting& snapshot);

// The page, made only when the request has stored settings; counts its chart
// and curves. Each snapshot's row starts with a mark of its curve (colour,
// and dash once the colours go round); rows that would reach the footer
// continue on "reglages (suite)" pages, under the heading marked as
// continued and the table's header.
void drawSnapshotsPage(DossierContext& context);

}  // namespace vntl
