#pragma once

// Serialisation shared by the document writers. Invalid UTF-8 in a text is
// replaced rather than thrown on: a writer runs inside host calls (saving the
// state) where an exception would take the host down.

#include <nlohmann/json.hpp>

#include <string>

namespace vntl {

// No spaces, no line breaks; UTF-8 written unescaped.
inline std::string compactText(const nlohmann::json& value) {
    return value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

// Indented by 2, ending with one line feed.
inline std::string indentedText(const nlohmann::json& value) {
    return value.dump(2, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
}

}  // namespace vntl
