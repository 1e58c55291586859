#pragma once
// The world's drawing: the lit mesh program, the shared primitive meshes, the meshes made
// from colliders, and the frame's list of things to draw.

#include <cstdint>
#include <map>
#include <memory>
#include <unordered_map>
#include <vector>

#include <glm/mat3x3.hpp>
#include <glm/mat4x4.hpp>
#include <glm/vec4.hpp>

#include "engine/object.h"
#include "engine/render.h"
#include "gl_program.h"
#include "particles.h"

namespace engine::render::detail {

/// One mesh to draw this frame.
struct DrawItem {
    const render_detail::GpuMesh* mesh = nullptr;
    glm::mat4 model{1.f};
    glm::vec4 color{1.f};
    bool unlit = false;
    float distance = 0.f;  // from the eye, for the see-through ones
};

/// The light the frame is drawn with.
struct Lighting {
    glm::vec3 toLight{0.f, 1.f, 0.f};
    glm::vec3 lightColor{1.f};
    glm::vec3 ambient{0.4f};
    glm::vec3 sky{0.5f, 0.7f, 0.9f};
    float fogStart = 45.f;
    float fogEnd = 180.f;
};

Lighting LightingOf(const SceneLighting* lighting);

struct WorldPass {
    bool Build(platform::GraphicsApi api);

    /// The mesh and its placement in the object's space for a mesh renderer; null when it
    /// has nothing to draw (no collider for `Collider`, an empty mesh).
    const render_detail::GpuMesh* Resolve(const MeshRenderer& renderer, glm::mat4& local);
    const render_detail::GpuMesh& Capsule(float heightOverDiameter);
    const render_detail::GpuMesh* ColliderMesh(const MeshRenderer& renderer);
    /// Drops the meshes of mesh renderers that are gone.
    void SweepColliderMeshes();

    /// Adds a mesh to this frame's lists, placed by `model` in the world.
    void Add(const render_detail::GpuMesh* mesh, const glm::mat4& model, const glm::vec4& color,
             bool unlit, const glm::vec3& eye);
    /// Draws the lists (and this frame's particles, `pixelsPerMetre` being how many pixels a
    /// metre covers a metre from the eye) and empties them.
    void Flush(const ViewSetup& view, const Lighting& lighting, float pixelsPerMetre,
               RenderStats& stats);

    bool ready = false;
    render_detail::GlProgram program;
    GLint uModel = -1, uNormal = -1, uViewProjection = -1, uColor = -1, uToLight = -1,
          uLightColor = -1, uAmbient = -1, uFogColor = -1, uFog = -1, uEye = -1, uUnlit = -1;
    render_detail::GpuMesh box, sphere, cylinder, plane;
    std::map<int, std::unique_ptr<render_detail::GpuMesh>> capsules;

    struct FromCollider {
        Ref<const Component> owner;
        std::uint32_t version = 0;
        std::unique_ptr<render_detail::GpuMesh> mesh;
    };
    std::unordered_map<const MeshRenderer*, FromCollider> colliderMeshes;
    std::int64_t framesSinceSweep = 0;

    std::vector<DrawItem> opaque, transparent;

    ParticleSimulation particles;
    PointPass points;
    std::vector<Particle> frameParticles;
};

}  // namespace engine::render::detail
