#pragma once
/// The racing bots' mover: wraps the navigation agent on the same object, takes over at
/// off-mesh links (handing the crossing to the owner's routine, or completing it at once),
/// and offers a tweened jump with a turn toward its landing point, a speed boost and a
/// changed acceleration after a link.

#include <functional>

#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

#include "engine/component.h"
#include "engine/game_object.h"
#include "engine/nav.h"
#include "engine/object.h"
#include "engine/routine.h"
#include "engine/transform.h"
#include "engine/tween.h"

namespace parkour {

class AgentController : public engine::Component {
public:
    /// Crosses a link: the link's end, the link's object (may be null) and the completion to
    /// call when the crossing is over.
    using OffMeshLinkAction = std::function<void(
        const glm::vec3& destination, engine::GameObject* link, engine::Function<void()> finish)>;

    /// Acceleration set at creation and restored whenever the agent moves, m/s².
    float baseAcceleration = 0.f;
    /// Turning speed set at creation, degrees per second.
    float baseAngularSpeed = 0.f;
    /// Agent speed during a boost, m/s.
    float maxBoostSpeed = 0.f;
    /// Length of a boost, seconds of real time.
    float timeBoostSpeed = 0.f;
    /// A jump's move lasts this plus 0.5 seconds.
    float baseJumpTime = 0.f;
    /// Authored; read by no behaviour.
    float minJumpTime = 0.f;
    /// Bonus force handed to `OnStartJump` listeners.
    float jumpForce = 0.f;
    /// Progress of the turn toward the landing point, per second (the turn ends at 1).
    float jumpLookSpeed = 0.f;
    /// Authored; read by no behaviour.
    bool isOnOffMeshLink = false;
    /// After a link, change the acceleration to `accelAfterOffMeshLink`...
    bool changeAccelAfterOffMeshLink = false;
    float accelAfterOffMeshLink = 0.f;
    /// ...this many seconds of game time later.
    float timeChangeAccel = 0.f;

    /// Raised when a jump starts, with the bonus force.
    std::function<void(float)> OnStartJump;
    /// Raised each time a link crossing completes.
    std::function<void()> OnFinishJump;

    AgentController();

    bool IsReachTarget() const;
    bool IsMoving() const;
    /// Current speed over the agent's speed setting (0 when the setting is 0).
    float SpeedPercent() const;
    /// The base speed last given to `SetSpeed`.
    float MaxSpeed() const { return speed_; }
    glm::vec3 Velocity() const;
    engine::NavAgent* Agent() const { return agent_.Get(); }
    bool isJumping() const { return isJumping_; }
    bool isDoingOffMeshLink() const { return isDoingOffMeshLink_; }

    /// Gives the agent a destination and lets it walk; ignored while it is off the mesh.
    void SetDestination(const glm::vec3& point);
    /// Drops the agent's path and stops it.
    void StopMove();
    /// Switches the controller on or off; off stops the agent, on lets it walk again.
    void Active(bool active);
    /// The base speed, also set on the agent, m/s.
    void SetSpeed(float value);
    /// Obstacle-avoidance priority, 0 (most important) to 99.
    void SetPriority(int priority);
    /// Teleports the agent to `point` (nothing when null).
    virtual void SetPosition(engine::Transform* point);
    /// The nearest mesh point within 1.5 m of `point`, else the controller's own position.
    glm::vec3 GetReachablePosition(const glm::vec3& point) const;
    float InteractionRange() const;
    /// Installs the routine that crosses links from now on.
    void OverrideOffMeshLink(OffMeshLinkAction action) { offMeshLinkAction_ = std::move(action); }
    /// Starts crossing the link the agent stands at.
    void StartOffmeshLink();
    /// Ends a crossing: completes the link when the agent still stands on one, schedules the
    /// acceleration change when wanted, raises `OnFinishJump`.
    void CompleteOffMeshLink();
    /// Turns toward `destination`, then moves there in `baseJumpTime` + 0.5 s; `finish` runs
    /// at landing, before the link is completed. `link` is not used.
    void Jump(const glm::vec3& destination, engine::GameObject* link,
              engine::Function<void()> finish);
    /// Kills a running jump move without its completion (a turn under way goes on).
    void StopJump();
    /// The rotation facing the agent's next path corner, else the current rotation.
    glm::quat GetTargetLook() const;
    /// Speeds the agent up to `maxBoostSpeed` for `timeBoostSpeed` seconds of real time; a
    /// boost under way starts over.
    void Boost();
    /// Sets the agent's acceleration to `accelAfterOffMeshLink`.
    void ChangeAcceleration();

    void Awake() override;
    void Update() override;

protected:
    bool isActivated() const { return isActivated_; }

private:
    engine::Routine JumpRoutine(glm::vec3 destination, float force,
                                engine::Function<void()> finish);
    engine::Routine TurnRoutine();

    float speed_ = 0.f;
    glm::vec3 jumpDestination_{0.f};
    engine::Ref<engine::NavAgent> agent_;
    engine::tween::Tween jumpTween_;
    engine::tween::Tween boostTween_;
    glm::quat lookRotation_{1.f, 0.f, 0.f, 0.f};
    OffMeshLinkAction offMeshLinkAction_;
    bool isJumping_ = false;
    bool isActivated_ = false;
    bool isDoingOffMeshLink_ = false;
};

/// The rotation whose forward axis (+Z) points along `direction`; `fallback` when the
/// direction is (nearly) zero.
glm::quat LookRotationOr(const glm::vec3& direction, const glm::quat& fallback);

}  // namespace parkour
