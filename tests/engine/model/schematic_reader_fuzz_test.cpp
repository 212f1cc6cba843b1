// Truncated, mutated and pathological descriptions: the reader must refuse
// or accept each without crashing (this runs under AddressSanitizer in the
// sanitizer build), and what it accepts must hold together.

#include "engine/model/schematic_reader.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <fstream>
#include <random>
#include <sstream>

namespace vntl {
namespace {

using nlohmann::json;

// Binary mode keeps the bytes exactly as stored, so offsets chosen by the tests do not shift with
// platform newline conversion.
std::string baseText() {
    std::ifstream in(VANTREL_TEST_DATA_DIR "/reader_base.json", std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

bool validPoint(const Schematic& s, int p) {
    return p >= 0 && p < static_cast<int>(s.points.size());
}

// The structural invariants every accepted schematic keeps.
void expectCoherent(const Schematic& s) {
    // ASSERT_ leaves only this helper, which is why it returns void; the caller goes on. Stopping
    // here matters for the size checks further down, since the loops index one vector by the
    // length of another.
    ASSERT_FALSE(s.points.empty());
    ASSERT_FALSE(s.components.empty());
    EXPECT_TRUE(validPoint(s, s.input) && validPoint(s, s.output) && validPoint(s, s.ground));
    for (const auto& w : s.wires) EXPECT_TRUE(validPoint(s, w.from) && validPoint(s, w.to) && w.from != w.to);
    ASSERT_EQ(s.controlOfComponent.size(), s.components.size());
    for (size_t k = 0; k < s.components.size(); ++k) {
        const Component& c = s.components[k];
        for (int p : c.pins) EXPECT_TRUE(validPoint(s, p));
        for (int p : c.positions) EXPECT_TRUE(p == -1 || validPoint(s, p));
        const bool turned = c.kind == ComponentKind::Pot || c.kind == ComponentKind::Switch;
        // The two sides must agree both ways: a pot or switch without a control fails, and so does
        // a resistor that has one.
        EXPECT_EQ(turned, s.controlOfComponent[k] >= 0);
    }
    for (const auto& c : s.controls) EXPECT_GE(c.slot, 0);
    if (s.hasDrawing) {
        ASSERT_EQ(s.symbolOfComponent.size(), s.components.size());
        // Component to symbol and back must give the same index. A negative symbol index turns
        // into a huge size_t, so at() throws and the test fails instead of reading out of bounds.
        for (size_t k = 0; k < s.components.size(); ++k)
            EXPECT_EQ(s.symbols.at(static_cast<size_t>(s.symbolOfComponent[k])).component, static_cast<int>(k));
    }
}

void expectHandled(const std::string& text) {
    const auto result = loadSchematic(text);
    if (result.ok) {
        expectCoherent(result.schematic);
    } else {
        EXPECT_FALSE(result.message.empty());
        EXPECT_TRUE(result.schematic.points.empty());
    }
}

TEST(SchematicReaderFuzz, EveryTruncationIsRefusedAsInvalidJson) {
    const std::string text = baseText();
    // Cutting before the last closing brace leaves the root object open at each length, so no
    // prefix is complete JSON. A cut after that brace could lose only trailing text and still
    // parse. Length 0 covers the empty file.
    const size_t closing = text.rfind('}');
    for (size_t length = 0; length < closing; ++length) {
        const auto result = loadSchematic(text.substr(0, length));
        ASSERT_FALSE(result.ok) << length;
        EXPECT_EQ(result.message, "Le fichier n'est pas un JSON valide.") << length;
    }
}

TEST(SchematicReaderFuzz, ByteMutations) {
    const std::string text = baseText();
    const std::vector<std::string> tokens = {
        "{",      "}",    "[",    "]",   "\"",   ",",      ":",  "null",    "1e308",        "-0",
        "1e-320", "\xC3", "\xFF", "0.5", "true", "1e9999", "\\", "\\u0000", "\xED\xA0\x80", "99999999999999999999999"};
    // A fixed seed and the standard's exact mt19937 sequence make a failing round repeatable.
    // Plain modulo is used because the output of the standard distributions varies between
    // libraries.
    std::mt19937 random(12345);
    // Yields 0 to n - 1; the max avoids a modulo by zero when n is 0.
    auto below = [&](size_t n) { return static_cast<size_t>(random() % std::max<size_t>(n, 1)); };
    for (int round = 0; round < 3000; ++round) {
        std::string mutated = text;
        const int edits = 1 + static_cast<int>(below(4));
        for (int e = 0; e < edits; ++e) {
            const size_t at = below(mutated.size());
            switch (below(4)) {
                case 0:
                    mutated[at] = static_cast<char>(below(256));
                    break;
                case 1:
                    mutated.erase(at, below(40));
                    // The count may run past the end, where erase stops by itself, or be 0, which
                    // leaves the text as it was.
                    break;
                case 2:
                    mutated.insert(at, tokens[below(tokens.size())]);
                    break;
                default:
                    // substr makes its own copy first, so inserting a piece of the string into
                    // itself is sound.
                    mutated.insert(at, mutated.substr(below(mutated.size()), below(60)));
                    break;
            }
        }
        SCOPED_TRACE(round);
        expectHandled(mutated);
    }
}

TEST(SchematicReaderFuzz, StructuralMutations) {
    const json base = json::parse(baseText());
    std::vector<json::json_pointer> places;
    // flatten lists the leaves by pointer; climbing from each one adds its containers too. A
    // container is stored once per leaf below it, so large ones are picked more often. The root is
    // left out, as its pointer is empty.
    const json leaves = base.flatten();
    for (const auto& [leaf, value] : leaves.items()) {
        json::json_pointer p(leaf);
        while (!p.empty()) {
            places.push_back(p);
            p = p.parent_pointer();
        }
    }
    const std::vector<json> values = {nullptr,
                                      true,
                                      0,
                                      -1,
                                      2,
                                      13,
                                      1.5,
                                      1e308,
                                      -1e308,
                                      4.9e-324,
                                      "",
                                      "in",
                                      "S1",
                                      "knob1",
                                      "switch2",
                                      json::array(),
                                      json::object(),
                                      json::array({1, 2}),
                                      json::array({"s1a", nullptr}),
                                      json{{"fr", 1}},
                                      json{{"method", "geometric-mean"}},
                                      json{{"en", "x"}}};
    std::mt19937 random(777);
    auto below = [&](size_t n) { return static_cast<size_t>(random() % n); };
    for (int round = 0; round < 2000; ++round) {
        json doc = base;
        for (int e = 0; e < 3; ++e) {
            const auto& place = places[below(places.size())];
            // An earlier edit of the same round may have removed this place or replaced a
            // container above it.
            if (!doc.contains(place)) continue;
            // About one edit in five removes an object member. When the parent is a list the edit
            // does nothing.
            if (below(5) == 0 && !place.empty()) {
                json& parent = doc[place.parent_pointer()];
                if (parent.is_object()) parent.erase(place.back());
                continue;
            }
            doc[place] = values[below(values.size())];
        }
        SCOPED_TRACE(doc.dump());
        expectHandled(doc.dump());
    }
}

TEST(SchematicReaderFuzz, DeepNestingIsRefusedCalmly) {
    constexpr int depth = 100000;
    // The brackets balance, so this is valid JSON and the refusal must come from the root being a
    // list, not from a parse error.
    const std::string deepList = std::string(depth, '[') + std::string(depth, ']');
    EXPECT_EQ(loadSchematic(deepList).message, "Le fichier ne contient pas une description de schéma.");

    std::string deepObject;
    for (int i = 0; i < depth; ++i) deepObject += "{\"a\":";
    deepObject += "1" + std::string(depth, '}');
    EXPECT_EQ(loadSchematic(deepObject).message, "Description : la clé « format » manque.");

    json doc = json::parse(baseText());
    doc["controls"] = json::array({json::array()});
    // The deep list is spliced into the dumped text, since dumping it from a json value would
    // recurse once per level. The first control becomes a list, which has no parameter key.
    std::string text = doc.dump();
    const std::string hole = "[[]]";
    text.replace(text.find(hole), hole.size(), "[" + deepList + "]");
    EXPECT_EQ(loadSchematic(text).message, "Une commande : la clé « parameter » manque.");
}

}  // namespace
}  // namespace vntl
