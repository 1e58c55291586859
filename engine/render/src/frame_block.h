#pragma once
// The uniforms that are the same for the whole frame (camera, sun, fog), in one uniform
// block written once per frame and read by every world program.

#include <epoxy/gl.h>

#include <glm/mat4x4.hpp>
#include <glm/vec4.hpp>

namespace engine::render::detail {

/// The block's binding point.
inline constexpr GLuint kFrameBlockBinding = 0;

/// The block's GLSL, put before a shader's own text.
inline constexpr const char* kFrameBlockGlsl = R"(
layout(std140) uniform Frame {
    mat4 uViewProjection;
    vec4 uEye;
    vec4 uToLight;
    vec4 uLightColor;
    vec4 uAmbient;
    vec4 uFogColor;
    // Fog start and end, metres from the eye; pixels a metre covers one metre away.
    vec4 uFog;
};
)";

/// The block as the GPU reads it (std140: every member here is 16-byte aligned).
struct FrameBlock {
    glm::mat4 viewProjection{1.f};
    glm::vec4 eye{0.f};
    glm::vec4 toLight{0.f};
    glm::vec4 lightColor{0.f};
    glm::vec4 ambient{0.f};
    glm::vec4 fogColor{0.f};
    glm::vec4 fog{0.f};
};
static_assert(sizeof(FrameBlock) == 160, "std140 layout of the Frame block");

/// Makes `program` read its Frame block from the frame's binding point.
inline void UseFrameBlock(GLuint program) {
    const GLuint index = glGetUniformBlockIndex(program, "Frame");
    if (index != GL_INVALID_INDEX) glUniformBlockBinding(program, index, kFrameBlockBinding);
}

/// Writes `bytes` of `data` into `buffer` bound at `target`, growing its store (to
/// `capacity`, updated) only when the data no longer fits, so a steady frame allocates no new
/// store.
inline void StreamInto(GLenum target, GLuint buffer, GLsizeiptr& capacity, const void* data,
                       GLsizeiptr bytes) {
    glBindBuffer(target, buffer);
    if (bytes > capacity) {
        capacity = bytes + bytes / 2;
        glBufferData(target, capacity, nullptr, GL_DYNAMIC_DRAW);
    }
    if (bytes > 0) glBufferSubData(target, 0, bytes, data);
}

}  // namespace engine::render::detail
