// The JSON reader on arbitrary text, at each nesting limit the game reads with: it must never
// crash, accept deeper only with a higher limit, and give back values that read the same again.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "engine/json_reader.h"

namespace {

// Settings files and the remote document (64), content files (128), and the edges.
constexpr int kDepthLimits[] = {0, 1, 2, 64, 128, 10000};

void Check(bool condition) {
    if (!condition) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    bool acceptedBelow = false;
    for (const int limit : kDepthLimits) {
        const engine::json::ParseResult result = engine::json::Parse(text, limit);
        const bool accepted = result.value.has_value();
        Check(accepted == result.error.empty());
        Check(accepted == (result.failure == engine::json::ParseFailure::None));
        // A text read at a lower limit is read at every higher one.
        Check(!acceptedBelow || accepted);
        acceptedBelow = accepted;
        if (!accepted) continue;
        const engine::json::ParseResult again = engine::json::Parse(result.value->dump(), limit);
        Check(again.value.has_value() && *again.value == *result.value);
    }
    std::string error;
    const auto object = engine::json::ParseObject(text, 64, &error);
    if (object) (void)engine::json::ValueAsText(*object, "version");
    return 0;
}
