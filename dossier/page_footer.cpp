/*
 * Stamps a thin rule and two texts at the foot of each page the writer holds. The texts share one
 * line, and the right one is settled first: rightFooterText shortens it, addFooters measures the
 * result, and fitFooterText cuts the left text to what then remains. Both fitting and drawing use
 * the same font and size, so the measured widths hold for what is drawn.
 */
#include "dossier/page_footer.h"

namespace vntl {

namespace {

constexpr double footerSize = 7.5;
constexpr double footerGrey = 0.35;
constexpr double sideMargin = 28.0;
constexpr double baselineAboveBottom = 20.0;
constexpr double ruleAboveBottom = 31.0;
constexpr double gapBetweenTexts = 24.0;

}  // namespace

std::string fitFooterText(PdfPageWriter& writer, const std::string& text, double room) {
    // However narrow the room, the title's first letters stay.
    constexpr std::size_t alwaysKept = 3;  // bytes
    return writer.fitText(fontCourier, footerSize, text, room, alwaysKept);
}

std::string rightFooterText(PdfPageWriter& writer, const std::string& produced, const std::string& page,
                            double footerWidth) {
    const std::string separator = "  \xC2\xB7  ";
    const std::string whole = produced + separator + page;
    // The producer, the program's own text, shortens first: the page number stays whole.
    const double most = (footerWidth - gapBetweenTexts) / 2.0;
    // A footer 539 points wide leaves (539 - 24) / 2 = 257.5 points for each side.
    if (writer.textWidth(fontCourier, footerSize, whole, 0.0) <= most) return whole;
    const double pageWidth = writer.textWidth(fontCourier, footerSize, separator + page, 0.0);
    const std::string producer = writer.fitText(fontCourier, footerSize, produced, most - pageWidth);
    // With no room left for the producer the separator goes too, and the page number may then take
    // the full width rather than half.
    if (producer.empty()) return writer.fitText(fontCourier, footerSize, page, footerWidth);
    return producer + separator + page;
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

        const std::string pageText = rightFooterText(
            writer, produced, context.text("dossier.page", std::to_string(index + 1), std::to_string(count)),
            right - sideMargin);
        const double rightWidth = writer.textWidth(fontCourier, footerSize, pageText, 0.0);
        writer.text(fontCourier, footerSize, right, baseline, pageText, alignRight, footerGrey, 0.0);

        // At least half the footer less the gap while the right text keeps to its half; it turns
        // negative when the page number alone fills the width, and the title's first bytes are
        // then still drawn.
        const double room = right - sideMargin - rightWidth - gapBetweenTexts;
        writer.text(fontCourier, footerSize, sideMargin, baseline, fitFooterText(writer, left, room), alignLeft,
                    footerGrey, 0.0);
    }
}

}  // namespace vntl
