#include "guards/police_bot.h"

#include <algorithm>
#include <cstdint>

#include <glm/geometric.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/log.h"
#include "engine/time.h"
#include "flow/gameplay_manager.h"

namespace parkour {
namespace {

constexpr float kPatrolFramesPerSecond = 60.f;

// The rotation looking along `direction` with the world up (the game's facing convention).
glm::quat LookAlong(const glm::vec3& direction) {
    const glm::vec3 up(0.f, 1.f, 0.f);
    if (glm::length(glm::cross(direction, up)) < 1e-5f) return glm::quat(1.f, 0.f, 0.f, 0.f);
    return glm::quatLookAtLH(glm::normalize(direction), up);
}

}  // namespace

int PoliceBotPZ::GuardPointFrames() const {
    return static_cast<int>(TimeChangeGuardPoint * kPatrolFramesPerSecond);
}

void PoliceBotPZ::Init() {
    // The controller starts switched off and would ignore every destination until the first
    // catch switched it on: a guard has to be able to walk from the start.
    if (NavmeshAgentControllerPZ* controller = AgentController()) {
        controller->SetSpeed(patrolSpeed);
        controller->Active(true);
    }
    isReady_ = defaultReady;
    NewStateMachine();
    SubscribeTriggerArea();
    GameplayManagerPZ::OnReplay.Remove(replayId_);
    replayId_ = GameplayManagerPZ::OnReplay.Add(*this, [this] { OnReplay(); });
}

void PoliceBotPZ::OnDestroy() {
    GameplayManagerPZ::OnReplay.Remove(replayId_);
    replayId_ = 0;
    BotPZ::OnDestroy();
}

void PoliceBotPZ::Ready() {
    isReady_ = true;
}

void PoliceBotPZ::Calculating() {
    if (isReady_ && IsAlive()) {
        ChaseOrPatrol();
        TurnHead();
    }
    lastStepFrame_ = GetTime().frameCount;
}

void PoliceBotPZ::ChaseOrPatrol() {
    PlayerPZ* player = ChasePlayer();
    if (!player) {
        attackSoundPlayed_ = false;
        Patrol();
        return;
    }
    playerPosition_ = player->GetTransform().Position();
    if (IsInAttackRange(playerPosition_)) {
        Attack(*player);
        return;
    }
    attackSoundPlayed_ = false;
    if (NavmeshAgentControllerPZ* controller = AgentController()) {
        controller->SetSpeed(chaseSpeed);
        controller->SetDestination(playerPosition_);
    }
}

// One new patrol point on every multiple of the rhythm's frame count: each physics step of
// such a frame advances it, however many steps the frame runs. At 60 frames a second and 50
// steps, some frames run no step at all, and those are exactly the multiples of 60; a step
// that follows a multiple which ran none therefore takes its turn, so the rhythm is kept.
void PoliceBotPZ::Patrol() {
    const std::int64_t frame = GetTime().frameCount;
    const std::int64_t frames = GuardPointFrames();
    if (TimeChangeGuardPoint <= 0.f || frames <= 0) return;
    const bool onMultiple = frame % frames == 0;
    const bool missedMultiple = lastStepFrame_ >= 0 && frame / frames > lastStepFrame_ / frames;
    if (!onMultiple && !missedMultiple) return;
    engine::Transform* point = GetNextGuardPoint();
    NavmeshAgentControllerPZ* controller = AgentController();
    if (!controller) return;
    controller->SetSpeed(patrolSpeed);
    if (point) controller->SetDestination(point->Position());
}

void PoliceBotPZ::TurnHead() {
    engine::Transform* head = Head.Get();
    const engine::Transform* look = LookPoint.Get();
    if (!needLook || !head || !look) return;
    glm::vec3 toLook = look->Position() + glm::vec3(0.f, lookPosY, 0.f) - head->Position();
    toLook = glm::length(toLook) < 0.00001f ? glm::vec3(0.f) : glm::normalize(toLook);
    const glm::quat target = LookAlong(toLook);
    const float t = std::clamp(GetTime().deltaTime * lookSpeed, 0.f, 1.f);
    head->SetRotation(glm::normalize(glm::lerp(head->Rotation(), target, t)));
}

void PoliceBotPZ::Attack(PlayerPZ& player, const std::function<void()>& complete) {
    if (isAttacking_) return;
    isAttacking_ = true;
    StopMove();
    NavmeshAgentControllerPZ* controller = AgentController();
    if (controller) controller->Active(false);
    // A player who stays within reach is caught again every step; the sound would repeat
    // fifty times a second, so it plays once per entry into attack range.
    if (attackSound && !attackSoundPlayed_) {
        PlayGuardSound(attackSound);
        attackSoundPlayed_ = true;
    }
    OnAttackPlayer(player);
    if (attackResetGame) {
        RequestRestart();
    } else if (complete) {
        complete();
    }
    isAttacking_ = false;
    if (controller) controller->Active(true);
}

void PoliceBotPZ::OnAttackPlayer(PlayerPZ& player) {
    if (isDead_) return;
    isDead_ = true;
    engine::Log::Message(Name() + " caught the player");
    player.Die(true, true);
}

void PoliceBotPZ::RequestRestart() {
    if (GameplayManagerPZ* manager = GameplayManagerPZ::Ins()) manager->RestartGame();
}

engine::Transform* PoliceBotPZ::GetNextGuardPoint() {
    if (GuardPoints.empty()) return nullptr;
    guardIndex_ = (guardIndex_ + 1) % static_cast<int>(GuardPoints.size());
    return GuardPoints[static_cast<std::size_t>(guardIndex_)].Get();
}

void PoliceBotPZ::ViewFace() {
    const PlayerPZ* player = ChasePlayer();
    if (!needViewFace || !player) return;
    glm::vec3 offset = player->GetTransform().Position() - GetTransform().Position();
    offset.y = 0.f;
    if (glm::dot(offset, offset) < 9.99999944e-11f) return;
    Rotate(LookAlong(offset));
}

bool PoliceBotPZ::IsPlayerInAttackArea() const {
    const PlayerTriggerAreaPZ* area = attackArea.Get();
    return area && area->stayingPlayer();
}

void PoliceBotPZ::OnReplay() {
    guardIndex_ = 0;
    isReady_ = defaultReady;
    StopMove();
}

void GuardNavSurfacePZ::Start() {
    if (surfaces.empty())
        for (engine::NavSurface* surface : GetGameObject().GetComponents<engine::NavSurface>())
            surfaces.emplace_back(surface);
    for (const engine::Ref<engine::NavSurface>& surface : surfaces)
        if (surface) surface->BuildNavMesh();
}

}  // namespace parkour
