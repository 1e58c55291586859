/*
 * Runs a boss fight on top of the guard's own behaviour and keeps its outcome in the stored
 * settings. `Ready` and each replay go through `SetUpFight`, which restores the hit points and the
 * restart latch. Hits arrive through `TakeDamage` until the count runs out and `Die` records the
 * defeat, which `Init` reads back to switch a beaten boss off.
 */
#include "guards/boss.h"

#include <string>

#include "engine/engine.h"
#include "engine/log.h"
#include "engine/routine.h"
#include "engine/settings.h"
#include "flow/gameplay_manager.h"
#include "foundation/stored_settings.h"

namespace parkour {

bool BossDataPZ::IsDefeated() const {
    // A key never written reads as 0, so an unmet boss counts as undefeated, as it does when there
    // is no store.
    const engine::SettingsStore* store = WLExtension::RunningStoredSettings();
    return store && store->GetInt(DefeatedKey(), 0) == 1;
}

void BossDataPZ::SetIsDefeated(bool defeated) {
    engine::SettingsStore* store = WLExtension::RunningStoredSettings();
    if (!store) return;
    store->SetInt(DefeatedKey(), defeated ? 1 : 0);
    store->Save();
}

void BossPZ::Init() {
    PoliceBotPZ::Init();
    canBeAttack_ = true;
    currentHP_ = totalHP;
    if (data && data->IsDefeated()) GetGameObject().SetActive(false);
    // Dropping the earlier listener first keeps a repeated `Init` from setting up the fight twice
    // per replay.
    GameplayManagerPZ::OnReplay.Remove(fightReplayId_);
    fightReplayId_ = GameplayManagerPZ::OnReplay.Add(*this, [this] { SetUpFight(); });
}

void BossPZ::OnDestroy() {
    // `OnReplay` is shared and its callback captures `this`, so it must not outlive the boss.
    GameplayManagerPZ::OnReplay.Remove(fightReplayId_);
    fightReplayId_ = 0;
    PoliceBotPZ::OnDestroy();
}

void BossPZ::Ready() {
    PoliceBotPZ::Ready();
    SetUpFight();
    engine::Log::Message(nameBoss + ": the fight starts");
    OnStartAttack.Invoke(nameBoss);
}

void BossPZ::SetUpFight() {
    canBeAttack_ = true;
    currentHP_ = totalHP;
    restartRequested_ = false;
    if (engine::GameObject* trigger = startTrigger.Get()) trigger->SetActive(true);
    if (TogglerGroupPZ* group = door.Get()) group->Close({});
    OnUpdateHP.Invoke(currentHP_, totalHP);
}

void BossPZ::Calculating() {
    if (!isReady_ || !IsAlive() || !canBeAttack_) return;
    PoliceBotPZ::Calculating();
    if (PlayerPZ* player = ChasePlayer(); player && IsPlayerInAttackRange() && canBeAttack_)
        Attack(*player);
}

void BossPZ::RequestRestart() {
    // The guard's step and the extra attack in `Calculating` can both catch the player;
    // `SetUpFight` clears this latch.
    if (restartRequested_) return;
    restartRequested_ = true;
    PoliceBotPZ::RequestRestart();
}

void BossPZ::TakeDamage() {
    if (!canBeAttack_ || !IsAlive()) return;
    --currentHP_;
    engine::Log::Message(nameBoss + ": hit, " + std::to_string(currentHP_) + " of " +
                         std::to_string(totalHP) + " hit points left");
    OnUpdateHP.Invoke(currentHP_, totalHP);
    // With `totalHP` 3, hits leave 2, 1, then 0; listeners receive the 0 before the defeat runs.
    if (currentHP_ <= 0) Die();
}

void BossPZ::Die() {
    // Cleared before any event goes out, so a listener that calls `TakeDamage` cannot defeat the
    // boss twice.
    SetIsAlive(false);
    canBeAttack_ = false;
    StopMove();
    if (data) data->Defeat();
    engine::Log::Message(nameBoss + " is defeated");
    if (engine::GameObject* trigger = startTrigger.Get()) trigger->SetActive(false);
    OnEndAttack.Invoke();
    if (TogglerGroupPZ* group = door.Get())
        GetEngine().StartRoutine(
            OpenDoorAfter(engine::Ref<TogglerGroupPZ>(group), timeWaitOpenDoor));
    if (CameraViewGroupPZ* views = dieViewGroup.Get()) views->View();
    GetGameObject().SetActive(false);
}

// A member rather than a free function, though it reads nothing of the boss: the fuzz build's
// compiler cannot lay out a free coroutine under its function-type sanitizer.
engine::Routine BossPZ::OpenDoorAfter(engine::Ref<TogglerGroupPZ> door, float delay) const {
    if (delay > 0.f) co_await engine::WaitForSeconds{delay};
    // Looked up again after the wait, since the door may be destroyed meanwhile.
    if (TogglerGroupPZ* group = door.Get()) {
        engine::Log::Message(group->Name() + " opens");
        group->Open();
    }
}

}  // namespace parkour
