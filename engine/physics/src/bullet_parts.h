#pragma once
// The Bullet side of the physics module: conversions and the objects behind each collider
// and the world. Private to the module.

#include <cmath>
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include <BulletCollision/CollisionDispatch/btGhostObject.h>
#include <btBulletCollisionCommon.h>
#include <glm/gtc/quaternion.hpp>
#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>

#include "engine/block_pool.h"
#include "engine/physics.h"

namespace engine::physics_detail {

/// A size, radius or distance a setter takes: finite and not negative.
inline bool IsLength(float value) {
    return std::isfinite(value) && value >= 0.f;
}

inline btVector3 ToBullet(const glm::vec3& v) {
    return {v.x, v.y, v.z};
}
inline glm::vec3 ToGlm(const btVector3& v) {
    return {v.x(), v.y(), v.z()};
}
inline btQuaternion ToBullet(const glm::quat& q) {
    return {q.x, q.y, q.z, q.w};
}
inline bool IsFinite(float value) {
    return std::isfinite(value);
}
inline bool IsFinite(const glm::vec3& v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

/// A triangle mesh's own copy of its data and the tree built over it, shared by the scaled
/// shapes made from it (a new scale does not rebuild the tree).
struct TriangleMesh {
    std::vector<float> vertices;
    std::vector<int> indices;
    std::unique_ptr<btTriangleIndexVertexArray> arrays;
    std::unique_ptr<btBvhTriangleMeshShape> tree;
};

/// A collider's shape and what it is made of.
struct ShapeHolder {
    std::unique_ptr<btCollisionShape> shape;
    std::shared_ptr<TriangleMesh> mesh;
};

/// The transform state a collider's Bullet pose was last taken from.
/// The transform's world-pose version when the world last copied it (0: never; transforms
/// never report 0).
struct SeenPose {
    std::uint32_t version = 0;
};

/// Everything a collider in the world owns on the Bullet side.
struct ColliderBody {
    // From the block pool: a collider switched off and on again (the player's at each revive)
    // reuses its block.
    static void* operator new(std::size_t size) { return block_pool::Take(size); }
    static void operator delete(void* body, std::size_t size) noexcept {
        block_pool::Give(body, size);
    }

    ShapeHolder shape;
    /// A `btPairCachingGhostObject` for triggers, a plain object otherwise.
    std::unique_ptr<btCollisionObject> object;
    SeenPose seen;
    /// The world scale the shape was made for.
    glm::vec3 shapeScale{1.f};
    /// Unique per registration; names the collider in trigger pairs.
    std::uint32_t id = 0;
    /// Changes whenever the pose or shape changes (trigger pairs retest only then).
    std::uint32_t stamp = 0;
    /// Positions in the world's collider and trigger lists.
    std::size_t index = 0;
    std::size_t triggerIndex = 0;
    /// The layer the collision filter was made for.
    int layer = 0;
    bool ghost = false;
    bool warnedBadPose = false;
};
static_assert(alignof(ColliderBody) <= block_pool::kStep, "pooled blocks are 16-byte aligned");

/// A pair of colliders one of which is a trigger, whose bounding boxes overlap.
struct TriggerPair {
    /// `a` is told first: the trigger, or the older of two triggers.
    Ref<Collider> a;
    Ref<Collider> b;
    std::uint32_t stampA = 0;
    std::uint32_t stampB = 0;
    /// The step in which the pair was last a candidate.
    std::uint32_t mark = 0;
    /// Result of the last penetration test, valid while neither stamp changed.
    bool penetrating = false;
    bool tested = false;
    /// What the receivers were last told (enter without exit yet).
    bool reported = false;
};

/// A report waiting to be delivered.
struct TriggerEvent {
    Ref<Collider> a;
    Ref<Collider> b;
    bool enter = false;
};

/// The nearest hit of a character controller's sweep.
struct SweepHit {
    float fraction = 1.f;
    glm::vec3 point{0.f};
    glm::vec3 normal{0.f};
};

/// Lets the broadphase keep a pair only when a trigger is on one side and the layers meet.
/// Trigger reports are all that read the pairs (queries and sweeps search the tree instead),
/// so pairs of two solid colliders, as many as the square of a heap of overlapping boxes,
/// are never cached.
struct TriggerPairsOnly : btOverlapFilterCallback {
    bool needBroadphaseCollision(btBroadphaseProxy* a, btBroadphaseProxy* b) const override {
        const bool layersMeet = (a->m_collisionFilterGroup & b->m_collisionFilterMask) != 0 &&
                                (b->m_collisionFilterGroup & a->m_collisionFilterMask) != 0;
        return layersMeet && (IsTrigger(a) || IsTrigger(b));
    }
    static bool IsTrigger(const btBroadphaseProxy* proxy) {
        const auto* object = static_cast<const btCollisionObject*>(proxy->m_clientObject);
        return object->getInternalType() == btCollisionObject::CO_GHOST_OBJECT;
    }
};

/// The Bullet world and the trigger bookkeeping of one `PhysicsWorld`.
struct WorldParts {
    btDefaultCollisionConfiguration configuration;
    btCollisionDispatcher dispatcher{&configuration};
    btDbvtBroadphase broadphase;
    btGhostPairCallback ghostPairs;
    TriggerPairsOnly pairFilter;
    btCollisionWorld world{&dispatcher, &broadphase, &configuration};
    // Nodes from the block pool: pairs begin and end as runners pass triggers, every frame.
    std::unordered_map<std::uint64_t, TriggerPair, std::hash<std::uint64_t>,
                       std::equal_to<std::uint64_t>,
                       PoolAllocator<std::pair<const std::uint64_t, TriggerPair>>>
        pairs;
    std::vector<TriggerEvent> events;
};

inline Collider* ColliderOf(const btCollisionObject* object) {
    return object ? static_cast<Collider*>(object->getUserPointer()) : nullptr;
}

inline std::uint64_t PairKey(std::uint32_t a, std::uint32_t b) {
    return a < b ? (std::uint64_t{a} << 32) | b : (std::uint64_t{b} << 32) | a;
}

}  // namespace engine::physics_detail
