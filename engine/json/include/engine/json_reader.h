#pragma once
/// Reading JSON from untrusted text (downloads, content and save files) without exceptions
/// and without letting hostile nesting blow the stack.

#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace engine::json {

/// Why a text was refused.
enum class ParseFailure {
    None,     ///< It was read.
    Invalid,  ///< It is not JSON (or holds a NUL byte).
    TooDeep,  ///< Its arrays and objects nest deeper than allowed.
};

/// The outcome of a parse into `Json` (nlohmann::json, or another nlohmann::basic_json such
/// as one with single-precision numbers): a value, or an empty optional and a one-line reason.
template <typename Json>
struct BasicParseResult {
    /// The parsed value; empty when the text was refused.
    std::optional<Json> value;
    /// Empty on success; otherwise one line of plain text: "nesting deeper than N", or
    /// "invalid JSON: " followed by where and why the parser stopped, as in "invalid JSON:
    /// parse error at line 2, column 3: syntax error while parsing value - invalid literal;
    /// last read: 'x'". Where it quotes the text, control characters show as "<U+001F>" and
    /// other bytes that are not printable ASCII as '?'.
    std::string error;
    /// Which kind of refusal `error` reports.
    ParseFailure failure = ParseFailure::None;

    /// For invalid text, `error` without its "invalid JSON: " lead ("parse error at line 2,
    /// column 3: ..."), for callers that word the failure themselves; empty otherwise.
    std::string_view Reason() const;
};

/// The outcome of a parse into nlohmann::json.
using ParseResult = BasicParseResult<nlohmann::json>;

/// Parses `text` without throwing. Arrays and objects nested more than `maxDepth` levels
/// (the top-level container is level 1) are refused as soon as the parser reaches them, so a
/// hostile input never builds a deep tree. Empty text and text holding a NUL byte are
/// invalid. `Json` is nlohmann::json unless given. [Limits: maxDepth >= 0]
template <typename Json = nlohmann::json>
BasicParseResult<Json> Parse(std::string_view text, int maxDepth = 64);

/// Like Parse, but also refuses any top-level value that is not an object ("not a JSON
/// object"). The reason is written to `error` when given.
std::optional<nlohmann::json> ParseObject(std::string_view text, int maxDepth = 64,
                                          std::string* error = nullptr);

/// The value under `key` as text: a string as itself, numbers and booleans as their JSON text
/// ("3", "true"), arrays and objects as compact JSON, null or absent as "". `present` is set
/// to whether the key exists. Never throws, also when `object` is not an object.
std::string ValueAsText(const nlohmann::json& object, std::string_view key,
                        bool* present = nullptr);

// ---- Implementation ----------------------------------------------------------------------

namespace detail {

/// What every `error` for invalid text starts with.
inline constexpr std::string_view kInvalidLead = "invalid JSON: ";

/// Thrown from the parser callback to end the parse at the first level that is too deep:
/// the callback parser has no other way to stop, and returning false would only discard the
/// value while it kept reading (and stacking) the rest of the nesting.
struct TooDeep {};

/// The error for the first NUL byte in `text`, or "" when it holds none.
std::string NulByteError(std::string_view text);
/// The error for a parser exception's message (`what`).
std::string InvalidTextError(const char* what);
/// The error for nesting deeper than `maxDepth`.
std::string TooDeepError(int maxDepth);

}  // namespace detail

template <typename Json>
std::string_view BasicParseResult<Json>::Reason() const {
    if (failure != ParseFailure::Invalid) return {};
    return std::string_view(error).substr(detail::kInvalidLead.size());
}

template <typename Json>
BasicParseResult<Json> Parse(std::string_view text, int maxDepth) {
    BasicParseResult<Json> result;
    // nlohmann's lexer reads a NUL byte as the end of the text, which would accept "{}\0junk".
    // A NUL is never valid JSON (not even inside a string), so refuse it up front.
    result.error = detail::NulByteError(text);
    if (!result.error.empty()) {
        result.failure = ParseFailure::Invalid;
        return result;
    }
    // The callback's depth counts the containers around the one being opened.
    const auto limitDepth = [maxDepth](int depth, typename Json::parse_event_t event, Json&) {
        const bool opens =
            event == Json::parse_event_t::object_start || event == Json::parse_event_t::array_start;
        if (opens && depth >= maxDepth) throw detail::TooDeep{};
        return true;
    };
    try {
        // With exceptions on, the parser throws at its first error with where and why.
        result.value = Json::parse(text, limitDepth, true);
    } catch (const detail::TooDeep&) {
        result.error = detail::TooDeepError(maxDepth);
        result.failure = ParseFailure::TooDeep;
    } catch (const nlohmann::json::exception& error) {
        result.error = detail::InvalidTextError(error.what());
        result.failure = ParseFailure::Invalid;
    }
    return result;
}

}  // namespace engine::json
