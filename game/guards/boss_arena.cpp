/*
 * Checks the boss's state when the player enters, then starts its fight or aims an attack at it.
 */
#include "guards/boss_arena.h"

#include "engine/game_object.h"
#include "player/player.h"

namespace parkour {

void BossFightTriggerPZ::OnPlayerEnter(PlayerPZ& player) {
    BossPZ* target = boss.Get();
    if (!target || !player.IsAlive() || target->IsReady()) return;
    // Init switches off a boss beaten in an earlier run without clearing IsAlive, so the active
    // check rejects it.
    if (!target->IsAlive() || !target->GetGameObject().ActiveInHierarchy()) return;
    target->Ready();
}

void BossAttackItemPZ::OnPlayerEnter(PlayerPZ& player) {
    BossPZ* target = boss.Get();
    if (!target || !player.IsAlive() || !target->IsReady() || !target->CanBeAttack()) return;
    if (!target->IsAlive()) return;
    player.Action(ActionType::Attack, &target->GetTransform(), {}, {});
    GetGameObject().SetActive(false);
}

}  // namespace parkour
