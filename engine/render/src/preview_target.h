#pragma once
// The offscreen pictures figure previews are drawn into: a colour texture the interface shows
// and a depth buffer, one pair per preview, made again only when its size changes.

#include "engine/gl.h"

#include <memory>
#include <unordered_map>

#include <glm/vec2.hpp>

#include "engine/object.h"
#include "engine/render_components.h"

namespace engine::render::detail {

class PreviewTarget {
public:
    PreviewTarget() = default;
    ~PreviewTarget();
    PreviewTarget(const PreviewTarget&) = delete;
    PreviewTarget& operator=(const PreviewTarget&) = delete;

    /// Makes the picture `size` pixels; false (logged once) when the driver refuses it.
    bool Resize(glm::ivec2 size);
    GLuint Framebuffer() const { return framebuffer_; }
    GLuint Texture() const { return texture_; }
    glm::ivec2 Size() const { return size_; }

private:
    GLuint framebuffer_ = 0, texture_ = 0, depth_ = 0;
    glm::ivec2 size_{0};
    bool reported_ = false;
};

class PreviewTargets {
public:
    /// The picture of `preview` at `size` pixels, or null when it cannot be made.
    PreviewTarget* For(const FigurePreview& preview, glm::ivec2 size);
    /// Drops the pictures of previews that are gone.
    void Sweep();

private:
    struct Entry {
        Ref<const Component> owner;
        std::unique_ptr<PreviewTarget> target;
    };
    std::unordered_map<const FigurePreview*, Entry> targets_;
};

}  // namespace engine::render::detail
