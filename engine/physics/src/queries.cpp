#include <algorithm>
#include <cmath>

#include <glm/geometric.hpp>

#include <BulletCollision/NarrowPhaseCollision/btRaycastCallback.h>

#include "bullet_parts.h"
#include "engine/game_object.h"

namespace engine {

using namespace physics_detail;

namespace {

/// Which colliders a query or a controller sweep may meet.
struct QueryFilter {
    LayerMask layers = kAllLayers;
    bool triggers = true;
    /// Passed through: the sweeping controller's object and everything on it.
    const GameObject* ignoreOwner = nullptr;

    // Tests run from cheapest to dearest: the layer bit, then the trigger flag, then the owner
    // lookup. With layers 0b0101, a proxy whose group is 0b0010 gives 0 and is refused at once.
    bool Accepts(const btBroadphaseProxy* proxy) const {
        const auto* object = static_cast<const btCollisionObject*>(proxy->m_clientObject);
        // The proxy's group is the collider's layer bit.
        if ((static_cast<LayerMask>(proxy->m_collisionFilterGroup) & layers) == 0) return false;
        // Triggers are recognised by Bullet's no-contact-response flag, so this depends on trigger
        // objects carrying it.
        if (!triggers && (object->getCollisionFlags() & btCollisionObject::CF_NO_CONTACT_RESPONSE))
            return false;
        // When an owner is given, an object with no collider behind it is refused too, because its
        // owner cannot be compared.
        if (ignoreOwner) {
            const Collider* collider = ColliderOf(object);
            if (!collider || &collider->GetGameObject() == ignoreOwner) return false;
        }
        return true;
    }
};

struct RayCallback : btCollisionWorld::ClosestRayResultCallback {
    RayCallback(const btVector3& from, const btVector3& to, const QueryFilter& filter)
        : ClosestRayResultCallback(from, to), filter(filter) {
        // Exact hits on curved shapes (the default caster is off by millimetres on capsules).
        m_flags |= btTriangleRaycastCallback::kF_UseGjkConvexCastRaytest;
    }
    bool needsCollision(btBroadphaseProxy* proxy) const override { return filter.Accepts(proxy); }
    QueryFilter filter;
};

/// A ray through the broadphase's tree that meets boxes, most of a level, by the slab test
/// and every other shape by Bullet's own test of one object. The slab test is exact and several
/// times cheaper than the convex cast Bullet runs for a box; a ray starting inside or on a box
/// is left to Bullet, so what it reports there stays as it was.
class TreeRay : public btBroadphaseRayCallback {
public:
    TreeRay(const btVector3& from, const btVector3& to, RayCallback& result)
        : from_(btQuaternion::getIdentity(), from),
          to_(btQuaternion::getIdentity(), to),
          result_(result) {
        // As Bullet's own ray walk sets them up: the tree is walked along the unit direction.
        const btVector3 direction = (to - from).normalized();
        for (int axis = 0; axis < 3; ++axis) {
            m_rayDirectionInverse[axis] = direction[axis] == btScalar(0)
                                              ? btScalar(BT_LARGE_FLOAT)
                                              : btScalar(1) / direction[axis];
            m_signs[axis] = m_rayDirectionInverse[axis] < 0 ? 1u : 0u;
        }
        m_lambda_max = direction.dot(to - from);
    }

    bool process(const btBroadphaseProxy* proxy) override {
        if (result_.m_closestHitFraction == btScalar(0)) return false;  // nothing can be nearer
        auto* object = static_cast<btCollisionObject*>(proxy->m_clientObject);
        if (!result_.needsCollision(object->getBroadphaseHandle())) return true;
        const btCollisionShape* shape = object->getCollisionShape();
        if (shape->getShapeType() == BOX_SHAPE_PROXYTYPE &&
            HitBox(*object, static_cast<const btBoxShape&>(*shape)))
            return true;
        btCollisionWorld::rayTestSingle(from_, to_, object, shape, object->getWorldTransform(),
                                        result_);
        return true;
    }

private:
    /// True when the slab test settled the box (hit or missed); false leaves it to Bullet.
    bool HitBox(const btCollisionObject& object, const btBoxShape& box) {
        const btTransform& pose = object.getWorldTransform();
        const btMatrix3x3& basis = pose.getBasis();
        const btVector3 origin =
            (from_.getOrigin() - pose.getOrigin()) * basis;  // into the box's axes
        const btVector3 path = (to_.getOrigin() - from_.getOrigin()) * basis;
        const btVector3 half = box.getHalfExtentsWithMargin();
        btScalar enter = -BT_LARGE_FLOAT;
        btScalar leave = BT_LARGE_FLOAT;
        int enterAxis = -1;
        for (int axis = 0; axis < 3; ++axis) {
            if (std::abs(path[axis]) < btScalar(1e-12)) {
                if (std::abs(origin[axis]) > half[axis]) return true;  // beside the slab
                continue;
            }
            btScalar near = (-half[axis] - origin[axis]) / path[axis];
            btScalar far = (half[axis] - origin[axis]) / path[axis];
            if (near > far) std::swap(near, far);
            if (near > enter) {
                enter = near;
                enterAxis = axis;
            }
            leave = std::min(leave, far);
        }
        if (enterAxis < 0 || enter <= 0) return false;  // starts inside or on it
        if (enter > leave || enter > 1) return true;    // passes by, or stops short
        if (enter >= result_.m_closestHitFraction) return true;
        btVector3 normal(0, 0, 0);
        normal[enterAxis] = path[enterAxis] > 0 ? btScalar(-1) : btScalar(1);
        btCollisionWorld::LocalRayResult hit(&object, nullptr, basis * normal, enter);
        result_.addSingleResult(hit, true);
        return true;
    }

    btTransform from_;
    btTransform to_;
    RayCallback& result_;
};

/// Casts `callback`'s ray through the world's colliders.
void CastRay(btBroadphaseInterface& broadphase, const btVector3& from, const btVector3& to,
             RayCallback& callback) {
    TreeRay walk(from, to, callback);
    broadphase.rayTest(from, to, walk);
}

/// The nearest hit of a swept convex shape, leaving out what it overlaps where it starts.
struct SweepCallback : btCollisionWorld::ClosestConvexResultCallback {
    SweepCallback(const btVector3& from, const btVector3& to, const QueryFilter& filter,
                  bool skipStartOverlaps)
        : ClosestConvexResultCallback(from, to),
          filter(filter),
          skipStartOverlaps(skipStartOverlaps) {}
    bool needsCollision(btBroadphaseProxy* proxy) const override { return filter.Accepts(proxy); }
    btScalar addSingleResult(btCollisionWorld::LocalConvexResult& result,
                             bool normalInWorldSpace) override {
        // Bullet reports a shape that starts inside something and moves further in as a hit
        // at fraction 0.
        if (skipStartOverlaps && result.m_hitFraction <= 0) return m_closestHitFraction;
        return ClosestConvexResultCallback::addSingleResult(result, normalInWorldSpace);
    }
    QueryFilter filter;
    bool skipStartOverlaps;
};

/// Collects the colliders a probe object penetrates (touching is not penetrating).
struct OverlapCallback : btCollisionWorld::ContactResultCallback {
    OverlapCallback(const btCollisionObject& probe, const QueryFilter& filter,
                    std::vector<Collider*>* out)
        : probe(probe), filter(filter), out(out) {}
    bool needsCollision(btBroadphaseProxy* proxy) const override { return filter.Accepts(proxy); }
    btScalar addSingleResult(btManifoldPoint& point, const btCollisionObjectWrapper* first, int,
                             int, const btCollisionObjectWrapper* second, int, int) override {
        // Bullet also reports points a little apart (positive distance).
        if (point.getDistance() >= 0) return 0;
        const btCollisionObject* other = first->getCollisionObject() == &probe
                                             ? second->getCollisionObject()
                                             : first->getCollisionObject();
        Collider* collider = ColliderOf(other);
        if (!collider) return 0;
        found = true;
        if (out && std::find(out->begin(), out->end(), collider) == out->end())
            out->push_back(collider);
        return 0;
    }
    const btCollisionObject& probe;
    QueryFilter filter;
    std::vector<Collider*>* out;
    bool found = false;
};

/// The unit direction and clamped length of a cast, or false when it can find nothing.
bool PrepareCast(const glm::vec3& origin, const glm::vec3& direction, float maxDistance,
                 glm::vec3& unit, float& length) {
    if (!IsFinite(origin) || !IsFinite(direction) || std::isnan(maxDistance) || maxDistance <= 0)
        return false;
    const float directionLength = glm::length(direction);
    if (directionLength <= 1e-5f) return false;
    unit = direction / directionLength;
    length = std::min(maxDistance, kMaxQueryDistance);
    return true;
}

RaycastHit MakeHit(const btVector3& point, const btVector3& normal, float distance,
                   const btCollisionObject* object) {
    RaycastHit hit;
    hit.point = ToGlm(point);
    const glm::vec3 n = ToGlm(normal);
    const float normalLength = glm::length(n);
    // A zero normal stays zero instead of becoming NaN through the division.
    hit.normal = normalLength > 0 ? n / normalLength : glm::vec3(0.f);
    hit.distance = distance;
    hit.collider = Ref<Collider>(ColliderOf(object));
    return hit;
}

}  // namespace

// Default defers to the world's setting; any value other than Include or Default leaves triggers
// out.
bool PhysicsWorld::HitsTriggers(TriggerQuery triggers) const {
    return triggers == TriggerQuery::Include ||
           (triggers == TriggerQuery::Default && queriesHitTriggers_);
}

std::optional<RaycastHit> PhysicsWorld::Raycast(const glm::vec3& origin, const glm::vec3& direction,
                                                float maxDistance, LayerMask layers,
                                                TriggerQuery triggers) {
    glm::vec3 unit;
    float length = 0;
    if (!PrepareCast(origin, direction, maxDistance, unit, length)) return std::nullopt;
    const btVector3 from = ToBullet(origin);
    const btVector3 to = ToBullet(origin + unit * length);
    RayCallback callback(from, to, {layers, HitsTriggers(triggers), nullptr});
    CastRay(parts_->broadphase, from, to, callback);
    if (!callback.hasHit()) return std::nullopt;
    return MakeHit(callback.m_hitPointWorld, callback.m_hitNormalWorld,
                   callback.m_closestHitFraction * length, callback.m_collisionObject);
}

std::optional<RaycastHit> PhysicsWorld::SphereCast(const glm::vec3& origin, float radius,
                                                   const glm::vec3& direction, float maxDistance,
                                                   LayerMask layers, TriggerQuery triggers) {
    glm::vec3 unit;
    float length = 0;
    if (!IsFinite(radius) || radius <= 0) return std::nullopt;
    if (!PrepareCast(origin, direction, maxDistance, unit, length)) return std::nullopt;
    btSphereShape sphere(radius);
    btTransform from(btQuaternion::getIdentity(), ToBullet(origin));
    btTransform to(btQuaternion::getIdentity(), ToBullet(origin + unit * length));
    SweepCallback callback(from.getOrigin(), to.getOrigin(),
                           {layers, HitsTriggers(triggers), nullptr}, true);
    parts_->world.convexSweepTest(&sphere, from, to, callback);
    if (!callback.hasHit()) return std::nullopt;
    return MakeHit(callback.m_hitPointWorld, callback.m_hitNormalWorld,
                   callback.m_closestHitFraction * length, callback.m_hitCollisionObject);
}

int PhysicsWorld::OverlapSphere(const glm::vec3& center, float radius, std::vector<Collider*>& out,
                                LayerMask layers, TriggerQuery triggers) {
    out.clear();
    if (!IsFinite(center) || !IsFinite(radius) || radius <= 0) return 0;
    btSphereShape sphere(radius);
    btCollisionObject probe;
    probe.setCollisionShape(&sphere);
    probe.setWorldTransform(btTransform(btQuaternion::getIdentity(), ToBullet(center)));
    OverlapCallback callback(probe, {layers, HitsTriggers(triggers), nullptr}, &out);
    parts_->world.contactTest(&probe, callback);
    return static_cast<int>(out.size());
}

std::vector<Collider*> PhysicsWorld::OverlapSphere(const glm::vec3& center, float radius,
                                                   LayerMask layers, TriggerQuery triggers) {
    std::vector<Collider*> found;
    OverlapSphere(center, radius, found, layers, triggers);
    return found;
}

bool PhysicsWorld::CheckSphere(const glm::vec3& center, float radius, LayerMask layers,
                               TriggerQuery triggers) {
    if (!IsFinite(center) || !IsFinite(radius) || radius <= 0) return false;
    btSphereShape sphere(radius);
    btCollisionObject probe;
    probe.setCollisionShape(&sphere);
    probe.setWorldTransform(btTransform(btQuaternion::getIdentity(), ToBullet(center)));
    // Without a list, the callback only raises its flag.
    OverlapCallback callback(probe, {layers, HitsTriggers(triggers), nullptr}, nullptr);
    parts_->world.contactTest(&probe, callback);
    return callback.found;
}

std::optional<SweepHit> PhysicsWorld::SweepController(const CharacterController& controller,
                                                      const glm::vec3& from, const glm::vec3& to) {
    const ColliderBody& body = *controller.body_;
    const auto* shape = static_cast<const btConvexShape*>(body.shape.shape.get());
    const btTransform start(btQuaternion::getIdentity(), ToBullet(from));
    const btTransform end(btQuaternion::getIdentity(), ToBullet(to));
    const QueryFilter filter{layerMasks_[body.layer], false, &controller.GetGameObject()};
    SweepCallback callback(start.getOrigin(), end.getOrigin(), filter, false);
    parts_->world.convexSweepTest(shape, start, end, callback);
    if (!callback.hasHit()) return std::nullopt;
    SweepHit hit;
    hit.fraction = std::clamp(static_cast<float>(callback.m_closestHitFraction), 0.f, 1.f);
    hit.point = ToGlm(callback.m_hitPointWorld);
    glm::vec3 normal = ToGlm(callback.m_hitNormalWorld);
    const float normalLength = glm::length(normal);
    // A hit without a usable normal still blocks: it pushes straight back.
    normal = normalLength > 1e-6f ? normal / normalLength : -glm::normalize(to - from);
    // The normal faces the capsule; a back-facing one (from a mesh) is turned round.
    if (glm::dot(normal, to - from) > 0) normal = -normal;
    hit.normal = normal;
    return hit;
}

std::optional<glm::vec3> PhysicsWorld::GroundNormalBelow(const CharacterController& controller,
                                                         const glm::vec3& origin, float length) {
    const btVector3 from = ToBullet(origin);
    const btVector3 to = ToBullet(origin - glm::vec3(0, length, 0));
    const QueryFilter filter{layerMasks_[controller.body_->layer], false,
                             &controller.GetGameObject()};
    RayCallback callback(from, to, filter);
    CastRay(parts_->broadphase, from, to, callback);
    if (!callback.hasHit()) return std::nullopt;
    return glm::normalize(ToGlm(callback.m_hitNormalWorld));
}

}  // namespace engine
