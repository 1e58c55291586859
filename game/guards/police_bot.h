#pragma once
/// The guard: patrols its guard points at a fixed frame rhythm, chases the player through
/// its detection volume and catches it within attack range. Its first catch kills; later ones
/// only stop it for the step.

#include <cstdint>
#include <functional>
#include <vector>

#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

#include "engine/event.h"
#include "engine/object.h"
#include "engine/template_ref.h"
#include "engine/transform.h"
#include "guards/bot.h"
#include "mechanics/red_green.h"

namespace parkour {

class PoliceBotPZ : public BotPZ<PoliceBotPZ> {
public:
    /// Authored; nothing reads them.
    float sampleDistance = 0.f;
    float TimeToCatch = 0.f;
    /// Seconds between patrol points (counted in frames, 60 to the second); 0 or less stands.
    float TimeChangeGuardPoint = 0.f;
    /// Metres per second while chasing.
    float chaseSpeed = 4.f;
    /// Metres per second while patrolling, and at start.
    float patrolSpeed = 2.f;
    /// A catch also ends the run.
    bool attackResetGame = false;
    /// Lets `ViewFace` turn the guard.
    bool needViewFace = false;
    /// Whether the guard acts from the start and after a replay.
    bool defaultReady = true;
    ClipPtr attackSound;
    /// Authored; nothing reads them.
    ClipPtr CatchSound;
    engine::Ref<engine::Transform> CatchCFT;
    std::vector<engine::Ref<engine::Transform>> GuardPoints;
    /// Turns `Head` toward `LookPoint`.
    bool needLook = false;
    engine::Ref<engine::Transform> LookPoint;
    engine::Ref<engine::Transform> Head;
    /// Share of the way the head turns per second.
    float lookSpeed = 5.f;
    /// Authored; nothing reads it.
    float lookDistance = 0.f;
    /// Metres added to the look point's height.
    float lookPosY = 0.f;
    /// Only `IsPlayerInAttackArea` reads it.
    engine::Ref<PlayerTriggerAreaPZ> attackArea;
    /// Authored; nothing reads it.
    bool canMoveToPlayer = false;

    int GuardIndex() const { return guardIndex_; }
    bool IsReady() const { return isReady_; }
    const glm::vec3& PlayerPosition() const { return playerPosition_; }
    bool IsAttacking() const { return isAttacking_; }
    /// True once the guard's first catch has killed.
    bool HasKilled() const { return isDead_; }

    /// Frames between patrol points: `TimeChangeGuardPoint` × 60, truncated.
    int GuardPointFrames() const;

    /// Makes the guard act. Called by level events.
    virtual void Ready();
    /// The catch, start to end within this call: stops, plays the attack sound (once per
    /// entry into attack range), hurts the player, restarts the run or calls `complete`,
    /// then lets the guard walk again.
    void Attack(PlayerPZ& player, const std::function<void()>& complete = {});
    /// The next patrol point, wrapping round; null without guard points.
    engine::Transform* GetNextGuardPoint();
    /// Turns the guard about the vertical axis to face the chased player.
    void ViewFace();
    bool NeedChasePlayer() const { return ChasePlayer() && IsAlive(); }
    bool IsPlayerInAttackArea() const;
    /// Back to the first patrol point and the authored readiness.
    void OnReplay();

    void OnDestroy() override;

protected:
    /// The first catch kills the player, with the revive offer.
    virtual void OnAttackPlayer(PlayerPZ& player);
    /// A catch with `attackResetGame`: ends the run.
    virtual void RequestRestart();
    void Init() override;
    void Calculating() override;

    bool isReady_ = false;

private:
    void ChaseOrPatrol();
    void Patrol();
    void TurnHead();

    int guardIndex_ = 0;
    glm::vec3 playerPosition_{0.f};
    bool isAttacking_ = false;
    bool isDead_ = false;
    // The attack sound was played since the chased player last came within attack range.
    bool attackSoundPlayed_ = false;
    engine::ListenerId replayId_ = 0;
    // Frame count of the last physics step, -1 before the first.
    std::int64_t lastStepFrame_ = -1;
};

/// Builds the navigation surfaces of a guarded room when the level starts, so its guards have
/// a mesh to walk on; the surfaces on its own object when none are listed.
class GuardNavSurfacePZ : public engine::Component {
public:
    std::vector<engine::Ref<engine::NavSurface>> surfaces;

    void Start() override;
};

/// A guard that shoots instead of catching: its attack plays the sound and stops it for the
/// step, but never kills.
class ShooterPolicePZ : public PoliceBotPZ {
public:
    engine::TemplateRef<BasicBulletPZ> bulletPrefab;
    engine::Ref<engine::Transform> shootPoint;

    void Shoot(const glm::vec3& /*position*/, const std::function<void()>& /*finish*/) {}
    void SpawnBullet(const glm::vec3& /*target*/) {}

protected:
    void OnAttackPlayer(PlayerPZ&) override {}
};

}  // namespace parkour
