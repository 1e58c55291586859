#include "engine/json_reader.h"

#include <utility>

namespace engine::json {
namespace {

// Thrown from the parser callback to end the parse at the first level that is too deep:
// the callback parser has no other way to stop, and returning false would only discard the
// value while it kept reading (and stacking) the rest of the nesting.
struct TooDeep {};

}  // namespace

ParseResult Parse(std::string_view text, int maxDepth) {
    ParseResult result;
    // nlohmann's lexer reads a NUL byte as the end of the text, which would accept "{}\0junk".
    // A NUL is never valid JSON (not even inside a string), so refuse it up front.
    if (text.find('\0') != std::string_view::npos) {
        result.error = "invalid JSON";
        return result;
    }
    // The callback's depth counts the containers around the one being opened.
    const auto limitDepth = [maxDepth](int depth, nlohmann::json::parse_event_t event,
                                       nlohmann::json&) {
        const bool opens = event == nlohmann::json::parse_event_t::object_start ||
                           event == nlohmann::json::parse_event_t::array_start;
        if (opens && depth >= maxDepth) throw TooDeep{};
        return true;
    };
    try {
        nlohmann::json value = nlohmann::json::parse(text, limitDepth, false);
        if (value.is_discarded()) {
            result.error = "invalid JSON";
        } else {
            result.value = std::move(value);
        }
    } catch (const TooDeep&) {
        result.error = "nesting deeper than " + std::to_string(maxDepth);
    }
    return result;
}

std::optional<nlohmann::json> ParseObject(std::string_view text, int maxDepth, std::string* error) {
    ParseResult result = Parse(text, maxDepth);
    if (result.value && !result.value->is_object()) {
        result.value.reset();
        result.error = "not a JSON object";
    }
    if (error) *error = result.error;
    return std::move(result.value);
}

std::string ValueAsText(const nlohmann::json& object, std::string_view key, bool* present) {
    if (present) *present = false;
    if (!object.is_object()) return {};
    const auto found = object.find(key);
    if (found == object.end()) return {};
    if (present) *present = true;
    if (found->is_string()) return found->get_ref<const nlohmann::json::string_t&>();
    if (found->is_null()) return {};
    // Replacing bad UTF-8 keeps dump() from throwing on strings built in code.
    return found->dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

}  // namespace engine::json
