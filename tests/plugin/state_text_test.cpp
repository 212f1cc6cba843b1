// How a host's saved state is read: the plug-in's own form passes and reads
// as JUCE's XML reader reads it, whatever else JUCE's reader could crash,
// hang or overrun on is refused.

#include "plugin/StateText.h"
#include "plugin/VantrelProcessor.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace {

// "VC2!", the text's length, the text and, unless cut, a zero.
std::string wrapped(const std::string& text, bool zero = true) {
    const auto length = static_cast<std::uint32_t>(text.size());
    std::string bytes = "VC2!";
    for (int shift = 0; shift < 32; shift += 8) bytes += static_cast<char>((length >> shift) & 0xFF);
    return bytes + text + (zero ? std::string(1, '\0') : std::string());
}

bool passes(const std::string& bytes) {
    return stateText::inOurForm(bytes.data(), static_cast<int>(bytes.size()));
}

std::string repeated(const std::string& text, int times) {
    std::string out;
    for (int i = 0; i < times; ++i) out += text;
    return out;
}

std::string stateOf(VantrelProcessor& processor) {
    juce::MemoryBlock block;
    processor.getStateInformation(block);
    return std::string(static_cast<const char*>(block.getData()), block.getSize());
}

std::unique_ptr<juce::XmlElement> readOurs(const std::string& bytes) {
    return stateText::read(bytes.data(), static_cast<int>(bytes.size()));
}

// JUCE's reader, without the text between elements, which ours leaves out.
std::unique_ptr<juce::XmlElement> readJuces(const std::string& bytes) {
    auto xml = juce::AudioProcessor::getXmlFromBinary(bytes.data(), static_cast<int>(bytes.size()));
    std::vector<juce::XmlElement*> pending{xml.get()};
    while (xml != nullptr && !pending.empty()) {
        auto* element = pending.back();
        pending.pop_back();
        element->deleteAllTextElements();
        for (auto* child : element->getChildIterator()) pending.push_back(child);
    }
    return xml;
}

// Whatever the plug-in writes passes, texts the writer has to escape included.
TEST(StateText, WhatThePluginWritesPasses) {
    VantrelProcessor processor;
    EXPECT_TRUE(passes(stateOf(processor)));
    processor.setTitleBlockField(0, "l'essai <n°2> & \"Ω\" \t\r\n\x01 ∞ 𝄞");
    processor.selectMemory(1);
    processor.selectSchematic("brique-cloche");
    EXPECT_TRUE(passes(stateOf(processor)));
    EXPECT_TRUE(
        passes(wrapped("<?xml version=\"1.0\" encoding=\"UTF-8\"?> <Vantrel a='\"' b=\"'&#233;&lt;\">"
                       "<PARAM id=\"knob1\" value=\"0.5\"/>text &amp; more</Vantrel >\n")));
}

// Each a segmentation fault, an endless loop or a read past the text in
// JUCE 7.0.5's reader, once past the former nesting check.
TEST(StateText, FormsTheReaderMishandlesAreRefused) {
    const std::string deep = repeated("<a>", 200000);
    struct Case {
        const char* name;
        std::string bytes;
    };
    const Case cases[] = {
        {"processing instruction around a comment", wrapped("<?x > <!-- ?><Vantrel>" + deep)},
        {"stray quote", wrapped("<Vantrel><b '>" + deep)},
        {"document type around a comment", wrapped("<!DOCTYPE x <y> <!-- >><Vantrel>" + deep)},
        {"processing instruction before text", wrapped("<Vantrel><a><?x?>b</a></Vantrel>")},
        {"character cut by the end", wrapped("<a\xEC", false)},
        {"comment", wrapped("<Vantrel><!-- x --></Vantrel>")},
        {"CDATA", wrapped("<Vantrel><![CDATA[x]]></Vantrel>")},
        {"document type", wrapped("<!DOCTYPE Vantrel><Vantrel/>")},
        {"second declaration", wrapped("<?xml version=\"1.0\"?><?xml version=\"1.0\"?><Vantrel/>")},
        {"declaration after the root", wrapped("<Vantrel/><?xml version=\"1.0\"?>")},
        {"declaration holding a tag", wrapped("<?xml <a> ?><Vantrel/>")},
        {"unquoted value", wrapped("<Vantrel a=b/>")},
        {"attribute without value", wrapped("<Vantrel a/>")},
        {"attributes run together", wrapped("<Vantrel a=\"1\"b=\"2\"/>")},
        {"bracket in a value", wrapped("<Vantrel a=\"<b>\"/>")},
        {"gap before the name", wrapped("< Vantrel/>")},
        {"name running into other letters", wrapped("<Vantrelé/>")},
        {"hexadecimal entity", wrapped("<Vantrel a=\"&#x41;\"/>")},
        {"entity of the document type", wrapped("<Vantrel>&x;</Vantrel>")},
        {"entity without its end", wrapped("<Vantrel a=\"&amp\"/>")},
        {"zero character", wrapped("<Vantrel a=\"&#0;\"/>")},
        {"surrogate character", wrapped("<Vantrel a=\"&#55296;\"/>")},
        {"character past Unicode", wrapped("<Vantrel a=\"&#1114112;\"/>")},
        {"overlong form", wrapped("<Vantrel a=\"\xC0\xBC\"/>")},
        {"encoded surrogate", wrapped("<Vantrel a=\"\xED\xA0\x80\"/>")},
        {"stray continuation byte", wrapped("<Vantrel>\x80</Vantrel>")},
        {"text before the root", wrapped("x<Vantrel/>")},
        {"text after the root", wrapped("<Vantrel/>x")},
        {"second root", wrapped("<Vantrel/><Vantrel/>")},
        {"unclosed root", wrapped("<Vantrel><PARAM/>")},
        {"closing tag first", wrapped("</Vantrel><Vantrel/>")},
        {"seventeen deep", wrapped(repeated("<a>", 17) + repeated("</a>", 17))},
        {"seventeen deep, the last empty", wrapped(repeated("<a>", 16) + "<a/>" + repeated("</a>", 16))},
    };
    for (const Case& c : cases) EXPECT_FALSE(passes(c.bytes)) << c.name;
    EXPECT_TRUE(passes(wrapped(repeated("<a>", 16) + repeated("</a>", 16)))) << "sixteen deep";
}

// Bytes that are no state reach no XML reader: JUCE refuses them itself.
TEST(StateText, BytesThatAreNoStatePass) {
    EXPECT_TRUE(stateText::inOurForm(nullptr, 0));
    EXPECT_TRUE(passes("VC2!\x01"));
    EXPECT_TRUE(passes(std::string("VC2!\0\0\0\0<", 9)));
    EXPECT_TRUE(passes(std::string("VC2!\xFF\xFF\xFF\xFF<<<", 11))) << "a negative length";
    EXPECT_TRUE(passes("XXXX\x05\0\0\0<<<<<"));
}

// A state cut anywhere, its length kept or made to fit, is refused, until
// nothing but the final zero is missing.
TEST(StateText, AStateCutAnywhereIsRefused) {
    VantrelProcessor processor;
    const auto state = stateOf(processor);
    const std::string text = state.substr(8, state.size() - 9);
    for (size_t cut = 1; cut < text.size(); ++cut) {
        SCOPED_TRACE(cut);
        ASSERT_FALSE(passes(state.substr(0, 8 + cut)));
        ASSERT_FALSE(passes(wrapped(text.substr(0, cut))));
    }
    EXPECT_TRUE(passes(state.substr(0, state.size() - 1)));
}

// Read by our own pass, a text in our form gives the elements, attributes
// and values JUCE's reader gives, in the same order. Before, JUCE's reader
// read the states, in time growing with the square of the session's length.
TEST(StateText, ReadsWhatJucesReaderReads) {
    VantrelProcessor processor;
    const auto fresh = stateOf(processor);
    processor.setTitleBlockField(0, "l'essai <n°2> & \"Ω\" \t\r\n\x01 ∞ 𝄞");
    processor.selectSchematic("brique-cloche");
    const auto edited = stateOf(processor);
    std::string children;
    for (int i = 0; i < 255; ++i)
        children += "<PARAM id=\"p" + std::to_string(i) + "\" value=\"" + std::to_string(i) + "\"/>";
    struct Case {
        const char* name;
        std::string bytes;
    };
    const Case cases[] = {
        {"a fresh instance's state", fresh},
        {"a state with texts to escape", edited},
        {"the root alone", wrapped("<Vantrel/>")},
        {"declaration, quotes and white space",
         wrapped(" \r\n<?xml version=\"1.0\" encoding=\"UTF-8\"?>\t<Vantrel a='\"' b=\"'\"\n\tc=\"\" ></Vantrel\t>\n")},
        {"every entity and every length of character",
         wrapped("<Vantrel v=\"&amp;&quot;&apos;&lt;&gt;&#1;&#9;&#10;&#13;&#127;&#128;&#2047;&#2048;&#55295;&#57344;"
                 "&#65535;&#65536;&#1114111;&#0000065;\" w=\"é€𝄞\t\r\n\r&amp;amp;&#38;#38;\"/>")},
        {"brackets' ends in values", wrapped("<Vantrel a=\"/>\" b='>' c=\"]]>\"/>")},
        {"nesting, siblings and their order",
         wrapped("<r><a i=\"1\"/><b i=\"2\"><c><d><e/></d></c><f/></b><g i=\"3\"></g></r>")},
        {"sixteen deep", wrapped(repeated("<a x=\"1\">", 16) + repeated("</a>", 16))},
        {"text between elements", wrapped("<r> x &amp; y <a/>\r\n<b>&#233;&lt;c/&gt;</b> z\r</r>")},
        {"the most elements and attributes",
         wrapped("<Vantrel a0=\"\" a1=\"\" a2=\"\" a3=\"\" a4=\"\" a5=\"\" a6=\"\" a7=\"\" a8=\"\" a9=\"\" b0=\"\" "
                 "b1=\"\" b2=\"\" b3=\"\" b4=\"\" b5=\"\">" +
                 children + "</Vantrel>")},
        {"a value full of entities",
         wrapped("<Vantrel session=\"" + repeated("{&quot;a&quot;:&#233;}", 20000) + "\"/>")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(passes(c.bytes));
        const auto ours = readOurs(c.bytes);
        const auto juces = readJuces(c.bytes);
        ASSERT_NE(ours, nullptr);
        ASSERT_NE(juces, nullptr);
        EXPECT_TRUE(ours->isEquivalentTo(juces.get(), false)) << ours->toString().toStdString() << "\n---\n"
                                                              << juces->toString().toStdString();
    }
}

// The reading refuses what the check refuses, also where the elements read
// so far are whole: bytes cut anywhere, text after the root, a root left open.
TEST(StateText, WhatIsRefusedReadsAsNothing) {
    VantrelProcessor processor;
    const auto state = stateOf(processor);
    const std::string text = state.substr(8, state.size() - 9);
    for (size_t cut = 1; cut < text.size(); ++cut) {
        SCOPED_TRACE(cut);
        ASSERT_EQ(readOurs(state.substr(0, 8 + cut)), nullptr);
        ASSERT_EQ(readOurs(wrapped(text.substr(0, cut))), nullptr);
    }
    for (const auto& bytes : {wrapped("<Vantrel/>x"), wrapped("<Vantrel/><Vantrel/>"), wrapped("<Vantrel><PARAM/>"),
                              wrapped("<Vantrel><a><b/></a>"), wrapped("<Vantrel a=\"&bogus;\"/>"),
                              std::string("VC2!\x01"), std::string("VC2!\0\0\0\0<Vantrel/>", 18)})
        EXPECT_EQ(readOurs(bytes), nullptr) << bytes;
    EXPECT_NE(readOurs(state.substr(0, state.size() - 1)), nullptr) << "only the final zero missing";
}

// Each attribute is set after a search through those set before, and each
// name joins JUCE's global string pool, which slows as it grows: a state of
// 50,000 attributes (half a megabyte) took 7.5 s to restore and save. The
// plug-in writes 14 elements and at most four attributes on one.
TEST(StateText, ElementsAndAttributesAreFew) {
    std::string attributes;
    for (int i = 0; i < stateText::maxAttributes; ++i) attributes += " a" + std::to_string(i) + "=\"\"";
    struct Case {
        const char* name;
        std::string bytes;
        bool accepted;
    };
    const Case cases[] = {
        {"the most elements", wrapped("<Vantrel>" + repeated("<PARAM/>", stateText::maxElements - 1) + "</Vantrel>"),
         true},
        {"one element more", wrapped("<Vantrel>" + repeated("<PARAM/>", stateText::maxElements) + "</Vantrel>"), false},
        {"the most attributes", wrapped("<Vantrel" + attributes + "/>"), true},
        {"one attribute more", wrapped("<Vantrel" + attributes + " z=\"\"/>"), false},
        {"an attribute twice", wrapped("<Vantrel a=\"1\" b=\"2\" a=\"3\"/>"), false},
        {"names sharing their start", wrapped("<Vantrel a=\"1\" ab=\"2\" b=\"3\"/>"), true},
        {"one name on two elements", wrapped("<Vantrel a=\"1\"><PARAM a=\"2\"/></Vantrel>"), true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(passes(c.bytes), c.accepted) << c.name;
        EXPECT_EQ(readOurs(c.bytes) != nullptr, c.accepted) << c.name;
    }
}

}  // namespace
