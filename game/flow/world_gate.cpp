/*
 * Turns a player's contact, or a direct `Pass`, into a move to the second world: the choice is
 * stored first, then a routine shows a screen and restarts the run, whose next
 * `GameplayManagerPZ::Start` reads it.
 */
#include "flow/world_gate.h"

#include "engine/engine.h"
#include "engine/physics.h"
#include "flow/gameplay_manager.h"
#include "foundation/resources.h"
#include "foundation/stored_settings.h"
#include "player/player.h"

namespace parkour {

void WorldGatePZ::OnTriggerEnter(engine::Collider& other) {
    // The collider may belong to a child of the player's object.
    if (auto* player = other.GetGameObject().GetComponentInParent<PlayerPZ>()) {
        OnPlayerEnter(*player);
    }
}

void WorldGatePZ::OnPlayerEnter(PlayerPZ& /*player*/) {
    Pass();
}

void WorldGatePZ::Pass() {
    // A second entry would restart the game twice over.
    if (changing_) return;
    changing_ = true;
    if (engine::SettingsStore* settings = WLExtension::StoredSettings(&GetEngine())) {
        settings->SetString("map", "2");
        settings->Save();
    }
    StartRoutine(ChangeWorld());
}

engine::Routine WorldGatePZ::ChangeWorld() {
    // Real-time waits keep running at time scale 0.
    co_await engine::WaitForSecondsRealtime{kScreenDelaySeconds};
    WLExtension::InstantiateResource(GetEngine(), "gui/LoadWorldGUIPZ");
    co_await engine::WaitForSecondsRealtime{kRestartDelaySeconds};
    if (auto* manager = GameplayManagerPZ::Ins()) manager->RestartGame();
}

}  // namespace parkour
