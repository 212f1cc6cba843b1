#pragma once

// The dossier's own French texts. Plain strings, no JUCE: the dossier falls
// back on this table for any key its request does not carry.

#include <map>
#include <string>

// Key -> French text (UTF-8), made on first use and never changed.
const std::map<std::string, std::string>& dossierTexts();
