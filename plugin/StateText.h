#pragma once

// A host's saved state, read in one linear pass instead of by JUCE's XML
// reader. That reader recurses once per level of nesting, loops for ever on
// some malformed texts, reads past the end of a text cut inside a character
// and takes time in the square of an attribute's length when the attribute is
// full of entities (the session document is one attribute full of &quot;).
// So the plug-in reads only the form it writes (through copyXmlToBinary),
// which nests two deep, and refuses whatever else.

#include <juce_core/juce_core.h>

#include <memory>

namespace stateText {

// Deeper than anything the plug-in writes, far from what the stack allows.
constexpr int maxDepth = 16;
// The plug-in writes the root and one element per parameter, with at most
// four attributes on the root: far below these. Past them the work grows
// faster than the text: an element's attributes are set one by one, each
// after a search through those already set (50,000 of them took 7.5 s), and
// every name joins JUCE's global string pool, which slows as it grows.
constexpr int maxElements = 256;
constexpr int maxAttributes = 16;  // per element

// False when the bytes are a state in the framework's wrapper ("VC2!", the
// text's length, the text) whose text is not in the plug-in's own form:
// - valid UTF-8 up to its end or its first zero byte (where JUCE stops);
// - at most one XML declaration "<?xml ... ?>", before the root element, and
//   no other "<?" nor any "<!" (comments, CDATA, document types);
// - elements "<name", each attribute a space, a name, "=" and a quoted value,
//   then ">" or "/>"; closing tags "</name>"; one root element, nothing but
//   white space after it, elements nested at most maxDepth deep, at most
//   maxElements of them, each with at most maxAttributes attributes, no two
//   of one element of the same name;
// - in values and text, no "<", and "&" only in the entities the writer
//   uses: &amp; &quot; &apos; &lt; &gt; and &#N; for a Unicode character.
// Bytes that are no such state at all (too short, another magic number, no
// length) pass: JUCE's reader would refuse them without reading any text.
// Any thread; allocates nothing.
bool inOurForm(const void* data, int sizeInBytes);

// The state's XML, as JUCE's reader (AudioProcessor::getXmlFromBinary) gives
// it for a text in our form, but for text between elements, which the
// plug-in never writes and the parameter tree has no place for: it is left
// out. Null for bytes that are no state or whose text is not in our form.
// Time and memory in proportion to the size. Any thread.
std::unique_ptr<juce::XmlElement> read(const void* data, int sizeInBytes);

}  // namespace stateText
