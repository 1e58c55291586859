#pragma once
/// Bosses: guards with hit points that the player's attack takes one at a time. A defeat is
/// stored, so a beaten boss does not come back in later runs. The chase and attack of a guard
/// arrive with the guards; this holds the hit points and the defeat.

#include <memory>
#include <string>

#include "data/base_data.h"
#include "engine/component.h"
#include "engine/event.h"
#include "engine/game_object.h"
#include "engine/object.h"
#include "player/attack_target.h"

namespace parkour {

/// A boss's stored record: defeated or not, under "<ID>_DEFEATED".
class BossDataPZ : public WLExtension::BaseData {
public:
    /// The stored int under `DefeatedKey` is 1.
    bool IsDefeated() const;
    /// Stores 1 (true) or 0 and saves at once.
    void SetIsDefeated(bool defeated);
    void Defeat() { SetIsDefeated(true); }
    std::string DefeatedKey() const { return ID + "_DEFEATED"; }
};

class BossPZ : public engine::Component, public AttackTargetPZ {
public:
    static inline engine::Event<const std::string&> OnStartAttack;
    static inline engine::Event<> OnEndAttack;
    /// Hit points left and at the start of a fight.
    static inline engine::Event<int, int> OnUpdateHP;

    /// Hit points at the start of a fight.
    int totalHP = 3;
    /// The name announced when the fight starts.
    std::string nameBoss;
    /// Where the defeat is stored; optional.
    std::shared_ptr<BossDataPZ> data;
    /// Switched off at the defeat; optional.
    engine::Ref<engine::GameObject> startTrigger;

    int CurrentHP() const { return currentHP_; }
    /// Takes damage (and fights) only while true.
    bool CanBeAttack() const { return canBeAttack_; }
    bool IsAlive() const { return isAlive_; }

    /// One hit: a hit point less; the last one defeats the boss. Ignored while it cannot be
    /// attacked or is dead.
    void TakeDamage() override;
    /// The defeat: stored, announced, the start trigger and the boss switched off.
    void Die();

    /// Full hit points; a boss beaten in an earlier run switches itself off.
    void Start() override;

private:
    int currentHP_ = 0;
    bool canBeAttack_ = false;
    bool isAlive_ = true;
};

}  // namespace parkour
