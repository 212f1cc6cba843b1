// One environment for the plug-in test program: a message manager on the
// main thread (the processor's timer needs one) and HOME in a fresh temporary
// folder, so no test reads or writes the real user's settings, languages or
// projects.

#include <juce_events/juce_events.h>

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

class PluginTestEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        home = juce::File::createTempFile("vantrel-home");
        home.createDirectory();
        setenv("HOME", home.getFullPathName().toRawUTF8(), 1);
        juce = std::make_unique<juce::ScopedJuceInitialiser_GUI>();
    }
    void TearDown() override {
        juce.reset();
        home.deleteRecursively();
    }

private:
    juce::File home;
    std::unique_ptr<juce::ScopedJuceInitialiser_GUI> juce;
};

[[maybe_unused]] const auto* const environment = ::testing::AddGlobalTestEnvironment(new PluginTestEnvironment);

}  // namespace
