#pragma once
/// A volume that kills the player on entry, such as the floor of a deadly pit.

#include "player/player_triggers.h"

namespace parkour {

/// Kills a player entering its collider (which becomes a trigger at creation). A player who
/// is already dead is left alone, so a contact reported twice kills once.
class KillZonePZ : public PlayerTriggerPZ {
public:
    /// Whether the revive offer follows the death.
    bool canRevive = true;

    void OnPlayerEnter(PlayerPZ& player) override;
};

}  // namespace parkour
