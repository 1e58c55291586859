#pragma once
// Pictures on the GPU: the interface's sprites (PNG files read by stb_image) and rendered text.

#include "engine/gl.h"

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <string>

#include <glm/vec2.hpp>

namespace engine::render_detail {

class GlTexture {
public:
    GlTexture() = default;
    ~GlTexture();
    GlTexture(const GlTexture&) = delete;
    GlTexture& operator=(const GlTexture&) = delete;

    /// Uploads RGBA pixels, rows from the top, `rowPixels` apart (0: `size.x`).
    void Upload(const std::uint8_t* rgba, glm::ivec2 size, int rowPixels = 0);
    GLuint Id() const { return texture_; }
    glm::ivec2 Size() const { return size_; }

private:
    GLuint texture_ = 0;
    glm::ivec2 size_{0};
};

/// Sprite textures by file, loaded on first use; a file that cannot be read is reported once
/// and then drawn as a plain rectangle (null).
class SpriteTextures {
public:
    const GlTexture* Get(const std::filesystem::path& file);

private:
    std::map<std::filesystem::path, std::unique_ptr<GlTexture>> textures_;
};

}  // namespace engine::render_detail
