#pragma once

// The edits the editor (and the processor) pass into the edit pipeline. Each
// changes a copy and answers whether it claims a change; the pipeline compares.

#include "plugin/VantrelProcessor.h"

namespace edits {

SetupEdit linkEdit(int link, bool linked);
SetupEdit renumberEdit();
SetupEdit adoptSeriesEdit(const vntl::SeriesChoice& choice);
SetupEdit seriesModeEdit(bool seriesMode);
SetupEdit revertAllEdit();
SetupEdit revertOneEdit(int component);
SetupEdit valueEdit(int component, double value, vntl::Taper taper, double dcr);
// `code` receives 0 toggled, 1 refused (last enabled position), 2 invalid.
SetupEdit positionEnableEdit(int& code, int switchSlot, int position);
SetupEdit wireEdit(int wire);
SetupEdit sourceLoadEdit(double sourceOhms, double loadOhms);

StoredSettingsEdit moveStoredEdit(int from, int to);
StoredSettingsEdit deleteStoredEdit(int index);
StoredSettingsEdit updateStoredEdit(int index, const vntl::Montage& montage);
StoredSettingsEdit renameStoredEdit(int index, const std::string& name);
// `index` receives the new entry's index.
StoredSettingsEdit appendStoredEdit(const vntl::StoredSetting& setting, int& index);

}  // namespace edits
