// What the desktop's and the web's windows share: reading the drawn frame back and saving
// pictures as PNG files.
#include "engine/gl.h"

#include <stb_image_write.h>

#include <cstring>

#include "engine/window.h"

namespace engine::platform {

std::uint32_t Picture::Pixel(int x, int y) const {
    if (x < 0 || y < 0 || x >= width || y >= height) return 0;
    const std::size_t at = (static_cast<std::size_t>(y) * width + x) * 4;
    return (std::uint32_t{rgba[at]} << 24) | (std::uint32_t{rgba[at + 1]} << 16) |
           (std::uint32_t{rgba[at + 2]} << 8) | rgba[at + 3];
}

Picture Window::ReadFrame() const {
    Picture picture;
    const glm::ivec2 size = DrawableSize();
    if (size.x <= 0 || size.y <= 0) return picture;
    picture.width = size.x;
    picture.height = size.y;
    const std::size_t row = static_cast<std::size_t>(size.x) * 4;
    std::vector<std::uint8_t> bottomUp(row * size.y);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    glReadBuffer(GL_BACK);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, size.x, size.y, GL_RGBA, GL_UNSIGNED_BYTE, bottomUp.data());
    // GL's rows start at the bottom; pictures (and PNG files) start at the top.
    picture.rgba.resize(bottomUp.size());
    for (int y = 0; y < size.y; ++y) {
        std::memcpy(picture.rgba.data() + row * y, bottomUp.data() + row * (size.y - 1 - y), row);
    }
    // The window has no alpha channel worth keeping: a screenshot is opaque.
    for (std::size_t i = 3; i < picture.rgba.size(); i += 4) picture.rgba[i] = 255;
    return picture;
}

bool Window::SaveScreenshot(const std::string& path, std::string& error) const {
    return WritePng(ReadFrame(), path, error);
}

bool WritePng(const Picture& picture, const std::string& path, std::string& error) {
    if (picture.width <= 0 || picture.height <= 0 ||
        picture.rgba.size() != static_cast<std::size_t>(picture.width) * picture.height * 4) {
        error = "there is no picture to save";
        return false;
    }
    if (stbi_write_png(path.c_str(), picture.width, picture.height, 4, picture.rgba.data(),
                       picture.width * 4) == 0) {
        error = "cannot write " + path;
        return false;
    }
    return true;
}

}  // namespace engine::platform
