#pragma once

// The element tree of an SVG text, read without an XML library: elements
// with their attributes (either quotes, any white space, the XML entities,
// character references and the internal entities a DOCTYPE defines, read
// as the markup they stand for where they stand between elements) and the
// namespaces they are in; comments, processing instructions and text left
// out. Enough for the logo reader, which decides what the elements mean.

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

namespace vntl {

struct SvgElement {
    std::string name;  // as written, prefix included ("path", "sodipodi:namedview")
    // In SVG's namespace, as its prefix (or the default namespace) binds it;
    // an element whose prefix is bound to nothing counts as SVG when it has
    // none or "svg", as a file that declares no namespace is read.
    bool svg = true;
    std::vector<std::pair<std::string, std::string>> attributes;  // in order, values decoded
    std::vector<SvgElement> children;
    bool hasText = false;  // holds characters other than white space

    // The name without its prefix.
    std::string localName() const;
    // The value of an attribute, null when it is absent.
    const std::string* attribute(const std::string& attributeName) const;
};

// Elements nested deeper than this are refused: the reader walks the tree
// recursively, and a hostile file must not exhaust the stack.
constexpr int deepestSvgNesting = 200;

// Each element and attribute read costs memory (a hundred bytes and more,
// for a few bytes of text): a text of more is refused before it is read
// whole.
struct SvgMarkupLimits {
    std::size_t elements = static_cast<std::size_t>(-1);
    std::size_t attributes = static_cast<std::size_t>(-1);
};

// The root element; false with a French reason for text that is not
// well-formed markup, nested too deep, or holding more than `limits` allow.
bool readSvgMarkup(const std::string& text, SvgElement& root, std::string& reason, const SvgMarkupLimits& limits = {});

// A count as the logo's reasons write it, its thousands apart ("100 000").
std::string countText(std::size_t count);

}  // namespace vntl
