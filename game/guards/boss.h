#pragma once
/// Bosses: guards with hit points that the player's attack takes one at a time. A boss waits
/// for a level event, then closes its arena door and fights. Its defeat is stored, so a
/// beaten boss does not come back in later runs; the door opens a while after the defeat and
/// the camera plays the end view.

#include <memory>
#include <string>

#include "camera/camera_view.h"
#include "data/base_data.h"
#include "engine/event.h"
#include "engine/game_object.h"
#include "engine/object.h"
#include "engine/transform.h"
#include "guards/police_bot.h"
#include "items/items.h"
#include "mechanics/togglers.h"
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

class BossPZ : public PoliceBotPZ, public AttackTargetPZ {
public:
    /// The fight started; carries the boss's name.
    static inline engine::Event<const std::string&> OnStartAttack;
    /// The boss was defeated.
    static inline engine::Event<> OnEndAttack;
    /// Hit points left and at the start of a fight.
    static inline engine::Event<int, int> OnUpdateHP;

    /// Hit points at the start of a fight.
    int totalHP = 3;
    /// The name announced when the fight starts.
    std::string nameBoss;
    /// Authored; nothing reads it.
    std::shared_ptr<ItemDataPZ> requireItem;
    /// Where the defeat is stored; optional.
    std::shared_ptr<BossDataPZ> data;
    /// The arena door: closed for the fight, opened `timeWaitOpenDoor` after the defeat.
    engine::Ref<TogglerGroupPZ> door;
    /// Views the camera plays at the defeat; optional.
    engine::Ref<CameraViewGroupPZ> dieViewGroup;
    /// Seconds of game time between the defeat and the door opening.
    float timeWaitOpenDoor = 1.f;
    /// Switched on for the fight and off at the defeat; optional.
    engine::Ref<engine::GameObject> startTrigger;
    /// Authored; nothing reads it.
    engine::Ref<engine::Transform> AttackPoint;

    int CurrentHP() const { return currentHP_; }
    /// Takes damage (and fights) only while true.
    bool CanBeAttack() const { return canBeAttack_; }

    /// Ready, the fight set-up, then `OnStartAttack`.
    void Ready() override;
    /// One hit: a hit point less; the last one defeats the boss. Ignored while it cannot be
    /// attacked or is dead.
    void TakeDamage() override;
    /// The defeat: stored, announced, the door opening later and the end view, the start
    /// trigger and the boss switched off.
    void Die();

    void OnDestroy() override;

protected:
    void Init() override;
    /// The guard's step, then a second attack on a player still within reach.
    void Calculating() override;
    /// Once per fight: the second catch of a step, or any later one, asks for nothing more.
    void RequestRestart() override;

private:
    /// Full hit points, start trigger on, door closed, hit points announced.
    void SetUpFight();
    /// Waits `delay` seconds of game time, then opens `door`; held by the engine rather than
    /// the boss, so it runs on after the boss is switched off.
    engine::Routine OpenDoorAfter(engine::Ref<TogglerGroupPZ> door, float delay) const;

    int currentHP_ = 0;
    bool canBeAttack_ = false;
    // A fight ends the run at most once, however many catches its last step makes.
    bool restartRequested_ = false;
    engine::ListenerId fightReplayId_ = 0;
};

}  // namespace parkour
