#pragma once
// The picture decoder behind picture downloads, apart so the fuzz target can drive it alone.

#include <string>

#include "engine/http.h"

namespace engine::net {

/// Decodes a PNG body to RGBA within `options`' limits, once, keeping the decoder's pixels.
/// Anything else (JPEG included) is refused by its signature before any decoding. On failure
/// returns false with the reason in `error` and leaves `picture` untouched.
bool DecodePicture(const std::string& body, const HttpOptions& options, Picture& picture,
                   std::string& error);

}  // namespace engine::net
