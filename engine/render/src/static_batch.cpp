#include "static_batch.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <utility>

#include <glm/geometric.hpp>
#include <glm/gtc/matrix_inverse.hpp>
#include <glm/mat3x3.hpp>
#include <glm/matrix.hpp>

#include "world_attributes.h"

namespace engine::render::detail {
namespace {

// Round pieces narrower than this, metres, are merged from their coarse meshes.
constexpr float kSmallMetres = 1.f;

// Whether no point of a triangle with these corner normals (unit length) faces up or down by
// half or more: a blob darkens only faces turned up that far. The normal between corners is
// their blend made unit again; with corners at most 90 degrees apart the blend keeps at least
// 1/sqrt(3) of its length, so an upright share of at most 0.25 stays below 0.5.
bool Upright(const glm::vec3& a, const glm::vec3& b, const glm::vec3& c) {
    constexpr float kMostUp = 0.25f;
    return std::abs(a.y) <= kMostUp && std::abs(b.y) <= kMostUp && std::abs(c.y) <= kMostUp &&
           glm::dot(a, b) >= 0.f && glm::dot(b, c) >= 0.f && glm::dot(a, c) >= 0.f;
}

}  // namespace

void PointMergedVertices() {
    auto attribute = [](GLuint location, GLint size, std::size_t offset) {
        glEnableVertexAttribArray(location);
        glVertexAttribPointer(location, size, GL_FLOAT, GL_FALSE, sizeof(MergedVertex),
                              reinterpret_cast<const void*>(offset));
    };
    attribute(kPositionAttribute, 3, offsetof(MergedVertex, position));
    attribute(kNormalAttribute, 3, offsetof(MergedVertex, normal));
    attribute(kColorAttribute, 4, offsetof(MergedVertex, color));
    attribute(kUnlitAttribute, 2, offsetof(MergedVertex, unlit));
}

StaticBatch::~StaticBatch() {
    if (ebo_) glDeleteBuffers(1, &ebo_);
    if (vbo_) glDeleteBuffers(1, &vbo_);
    if (vao_) glDeleteVertexArrays(1, &vao_);
}

void StaticBatch::BeginFrame() {
    ++frame_;
    noted_.clear();
    membersSeen_ = 0;
}

void StaticBatch::Note(const MeshRenderer& renderer, const render_detail::GpuMesh& mesh,
                       const glm::mat4& model) {
    StillNote& note = notes_[&renderer];
    if (note.owner.Get() != &renderer) {
        // New, or made where a dead one was: a stranger.
        note = StillNote{};
        note.owner = Ref<const Component>(&renderer);
        note.stillFrames = -1;
    }
    const bool same = note.stillFrames >= 0 && note.mesh == &mesh && note.model == model &&
                      note.color == renderer.color && note.unlit == renderer.unlit &&
                      note.material == renderer.material &&
                      note.meshVersion == renderer.MeshVersion();
    if (same) {
        if (note.stillFrames < kSettleFrames) ++note.stillFrames;
    } else {
        note.mesh = &mesh;
        note.model = model;
        note.color = renderer.color;
        note.unlit = renderer.unlit;
        note.material = renderer.material;
        note.meshVersion = renderer.MeshVersion();
        note.stillFrames = 0;
        if (note.inBatch) {
            note.inBatch = false;
            note.moved = true;
            dirty_ = true;
        }
    }
    if (note.inBatch) {
        ++membersSeen_;
    } else if (Joins(note)) {
        dirty_ = true;
    }
    note.notedFrame = frame_;
    noted_.push_back(&note);
}

bool StaticBatch::Joins(const StillNote& note) const {
    return !note.moved && note.stillFrames >= kSettleFrames && note.color.a >= 1.f;
}

void StaticBatch::EndWalk() {
    // A member not seen this frame was disabled or destroyed.
    if (membersSeen_ != members_) dirty_ = true;
    if (!dirty_) return;
    dirty_ = false;
    Rebuild();
}

void StaticBatch::Rebuild() {
    vertices_.clear();
    indices_.clear();
    members_ = 0;
    for (auto& [renderer, note] : notes_) {
        // A member not drawn this frame was hidden: one that comes and goes stays out, so
        // blinking pieces do not build the batch again each time.
        if (note.inBatch && note.notedFrame != frame_) note.moved = true;
        note.inBatch = false;
    }
    // Members are kept together by material, so each material is one range of indices.
    joining_.clear();
    for (const StillNote* noted : noted_) {
        if (Joins(*noted)) joining_.push_back(noted);
    }
    std::stable_sort(joining_.begin(), joining_.end(), [](const StillNote* a, const StillNote* b) {
        return a->material < b->material;
    });
    for (auto& ranges : ranges_) ranges[0] = ranges[1] = {};
    for (std::size_t i = 0; i < joining_.size();) {
        // One material's pieces: its upright faces' indices first, then the others'.
        const Material material = joining_[i]->material;
        upright_.clear();
        others_.clear();
        for (; i < joining_.size() && joining_[i]->material == material; ++i) {
            auto& note = const_cast<StillNote&>(*joining_[i]);
            note.inBatch = true;
            ++members_;
            Append(note);
        }
        Range* ranges = ranges_[static_cast<int>(material)];
        const auto first = static_cast<GLsizei>(indices_.size());
        ranges[0] = {first, static_cast<GLsizei>(upright_.size())};
        ranges[1] = {first + ranges[0].count, static_cast<GLsizei>(others_.size())};
        indices_.insert(indices_.end(), upright_.begin(), upright_.end());
        indices_.insert(indices_.end(), others_.begin(), others_.end());
    }
    membersSeen_ = members_;
    ++builds_;
    indexCount_ = static_cast<GLsizei>(indices_.size());
    if (!vao_) {
        glGenVertexArrays(1, &vao_);
        glGenBuffers(1, &vbo_);
        glGenBuffers(1, &ebo_);
        glBindVertexArray(vao_);
        glBindBuffer(GL_ARRAY_BUFFER, vbo_);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ebo_);
        PointMergedVertices();
    }
    glBindVertexArray(vao_);
    glBindBuffer(GL_ARRAY_BUFFER, vbo_);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices_.size() * sizeof(MergedVertex)),
                 vertices_.data(), GL_STATIC_DRAW);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER,
                 static_cast<GLsizeiptr>(indices_.size() * sizeof(std::uint32_t)), indices_.data(),
                 GL_STATIC_DRAW);
    glBindVertexArray(0);
}

void StaticBatch::Append(const StillNote& note) {
    // The batch is drawn from every distance: small round pieces go in at their coarse
    // detail, which holds up close for something that size.
    const float width =
        std::max({glm::length(glm::vec3(note.model[0])), glm::length(glm::vec3(note.model[1])),
                  glm::length(glm::vec3(note.model[2]))});
    const render_detail::GpuMesh* mesh = note.mesh;
    if (mesh->Coarser() && width < kSmallMetres) mesh = mesh->Coarser();
    AppendPlaced(*mesh, note.model, note.color, note.unlit, note.material, vertices_,
                 [this](std::uint32_t a, std::uint32_t b, std::uint32_t c) {
                     const bool upright =
                         Upright(vertices_[a].normal, vertices_[b].normal, vertices_[c].normal);
                     std::vector<std::uint32_t>& into = upright ? upright_ : others_;
                     into.insert(into.end(), {a, b, c});
                 });
}

bool StaticBatch::Draw() const {
    if (indexCount_ == 0) return false;
    glBindVertexArray(vao_);
    SetIdentityInstance();
    glDrawElements(GL_TRIANGLES, indexCount_, GL_UNSIGNED_INT, nullptr);
    return true;
}

void StaticBatch::Draw(Material material, Faces faces) const {
    const Range range = RangeOf(material, faces);
    if (range.count == 0) return;
    glBindVertexArray(vao_);
    SetIdentityInstance();
    glDrawElements(GL_TRIANGLES, range.count, GL_UNSIGNED_INT,
                   reinterpret_cast<const void*>(static_cast<std::size_t>(range.first) *
                                                 sizeof(std::uint32_t)));
}

void StaticBatch::Sweep() {
    std::erase_if(notes_, [](const auto& entry) { return !entry.second.owner; });
}

}  // namespace engine::render::detail
