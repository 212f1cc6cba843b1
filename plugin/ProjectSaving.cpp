// Saving the current memory of the current schematic as a project file.

#include "plugin/VantrelProcessor.h"

#include "engine/documents/project_file.h"

namespace {

constexpr size_t unbufferedBytes = 16;  // the framework's smallest buffer

// Writes the text with CR LF line ends through a hidden temporary file beside
// the target, and replaces the target only when every byte was written: a
// failed save must leave the previous file intact.
bool writeThroughTemporary(const juce::File& file, const std::string& text) {
    std::string crlf;
    crlf.reserve(text.size() + text.size() / 16);
    for (char c : text) {
        if (c == '\n') crlf += '\r';
        crlf += c;
    }
    juce::TemporaryFile temporary(file, juce::TemporaryFile::useHiddenFile);
    {
        // One unbuffered write: the framework's buffered flush does not report
        // a short write, this path does.
        juce::FileOutputStream stream(temporary.getFile(), unbufferedBytes);
        if (!stream.openedOk() || !stream.write(crlf.data(), crlf.size())) return false;
        stream.flush();
        if (stream.getStatus().failed()) return false;
    }
    if (temporary.getFile().getSize() != static_cast<juce::int64>(crlf.size())) return false;
    return temporary.overwriteTargetFileWithTemporary();
}

}  // namespace

// Message thread.
bool VantrelProcessor::saveProjectFile(const juce::File& file, juce::String& error) {
    const auto s = currentSchematic();
    const auto titleBlock = currentTitleBlock();
    const auto montage = currentMontage();
    const auto text = vntl::writeProject(*s, montage, titleBlock, producerText);

    if (!file.getParentDirectory().createDirectory().wasOk() || !writeThroughTemporary(file, text)) {
        error = juce::String::fromUTF8("Le projet n'a pas pu être écrit : ") + file.getFullPathName();
        return false;
    }
    const juce::ScopedLock held(lock);
    projectPaths[s->id][static_cast<size_t>(currentMemory)] = file.getFullPathName();
    return true;
}
