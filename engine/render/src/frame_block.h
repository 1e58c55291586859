#pragma once
// The uniforms that are the same for the whole frame (camera, sun, fog, sky, the sun's
// shadow map and where the runners stand), in one uniform
// block written once per frame and read by every world program.

#include "engine/gl.h"

#include <glm/mat4x4.hpp>
#include <glm/vec4.hpp>

namespace engine::render::detail {

/// Runners that get a soft blob of shadow under them (the nearest ones when there are more).
inline constexpr int kMaxRunnerBlobs = 8;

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
    mat4 uInverseViewProjection;
    // From the world into the sun's shadow map's clip space.
    mat4 uShadowMatrix;
    vec4 uSkyTop;
    // One texel of the shadow map (0..1 units); 1 when shadows are on; the map's reach,
    // metres; the depth bias of a lookup (0..1 units).
    vec4 uShadow;
    // The feet of each runner (xyz) and its blob's radius (w); x of uRunnerCount: how many,
    // y: 1 when blobs are drawn.
    vec4 uRunners[8];
    vec4 uRunnerCount;
    // The blob grid: its corner's x and z, metres; cells a metre; cells a side.
    vec4 uBlobGrid;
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
    glm::mat4 inverseViewProjection{1.f};
    glm::mat4 shadowMatrix{1.f};
    glm::vec4 skyTop{0.f};
    glm::vec4 shadow{0.f};
    glm::vec4 runners[kMaxRunnerBlobs]{};
    glm::vec4 runnerCount{0.f};
    glm::vec4 blobGrid{0.f};
};
static_assert(sizeof(FrameBlock) == 160 + 2 * 64 + 2 * 16 + kMaxRunnerBlobs * 16 + 2 * 16,
              "std140 layout of the Frame block");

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
