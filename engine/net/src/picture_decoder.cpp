#include "picture_decoder.h"

// Our own copy of the decoder, PNG only and private to this file: the JPEG and other readers
// of the shared library are never reachable from a download, and the fuzz target instruments
// exactly the code the game runs.
#include <cstring>

namespace {
// The decoder copies an empty image data chunk into a buffer not yet allocated: a copy of no
// bytes from a null pointer, harmless but undefined, which stops a sanitized run.
void* CopyBytes(void* to, const void* from, std::size_t count) {
    return count == 0 ? to : std::memcpy(to, from, count);
}
}  // namespace
#define memcpy CopyBytes
#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#define STBI_NO_STDIO
#define STBI_NO_LINEAR
#define STBI_NO_HDR
#include <stb_image.h>
#undef memcpy

#include <algorithm>
#include <climits>
#include <cstdint>
#include <utility>

namespace engine::net {
namespace {

constexpr unsigned char kPngSignature[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};

bool HasPngSignature(const std::string& body) {
    return body.size() >= sizeof kPngSignature &&
           std::memcmp(body.data(), kPngSignature, sizeof kPngSignature) == 0;
}

std::string SideMessage(std::uint64_t width, std::uint64_t height, int maxSide) {
    return "picture of " + std::to_string(width) + "x" + std::to_string(height) +
           " pixels is larger than " + std::to_string(maxSide) + " a side";
}

// The size a PNG's header announces, read without the decoder, which refuses to describe a
// picture beyond its own limit and then only calls it unknown. Zero when there is no header.
std::pair<std::uint32_t, std::uint32_t> PngHeaderSize(const std::string& body) {
    constexpr std::size_t kWidthAt = 16;  // signature (8), chunk length (4), "IHDR" (4)
    if (body.size() < kWidthAt + 8 || body.compare(12, 4, "IHDR") != 0) return {0, 0};
    const auto bigEndian = [&body](std::size_t at) {
        std::uint32_t value = 0;
        for (std::size_t i = 0; i < 4; ++i)
            value = (value << 8) | static_cast<unsigned char>(body[at + i]);
        return value;
    };
    return {bigEndian(kWidthAt), bigEndian(kWidthAt + 4)};
}

void ReleaseDecodedPixels(void* pixels) {
    stbi_image_free(pixels);
}

}  // namespace

bool DecodePicture(const std::string& body, const HttpOptions& options, Picture& picture,
                   std::string& error) {
    const int maxSide = options.maxPictureSide;
    // The pictures we serve are PNG; every other format stays out of reach of its decoder.
    if (!HasPngSignature(body)) {
        error = "not a PNG picture";
        return false;
    }
    if (body.size() > static_cast<std::size_t>(INT_MAX)) {
        error = "picture file too large";
        return false;
    }
    const auto* data = reinterpret_cast<const stbi_uc*>(body.data());
    const int size = static_cast<int>(body.size());
    int width = 0;
    int height = 0;
    int channels = 0;
    if (const auto [pngWidth, pngHeight] = PngHeaderSize(body);
        pngWidth > static_cast<std::uint32_t>(maxSide) ||
        pngHeight > static_cast<std::uint32_t>(maxSide)) {
        error = SideMessage(pngWidth, pngHeight, maxSide);
        return false;
    }
    if (!stbi_info_from_memory(data, size, &width, &height, &channels)) {
        error = "broken picture";
        return false;
    }
    // Checked before decoding: a tiny file can claim a size that would need gigabytes.
    if (width <= 0 || height <= 0 || width > maxSide || height > maxSide) {
        error = SideMessage(static_cast<std::uint64_t>(std::max(width, 0)),
                            static_cast<std::uint64_t>(std::max(height, 0)), maxSide);
        return false;
    }
    const std::size_t bytes =
        static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4;
    if (bytes > options.maxPictureBytes) {
        error = "picture of " + std::to_string(width) + "x" + std::to_string(height) +
                " pixels would take " + std::to_string(bytes) + " bytes, more than " +
                std::to_string(options.maxPictureBytes);
        return false;
    }
    stbi_uc* pixels = stbi_load_from_memory(data, size, &width, &height, &channels, 4);
    if (!pixels) {
        error = "broken picture";
        return false;
    }
    picture.width = width;
    picture.height = height;
    picture.rgba = PixelBytes(pixels, bytes, ReleaseDecodedPixels);
    return true;
}

}  // namespace engine::net
