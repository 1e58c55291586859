#pragma once
/// Reading JSON from untrusted text (downloads, content and save files) without exceptions
/// and without letting hostile nesting blow the stack.

#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace engine::json {

/// The outcome of a parse: a value, or an empty optional and a one-line reason.
struct ParseResult {
    /// The parsed value; empty when the text was refused.
    std::optional<nlohmann::json> value;
    /// "invalid JSON" or "nesting deeper than N"; empty on success.
    std::string error;
};

/// Parses `text` without throwing. Arrays and objects nested more than `maxDepth` levels
/// (the top-level container is level 1) are refused as soon as the parser reaches them, so a
/// hostile input never builds a deep tree. Empty text is invalid. [Limits: maxDepth >= 0]
ParseResult Parse(std::string_view text, int maxDepth = 64);

/// Like Parse, but also refuses any top-level value that is not an object ("not a JSON
/// object"). The reason is written to `error` when given.
std::optional<nlohmann::json> ParseObject(std::string_view text, int maxDepth = 64,
                                          std::string* error = nullptr);

/// The value under `key` as text: a string as itself, numbers and booleans as their JSON text
/// ("3", "true"), arrays and objects as compact JSON, null or absent as "". `present` is set
/// to whether the key exists. Never throws, also when `object` is not an object.
std::string ValueAsText(const nlohmann::json& object, std::string_view key,
                        bool* present = nullptr);

}  // namespace engine::json
