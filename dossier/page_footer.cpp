#include "dossier/page_footer.h"

#include <vector>

namespace vntl {

namespace {

constexpr double footerSize = 7.5;
constexpr double footerGrey = 0.35;
constexpr double sideMargin = 28.0;
constexpr double baselineAboveBottom = 20.0;
constexpr double ruleAboveBottom = 31.0;
constexpr double gapBetweenTexts = 24.0;
constexpr const char* ellipsis = "\xE2\x80\xA6";  // U+2026

bool startsCharacter(char byte) {
    return (static_cast<unsigned char>(byte) & 0xC0) != 0x80;
}

}  // namespace

std::string fitFooterText(PdfPageWriter& writer, const std::string& text, double room) {
    auto fits = [&](const std::string& candidate) {
        return writer.textWidth(fontCourier, footerSize, candidate, 0.0) <= room;
    };
    if (text.size() <= 3 || fits(text)) return text;

    // Shortening removes one character at a time while more than 3 bytes
    // remain, so the rests tried end at every character boundary from the
    // last one within the first 3 bytes.
    std::size_t shortest = 3;
    while (shortest > 0 && !startsCharacter(text[shortest])) --shortest;
    std::vector<std::size_t> ends;
    for (std::size_t at = shortest; at < text.size(); ++at)
        if (startsCharacter(text[at]) || at == 0) ends.push_back(at);
    // Widths grow with the length, so the longest rest that fits with the
    // ellipsis is found by bisection rather than one character at a time.
    std::size_t low = 0;
    std::size_t high = ends.size();
    while (low < high) {
        const std::size_t middle = (low + high) / 2;
        if (fits(text.substr(0, ends[middle]) + ellipsis))
            low = middle + 1;
        else
            high = middle;
    }
    return low > 0 ? text.substr(0, ends[low - 1]) + ellipsis : text.substr(0, shortest);
}

void addFooters(DossierContext& context) {
    PdfPageWriter& writer = context.writer;
    const std::size_t count = writer.pages.size();
    const std::string left = context.text("dossier.footer", context.titleText, context.revisionText);
    const std::string produced = context.text("dossier.produced", context.request.producer);
    for (std::size_t index = 0; index < count; ++index) {
        writer.usePage(index);
        const double baseline = writer.height - baselineAboveBottom;
        const double right = writer.width - sideMargin;
        writer.rule(sideMargin, writer.height - ruleAboveBottom, right, writer.height - ruleAboveBottom, 0.3, 0.6);

        const std::string pageText =
            produced + "  \xC2\xB7  " + context.text("dossier.page", std::to_string(index + 1), std::to_string(count));
        const double rightWidth = writer.textWidth(fontCourier, footerSize, pageText, 0.0);
        writer.text(fontCourier, footerSize, right, baseline, pageText, alignRight, footerGrey, 0.0);

        const double room = right - sideMargin - rightWidth - gapBetweenTexts;
        writer.text(fontCourier, footerSize, sideMargin, baseline, fitFooterText(writer, left, room), alignLeft,
                    footerGrey, 0.0);
    }
}

}  // namespace vntl
