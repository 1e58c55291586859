/*
 * Owns GL textures and fills them from RGBA pixels, either handed to GlTexture::Upload directly or
 * read from picture files by SpriteTextures. Files are cached by path, failures included. Using
 * either class needs a current GL context.
 */
#include "texture.h"

#include <stb_image.h>

#include "engine/log.h"

namespace engine::render_detail {

GlTexture::~GlTexture() {
    if (texture_) glDeleteTextures(1, &texture_);
}

void GlTexture::Upload(const std::uint8_t* rgba, glm::ivec2 size, int rowPixels) {
    if (!texture_) glGenTextures(1, &texture_);
    size_ = size;
    glBindTexture(GL_TEXTURE_2D, texture_);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    // Row length is global GL state; it is put back to 0 below so that later uploads elsewhere
    // don't read with this stride.
    glPixelStorei(GL_UNPACK_ROW_LENGTH, rowPixels);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, size.x, size.y, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    // The default minifying filter expects mipmaps, and without them the texture would be
    // incomplete.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
}

const GlTexture* SpriteTextures::Get(const std::filesystem::path& file) {
    auto [it, inserted] = textures_.try_emplace(file);
    // May be null: a failed file keeps its empty entry, so it is neither read nor reported again.
    if (!inserted) return it->second.get();
    int width = 0, height = 0, channels = 0;
    stbi_uc* pixels = stbi_load(file.string().c_str(), &width, &height, &channels, 4);
    if (!pixels) {
        Log::Error("Renderer: the picture " + file.string() + " cannot be read (" +
                   (stbi_failure_reason() ? stbi_failure_reason() : "unknown reason") +
                   "); it is drawn as a plain rectangle");
        return nullptr;
    }
    it->second = std::make_unique<GlTexture>();
    it->second->Upload(pixels, {width, height});
    // glTexImage2D has copied the pixels by now, so stb_image's buffer can go.
    stbi_image_free(pixels);
    return it->second.get();
}

}  // namespace engine::render_detail
