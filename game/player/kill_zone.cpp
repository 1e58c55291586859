/*
 * Turns a living player's entry into a death, passing on `canRevive`.
 */
#include "player/kill_zone.h"

#include "player/player.h"

namespace parkour {

void KillZonePZ::OnPlayerEnter(PlayerPZ& player) {
    if (player.IsAlive()) player.Die(canRevive);
}

}  // namespace parkour
