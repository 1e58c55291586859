#include "player/player.h"

#include "audio/audio_manager.h"
#include "engine/engine.h"
#include "gui/screen_loader.h"
#include "rooms/checkpoint.h"

namespace parkour {

void PlayerPZ::Awake() {
    instance_ = this;
}

void PlayerPZ::Start() {
    isAlive_ = true;
}

void PlayerPZ::SetPosition(engine::Transform* point, bool /*refocus*/) {
    if (!point) return;
    GetTransform().SetPositionAndRotation(point->Position(), point->Rotation());
}

void PlayerPZ::Die(bool canRevive, bool /*mustDie*/) {
    if (!isAlive_) return;
    isActivated_ = false;
    isAlive_ = false;
    engine::Ref<PlayerPZ> self(this);
    OnDead.Invoke();
    if (!self) return;
    OnDie.Invoke(canRevive);
    if (!self) return;
    if (soundConfigs && soundConfigs->deadSound) {
        if (auto* audio = WLExtension::AudioManager::Ins()) audio->PlaySFX(soundConfigs->deadSound);
    }
    GetEngine().StartRoutine([](engine::Engine& engine) -> engine::Routine {
        co_await engine::WaitForSecondsRealtime{1.f};
        WLExtension::OpenScreen(engine, "gui/ReviveGUIPZ");
    }(GetEngine()));
}

void PlayerPZ::Revive() {
    GetTransform().SetPosition(CheckPointPZ::LastCheckpointPosition);
    isActivated_ = true;
    isAlive_ = true;
    OnRevive.Invoke();
}

void PlayerPZ::ActiveIfAlive() {
    if (isAlive_) isActivated_ = true;
}

void PlayerPZ::Deactive() {
    isActivated_ = false;
}

}  // namespace parkour
