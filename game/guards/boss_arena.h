#pragma once
/// The level pieces of a boss arena: the trigger that starts the fight when the player walks
/// in, and the attack items the player runs through to hit the boss.

#include "engine/component.h"
#include "engine/object.h"
#include "guards/boss.h"
#include "player/player_triggers.h"

namespace parkour {

/// Readies its boss when the player enters, unless the boss is already fighting or beaten.
class BossFightTriggerPZ : public engine::Component, public IPlayerEnterTriggerPZ {
public:
    engine::Ref<BossPZ> boss;

    void OnPlayerEnter(PlayerPZ& player) override;
};

/// One hit on its boss, taken when the player runs through it during the fight; then it is
/// used up. Outside a fight it waits.
class BossAttackItemPZ : public engine::Component, public IPlayerEnterTriggerPZ {
public:
    engine::Ref<BossPZ> boss;

    void OnPlayerEnter(PlayerPZ& player) override;
};

}  // namespace parkour
