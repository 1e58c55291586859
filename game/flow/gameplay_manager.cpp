/*
 * Drives one run from the choice of a world to the return to "StartScene". `Start` reads the
 * stored choice and begins two independent things: a timed loading bar and the world load, whose
 * callback `OnWorldLoaded` opens play. From then on `Update` counts play time while the player
 * lives and the clock is not stopped. The room teleports use the manager supplied by `InitMap` and
 * do nothing without one. `RestartGame` ends the run, and `Replay` goes through it.
 */
#include "flow/gameplay_manager.h"

#include "bots/parkour_area.h"
#include "engine/ads.h"
#include "engine/engine.h"
#include "engine/ui.h"
#include "flow/world_loader.h"
#include "foundation/dont_destroy_tag.h"
#include "foundation/resources.h"
#include "foundation/stored_settings.h"
#include "rooms/checkpoint.h"

namespace parkour {

const ViewConfigs& GameplayManagerPZ::GetViewConfig(bool isTPS) const {
    static const ViewConfigs none;
    // The result is a reference, so the fallback must outlive the call; being static, it does,
    // with every value zero.
    if (!configs) return none;
    return isTPS ? configs->TPSConfigs : configs->FPSConfigs;
}

void GameplayManagerPZ::Start() {
    engine::Engine& engine = GetEngine();
    auto world1 = WLExtension::LoadAsset<WorldDataPZ>(engine, "datas/worlds/World 01");
    auto world2 = WLExtension::LoadAsset<WorldDataPZ>(engine, "datas/worlds/World 02");
    const engine::SettingsStore* settings = WLExtension::StoredSettings(&engine);
    // Only the exact text "2" selects the second world; a missing settings store or any other
    // value falls back to the first.
    currentWorld_ = settings && settings->GetString("map") == "2" ? world2 : world1;

    if (engine::GameObject* screen = WLExtension::InstantiateResource(engine, "gui/LoadingGUI")) {
        engine::Transform* fill = screen->GetTransform().Find("LoadingBar/Fill");
        StartRoutine(FillLoadingBar(
            screen, fill ? fill->GetGameObject().GetComponent<engine::ui::Image>() : nullptr));
        screen->GetTransform().SetParent(&GetTransform());
    }

    if (auto* loader = WorldLoaderPZ::Ins()) {
        // The load finishes later, so the callback holds a `Ref` and does nothing if this manager
        // is gone by then.
        loader->LoadWorld(currentWorld_, [self = engine::Ref<GameplayManagerPZ>(this)] {
            if (self) self->OnWorldLoaded();
        });
    }
}

engine::Routine GameplayManagerPZ::FillLoadingBar(engine::Ref<engine::GameObject> screen,
                                                  engine::Ref<engine::ui::Image> fill) {
    float elapsed = 0;
    for (;;) {
        // Tested before time is added, so the full bar stays up for a frame: with steps of 0.5 s
        // the eighth sets the fill to 4 / 4 = 1, and the next resume destroys the screen. The bar
        // follows time alone, not the progress of the load.
        if (elapsed >= kLoadingSeconds) {
            if (screen) GetEngine().Destroy(screen.Get());
            co_return;
        }
        elapsed += GetTime().deltaTime;
        if (fill) fill->SetFillAmount(elapsed / kLoadingSeconds);
        co_await engine::NextFrame{};
    }
}

void GameplayManagerPZ::OnWorldLoaded() {
    WLExtension::InstantiateResource(GetEngine(), "gui/PlayGUIPZ");
    if (PlayerPZ* p = player.Get()) p->SetIsActivated(true);
    // Set before the early return below, so a world without rooms or areas still plays; the player
    // is just not moved to a start point.
    isPlaying_ = true;
    // Searched for directly, so placing the player does not depend on `InitMap` having run.
    auto* rooms = GetEngine().FindObjectOfType<CheckPointManagerPZ>();
    if (!rooms || rooms->areas.empty() || !rooms->areas.front()) return;
    AreaPointGroup* start = rooms->areas.front()->FirstPointGroup.Get();
    if (PlayerPZ* p = player.Get(); p && start)
        p->GetTransform().SetPosition(start->GetTransform().Position());
}

void GameplayManagerPZ::Update() {
    const PlayerPZ* p = player.Get();
    if (!isPlaying_ || clockStopped_ || !p || !p->IsAlive()) return;
    playTime += GetTime().deltaTime;
    OnUpdatePlayTime.Invoke(playTime);
}

void GameplayManagerPZ::InitMap(CheckPointManagerPZ* roomManager) {
    // Stored before the event, so listeners can already use `RoomManager()`.
    roomManager_ = roomManager;
    OnInitMap.Invoke(roomManager);
}

void GameplayManagerPZ::Revive() {
    if (PlayerPZ* p = player.Get()) p->Revive();
}

void GameplayManagerPZ::RestartGame() {
    engine::Engine& engine = GetEngine();
    OnRestart.Invoke();
    // The next run starts the course over: a death before its first checkpoint revives at
    // the origin, not at a checkpoint of the run that ended.
    CheckPointPZ::LastCheckpointPosition = glm::vec3(0.f);
    auto& scenes = engine.Scenes();
    std::vector<std::string> others;
    // Names are gathered first because unloading while walking the scenes by index could shift the
    // list and skip entries.
    for (int i = 0; i < scenes.SceneCount(); ++i) {
        if (scenes.GetSceneAt(i)->Name() != "StartScene")
            others.push_back(scenes.GetSceneAt(i)->Name());
    }
    for (const auto& name : others) scenes.UnloadSceneAsync(name);
    if (auto* tag = WLExtension::DontDestroyTag::Instance()) engine.Destroy(&tag->GetGameObject());
    if (auto* resources = engine.Get<engine::Resources>()) resources->UnloadUnused();
    scenes.LoadScene("StartScene", engine::LoadSceneMode::Single);
    if (auto* ads = engine.Get<engine::ads::AdsService>()) ads->ShowInterstitial();
}

void GameplayManagerPZ::Replay() {
    // Listeners get `OnReplay` first, then `OnRestart`, which `RestartGame` raises itself.
    OnReplay.Invoke();
    RestartGame();
}

void GameplayManagerPZ::TeleportTo(CheckPointPZ* room) {
    PlayerPZ* p = player.Get();
    if (room && p) p->SetPosition(room->StartPoint.Get(), true);
}

void GameplayManagerPZ::GoToLastRoom() {
    if (auto* rooms = roomManager_.Get()) TeleportTo(rooms->GetLastRoom());
}

void GameplayManagerPZ::NextRoom() {
    if (auto* rooms = roomManager_.Get()) TeleportTo(rooms->GetNextRoom());
}

void GameplayManagerPZ::Go(const RoomDataPZ* data) {
    auto* rooms = roomManager_.Get();
    if (!rooms) return;
    CheckPointPZ* room = rooms->GetRoom(data);
    if (room && room->StartPoint) TeleportTo(room);
}

void GameplayManagerPZ::UseVehicle(const VehicleDataPZ* vehicle, std::string_view /*placement*/) {
    if (auto* boosters = BoosterManagerPZ::Ins()) boosters->ShowVehicle(vehicle);
}

void GameplayManagerPZ::ResetPlayerParent() {
    if (PlayerPZ* p = player.Get()) p->GetTransform().SetParent(nullptr);
}

}  // namespace parkour
