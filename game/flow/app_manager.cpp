/*
 * Sets up the application once and keeps its object alive across scene loads. `isInitialized_`
 * guards both ways in: `Start` adds music and a banner, while `FirstPlay` sets up without the
 * banner, starts the music and loads the home scene.
 */
#include "flow/app_manager.h"

#include "audio/audio_manager.h"
#include "engine/ads.h"
#include "engine/engine.h"

namespace parkour {

void AppManagerPZ::Start() {
    if (isInitialized_) return;
    FirstInit(true);
    // The manager is passed as a parameter because the coroutine keeps its parameters, whereas
    // captures would die with the temporary lambda.
    StartRoutine([](AppManagerPZ& self) -> engine::Routine {
        co_await engine::WaitForSeconds{1.f};
        self.StartBackgroundMusic();
    }(*this));
}

void AppManagerPZ::FirstInit(bool isFirst) {
    if (isInitialized_) return;
    isInitialized_ = true;
    GetEngine().Scenes().DontDestroyOnLoad(GetGameObject());
    if (!isFirst) return;
    StartBackgroundMusic();
    if (auto* ads = GetEngine().Get<engine::ads::AdsService>())
        ads->ShowBanner(engine::ads::BannerPosition::Bottom, engine::ads::BannerType::SmartBanner);
}

void AppManagerPZ::FirstPlay() {
    FirstInit(false);
    StartBackgroundMusic();
    GetEngine().Scenes().LoadScene("HomeScene", engine::LoadSceneMode::Single);
}

void AppManagerPZ::StartBackgroundMusic() {
    if (auto* audio = WLExtension::AudioManager::Ins()) audio->ChangeBGMusic(bgSound, true);
}

}  // namespace parkour
