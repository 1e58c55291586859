// The picture decoder on arbitrary bytes, at the limits the game downloads with and at small
// ones: it must never crash, and must either refuse with a reason or give a picture whose
// size keeps within the limits and whose pixels fill it.

#include <cstddef>
#include <cstdint>
#include <string>

#include "picture_decoder.h"

namespace {

void Check(bool condition) {
    if (!condition) __builtin_trap();
}

void DecodeWithin(const std::string& body, const engine::net::HttpOptions& options) {
    engine::net::Picture picture;
    std::string error;
    const bool decoded = engine::net::DecodePicture(body, options, picture, error);
    Check(decoded == error.empty());
    if (!decoded) {
        Check(picture.width == 0 && picture.height == 0 && picture.rgba.empty());
        return;
    }
    Check(picture.width > 0 && picture.width <= options.maxPictureSide);
    Check(picture.height > 0 && picture.height <= options.maxPictureSide);
    const std::size_t bytes = static_cast<std::size_t>(picture.width) * picture.height * 4;
    Check(bytes <= options.maxPictureBytes && picture.rgba.size() == bytes);
    // Every pixel is readable (ASan reports a block shorter than its size).
    unsigned sum = 0;
    for (const std::uint8_t value : picture.rgba) sum += value;
    (void)sum;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string body(reinterpret_cast<const char*>(data), size);
    DecodeWithin(body, engine::net::HttpOptions{});
    engine::net::HttpOptions small;
    small.maxPictureSide = 3;
    small.maxPictureBytes = 16;
    DecodeWithin(body, small);
    return 0;
}
