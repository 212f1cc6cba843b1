#pragma once

// Helpers of the end-to-end tests: run the headless host, read its files.

#include <filesystem>
#include <string>
#include <vector>

namespace e2e {

struct RunResult {
    int exitCode = -1;
    std::string output;  // stdout and stderr together
};

// Runs the host with the built bundle: vantrel_host COMMAND BUNDLE ARGS...
// A run past ten minutes is stopped, with the exit code 124.
RunResult runHost(const std::string& command, const std::vector<std::string>& args = {});

// Runs the dossier tool: vantrel_dossier ARGS..., stopped likewise.
RunResult runDossierTool(const std::vector<std::string>& args);

// A fresh, empty folder for one test's files.
std::filesystem::path scratchFolder(const std::string& name);

struct Wav {
    int channels = 0;
    double sampleRate = 0;
    std::vector<std::vector<float>> samples;  // per channel
};
// Reads the 32-bit float WAV files the host writes.
Wav readWav(const std::filesystem::path& file);

struct ResponseRow {
    double frequency, magnitudeDb, phaseDegrees;
};
std::vector<ResponseRow> readResponseCsv(const std::filesystem::path& file);

// The text after "key: " on the first line that starts with it.
std::string field(const std::string& output, const std::string& key);

// Bytes in the framework's state wrapper: "VC2!", the length, the text, a zero.
std::string wrapState(const std::string& xml);

// The symbols a shared object defines in its dynamic symbol table: what the
// dynamic linker lets other modules bind to.
struct DynamicSymbol {
    std::string name;
    int binding = 0;  // STB_GLOBAL, STB_WEAK, STB_GNU_UNIQUE...
};
std::vector<DynamicSymbol> definedDynamicSymbols(const std::filesystem::path& sharedObject);

// The module file inside the built bundle.
std::filesystem::path bundleModule();

void writeFile(const std::filesystem::path& file, const std::string& bytes);
std::string readFile(const std::filesystem::path& file);

}  // namespace e2e
