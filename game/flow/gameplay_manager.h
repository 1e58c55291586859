#pragma once
/// The manager of one play run: picks the world, shows the loading screen, starts play, runs
/// the play clock and owns the ways out of a run (revive, restart, replay) and the room
/// teleports.

#include <memory>
#include <string>

#include "boosters/booster_manager.h"
#include "engine/event.h"
#include "engine/object.h"
#include "flow/game_configs.h"
#include "foundation/singleton.h"
#include "player/player.h"
#include "rooms/checkpoint.h"
#include "rooms/world_data.h"

namespace engine::ui {
class Image;
}

namespace parkour {

class GameplayManagerPZ : public WLExtension::Singleton<GameplayManagerPZ> {
public:
    static inline engine::Event<float> OnUpdatePlayTime;
    static inline engine::Event<CheckPointManagerPZ*> OnInitMap;
    static inline engine::Event<> OnReplay;
    static inline engine::Event<> OnRestart;

    /// How long the loading bar takes to fill, seconds of game time.
    static constexpr float kLoadingSeconds = 4.f;

    GameplayManagerPZ() { UseFrameHooks(engine::FrameHooks::Update); }

    engine::Ref<PlayerPZ> player;
    std::shared_ptr<GameConfigsPZ> configs;
    /// Seconds of play while alive; only grows, until the clock is stopped.
    float playTime = 0;
    /// Stops the play clock for the rest of the run (the player has finished the world).
    void StopPlayClock() { clockStopped_ = true; }
    bool IsPlayClockStopped() const { return clockStopped_; }

    PlayerPZ* Player() const { return player.Get(); }
    GameConfigsPZ* Configs() const { return configs.get(); }
    /// The loaded world's room manager; null until registered through `InitMap`.
    CheckPointManagerPZ* RoomManager() const { return roomManager_.Get(); }
    /// False until the world has loaded, then true for the rest of the run.
    bool IsPlaying() const { return isPlaying_; }
    /// The world chosen at start.
    WorldDataPZ* CurrentWorld() const { return currentWorld_.get(); }

    const ViewConfigs& GetViewConfig(bool isTPS) const;
    /// Registers the loaded world's room manager and raises `OnInitMap`.
    void InitMap(CheckPointManagerPZ* roomManager);
    /// Revives the player at the last checkpoint.
    void Revive();
    /// Ends the run: back to "StartScene", with an interstitial.
    void RestartGame();
    /// Raises `OnReplay`, then restarts.
    void Replay();
    /// Teleports to the start of the room before, after, or of `data`.
    void GoToLastRoom();
    void NextRoom();
    void Go(const RoomDataPZ* data);
    /// Detaches the player from any parent.
    void ResetPlayerParent();
    /// Asks the booster manager to show the vehicle; `placement` is not used.
    void UseVehicle(const VehicleDataPZ* vehicle, std::string_view placement);

    void Start() override;
    void Update() override;

    // Hooks without effect.
    void SetTheme(const void* /*theme*/) {}
    void CheckShowSelectView() {}

private:
    engine::Routine FillLoadingBar(engine::Ref<engine::GameObject> screen,
                                   engine::Ref<engine::ui::Image> fill);
    void OnWorldLoaded();
    void TeleportTo(CheckPointPZ* room);

    engine::Ref<CheckPointManagerPZ> roomManager_;
    bool isPlaying_ = false;
    bool clockStopped_ = false;
    std::shared_ptr<WorldDataPZ> currentWorld_;
};

}  // namespace parkour
