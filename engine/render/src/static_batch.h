#pragma once
// The static batch: the level's still pieces merged into one vertex buffer in world space,
// with their colours and materials in the vertices, and drawn in one call.
//
// Whether a piece is still is seen, not guessed: a mesh renderer joins once it has looked
// the same (mesh, place, colour) for `kSettleFrames` frames in a row while opaque. A member
// that changes, or is hidden, leaves for good and is drawn with the moving things from that
// frame on (a door that opens, a bridge that rises, a gate that slides, a marker shown now
// and then); a destroyed one drops out. The batch is built again on the frame its set of
// members changes, so at most twice per piece that ever changes.

#include <cstdint>
#include <unordered_map>
#include <vector>

#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include "engine/object.h"
#include "engine/render.h"
#include "engine/render_components.h"
#include "gl_program.h"

namespace engine::render::detail {

/// How many materials there are (`Material` counts from 0).
inline constexpr int kMaterialCount = static_cast<int>(Material::Lava) + 1;

/// What the batch knows of one mesh renderer.
struct StillNote {
    Ref<const Component> owner;
    const render_detail::GpuMesh* mesh = nullptr;
    glm::mat4 model{1.f};
    glm::vec4 color{1.f};
    bool unlit = false;
    Material material = Material::Plain;
    std::uint32_t meshVersion = 0;
    /// Frames in a row it has looked the same.
    int stillFrames = 0;
    /// It changed or was hidden while in the batch: it stays out.
    bool moved = false;
    bool inBatch = false;
    std::int64_t notedFrame = -1;
};

class StaticBatch {
public:
    /// Frames a piece must stay the same before it joins.
    static constexpr int kSettleFrames = kStaticBatchSettleFrames;

    StaticBatch() = default;
    ~StaticBatch();
    StaticBatch(const StaticBatch&) = delete;
    StaticBatch& operator=(const StaticBatch&) = delete;

    /// Starts this frame's walk of the mesh renderers.
    void BeginFrame();
    /// Notes that `renderer` is drawn this frame as `mesh` placed by `model`.
    void Note(const MeshRenderer& renderer, const render_detail::GpuMesh& mesh,
              const glm::mat4& model);
    /// Ends the walk, building the batch again when its members changed.
    void EndWalk();
    /// The renderers noted this frame; those not in the batch are the caller's to draw.
    const std::vector<const StillNote*>& Noted() const { return noted_; }

    /// Draws the batch with the program in use (nothing when it is empty); true when it
    /// drew.
    bool Draw() const;
    /// Whether the batch holds pieces of `material`, and draws only those (kept together).
    bool Has(Material material) const { return ranges_[static_cast<int>(material)].count > 0; }
    void Draw(Material material) const;
    int Members() const { return members_; }
    int Triangles() const { return indexCount_ / 3; }
    std::int64_t Builds() const { return builds_; }
    /// Forgets the renderers that are gone.
    void Sweep();

private:
    struct Vertex {
        glm::vec3 position;
        glm::vec3 normal;
        glm::vec4 color;
        // Read as one pair: whether it is unlit, and its material.
        float unlit;
        float material;
    };
    bool Joins(const StillNote& note) const;
    void Rebuild();
    void Append(const StillNote& note);

    std::unordered_map<const MeshRenderer*, StillNote> notes_;
    std::vector<const StillNote*> noted_;
    std::vector<Vertex> vertices_;
    std::vector<std::uint32_t> indices_;
    int members_ = 0;
    int membersSeen_ = 0;
    bool dirty_ = false;
    std::int64_t builds_ = 0;
    std::int64_t frame_ = 0;
    GLuint vao_ = 0, vbo_ = 0, ebo_ = 0;
    GLsizei indexCount_ = 0;
    struct Range {
        GLsizei first = 0, count = 0;
    };
    Range ranges_[kMaterialCount]{};
    std::vector<const StillNote*> joining_;
};

}  // namespace engine::render::detail
