// The check a host's saved state passes before JUCE's XML reader sees it:
// the plug-in's own form passes, whatever else JUCE's reader could crash,
// hang or overrun on is refused.

#include "plugin/StateText.h"
#include "plugin/VantrelProcessor.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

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

}  // namespace
