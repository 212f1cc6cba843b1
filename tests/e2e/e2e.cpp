/*
 * Starts the host and the dossier tool as child processes through the shell, then reads what they
 * leave behind. Both runners build a word list and hand it to one function, which quotes the words
 * and captures the output and exit code; single values are then picked out of that output by key.
 * The WAV and ELF readers load the whole file and copy values out at computed offsets, throwing
 * when the format is not the one expected. State bytes made here go to the host through a file.
 */
#include "e2e.h"

#include <elf.h>
#include <sys/wait.h>
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace e2e {

namespace {

// Appends s to the command line in single quotes.
void appendQuoted(std::string& line, const std::string& s) {
    line += " '";
    for (char c : s) {
        // Nothing can be escaped inside single quotes, so the quote is closed, an escaped one
        // added and the quoting reopened: it's becomes 'it'\''s'.
        if (c == '\'')
            line.append("'\\''");
        else
            line.push_back(c);
    }
    line.push_back('\'');
}

}  // namespace

namespace {

// A program that never ends fails its test rather than the whole run.
RunResult run(const std::vector<std::string>& words) {
    // KILL follows ten seconds later for a process that outlives the first signal.
    std::string line = "timeout --kill-after=10 600";
    for (const auto& word : words) appendQuoted(line, word);
    line.append(" 2>&1");
    RunResult result;
    FILE* pipe = popen(line.c_str(), "r");
    // The exit code stays -1, which no process can return, so a failed start differs from any real
    // exit.
    if (pipe == nullptr) return result;
    std::array<char, 4096> buffer{};
    // Reading to the end before pclose keeps the child from blocking on a full pipe.
    size_t n;
    while ((n = fread(buffer.data(), 1, buffer.size(), pipe)) > 0) result.output.append(buffer.data(), n);
    const int status = pclose(pipe);
    result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}

}  // namespace

RunResult runHost(const std::string& command, const std::vector<std::string>& args) {
    std::vector<std::string> words{VANTREL_HOST, command, VANTREL_BUNDLE};
    words.insert(words.end(), args.begin(), args.end());
    return run(words);
}

RunResult runDossierTool(const std::vector<std::string>& args) {
    std::vector<std::string> words{VANTREL_DOSSIER_TOOL};
    words.insert(words.end(), args.begin(), args.end());
    return run(words);
}

std::filesystem::path scratchFolder(const std::string& name) {
    // The process id keeps test programs running at once apart. Within one process, asking for the
    // same name again deletes the earlier files.
    auto dir = std::filesystem::temp_directory_path() / ("vantrel-e2e-" + std::to_string(getpid())) / name;
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    return dir;
}

Wav readWav(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // memcpy allows unaligned offsets and takes the machine's byte order. The bounds are the
    // caller's to check.
    auto u32 = [&](size_t at) {
        uint32_t v;
        std::memcpy(&v, bytes.data() + at, 4);
        return v;
    };
    auto u16 = [&](size_t at) {
        uint16_t v;
        std::memcpy(&v, bytes.data() + at, 2);
        return v;
    };
    if (bytes.size() < 12 || std::memcmp(bytes.data(), "RIFF", 4) != 0 || std::memcmp(bytes.data() + 8, "WAVE", 4) != 0)
        throw std::runtime_error("not a WAV file: " + file.string());
    Wav wav;
    int bits = 0;
    for (size_t at = 12; at + 8 <= bytes.size();) {
        const std::string id(bytes.data() + at, 4);
        const size_t size = u32(at + 4);
        const size_t body = at + 8;
        // A chunk claiming more bytes than remain ends the walk, so a file without a complete data
        // chunk gives no samples rather than an exception.
        if (body + size > bytes.size()) break;
        if (id == "fmt ") {
            wav.channels = u16(body + 2);
            wav.sampleRate = u32(body + 4);
            bits = u16(body + 14);
        } else if (id == "data") {
            // The format chunk must come before the data: until it is read, bits is 0 and this
            // throws.
            if (bits != 32 || wav.channels == 0) throw std::runtime_error("expected 32-bit float samples");
            const size_t frames = size / (4u * static_cast<size_t>(wav.channels));
            wav.samples.assign(static_cast<size_t>(wav.channels), std::vector<float>(frames));
            // Samples are interleaved in the file: in stereo, frame 3 of channel 1 lies 4 * (3 * 2
            // + 1) = 28 bytes into the body.
            for (size_t f = 0; f < frames; ++f)
                for (int ch = 0; ch < wav.channels; ++ch)
                    std::memcpy(
                        &wav.samples[static_cast<size_t>(ch)][f],
                        bytes.data() + body + 4 * (f * static_cast<size_t>(wav.channels) + static_cast<size_t>(ch)), 4);
        }
        // Chunks are padded to an even length, so a size of 5 advances by 6.
        at = body + size + (size & 1);
    }
    return wav;
}

std::vector<ResponseRow> readResponseCsv(const std::filesystem::path& file) {
    std::ifstream in(file);
    std::string line;
    std::getline(in, line);  // header
    std::vector<ResponseRow> rows;
    while (std::getline(in, line)) {
        std::istringstream s(line);
        // Numbers are read with a decimal point whatever the global locale.
        s.imbue(std::locale::classic());
        ResponseRow r{};
        char comma;
        // A line without three numbers is skipped, so a short row count is the only sign of it.
        if (s >> r.frequency >> comma >> r.magnitudeDb >> comma >> r.phaseDegrees) rows.push_back(r);
    }
    return rows;
}

std::string field(const std::string& output, const std::string& key) {
    std::istringstream s(output);
    std::string line;
    const std::string prefix = key + ": ";
    while (std::getline(s, line))
        if (line.rfind(prefix, 0) == 0) return line.substr(prefix.size());
    // A missing key and an empty value look the same to the caller.
    return {};
}

std::string wrapState(const std::string& xml) {
    std::string bytes = "VC2!";
    // The length counts the final zero and goes out low byte first: 299 characters give 300,
    // written 2C 01 00 00.
    const auto length = static_cast<uint32_t>(xml.size() + 1);
    for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<char>((length >> (8 * i)) & 0xff));
    bytes += xml;
    bytes.push_back('\0');
    return bytes;
}

std::vector<DynamicSymbol> definedDynamicSymbols(const std::filesystem::path& sharedObject) {
    const std::string bytes = readFile(sharedObject);
    auto read = [&](size_t at, auto& value) {
        if (at + sizeof value > bytes.size()) throw std::runtime_error("truncated ELF file: " + sharedObject.string());
        std::memcpy(&value, bytes.data() + at, sizeof value);
    };
    Elf64_Ehdr header;
    read(0, header);
    if (std::memcmp(header.e_ident, ELFMAG, SELFMAG) != 0 || header.e_ident[EI_CLASS] != ELFCLASS64)
        throw std::runtime_error("not a 64-bit ELF file: " + sharedObject.string());
    std::vector<Elf64_Shdr> sections(header.e_shnum);
    for (size_t i = 0; i < sections.size(); ++i) read(header.e_shoff + i * header.e_shentsize, sections[i]);

    std::vector<DynamicSymbol> symbols;
    for (const Elf64_Shdr& table : sections) {
        if (table.sh_type != SHT_DYNSYM) continue;
        // A symbol table's link is the index of the section holding its names; at() throws if it
        // is out of range.
        const Elf64_Shdr& names = sections.at(table.sh_link);
        for (size_t at = table.sh_offset; at + sizeof(Elf64_Sym) <= table.sh_offset + table.sh_size;
             at += sizeof(Elf64_Sym)) {
            Elf64_Sym symbol;
            read(at, symbol);
            // Undefined symbols are imports, and local ones cannot be bound to from outside.
            if (symbol.st_shndx == SHN_UNDEF || ELF64_ST_BIND(symbol.st_info) == STB_LOCAL) continue;
            if (names.sh_offset + symbol.st_name >= bytes.size())
                throw std::runtime_error("symbol name out of the file: " + sharedObject.string());
            symbols.push_back({bytes.c_str() + names.sh_offset + symbol.st_name, ELF64_ST_BIND(symbol.st_info)});
        }
    }
    return symbols;
}

std::filesystem::path bundleModule() {
    const std::filesystem::path bundle = VANTREL_BUNDLE;
    return bundle / "Contents" / "x86_64-linux" / (bundle.stem().string() + ".so");
}

void writeFile(const std::filesystem::path& file, const std::string& bytes) {
    std::ofstream out(file, std::ios::binary);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::string readFile(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    // A file that cannot be opened reads as empty.
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

}  // namespace e2e
