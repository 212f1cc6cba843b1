// Saving the current memory of the current schematic as a project file.

#include "plugin/VantrelProcessor.h"

#include "engine/documents/project_file.h"
#include "engine/documents/replace_file.h"

namespace {

// The text with CR LF line ends.
std::string withCrLf(const std::string& text) {
    std::string crlf;
    crlf.reserve(text.size() + text.size() / 16);
    for (char c : text) {
        if (c == '\n') crlf += '\r';
        crlf += c;
    }
    return crlf;
}

}  // namespace

// Message thread.
bool VantrelProcessor::saveProjectFile(const juce::File& file, juce::String& error) {
    const auto s = currentSchematic();
    const auto titleBlock = currentTitleBlock();
    const auto montage = currentMontage();
    const auto text = vntl::writeProject(*s, montage, titleBlock, producerText);

    // Written beside the target and renamed over it once whole and on disk:
    // a failed save leaves the previous file intact. A folder that cannot be
    // made is said by the write.
    file.getParentDirectory().createDirectory();
    const auto path = file.getFullPathName();
    if (vntl::ReplaceFailure failure; !vntl::replaceFileWith(path.toStdString(), withCrLf(text), &failure)) {
        error = juce::String::fromUTF8("Le projet n'a pas pu être écrit : ") + path + " (" +
                juce::String::fromUTF8(vntl::frenchReason(failure).c_str()) + ")";
        return false;
    }
    const juce::ScopedLock held(lock);
    projectPaths[s->id][static_cast<size_t>(currentMemory)] = file.getFullPathName();
    return true;
}
