#pragma once
// The world's drawing: the lit mesh program, the shared primitive meshes, the meshes made
// from colliders, the static batch of still level pieces, and the frame's lists of moving
// things, drawn instanced one mesh at a time.

#include <algorithm>
#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <unordered_map>
#include <vector>

#include <glm/mat3x3.hpp>
#include <glm/mat4x4.hpp>
#include <glm/vec2.hpp>
#include <glm/vec4.hpp>

#include "engine/object.h"
#include "engine/render.h"
#include "frame_block.h"
#include "gl_program.h"
#include "particles.h"
#include "static_batch.h"

namespace engine::render::detail {

/// One mesh to draw this frame.
struct DrawItem {
    const render_detail::GpuMesh* mesh = nullptr;
    glm::mat4 model{1.f};
    glm::vec4 color{1.f};
    bool unlit = false;
    float distance = 0.f;  // from the eye
    Material material = Material::Plain;
};

/// The light the frame is drawn with.
struct Lighting {
    glm::vec3 toLight{0.f, 1.f, 0.f};
    glm::vec3 lightColor{1.f};
    glm::vec3 ambient{0.4f};
    glm::vec3 sky{0.5f, 0.7f, 0.9f};
    glm::vec3 skyTop{0.3f, 0.5f, 0.85f};
    float fogStart = 45.f;
    float fogEnd = 180.f;
};

Lighting LightingOf(const SceneLighting* lighting);

/// What one copy of an instanced mesh reads: its placement, colour and light.
struct Instance {
    glm::mat4 model{1.f};
    glm::mat3 normal{1.f};
    glm::vec4 color{1.f};
    float unlit = 0.f;
    float material = 0.f;
};

struct WorldPass {
    bool Build(platform::GraphicsApi api);
    ~WorldPass();

    /// The mesh and its placement in the object's space for a mesh renderer; null when it
    /// has nothing to draw (no collider for `Collider`, an empty mesh).
    const render_detail::GpuMesh* Resolve(const MeshRenderer& renderer, glm::mat4& local);
    const render_detail::GpuMesh& Capsule(float heightOverDiameter);
    const render_detail::GpuMesh* ColliderMesh(const MeshRenderer& renderer);
    /// Drops the meshes of mesh renderers that are gone.
    void SweepColliderMeshes();

    /// Starts a frame seen from `view`, where a metre one metre from the eye covers
    /// `pixelsPerMetre` pixels.
    void BeginFrame(const ViewSetup& view, float pixelsPerMetre);
    /// Adds a mesh to this frame's lists, placed by `model` in the world: nothing when it is
    /// wholly outside the view, its coarser twin when it shows small.
    void Add(const render_detail::GpuMesh* mesh, const glm::mat4& model, const glm::vec4& color,
             bool unlit, const glm::vec3& eye, Material material = Material::Plain);
    /// A runner standing at `feet` this frame: it gets a soft blob of shadow under it.
    void AddRunner(const glm::vec3& feet, float radius);
    /// Draws the static batch, the sun's shadows and the sky (unless `withStill` is false: a
    /// figure preview's picture, over its own background), the lists (and this frame's
    /// particles, `pixelsPerMetre` being how many pixels a metre covers a metre from the eye)
    /// and empties the lists.
    void Flush(const ViewSetup& view, const Lighting& lighting, float pixelsPerMetre,
               RenderStats& stats, bool withStill = true);

    bool ready = false;
    // The lit mesh program, one per material, and one per material without the runners'
    // blobs, for the level's upright faces.
    render_detail::GlProgram programs[kMaterialCount], uprightPrograms[kMaterialCount];
    GLuint programIds[kMaterialCount]{}, uprightProgramIds[kMaterialCount]{};
    // The sun's depth from above around where the camera looks. The still level's depth is
    // drawn into its own map only when the sun, the map's square (snapped to a coarse grid)
    // or the static batch changes; each frame copies it into the map the shader reads and
    // draws the moving things on top.
    render_detail::GlProgram shadowProgram;
    GLuint shadowMap = 0, shadowFramebuffer = 0;
    GLuint stillShadowMap = 0, stillShadowFramebuffer = 0;
    bool shadowsOn = false;
    bool stillShadowValid = false;
    glm::mat4 stillShadowMatrix{1.f};
    std::int64_t stillShadowBatchBuilds = -1;
    std::int64_t stillShadowDraws = 0;
    /// A rectangle of the shadow map's texels, [x0, x1) by [y0, y1).
    struct TexelRect {
        int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
        bool Empty() const { return x1 <= x0 || y1 <= y0; }
        void Add(int ax0, int ay0, int ax1, int ay1) {
            if (Empty()) {
                *this = {ax0, ay0, ax1, ay1};
                return;
            }
            x0 = std::min(x0, ax0), y0 = std::min(y0, ay0);
            x1 = std::max(x1, ax1), y1 = std::max(y1, ay1);
        }
        void Clamp(int size) {
            x0 = std::clamp(x0, 0, size), y0 = std::clamp(y0, 0, size);
            x1 = std::clamp(x1, 0, size), y1 = std::clamp(y1, 0, size);
        }
    };
    // Where last frame's moving things were drawn into the map.
    TexelRect lastMoverTexels;
    // This frame's solid moving things merged into one mesh in the world, so their shadows
    // are one draw however many meshes they use.
    std::vector<glm::vec3> moverPositions;
    std::vector<std::uint32_t> moverIndices;
    render_detail::StreamedMesh moverShadows;
    // The same merged for drawing, one range of indices per material, so the solid moving
    // things are one draw per material however many meshes and copies they are.
    std::vector<MergedVertex> moverVertices;
    std::vector<std::uint32_t> moverShadedIndices;
    render_detail::StreamedMesh movers;
    // The sky's gradient, drawn behind everything (a triangle over the whole view).
    render_detail::GlProgram skyProgram;
    GLuint skyVertexArray = 0;
    glm::vec4 runners[kMaxRunnerBlobs]{};
    int runnerCount = 0;
    // Which runners' blobs reach each metre square around the eye (two a square, numbered
    // from 1; 0 for none), so a pixel looks up its two instead of working out every blob.
    static constexpr int kBlobGridCells = 64;
    static constexpr float kBlobCellMetres = 1.f;
    GLuint blobCells = 0;
    glm::vec2 blobGridCorner{0.f};
    std::array<std::uint8_t, kBlobGridCells * kBlobGridCells * 2> blobCellIds{};
    // The frame's uniforms (camera, light, fog), shared by the mesh and point programs.
    GLuint frameBlock = 0;
    GLuint instanceBuffer = 0;
    GLsizeiptr instanceCapacity = 0;
    render_detail::GpuMesh box, sphere, cylinder, plane;
    // Each round mesh has a coarse twin and that a rough one, for when it shows small.
    render_detail::GpuMesh coarseSphere, roughSphere, coarseCylinder, roughCylinder;
    struct CapsuleMeshes {
        render_detail::GpuMesh fine, coarse, rough;
    };
    std::map<int, std::unique_ptr<CapsuleMeshes>> capsules;
    // This frame's view: the planes that bound it (inside: dot(xyz, p) + w >= 0), the eye and
    // the pixels a metre covers a metre away.
    glm::vec4 frustum[6]{};
    glm::vec3 eye{0.f};
    float pixelsPerMetre = 1.f;
    // Whether this view shows faces wound counter-clockwise in the world as clockwise ones.
    bool viewTurnsFaces = false;

    struct FromCollider {
        Ref<const Component> owner;
        std::uint32_t version = 0;
        std::unique_ptr<render_detail::GpuMesh> mesh;
    };
    std::unordered_map<const MeshRenderer*, FromCollider> colliderMeshes;
    std::int64_t framesSinceSweep = 0;

    StaticBatch still;
    std::vector<DrawItem> opaque, transparent;
    std::vector<Instance> instances;

    ParticleSimulation particles;
    PointPass points;
    std::vector<Particle> frameParticles;

private:
    bool BuildShadows(platform::GraphicsApi api);
    bool BuildSky(platform::GraphicsApi api);
    /// The frame's uniforms; `world` false for a preview's picture (no shadows, no blobs).
    void UploadFrameBlock(const ViewSetup& view, const Lighting& lighting, float pixelsPerMetre,
                          bool world, const glm::mat4& shadowMatrix);
    /// Makes the sun's shadow map for `shadowMatrix`: the still level's depth (drawn again
    /// only when it is out of date) and the solid moving things over it.
    void DrawShadowMap(const glm::mat4& shadowMatrix, RenderStats& stats);
    /// The texels this frame's solid moving things can cover in the map.
    TexelRect MoverTexels(const glm::mat4& shadowMatrix) const;
    /// Draws the solid moving things' depth, all in one draw.
    void DrawMoverShadows(RenderStats& stats);
    /// Draws the solid moving things, merged, one draw per material.
    void DrawMovers(RenderStats& stats);
    /// Draws the static batch's depth into the still map.
    void DrawStillShadow(RenderStats& stats);
    void DrawSky(RenderStats& stats);
    /// Fills the blob grid from this frame's runners.
    void UploadBlobCells();
    /// Fills the instance buffer with the see-through things.
    void UploadInstances();
    /// Draws `items` (the instance buffer's copies, in order), one instanced draw per run of
    /// the same mesh and material, through that material's program.
    void DrawRuns(const std::vector<DrawItem>& items, RenderStats& stats);
    /// Draws the static batch, one draw per material it holds.
    void DrawStill(RenderStats& stats);
};

}  // namespace engine::render::detail
