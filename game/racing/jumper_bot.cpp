/*
 * Takes a racing bot across the links its agent reaches and answers its ground and front checks.
 * Start hands DoOffMeshLink to the controller, and the link's tag then picks two timed moves or
 * the controller's own jump. isDoingOffMeshLink_ is up for the whole crossing and has to come down
 * at its end, or no later link is taken. ParkourBot::Update drives Calculation, which completes
 * targets and feeds the animator.
 */
#include "racing/jumper_bot.h"

#include <glm/geometric.hpp>

#include "engine/engine.h"
#include "engine/game_object.h"
#include "engine/log.h"
#include "engine/random.h"
#include "player/character_animator.h"
#include "player/character_graphic.h"
#include "player/character_model.h"

namespace parkour {

namespace {

CharacterAnimatorPZ* AnimatorOf(const CharacterGraphicPZ* graphic) {
    const CharacterModelPZ* model = graphic ? graphic->Model() : nullptr;
    return model ? model->Animator() : nullptr;
}

}  // namespace

void JumperBotPZ::Start() {
    if (AgentController* agentController = controller.Get()) {
        // The controller may keep the callback longer than the bot lives, so it captures a Ref,
        // which reads null once the bot is destroyed.
        engine::Ref<JumperBotPZ> self(this);
        agentController->OverrideOffMeshLink([self](const glm::vec3& destination,
                                                    engine::GameObject* link,
                                                    engine::Function<void()> finish) {
            if (JumperBotPZ* bot = self.Get()) bot->DoOffMeshLink(destination, link, finish);
        });
    }
}

void JumperBotPZ::DoOffMeshLink(const glm::vec3& destination, engine::GameObject* link,
                                engine::Function<void()> finish) {
    // A request during a crossing is dropped, and its finish is not called.
    if (isDoingOffMeshLink_) return;
    isDoingOffMeshLink_ = true;
    AgentController* agentController = controller.Get();
    engine::Ref<JumperBotPZ> self(this);
    // The flag drops before finish runs, so finish may start the next link at once. TwoMoves does
    // the same in its own callback.
    auto done = [self, finish] {
        if (JumperBotPZ* bot = self.Get()) bot->isDoingOffMeshLink_ = false;
        if (finish) finish();
    };
    if (!link) {
        engine::Log::Warning("OffMeshLink's GameObject is null. Using default jump.");
        if (agentController) agentController->Jump(destination, nullptr, done);
        return;
    }
    const glm::vec3 position = GetTransform().Position();
    if (link->Tag() == LadderTag) {
        // One value serves as metres and seconds: 0.5 lifts the bot 0.5 m in 0.5 s.
        // climbLadderSpeed is a duration, so a larger value climbs more slowly.
        TwoMoves(position + glm::vec3(0, climbLadderStartTime, 0), climbLadderStartTime,
                 destination, climbLadderSpeed, finish);
    } else if (link->Tag() == ClimbTag) {
        TwoMoves(position + climbStartOffset, climbJumpTime, destination, timeClimb, finish);
    } else if (agentController) {
        agentController->Jump(destination, link, done);
    }
    hasLanded_ = false;
}

void JumperBotPZ::TwoMoves(const glm::vec3& first, float firstSeconds, const glm::vec3& destination,
                           float secondSeconds, engine::Function<void()> finish) {
    namespace tw = engine::tween;
    engine::Transform& transform = GetTransform();
    engine::Ref<JumperBotPZ> self(this);
    crossing_ = tw::NewSequence(this);
    crossing_.Append(tw::Move(transform, first, firstSeconds));
    crossing_.Append(tw::Move(transform, destination, secondSeconds));
    crossing_.OnComplete([self, finish] {
        if (JumperBotPZ* bot = self.Get()) bot->isDoingOffMeshLink_ = false;
        if (finish) finish();
    });
}

bool JumperBotPZ::CheckGround(engine::RaycastHit& hit, float /*fallSpeed*/) {
    hit = {};
    auto* physics = GetEngine().Get<engine::PhysicsWorld>();
    if (!physics) return false;
    const glm::vec3 position = GetTransform().Position();
    // The sphere sits half the check distance below the pivot: with a distance of 0.4 and a radius
    // of 0.3 it spans from 0.5 below to 0.1 above. It has to touch ground before the ray is cast,
    // and a ray that misses, as over an edge, still gives false.
    const glm::vec3 center = position - glm::vec3(0, groundCheckDistance * 0.5f, 0);
    if (physics->OverlapSphere(center, groundCastRadius, overlaps_, groundLayer,
                               engine::TriggerQuery::Ignore) == 0)
        return false;
    // Starts 0.1 above the pivot so that a surface level with the feet is still below the ray's
    // origin.
    const auto found =
        physics->Raycast(position + glm::vec3(0, 0.1f, 0), {0, -1, 0}, 10.f, groundLayer);
    if (!found) return false;
    hit = *found;
    return true;
}

bool JumperBotPZ::CheckFront(engine::RaycastHit& hit) {
    auto* physics = GetEngine().Get<engine::PhysicsWorld>();
    if (!physics) return false;
    const auto found = physics->Raycast(GetTransform().Position(), GetTransform().Forward(),
                                        frontCheckDistance, groundLayer);
    if (found) hit = *found;
    return found.has_value();
}

void JumperBotPZ::OnConnected() {
    if (AgentController* agentController = controller.Get()) {
        agentController->Active(true);
        agentController->SetPriority(engine::Random::Range(10, 80));
    }
}

// ParkourBot::Update reads its target after this call, so a target completed here has been
// replaced by the time the base makes the same check.
void JumperBotPZ::Calculation() {
    AgentController* agentController = controller.Get();
    engine::Transform* target = moveTarget();
    // The distance first: the agent's check measures the whole path left.
    if (target && IsReachTarget(target->Position()) && agentController &&
        agentController->IsReachTarget())
        CompleteTarget();
    if (CharacterAnimatorPZ* animator = AnimatorOf(graphic.Get()))
        animator->targetMoveSpeed =
            agentController ? glm::length(agentController->Velocity()) : 0.f;
}

void JumperBotPZ::OnCompleteTarget() {
    if (CharacterAnimatorPZ* animator = AnimatorOf(graphic.Get()))
        animator->ChangeState(AnimationState::Locomotion);
}

void JumperBotPZ::StopOffMeshLink() {
    if (AgentController* agentController = controller.Get()) agentController->StopJump();
    // A stopped jump may not report its end, and a flag left up would make DoOffMeshLink refuse
    // every later link.
    isDoingOffMeshLink_ = false;
}

}  // namespace parkour
