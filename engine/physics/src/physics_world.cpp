#include <algorithm>
#include <atomic>
#include <cstddef>
#include <string>

#include "bullet_parts.h"
#include "engine/block_pool.h"
#include "engine/game_object.h"
#include "engine/log.h"
#include "engine/transform.h"

namespace engine {

using namespace physics_detail;

namespace {

/// True when `transform`'s world pose may differ from the one recorded in `seen`, which then
/// records the current one. The only place that knows what "moved" means: once transforms
/// count their world-pose changes, this compares that counter instead.
bool TakeMovedPose(const Transform& transform, SeenPose& seen) {
    // A fresh SeenPose holds 0, which no transform reports, so its first check comes out as moved.
    const std::uint32_t version = transform.WorldPoseVersion();
    if (version == seen.version) return false;
    seen.version = version;
    return true;
}

bool IsLayer(int layer) {
    return layer >= 0 && layer < kLayerCount;
}

// The collision library's memory comes from the engine's block pool: the broadphase frees and
// makes a tree node whenever a collider starts or stops moving (a door, the player revived),
// and a pooled node is reused instead of going back to the heap. Each block starts with its
// size, which the library's free does not pass.
constexpr std::size_t kSizeHeader = 16;
static_assert(kSizeHeader >= sizeof(std::size_t) && kSizeHeader % block_pool::kStep == 0);

std::atomic<std::int64_t> bulletAllocations{0};

void* TakeForBullet(std::size_t size) {
    bulletAllocations.fetch_add(1, std::memory_order_relaxed);
    auto* block = static_cast<std::byte*>(block_pool::Take(size + kSizeHeader));
    *reinterpret_cast<std::size_t*>(block) = size;
    return block + kSizeHeader;
}

void GiveFromBullet(void* memory) {
    if (!memory) return;
    std::byte* block = static_cast<std::byte*>(memory) - kSizeHeader;
    block_pool::Give(block, *reinterpret_cast<std::size_t*>(block) + kSizeHeader);
}

// Before main, so nothing the library made with its own allocator is ever given back to ours.
[[maybe_unused]] const bool kBulletUsesThePool = [] {
    btAlignedAllocSetCustom(TakeForBullet, GiveFromBullet);
    return true;
}();

}  // namespace

std::int64_t BulletAllocationCount() {
    return bulletAllocations.load(std::memory_order_relaxed);
}

// Boxes that merely touch count as intersecting, and so do boxes without size lying on each other.
bool Bounds::Intersects(const Bounds& other) const {
    return min.x <= other.max.x && max.x >= other.min.x && min.y <= other.max.y &&
           max.y >= other.min.y && min.z <= other.max.z && max.z >= other.min.z;
}

bool Bounds::Contains(const glm::vec3& point) const {
    return point.x >= min.x && point.x <= max.x && point.y >= min.y && point.y <= max.y &&
           point.z >= min.z && point.z <= max.z;
}

// ---- World lifetime and the frame -------------------------------------------------------

PhysicsWorld::PhysicsWorld() : parts_(std::make_unique<WorldParts>()) {
    btOverlappingPairCache& pairs = *parts_->broadphase.getOverlappingPairCache();
    pairs.setInternalGhostPairCallback(&parts_->ghostPairs);
    pairs.setOverlapFilterCallback(&parts_->pairFilter);
    std::fill(std::begin(layerMasks_), std::end(layerMasks_), kAllLayers);
}

PhysicsWorld::~PhysicsWorld() {
    // Bullet objects leave the Bullet world before they are destroyed.
    for (Collider* collider : colliders_) {
        RemoveFromBulletWorld(*collider);
        collider->body_.reset();
        collider->world_ = nullptr;
    }
    for (Collider* collider : parked_) {
        parts_->world.removeCollisionObject(collider->parked_->object.get());
        collider->parked_.reset();
        collider->parkedIn_ = nullptr;
    }
    for (Rigidbody* body : bodies_) body->world_ = nullptr;
}

namespace {

// The engine's collision world; an engine set up without one has no collisions, and says so
// once rather than making a world nobody steps.
PhysicsWorld* WorldOf(Engine& engine) {
    PhysicsWorld* world = engine.Get<PhysicsWorld>();
    // Shared by all engines in the process, so the warning comes once in total and not once per
    // engine.
    static bool warned = false;
    if (!world && !warned) {
        warned = true;
        Log::Warning("The engine has no physics world: colliders do not collide");
    }
    return world;
}

}  // namespace

PhaseMask PhysicsWorld::Phases() const {
    return PhaseBit(FramePhase::FrameStart) | PhaseBit(FramePhase::BeforeFixedStep) |
           PhaseBit(FramePhase::FixedStep) | PhaseBit(FramePhase::AfterFixedStep);
}

void PhysicsWorld::Run(FramePhase phase, float deltaSeconds) {
    switch (phase) {
        case FramePhase::FrameStart:
        case FramePhase::BeforeFixedStep:
            SyncTransforms();
            break;
        case FramePhase::FixedStep:
            // Writes transforms only; the Bullet poses catch up in the next phase, before the
            // triggers are tested.
            MoveBodies(deltaSeconds);
            break;
        case FramePhase::AfterFixedStep:
            SyncTransforms();
            UpdateTriggers();
            break;
        default:
            break;
    }
}

void PhysicsWorld::OnObjectChanged(GameObject& object, ObjectChange change) {
    if (change != ObjectChange::Layer) return;
    for (Collider* collider : object.GetComponents<Collider>()) {
        // A collider with world_ set to this world has a body_, so its recorded layer can be read.
        // When that layer already matches, the costly removal and re-adding is skipped.
        if (collider->world_ == this && collider->body_->layer != object.Layer())
            RefreshFilter(*collider);
    }
}

// ---- Layers ------------------------------------------------------------------------------

void PhysicsWorld::SetLayerCollision(int a, int b, bool collide) {
    if (!IsLayer(a) || !IsLayer(b)) {
        Log::Error("Layer collision " + std::to_string(a) + "/" + std::to_string(b) +
                   " ignored: layers are 0-31");
        return;
    }
    if (LayersCollide(a, b) == collide) return;
    // Both masks change together to keep the table symmetric: for layers 2 and 5, mask 2 gets bit
    // 5 and mask 5 gets bit 2. Bullet's default filter wants the agreement of both sides.
    if (collide) {
        layerMasks_[a] |= LayerBit(b);
        layerMasks_[b] |= LayerBit(a);
    } else {
        layerMasks_[a] &= ~LayerBit(b);
        layerMasks_[b] &= ~LayerBit(a);
    }
    // Bullet holds a copy of the mask from when the object was added, so the colliders on the two
    // layers must be added again.
    for (Collider* collider : colliders_) {
        const int layer = collider->body_->layer;
        if (layer == a || layer == b) RefreshFilter(*collider);
    }
}

// A layer outside the range collides with nothing.
bool PhysicsWorld::LayersCollide(int a, int b) const {
    return IsLayer(a) && IsLayer(b) && (layerMasks_[a] & LayerBit(b)) != 0;
}

LayerMask PhysicsWorld::CollisionMask(int layer) const {
    return IsLayer(layer) ? layerMasks_[layer] : 0;
}

// ---- Membership --------------------------------------------------------------------------

bool PhysicsWorld::Register(Collider& collider) {
    if (collider.world_) return true;
    if (collider.parkedIn_ == this && Unpark(collider)) return true;
    if (collider.parkedIn_) collider.parkedIn_->DropParked(collider);
    auto body = std::make_unique<ColliderBody>();
    const glm::vec3 scale = collider.GetTransform().LossyScale();
    if (!collider.MakeShape(body->shape, scale)) return false;
    body->shapeScale = scale;
    body->ghost = collider.IsTrigger();
    if (body->ghost) {
        body->object = std::make_unique<btPairCachingGhostObject>();
        body->object->setCollisionFlags(body->object->getCollisionFlags() |
                                        btCollisionObject::CF_NO_CONTACT_RESPONSE);
    } else {
        body->object = std::make_unique<btCollisionObject>();
    }
    body->object->setCollisionShape(body->shape.shape.get());
    body->object->setUserPointer(&collider);
    collider.body_ = std::move(body);
    PutOnLists(collider);
    TakeMovedPose(collider.GetTransform(), collider.body_->seen);
    ApplyPose(collider);
    AddToBulletWorld(collider);
    return true;
}

// A collider coming into the world: a new id (trigger pairs are named by it) and its places
// in the collider and trigger lists.
void PhysicsWorld::PutOnLists(Collider& collider) {
    ColliderBody& body = *collider.body_;
    body.id = nextColliderId_++;
    body.index = colliders_.size();
    collider.world_ = this;
    colliders_.push_back(&collider);
    if (body.ghost) {
        body.triggerIndex = triggers_.size();
        triggers_.push_back(&collider);
    }
}

// The other way: the last of each list takes the leaving collider's place.
void PhysicsWorld::TakeOffLists(Collider& collider) {
    ColliderBody& body = *collider.body_;
    if (body.ghost) {
        Collider* last = triggers_.back();
        triggers_[body.triggerIndex] = last;
        triggers_.pop_back();
        if (last != &collider) last->body_->triggerIndex = body.triggerIndex;
    }
    Collider* last = colliders_.back();
    colliders_[body.index] = last;
    colliders_.pop_back();
    if (last != &collider) last->body_->index = body.index;
}

void PhysicsWorld::Unregister(Collider& collider, bool report) {
    if (collider.world_ != this) return;
    DropPairsOf(collider, report);
    RemoveFromBulletWorld(collider);
    TakeOffLists(collider);
    collider.body_.reset();
    collider.world_ = nullptr;
    if (report) DeliverTriggerEvents();
}

// Takes the collider out of the lists as Unregister does; in Bullet its object stays, with no
// layer of its own and none it meets, so no pair, query or sweep finds it.
void PhysicsWorld::Park(Collider& collider) {
    if (collider.world_ != this) return;
    DropPairsOf(collider, true);
    ColliderBody& body = *collider.body_;
    btCollisionObject& object = *body.object;
    if (btBroadphaseProxy* proxy = object.getBroadphaseHandle()) {
        proxy->m_collisionFilterGroup = 0;
        proxy->m_collisionFilterMask = 0;
        btOverlappingPairCache& pairs = *parts_->broadphase.getOverlappingPairCache();
        pairs.cleanProxyFromPairs(proxy, &parts_->dispatcher);
        pairs.removeOverlappingPairsContainingProxy(proxy, &parts_->dispatcher);
    }
    TakeOffLists(collider);
    body.index = parked_.size();
    parked_.push_back(&collider);
    collider.parked_ = std::move(collider.body_);
    collider.parkedIn_ = this;
    collider.parkedShapeStale_ = false;
    collider.world_ = nullptr;
    DeliverTriggerEvents();
}

void PhysicsWorld::DropParked(Collider& collider) {
    if (collider.parkedIn_ != this) return;
    ColliderBody& body = *collider.parked_;
    parts_->world.removeCollisionObject(body.object.get());
    DropParkedEntry(collider, body.index);
    collider.parked_.reset();
}

bool PhysicsWorld::Unpark(Collider& collider) {
    if (collider.parkedIn_ != this) return false;
    if (collider.parkedShapeStale_ || collider.parked_->ghost != collider.IsTrigger()) {
        DropParked(collider);
        return false;
    }
    std::unique_ptr<ColliderBody> body = std::move(collider.parked_);
    DropParkedEntry(collider, body->index);
    body->layer = collider.GetGameObject().Layer();
    collider.body_ = std::move(body);
    PutOnLists(collider);
    ColliderBody& placed = *collider.body_;
    TakeMovedPose(collider.GetTransform(), placed.seen);
    ApplyPose(collider);
    // Its layer back, and its box put in the broadphase's tree again, so the next step finds
    // the pairs it is in even where it comes back at the place it left.
    btCollisionObject& object = *placed.object;
    btBroadphaseProxy* proxy = object.getBroadphaseHandle();
    proxy->m_collisionFilterGroup = static_cast<int>(LayerBit(placed.layer));
    proxy->m_collisionFilterMask = static_cast<int>(layerMasks_[placed.layer]);
    btVector3 min, max;
    object.getCollisionShape()->getAabb(object.getWorldTransform(), min, max);
    const btVector3 margin(gContactBreakingThreshold, gContactBreakingThreshold,
                           gContactBreakingThreshold);
    parts_->broadphase.setAabbForceUpdate(proxy, min - margin, max + margin, &parts_->dispatcher);
    return true;
}

void PhysicsWorld::DropParkedEntry(Collider& collider, std::size_t index) {
    Collider* last = parked_.back();
    parked_[index] = last;
    parked_.pop_back();
    if (last != &collider) last->parked_->index = index;
    collider.parkedIn_ = nullptr;
}

void PhysicsWorld::AddBody(Rigidbody& body) {
    if (body.world_ == this) return;
    body.world_ = this;
    bodies_.push_back(&body);
}

void PhysicsWorld::RemoveBody(Rigidbody& body) {
    if (body.world_ != this) return;
    // The remaining bodies keep their order, unlike the collider lists.
    std::erase(bodies_, &body);
    body.world_ = nullptr;
}

void PhysicsWorld::AddToBulletWorld(Collider& collider) {
    ColliderBody& body = *collider.body_;
    body.layer = collider.GetGameObject().Layer();
    parts_->world.addCollisionObject(body.object.get(), static_cast<int>(LayerBit(body.layer)),
                                     static_cast<int>(layerMasks_[body.layer]));
}

void PhysicsWorld::RemoveFromBulletWorld(Collider& collider) {
    parts_->world.removeCollisionObject(collider.body_->object.get());
}

void PhysicsWorld::RefreshFilter(Collider& collider) {
    // Bullet keeps the filter in the broadphase proxy: re-adding the object is the clean way
    // to change it (its pairs are rebuilt on the next step).
    RemoveFromBulletWorld(collider);
    AddToBulletWorld(collider);
    // Makes the trigger pairs of this collider test again under the new filter.
    ++collider.body_->stamp;
}

void PhysicsWorld::RebuildShape(Collider& collider) {
    if (collider.world_ != this) return;
    ColliderBody& body = *collider.body_;
    const glm::vec3 scale = collider.GetTransform().LossyScale();
    ShapeHolder shape;
    if (!collider.MakeShape(shape, scale)) return;  // keeps the shape it had
    // The object gets the new shape before the old one goes: after the swap the local holder owns
    // the old shape and frees it on return.
    body.object->setCollisionShape(shape.shape.get());
    std::swap(body.shape, shape);
    body.shapeScale = scale;
    // The centre may have moved with the new fields.
    TakeMovedPose(collider.GetTransform(), body.seen);
    ApplyPose(collider);
}

void PhysicsWorld::ChangeTriggerFlag(Collider& collider) {
    if (collider.world_ != this) return;
    // A trigger needs another kind of Bullet object, so the collider leaves and enters anew with a
    // new id. Its current overlaps end with an exit first.
    Unregister(collider, true);
    Register(collider);
}

// ---- Poses -------------------------------------------------------------------------------

void PhysicsWorld::SyncTransforms() {
    int updates = 0;
    for (Collider* collider : colliders_) {
        if (SyncCollider(*collider)) ++updates;
    }
    lastSyncUpdates_ = updates;
}

// Returns true when the transform had changed. The version is recorded before the pose is applied,
// so a pose refused for not being finite is not tried again until the transform changes once more.
bool PhysicsWorld::SyncCollider(Collider& collider) {
    if (collider.world_ != this) return false;
    if (!TakeMovedPose(collider.GetTransform(), collider.body_->seen)) return false;
    ApplyPose(collider);
    return true;
}

void PhysicsWorld::ApplyPose(Collider& collider) {
    ColliderBody& body = *collider.body_;
    const Transform& transform = collider.GetTransform();
    const glm::mat4 localToWorld = transform.LocalToWorldMatrix();
    // The centre goes through the full matrix, so its offset turns and scales with the object.
    const glm::vec3 origin = glm::vec3(localToWorld * glm::vec4(collider.LocalCenter(), 1.f));
    const glm::quat rotation =
        collider.Upright() ? glm::quat(1.f, 0.f, 0.f, 0.f) : transform.Rotation();
    const glm::vec3 scale = transform.LossyScale();
    if (!IsFinite(origin) || !IsFinite(scale) || !std::isfinite(rotation.w) ||
        !IsFinite(glm::vec3(rotation.x, rotation.y, rotation.z))) {
        // Logged once per registration, since the flag lives in the body.
        if (!body.warnedBadPose) {
            Log::Error("Collider on \"" + collider.Name() +
                       "\" keeps its last pose: its transform is not finite");
            body.warnedBadPose = true;
        }
        return;
    }
    // Shapes are remade only for a new scale; moving and turning keep them. If no shape can be
    // made, the old one stays along with the scale it was made for.
    if (scale != body.shapeScale) {
        ShapeHolder shape;
        if (collider.MakeShape(shape, scale)) {
            body.object->setCollisionShape(shape.shape.get());
            std::swap(body.shape, shape);
            body.shapeScale = scale;
        }
    }
    btTransform pose;
    pose.setOrigin(ToBullet(origin));
    pose.setRotation(ToBullet(rotation));
    body.object->setWorldTransform(pose);
    // There is no handle yet while Register applies the first pose; adding the object computes the
    // box then.
    if (body.object->getBroadphaseHandle()) parts_->world.updateSingleAabb(body.object.get());
    ++body.stamp;
}

// Plain integration: velocity 3 over a step of 0.02 s moves a body 0.06. Nothing is swept, so
// colliders do not stop it.
void PhysicsWorld::MoveBodies(float deltaSeconds) {
    for (std::size_t i = 0; i < bodies_.size(); ++i) {
        Rigidbody& body = *bodies_[i];
        // Skipping bodies at rest leaves their transforms unwritten, so the next sync has nothing
        // to copy for them.
        if (body.velocity == glm::vec3(0.f) || !IsFinite(body.velocity)) continue;
        Transform& transform = body.GetTransform();
        transform.SetPosition(transform.Position() + body.velocity * deltaSeconds);
    }
}

// ---- Components' side of membership ------------------------------------------------------

Collider::Collider() = default;

Collider::~Collider() {
    // Normally gone already (the disable hook); a collider destroyed without one leaves
    // quietly: its receivers are being destroyed too.
    if (world_) world_->Unregister(*this, false);
    if (parkedIn_) parkedIn_->DropParked(*this);
}

void Collider::OnEnable() {
    // Stays set even if no shape can be made yet, which lets ShapeChanged register the collider
    // later.
    wantsWorld_ = true;
    if (PhysicsWorld* world = WorldOf(GetEngine())) world->Register(*this);
}

void Collider::OnDisable() {
    wantsWorld_ = false;
    if (world_) world_->Park(*this);
}

void Collider::SetIsTrigger(bool trigger) {
    if (trigger == isTrigger_) return;
    if (trigger && !CanBeTrigger()) {
        Log::Warning("\"" + Name() + "\": a character controller cannot be a trigger");
        return;
    }
    // Set before the call below, because Register reads it to choose the kind of object.
    isTrigger_ = trigger;
    if (world_) world_->ChangeTriggerFlag(*this);
}

void Collider::ShapeChanged() {
    if (parkedIn_) parkedShapeStale_ = true;
    if (world_) {
        world_->RebuildShape(*this);
    } else if (wantsWorld_) {
        // Enabled while its fields made no shape (an empty mesh): it may make one now.
        if (PhysicsWorld* world = WorldOf(GetEngine())) world->Register(*this);
    }
}

Bounds Collider::WorldBounds() const {
    // Outside a world there is no shape to measure: the result is a box without size at the
    // object's position.
    if (!world_) {
        const glm::vec3 position = GetTransform().Position();
        return {position, position};
    }
    // Bounds are asked between syncs (a trigger moved this frame): bring this one up to date.
    // Only the world's copy of the pose changes, so the collider itself stays const.
    world_->SyncCollider(const_cast<Collider&>(*this));
    btVector3 min, max;
    const btCollisionObject& object = *body_->object;
    object.getCollisionShape()->getAabb(object.getWorldTransform(), min, max);
    return {ToGlm(min), ToGlm(max)};
}

// The world lists bodies by raw pointer, so one still listed has to be taken out before it is
// gone.
Rigidbody::~Rigidbody() {
    if (world_) world_->RemoveBody(*this);
}

void Rigidbody::OnEnable() {
    if (PhysicsWorld* world = WorldOf(GetEngine())) world->AddBody(*this);
}

void Rigidbody::OnDisable() {
    if (world_) world_->RemoveBody(*this);
}

}  // namespace engine
