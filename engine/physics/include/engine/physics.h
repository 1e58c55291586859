#pragma once
/// Collision for the game: colliders on scene objects, queries (rays, sphere casts, sphere
/// overlaps, bounds), trigger volumes, bodies moved by a set velocity (bullets) and the capsule
/// character controller. Built on a collision world only: nothing falls, nothing bounces.
///
/// Each frame the world (`PhysicsWorld`: whoever sets the engine up adds it with
/// `engine.AddSubsystem<PhysicsWorld>()`; reached with `engine.Get<PhysicsWorld>()`) works in
/// these phases:
///  - FrameStart and BeforeFixedStep: copies the transforms that moved into the collision
///    world, so the frame's and the step's queries see where things are;
///  - FixedStep, after the components' fixed-step hooks: moves every `Rigidbody` by its
///    velocity times the fixed delta;
///  - AfterFixedStep: copies what moved, then reports trigger enters and exits.
/// A collider moved by code between those points is seen at its new place from the next of
/// them, or at once after `SyncTransforms()`.
///
/// Units: metres, seconds, degrees. Axes: +Y up.

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include <glm/vec3.hpp>

#include "engine/component.h"
#include "engine/engine.h"
#include "engine/object.h"
#include "engine/receivers.h"

class btCollisionObject;
class btConvexShape;

namespace engine {

class Collider;
class CharacterController;
class Rigidbody;

namespace physics_detail {
struct ColliderBody;
struct ShapeHolder;
struct TriangleMesh;
struct TriggerPair;
struct SweepHit;
struct WorldParts;
}  // namespace physics_detail

/// A set of layers, one bit per layer (bit n is layer n).
using LayerMask = std::uint32_t;
inline constexpr int kLayerCount = 32;
inline constexpr LayerMask kAllLayers = 0xFFFFFFFFu;
/// The mask holding only `layer`. [Limits: 0 <= layer < 32]
constexpr LayerMask LayerBit(int layer) {
    return LayerMask{1} << layer;
}
/// The longest ray or cast; longer (or infinite) distances are cut to it. Metres.
inline constexpr float kMaxQueryDistance = 100000.f;

/// Whether a query hits trigger colliders.
enum class TriggerQuery : std::uint8_t {
    Default,  ///< the world's setting (`PhysicsWorld::QueriesHitTriggers`, true unless changed)
    Ignore,   ///< never
    Include,  ///< always
};

/// An axis-aligned box in world space.
/// Allocations the collision library has asked for so far, on every thread (for benchmarks:
/// they are served from the engine's block pool, so only a pool that runs dry reaches the heap).
std::int64_t BulletAllocationCount();

struct Bounds {
    glm::vec3 min{0.f};
    glm::vec3 max{0.f};

    glm::vec3 Center() const { return (min + max) * 0.5f; }
    glm::vec3 Size() const { return max - min; }
    glm::vec3 Extents() const { return (max - min) * 0.5f; }
    /// True when the boxes overlap or touch.
    bool Intersects(const Bounds& other) const;
    bool Contains(const glm::vec3& point) const;
};

/// The nearest hit of a ray or sphere cast.
struct RaycastHit {
    /// Where the ray (or the swept sphere's surface) touched the collider.
    glm::vec3 point{0.f};
    /// The surface normal there, facing back towards the cast's origin side. Unit length.
    glm::vec3 normal{0.f};
    /// Metres travelled along the direction until the hit (the sphere's centre for casts).
    float distance = 0.f;
    /// The collider hit; tests empty once it is destroyed.
    Ref<Collider> collider;
};

/// Which sides of a character controller's capsule touched something during its last move.
enum class CollisionFlags : std::uint8_t {
    None = 0,
    Sides = 1,
    Above = 2,
    Below = 4,
};
constexpr CollisionFlags operator|(CollisionFlags a, CollisionFlags b) {
    return static_cast<CollisionFlags>(static_cast<std::uint8_t>(a) | static_cast<std::uint8_t>(b));
}
constexpr CollisionFlags operator&(CollisionFlags a, CollisionFlags b) {
    return static_cast<CollisionFlags>(static_cast<std::uint8_t>(a) & static_cast<std::uint8_t>(b));
}
/// True when `flags` holds every flag of `wanted`.
constexpr bool HasFlags(CollisionFlags flags, CollisionFlags wanted) {
    return wanted != CollisionFlags::None && (flags & wanted) == wanted;
}

/// The collision world: every enabled collider of the engine's objects, the layer collision
/// matrix, the queries and the trigger reports. An engine subsystem (see the top of this file).
class PhysicsWorld : public Subsystem {
public:
    PhysicsWorld();
    ~PhysicsWorld() override;
    PhysicsWorld(const PhysicsWorld&) = delete;
    PhysicsWorld& operator=(const PhysicsWorld&) = delete;

    PhaseMask Phases() const override;
    int Priority() const override { return priority::kPhysics; }
    void Run(FramePhase phase, float deltaSeconds) override;
    bool WatchesObjects() const override { return true; }
    void OnObjectChanged(GameObject& object, ObjectChange change) override;

    // Layers. Every pair of layers collides until told otherwise. The matrix decides which
    // colliders block character controllers and which pairs report triggers; queries take
    // their own layer mask instead.
    /// Lets layers `a` and `b` collide, or not (both ways). [Limits: 0 <= a, b < 32]
    void SetLayerCollision(int a, int b, bool collide);
    bool LayersCollide(int a, int b) const;
    /// The layers `layer` collides with.
    LayerMask CollisionMask(int layer) const;

    /// Whether queries with `TriggerQuery::Default` hit triggers (true at first).
    bool QueriesHitTriggers() const { return queriesHitTriggers_; }
    void SetQueriesHitTriggers(bool hit) { queriesHitTriggers_ = hit; }

    // Queries. Rays and casts starting inside a collider do not hit it; a zero direction, a
    // non-positive distance or radius, or a non-finite value finds nothing.
    /// The nearest collider of `layers` along the ray, within `maxDistance` metres.
    std::optional<RaycastHit> Raycast(const glm::vec3& origin, const glm::vec3& direction,
                                      float maxDistance = kMaxQueryDistance,
                                      LayerMask layers = kAllLayers,
                                      TriggerQuery triggers = TriggerQuery::Default);
    /// The nearest collider a sphere of `radius` meets when swept from `origin` along
    /// `direction` for `maxDistance` metres. Colliders the sphere already overlaps at the
    /// origin are not reported.
    std::optional<RaycastHit> SphereCast(const glm::vec3& origin, float radius,
                                         const glm::vec3& direction,
                                         float maxDistance = kMaxQueryDistance,
                                         LayerMask layers = kAllLayers,
                                         TriggerQuery triggers = TriggerQuery::Default);
    /// Fills `out` with the colliders that overlap the sphere (touching is not overlapping),
    /// each once, and returns how many. `out` keeps its capacity, so a reused vector makes no
    /// allocation. The pointers are valid until the colliders are destroyed.
    int OverlapSphere(const glm::vec3& center, float radius, std::vector<Collider*>& out,
                      LayerMask layers = kAllLayers, TriggerQuery triggers = TriggerQuery::Default);
    std::vector<Collider*> OverlapSphere(const glm::vec3& center, float radius,
                                         LayerMask layers = kAllLayers,
                                         TriggerQuery triggers = TriggerQuery::Default);
    /// True when any collider overlaps the sphere (the same test as `OverlapSphere`).
    bool CheckSphere(const glm::vec3& center, float radius, LayerMask layers = kAllLayers,
                     TriggerQuery triggers = TriggerQuery::Default);

    /// Copies every transform that moved into the collision world now.
    void SyncTransforms();
    /// How many colliders the last transform sync had to update (unmoved ones are skipped).
    int LastSyncUpdateCount() const { return lastSyncUpdates_; }
    /// Colliders currently in the world (character controllers included).
    int ColliderCount() const { return static_cast<int>(colliders_.size()); }
    /// Trigger pairs currently reported as overlapping.
    int OverlappingTriggerPairCount() const;
    /// Pairs of overlapping bounding boxes the collision world keeps between steps: only
    /// pairs with a trigger on one side (for tests and benchmarks).
    int CachedPairCount() const;

private:
    friend class Collider;
    friend class CharacterController;
    friend class Rigidbody;

    // Membership (colliders call these from their enable and disable hooks).
    bool Register(Collider& collider);
    /// Removes the collider; with `report`, exits of its overlapping pairs are delivered.
    void Unregister(Collider& collider, bool report);
    /// Takes a collider that is switched off out of the world (its exits delivered) but keeps
    /// its Bullet object, silenced, for when it is switched on again: a collider switched off
    /// and on (the player's at each death and revive) then makes nothing anew.
    void Park(Collider& collider);
    /// Puts a parked collider back; false (and the parked object dropped) when its fields
    /// changed while it was off in a way that needs a new object.
    bool Unpark(Collider& collider);
    /// Frees a parked collider's object.
    void DropParked(Collider& collider);
    void PutOnLists(Collider& collider);
    void TakeOffLists(Collider& collider);
    /// Takes the parked collider at `index` off the parked list.
    void DropParkedEntry(Collider& collider, std::size_t index);
    void AddBody(Rigidbody& body);
    void RemoveBody(Rigidbody& body);
    /// Rebuilds a collider's shape after one of its fields changed.
    void RebuildShape(Collider& collider);
    /// Switches a collider between trigger and solid.
    void ChangeTriggerFlag(Collider& collider);

    // Poses.
    /// Copies one collider's transform into the world when it moved; true when it did.
    bool SyncCollider(Collider& collider);
    /// Copies the collider's current transform into its Bullet object unconditionally.
    void ApplyPose(Collider& collider);
    void AddToBulletWorld(Collider& collider);
    void RemoveFromBulletWorld(Collider& collider);
    void RefreshFilter(Collider& collider);
    void MoveBodies(float deltaSeconds);

    // Triggers.
    void UpdateTriggers();
    bool Penetrating(const btCollisionObject& a, const btCollisionObject& b) const;
    void QueueTriggerEvent(physics_detail::TriggerPair& pair, bool enter);
    void DeliverTriggerEvents();
    void DropPairsOf(Collider& collider, bool report);

    // Character controller moves.
    std::optional<physics_detail::SweepHit> SweepController(const CharacterController& controller,
                                                            const glm::vec3& from,
                                                            const glm::vec3& to);
    /// The surface normal below `origin` within `length`, among what the controller collides with.
    std::optional<glm::vec3> GroundNormalBelow(const CharacterController& controller,
                                               const glm::vec3& origin, float length);

    bool HitsTriggers(TriggerQuery triggers) const;

    /// The Bullet world and the trigger bookkeeping.
    std::unique_ptr<physics_detail::WorldParts> parts_;
    std::vector<Collider*> colliders_;
    std::vector<Collider*> triggers_;
    /// Colliders switched off whose objects wait, silenced, in the Bullet world.
    std::vector<Collider*> parked_;
    std::vector<Rigidbody*> bodies_;
    LayerMask layerMasks_[kLayerCount];
    bool queriesHitTriggers_ = true;
    int lastSyncUpdates_ = 0;
    std::uint32_t nextColliderId_ = 1;
    std::uint32_t triggerMark_ = 0;
    bool delivering_ = false;
};

/// A collision shape on a scene object, placed by the object's transform (position, rotation
/// and scale) and on the object's layer. In the world while it is active and enabled.
/// Changes to its fields take effect at once.
class Collider : public Component {
public:
    Collider();
    ~Collider() override;

    /// A trigger reports overlaps instead of blocking; queries may skip it.
    bool IsTrigger() const { return isTrigger_; }
    /// Character controllers are never triggers: refused for them, with a warning.
    void SetIsTrigger(bool trigger);
    /// World-space bounding box; empty (at the object's position) while not in the world.
    Bounds WorldBounds() const;
    /// True while the collider takes part in collisions.
    bool InWorld() const { return world_ != nullptr; }

    void OnEnable() override;
    void OnDisable() override;

protected:
    /// Makes the collision shape for the current fields at world `scale`; false (after
    /// logging why) when the fields make no usable shape.
    virtual bool MakeShape(physics_detail::ShapeHolder& shape, const glm::vec3& scale) = 0;
    /// The shape's centre in the object's local space.
    virtual glm::vec3 LocalCenter() const { return glm::vec3(0.f); }
    /// True for shapes that ignore the object's rotation (the character capsule).
    virtual bool Upright() const { return false; }
    virtual bool CanBeTrigger() const { return true; }
    /// Call after a field that shapes the collider changed.
    void ShapeChanged();

private:
    friend class PhysicsWorld;
    friend class CharacterController;

    PhysicsWorld* world_ = nullptr;
    std::unique_ptr<physics_detail::ColliderBody> body_;
    /// While switched off: the world keeping its object, and the object.
    PhysicsWorld* parkedIn_ = nullptr;
    std::unique_ptr<physics_detail::ColliderBody> parked_;
    /// A field that shapes the collider changed while it was parked.
    bool parkedShapeStale_ = false;
    bool isTrigger_ = false;
    /// Between the enable and disable hooks: in the world whenever its fields make a shape.
    bool wantsWorld_ = false;
};

/// A box of `Size()` metres around `Center()` (local space), scaled with the object.
class BoxCollider : public Collider {
public:
    const glm::vec3& Center() const { return center_; }
    void SetCenter(const glm::vec3& center);
    const glm::vec3& Size() const { return size_; }
    /// [Limits: each >= 0 and finite; others fail an assert and change nothing]
    void SetSize(const glm::vec3& size);

protected:
    bool MakeShape(physics_detail::ShapeHolder& shape, const glm::vec3& scale) override;
    glm::vec3 LocalCenter() const override { return center_; }

private:
    glm::vec3 center_{0.f};
    glm::vec3 size_{1.f};
};

/// A sphere; its radius scales with the largest of the object's scale axes.
class SphereCollider : public Collider {
public:
    const glm::vec3& Center() const { return center_; }
    void SetCenter(const glm::vec3& center);
    float Radius() const { return radius_; }
    /// [Limits: >= 0 and finite, else an assert fails and nothing changes]
    void SetRadius(float radius);

protected:
    bool MakeShape(physics_detail::ShapeHolder& shape, const glm::vec3& scale) override;
    glm::vec3 LocalCenter() const override { return center_; }

private:
    glm::vec3 center_{0.f};
    float radius_ = 0.5f;
};

/// A capsule along the object's Y axis: `Height()` is its whole length, caps included (a
/// height below twice the radius makes a sphere). The radius scales with the larger of the
/// X and Z scales, the height with Y.
class CapsuleCollider : public Collider {
public:
    const glm::vec3& Center() const { return center_; }
    void SetCenter(const glm::vec3& center);
    float Radius() const { return radius_; }
    /// [Limits: >= 0 and finite, else an assert fails and nothing changes]
    void SetRadius(float radius);
    float Height() const { return height_; }
    /// [Limits: >= 0 and finite, else an assert fails and nothing changes]
    void SetHeight(float height);

protected:
    bool MakeShape(physics_detail::ShapeHolder& shape, const glm::vec3& scale) override;
    glm::vec3 LocalCenter() const override { return center_; }

private:
    glm::vec3 center_{0.f};
    float radius_ = 0.5f;
    float height_ = 2.f;
};

/// A triangle mesh in the object's local space, for level geometry. Both faces of each
/// triangle collide. `vertices` and `indices` (three per triangle) are read when the collider
/// enters the world; use `SetMesh` to change them afterwards. An empty mesh stays out of the
/// world quietly; a mesh with no usable triangle, an index out of range or a non-finite vertex
/// is reported and stays out too (a bad `SetMesh` keeps the mesh it had).
class MeshCollider : public Collider {
public:
    MeshCollider();
    ~MeshCollider() override;

    std::vector<glm::vec3> vertices;
    std::vector<int> indices;

    /// Replaces the mesh (and rebuilds it at once when in the world).
    void SetMesh(std::vector<glm::vec3> newVertices, std::vector<int> newIndices);

protected:
    bool MakeShape(physics_detail::ShapeHolder& shape, const glm::vec3& scale) override;

private:
    /// The mesh built from `vertices` and `indices`, shared by the scaled shapes made of it.
    std::shared_ptr<physics_detail::TriangleMesh> built_;
};

/// Moves its object by `velocity` (metres per second, world space) each fixed step, through
/// whatever is there: a kinematic body for projectiles. Its object's colliders report
/// triggers along the way. No gravity, no forces.
class Rigidbody : public Component {
public:
    ~Rigidbody() override;

    glm::vec3 velocity{0.f};

    void OnEnable() override;
    void OnDisable() override;

private:
    friend class PhysicsWorld;
    PhysicsWorld* world_ = nullptr;
};

/// An upright capsule moved by code with collide-and-slide against the solid colliders of
/// the layers its own layer collides with (triggers, itself and the other colliders of its
/// object are passed through). Walking, it slides up slopes up to `SlopeLimit()` and steps onto
/// ledges up to `StepOffset()`; steeper or taller things block it like walls. Long moves are
/// swept in pieces no longer than its radius, so it does not pass through thin walls. It takes
/// part in trigger reports like any collider. Disabling the component takes it out of the
/// world: it then neither moves nor collides.
class CharacterController : public Collider {
public:
    /// Whole capsule height, caps included, metres. [Limits: >= 0 and finite, else an assert
    /// fails and nothing changes; below twice the radius the capsule is a sphere]
    float Height() const { return height_; }
    void SetHeight(float height);
    /// [Limits: > 0 and finite, else an assert fails and nothing changes]
    float Radius() const { return radius_; }
    void SetRadius(float radius);
    /// The capsule's centre relative to the object's position (local space).
    const glm::vec3& Center() const { return center_; }
    void SetCenter(const glm::vec3& center);
    /// Steepest surface, in degrees from level, that the capsule may slide up; steeper ones
    /// block it like walls. [Limits: 0..90]
    float SlopeLimit() const { return slopeLimit_; }
    void SetSlopeLimit(float degrees);
    /// Tallest ledge, in metres, the capsule steps onto while walking on the ground; what is
    /// taller blocks it. [Limits: >= 0 and finite, else an assert fails and nothing changes]
    float StepOffset() const { return stepOffset_; }
    void SetStepOffset(float metres);

    /// Moves by `displacement` (metres, world space), sliding along what it meets, and writes
    /// the object's position. Returns the sides that touched something. Does nothing while
    /// out of the world.
    CollisionFlags Move(const glm::vec3& displacement);
    /// The last move's actual displacement divided by the frame (or fixed) delta it ran in;
    /// zero when the delta was zero.
    const glm::vec3& Velocity() const { return velocity_; }
    /// The flags of the last move.
    CollisionFlags Flags() const { return flags_; }
    /// True when the last move touched something below.
    bool IsGrounded() const { return HasFlags(flags_, CollisionFlags::Below); }

    /// Metres the capsule keeps from what it hits (it backs off this far along the normal).
    static constexpr float kSkinWidth = 0.01f;
    /// Sweeps per sub-step of a move.
    static constexpr int kMaxSweeps = 4;

protected:
    bool MakeShape(physics_detail::ShapeHolder& shape, const glm::vec3& scale) override;
    glm::vec3 LocalCenter() const override { return center_; }
    bool Upright() const override { return true; }
    bool CanBeTrigger() const override { return false; }

private:
    /// Moves one piece of a move: a slide, or a step onto a ledge when the slide is blocked.
    glm::vec3 MovePiece(const glm::vec3& position, const glm::vec3& motion, bool grounded,
                        CollisionFlags& flags);
    /// Sweeps the capsule from `position` by `motion` with up to `kMaxSweeps` slides. Lowers
    /// `lowestBlock` to the height of each contact too steep to walk on.
    glm::vec3 SlideOnce(glm::vec3 position, glm::vec3 motion, CollisionFlags& flags,
                        float* lowestBlock = nullptr);
    /// Height of the capsule's lowest point below its centre, metres.
    float CentreHeight() const;
    /// Up over a ledge, along, and down onto it; false when that does not land on walkable
    /// ground nearer the goal than `blocked`.
    bool TryStep(const glm::vec3& position, const glm::vec3& motion, const glm::vec3& blocked,
                 glm::vec3& stepped, CollisionFlags& flags);
    /// Sweeps straight by `motion` and stops short of what it meets, returning that hit.
    std::optional<physics_detail::SweepHit> SweepStraight(glm::vec3& position,
                                                          const glm::vec3& motion);
    /// True when the capsule, centred at `center`, can stand where `hit` touches it.
    bool CanStandOn(const physics_detail::SweepHit& hit, const glm::vec3& center);
    bool Walkable(const glm::vec3& normal) const;
    /// The part of `motion` left after meeting a surface with `normal`.
    glm::vec3 SlideAlong(const glm::vec3& motion, const glm::vec3& normal) const;
    /// Longest piece of a move swept at once (sub-steps keep long moves from skipping corners).
    float MaxSubStep() const;

    float height_ = 2.f;
    float radius_ = 0.5f;
    glm::vec3 center_{0.f};
    float slopeLimit_ = 45.f;
    float stepOffset_ = 0.3f;
    glm::vec3 velocity_{0.f};
    CollisionFlags flags_ = CollisionFlags::None;
};

}  // namespace engine
