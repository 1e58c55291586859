#include "guards/boss.h"

#include "engine/settings.h"
#include "foundation/stored_settings.h"

namespace parkour {

bool BossDataPZ::IsDefeated() const {
    const engine::SettingsStore* store = WLExtension::RunningStoredSettings();
    return store && store->GetInt(DefeatedKey(), 0) == 1;
}

void BossDataPZ::SetIsDefeated(bool defeated) {
    engine::SettingsStore* store = WLExtension::RunningStoredSettings();
    if (!store) return;
    store->SetInt(DefeatedKey(), defeated ? 1 : 0);
    store->Save();
}

void BossPZ::Start() {
    canBeAttack_ = true;
    currentHP_ = totalHP;
    if (data && data->IsDefeated()) GetGameObject().SetActive(false);
}

void BossPZ::TakeDamage() {
    if (!canBeAttack_ || !isAlive_) return;
    --currentHP_;
    OnUpdateHP.Invoke(currentHP_, totalHP);
    if (currentHP_ <= 0) Die();
}

void BossPZ::Die() {
    isAlive_ = false;
    canBeAttack_ = false;
    if (data) data->Defeat();
    if (engine::GameObject* trigger = startTrigger.Get()) trigger->SetActive(false);
    OnEndAttack.Invoke();
    GetGameObject().SetActive(false);
}

}  // namespace parkour
