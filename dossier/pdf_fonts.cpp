#include "dossier/pdf_fonts.h"

#include "dossier/dossier_request.h"

#include <hpdf_fontdef.h>
#include <hpdf_objects.h>
#include <hpdf_streams.h>

#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <system_error>
#include <vector>

namespace vntl {

namespace {

std::uint32_t bigEndian(const std::string& bytes, std::size_t at, int count) {
    std::uint32_t value = 0;
    for (int i = 0; i < count; ++i) value = (value << 8) | static_cast<unsigned char>(bytes[at + i]);
    return value;
}

std::string identityUnicodeMap() {
    std::string map =
        "/CIDInit /ProcSet findresource begin\n12 dict begin\nbegincmap\n"
        "/CIDSystemInfo << /Registry (Adobe) /Ordering (UCS) /Supplement 0 >> def\n"
        "/CMapName /Adobe-Identity-UCS def\n/CMapType 2 def\n"
        "1 begincodespacerange\n<0000> <FFFF>\nendcodespacerange\n";
    // One range per high byte (a range may only vary its last byte), at most
    // 100 per block; the surrogate codes D800-DFFF are no characters.
    int highs[248];
    int count = 0;
    for (int high = 0; high < 256; ++high)
        if (high < 0xD8 || high > 0xDF) highs[count++] = high;
    for (int first = 0; first < count; first += 100) {
        const int n = count - first < 100 ? count - first : 100;
        map += std::to_string(n) + " beginbfrange\n";
        for (int i = first; i < first + n; ++i) {
            char line[32];
            std::snprintf(line, sizeof line, "<%02X00> <%02XFF> <%02X00>\n", highs[i], highs[i], highs[i]);
            map += line;
        }
        map += "endbfrange\n";
    }
    // U+FDD0 stands for a character past the codes (fontSafeCharacter): read back as U+FFFD.
    map += "1 beginbfchar\n<FDD0> <FFFD>\nendbfchar\n";
    return map + "endcmap\nCMapName currentdict /CMap defineresource pop\nend\nend\n";
}

}  // namespace

FallbackFontFiles systemFallbackFonts() {
    // Debian's fonts-dejavu-core, fonts-droid-fallback, fonts-freefont-ttf and
    // fonts-nanum, which the setup installs. DejaVu covers Greek, Hebrew,
    // Arabic, Armenian, Georgian; Droid Sans Fallback Chinese and Japanese;
    // FreeSans Devanagari and Bengali, FreeSerif Thai, Tamil and the other
    // scripts of India, Ethiopic; NanumGothicCoding the Korean syllables, of
    // which Droid has but three. Each comes after those before it, so that a
    // text they cover is drawn as it was. NanumGothicCoding rather than
    // NanumGothic: the same Hangul without the thousands of Hanja ranges that
    // make libharu take 60 ms to map each NanumGothic font it embeds.
    const std::string dejavu = "/usr/share/fonts/truetype/dejavu/";
    const std::string sans = dejavu + "DejaVuSans.ttf";
    const std::string sansBold = dejavu + "DejaVuSans-Bold.ttf";
    const std::string mono = dejavu + "DejaVuSansMono.ttf";
    const std::string monoBold = dejavu + "DejaVuSansMono-Bold.ttf";
    const std::string cjk = "/usr/share/fonts/truetype/droid/DroidSansFallbackFull.ttf";
    const std::string free = "/usr/share/fonts/truetype/freefont/";
    const std::string nanum = "/usr/share/fonts/truetype/nanum/";
    const std::vector<std::string> others{free + "FreeSans.ttf", free + "FreeSerif.ttf",
                                          nanum + "NanumGothicCoding.ttf"};
    // The bold faces lack some of the regular ones' scripts (Bengali, Tamil …).
    const std::vector<std::string> othersBold{free + "FreeSansBold.ttf", free + "FreeSerifBold.ttf",
                                              nanum + "NanumGothicCodingBold.ttf", free + "FreeSans.ttf",
                                              free + "FreeSerif.ttf"};
    auto chain = [](std::vector<std::string> first, const std::vector<std::string>& rest) {
        first.insert(first.end(), rest.begin(), rest.end());
        return first;
    };
    return {{
        chain({sans, cjk}, others),                          // Jost Regular
        chain({sansBold, sans, cjk}, othersBold),            // Jost Medium
        chain({mono, sans, cjk}, others),                    // IBM Plex Mono Regular
        chain({monoBold, sansBold, sans, cjk}, othersBold),  // IBM Plex Mono Medium
        chain({mono, sans, cjk}, others),                    // Courier Prime Regular
        chain({monoBold, sansBold, sans, cjk}, othersBold),  // Courier Prime Bold
    }};
}

namespace {

constexpr std::size_t headerSize = 12;
constexpr std::size_t recordSize = 16;

// The check of isTrueTypeFont on the start of a font of `size` bytes that
// holds at least its table directory.
bool isTrueTypeDirectory(const std::string& bytes, std::uint64_t size) {
    if (bytes.size() < headerSize) return false;
    const std::uint32_t version = bigEndian(bytes, 0, 4);
    if (version != 0x00010000u && version != 0x74727565u) return false;  // 'true' on older Apple fonts
    const std::size_t tableCount = bigEndian(bytes, 4, 2);
    if (tableCount == 0 || headerSize + tableCount * recordSize > bytes.size()) return false;

    // The tables libharu reads to measure, map and embed the glyphs.
    const char* required[] = {"cmap", "glyf", "head", "hhea", "hmtx", "loca", "maxp", "name"};
    int found = 0;
    for (std::size_t i = 0; i < tableCount; ++i) {
        const std::size_t record = headerSize + i * recordSize;
        const std::uint64_t offset = bigEndian(bytes, record + 8, 4);
        const std::uint64_t length = bigEndian(bytes, record + 12, 4);
        if (offset + length > size) return false;
        for (const char* tag : required)
            if (bytes.compare(record, 4, tag) == 0) ++found;
    }
    return found == static_cast<int>(std::size(required));
}

}  // namespace

bool isTrueTypeFont(const std::string& bytes) {
    return isTrueTypeDirectory(bytes, bytes.size());
}

bool isTrueTypeFontFile(const std::string& path) {
    std::ifstream file(path, std::ios::binary | std::ios::ate);
    if (!file) return false;
    const auto size = static_cast<std::uint64_t>(file.tellg());
    std::string directory(headerSize, '\0');
    if (!file.seekg(0) || !file.read(directory.data(), headerSize)) return false;
    const std::size_t tableCount = bigEndian(directory, 4, 2);
    directory.resize(headerSize + tableCount * recordSize);
    if (!file.read(directory.data() + headerSize, static_cast<std::streamsize>(tableCount * recordSize))) return false;
    return isTrueTypeDirectory(directory, size);
}

bool writeTemporaryFontFile(const std::string& bytes, std::string& path) {
    std::error_code failure;
    const auto folder = std::filesystem::temp_directory_path(failure);
    if (failure) return false;
    std::string name = (folder / "vantrel-font-XXXXXX").string();
    const int file = mkstemp(name.data());  // a new file, mode 0600
    if (file < 0) return false;
    std::size_t done = 0;
    while (done < bytes.size()) {
        const auto n = write(file, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        done += static_cast<std::size_t>(n);
    }
    if (close(file) != 0 || done != bytes.size()) {
        unlink(name.c_str());
        return false;
    }
    path = name;
    return true;
}

void repairUnicodeMap(HPDF_Font font) {
    auto* map = static_cast<HPDF_Dict>(HPDF_Dict_GetItem(font, "ToUnicode", HPDF_OCLASS_DICT));
    if (map == nullptr || map->stream == nullptr || map->stream->type != HPDF_STREAM_MEMORY) return;
    static const std::string identity = identityUnicodeMap();
    HPDF_MemStream_FreeData(map->stream);
    HPDF_Stream_Write(map->stream, reinterpret_cast<const HPDF_BYTE*>(identity.data()),
                      static_cast<HPDF_UINT>(identity.size()));
}

void markCompositeComponents(HPDF_FontDef definition) {
    if (definition == nullptr || definition->type != HPDF_FONTDEF_TYPE_TRUETYPE) return;
    auto* font = static_cast<HPDF_TTFontDefAttr>(definition->attr);
    if (font == nullptr || font->stream == nullptr || font->glyph_tbl.flgs == nullptr) return;
    // Composite glyph flags (TrueType 'glyf' table).
    constexpr unsigned argumentsAreWords = 0x0001;
    constexpr unsigned oneScale = 0x0008;
    constexpr unsigned moreComponents = 0x0020;
    constexpr unsigned twoScales = 0x0040;
    constexpr unsigned twoByTwo = 0x0080;
    constexpr std::size_t glyphHeaderSize = 10;  // contour count and bounding box
    constexpr std::size_t largestGlyphTable = 64 * 1024 * 1024;  // a CJK font's is 4 MB

    // The glyph table read once: a CJK text marks thousands of glyphs.
    const bool longOffsets = font->header.index_to_loc_format != 0;  // else they count words
    const std::uint32_t* offsets = font->glyph_tbl.offsets;
    const std::size_t tableSize = static_cast<std::size_t>(offsets[font->num_glyphs]) * (longOffsets ? 1 : 2);
    if (tableSize > largestGlyphTable) return;
    std::string table(tableSize, '\0');
    auto size = static_cast<HPDF_UINT>(table.size());
    if (HPDF_Stream_Seek(font->stream, static_cast<HPDF_INT>(font->glyph_tbl.base_offset), HPDF_SEEK_SET) != HPDF_OK ||
        HPDF_Stream_Read(font->stream, reinterpret_cast<HPDF_BYTE*>(table.data()), &size) != HPDF_OK ||
        size != table.size())
        return;

    std::vector<unsigned> pending;
    for (unsigned glyph = 0; glyph < font->num_glyphs; ++glyph)
        if (font->glyph_tbl.flgs[glyph] != 0) pending.push_back(glyph);
    while (!pending.empty()) {
        const unsigned glyph = pending.back();
        pending.pop_back();
        const std::size_t start = static_cast<std::size_t>(offsets[glyph]) * (longOffsets ? 1 : 2);
        const std::size_t end = static_cast<std::size_t>(offsets[glyph + 1]) * (longOffsets ? 1 : 2);
        if (end <= start + glyphHeaderSize || end > table.size()) continue;
        if ((bigEndian(table, start, 2) & 0x8000u) == 0) continue;  // a negative contour count: composite
        unsigned flags = 0;
        std::size_t at = start + glyphHeaderSize;
        do {
            if (at + 4 > end) break;
            flags = bigEndian(table, at, 2);
            const unsigned component = bigEndian(table, at + 2, 2);
            at += 4 + ((flags & argumentsAreWords) != 0 ? 4 : 2);
            at += (flags & oneScale) != 0 ? 2 : (flags & twoScales) != 0 ? 4 : (flags & twoByTwo) != 0 ? 8 : 0;
            if (component < font->num_glyphs && font->glyph_tbl.flgs[component] == 0) {
                font->glyph_tbl.flgs[component] = 1;
                pending.push_back(component);
            }
        } while ((flags & moreComponents) != 0);
    }
}

}  // namespace vntl
