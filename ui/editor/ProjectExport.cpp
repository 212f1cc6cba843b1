// Saving the project from the main menu, and the technical dossier: the
// request gathered from copies of the processor's state and the settings,
// the PDF made in memory, then written over the chosen file only once whole.
// Message thread only; the PDF is built synchronously.

#include "ui/editor/VantrelEditor.h"

#include "VantrelBinaryData.h"
#include "dossier/dossier_pdf.h"
#include "engine/documents/replace_file.h"
#include "engine/model/text_clusters.h"
#include "text/DossierTexts.h"
#include "text/TextCatalog.h"
#include "ui/look/Fonts.h"
#include "ui/look/ValueTexts.h"

#include <cstring>

namespace {

constexpr int createdField = 6;

// The bytes of one file name on Linux file systems (ext4, XFS, Btrfs, tmpfs).
constexpr int nameMaxBytes = 255;

std::string bytesOf(const char* data, int size) {
    return {data, static_cast<size_t>(size)};
}

// The embedded fonts, in the dossier's slot order.
std::vector<std::string> dossierFonts() {
    using namespace VantrelBinaryData;
    return {bytesOf(JostRegular_ttf, JostRegular_ttfSize),
            bytesOf(JostMedium_ttf, JostMedium_ttfSize),
            bytesOf(IBMPlexMonoRegular_ttf, IBMPlexMonoRegular_ttfSize),
            bytesOf(IBMPlexMonoMedium_ttf, IBMPlexMonoMedium_ttfSize),
            bytesOf(CourierPrimeRegular_ttf, CourierPrimeRegular_ttfSize),
            bytesOf(CourierPrimeBold_ttf, CourierPrimeBold_ttfSize)};
}

}  // namespace

juce::String VantrelEditor::reasonText(const vntl::ReplaceFailure& failure) {
    const auto reason = vntl::reasonOf(failure);
    return TextCatalog::instance().textWith(reason.key, fromUtf8(reason.detail));
}

void VantrelEditor::prefillTitleBlock() {
    processor.prefillTitleBlock(prefs.author.toStdString(), prefs.company.toStdString(), prefs.contact.toStdString());
}

juce::String VantrelEditor::proposedFileName(const char* extension) const {
    // The framework keeps 128 characters, which Windows takes; Linux file
    // systems take 255 bytes, which 128 characters of most scripts pass: the
    // name is cut between whole characters and their marks to fit, or no
    // file of that name could be written.
    const auto room = static_cast<std::size_t>(nameMaxBytes) - std::strlen(extension);
    const auto fitted = [room](const juce::String& name) {
        if (name.getNumBytesAsUTF8() <= room) return name;
        const std::string text = name.toStdString();
        std::size_t end = 0;
        for (const std::size_t next : vntl::clusterEnds(text)) {
            if (next > room) break;
            end = next;
        }
        return fromUtf8(text.substr(0, end));
    };
    // Dots and spaces at either end go too: a title made only of characters
    // a file name cannot hold would propose a hidden file without a name.
    const auto legal = [&fitted](const std::string& text) {
        return fitted(juce::File::createLegalFileName(fromUtf8(text)))
            .trim()
            .trimCharactersAtStart(". ")
            .trimCharactersAtEnd(". ");
    };
    auto name = legal(processor.currentTitleBlock().title);
    if (name.isEmpty()) name = legal(processor.currentSchematic()->name);
    return name + extension;
}

juce::File VantrelEditor::proposedProjectFile() const {
    if (const auto path = processor.currentProjectPath(); juce::File::isAbsolutePath(path)) return juce::File(path);
    return VantrelProcessor::projectsFolder().getChildFile(proposedFileName(".vtproj"));
}

void VantrelEditor::saveProject(bool saveAs) {
    prefillTitleBlock();
    const auto path = processor.currentProjectPath();
    if (!saveAs && path.isNotEmpty()) {
        // Success is silent; a failure keeps the remembered path.
        juce::String error;
        if (!processor.saveProjectFile(juce::File(path), error)) showFileError("project.errorTitle", error);
        return;
    }
    VantrelProcessor::projectsFolder().createDirectory();
    launchChooser(TextCatalog::instance().text("project.saveTitle"), proposedProjectFile(), "*.vtproj", true,
                  &VantrelEditor::saveAsFileChosen);
}

vntl::DossierRequest VantrelEditor::dossierRequestFor(const vntl::Schematic& schematic) {
    prefillTitleBlock();
    // The creation date is kept in the session, so a later dossier shows the
    // same; an empty revision date is today in this dossier only.
    const auto today = juce::Time::getCurrentTime().formatted("%Y-%m-%d").toStdString();
    if (processor.currentTitleBlock().created.empty()) processor.setTitleBlockField(createdField, today);
    auto titleBlock = processor.currentTitleBlock();
    if (titleBlock.revised.empty()) titleBlock.revised = today;

    vntl::DossierRequest request;
    request.schematic = &schematic;
    request.setup = processor.currentSetup();
    request.titleBlock = titleBlock;
    request.titleBlockTexts = ui::titleBlockTextsFor(titleBlock);
    request.titleBlockTexts.schematicName.clear();  // the dossier names them
    request.titleBlockTexts.producer.clear();
    request.storedSettings = copyStoredSettings();
    if (const auto* gain = processor.parameters.getRawParameterValue("gain")) request.gainDb = gain->load();
    request.chartScaleDb = prefs.scaleDb;
    request.series = prefs.seriesChoice();
    const auto& catalog = TextCatalog::instance();
    for (const auto& entry : dossierTexts())
        request.texts[entry.first] = catalog.text(entry.first.c_str()).toStdString();
    request.decimalSeparator = decimalSeparatorChar();
    request.producer = VantrelProcessor::producerText;
    request.logoSvg = bytesOf(VantrelBinaryData::logo_svg, VantrelBinaryData::logo_svgSize);
    request.fonts.data = dossierFonts();
    return request;
}

bool VantrelEditor::writeDossier(const juce::File& target, juce::String& error) {
    const auto schematic = processor.currentSchematic();  // alive for the whole dossier
    const auto request = dossierRequestFor(*schematic);
    std::string pdf;
    const auto result = vntl::buildDossierPdf(request, {}, &pdf);
    if (!result.ok) {
        error = fromUtf8(result.error);
        return false;
    }
    // Written beside the target and renamed over it once whole and on disk:
    // a failed write leaves the file that was there.
    if (vntl::ReplaceFailure failure; !vntl::replaceFileWith(target.getFullPathName().toStdString(), pdf, &failure)) {
        error = formatText(TextCatalog::instance().text("dossier.writeError"), target.getFullPathName(),
                           reasonText(failure));
        return false;
    }
    // Written, but not all as asked (a circuit or a switch position not
    // simulated, or getting no signal at its output; characters no font has,
    // drawn as boxes): said once, beside the dossier that opens.
    if (!result.warnings.empty()) {
        juce::StringArray warnings;
        for (const auto& warning : result.warnings) warnings.add(fromUtf8(warning));
        showFileError("dossier.errorTitle", warnings.joinIntoString("\n"));
    }
    return true;
}
