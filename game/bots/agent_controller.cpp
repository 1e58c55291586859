/*
 * Drives a navigation agent and takes control when it reaches an off-mesh link. Update notices the
 * link and hands it to the installed action, which reports back through a completion callback;
 * without an action the link is completed on the spot. A jump is a routine that turns the
 * character, then moves it with a tween whose end completes the link. Two flags, one for the
 * crossing and one for the jump, keep Update from starting a crossing twice or resetting the
 * acceleration in mid-jump. The agent is looked up in Awake, and until then calls meant for it
 * have no effect.
 */
#include "bots/agent_controller.h"

#include <array>

#include <glm/geometric.hpp>

#include "engine/engine.h"
#include "engine/time.h"

namespace parkour {

glm::quat LookRotationOr(const glm::vec3& direction, const glm::quat& fallback) {
    const float length = glm::length(direction);
    // Also keeps the division below away from zero.
    if (length < 1e-5f) return fallback;
    const glm::vec3 forward = direction / length;
    // Straight up or down has no heading of its own: keep an up axis that is not parallel.
    const glm::vec3 up = std::abs(forward.y) > 0.999f ? glm::vec3(0, 0, 1) : glm::vec3(0, 1, 0);
    return glm::quatLookAtLH(forward, up);
}

AgentController::AgentController() {
    UseFrameHooks(engine::FrameHooks::Update);
    // CompleteOffMeshLink schedules this method by name, so the text here and the one given to
    // Invoke must stay the same.
    ExposeMethod("ChangeAcceleration", [this] { ChangeAcceleration(); });
}

void AgentController::Awake() {
    agent_ = GetComponent<engine::NavAgent>();
    if (engine::NavAgent* agent = agent_.Get()) {
        agent->SetAcceleration(baseAcceleration);
        agent->SetAngularSpeed(baseAngularSpeed);
    }
    isActivated_ = true;
}

void AgentController::Update() {
    engine::NavAgent* agent = agent_.Get();
    if (!isActivated_ || !agent) return;
    // The agent may stand on the link for many frames; the flag lets only the first of them start
    // the crossing.
    if (agent->IsOnOffMeshLink() && !isDoingOffMeshLink_) StartOffmeshLink();
    // StartOffmeshLink may run owner code; look the agent up again.
    agent = agent_.Get();
    if (!agent || isJumping_) return;
    const glm::vec3 velocity = agent->Velocity();
    // The limit is on the squared speed: 0.3 m/s gives 0.09 and changes nothing, 0.4 m/s gives
    // 0.16 and restores the base value.
    if (glm::dot(velocity, velocity) > 0.1f) agent->SetAcceleration(baseAcceleration);
}

bool AgentController::IsReachTarget() const {
    const engine::NavAgent* agent = agent_.Get();
    // While a path is still being computed the target counts as not reached, however short the
    // remaining distance reads.
    return agent && agent->RemainingDistance() <= agent->StoppingDistance() &&
           !agent->PathPending();
}

bool AgentController::IsMoving() const {
    const glm::vec3 velocity = Velocity();
    return glm::dot(velocity, velocity) > 0.1f;
}

float AgentController::SpeedPercent() const {
    const engine::NavAgent* agent = agent_.Get();
    if (!agent || agent->Speed() == 0.f) return 0.f;
    // Divides by the agent's present setting, not by `speed_`, so during a boost the result is
    // relative to the boost speed.
    return glm::length(agent->Velocity()) / agent->Speed();
}

glm::vec3 AgentController::Velocity() const {
    const engine::NavAgent* agent = agent_.Get();
    return agent ? agent->Velocity() : glm::vec3(0.f);
}

void AgentController::SetDestination(const glm::vec3& point) {
    engine::NavAgent* agent = agent_.Get();
    if (!agent) return;
    // An agent made this frame joins the crowd at the navigation's next update; one that
    // stands on the mesh is put on it now, so its first destination is not lost.
    if (!agent->IsOnNavMesh() && agent->IsActiveAndEnabled())
        agent->Warp(GetTransform().Position());
    // Asked again because the warp may not have put the agent on the mesh.
    if (!agent->IsOnNavMesh()) return;
    agent->SetDestination(point);
    // Undoes the stop left by StopMove or Active(false). The controller's own on/off state is not
    // consulted here.
    agent->SetStopped(false);
}

void AgentController::StopMove() {
    if (engine::NavAgent* agent = agent_.Get()) {
        agent->ResetPath();
        agent->SetStopped(true);
    }
}

void AgentController::Active(bool active) {
    // While off, Update returns early, so no new link crossing starts from there. A jump already
    // under way is not ended.
    isActivated_ = active;
    if (engine::NavAgent* agent = agent_.Get()) agent->SetStopped(!active);
}

void AgentController::SetSpeed(float value) {
    speed_ = value;
    // Takes effect at once even during a boost, replacing the boost speed.
    if (engine::NavAgent* agent = agent_.Get()) agent->SetSpeed(value);
}

void AgentController::SetPriority(int priority) {
    if (engine::NavAgent* agent = agent_.Get()) agent->avoidancePriority = priority;
}

void AgentController::SetPosition(engine::Transform* point) {
    engine::NavAgent* agent = agent_.Get();
    if (point && agent) agent->Warp(point->Position());
}

glm::vec3 AgentController::GetReachablePosition(const glm::vec3& point) const {
    const engine::NavWorld* world = GetEngine().Get<engine::NavWorld>();
    engine::NavHit hit;
    if (world && world->SamplePosition(point, 1.5f, hit)) return hit.position;
    return GetTransform().Position();
}

float AgentController::InteractionRange() const {
    const engine::NavAgent* agent = agent_.Get();
    return agent ? agent->StoppingDistance() : 0.f;
}

void AgentController::StartOffmeshLink() {
    engine::NavAgent* agent = agent_.Get();
    if (!agent) return;
    // Set before the action is called, since the action may finish immediately; set afterwards, it
    // would overwrite the cleared flag and block later crossings.
    isDoingOffMeshLink_ = true;
    // This path completes the link on the agent directly, so neither the acceleration change nor
    // `OnFinishJump` follows.
    if (!offMeshLinkAction_) {
        agent->CompleteOffMeshLink();
        isDoingOffMeshLink_ = false;
        return;
    }
    const engine::NavLinkCrossing& crossing = agent->CurrentLink();
    engine::NavLink* link = crossing.link.Get();
    // The action may keep the completion for long, so it holds a reference that turns empty when
    // the controller is gone.
    engine::Ref<AgentController> self(this);
    offMeshLinkAction_(crossing.end, link ? &link->GetGameObject() : nullptr, [self] {
        if (AgentController* controller = self.Get()) controller->CompleteOffMeshLink();
    });
}

void AgentController::CompleteOffMeshLink() {
    engine::NavAgent* agent = agent_.Get();
    // The check keeps a late or repeated call from completing a link the agent has already left;
    // the steps after it run on every call.
    if (agent && agent->IsOnOffMeshLink()) agent->CompleteOffMeshLink();
    isDoingOffMeshLink_ = false;
    if (changeAccelAfterOffMeshLink) Invoke("ChangeAcceleration", timeChangeAccel);
    if (OnFinishJump) OnFinishJump();
}

void AgentController::Jump(const glm::vec3& destination, engine::GameObject* /*link*/,
                           engine::Function<void()> finish) {
    StartRoutine(JumpRoutine(destination, jumpForce, std::move(finish)));
}

void AgentController::StopJump() {
    // As the tween's completion is skipped, `isDoingOffMeshLink_` stays set until
    // CompleteOffMeshLink is called.
    jumpTween_.Kill(false);
    isJumping_ = false;
}

glm::quat AgentController::GetTargetLook() const {
    const engine::Transform& transform = GetTransform();
    const engine::NavAgent* agent = agent_.Get();
    if (!agent) return transform.Rotation();
    std::array<glm::vec3, 2> corners;  // the next corner is all a look needs
    if (agent->PathCorners(corners) < 2) return transform.Rotation();
    return LookRotationOr(corners[1] - transform.Position(), transform.Rotation());
}

void AgentController::Boost() {
    // Without this the earlier boost's end would cut the new one short: with 3 seconds and a
    // second call after 2, the boost ends at 5, not at 3.
    boostTween_.Kill(false);
    if (engine::NavAgent* agent = agent_.Get()) agent->SetSpeed(maxBoostSpeed);
    engine::Ref<AgentController> self(this);
    boostTween_ = engine::tween::DelayedCall(
        timeBoostSpeed,
        [self] {
            AgentController* controller = self.Get();
            if (!controller) return;
            // The base speed is read when the boost ends, so a SetSpeed made meanwhile is the one
            // that returns.
            if (engine::NavAgent* agent = controller->agent_.Get())
                agent->SetSpeed(controller->speed_);
        },
        true, this);
}

void AgentController::ChangeAcceleration() {
    if (engine::NavAgent* agent = agent_.Get()) agent->SetAcceleration(accelAfterOffMeshLink);
}

engine::Routine AgentController::JumpRoutine(glm::vec3 destination, float force,
                                             engine::Function<void()> finish) {
    // Set before the turn, so the jump state covers the turn as well as the move.
    isJumping_ = true;
    jumpDestination_ = destination;
    if (OnStartJump) OnStartJump(force);
    engine::Transform& transform = GetTransform();
    lookRotation_ = LookRotationOr(jumpDestination_ - transform.Position(), transform.Rotation());
    co_await TurnRoutine();
    engine::Ref<AgentController> self(this);
    jumpTween_ = engine::tween::Move(transform, jumpDestination_, baseJumpTime + 0.5f)
                     .SetEase(engine::tween::Ease::InOutQuad)
                     .OnComplete([self, finish] {
                         AgentController* controller = self.Get();
                         if (!controller) return;
                         // Cleared before `finish`, so the owner's code already sees the jump as
                         // over.
                         controller->isJumping_ = false;
                         if (finish) finish();
                         // Looked up again because `finish` runs owner code that may have
                         // destroyed the controller.
                         if ((controller = self.Get())) controller->CompleteOffMeshLink();
                     });
}

engine::Routine AgentController::TurnRoutine() {
    // A turn rate of zero or less would never finish the turn and strand the bot at the
    // link: such a turn is made at once.
    float t = jumpLookSpeed > 0.f ? 0.f : 1.f;
    engine::Transform& transform = GetTransform();
    do {
        // Each pass turns from the current rotation, not from the starting one, by a growing share
        // of what is left. At a rate of 1 with frames of 0.25 seconds, the shares are 0, 0.25, 0.5
        // and 0.75, leaving about 9 percent of the angle when the loop ends; shorter frames leave
        // less.
        transform.SetRotation(glm::slerp(transform.Rotation(), lookRotation_, t));
        t += GetTime().deltaTime * jumpLookSpeed;
        co_await engine::NextFrame{};
    } while (t < 1.f);
}

}  // namespace parkour
