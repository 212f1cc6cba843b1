// The thirteen host parameters and the names the host shows.

#include "plugin/VantrelProcessor.h"
#include "tests/support/processor_probes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

juce::String utf8(const char* text) {
    return juce::String::fromUTF8(text);
}

TEST(HostParameters, ThirteenParametersWithTheirRangesAndDefaults) {
    VantrelProcessor processor;
    const auto& all = processor.getParameters();
    ASSERT_EQ(all.size(), 13);
    const char* ids[] = {"knob1",   "knob2",   "knob3",   "knob4",   "knob5", "knob6", "switch1",
                         "switch2", "switch3", "switch4", "switch5", "gain",  "bypass"};
    for (int i = 0; i < 13; ++i) {
        auto* p = dynamic_cast<juce::RangedAudioParameter*>(all[i]);
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(p->getParameterID(), ids[i]);
        EXPECT_EQ(p->getVersionHint(), 1);
        EXPECT_TRUE(p->isAutomatable());
    }
    auto range = [&](const char* id) { return processor.parameters.getParameter(id)->getNormalisableRange(); };
    auto plain = [&](const char* id) {
        auto* p = processor.parameters.getParameter(id);
        return p->convertFrom0to1(p->getDefaultValue());
    };
    EXPECT_EQ(range("knob1").start, 0.0f);
    EXPECT_EQ(range("knob1").end, 1.0f);
    EXPECT_FLOAT_EQ(range("knob1").interval, 0.0001f);
    EXPECT_EQ(range("switch1").start, 1.0f);
    EXPECT_EQ(range("switch1").end, 12.0f);
    EXPECT_EQ(range("gain").start, -24.0f);
    EXPECT_EQ(range("gain").end, 48.0f);
    EXPECT_FLOAT_EQ(range("gain").interval, 0.01f);
    // The kit's defaults: knobs 0, 0, 0, 0.5, 0.5 and an unused knob6 at 0;
    // switches on 3, the unused switch5 on 1.
    const float knobs[] = {0, 0, 0, 0.5f, 0.5f, 0};
    for (int k = 0; k < 6; ++k) EXPECT_FLOAT_EQ(plain(VantrelProcessor::knobParameterId(k).toRawUTF8()), knobs[k]);
    const float switches[] = {3, 3, 3, 3, 1};
    for (int k = 0; k < 5; ++k) EXPECT_FLOAT_EQ(plain(VantrelProcessor::switchParameterId(k).toRawUTF8()), switches[k]);
    EXPECT_EQ(processor.parameters.getParameter("gain")->getLabel(), "dB");
}

// A value that is no number, or an infinity, never reaches a parameter: each
// keeps its last finite value, for the audio, the host and the saved state.
TEST(HostParameters, ANonFiniteValueKeepsTheLastFiniteOne) {
    VantrelProcessor processor;
    for (auto* p : processor.getParameters()) {
        auto* ranged = dynamic_cast<juce::RangedAudioParameter*>(p);
        ASSERT_NE(ranged, nullptr);
        SCOPED_TRACE(ranged->paramID);
        const float kept = ranged->convertTo0to1(ranged->convertFrom0to1(0.5f));
        p->setValueNotifyingHost(kept);
        for (const float bad : {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                                -std::numeric_limits<float>::infinity()}) {
            p->setValueNotifyingHost(bad);
            EXPECT_EQ(p->getValue(), kept);
            EXPECT_EQ(processor.parameters.getRawParameterValue(ranged->paramID)->load(),
                      ranged->convertFrom0to1(kept));
        }
    }
    juce::MemoryBlock state;
    processor.getStateInformation(state);
    const auto xml = juce::AudioProcessor::getXmlFromBinary(state.getData(), static_cast<int>(state.getSize()));
    ASSERT_NE(xml, nullptr);
    for (const auto* param : xml->getChildWithTagNameIterator("PARAM")) {
        const auto value = param->getStringAttribute("value");
        EXPECT_TRUE(value.isNotEmpty() && value.containsOnly("0123456789+-.eE")) << value;
    }
}

TEST(HostParameters, NamesFollowTheSchematicInFrench) {
    VantrelProcessor processor;
    const std::pair<const char*, juce::String> expected[] = {
        {"knob1", "BOOST Grave"},
        {"knob2", "ATTEN Grave"},
        {"knob3", utf8("WIDTH Médium")},
        {"knob4", utf8("LEVEL Médium")},
        {"knob5", "LEVEL Aigu"},
        {"knob6", "Bouton 6 (libre)"},
        {"switch1", "FREQ BOOST grave"},
        {"switch2", "FREQ ATTEN grave"},
        {"switch3", utf8("FREQ Médium")},
        {"switch4", "FREQ Aigu"},
        {"switch5", utf8("Sélecteur 5 (libre)")},
        {"gain", "Gain de sortie"},
        {"bypass", "Bypass"},
    };
    for (const auto& [id, name] : expected) EXPECT_EQ(processor.parameters.getParameter(id)->getName(100), name) << id;
    EXPECT_EQ(processor.parameters.getParameter("knob1")->getName(5), "BOOST");
    EXPECT_EQ(processor.parameters.getParameter("knob1")->getName(0), "");

    processor.selectSchematic("brique-passe-bas");
    EXPECT_EQ(processor.parameters.getParameter("knob6")->getName(100), "Bouton 6 (libre)");
}

// The host is told the names changed when one did, and only then: a memory
// switch or a pass over the same names tells it nothing.
TEST(HostParameters, TheHostHearsOfNewNamesOnlyWhenANameChanged) {
    VantrelProcessor processor;
    test::NameChanges changes;
    processor.addListener(&changes);
    processor.refreshParameterNames();
    processor.selectMemory(1);
    processor.selectMemory(0);
    EXPECT_EQ(changes.count, 0);
    processor.selectSchematic("brique-passe-bas");
    EXPECT_EQ(changes.count, 1);
    processor.removeListener(&changes);
}

TEST(HostParameters, KnobTextShowsTenTimesTheRotationAndParsesBack) {
    VantrelProcessor processor;
    auto* knob = processor.parameters.getParameter("knob4");
    EXPECT_EQ(VantrelProcessor::knobValueText(0.25f, 10), "2.50");
    EXPECT_EQ(VantrelProcessor::knobValueText(1.0f, 10), "10.00");
    for (const float rotation : {0.0f, 0.123f, 0.5f, 0.9999f, 1.0f}) {
        const auto shown = knob->getText(rotation, 100);
        EXPECT_NEAR(knob->getValueForText(shown), rotation, 1e-3f) << shown;
    }
    EXPECT_FLOAT_EQ(knob->getValueForText("5.00"), 0.5f) << "what the host shows gives the knob back";
    EXPECT_FLOAT_EQ(knob->getValueForText("25"), 1.0f);
}

// A text whose number is no number ("nan", as a host's user may type) reads
// as one with no number in it, for every parameter: the host never gets a
// value that is no number back. Before, the knobs and the gain gave NaN.
TEST(HostParameters, ATextThatIsNoNumberReadsAsNoNumberAtAll) {
    VantrelProcessor processor;
    for (auto* p : processor.getParameters()) {
        const float none = p->getValueForText({});
        for (const juce::String text : {"nan", "NaN", " -nan ", "nan dB"}) {
            const float value = p->getValueForText(text);
            EXPECT_FALSE(std::isnan(value)) << p->getName(100) << " '" << text << "'";
            EXPECT_EQ(value, none) << p->getName(100) << " '" << text << "'";
        }
    }
}

}  // namespace
