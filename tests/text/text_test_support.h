#pragma once

// Catalogue tests run with HOME in a fresh temporary folder, so that no
// catalogue ever reads the user's real documents; each test builds its own
// catalogue after HOME is set.

#include "text/TextCatalog.h"

#include <gtest/gtest.h>
#include <juce_core/juce_core.h>

#include <cstdlib>
#include <memory>
#include <optional>
#include <string>

// Non-ASCII literals in tests are UTF-8 too.
inline juce::String u8(const char* text) {
    return juce::String::fromUTF8(text);
}

class TempHomeTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (const char* old = std::getenv("HOME")) previousHome = old;
        home = juce::File::createTempFile("vantrel-home");
        ASSERT_TRUE(home.createDirectory());
        ::setenv("HOME", home.getFullPathName().toRawUTF8(), 1);
        languages = home.getChildFile("Documents/Studio Corvath/Vantrel/Langues");
    }

    void TearDown() override {
        if (previousHome)
            ::setenv("HOME", previousHome->c_str(), 1);
        else
            ::unsetenv("HOME");
        home.deleteRecursively();
    }

    // A catalogue as the program makes it, French current.
    std::unique_ptr<TextCatalog> makeCatalog() const { return std::make_unique<TextCatalog>(); }

    // Writes a language file into the languages folder, creating it.
    juce::File writeLanguage(const juce::String& fileName, const juce::String& json) const {
        languages.createDirectory();
        const juce::File file = languages.getChildFile(fileName);
        file.replaceWithText(json, false, false, "\n");
        return file;
    }

    static juce::String languageJson(const juce::String& code, const juce::String& name,
                                     const juce::String& stringsMembers) {
        return "{\"code\": " + juce::JSON::toString(code) + ", \"language\": " + juce::JSON::toString(name) +
               ", \"strings\": {" + stringsMembers + "}}";
    }

    juce::File home;
    juce::File languages;
    std::optional<std::string> previousHome;
};
