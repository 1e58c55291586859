/*
 * Ends the race for the player: the first touch by a living player stops the clock, holds the
 * figure, works out place and best time, and opens the results screen after a short wait.
 * OnPlayerEnter runs these steps in order and fills result_ piece by piece, and OpenResults hands
 * it over once complete. held_ links the crossing to Update, which brings a player caught in
 * mid-air down to the ground.
 */
#include "racing/finish_line.h"

#include <cmath>

#include "engine/engine.h"
#include "engine/game_object.h"
#include "engine/log.h"
#include "engine/physics.h"
#include "engine/scene.h"
#include "flow/gameplay_manager.h"
#include "foundation/resources.h"
#include "foundation/stored_settings.h"
#include "player/character_animator.h"
#include "player/character_graphic.h"
#include "player/character_model.h"
#include "player/player.h"
#include "player/simple_character_controller.h"
#include "racing/bot_manager.h"
#include "racing/race_ranking.h"
#include "screens/time_display.h"

namespace parkour {

namespace {

// Stops the player where it stands, its figure standing rather than running on the spot.
void HoldAtTheLine(PlayerPZ& player) {
    player.Deactive();
    CharacterGraphicPZ* graphic = player.Graphic();
    CharacterModelPZ* model = graphic ? graphic->Model() : nullptr;
    if (CharacterAnimatorPZ* animator = model ? model->Animator() : nullptr)
        animator->SetSpeed(0.f);
}

}  // namespace

void FinishLinePZ::OnTriggerEnter(engine::Collider& other) {
    // The collider may sit on a child of the player's object, so the search goes up the parents.
    // Several colliders of one player still make one crossing, since the first sets finished_.
    if (auto* player = other.GetGameObject().GetComponentInParent<PlayerPZ>())
        OnPlayerEnter(*player);
}

void FinishLinePZ::OnPlayerEnter(PlayerPZ& player) {
    if (finished_ || !player.IsAlive()) return;
    finished_ = true;
    engine::Engine& engine = GetEngine();
    if (auto* manager = GameplayManagerPZ::Ins()) {
        manager->StopPlayClock();
        result_.time = manager->playTime;
    }
    if (auto* clock = engine.FindObjectOfType<TimeDisplayPZ>()) clock->StopTimer();
    HoldAtTheLine(player);
    held_ = &player;
    // The bots are told before TakePlace ranks the racers. They get engine time, the clock
    // ParkourBot stamps its own finishes with, and not the play time kept in the result.
    if (auto* bots = ParkourBotManager::Ins()) bots->SetPlayerFinished(GetTime().time);
    TakePlace();
    KeepBestTime(result_.time);
    engine::Log::Message("Finish: " + WorldName() + ", " + ResultsGUIPZ::Ordinal(result_.place) +
                         " of " + std::to_string(result_.racers) + " in " +
                         ResultsGUIPZ::FormatTime(result_.time));
    StartRoutine(OpenResults());
}

void FinishLinePZ::Update() {
    PlayerPZ* player = held_.Get();
    SimpleCharacterController* motor = player ? player->Mover() : nullptr;
    if (!motor || !player->IsAlive() || player->IsActivated()) {
        held_ = nullptr;  // dead, revived or playing again: no longer ours to hold
        return;
    }
    if (motor->isGrounded()) return;
    motor->StopMove();
    motor->UpdateMovement();
}

void FinishLinePZ::TakePlace() {
    const std::vector<RankEntry> ranking = RankRacers(BuildRoute());
    result_.racers = std::max(1, static_cast<int>(ranking.size()));
    result_.place = 1;
    // Index 0 is first place: a player at index 2 of 5 entries comes 3rd of 5. Without a player
    // entry the place stays 1.
    for (std::size_t i = 0; i < ranking.size(); ++i)
        if (ranking[i].isPlayer) result_.place = static_cast<int>(i) + 1;
}

std::string FinishLinePZ::WorldName() const {
    const auto* manager = GameplayManagerPZ::Ins();
    if (const WorldDataPZ* world = manager ? manager->CurrentWorld() : nullptr)
        if (!world->Name.empty()) return world->Name;
    const engine::Scene* scene = GetGameObject().GetScene();
    return scene ? scene->Name() : std::string();
}

void FinishLinePZ::KeepBestTime(float time) {
    engine::SettingsStore* settings = WLExtension::StoredSettings(&GetEngine());
    const std::string key = kBestTimePrefix + WorldName();
    // A damaged value (none, not a number, 0 or less) counts as no best time yet.
    const float stored = settings ? settings->GetFloat(key, 0.f) : 0.f;
    const bool hasBest = std::isfinite(stored) && stored > 0.f;
    // An equal time is not better. With 42.5 stored, 40 becomes the new best, while 42.5 or 45
    // leaves bestTime at 42.5. Without a settings store the run counts as a new best but is not
    // kept.
    result_.newBest = !hasBest || time < stored;
    result_.bestTime = result_.newBest ? time : stored;
    if (result_.newBest && settings) {
        settings->SetFloat(key, time);
        settings->Save();
    }
}

engine::Routine FinishLinePZ::OpenResults() {
    // Counted in real time, so a changed time scale does not stretch the wait.
    co_await engine::WaitForSecondsRealtime{kResultsDelaySeconds};
    engine::GameObject* screen = WLExtension::InstantiateResource(GetEngine(), kResultsScreen);
    if (auto* results = screen ? screen->GetComponent<ResultsGUIPZ>() : nullptr)
        results->Show(result_);
}

}  // namespace parkour
