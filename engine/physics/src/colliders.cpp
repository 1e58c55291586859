/*
 * Builds the Bullet shape behind each kind of collider from its fields and the object's world
 * scale. The setters store a value and call ShapeChanged, through which the world asks MakeShape
 * for a new shape. MakeShape fills a ShapeHolder, or returns false when no shape can be made; a
 * collider then keeps the shape it had or stays out of the world. Boxes, spheres and capsules are
 * made afresh for each scale, while a mesh builds its tree once and wraps it in a scaled shape.
 */
#include <algorithm>
#include <cmath>
#include <string>

#include <BulletCollision/CollisionShapes/btScaledBvhTriangleMeshShape.h>
#include <glm/geometric.hpp>

#include "bullet_parts.h"
#include "engine/assert.h"
#include "engine/log.h"

namespace engine {

using namespace physics_detail;

namespace {

/// Shapes never get thinner than this (a zero scale or size would break the contact tests).
constexpr float kMinExtent = 1e-4f;
/// Bullet's usual rounding of convex shapes, cut down for thin boxes.
constexpr float kBoxMargin = 0.04f;

float MaxAbs(float a, float b) {
    return std::max(std::abs(a), std::abs(b));
}

/// A radius that is never negative, zero or not a number.
float UsableLength(float value) {
    // Gives 0.5 for -0.5, as a mirrored scale produces, and kMinExtent for 0 or a value that is
    // not a number.
    return std::isfinite(value) ? std::max(std::abs(value), kMinExtent) : kMinExtent;
}

std::string Owner(const Component& component) {
    return "\"" + component.Name() + "\"";
}

/// Builds a triangle mesh from authored data, or null after logging what is wrong with it.
std::shared_ptr<TriangleMesh> BuildMesh(const std::vector<glm::vec3>& vertices,
                                        const std::vector<int>& indices, const std::string& owner) {
    if (vertices.empty() && indices.empty()) return nullptr;  // not given yet: nothing to say
    if (indices.size() % 3 != 0) {
        Log::Error("MeshCollider on " + owner + ": " + std::to_string(indices.size()) +
                   " indices do not make whole triangles");
        return nullptr;
    }
    for (std::size_t i = 0; i < vertices.size(); ++i) {
        if (!IsFinite(vertices[i])) {
            Log::Error("MeshCollider on " + owner + ": vertex " + std::to_string(i) +
                       " is not finite");
            return nullptr;
        }
    }
    auto mesh = std::make_shared<TriangleMesh>();
    for (std::size_t i = 0; i < indices.size(); i += 3) {
        const int corners[3] = {indices[i], indices[i + 1], indices[i + 2]};
        for (int corner : corners) {
            // One bad index refuses the whole mesh. The check has to come before the cross product
            // below, which reads the vertices by these indices.
            if (corner < 0 || static_cast<std::size_t>(corner) >= vertices.size()) {
                Log::Error("MeshCollider on " + owner + ": index " + std::to_string(corner) +
                           " is outside the " + std::to_string(vertices.size()) + " vertices");
                return nullptr;
            }
        }
        // Triangles without area give contact tests no normal: left out.
        const glm::vec3 edges = glm::cross(vertices[corners[1]] - vertices[corners[0]],
                                           vertices[corners[2]] - vertices[corners[0]]);
        // The cross product's length is twice the triangle's area.
        if (glm::length(edges) <= 1e-12f) continue;
        mesh->indices.insert(mesh->indices.end(), corners, corners + 3);
    }
    // Also reached when every triangle was left out for having no area, or when vertices came
    // without indices.
    if (mesh->indices.empty()) {
        Log::Error("MeshCollider on " + owner + ": the mesh has no triangles");
        return nullptr;
    }
    mesh->vertices.reserve(vertices.size() * 3);
    for (const glm::vec3& v : vertices)
        mesh->vertices.insert(mesh->vertices.end(), {v.x, v.y, v.z});
    // Bullet keeps pointers into these two vectors and copies nothing, so both must be complete
    // here and must not change size while the tree lives.
    mesh->arrays = std::make_unique<btTriangleIndexVertexArray>(
        static_cast<int>(mesh->indices.size() / 3), mesh->indices.data(), 3 * sizeof(int),
        static_cast<int>(vertices.size()), mesh->vertices.data(), 3 * sizeof(float));
    mesh->tree = std::make_unique<btBvhTriangleMeshShape>(mesh->arrays.get(), true);
    mesh->tree->setMargin(0);
    return mesh;
}

}  // namespace

// ---- Box ----------------------------------------------------------------------------------

void BoxCollider::SetCenter(const glm::vec3& center) {
    // MakeShape does not use the centre, but ShapeChanged is still needed: rebuilding the shape
    // also applies the pose again.
    center_ = center;
    ShapeChanged();
}

void BoxCollider::SetSize(const glm::vec3& size) {
    if (!ENGINE_ASSERT(IsLength(size.x) && IsLength(size.y) && IsLength(size.z),
                       "BoxCollider::SetSize: a size is negative or not finite"))
        return;
    size_ = size;
    ShapeChanged();
}

bool BoxCollider::MakeShape(ShapeHolder& shape, const glm::vec3& scale) {
    // Bullet takes half extents: a size of 2 at scale 3 gives 3. A size of 0 is allowed and ends
    // up as kMinExtent.
    const glm::vec3 scaled = size_ * scale * 0.5f;
    const btVector3 half(UsableLength(scaled.x), UsableLength(scaled.y), UsableLength(scaled.z));
    auto box = std::make_unique<btBoxShape>(half);
    // The margin sits inside the box; a thin wall gets a thinner one.
    const float thinnest = std::min({half.x(), half.y(), half.z()});
    // A wall 0.02 thick has a half extent of 0.01 and gets a margin of 0.005; a box 1 thick gets
    // the full 0.04.
    box->setMargin(std::min(kBoxMargin, 0.5f * thinnest));
    shape.shape = std::move(box);
    return true;
}

// ---- Sphere -------------------------------------------------------------------------------

void SphereCollider::SetCenter(const glm::vec3& center) {
    center_ = center;
    ShapeChanged();
}

void SphereCollider::SetRadius(float radius) {
    if (!ENGINE_ASSERT(IsLength(radius),
                       "SphereCollider::SetRadius: the radius is negative or not finite"))
        return;
    radius_ = radius;
    ShapeChanged();
}

bool SphereCollider::MakeShape(ShapeHolder& shape, const glm::vec3& scale) {
    // A sphere cannot be stretched, so the largest axis decides: scale (1, 2, -3) turns a radius
    // of 0.5 into 1.5.
    const float largest = std::max(MaxAbs(scale.x, scale.y), std::abs(scale.z));
    shape.shape = std::make_unique<btSphereShape>(UsableLength(radius_ * largest));
    return true;
}

// ---- Capsule ------------------------------------------------------------------------------

namespace {
/// A Y-axis capsule of the given whole height (caps included) and radius.
std::unique_ptr<btCapsuleShape> MakeCapsule(float radius, float height) {
    const float r = UsableLength(radius);
    const float h = std::isfinite(height) ? std::abs(height) : 0.f;
    // Bullet's height runs between the centres of the caps: height 2 with radius 0.5 gives 1. A
    // height of 0.8 would give -0.2 and is held at 0, which leaves a sphere of the full radius.
    return std::make_unique<btCapsuleShape>(r, std::max(0.f, h - 2.f * r));
}
}  // namespace

void CapsuleCollider::SetCenter(const glm::vec3& center) {
    center_ = center;
    ShapeChanged();
}

void CapsuleCollider::SetRadius(float radius) {
    if (!ENGINE_ASSERT(IsLength(radius),
                       "CapsuleCollider::SetRadius: the radius is negative or not finite"))
        return;
    radius_ = radius;
    ShapeChanged();
}

void CapsuleCollider::SetHeight(float height) {
    if (!ENGINE_ASSERT(IsLength(height),
                       "CapsuleCollider::SetHeight: the height is negative or not finite"))
        return;
    height_ = height;
    ShapeChanged();
}

bool CapsuleCollider::MakeShape(ShapeHolder& shape, const glm::vec3& scale) {
    // The height follows the y scale alone and the radius the larger of x and z, so the caps stay
    // round under an uneven scale.
    shape.shape = MakeCapsule(radius_ * MaxAbs(scale.x, scale.z), height_ * std::abs(scale.y));
    return true;
}

bool CharacterController::MakeShape(ShapeHolder& shape, const glm::vec3& scale) {
    // Must stay a capsule: MaxSubStep and CentreHeight cast the controller's shape to
    // btCapsuleShape without checking.
    shape.shape = MakeCapsule(radius_ * MaxAbs(scale.x, scale.z), height_ * std::abs(scale.y));
    return true;
}

// ---- Mesh ---------------------------------------------------------------------------------

MeshCollider::MeshCollider() = default;
MeshCollider::~MeshCollider() = default;

void MeshCollider::SetMesh(std::vector<glm::vec3> newVertices, std::vector<int> newIndices) {
    vertices = std::move(newVertices);
    indices = std::move(newIndices);
    // Cleared before ShapeChanged, because MakeShape reuses built_ while it is set and would bring
    // back the old mesh.
    built_.reset();
    ShapeChanged();
}

bool MeshCollider::MakeShape(ShapeHolder& shape, const glm::vec3& scale) {
    // Later scales reuse the finished mesh. A failed build leaves built_ null, so the next call
    // tries again.
    if (!built_) built_ = BuildMesh(vertices, indices, Owner(*this));
    if (!built_) return false;
    // The scaled shape holds only a plain pointer to the tree. This share keeps the tree alive for
    // a shape still in use after SetMesh has let go of built_.
    shape.mesh = built_;
    shape.shape =
        std::make_unique<btScaledBvhTriangleMeshShape>(built_->tree.get(), ToBullet(scale));
    return true;
}

}  // namespace engine
