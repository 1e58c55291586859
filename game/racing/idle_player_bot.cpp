/*
 * Makes a standing figure wander: after a short delay it puts on a random skin, then alternates
 * between walking to a random point and waiting there. isMoving_ holds which of the two it is
 * doing: ChangePosition sets it and Update clears it on arrival. The pauses come from
 * changePositionCaller, while the start routine begins the first walk directly.
 */
#include "racing/idle_player_bot.h"

#include "data/skin_data.h"
#include "engine/engine.h"
#include "engine/random.h"
#include "engine/time.h"
#include "foundation/resources.h"
#include "player/character_animator.h"
#include "player/character_graphic.h"
#include "player/character_model.h"
#include "racing/bot_manager.h"

namespace parkour {

IdlePlayerBotPZ::IdlePlayerBotPZ() {
    UseFrameHooks(engine::FrameHooks::Update);
}

void IdlePlayerBotPZ::Start() {
    // The walker takes destinations only while switched on.
    if (NavmeshAgentControllerPZ* walker = agentController.Get()) walker->Active(true);
    StartRoutine(StartRoutineSteps());
}

engine::Routine IdlePlayerBotPZ::StartRoutineSteps() {
    co_await engine::WaitForSeconds{kFirstWalkDelay};
    changePositionCaller.ResetNextTime(GetEngine());
    const auto skins =
        WLExtension::LoadAllAssets<SkinDataPZ>(GetEngine(), JumperBotManagerPZ::SkinFolder);
    if (!skins.empty()) {
        randomSkin = skins[static_cast<std::size_t>(
            engine::Random::Range(0, static_cast<int>(skins.size())))];
        // The skin goes on before ChangePosition: a new skin swaps the model, and the walking
        // speed has to reach the new model's animator.
        if (CharacterGraphicPZ* look = graphic.Get()) look->ChangeModel(randomSkin.get());
    }
    ChangePosition();
}

void IdlePlayerBotPZ::ChangePosition() {
    if (movePoints.empty()) return;
    engine::Transform* point = movePoints[static_cast<std::size_t>(engine::Random::Range(
                                              0, static_cast<int>(movePoints.size())))]
                                   .Get();
    if (point)
        if (NavmeshAgentControllerPZ* walker = agentController.Get())
            walker->SetDestination(point->Position());
    SetAnimatorSpeed(1.f);
    isMoving_ = true;
}

void IdlePlayerBotPZ::Update() {
    NavmeshAgentControllerPZ* walker = agentController.Get();
    const engine::NavAgent* agent = walker ? walker->Agent() : nullptr;
    if (!agent || !agent->IsOnNavMesh()) return;
    if (!isMoving_) {
        if (changePositionCaller.Call(GetEngine())) ChangePosition();
        // With no move points ChangePosition leaves isMoving_ false, and the bot keeps standing.
        if (!isMoving_) return;
    }
    if (walker->IsReachTarget()) {
        isMoving_ = false;
        lastTimeStop_ = GetTime().time;
        SetAnimatorSpeed(0.f);
    }
}

// Looks the animator up at each call, as a skin change replaces the model it belongs to. 1 is
// walking, 0 standing.
void IdlePlayerBotPZ::SetAnimatorSpeed(float speed) {
    const CharacterGraphicPZ* look = graphic.Get();
    const CharacterModelPZ* model = look ? look->Model() : nullptr;
    if (CharacterAnimatorPZ* animator = model ? model->Animator() : nullptr)
        animator->targetMoveSpeed = speed;
}

}  // namespace parkour
