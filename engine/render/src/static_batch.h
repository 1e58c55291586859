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

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <unordered_map>
#include <utility>
#include <vector>

#include <glm/geometric.hpp>
#include <glm/gtc/matrix_inverse.hpp>
#include <glm/mat3x3.hpp>
#include <glm/matrix.hpp>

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

/// A vertex of a mesh merged with others in the world: placed, with its colour and material.
struct MergedVertex {
    glm::vec3 position;
    glm::vec3 normal;
    glm::vec4 color;
    // Read as one pair: whether it is unlit, and its material.
    float unlit;
    float material;
};

/// Points the bound vertex array's inputs at merged vertices in the bound array buffer.
void PointMergedVertices();

/// Appends `mesh` placed by `model` to `vertices` and gives each of its triangles to
/// `triangle(a, b, c)` wound counter-clockwise seen from its front, so merged meshes are drawn
/// with back faces culled: a mirrored placement's corners are put back in order, and an open
/// mesh (seen from both sides) comes both ways round.
template <typename Triangle>
void AppendPlaced(const render_detail::GpuMesh& mesh, const glm::mat4& model,
                  const glm::vec4& color, bool unlit, Material material,
                  std::vector<MergedVertex>& vertices, Triangle&& triangle);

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
    /// The part of a material's pieces to draw: the upright faces (walls, sides: no runner's
    /// blob can reach them, so they are drawn by a program without blobs) or the rest.
    enum class Faces { Upright, Others };
    /// Whether the batch holds such faces of `material`, and draws only those (kept together).
    bool Has(Material material, Faces faces) const { return RangeOf(material, faces).count > 0; }
    void Draw(Material material, Faces faces) const;
    int Members() const { return members_; }
    int Triangles() const { return indexCount_ / 3; }
    std::int64_t Builds() const { return builds_; }
    /// Forgets the renderers that are gone.
    void Sweep();

private:
    struct Range {
        GLsizei first = 0, count = 0;
    };
    bool Joins(const StillNote& note) const;
    void Rebuild();
    void Append(const StillNote& note);
    Range RangeOf(Material material, Faces faces) const {
        return ranges_[static_cast<int>(material)][faces == Faces::Upright ? 0 : 1];
    }

    std::unordered_map<const MeshRenderer*, StillNote> notes_;
    std::vector<const StillNote*> noted_;
    std::vector<MergedVertex> vertices_;
    std::vector<std::uint32_t> indices_;
    int members_ = 0;
    int membersSeen_ = 0;
    bool dirty_ = false;
    std::int64_t builds_ = 0;
    std::int64_t frame_ = 0;
    GLuint vao_ = 0, vbo_ = 0, ebo_ = 0;
    GLsizei indexCount_ = 0;
    // Per material, its upright faces' indices and then the others'.
    Range ranges_[kMaterialCount][2]{};
    std::vector<const StillNote*> joining_;
    // The material being appended: its upright triangles' and its other triangles' indices.
    std::vector<std::uint32_t> upright_, others_;
};

template <typename Triangle>
void AppendPlaced(const render_detail::GpuMesh& mesh, const glm::mat4& model,
                  const glm::vec4& color, bool unlit, Material material,
                  std::vector<MergedVertex>& vertices, Triangle&& triangle) {
    const render_detail::MeshData& data = mesh.Data();
    const glm::mat3 normalMatrix = glm::inverseTranspose(glm::mat3(model));
    const auto base = static_cast<std::uint32_t>(vertices.size());
    const float unlitValue = unlit ? 1.f : 0.f;
    const auto materialValue = static_cast<float>(material);
    for (const render_detail::MeshVertex& v : data.vertices) {
        const glm::vec3 position = glm::vec3(model * glm::vec4(v.position, 1.f));
        glm::vec3 normal = normalMatrix * v.normal;
        const float length = glm::length(normal);
        // A piece flattened to nothing along an axis has no sensible normal there.
        normal =
            std::isfinite(length) && length > 1e-12f ? normal / length : glm::vec3(0.f, 1.f, 0.f);
        vertices.push_back({position, normal, color, unlitValue, materialValue});
    }
    const bool mirrored = glm::determinant(glm::mat3(model)) < 0.f;
    const bool open = !mesh.Closed();
    for (std::size_t i = 0; i + 2 < data.indices.size(); i += 3) {
        const std::uint32_t a = base + data.indices[i];
        std::uint32_t b = base + data.indices[i + 1], c = base + data.indices[i + 2];
        if (mirrored) std::swap(b, c);
        triangle(a, b, c);
        if (open) triangle(a, c, b);
    }
}

}  // namespace engine::render::detail
