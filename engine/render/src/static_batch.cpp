#include "static_batch.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

#include <glm/geometric.hpp>
#include <glm/gtc/matrix_inverse.hpp>
#include <glm/mat3x3.hpp>

#include "world_attributes.h"

namespace engine::render::detail {
namespace {

// Round pieces narrower than this, metres, are merged from their coarse meshes.
constexpr float kSmallMetres = 1.f;

bool Finite(const glm::vec3& v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

}  // namespace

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
    for (Range& range : ranges_) range = {};
    for (const StillNote* joining : joining_) {
        auto& note = const_cast<StillNote&>(*joining);
        note.inBatch = true;
        ++members_;
        Range& range = ranges_[static_cast<int>(note.material)];
        if (range.count == 0) range.first = static_cast<GLsizei>(indices_.size());
        Append(note);
        range.count = static_cast<GLsizei>(indices_.size()) - range.first;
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
        auto attribute = [](GLuint location, GLint size, std::size_t offset) {
            glEnableVertexAttribArray(location);
            glVertexAttribPointer(location, size, GL_FLOAT, GL_FALSE, sizeof(Vertex),
                                  reinterpret_cast<const void*>(offset));
        };
        attribute(kPositionAttribute, 3, offsetof(Vertex, position));
        attribute(kNormalAttribute, 3, offsetof(Vertex, normal));
        attribute(kColorAttribute, 4, offsetof(Vertex, color));
        attribute(kUnlitAttribute, 2, offsetof(Vertex, unlit));
    }
    glBindVertexArray(vao_);
    glBindBuffer(GL_ARRAY_BUFFER, vbo_);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices_.size() * sizeof(Vertex)),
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
    const render_detail::MeshData& data = mesh->Data();
    const glm::mat3 normalMatrix = glm::inverseTranspose(glm::mat3(note.model));
    const auto base = static_cast<std::uint32_t>(vertices_.size());
    const float unlit = note.unlit ? 1.f : 0.f;
    const auto material = static_cast<float>(note.material);
    for (const render_detail::MeshVertex& v : data.vertices) {
        const glm::vec3 position = glm::vec3(note.model * glm::vec4(v.position, 1.f));
        glm::vec3 normal = normalMatrix * v.normal;
        const float length = glm::length(normal);
        // A piece flattened to nothing along an axis has no sensible normal there.
        normal = Finite(normal) && length > 1e-12f ? normal / length : glm::vec3(0.f, 1.f, 0.f);
        vertices_.push_back({position, normal, note.color, unlit, material});
    }
    for (const std::uint32_t index : data.indices) indices_.push_back(base + index);
}

bool StaticBatch::Draw() const {
    if (indexCount_ == 0) return false;
    glBindVertexArray(vao_);
    SetIdentityInstance();
    glDrawElements(GL_TRIANGLES, indexCount_, GL_UNSIGNED_INT, nullptr);
    return true;
}

void StaticBatch::Draw(Material material) const {
    const Range& range = ranges_[static_cast<int>(material)];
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
