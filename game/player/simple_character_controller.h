#pragma once
/// The kinematic motor under the player: it moves the capsule of the object's character
/// controller once per frame by a velocity of its own plus a decaying push from the
/// environment, finds the ground with one ray, applies gravity and jump impulses, changes the
/// capsule height for crouching, looks for ledges in front and teleports. It reads no input:
/// its owner sets the horizontal velocity and calls `UpdateMovement` once a frame.
///
/// The ground ray keeps a standing character a little above the ground: while the ray finds
/// ground within 0.2 m of its origin the vertical velocity is held at +0.1 m/s (no gravity),
/// so the character drifts up until the ray passes 0.2 m and gravity brings it back. A ray that
/// finds nothing at all applies gravity twice in the frame. Ground found while rising faster
/// than that (the check right after a jump from the ground) is not reported as a landing.

#include <memory>

#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

#include "engine/component.h"
#include "engine/event.h"
#include "engine/object.h"
#include "engine/physics.h"
#include "engine/transform.h"
#include "player/character_controller_config.h"

namespace parkour {

class SimpleCharacterController : public engine::Component {
public:
    /// A ground hit this close to the ray's origin, or closer, counts as standing. Metres.
    static constexpr float kGroundedDistance = 0.2f;
    /// The vertical velocity a standing character is held at, m/s.
    static constexpr float kStandingLift = 0.1f;
    /// Radius of the `CheckOverlapse` sphere, metres.
    static constexpr float kOverlapRadius = 0.1f;

    /// Editor drawing only.
    bool drawGizmos = false;
    /// The shared tuning (authored; required).
    std::shared_ptr<SCharacterControllerConfig> configs;
    /// The capsule that is moved (authored; required). Its enabled flag is the motor's switch.
    engine::Ref<engine::CharacterController> controller;
    /// The visual model; held only.
    engine::Ref<engine::Transform> graphic;
    /// Where `BackToRoot` returns to; may be empty.
    engine::Ref<engine::Transform> root;
    /// Capsule height standing and crouching, metres. Crouching keeps the capsule's centre, so
    /// its bottom rises by half the difference; after a crouched fall the feet hang that far
    /// below the ground, so half the difference must stay below the ground ray's start height
    /// or the ray would start under the ground.
    float normalHeight = 1.8f;
    float crouchHeight = 1.56f;
    /// Held; read by nothing.
    float minFallVelocity = 0.f;
    /// Push from the environment, m/s, added to the motion and decaying toward zero.
    glm::vec3 envForce{0.f};
    /// The motor's own velocity, m/s: x and z from the owner; y from gravity, jumps and the
    /// ground check.
    glm::vec3 charVelocity{0.f};
    /// Target point of the last ledge found.
    glm::vec3 climbingPoint{0.f};

    /// A landing: the ground hit and the vertical velocity at that moment (before the ground
    /// check lifts it). Raised inside the ground check, before the frame's move.
    engine::Event<const engine::RaycastHit&, float> OnEnterGround;
    /// Declared for climbing; raised by nothing.
    engine::Event<> OnStartClimb;
    engine::Event<> OnFinishClimb;
    engine::Event<> OnExitPosition;

    /// A climb is under way (never set: the motor does not climb); blocks jumps and ledges.
    bool IsClimbing() const { return isClimbing_; }
    /// The horizontal motion of the last step was faster than 0.01 m/s.
    bool isMoving() const { return isMoving_; }
    /// Held for the owner.
    float moveMagnitude() const { return moveMagnitude_; }
    void setMoveMagnitude(float value) { moveMagnitude_ = value; }
    /// The last ground check found ground within 0.2 m; true at creation.
    bool isGrounded() const { return isGrounded_; }
    /// Held for others.
    bool IsClimbingLadder() const { return isClimbingLadder_; }
    void SetIsClimbingLadder(bool value) { isClimbingLadder_ = value; }
    /// While set, `Jump` and the ledge check do nothing.
    bool DisableSpecialAction() const { return disableSpecialAction_; }
    void SetDisableSpecialAction(bool value) { disableSpecialAction_ = value; }
    /// Set by `Jump`, cleared by a grounded check.
    bool IsJumping() const { return isJumping_; }
    /// Held for others.
    bool IsFlying() const { return isFlying_; }
    void SetIsFlying(bool value) { isFlying_ = value; }
    /// The collider under the character at the last grounded check.
    engine::Collider* StandingGroundCollider() const { return standingGround_.Get(); }

    /// The frame's step: decay the environment force, check the ground, look for a ledge
    /// (when configured), move. Does nothing while the capsule is disabled.
    void UpdateMovement();
    /// Adds `force` (m/s) to the vertical velocity, also in the air; refused while climbing
    /// or while special actions are disabled.
    void Jump(float force);
    /// Sets the horizontal velocity from `velocity`'s x and z; its y is ignored.
    void UpdateMoveVelocity(const glm::vec3& velocity);
    /// Stops the horizontal motion.
    void StopMove();
    void SetFallVelocity(float velocity) { charVelocity.y = velocity; }
    void RemoveGravity() { charVelocity.y = 0.f; }
    /// A fall faster than the configured `MinFallVelocity` is slowed to it.
    void ResetFallVelocity();
    /// Zeroes the velocity and the environment force.
    void ResetVelocity();
    void AddEnvForce(const glm::vec3& force) { envForce += force; }
    /// The capsule's crouching or standing height; its centre stays where it is.
    void SetCrouch(bool crouch);
    void SetRadius(float radius);
    /// Switches the capsule off (the motor then does nothing) and on again.
    void Deactive();
    void Active();
    /// Puts the object at a world position and rotation without sweeping the capsule there.
    void SetPosition(const glm::vec3& position, const glm::quat& rotation);
    /// Moves the object to `root`'s position, when there is a root.
    void BackToRoot();
    /// True when a collider of `layers` lies within 0.1 m of `point`.
    bool CheckOverlapse(const glm::vec3& point, engine::LayerMask layers) const;
    /// Raises `OnEnterGround` with `hit` and the current vertical velocity.
    void EnterGround(const engine::RaycastHit& hit);

    /// The capsule's measured velocity of its last move (not `charVelocity`); zero without one.
    glm::vec3 Velocity() const;
    glm::vec3 GroundCastOffset() const;
    float GroundCastDistance() const;
    float GroundCastRadius() const;
    engine::CharacterController* Controller() const { return controller.Get(); }

private:
    void DecayEnvForce(float deltaTime);
    void CheckGround(float deltaTime);
    void CheckLedge();
    void Move(float deltaTime);
    engine::PhysicsWorld* World() const;

    bool isClimbing_ = false;
    bool isMoving_ = false;
    float moveMagnitude_ = 0.f;
    bool isGrounded_ = true;
    bool isClimbingLadder_ = false;
    bool disableSpecialAction_ = false;
    bool isJumping_ = false;
    bool isFlying_ = false;
    bool wasGrounded_ = false;
    engine::Ref<engine::Collider> standingGround_;
};

}  // namespace parkour
