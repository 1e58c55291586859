/*
 * Makes and keeps the GL texture, depth buffer and framebuffer behind each preview's picture.
 * PreviewTargets finds or creates the target for a preview and passes the wanted size to Resize,
 * which keeps the GL names and replaces only their storage. A failed Resize reaches the caller as
 * null.
 */
#include "preview_target.h"

#include <string>

#include "engine/log.h"

namespace engine::render::detail {

PreviewTarget::~PreviewTarget() {
    if (framebuffer_) glDeleteFramebuffers(1, &framebuffer_);
    if (depth_) glDeleteRenderbuffers(1, &depth_);
    if (texture_) glDeleteTextures(1, &texture_);
}

bool PreviewTarget::Resize(glm::ivec2 size) {
    if (size == size_ && framebuffer_) return true;
    // The refusal holds for this target's whole life, at other sizes too; only a new target tries
    // again.
    if (reported_) return false;  // refused once: not tried every frame
    if (!framebuffer_) glGenFramebuffers(1, &framebuffer_);
    if (!texture_) glGenTextures(1, &texture_);
    if (!depth_) glGenRenderbuffers(1, &depth_);
    size_ = size;
    glBindTexture(GL_TEXTURE_2D, texture_);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, size.x, size.y, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    // The default minifying filter expects mipmaps, and this texture has level 0 only, so it could
    // not be sampled without this.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glBindTexture(GL_TEXTURE_2D, 0);
    // 16-bit depth is what every GLES 3.0 driver offers.
    glBindRenderbuffer(GL_RENDERBUFFER, depth_);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT16, size.x, size.y);
    glBindRenderbuffer(GL_RENDERBUFFER, 0);

    // The caller may be drawing into a framebuffer other than 0, so its binding is read and put
    // back.
    GLint previous = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &previous);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture_, 0);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depth_);
    const GLenum status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
    glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(previous));
    if (status == GL_FRAMEBUFFER_COMPLETE) return true;
    if (!reported_) {
        reported_ = true;
        Log::Error("Renderer: a figure preview's picture cannot be made (framebuffer status " +
                   std::to_string(status) + "); the preview shows its image instead");
    }
    // Forgets the size, or the next call with it would pass the first test and report a ready
    // picture.
    size_ = {0, 0};
    return false;
}

// The map keeps ownership: the returned pointer lasts until Sweep drops the entry or a new preview
// at that address replaces the target.
PreviewTarget* PreviewTargets::For(const FigurePreview& preview, glm::ivec2 size) {
    Entry& entry = targets_[&preview];
    // A preview made where a dead one was is a stranger: it gets a picture of its own.
    if (!entry.target || entry.owner.Get() != &preview) {
        entry.owner = Ref<const Component>(&preview);
        entry.target = std::make_unique<PreviewTarget>();
    }
    return entry.target->Resize(size) ? entry.target.get() : nullptr;
}

void PreviewTargets::Sweep() {
    std::erase_if(targets_, [](const auto& entry) { return !entry.second.owner; });
}

}  // namespace engine::render::detail
