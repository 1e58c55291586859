#include "engine/json_reader.h"

#include <algorithm>
#include <utility>

namespace engine::json {
namespace detail {
namespace {

// "parse error at line 2, column 3" for the byte at `offset`, counted the way the parser
// counts: lines end at '\n', and the column is that of the byte itself, starting at 1.
std::string PositionOf(std::string_view text, std::size_t offset) {
    const std::string_view before = text.substr(0, offset);
    const std::size_t lineStart = before.rfind('\n') + 1;  // npos + 1 is 0
    std::string position = "parse error at line ";
    position.append(std::to_string(std::count(before.begin(), before.end(), '\n') + 1));
    position.append(", column ").append(std::to_string(offset - lineStart + 1));
    return position;
}

std::string InvalidWithReason(std::string_view reason) {
    std::string error(kInvalidLead);
    error.append(reason);
    return error;
}

}  // namespace

std::string NulByteError(std::string_view text) {
    const std::size_t nul = text.find('\0');
    if (nul == std::string_view::npos) return {};
    return InvalidWithReason(PositionOf(text, nul) + ": unexpected NUL byte");
}

std::string InvalidTextError(const char* what) {
    std::string_view message = what;
    // Drop the library's "[json.exception.parse_error.101] " tag; keep line, column and why.
    constexpr std::string_view kTag = "[json.exception.";
    if (const std::size_t tagEnd = message.find("] ");
        message.substr(0, kTag.size()) == kTag && tagEnd != std::string_view::npos) {
        message.remove_prefix(tagEnd + 2);
    }
    std::string error = InvalidWithReason(message);
    // The message quotes the text it stopped at, which may be any bytes: keep it one line of
    // plain text for the log.
    for (char& c : error) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte >= 0x7f) c = '?';
    }
    // An unterminated string of megabytes would otherwise be quoted whole.
    constexpr std::size_t kMaxErrorLength = 240;
    if (error.size() > kMaxErrorLength) {
        error.resize(kMaxErrorLength);
        error.append("...");
    }
    return error;
}

std::string TooDeepError(int maxDepth) {
    std::string error = "nesting deeper than ";
    error.append(std::to_string(maxDepth));
    return error;
}

}  // namespace detail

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
