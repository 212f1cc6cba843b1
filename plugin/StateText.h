#pragma once

// The check a host's saved state passes before JUCE's XML reader sees it.
// That reader recurses once per level of nesting, loops for ever on some
// malformed texts and reads past the end of a text cut inside a character,
// so whatever the check cannot classify is refused: it accepts only the form
// the plug-in writes (through copyXmlToBinary), which nests two deep.

namespace stateText {

// Deeper than anything the plug-in writes, far from what the stack allows.
constexpr int maxDepth = 16;

// False when the bytes are a state in the framework's wrapper ("VC2!", the
// text's length, the text) whose text is not in the plug-in's own form:
// - valid UTF-8 up to its end or its first zero byte (where JUCE stops);
// - at most one XML declaration "<?xml ... ?>", before the root element, and
//   no other "<?" nor any "<!" (comments, CDATA, document types);
// - elements "<name", each attribute a space, a name, "=" and a quoted value,
//   then ">" or "/>"; closing tags "</name>"; one root element, nothing but
//   white space after it, elements nested at most maxDepth deep;
// - in values and text, no "<", and "&" only in the entities the writer
//   uses: &amp; &quot; &apos; &lt; &gt; and &#N; for a Unicode character.
// Bytes that are no such state at all (too short, another magic number, no
// length) pass: JUCE's reader refuses them without reading any text.
// Any thread; allocates nothing.
bool inOurForm(const void* data, int sizeInBytes);

}  // namespace stateText
