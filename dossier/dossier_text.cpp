#include "dossier/dossier_text.h"

#include "dossier/dossier_request.h"
#include "engine/documents/read_file.h"
#include "engine/model/text_clusters.h"
#include "text/DossierTexts.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace vntl {

namespace {

constexpr const char* minusSign = "\xE2\x88\x92";      // U+2212
constexpr const char* noBreakSpace = "\xC2\xA0";       // U+00A0
constexpr const char* capitalOmega = "\xCE\xA9";       // U+03A9
constexpr const char* replacement = "\xEF\xBF\xBD";    // U+FFFD

bool usesPlexMono(int slot) {
    return slot == fontPlexMono || slot == fontPlexMonoMedium;
}

// The separator numbers are written with: a caller's empty one keeps the point,
// which dropping would turn 4.7 into 47.
const std::string& writtenSeparator(const std::string& separator) {
    static const std::string point = ".";
    return separator.empty() ? point : separator;
}

}  // namespace

std::string dossierText(const std::map<std::string, std::string>& texts, const char* key) {
    if (const auto own = texts.find(key); own != texts.end()) return own->second;
    const auto& builtIn = dossierTexts();
    if (const auto french = builtIn.find(key); french != builtIn.end()) return french->second;
    return key;
}

std::string dossierTextWith(const std::map<std::string, std::string>& texts, const char* key, const std::string& a1,
                            const std::string& a2) {
    return fillPlaceholders(dossierText(texts, key), {a1, a2});
}

std::string fillPlaceholders(const std::string& text, const std::vector<std::string>& values) {
    std::string filled;
    filled.reserve(text.size());
    std::size_t from = 0;
    for (std::size_t at = text.find('%'); at != std::string::npos; at = text.find('%', at + 1)) {
        const char digit = at + 1 < text.size() ? text[at + 1] : '\0';
        if (digit < '1' || digit > '9') continue;
        const auto index = static_cast<std::size_t>(digit - '1');
        if (index >= values.size()) continue;
        filled.append(text, from, at - from).append(values[index]);
        from = at + 2;
        ++at;
    }
    return filled.append(text, from, std::string::npos);
}

std::string replaceAll(std::string text, const std::string& from, const std::string& to) {
    if (from.empty()) return text;
    for (auto at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

std::string validUtf8(const std::string& text) {
    std::string valid;
    valid.reserve(text.size());
    const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
    for (std::size_t i = 0; i < text.size();) {
        bool wellFormed = false;
        const std::size_t length = bytes[i] == 0 ? 1 : utf8SequenceAt(bytes, text.size(), i, wellFormed);
        if (wellFormed)
            valid.append(text, i, length);
        else
            valid += replacement;
        i += length;
    }
    return valid;
}

char32_t fontSafeCharacter(char32_t character, int slot) {
    // libharu's UTF-8 encoder carries 16-bit codes only: a character past
    // U+FFFF would vanish without a trace. One that shows nothing (a
    // variation selector of an ideograph, an emoji flag's tag) stays
    // invisible, as the word joiner.
    if (character > 0xFFFF) return isDefaultIgnorable(character) ? 0x2060 : beyondTheCodes;
    if (character == '\n' || character == '\r' || character == '\t' || character == 0x2028 || character == 0x2029)
        return ' ';
    // Other control characters draw nothing in any font: shown as what they are, no text.
    if (character < 0x20 || (character >= 0x7F && character < 0xA0)) return 0xFFFD;
    if (usesPlexMono(slot) && character == 0x03A9) return 0x2126;
    if (!usesPlexMono(slot) && character == 0x2126) return 0x03A9;
    return character == 0x202F ? 0x00A0 : character;
}

std::string withLineFeeds(const std::string& text) {
    const std::string lineSeparator = "\xE2\x80\xA8", paragraphSeparator = "\xE2\x80\xA9";
    if (text.find('\r') == std::string::npos && text.find(lineSeparator) == std::string::npos &&
        text.find(paragraphSeparator) == std::string::npos)
        return text;
    std::string lines;
    lines.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        if (text[i] == '\r') {
            lines += '\n';
            i += text.compare(i, 2, "\r\n") == 0 ? 2 : 1;
        } else if (text.compare(i, 3, lineSeparator) == 0 || text.compare(i, 3, paragraphSeparator) == 0) {
            lines += '\n';
            i += 3;
        } else {
            lines += text[i++];
        }
    }
    return lines;
}

std::string fontSafeText(const std::string& text, int slot) {
    const std::string valid = validUtf8(text);
    std::string safe;
    safe.reserve(valid.size());
    for (std::size_t at = 0; at < valid.size();) {
        const std::size_t start = at;
        const char32_t character = nextCharacter(valid, at);
        if (character == '\n' && start > 0 && valid[start - 1] == '\r') continue;  // "\r\n" is one break, so one space
        appendUtf8(safe, fontSafeCharacter(character, slot));
    }
    return safe;
}

std::string numberText(double value, int decimals, const std::string& separator) {
    decimals = std::max(decimals, 0);
    // Room for the fixed notation of the largest double (309 digits) and the decimals.
    std::string digits(static_cast<std::size_t>(decimals) + 330, '\0');
    const auto written = std::to_chars(digits.data(), digits.data() + digits.size(), std::fabs(value),
                                       std::chars_format::fixed, decimals);
    digits.resize(written.ec == std::errc() ? static_cast<std::size_t>(written.ptr - digits.data()) : 0);
    // The sign goes by what is written, so that a negative value rounding to
    // zero shows no sign even exactly on the rounding boundary.
    const bool writtenAsZero = digits.find_first_not_of("0.") == std::string::npos;
    digits = replaceAll(std::move(digits), ".", writtenSeparator(separator));
    return value < 0.0 && !writtenAsZero ? minusSign + digits : digits;
}

std::string dossierValueText(ComponentKind kind, double value, const std::string& separator) {
    if (!std::isfinite(value)) return "\xE2\x88\x9E";  // U+221E, without a unit
    const char* unit = kind == ComponentKind::Capacitor ? "F" : kind == ComponentKind::Inductor ? "H" : capitalOmega;
    struct Prefix {
        double scale;
        const char* letter;
    };
    static constexpr Prefix prefixes[] = {
        {1e9, "G"}, {1e6, "M"}, {1e3, "k"}, {1.0, ""}, {1e-3, "m"}, {1e-6, "\xC2\xB5"}, {1e-9, "n"}, {1e-12, "p"},
    };
    const double magnitude = std::fabs(value);
    // A value that would round up to 1000 of one prefix takes the next one;
    // anything below the smallest prefix is still written in it.
    Prefix prefix = magnitude == 0.0 ? Prefix{1.0, ""} : prefixes[std::size(prefixes) - 1];
    if (magnitude != 0.0) {
        for (const auto& candidate : prefixes)
            if (candidate.scale * 0.9995 <= magnitude) {
                prefix = candidate;
                break;
            }
    }
    const double scaled = value / prefix.scale;
    const int decimals = std::fabs(scaled) >= 99.95 ? 0 : std::fabs(scaled) >= 9.995 ? 1 : 2;  // three digits
    std::string number = numberText(scaled, decimals, separator);
    if (decimals != 0) {
        number.erase(number.find_last_not_of('0') + 1);
        const std::string& bare = writtenSeparator(separator);
        if (number.size() >= bare.size() && number.compare(number.size() - bare.size(), bare.size(), bare) == 0)
            number.resize(number.size() - bare.size());
    }
    return number + noBreakSpace + prefix.letter + unit;
}

std::string frequencyText(double hz, const std::string& separator, const std::string& hzUnit,
                          const std::string& khzUnit) {
    if (!(hz > 0.0) || !std::isfinite(hz)) return "\xE2\x80\x94";  // U+2014
    const std::string kilo = noBreakSpace + khzUnit;
    if (hz >= 99950.0) return numberText(std::round(hz / 1000.0), 0, separator) + kilo;
    if (hz >= 9950.0) {
        const double k = std::round(hz / 100.0) / 10.0;
        return numberText(k, std::fabs(k - std::round(k)) < 1e-9 ? 0 : 1, separator) + kilo;
    }
    // Two significant digits. log10 may land a hair off an exact power of
    // ten; the decade is corrected from the value itself.
    int decade = static_cast<int>(std::floor(std::log10(hz)));
    if (hz >= std::pow(10.0, decade + 1)) ++decade;
    if (hz < std::pow(10.0, decade)) --decade;
    const double step = std::pow(10.0, decade - 1);
    const double rounded = std::round(hz / step) * step;
    if (rounded >= 1000.0) return numberText(rounded / 1000.0, 1, separator) + kilo;
    return numberText(rounded, decade <= 0 ? 1 - decade : 0, separator) + noBreakSpace + hzUnit;
}

std::string frequencyText(const std::map<std::string, std::string>& texts, double hz, const std::string& separator) {
    return frequencyText(hz, separator, dossierText(texts, "dossier.unit.hz"), dossierText(texts, "dossier.unit.khz"));
}

std::string percentText(double rotation, const std::string& separator) {
    return numberText(rotation * 100.0, 0, separator) + noBreakSpace + "%";
}

}  // namespace vntl
