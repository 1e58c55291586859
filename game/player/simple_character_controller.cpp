/*
 * Turns two velocities, charVelocity and envForce, into one capsule move per frame. UpdateMovement
 * fades the push, lets the ground check set the vertical speed and grounded flags, optionally
 * looks for a ledge, and then moves by the sum. The setters and Jump only change stored state, so
 * their effect appears at the next update. The flags isGrounded_, wasGrounded_ and isJumping_
 * together decide when gravity acts and when a landing is reported.
 */
#include "player/simple_character_controller.h"

#include <algorithm>

#include <glm/geometric.hpp>

#include "engine/engine.h"
#include "engine/time.h"

namespace parkour {
namespace {

constexpr float kMinDirectionLength = 0.00001f;
constexpr float kMovingSpeed = 0.01f;

// Dividing by a near-zero length would give infinities or NaN, so such a vector becomes zero
// instead.
glm::vec3 NormalizedOrZero(const glm::vec3& v) {
    const float length = glm::length(v);
    return length > kMinDirectionLength ? v / length : glm::vec3(0.f);
}

}  // namespace

engine::PhysicsWorld* SimpleCharacterController::World() const {
    return GetEngine().Get<engine::PhysicsWorld>();
}

// The order matters: the ground check settles the flags that Move reads to decide on gravity, and
// its landing event goes out before the capsule moves.
void SimpleCharacterController::UpdateMovement() {
    engine::CharacterController* capsule = controller.Get();
    if (!capsule || !capsule->Enabled() || !configs) return;
    const float deltaTime = GetTime().deltaTime;
    DecayEnvForce(deltaTime);
    CheckGround(deltaTime);
    if (configs->CanClimb) CheckLedge();
    Move(deltaTime);
}

void SimpleCharacterController::DecayEnvForce(float deltaTime) {
    // With EnvReduceSpeed 5 and a 0.02 s frame, t is 0.1 and a tenth of the push goes. A 0.3 s
    // frame would give 1.5; the clamp stops at 1, so the push ends at zero instead of reversing.
    const float t = std::clamp(deltaTime * configs->EnvReduceSpeed, 0.f, 1.f);
    envForce += (glm::vec3(0.f) - envForce) * t;
}

void SimpleCharacterController::CheckGround(float deltaTime) {
    const CastConfig& cast = configs->GroundCast;
    const glm::vec3 origin = GetTransform().Position() + cast.StartOffset;
    const glm::vec3 direction = NormalizedOrZero(cast.Direction);
    engine::PhysicsWorld* world = World();
    // Triggers are volumes, not ground: the ray passes through them.
    const std::optional<engine::RaycastHit> hit =
        world ? world->Raycast(origin, direction, cast.Distance, cast.Layer,
                               engine::TriggerQuery::Ignore)
              : std::nullopt;
    if (!hit) {
        isGrounded_ = false;
        wasGrounded_ = false;
        charVelocity.y -= configs->Gravity * deltaTime;
        return;
    }
    // Ground is near but out of standing range. wasGrounded_ keeps its value here, so the small
    // drift above 0.2 m and back does not count as a new landing; only a ray that misses, or a
    // jump, clears it.
    if (hit->distance > kGroundedDistance) {
        isGrounded_ = false;
        return;
    }
    isGrounded_ = true;
    isJumping_ = false;
    standingGround_ = hit->collider;
    // Rising faster than a standing character drifts, the feet are leaving the ground (the
    // check right after a jump from it still finds it): that is no landing, and the landing
    // that follows is reported.
    const bool leaving = charVelocity.y > kStandingLift;
    // The event goes out before the next step overwrites the fall speed, so a listener receives,
    // say, -6 and not 0.1.
    if (!wasGrounded_ && !leaving) {
        EnterGround(*hit);
        wasGrounded_ = true;
    }
    // A positive speed is kept, so a jump survives this check: 0.1 plus a force of 5 stays 5.1.
    if (charVelocity.y <= 0.f) charVelocity.y = kStandingLift;
}

void SimpleCharacterController::CheckLedge() {
    if (isClimbing_ || disableSpecialAction_) return;
    const parkour::ClimbConfig& climb = configs->ClimbConfig;
    engine::PhysicsWorld* world = World();
    if (!world) return;
    const glm::vec3 origin = GetTransform().Position() + climb.BeginOffset;
    const std::optional<engine::RaycastHit> hit =
        world->SphereCast(origin, climb.RaycastRadius, GetTransform().Forward(),
                          climb.RaycastDistance, climb.Layer, engine::TriggerQuery::Ignore);
    // A miss leaves the previous climbingPoint in place, so a stored point does not prove that a
    // ledge is in front now.
    if (hit) climbingPoint = hit->point + glm::vec3(0.f, 1.f, 0.f) * climb.TargetOffset;
}

void SimpleCharacterController::Move(float deltaTime) {
    if (!isGrounded_ || isJumping_) charVelocity.y -= configs->Gravity * deltaTime;
    const glm::vec3 motion = charVelocity + envForce;
    // A landing listener may have switched the capsule off or removed it.
    if (engine::CharacterController* capsule = controller.Get(); capsule && capsule->Enabled())
        capsule->Move(motion * deltaTime);
    // Measures the requested motion, push included. A character pressed against a wall, or only
    // pushed, therefore still counts as moving.
    isMoving_ = glm::length(glm::vec3(motion.x, 0.f, motion.z)) > kMovingSpeed;
}

void SimpleCharacterController::Jump(float force) {
    if (isClimbing_ || disableSpecialAction_) return;
    isJumping_ = true;
    // Clearing this lets the next touchdown raise the landing event even if the ray never loses
    // the ground.
    wasGrounded_ = false;
    isGrounded_ = false;
    charVelocity.y += force;
}

void SimpleCharacterController::UpdateMoveVelocity(const glm::vec3& velocity) {
    charVelocity.x = velocity.x;
    charVelocity.z = velocity.z;
}

void SimpleCharacterController::StopMove() {
    charVelocity.x = 0.f;
    charVelocity.z = 0.f;
}

void SimpleCharacterController::ResetFallVelocity() {
    if (!configs || charVelocity.y >= 0.f) return;
    // Both speeds are negative, so the larger is the slower fall: -20 with a limit of -10 becomes
    // -10, while -4 stays.
    charVelocity.y = std::max(charVelocity.y, configs->MinFallVelocity);
}

void SimpleCharacterController::ResetVelocity() {
    charVelocity = glm::vec3(0.f);
    envForce = glm::vec3(0.f);
}

void SimpleCharacterController::SetCrouch(bool crouch) {
    if (auto* capsule = controller.Get()) capsule->SetHeight(crouch ? crouchHeight : normalHeight);
}

void SimpleCharacterController::SetRadius(float radius) {
    if (auto* capsule = controller.Get()) capsule->SetRadius(radius);
}

void SimpleCharacterController::Deactive() {
    if (auto* capsule = controller.Get()) capsule->SetEnabled(false);
}

void SimpleCharacterController::Active() {
    if (auto* capsule = controller.Get()) capsule->SetEnabled(true);
}

// The capsule is off while the transform is written, and ends up enabled even if it was off
// before. Stored velocities carry over; call ResetVelocity to drop them.
void SimpleCharacterController::SetPosition(const glm::vec3& position, const glm::quat& rotation) {
    Deactive();
    GetTransform().SetPositionAndRotation(position, rotation);
    Active();
}

void SimpleCharacterController::BackToRoot() {
    if (engine::Transform* anchor = root.Get()) GetTransform().SetPosition(anchor->Position());
}

// Without a physics world the answer is false, the same as for no overlap.
bool SimpleCharacterController::CheckOverlapse(const glm::vec3& point,
                                               engine::LayerMask layers) const {
    engine::PhysicsWorld* world = World();
    return world && world->CheckSphere(point, kOverlapRadius, layers);
}

void SimpleCharacterController::EnterGround(const engine::RaycastHit& hit) {
    OnEnterGround.Invoke(hit, charVelocity.y);
}

glm::vec3 SimpleCharacterController::Velocity() const {
    const auto* capsule = controller.Get();
    return capsule ? capsule->Velocity() : glm::vec3(0.f);
}

glm::vec3 SimpleCharacterController::GroundCastOffset() const {
    return configs ? configs->GroundCast.StartOffset : glm::vec3(0.f);
}

float SimpleCharacterController::GroundCastDistance() const {
    return configs ? configs->GroundCast.Distance : 0.f;
}

float SimpleCharacterController::GroundCastRadius() const {
    return configs ? configs->GroundCast.Radius : 0.f;
}

}  // namespace parkour
