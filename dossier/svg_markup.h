#pragma once

// The element tree of an SVG text, read without an XML library: elements
// with their attributes (either quotes, any white space, the XML entities,
// character references and the internal entities a DOCTYPE defines);
// comments, processing instructions and text left out. Enough for the logo
// reader, which decides what the elements mean.

#include <string>
#include <utility>
#include <vector>

namespace vntl {

struct SvgElement {
    std::string name;  // as written, prefix included ("path", "sodipodi:namedview")
    std::vector<std::pair<std::string, std::string>> attributes;  // in order, values decoded
    std::vector<SvgElement> children;
    bool hasText = false;  // holds characters other than white space

    // The value of an attribute, null when it is absent.
    const std::string* attribute(const std::string& attributeName) const;
};

// Elements nested deeper than this are refused: the reader walks the tree
// recursively, and a hostile file must not exhaust the stack.
constexpr int deepestSvgNesting = 200;

// The root element; false with a French reason for text that is not
// well-formed markup, or nested too deep.
bool readSvgMarkup(const std::string& text, SvgElement& root, std::string& reason);

}  // namespace vntl
