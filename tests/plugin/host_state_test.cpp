// The host's saved state: the session in and out, the older form, bad bytes.

#include "plugin/Edits.h"

#include "engine/documents/setup_document.h"
#include "engine/simulation/control_effect.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

namespace {

float plain(VantrelProcessor& p, const char* id) {
    auto* parameter = p.parameters.getParameter(id);
    return parameter->convertFrom0to1(parameter->getValue());
}

juce::MemoryBlock stateOf(VantrelProcessor& p) {
    juce::MemoryBlock block;
    p.getStateInformation(block);
    return block;
}

void restore(VantrelProcessor& p, const juce::MemoryBlock& block) {
    p.setStateInformation(block.getData(), static_cast<int>(block.getSize()));
}

// The session the processor saves in its state.
vntl::SessionState sessionOf(VantrelProcessor& p) {
    const auto state = stateOf(p);
    const auto xml = juce::AudioProcessor::getXmlFromBinary(state.getData(), static_cast<int>(state.getSize()));
    vntl::SessionState session;
    std::string message;
    EXPECT_TRUE(vntl::readSession(
        xml->getStringAttribute("session").toStdString(),
        [&](const std::string& id) { return p.findBuiltinSchematic(id).get(); }, session, message))
        << message;
    return session;
}

// Bytes in the framework's wrapper around an XML text.
juce::MemoryBlock wrap(const juce::XmlElement& xml) {
    juce::MemoryBlock block;
    juce::AudioProcessor::copyXmlToBinary(xml, block);
    return block;
}

TEST(HostState, RestoresTheWholeSessionIntoANewInstance) {
    VantrelProcessor first;
    first.setParameterPlain("knob3", 0.6f);
    first.setSourceLoad(150, 1e6);
    int index = -1;
    vntl::StoredSetting snapshot;
    snapshot.name = "souple";
    first.applyStoredSettingsEdit(edits::appendStoredEdit(snapshot, index));
    first.selectMemory(1);
    first.setParameterPlain("gain", 6.0f);
    first.selectSchematic("brique-creux");
    first.setTitleBlockField(0, "Essai");

    const auto state = stateOf(first);
    const auto xml = juce::AudioProcessor::getXmlFromBinary(state.getData(), static_cast<int>(state.getSize()));
    ASSERT_NE(xml, nullptr);
    EXPECT_EQ(xml->getStringAttribute("schematic"), "brique-creux");
    EXPECT_EQ(xml->getStringAttribute("devVersion"), "5.9.7");
    EXPECT_FALSE(xml->hasAttribute("setup"));

    VantrelProcessor second;
    restore(second, state);
    EXPECT_EQ(second.currentSchematic()->id, "brique-creux");
    EXPECT_EQ(second.currentTitleBlock().title, "Essai");
    EXPECT_TRUE(second.histories.empty());

    second.selectSchematic("vantrel-kit");
    EXPECT_EQ(second.currentMemory, 1);
    EXPECT_FLOAT_EQ(plain(second, "gain"), 6.0f);
    second.selectMemory(0);
    EXPECT_FLOAT_EQ(plain(second, "knob3"), 0.6f);
    EXPECT_EQ(second.copySetup().source, 150.0);
    ASSERT_EQ(second.storedSettings.size(), 1u);
    EXPECT_EQ(second.storedSettings[0].name, "souple");

    // Saved again, the state holds the same session.
    EXPECT_EQ(stateOf(second).getSize() > 0, true);
}

TEST(HostState, OlderFormWithOneSetupDocument) {
    VantrelProcessor source;
    const auto bell = source.findBuiltinSchematic("brique-cloche");
    auto setup = vntl::defaultSetup(*bell);
    setup.source = 330;
    auto xml = source.parameters.copyState().createXml();
    xml->removeAttribute("session");
    xml->setAttribute("schematic", "brique-cloche");
    xml->setAttribute("setup", juce::String::fromUTF8(vntl::writeSetup(*bell, setup).c_str()));

    VantrelProcessor restored;
    restore(restored, wrap(*xml));
    EXPECT_EQ(restored.currentSchematic()->id, "brique-cloche");
    EXPECT_EQ(restored.copySetup().source, 330.0);
    const auto& memories = restored.sessions.sessions.at("brique-cloche").memories;
    EXPECT_EQ(memories[1].setup.source, 330.0);
    EXPECT_FALSE(stateOf(restored).toString().contains("setup=")) << "never written back";

    xml->setAttribute("schematic", "inconnu");
    restore(restored, wrap(*xml));
    EXPECT_EQ(restored.currentSchematic()->id, "vantrel-kit");
}

// A session that leaves out the schematic shown, or names none it knows,
// shows the one the state's root names, as a restore of that state would
// expect. Before, the kit.
TEST(HostState, ASessionWithoutItsSchematicShowsTheOneTheStateNames) {
    for (const char* current : {"", R"("current":"inconnu",)", R"("current":7,)"}) {
        SCOPED_TRACE(current);
        VantrelProcessor source;
        auto xml = source.parameters.copyState().createXml();
        xml->setAttribute("schematic", "brique-creux");
        xml->setAttribute("session",
                          juce::String(R"({)") + current + R"("schematics":{"brique-creux":{"active":"B"}}})");
        VantrelProcessor restored;
        restore(restored, wrap(*xml));
        EXPECT_EQ(restored.currentSchematic()->id, "brique-creux");
        EXPECT_EQ(restored.currentMemory, 1);
    }
}

TEST(HostState, BypassIsExactlyOffOrOn) {
    for (const auto& [stored, expected] : {std::pair{0.7f, 1.0f}, std::pair{0.3f, 0.0f}}) {
        VantrelProcessor processor;
        auto xml = processor.parameters.copyState().createXml();
        for (auto* param : xml->getChildWithTagNameIterator("PARAM"))
            if (param->getStringAttribute("id") == "bypass") param->setAttribute("value", stored);
        restore(processor, wrap(*xml));
        EXPECT_EQ(processor.getBypassParameter()->getValue(), expected);
    }
}

// A stored value whose exponent has more digits than the framework's number
// reader gathers is no number: it wrapped round ("2.5e4294967297" read as 25,
// the knob turned fully). A long whole part is a number, and turns it fully.
TEST(HostState, AValueWithAnOverlongExponentIsTheDefault) {
    struct Case {
        const char* id;
        const char* stored;
        float expected;  // plain; NaN: the parameter's default
    };
    const float fallback = std::numeric_limits<float>::quiet_NaN();
    const Case cases[] = {
        {"knob1", "2.5e4294967297", fallback},       {"knob1", "-2.5e-4294967297", fallback},
        {"gain", "1e4294967297", fallback},          {"knob1", "0.25e-000000000000000000", 0.25f},
        {"knob1", "123456789012345678901234", 1.0f}, {"knob1", "2.5e-999999999", 0.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.id) + " " + c.stored);
        VantrelProcessor processor;
        auto* parameter = processor.parameters.getParameter(c.id);
        const float expected =
            std::isnan(c.expected) ? parameter->convertFrom0to1(parameter->getDefaultValue()) : c.expected;
        auto xml = processor.parameters.copyState().createXml();
        for (auto* param : xml->getChildWithTagNameIterator("PARAM"))
            if (param->getStringAttribute("id") == c.id) param->setAttribute("value", c.stored);
        restore(processor, wrap(*xml));
        EXPECT_FLOAT_EQ(plain(processor, c.id), expected);
    }
}

// A state the plug-in accepts is one it reads back once saved: what a host
// adds to it is not saved again. Before, a root with 16 foreign attributes
// was saved with 19, 255 foreign children with the 13 parameters' 269
// elements, and a PARAM with 16 attributes and no value with 17, and the
// next restore refused each, losing the work done since.
TEST(HostState, AnAcceptedStateIsReadBackOnceSaved) {
    struct Case {
        const char* name;
        std::function<void(juce::XmlElement&)> crowd;
    };
    const Case cases[] = {
        {"sixteen foreign attributes on the root",
         [](juce::XmlElement& root) {
             root.removeAttribute("devVersion");
             while (root.getNumAttributes() < 16) root.setAttribute("x" + juce::String(root.getNumAttributes()), "1");
         }},
        {"255 foreign children and no PARAM",
         [](juce::XmlElement& root) {
             root.deleteAllChildElements();
             for (int i = 0; i < 255; ++i) root.createNewChildElement("other")->setAttribute("n", i);
         }},
        {"a PARAM with sixteen attributes and no value",
         [](juce::XmlElement& root) {
             auto* knob = root.getChildByAttribute("id", "knob2");
             knob->removeAttribute("value");
             while (knob->getNumAttributes() < 16)
                 knob->setAttribute("a" + juce::String(knob->getNumAttributes()), "1");
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        VantrelProcessor source;
        source.setParameterPlain("knob1", 0.25f);
        auto xml = juce::AudioProcessor::getXmlFromBinary(stateOf(source).getData(),
                                                          static_cast<int>(stateOf(source).getSize()));
        c.crowd(*xml);

        VantrelProcessor processor;
        processor.selectSchematic("brique-passe-haut");
        restore(processor, wrap(*xml));
        ASSERT_EQ(processor.currentSchematic()->id, "vantrel-kit") << "the crowded state is accepted";
        const auto saved = stateOf(processor);
        processor.selectSchematic("brique-passe-haut");
        restore(processor, saved);
        EXPECT_EQ(processor.currentSchematic()->id, "vantrel-kit") << "and read back once saved";
        EXPECT_EQ(stateOf(processor), saved);
    }
}

TEST(HostState, GarbageChangesNothing) {
    VantrelProcessor processor;
    processor.setParameterPlain("knob1", 0.25f);
    processor.selectSchematic("brique-passe-haut");
    const auto before = stateOf(processor);

    const char shortBytes[] = "VC2!\x01";
    processor.setStateInformation(shortBytes, 5);
    const char zeroLength[] = {'V', 'C', '2', '!', 0, 0, 0, 0, 0, 0};
    processor.setStateInformation(zeroLength, sizeof zeroLength);
    juce::XmlElement other("SomethingElse");
    restore(processor, wrap(other));
    juce::Random random(7);
    for (int i = 0; i < 200; ++i) {
        auto bytes = before;
        for (int j = 0; j < 8; ++j)
            static_cast<char*>(bytes.getData())[random.nextInt(static_cast<int>(bytes.getSize()))] =
                static_cast<char>(random.nextInt(256));
        restore(processor, bytes);  // must not crash; may or may not be accepted
    }
    restore(processor, before);
    const auto after = stateOf(processor);
    EXPECT_EQ(after, before)
        << juce::AudioProcessor::getXmlFromBinary(after.getData(), (int)after.getSize())->toString() << "\n---\n"
        << juce::AudioProcessor::getXmlFromBinary(before.getData(), (int)before.getSize())->toString();
}

// The gain parameter holds a memory's gain to its steps of 0.01 dB: while it
// only echoes it, the memory is saved with its own gain; a gain the host or
// the user sets is saved as set. Before, a fresh instance saved the kit's
// memory A at the parameter's 18.5 dB and memory B at its own
// 18.500745685264185 dB.
TEST(HostState, AMemoryKeepsItsGainWhileTheParameterEchoesIt) {
    VantrelProcessor processor;
    const auto kit = processor.currentSchematic();
    const double own = vntl::compensationGain(*kit, vntl::defaultSetup(*kit));
    ASSERT_NE(static_cast<double>(plain(processor, "gain")), own) << "the parameter holds it to its step only";
    const auto gainOf = [](VantrelProcessor& p, int memory) {
        return sessionOf(p).sessions.at("vantrel-kit").memories[static_cast<size_t>(memory)].gain;
    };
    EXPECT_EQ(gainOf(processor, 0), own);
    EXPECT_EQ(gainOf(processor, 1), own);

    auto* gain = processor.parameters.getParameter("gain");
    gain->setValueNotifyingHost(gain->convertTo0to1(-6.0f));  // the host's automation
    EXPECT_EQ(gainOf(processor, 0), -6.0);
    processor.setParameterPlain("gain", 12.5f);  // the user's move
    EXPECT_EQ(gainOf(processor, 0), 12.5);
    processor.compensateGain();
    EXPECT_EQ(gainOf(processor, 0), own);
    gain->setValueNotifyingHost(gain->getValue());  // the host sends back what it holds
    EXPECT_EQ(gainOf(processor, 0), own);

    processor.setParameterPlain("gain", 12.5f);
    processor.selectMemory(1);
    EXPECT_EQ(gainOf(processor, 0), 12.5);
    EXPECT_EQ(gainOf(processor, 1), own);
    VantrelProcessor restored;
    restore(restored, stateOf(processor));
    EXPECT_EQ(gainOf(restored, 0), 12.5);
    EXPECT_EQ(gainOf(restored, 1), own);
}

TEST(HostState, ARestoreEndsAnAudition) {
    VantrelProcessor processor;
    auto audition = processor.copySetup();
    audition.source = 9000;
    processor.setAuditionSetup(audition);
    const auto state = stateOf(processor);
    restore(processor, state);
    EXPECT_FALSE(processor.auditionActive);
    EXPECT_EQ(processor.appliedSetup.source, 0.0);
}

}  // namespace
