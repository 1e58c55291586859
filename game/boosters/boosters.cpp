/*
 * Switches each booster's effect on the player on in Boost and off in RemoveBoost. The boosters
 * keep no record of having done so, and a null player is skipped in both, so an effect can end
 * after the player is gone.
 */
#include "boosters/boosters.h"

#include "player/player.h"

namespace parkour {

void SpeedBoosterPZ::Boost(PlayerPZ* player) {
    if (!player) return;
    player->speedUpMoveSpeed = MoveSpeed;
    player->SetIsSpeedUp(true);
}

// Only the switch goes off; speedUpMoveSpeed keeps the booster's value.
void SpeedBoosterPZ::RemoveBoost(PlayerPZ* player) {
    if (player) player->SetIsSpeedUp(false);
}

void ShieldBoosterPZ::Boost(PlayerPZ* player) {
    if (!player) return;
    player->ToggleShield(true);
    player->SetIsInvincible(true);
}

void ShieldBoosterPZ::RemoveBoost(PlayerPZ* player) {
    if (!player) return;
    player->ToggleShield(false);
    player->SetIsInvincible(false);
}

void HighJumpBoosterPZ::Boost(PlayerPZ* player) {
    if (player) player->SetHighJumpBoost(true);
}

void HighJumpBoosterPZ::RemoveBoost(PlayerPZ* player) {
    if (player) player->SetHighJumpBoost(false);
}

void DoubleJumpBoosterPZ::Boost(PlayerPZ* player) {
    if (player) player->SetDoubleJumpBoost(true);
}

void DoubleJumpBoosterPZ::RemoveBoost(PlayerPZ* player) {
    if (player) player->SetDoubleJumpBoost(false);
}

}  // namespace parkour
